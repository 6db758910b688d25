/*
 * Turns parameter text into numbered lines of words, and words into checked numbers.
 * ParamText_ReadLines loads a whole file and hands it to ParamText_SplitLines, which cuts the
 * comment off a line before splitting it into words. Lines are counted before empty ones are
 * dropped, so a message built with ParamText_Where still points at the right place in the file.
 */
#include "media/ParamText.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace media {

namespace {

// '\r' counts as a blank, so a file with CRLF line ends gives the same words as one with LF.
std::vector<std::string> SplitWords(std::string_view line) {
    std::vector<std::string> words;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
        size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') ++i;
        if (i > start) words.emplace_back(line.substr(start, i - start));
    }
    return words;
}

// A comment starts with a word that begins with '#'; inside a word '#' is a
// sharp (c#4).
std::string_view WithoutComment(std::string_view line) {
    for (size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '#' && (i == 0 || line[i - 1] == ' ' || line[i - 1] == '\t')) return line.substr(0, i);
    }
    return line;
}

}  // namespace

std::vector<TextLine> ParamText_SplitLines(std::string_view text) {
    std::vector<TextLine> lines;
    int number = 0;
    size_t start = 0;
    // The <= admits the text after the last '\n'. For "a\nb", start goes 0, 2, then 4, which is
    // past the size of 3 and ends the loop.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        ++number;
        std::string_view line = text.substr(start, end - start);
        line = WithoutComment(line);
        TextLine parsed{number, SplitWords(line)};
        if (!parsed.words.empty()) lines.push_back(std::move(parsed));
        start = end + 1;
    }
    return lines;
}

bool ParamText_ReadLines(const std::string& path, std::vector<TextLine>* lines, std::string* error) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        *error = "cannot read \"" + path + "\"";
        return false;
    }
    std::string text;
    char buffer[4096];
    size_t count;
    // Parameter files and scores are small; a huge file is a mistake, not input.
    constexpr size_t kMaxBytes = size_t{4} << 20;
    while ((count = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
        text.append(buffer, count);
        // Stopping one chunk past the limit bounds the memory used; the size check after the close
        // reports it.
        if (text.size() > kMaxBytes) break;
    }
    const bool readError = std::ferror(file) != 0;
    std::fclose(file);
    if (readError) {
        *error = "cannot read \"" + path + "\"";
        return false;
    }
    if (text.size() > kMaxBytes) {
        *error = "\"" + path + "\" is larger than 4 MiB";
        return false;
    }
    *lines = ParamText_SplitLines(text);
    return true;
}

std::string ParamText_Where(const std::string& path, int line, const std::string& message) {
    return path + ":" + std::to_string(line) + ": " + message;
}

bool ParamText_Number(const std::string& word, double low, double high, double* out) {
    if (word.empty()) return false;
    // strtod reports overflow through errno but doesn't clear it on success, so an old value would
    // reject a good number.
    errno = 0;
    char* end = nullptr;
    const double value = std::strtod(word.c_str(), &end);
    // The end pointer must reach the end of the word, so "12x" fails. strtod accepts "nan" and
    // "inf", which isfinite turns away.
    if (end != word.c_str() + word.size() || errno != 0 || !std::isfinite(value)) return false;
    if (value < low || value > high) return false;
    *out = value;
    return true;
}

}  // namespace media
