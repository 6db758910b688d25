// Splitting texts into lines (hash breaks, CR/LF pairs, wrapping), measuring
// and the alignment shifts, with a font whose letters advance 10 and space 5.
#include "resources/TextLayout.h"

#include "FontFixture.h"
#include "resources/Font.h"

namespace {

// Loads a test font and checks how a text becomes lines, how wide and high those lines measure,
// and how far alignment moves them. SplitTextLines fills a TextLines, and LinesOf copies its
// zero-terminated lines into strings, narrowing 16-bit characters to char, so it suits ASCII only.
// The measuring and alignment tests go through the current font and alignment instead, global
// state that the fixture resets after each test.
std::vector<std::string> LinesOf(const TextLines& lines) {
    std::vector<std::string> out;
    for (int32_t i = 0; i < lines.Count(); ++i) {
        std::string text;
        for (const uint16_t* c = lines.Line(i); *c != 0; ++c) text += static_cast<char>(*c);
        out.push_back(text);
    }
    return out;
}

class TextLayoutTest : public ::testing::Test {
protected:
    void SetUp() override {
        bytes = fonttest::Pack(fonttest::FontGame());
        const ContainerView view(bytes.data(), static_cast<uint32_t>(bytes.size()));
        ASSERT_TRUE(Font_LoadChunk(view, fonttest::FindChunk(view, kTagFONT)));
        font = Font_Get(0);
        ASSERT_NE(font, nullptr);
    }
    void TearDown() override {
        Text_Reset();
        Font_ResetList();
    }

    // A member, so that the packed data outlives TearDown, which empties the font list.
    std::vector<uint8_t> bytes;
    const CFontFW* font = nullptr;
};

TEST_F(TextLayoutTest, SplittingTable) {
    struct Case {
        const char* text;
        int32_t wrap;
        std::vector<std::string> lines;
    };
    // A wrap of -1 means no wrapping. "AB CD" is 4 x 10 + 5 = 45 wide and so breaks at 35. A CR
    // and LF side by side are one break, two CRs are two, and a break at the end of the text adds
    // no empty line.
    const Case cases[] = {
        {"A#B", -1, {"A", "B"}},
        {"A\\#B", -1, {"A#B"}},
        {"AB\r\nCD", -1, {"AB", "CD"}},
        {"AB\n\rCD", -1, {"AB", "CD"}},
        {"AB\r\n", -1, {"AB"}},
        {"AB\r\r", -1, {"AB", ""}},
        {"A\n\nB", -1, {"A", "", "B"}},
        {"AB#", -1, {"AB"}},
        {"", -1, {}},
        {"   ", -1, {"   "}},
        {"   ", 100, {}},
        {"A\nB", 100, {"A\nB"}},  // LF does not break a wrapped line
        {"A#B", 100, {"A", "B"}},
        {"AB", 0, {}},
        {"ABCDEF GH", 25, {"ABCDEF", "GH"}},  // a long word stays whole
        {"AB CD", 20, {"AB", "CD"}},          // exactly the width fits
        {"AB  CD", 20, {"AB", " CD"}},        // the second space begins the next line
        {"AB CD EF", 35, {"AB", "CD", "EF"}},
        {"AB CD", 1000, {"AB CD"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("text \"") + c.text + "\" wrap " + std::to_string(c.wrap));
        TextLines lines;
        SplitTextLines(lines, c.text, c.wrap, font);
        EXPECT_EQ(LinesOf(lines), c.lines);
    }
}

TEST_F(TextLayoutTest, SplittingLeavesTheCallersTextAndRepeats) {
    char text[] = "A\\#B";
    TextLines lines;
    SplitTextLines(lines, text, -1, font);
    // Had the first call resolved the escape in the caller's buffer, this one would see "A#B" and
    // make two lines. It also replaces the earlier lines instead of adding to them.
    SplitTextLines(lines, text, -1, font);
    EXPECT_STREQ(text, "A\\#B");
    EXPECT_EQ(LinesOf(lines), std::vector<std::string>{"A#B"});
    SplitTextLines(lines, nullptr, -1, font);  // a null text changes nothing
    EXPECT_EQ(lines.Count(), 1);
}

TEST_F(TextLayoutTest, SplittingDecodesUtf8) {
    TextLines lines;
    SplitTextLines(lines, "\xC3\xA9#x", -1, font);
    ASSERT_EQ(lines.Count(), 2);
    EXPECT_EQ(lines.Line(0)[0], 0xE9);
    EXPECT_EQ(lines.Line(0)[1], 0);
}

TEST_F(TextLayoutTest, Measuring) {
    Text_SetFont(0);
    EXPECT_EQ(Text_GetFont(), 0);
    EXPECT_EQ(Text_Width("AB#ABC", 0, -1), 30);
    EXPECT_EQ(Text_Width("AB CD", 0, 20), 20);
    EXPECT_EQ(Text_Width("", 0, -1), 0);
    EXPECT_EQ(Text_Width(nullptr, 0, -1), 0);
    EXPECT_EQ(Text_Height("AB", 50, -1), 16);  // one line: the line height
    EXPECT_EQ(Text_Height("A#B#C", -1, -1), 48);
    // Two steps of 20 plus the line height 16 for the last line. With -1 above, the step is the
    // line height itself: 3 x 16 = 48.
    EXPECT_EQ(Text_Height("A#B#C", 20, -1), 56);
    EXPECT_EQ(Text_Height("AB", 20, 0), 0);
}

TEST_F(TextLayoutTest, InvalidFontIsStoredAsNone) {
    Text_SetFont(1);  // an empty slot
    EXPECT_EQ(Text_GetFont(), -1);
    Text_SetFont(7);
    EXPECT_EQ(Text_GetFont(), -1);
    EXPECT_EQ(Text_MeasuringFont(), nullptr);
}

TEST_F(TextLayoutTest, AlignmentShifts) {
    Text_SetVAlign(1);
    // Three lines of 15 make 45, halved to 22. Block shifts are positive, while the line shifts
    // below are negative.
    EXPECT_EQ(Text_BlockShift(3, 15), 22);  // integer halving
    Text_SetVAlign(2);
    EXPECT_EQ(Text_BlockShift(3, 15), 45);
    Text_SetVAlign(9);
    EXPECT_EQ(Text_GetVAlign(), 0);
    EXPECT_EQ(Text_BlockShift(3, 15), 0);
    Text_SetHAlign(1);
    EXPECT_EQ(Text_LineShift(25), -12);
    Text_SetHAlign(2);
    EXPECT_EQ(Text_LineShift(25), -25);
    Text_SetHAlign(-1);
    EXPECT_EQ(Text_GetHAlign(), 0);
}

}  // namespace
