/*
 * Checks encoding, decoding and counting of UTF-8, one character at a time. A single table of code
 * points and their bytes drives both directions. Encoder and decoder move the caller's pointer, so
 * the tests check where it lands as well as the value. Truncated input must stop at the NUL, and
 * counting must agree with decoding there too.
 */
#include "core/Utf8.h"

#include "gtest/gtest.h"

#include <string>

namespace {

struct RoundTrip {
    uint32_t code;
    std::string bytes;
};

// The pairs 0x7F/0x80, 0x7FF/0x800 and 0xFFFF/0x10000 sit on both sides of each change in width.
// 0x120AC shares its low 16 bits with 0x20AC, so code that keeps only 16 bits would confuse the
// two.
const RoundTrip kRoundTrips[] = {
    {0x41, "A"},
    {0x7F, "\x7F"},
    {0x80, "\xC2\x80"},
    {0xE9, "\xC3\xA9"},
    {0x7FF, "\xDF\xBF"},
    {0x800, "\xE0\xA0\x80"},
    {0x20AC, "\xE2\x82\xAC"},
    {0xFFFF, "\xEF\xBF\xBF"},
    {0x10000, "\xF0\x90\x80\x80"},
    {0x1F600, "\xF0\x9F\x98\x80"},
    {0x120AC, "\xF0\x92\x82\xAC"},
    {0x10FFFF, "\xF4\x8F\xBF\xBF"},
};

TEST(Utf8Encode, WritesOneToFourBytes) {
    for (const RoundTrip& c : kRoundTrips) {
        char buffer[8] = {};
        char* p = buffer;
        Utf8_EncodeChar(p, c.code);
        EXPECT_EQ(static_cast<size_t>(p - buffer), c.bytes.size()) << c.code;
        EXPECT_EQ(std::string(buffer, c.bytes.size()), c.bytes) << c.code;
        EXPECT_EQ(Utf8_EncodedWidth(c.code), c.bytes.size()) << c.code;
    }
}

// 0x1120AC lies above 0x10FFFF; its low 16 bits, 0x20AC, give E2 82 AC. The width must also say 3,
// or a buffer sized by it would not match what is written.
TEST(Utf8Encode, BeyondTheFourByteRangeThreeBytesKeepTheLow16Bits) {
    char buffer[8] = {};
    char* p = buffer;
    Utf8_EncodeChar(p, 0x1120AC);
    EXPECT_EQ(std::string(buffer, p), "\xE2\x82\xAC");
    EXPECT_EQ(Utf8_EncodedWidth(0x1120AC), 3u);
}

TEST(Utf8Decode, ReadsOneToFourBytesAndMovesPastThem) {
    for (const RoundTrip& c : kRoundTrips) {
        // The extra 'z' shows that exactly the bytes of the sequence were consumed.
        std::string text = c.bytes + "z";
        const char* p = text.c_str();
        EXPECT_EQ(Utf8_DecodeChar(p), c.code) << c.code;
        EXPECT_EQ(*p, 'z') << c.code;
    }
}

// C3 A9 decodes as 3 << 6 | 0x29 = 0xE9.
TEST(Utf8Decode, MutablePointerOverloadMovesToo) {
    char text[] = "\xC3\xA9x";
    char* p = text;
    EXPECT_EQ(Utf8_DecodeChar(p), 0xE9);
    EXPECT_EQ(p, text + 2);
}

TEST(Utf8Decode, FourByteSequenceIsOneCharacterAndTheNextOneFollows) {
    const char* text = "a\xF0\x9F\x98\x80z";
    const char* p = text;
    EXPECT_EQ(Utf8_DecodeChar(p), uint32_t{'a'});
    EXPECT_EQ(Utf8_DecodeChar(p), 0x1F600u);
    EXPECT_EQ(p, text + 5);
    EXPECT_EQ(Utf8_DecodeChar(p), uint32_t{'z'});
}

// Two- and three-byte sequences put their bits in the final place at once: E2 82 gives 2 << 12 | 2
// << 6 = 0x2080. A cut four-byte one holds only what was gathered so far: F0 9F 98 gives 0x1F << 6
// | 0x18 = 0x7D8.
TEST(Utf8Decode, StopsAtTheNulInsideATruncatedSequence) {
    struct Case {
        const char* text;
        uint32_t code;  // the bits read before the NUL
        int consumed;
    } const cases[] = {
        {"\xC3", 0xC0, 1},
        {"\xE2", 0x2000, 1},
        {"\xE2\x82", 0x2080, 2},
        {"\xF0\x9F", 0x1F, 2},
        {"\xF0\x9F\x98", 0x7D8, 3},
    };
    for (const Case& c : cases) {
        // A guard byte after the NUL that must not be consumed.
        std::string buffer = std::string(c.text) + '\0' + "\xBF";
        const char* p = buffer.c_str();
        EXPECT_EQ(Utf8_DecodeChar(p), c.code) << c.text;
        EXPECT_EQ(p - buffer.c_str(), c.consumed) << c.text;
        EXPECT_EQ(*p, '\0');
        // Decoding at the NUL gives 0 without moving, so a repeated call cannot run off the end.
        EXPECT_EQ(Utf8_DecodeChar(p), 0);
        EXPECT_EQ(p - buffer.c_str(), c.consumed) << "stays on the NUL";
    }
}

TEST(Utf8Length, CountsCharacters) {
    struct Case {
        const char* text;
        int32_t length;
    } const cases[] = {
        {"", 0},
        {"abc", 3},
        {"h\xC3\xA9llo", 5},
        {"\xE2\x82\xAC\xE2\x82\xAC", 2},
        {"a\xC3", 2},          // truncated two-byte sequence before the NUL
        {"a\xE2\x82", 2},      // truncated three-byte sequence before the NUL
        {"\xF0\x9F\x98\x80", 1},
        {"a\xF0\x9F\x98\x80z", 3},
        {"a\xF0\x9F", 2},    // truncated four-byte sequence before the NUL
    };
    for (const Case& c : cases) EXPECT_EQ(Utf8_Length(c.text), c.length) << c.text;
    EXPECT_EQ(Utf8_Length(nullptr), 0);
}

TEST(Utf8Length, NeverStepsPastTheNul) {
    // Bytes after the NUL would add characters if the walk went past it.
    const char buffer[] = "\xE2\0zz";
    EXPECT_EQ(Utf8_Length(buffer), 1);
}

TEST(Utf8Length, AgreesWithDecodingCharacterByCharacter) {
    const char* text = "x\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\xC3";
    const char* p = text;
    int32_t decoded = 0;
    // Ends because each call moves at least one byte while not on the NUL. The text holds five
    // characters, the last a lone C3.
    while (*p != 0) {
        Utf8_DecodeChar(p);
        ++decoded;
    }
    EXPECT_EQ(decoded, Utf8_Length(text));
}

}  // namespace
