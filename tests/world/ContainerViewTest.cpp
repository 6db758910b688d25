/*
 * Pins down the bounds rules of the container view, along with the tag constants and the
 * room-order table of the container format. Each view test lays out a few words, copies them into
 * a heap block of exactly that size and asks for pieces that just fit and pieces that miss by a
 * byte or more. The view holds only a pointer and a size, so the block has to outlive it; the
 * tests keep both in the same scope.
 */
#include "WordBytesTestSupport.h"
#include "core/ContainerFormat.h"
#include "core/ContainerView.h"
#include "core/LittleEndian.h"

#include "gtest/gtest.h"

#include <cstring>
#include <memory>
#include <vector>

namespace {

// Bytes in a block of exactly their size (a read past the end is caught).
class Block {
public:
    explicit Block(const std::vector<uint8_t>& bytes) : m_size(static_cast<uint32_t>(bytes.size())) {
        m_data = std::make_unique<uint8_t[]>(bytes.size());
        std::memcpy(m_data.get(), bytes.data(), bytes.size());
    }
    ContainerView View() const { return ContainerView(m_data.get(), m_size); }
    uint8_t* Data() const { return m_data.get(); }

private:
    std::unique_ptr<uint8_t[]> m_data;
    uint32_t m_size;
};

// The first character is the lowest byte: 'G' is 0x47 and ends 0x384E4547. Read the same way,
// 0x0A004142 is 'B', 'A', a NUL and a newline, and the two bytes that cannot be printed become
// question marks.
TEST(ContainerFormat, TagsAreTheLittleEndianWordsOfTheirCharacters) {
    EXPECT_EQ(kTagGEN8, 0x384E4547u);
    EXPECT_EQ(kTagFORM, 0x4D524F46u);
    EXPECT_EQ(kTagTXTR, 0x52545854u);
    EXPECT_STREQ(ChunkTag_Text(kTagSCPT).text, "SCPT");
    EXPECT_STREQ(ChunkTag_Text(0x0A004142u).text, "BA??");
}

TEST(ContainerFormat, RoomOrderPositionFollowsTheVersionTable) {
    struct Row {
        uint32_t version, countWord, firstWord;
    };
    // The position is not monotonic: it climbs from version 10 to 14, then 15 and later versions
    // fall back to the place used by 8 and 9. In every row the first room index follows directly
    // after the count.
    const Row rows[] = {{0, 9, 10},   {7, 9, 10},   {8, 25, 26},  {9, 25, 26},  {10, 26, 27}, {11, 28, 29},
                        {12, 30, 31}, {13, 31, 32}, {14, 32, 33}, {15, 25, 26}, {200, 25, 26}};
    for (const Row& row : rows) {
        const RoomOrderPosition position = RoomOrderPositionForVersion(row.version);
        EXPECT_EQ(position.countWord, row.countWord) << "version " << row.version;
        EXPECT_EQ(position.firstIndexWord, row.firstWord) << "version " << row.version;
    }
}

// The block has 12 bytes, so a word at 8 ends exactly at the edge and one at 9 needs a 13th byte.
// A failed read must leave the caller's value as it was.
TEST(ContainerView, WordsAndRecordsMustLieWhollyInside) {
    const Block block(Words({0x11111111, 0x22222222, 0x33333333}));
    const ContainerView view = block.View();
    uint32_t value = 0xABCD;
    EXPECT_TRUE(view.Word(8, &value));
    EXPECT_EQ(value, 0x33333333u);
    value = 0xABCD;
    EXPECT_FALSE(view.Word(9, &value));
    EXPECT_EQ(value, 0xABCDu);
    // Cut to 32 bits this offset would be 0, which is readable, so it must be compared in its full
    // width.
    EXPECT_FALSE(view.Word(uint64_t{1} << 33, &value));

    EXPECT_EQ(view.Record(4, 8), block.Data() + 4);
    EXPECT_EQ(view.Record(4, 9), nullptr);
    EXPECT_EQ(view.Record(0, 4), nullptr);  // reference 0 is "none"
    // Offset plus size wraps to 0 in 32 bits and would look as if it fitted.
    EXPECT_EQ(view.Record(0xFFFFFFFF, 1), nullptr);
    // Zero bytes at the very end are a valid, empty piece; one byte further is not.
    EXPECT_EQ(view.At(12, 0), block.Data() + 12);
    EXPECT_EQ(view.At(13, 0), nullptr);
}

TEST(ContainerView, StringsNeedTheirLengthWordAndTheirNulInside) {
    // offset 0: filler; 4: length 3; 8: "abc\0"; 12: length 200 then "xy\0"
    std::vector<uint8_t> bytes = Words({0, 3});
    for (char c : std::string("abc")) bytes.push_back(static_cast<uint8_t>(c));
    bytes.push_back(0);
    const std::vector<uint8_t> tail = Words({200});
    bytes.insert(bytes.end(), tail.begin(), tail.end());
    bytes.insert(bytes.end(), {'x', 'y', 0});
    // 19: length 2 then "zz" with no NUL at the end of the block
    const std::vector<uint8_t> last = Words({2});
    bytes.insert(bytes.end(), last.begin(), last.end());
    bytes.insert(bytes.end(), {'z', 'z'});
    const Block block(bytes);
    const ContainerView view = block.View();

    EXPECT_STREQ(view.String(8), "abc");
    EXPECT_EQ(view.String(16), nullptr) << "length word runs past the end";
    // The two characters fill bytes 23 and 24 of a 25-byte block, so the NUL would have to be at
    // 25.
    EXPECT_EQ(view.String(23), nullptr) << "no NUL inside";
    EXPECT_EQ(view.String(9), nullptr) << "the byte after the announced length is not NUL";
    EXPECT_EQ(view.String(2), nullptr) << "no room for the length word";
    EXPECT_EQ(view.String(0), nullptr);
    EXPECT_FALSE(view.StringFits(0));
    EXPECT_TRUE(view.StringFits(8));
}

// A list takes 4 bytes for its count and 4 for each reference, so two entries need 12 and a limit
// of 11 is one short. An empty list needs just its count word, which at 16 ends exactly at the
// limit of 20.
TEST(ContainerView, ListCountMustFitTheBytesBeforeTheLimit) {
    const Block block(Words({2, 40, 44, 3, 0}));
    const ContainerView view = block.View();
    ContainerList list;
    ASSERT_TRUE(view.List(0, 12, &list));
    EXPECT_EQ(list.count, 2u);
    EXPECT_EQ(list.ReferenceOffset(1), 8u);
    EXPECT_FALSE(view.List(0, 11, &list)) << "the second reference crosses the limit";
    EXPECT_FALSE(view.List(12, 20, &list)) << "count 3 needs 16 bytes, 8 are left";
    EXPECT_TRUE(view.List(16, 20, &list));
    EXPECT_EQ(list.count, 0u);
    EXPECT_FALSE(view.List(18, 20, &list)) << "no whole count word";
    EXPECT_FALSE(view.List(24, 40, &list));
}

// The block has 28 bytes, 20 of them after the FORM head. The GEN8 head at 8 gives a body from 16
// to 20, where the next head begins.
TEST(ContainerView, ChunksMustFitWithTheirAnnouncedBody) {
    const Block block(Words({kTagFORM, 20, kTagGEN8, 4, 7, kTagSTRG, 5}));
    const ContainerView view = block.View();
    EXPECT_TRUE(view.FrameIsValid()) << "20 bytes announced, 20 follow";
    ContainerChunk chunk;
    ASSERT_TRUE(view.ChunkAt(8, &chunk));
    EXPECT_EQ(chunk.tag, kTagGEN8);
    EXPECT_EQ(chunk.bodyOffset, 16u);
    EXPECT_EQ(chunk.EndOffset(), 20u);
    EXPECT_FALSE(view.ChunkAt(20, &chunk)) << "body of 5 bytes past the end";
    EXPECT_FALSE(view.ChunkAt(24, &chunk)) << "head past the end";

    const Block wrongLength(Words({kTagFORM, 13, kTagDAFL, 0, 0}));
    EXPECT_FALSE(wrongLength.View().FrameIsValid());
    // The length word 0 is correct for these 8 bytes, so the refusal comes from the minimum size
    // and not from a mismatch.
    const Block tiny(Words({kTagFORM, 0}));
    EXPECT_FALSE(tiny.View().FrameIsValid()) << "8 bytes hold no chunk";
}

}  // namespace
