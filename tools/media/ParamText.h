// Reading the media tool's small text formats: a file split into lines of
// whitespace-separated words (a word starting with '#' starts a comment),
// numbers read with range checks, and errors that name the file and line.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace media {

struct TextLine {
    int number = 0;  // 1-based line number in the file
    std::vector<std::string> words;
};

// The file's non-empty lines as words. False, with `error` set, when the file
// cannot be read.
bool ParamText_ReadLines(const std::string& path, std::vector<TextLine>* lines, std::string* error);

// Splits text into lines of words (comments and blank lines dropped).
std::vector<TextLine> ParamText_SplitLines(std::string_view text);

// "<path>:<line>: <message>"
std::string ParamText_Where(const std::string& path, int line, const std::string& message);

// A whole word as a finite number in [low, high]. False when it is not one.
bool ParamText_Number(const std::string& word, double low, double high, double* out);

}  // namespace media
