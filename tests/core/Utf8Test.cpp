#include "core/Utf8.h"

#include "gtest/gtest.h"

#include <string>

namespace {

struct RoundTrip {
    uint32_t code;
    std::string bytes;
};

const RoundTrip kRoundTrips[] = {
    {0x41, "A"},
    {0x7F, "\x7F"},
    {0x80, "\xC2\x80"},
    {0xE9, "\xC3\xA9"},
    {0x7FF, "\xDF\xBF"},
    {0x800, "\xE0\xA0\x80"},
    {0x20AC, "\xE2\x82\xAC"},
    {0xFFFF, "\xEF\xBF\xBF"},
};

TEST(Utf8Encode, WritesOneToThreeBytes) {
    for (const RoundTrip& c : kRoundTrips) {
        char buffer[8] = {};
        char* p = buffer;
        Utf8_EncodeChar(p, c.code);
        EXPECT_EQ(static_cast<size_t>(p - buffer), c.bytes.size()) << c.code;
        EXPECT_EQ(std::string(buffer, c.bytes.size()), c.bytes) << c.code;
    }
}

TEST(Utf8Encode, ThreeByteFormKeepsTheLow16Bits) {
    char buffer[8] = {};
    char* p = buffer;
    Utf8_EncodeChar(p, 0x120AC);
    EXPECT_EQ(std::string(buffer, p), "\xE2\x82\xAC");
}

TEST(Utf8Decode, ReadsOneToThreeBytesAndMovesPastThem) {
    for (const RoundTrip& c : kRoundTrips) {
        std::string text = c.bytes + "z";
        const char* p = text.c_str();
        EXPECT_EQ(Utf8_DecodeChar(p), c.code) << c.code;
        EXPECT_EQ(*p, 'z') << c.code;
    }
}

TEST(Utf8Decode, MutablePointerOverloadMovesToo) {
    char text[] = "\xC3\xA9x";
    char* p = text;
    EXPECT_EQ(Utf8_DecodeChar(p), 0xE9);
    EXPECT_EQ(p, text + 2);
}

TEST(Utf8Decode, FourByteLeadIsReadAsThreeBytes) {
    const char* text = "\xF0\x9F\x98\x80";
    const char* p = text;
    Utf8_DecodeChar(p);
    EXPECT_EQ(p, text + 3);
}

TEST(Utf8Decode, StopsAtTheNulInsideATruncatedSequence) {
    struct Case {
        const char* text;
        uint16_t code;  // the bits read before the NUL
        int consumed;
    } const cases[] = {
        {"\xC3", 0xC0, 1},
        {"\xE2", 0x2000, 1},
        {"\xE2\x82", 0x2080, 2},
    };
    for (const Case& c : cases) {
        // A guard byte after the NUL that must not be consumed.
        std::string buffer = std::string(c.text) + '\0' + "\xBF";
        const char* p = buffer.c_str();
        EXPECT_EQ(Utf8_DecodeChar(p), c.code) << c.text;
        EXPECT_EQ(p - buffer.c_str(), c.consumed) << c.text;
        EXPECT_EQ(*p, '\0');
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
        {"\xF0\x9F\x98\x80", 2},  // four bytes step as three, then one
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
    const char* text = "x\xC3\xA9\xE2\x82\xAC\xC3";
    const char* p = text;
    int32_t decoded = 0;
    while (*p != 0) {
        Utf8_DecodeChar(p);
        ++decoded;
    }
    EXPECT_EQ(decoded, Utf8_Length(text));
}

}  // namespace
