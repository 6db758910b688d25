/*
 * Moves a file's full contents between disk and a byte vector, with writes reaching the target
 * name only by renaming a finished ".part" file.
 */
#include "media/WholeFile.h"

#include <cstdio>

namespace media {

bool WholeFile_Write(const std::string& path, const std::vector<uint8_t>& bytes, std::string* error) {
    const std::string temporary = path + ".part";
    FILE* file = std::fopen(temporary.c_str(), "wb");
    if (file == nullptr) {
        *error = "cannot write \"" + path + "\"";
        return false;
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // Closing flushes buffered bytes, so a full disk may only show here. It runs even after a
    // short write, to release the handle.
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed || std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::remove(temporary.c_str());
        *error = "cannot write \"" + path + "\"";
        return false;
    }
    return true;
}

bool WholeFile_Read(const std::string& path, std::vector<uint8_t>* bytes) {
    bytes->clear();
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return false;
    uint8_t buffer[65536];
    size_t count;
    constexpr size_t kMaxBytes = size_t{256} << 20;
    while ((count = std::fread(buffer, 1, sizeof buffer, file)) > 0 && bytes->size() <= kMaxBytes) {
        bytes->insert(bytes->end(), buffer, buffer + count);
    }
    // Exactly 256 MiB passes. On failure `bytes` may still hold what was read so far.
    const bool ok = std::ferror(file) == 0 && bytes->size() <= kMaxBytes;
    std::fclose(file);
    return ok;
}

}  // namespace media
