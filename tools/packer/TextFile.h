// Whole-file reads and writes for the packer.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace packer {

// False, with `error` naming the file and the reason, when it cannot be read.
bool TextFile_Read(const std::string& path, std::string* text, std::string* error);
bool BinaryFile_Read(const std::string& path, std::vector<uint8_t>* bytes, std::string* error);
bool BinaryFile_Write(const std::string& path, const void* data, size_t size, std::string* error);
// Writes only when the file does not already hold exactly `text`, so that a
// regenerated source that did not change does not cause a rebuild.
bool TextFile_WriteIfChanged(const std::string& path, const std::string& text, std::string* error);
// `name` relative to `baseDir` (an absolute or empty name as it is).
std::string JoinPath(const std::string& baseDir, const std::string& name);

}  // namespace packer
