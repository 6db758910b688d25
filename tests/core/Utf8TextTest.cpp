// UTF-8 text operations by characters: comparing, searching, skipping, cutting,
// deleting in place and keeping ASCII.
#include "core/MemoryManager.h"
#include "core/TaggedValue.h"
#include "core/Utf8Text.h"
#include "gtest/gtest.h"

#include <string>

namespace {

// The result is the difference of the first unequal code points, not just a sign: 0xE9 - 'e' is
// 132. A null text compares like an empty one.
TEST(Utf8TextTest, CompareNByCodePoints) {
    struct Case {
        const char* a;
        const char* b;
        int32_t n;
        int32_t expected;
    };
    const Case cases[] = {
        {"abc", "abd", 2, 0},
        {"abc", "abd", 3, 'c' - 'd'},
        {"abc", "abc", 10, 0},   // both end together within n
        {"ab", "abc", 3, -'c'},  // the ended text reads as 0
        {"abc", "ab", 3, 'c'},
        {"\xC3\xA9", "e", 1, 0xE9 - 'e'},  // code points, not bytes
        {"\xE2\x82\xAC", "\xC3\xA9", 1, 0x20AC - 0xE9},
        {"", "", 1, 0},
        {"x", "y", 0, 0},
        {nullptr, "a", 1, -'a'},
    };
    // Google Test prints a null char pointer as "(null)", so the case with a null text can be
    // streamed too.
    for (const Case& c : cases) EXPECT_EQ(Utf8_CompareN(c.a, c.b, c.n), c.expected) << c.a << " / " << c.b;
}

// Indices count characters from 0: "llo" is found at 2 although it starts at byte 3. An empty or
// null needle is never found.
TEST(Utf8TextTest, FindGivesCharacterIndicesAndMatchBytes) {
    EXPECT_EQ(Utf8_Find("llo", "h\xC3\xA9llo"), 2);
    EXPECT_EQ(Utf8_Find("\xC3\xA9", "h\xC3\xA9llo"), 1);
    EXPECT_EQ(Utf8_Find("h", "h"), 0);
    EXPECT_EQ(Utf8_Find("hh", "h"), -1);
    EXPECT_EQ(Utf8_Find("", "abc"), -1);
    EXPECT_EQ(Utf8_Find("a", ""), -1);
    EXPECT_EQ(Utf8_Find(nullptr, "abc"), -1);
    EXPECT_EQ(Utf8_Find("a", nullptr), -1);
    // An overlong two-byte 'A' is the character 'A'.
    EXPECT_EQ(Utf8_Find("A", "x\xC1\x81"), 1);

    // The literal is split because 'b' is a hex digit and would otherwise be read as part of the
    // \xAC escape.
    const char* haystack =
        "a\xE2\x82\xAC"
        "b\xE2\x82\xAC";
    // Starts at -1 so that a call which leaves the count unwritten is noticed.
    int32_t bytes = -1;
    EXPECT_EQ(Utf8_FindBytes("\xE2\x82\xAC"
                             "b",
                             haystack, &bytes),
              haystack + 1);
    // Three bytes for the euro sign and one for 'b'. A miss must set the count to 0 instead of
    // leaving this 4 behind.
    EXPECT_EQ(bytes, 4);
    EXPECT_EQ(Utf8_FindBytes("z", haystack, &bytes), nullptr);
    EXPECT_EQ(bytes, 0);
}

TEST(Utf8TextTest, SkipCharsStopsAtTheEnd) {
    // 31 characters in 34 bytes: skipping 21 passes the two-byte letter and lands on byte 22, and
    // skipping all 31 lands on the NUL, which is still a valid result.
    const std::string text = std::string(20, 'a') + "\xC3\xA9" + std::string(9, 'b') + "\xE2\x82\xAC";
    EXPECT_EQ(Utf8_SkipChars(text.c_str(), 0), text.c_str());
    EXPECT_EQ(Utf8_SkipChars(text.c_str(), 20), text.c_str() + 20);
    EXPECT_EQ(Utf8_SkipChars(text.c_str(), 21), text.c_str() + 22);
    EXPECT_EQ(Utf8_SkipChars(text.c_str(), 30), text.c_str() + 31);
    EXPECT_EQ(Utf8_SkipChars(text.c_str(), 31), text.c_str() + text.size());  // on the NUL
    EXPECT_EQ(Utf8_SkipChars(text.c_str(), 32), nullptr);
    EXPECT_EQ(Utf8_SkipChars(text.c_str(), -1), nullptr);
    EXPECT_EQ(Utf8_SkipChars(nullptr, 0), nullptr);
    // A character cut short by the NUL counts once and ends on the NUL.
    const char* cut = "ab\xE2\x82";
    EXPECT_EQ(Utf8_SkipChars(cut, 3), cut + 4);
    EXPECT_EQ(Utf8_SkipChars(cut, 4), nullptr);
}

// Each call replaces the block behind the pointer, so only the last one is left for the test to
// free.
TEST(Utf8TextTest, SubstringClipsAndReplacesTheDestination) {
    char* destination = static_cast<char*>(MM_ALLOC(8, true));  // freed by the call
    Utf8_Substring(destination, "h\xC3\xA9llo", 1, 3);
    EXPECT_STREQ(destination, "\xC3\xA9ll");
    Utf8_Substring(destination, "abc", 1, 100);
    EXPECT_STREQ(destination, "bc");
    Utf8_Substring(destination, "abc", 3, 1);
    EXPECT_STREQ(destination, "");
    Utf8_Substring(destination, "abc", 9, 1);
    EXPECT_STREQ(destination, "");
    // A negative start is moved to 0 without shortening the count, so two characters are still
    // taken.
    Utf8_Substring(destination, "abc", -2, 2);
    EXPECT_STREQ(destination, "ab");
    Utf8_Substring(destination, "abc", 0, -1);
    EXPECT_STREQ(destination, "");
    Utf8_Substring(destination, nullptr, 0, 3);
    EXPECT_STREQ(destination, "");
    // Characters are decoded and encoded again: a cut one is completed.
    Utf8_Substring(destination, "a\xC3", 1, 1);
    // The lone C3 decodes to 0xC0, which encodes as C3 80, so the copy can be longer than the
    // bytes it came from.
    EXPECT_STREQ(destination, "\xC3\x80");
    MemoryManager_FreeBlock(destination);
}

// Positions count characters from 1: deleting 3 from position 2 of "abcdef" leaves "aef". Position
// 0 or below deletes nothing, and INT32_MIN checks that turning it into a 0-based index does not
// overflow.
TEST(Utf8TextTest, DeleteCharsWorksInTheValuesOwnText) {
    struct Case {
        const char* text;
        int32_t position;
        int32_t count;
        const char* expected;
    };
    const Case cases[] = {
        {"abcdef", 2, 3, "aef"}, {"abcdef", 5, 10, "abcd"}, {"h\xC3\xA9llo", 2, 2, "hlo"}, {"abc", 0, 1, "abc"},
        {"abc", 4, 1, "abc"},    {"abc", 1, 0, "abc"},      {"abc", INT32_MIN, 1, "abc"},  {"", 1, 1, ""},
    };
    for (const Case& c : cases) {
        CTaggedValue value{};
        TaggedValue_SetString(&value, c.text);
        // Remembered to show that the text is shortened within its own block, so the pointer stays
        // valid.
        const char* block = value.str;
        Utf8_DeleteChars(&value, c.position, c.count);
        EXPECT_STREQ(value.str, c.expected) << c.text << " " << c.position << " " << c.count;
        EXPECT_EQ(value.str, block);
        TaggedValue_Release(&value);
    }
    CTaggedValue number = TaggedValue_Real(3);
    Utf8_DeleteChars(&number, 1, 1);  // no text: nothing happens
    EXPECT_EQ(number.real, 3.0);
}

// Text without any ASCII gives an empty block that the caller must free, whereas an empty or null
// source gives null. The literals are split because '2' and '3' are hex digits and would extend
// the escapes before them.
TEST(Utf8TextTest, KeepAsciiDropsEveryOtherCharacter) {
    char* kept = Utf8_KeepAscii(
        "1\xC3\xA9"
        "2\xE2\x82\xAC"
        "3");
    EXPECT_STREQ(kept, "123");
    MemoryManager_FreeBlock(kept);
    kept = Utf8_KeepAscii("\xC3\xA9");
    EXPECT_STREQ(kept, "");
    MemoryManager_FreeBlock(kept);
    EXPECT_EQ(Utf8_KeepAscii(""), nullptr);
    EXPECT_EQ(Utf8_KeepAscii(nullptr), nullptr);
}

}  // namespace
