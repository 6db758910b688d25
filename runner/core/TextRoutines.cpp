#include "core/TextRoutines.h"

#include "core/MemoryManager.h"
#include "core/Utf8.h"

#include <array>
#include <cstring>
#include <string>

namespace {

// Blocks are sized in 32 bits; a larger request goes to the manager's
// out-of-memory path rather than wrapping round.
uint32_t BlockSizeFor(size_t bytes) {
    return bytes > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(bytes);
}

char* NewTextCopy(const char* begin, size_t length) {
    auto* text = static_cast<char*>(MM_ALLOC(BlockSizeFor(length + 1), false));
    if (length != 0) std::memcpy(text, begin, length);
    text[length] = 0;
    return text;
}

// Spaces and control characters are blanks. Bytes of multi-byte UTF-8
// characters are not: trimming them would cut accented letters off names.
bool IsTrimmedByte(char c) {
    return static_cast<unsigned char>(c) < 33;
}

}  // namespace

int32_t String_ConvertHashNewlines(char* text) {
    if (text == nullptr) return 0;
    const char* read = text;
    char* write = text;
    char* lastWritten = nullptr;
    int32_t count = 0;
    while (*read != 0) {
        const char* start = read;
        const uint32_t code = Utf8_DecodeChar(read);
        if (code == '#' && lastWritten != nullptr && *lastWritten == '\\') {
            *lastWritten = '#';
            continue;
        }
        lastWritten = write;
        if (code == '#') {
            *write++ = '\r';
        } else {
            // Bytes are copied as they are, so a malformed sequence is kept intact.
            // The write position never passes the read position.
            size_t width = static_cast<size_t>(read - start);
            std::memmove(write, start, width);
            write += width;
        }
        ++count;
    }
    *write = 0;
    return count;
}

void String_SetTrimmed(char*& destination, const char* source) {
    if (source == nullptr) {
        MemoryManager_FreeBlock(destination);
        destination = nullptr;
        return;
    }
    const char* begin = source;
    while (*begin != 0 && IsTrimmedByte(*begin)) ++begin;
    const char* end = begin + std::strlen(begin);
    while (end > begin && IsTrimmedByte(end[-1])) --end;
    // Copy before freeing: the source may be the destination's own text.
    char* trimmed = NewTextCopy(begin, static_cast<size_t>(end - begin));
    MemoryManager_FreeBlock(destination);
    destination = trimmed;
}

char* Common_ConcatStrings(char* oldBlock, const char* s1, const char* s2, const char* s3, const char* s4,
                           const char* s5, const char* s6, const char* s7, const char* s8, const char* s9,
                           const char* s10) {
    const std::array<const char*, 10> texts{s1, s2, s3, s4, s5, s6, s7, s8, s9, s10};
    // Joined aside first: a text that is (or lies in) the old block must be read
    // as it was, not after earlier texts were written over it or the block moved.
    std::string joined;
    for (const char* text : texts) {
        if (text != nullptr) joined += text;
    }
    if (joined.empty()) return nullptr;

    uint32_t size = BlockSizeFor(joined.size() + 1);
    auto* block = static_cast<char*>(MM_RESIZE(oldBlock, size));
    // A pointer the manager does not own is refused; leave it alone and use a new block.
    if (block == nullptr) block = static_cast<char*>(MM_ALLOC(size, false));
    std::memcpy(block, joined.c_str(), joined.size() + 1);
    return block;
}

char* Common_NarrowWideString(const char16_t* text) {
    if (text == nullptr) return nullptr;
    size_t length = 0;
    while (text[length] != 0) ++length;
    auto* narrow = static_cast<char*>(MM_ALLOC(BlockSizeFor(length + 1), false));
    for (size_t i = 0; i < length; ++i) narrow[i] = static_cast<char>(text[i] & 0xFF);
    narrow[length] = 0;
    return narrow;
}
