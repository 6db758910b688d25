// Buffer files: raw bytes written through the save-area rules and read from the
// save area first, then through the read rules.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <sys/stat.h>

#include "core/MemoryManager.h"
#include "ds/Buffer.h"
#include "files/GameFiles.h"

namespace {

struct ManagedFree {
    void operator()(void* block) const { MemoryManager_FreeBlock(block); }
};
using ManagedText = std::unique_ptr<char, ManagedFree>;

struct FileClose {
    void operator()(FILE* file) const { std::fclose(file); }
};
using FileHandle = std::unique_ptr<FILE, FileClose>;

bool StartsWith(const char* text, const char* prefix) {
    return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

// Buffers never fetch from the web; downloads have their own path.
bool IsWebAddress(const char* name) {
    return StartsWith(name, "http://") || StartsWith(name, "https://");
}

bool IsRegularFile(const char* path) {
    struct stat info;
    return stat(path, &info) == 0 && S_ISREG(info.st_mode);
}

// Creates each missing folder on the way to `path`; an existing one is fine.
void CreateFoldersFor(const char* path) {
    std::string prefix(path);
    for (size_t slash = prefix.find('/', 1); slash != std::string::npos; slash = prefix.find('/', slash + 1)) {
        std::string folder = prefix.substr(0, slash);
        if (mkdir(folder.c_str(), 0777) != 0 && errno != EEXIST) return;
    }
}

// The save-area copy when the game wrote one, else the game's own file.
ManagedText ResolveForLoading(const char* name) {
    ManagedText saved(GameFiles_ResolveWrite(name));
    if (saved && IsRegularFile(saved.get())) return saved;
    return ManagedText(GameFiles_ResolveRead(name));
}

}  // namespace

bool Buffer_WriteFile(const char* name, const void* data, int32_t size) {
    if (name == nullptr || size < 0 || (data == nullptr && size > 0)) return false;
    ManagedText path(GameFiles_ResolveWrite(name));
    if (!path) return false;
    CreateFoldersFor(path.get());
    FILE* file = std::fopen(path.get(), "wb");
    if (file == nullptr) return false;
    bool written = size == 0 || std::fwrite(data, 1, static_cast<size_t>(size), file) == static_cast<size_t>(size);
    // A failed close can lose buffered bytes: it counts as a failed write.
    bool closed = std::fclose(file) == 0;
    return written && closed;
}

uint8_t* Buffer_ReadFile(const char* name, int32_t* outSize) {
    if (name == nullptr || outSize == nullptr) return nullptr;
    ManagedText path = ResolveForLoading(name);
    if (!path) return nullptr;
    FileHandle file(std::fopen(path.get(), "rb"));
    if (!file) return nullptr;
    struct stat info;
    if (fstat(fileno(file.get()), &info) != 0 || !S_ISREG(info.st_mode)) return nullptr;
    if (info.st_size > std::numeric_limits<int32_t>::max()) return nullptr;
    auto size = static_cast<int32_t>(info.st_size);
    auto* block = static_cast<uint8_t*>(MM_ALLOC(static_cast<uint32_t>(size > 0 ? size : 1), false));
    if (size > 0 && std::fread(block, 1, static_cast<size_t>(size), file.get()) != static_cast<size_t>(size)) {
        MemoryManager_FreeBlock(block);
        return nullptr;
    }
    *outSize = size;
    return block;
}

bool IBuffer::Save(const char* name, int32_t offset, int32_t count) {
    uint8_t* bytes;
    int32_t size;
    Extract(&bytes, &size, offset, count);
    bool saved = Buffer_WriteFile(name, bytes, size);
    MemoryManager_FreeBlock(bytes);
    return saved;
}

bool IBuffer::Load(const char* name, int32_t srcOffset, int32_t count, int32_t dstOffset) {
    if (name == nullptr || IsWebAddress(name)) return false;
    int32_t size = 0;
    uint8_t* bytes = Buffer_ReadFile(name, &size);
    if (bytes == nullptr) return false;
    CopyIn(bytes, size, srcOffset, count, dstOffset);
    MemoryManager_FreeBlock(bytes);
    return true;
}
