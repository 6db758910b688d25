// The model file: text lines "100", the command count, then one line per
// command: the kind and ten values written " %10.4f". Lines end in CR LF when
// written; CR, LF and NUL all end a line when read, and empty lines are skipped.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "core/GameFiles.h"
#include "core/MemoryManager.h"
#include "core/NumberConversion.h"
#include "graphics/Models.h"

namespace {

constexpr std::string_view kModelVersion = "100";

bool IsLineEnd(uint8_t byte) { return byte == '\r' || byte == '\n' || byte == 0; }

// The next line without its end, skipping empty ones; false at the end of the data.
bool ReadLine(const uint8_t* data, size_t size, size_t* at, std::string* line) {
    while (*at < size && IsLineEnd(data[*at])) ++*at;
    if (*at >= size) return false;
    const size_t start = *at;
    while (*at < size && !IsLineEnd(data[*at])) ++*at;
    line->assign(reinterpret_cast<const char*>(data + start), *at - start);
    if (*at < size) ++*at;
    return true;
}

// The kind and up to ten numbers; whatever does not parse stays 0. An
// integer value is its number truncated toward zero.
ModelCommand ParseCommand(const std::string& line) {
    ModelCommand command;
    const char* cursor = line.c_str();
    char* end = nullptr;
    const long kind = std::strtol(cursor, &end, 10);
    if (end == cursor) return command;
    command.kind = static_cast<int32_t>(std::clamp<long>(kind, INT32_MIN, INT32_MAX));
    cursor = end;
    for (int32_t i = 0; i < kModelValueCount; ++i) {
        const float number = std::strtof(cursor, &end);
        if (end == cursor) break;
        cursor = end;
        if (ModelCommand_IsInteger(command.kind, i))
            command.values[i].integer = DoubleToInt32(number);
        else
            command.values[i].real = number;
    }
    return command;
}

}  // namespace

std::string C3DModel::SaveText() const {
    std::string text(kModelVersion);
    text += "\r\n" + std::to_string(commands.size()) + "\r\n";
    char number[64];
    for (const ModelCommand& command : commands) {
        text += std::to_string(command.kind);
        for (int32_t i = 0; i < kModelValueCount; ++i) {
            std::snprintf(number, sizeof number, " %10.4f", ModelCommand_Number(command, i));
            text += number;
        }
        text += "\r\n";
    }
    return text;
}

bool C3DModel::LoadText(const uint8_t* data, size_t size) {
    Clear();
    size_t at = 0;
    std::string line;
    if (!ReadLine(data, size, &at, &line) || line != kModelVersion) return false;
    if (!ReadLine(data, size, &at, &line)) return true;
    // The count only bounds the loop: a file with fewer lines ends the list early,
    // and no room is set aside for a count the file does not back with lines.
    const long count = std::strtol(line.c_str(), nullptr, 10);
    for (long i = 0; i < count && ReadLine(data, size, &at, &line); ++i) AddCommand(ParseCommand(line));
    return true;
}

bool Model_Save(const C3DModel& model, const char* name) {
    const std::string text = model.SaveText();
    return SavePathWriteFile(name, text.data(), static_cast<int64_t>(text.size()));
}

bool Model_Load(C3DModel* model, const char* name) {
    int32_t size = 0;
    uint8_t* data = SavePathLoadFile(name, &size);
    if (data == nullptr) data = ReadPathLoadFile(name, &size);
    if (data == nullptr) return false;
    if (model != nullptr) {
        model->Clear();
        if (size > 0) model->LoadText(data, static_cast<size_t>(size));
    }
    MemoryManager_FreeBlock(data);
    return true;
}
