/*
 * Reads and writes whole files through C stdio in binary mode, so line endings pass through
 * unchanged. Both readers share one template and differ in the container they fill. Failures come
 * back as false with a message.
 */
#include "packer/TextFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace packer {

namespace {

std::string Reason(const std::string& path, const char* what) {
    return std::string("cannot ") + what + " \"" + path + "\": " + std::strerror(errno);
}

template <typename Container>
bool ReadAll(const std::string& path, Container* out, std::string* error) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        *error = Reason(path, "open");
        return false;
    }
    out->clear();
    char block[64 * 1024];
    size_t got;
    while ((got = std::fread(block, 1, sizeof block, file)) > 0) out->insert(out->end(), block, block + got);
    // fread returns 0 at the end and on an error alike, so ferror decides, and it must be asked
    // before the stream is closed.
    bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed) *error = Reason(path, "read");
    return !failed;
}

}  // namespace

bool TextFile_Read(const std::string& path, std::string* text, std::string* error) {
    return ReadAll(path, text, error);
}

bool BinaryFile_Read(const std::string& path, std::vector<uint8_t>* bytes, std::string* error) {
    return ReadAll(path, bytes, error);
}

bool BinaryFile_Write(const std::string& path, const void* data, size_t size, std::string* error) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        *error = Reason(path, "create");
        return false;
    }
    bool written = std::fwrite(data, 1, size, file) == size;
    // Closing flushes buffered data, so a full disk may show up only here; success needs both
    // results.
    bool closed = std::fclose(file) == 0;
    if (written && closed) return true;
    *error = Reason(path, "write");
    return false;
}

bool TextFile_WriteIfChanged(const std::string& path, const std::string& text, std::string* error) {
    std::string old;
    std::string ignored;
    // A file that can't be read, such as a missing one, counts as changed: its error is dropped
    // and the write is tried.
    if (TextFile_Read(path, &old, &ignored) && old == text) return true;
    return BinaryFile_Write(path, text.data(), text.size(), error);
}

std::string JoinPath(const std::string& baseDir, const std::string& name) {
    // Base "out" and base "out/" both turn "a" into "out/a".
    if (name.empty() || name[0] == '/' || baseDir.empty()) return name;
    return baseDir.back() == '/' ? baseDir + name : baseDir + "/" + name;
}

}  // namespace packer
