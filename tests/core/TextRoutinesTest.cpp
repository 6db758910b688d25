/*
 * Checks the text helpers that rewrite a string in place or hand back a managed block: converting
 * '#' marks, trimming, joining and narrowing. Destinations are managed blocks because a helper may
 * free or reuse the block it is given, and the pointer can change during the call. Whatever
 * non-null pointer comes out belongs to the test, which frees it.
 */
#include "core/TextRoutines.h"

#include "core/MemoryManager.h"
#include "core/Utf8.h"

#include "gtest/gtest.h"

#include <cstring>
#include <string>

namespace {

// Copies the text with its NUL, so "old" asks for 4 bytes. The caller owns the block. A literal
// could not take its place, because the helpers write to or free their destination.
char* NewText(const char* text) {
    size_t n = std::strlen(text);
    auto* block = static_cast<char*>(MM_ALLOC(static_cast<uint32_t>(n + 1), false));
    std::memcpy(block, text, n + 1);
    return block;
}

// A backslash escapes only the '#' right after it and is then dropped. In \\# the first backslash
// precedes another backslash and stays, the second escapes the '#', so \# remains and the count is
// 2.
TEST(HashNewlines, RewritesTheTextInPlace) {
    struct Case {
        const char* in;
        const char* out;
        int32_t characters;
    } const cases[] = {
        {"", "", 0},
        {"abc", "abc", 3},
        {"#", "\r", 1},
        {"a#b", "a\rb", 3},
        {"\\#", "#", 1},
        {"a\\#b", "a#b", 3},
        {"##", "\r\r", 2},
        {"\\\\#", "\\#", 2},
        {"\\##", "#\r", 2},
        {"\\#\\#", "##", 2},
        {"#\\", "\r\\", 2},
        {"\xC3\xA9#\xE2\x82\xAC\\#", "\xC3\xA9\r\xE2\x82\xAC#", 4},
        {"x\xE2\x82", "x\xE2\x82", 2},  // truncated sequence kept as it is
    };
    for (const Case& c : cases) {
        std::string buffer = c.in;
        EXPECT_EQ(String_ConvertHashNewlines(buffer.data()), c.characters) << c.in;
        EXPECT_STREQ(buffer.c_str(), c.out) << c.in;
        // The returned count must match a fresh count of the rewritten text, which makes a
        // truncated sequence one character in both.
        EXPECT_EQ(Utf8_Length(buffer.c_str()), c.characters) << c.in;
    }
}

TEST(HashNewlines, NullTextIsLeftAlone) {
    EXPECT_EQ(String_ConvertHashNewlines(nullptr), 0);
}

// Control bytes count as blank, but bytes above 0x7F must not. Compared as signed char, 0xC3 would
// be -61 and the accented letters would be trimmed away.
TEST(Trimming, DropsBlankBytesAtBothEnds) {
    struct Case {
        const char* in;
        const char* out;
    } const cases[] = {
        {" \t\n x y \r\n\t ", "x y"},
        {"x y", "x y"},
        {"   \t\n", ""},
        {"", ""},
        {"\x01z\x1F", "z"},
        {"!a!", "!a!"},               // 33 is kept
        {"\xC3\xA9" "ab\xC3\xA9", "\xC3\xA9" "ab\xC3\xA9"},  // accented letters at the ends stay
    };
    for (const Case& c : cases) {
        char* destination = NewText("old");
        String_SetTrimmed(destination, c.in);
        // A source with nothing but blanks still gives an empty text; a null result is kept for a
        // null source.
        ASSERT_NE(destination, nullptr) << c.in;
        EXPECT_STREQ(destination, c.out) << c.in;
        MemoryManager_FreeBlock(destination);
    }
}

TEST(Trimming, NullSourceFreesTheDestination) {
    // Counted before NewText, so an equal count afterwards proves that "old" was freed.
    int64_t blocks = MemoryManager_LiveBlocks();
    char* destination = NewText("old");
    String_SetTrimmed(destination, nullptr);
    EXPECT_EQ(destination, nullptr);
    EXPECT_EQ(MemoryManager_LiveBlocks(), blocks);
}

// The source lies in the block being replaced, so it has to be read before that block is freed.
TEST(Trimming, SourceMayBeTheDestinationItself) {
    char* text = NewText("  both  ");
    String_SetTrimmed(text, text);
    EXPECT_STREQ(text, "both");
    MemoryManager_FreeBlock(text);
}

TEST(Concat, JoinsTheNonEmptyTextsInOrder) {
    // The first argument is the block to reuse, not a text to join.
    char* joined = Common_ConcatStrings(nullptr, "a", nullptr, "", "bc", "d");
    ASSERT_NE(joined, nullptr);
    EXPECT_STREQ(joined, "abcd");
    MemoryManager_FreeBlock(joined);

    joined = Common_ConcatStrings(nullptr, "1", "2", "3", "4", "5", "6", "7", "8", "9", "10");
    EXPECT_STREQ(joined, "12345678910");
    MemoryManager_FreeBlock(joined);
}

// With nothing to join the old block is not freed, so assigning the null result to the only
// pointer to it would leak it.
TEST(Concat, AllEmptyGivesNullAndKeepsTheOldBlock) {
    char* old = NewText("keep");
    EXPECT_EQ(Common_ConcatStrings(old, "", nullptr), nullptr);
    EXPECT_EQ(Common_ConcatStrings(nullptr), nullptr);
    EXPECT_STREQ(old, "keep");
    MemoryManager_FreeBlock(old);
}

TEST(Concat, OldBlockAsFirstTextAppendsTheOthers) {
    char* block = NewText("__newpath");
    block = Common_ConcatStrings(block, block, "12");
    EXPECT_STREQ(block, "__newpath12");
    // Nine characters, two more and the NUL need 12 bytes, while NewText asked for 10.
    EXPECT_GE(MemoryManager_BlockSize(block), 12u);
    MemoryManager_FreeBlock(block);
}

// Writing "cd" straight into the block would destroy "ab" before it is read twice.
TEST(Concat, OldBlockLaterInTheListIsReadAsItWas) {
    char* block = NewText("ab");
    block = Common_ConcatStrings(block, "cd", block, block);
    EXPECT_STREQ(block, "cdabab");
    MemoryManager_FreeBlock(block);
}

// The text starts at "def", so comparing its pointer with the start of the block would not reveal
// the overlap.
TEST(Concat, TextInsideTheOldBlockIsReadAsItWas) {
    char* block = NewText("abcdef");
    block = Common_ConcatStrings(block, "0123456789", block + 3);
    EXPECT_STREQ(block, "0123456789def");
    MemoryManager_FreeBlock(block);
}

TEST(Concat, NeverShrinksTheOldBlock) {
    char* block = static_cast<char*>(MM_ALLOC(64, true));
    char* joined = Common_ConcatStrings(block, "x");
    EXPECT_EQ(joined, block);
    EXPECT_STREQ(joined, "x");
    EXPECT_EQ(MemoryManager_BlockSize(joined), 64u);
    MemoryManager_FreeBlock(joined);
}

// 0x20AC becomes 0xAC and 0x00E9 becomes 0xE9, so the result is single bytes, not UTF-8.
TEST(Narrowing, KeepsTheLowByteOfEveryUnit) {
    const char16_t wide[] = {u'A', u'b', 0x00E9, 0x20AC, u'z', 0};
    char* narrow = Common_NarrowWideString(wide);
    ASSERT_NE(narrow, nullptr);
    EXPECT_EQ(std::string(narrow), std::string("Ab\xE9\xAC" "z"));
    MemoryManager_FreeBlock(narrow);

    char* empty = Common_NarrowWideString(u"");
    ASSERT_NE(empty, nullptr);
    EXPECT_STREQ(empty, "");
    MemoryManager_FreeBlock(empty);

    EXPECT_EQ(Common_NarrowWideString(nullptr), nullptr);
}

}  // namespace
