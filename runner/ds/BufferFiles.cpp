// Buffer files: raw bytes written through the save-area rules and read from the
// save area first, then through the read rules.
#include <cstring>

#include "core/GameFiles.h"
#include "core/MemoryManager.h"
#include "ds/Buffer.h"

namespace {

bool StartsWith(const char* text, const char* prefix) {
    return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

// Buffers never fetch from the web; downloads have their own path.
bool IsWebAddress(const char* name) {
    return StartsWith(name, "http://") || StartsWith(name, "https://");
}

}  // namespace

bool Buffer_WriteFile(const char* name, const void* data, int32_t size) {
    if (name == nullptr || size < 0 || (data == nullptr && size > 0)) return false;
    return SavePathWriteFile(name, data, size);
}

uint8_t* Buffer_ReadFile(const char* name, int32_t* outSize) {
    if (name == nullptr || outSize == nullptr) return nullptr;
    // The save-area copy when the game wrote one, else the game's own file.
    if (SavePathFileExists(name)) return SavePathLoadFile(name, outSize);
    return ReadPathLoadFile(name, outSize);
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
