// Whole files read and written at once; writes go through a temporary file
// beside the target, so a failed run never leaves half a file behind.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace media {

bool WholeFile_Write(const std::string& path, const std::vector<uint8_t>& bytes, std::string* error);

// Reads a whole file (at most 256 MiB). False when it cannot.
bool WholeFile_Read(const std::string& path, std::vector<uint8_t>* bytes);

}  // namespace media
