#include "core/Utf8Text.h"

#include "core/MemoryManager.h"
#include "core/TaggedValue.h"
#include "core/Utf8.h"

#include <cstring>
#include <string.h>  // strnlen (POSIX)

namespace {

// Steps over one character, never past the terminating NUL.
inline const char* NextChar(const char* p) {
    const int32_t width = Utf8_LeadWidth(static_cast<uint8_t>(*p));
    ++p;
    for (int32_t i = 1; i < width && *p != 0; ++i) ++p;
    return p;
}

// Eight bytes at once, all ASCII and none of them NUL.
inline bool IsPlainAsciiWord(uint64_t word) {
    constexpr uint64_t kLow = 0x0101010101010101ull;
    constexpr uint64_t kHigh = 0x8080808080808080ull;
    const bool hasZeroByte = ((word - kLow) & ~word & kHigh) != 0;
    return (word & kHigh) == 0 && !hasZeroByte;
}

char* NewText(size_t size) { return static_cast<char*>(MM_ALLOC(static_cast<uint32_t>(size), true)); }

}  // namespace

int32_t Utf8_CompareN(const char* a, const char* b, int32_t n) {
    if (a == nullptr) a = "";
    if (b == nullptr) b = "";
    while (*a != 0 && *b != 0 && n > 0) {
        const int32_t codeA = Utf8_DecodeChar(a);
        const int32_t codeB = Utf8_DecodeChar(b);
        if (codeA != codeB) return codeA - codeB;
        --n;
    }
    if (n <= 0) return 0;
    // One text (or both) ended: it reads as 0 there.
    const int32_t codeA = Utf8_DecodeChar(a);
    const int32_t codeB = Utf8_DecodeChar(b);
    return codeA - codeB;
}

const char* Utf8_FindBytes(const char* needle, const char* haystack, int32_t* matchBytes) {
    if (matchBytes != nullptr) *matchBytes = 0;
    if (needle == nullptr || haystack == nullptr || *needle == 0 || *haystack == 0) return nullptr;
    const int32_t needleLength = Utf8_Length(needle);
    const uint8_t firstByte = static_cast<uint8_t>(*needle);
    for (const char* at = haystack; *at != 0; at = NextChar(at)) {
        // Two different ASCII lead bytes are two different characters; any other
        // pair (multi-byte forms may spell ASCII code points) is compared in full.
        const uint8_t lead = static_cast<uint8_t>(*at);
        if (lead != firstByte && lead < 0x80 && firstByte < 0x80) continue;
        if (Utf8_CompareN(at, needle, needleLength) != 0) continue;
        if (matchBytes != nullptr) {
            const char* end = at;
            for (int32_t i = 0; i < needleLength && *end != 0; ++i) end = NextChar(end);
            *matchBytes = static_cast<int32_t>(end - at);
        }
        return at;
    }
    return nullptr;
}

int32_t Utf8_Find(const char* needle, const char* haystack) {
    const char* match = Utf8_FindBytes(needle, haystack, nullptr);
    if (match == nullptr) return -1;
    int32_t index = 0;
    for (const char* p = haystack; p < match; p = NextChar(p)) ++index;
    return index;
}

const char* Utf8_SkipChars(const char* text, int32_t index) {
    if (text == nullptr || index < 0) return nullptr;
    // No character is wider than three bytes, so `index` characters lie within
    // 3 * index bytes: the bound keeps the word-wise scan inside the text.
    const size_t bound = strnlen(text, static_cast<size_t>(index) * 3);
    const char* p = text;
    const char* const end = text + bound;
    int32_t remaining = index;
    while (remaining > 0 && p < end) {
        if (remaining >= 8 && end - p >= 8) {
            uint64_t word;
            std::memcpy(&word, p, sizeof word);
            if (IsPlainAsciiWord(word)) {
                p += 8;
                remaining -= 8;
                continue;
            }
        }
        p = NextChar(p);
        --remaining;
    }
    return remaining == 0 ? p : nullptr;
}

void Utf8_Substring(char*& destination, const char* text, int32_t start, int32_t count) {
    const char* from = Utf8_SkipChars(text, start < 0 ? 0 : start);
    if (from == nullptr) from = "";
    if (count < 0) count = 0;
    // Measured first so the block fits the re-encoded characters exactly.
    size_t size = 1;
    int32_t taken = 0;
    for (const char* p = from; taken < count && *p != 0; ++taken) size += Utf8_EncodedWidth(Utf8_DecodeChar(p));
    char* copy = NewText(size);
    char* out = copy;
    const char* p = from;
    for (int32_t i = 0; i < taken; ++i) Utf8_EncodeChar(out, Utf8_DecodeChar(p));
    *out = '\0';
    MemoryManager_FreeBlock(destination);
    destination = copy;
}

void Utf8_DeleteChars(CTaggedValue* value, int32_t position, int32_t count) {
    if (value->Kind() != KIND_STRING || value->str == nullptr || count <= 0 || position < 1) return;
    char* first = const_cast<char*>(Utf8_SkipChars(value->str, position - 1));
    if (first == nullptr || *first == 0) return;
    const char* rest = first;
    for (int32_t i = 0; i < count && *rest != 0; ++i) rest = NextChar(rest);
    std::memmove(first, rest, std::strlen(rest) + 1);
}

char* Utf8_KeepAscii(const char* text) {
    if (text == nullptr || *text == 0) return nullptr;
    char* kept = NewText(std::strlen(text) + 1);
    char* out = kept;
    for (const char* p = text; *p != 0;) {
        const uint32_t code = Utf8_DecodeChar(p);
        // A decoded 0 (an overlong form) would end the text early: dropped.
        if (code != 0 && code < 0x80) *out++ = static_cast<char>(code);
    }
    *out = '\0';
    return kept;
}
