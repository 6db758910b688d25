// The container writer: the outer frame, the chunk order, references fixed up
// across chunks, the string table's layout, absolute alignment and its refusals.
#include "core/ContainerFormat.h"
#include "gtest/gtest.h"
#include "packer/ContainerBytes.h"
#include "packer/ContainerWriter.h"

#include <string>
#include <vector>

namespace {

using packer::ChunkOut;
using packer::ContainerWriter;
using packer::FindChunk;
using packer::Label;
using packer::ReadText;
using packer::ReadWord;

// Builds small containers in memory through ContainerWriter and reads the bytes back with the
// ContainerBytes helpers, so the layout is checked without the runner's loader. A test registers
// chunks, mostly as producer callbacks, then calls Finish with a chunk order. Positions are
// absolute offsets that depend on that order, so they can be compared only once Finish has
// returned. Labels and string references are what chunks share through the writer. TEST is a tag
// that kContainerChunkOrder does not list, so tests using it either pass an order of their own or
// expect a refusal.
constexpr uint32_t kTagTEST = ChunkTag("TEST");

// Expects rather than asserts because a fatal gtest assertion needs a void function; after a
// failure the calling test goes on with whatever bytes came back.
std::vector<uint8_t> Finish(ContainerWriter& writer, std::span<const uint32_t> order) {
    std::vector<uint8_t> bytes;
    std::string error;
    EXPECT_TRUE(writer.Finish(order, &bytes, &error)) << error;
    return bytes;
}

// Sets the chunks backwards, TXTR, CODE, GEN8, so the expected sequence can only come from the
// order given to Finish.
TEST(ContainerWriter, FramesChunksInTheGivenOrderWhateverTheOrderTheyWereSet) {
    ContainerWriter writer;
    writer.SetChunk(kTagTXTR, [](ChunkOut& out) { out.U32(3); });
    writer.SetEmptyChunk(kTagCODE);
    writer.SetChunk(kTagGEN8, [](ChunkOut& out) {
        out.U16(0x0201);
        out.U8(7);
    });
    std::vector<uint8_t> bytes = Finish(writer, kContainerChunkOrder);

    ASSERT_GE(bytes.size(), 8u);
    EXPECT_EQ(ReadWord(bytes, 0), kTagFORM);
    // The length word counts what follows the frame's head, not the head itself.
    EXPECT_EQ(ReadWord(bytes, kFormLengthOffset), bytes.size() - kFormHeadBytes);
    // The order lists further tags that were not set here; those are skipped and leave no empty
    // chunk behind.
    EXPECT_EQ(packer::ChunkTags(bytes), (std::vector<std::string>{"GEN8", "CODE", "TXTR"}));
    auto header = FindChunk(bytes, kTagGEN8);
    ASSERT_TRUE(header);
    EXPECT_EQ(header->headOffset, kFormHeadBytes);
    // U16 and U8 make 2 + 1 bytes; the length is not rounded up to a whole word.
    EXPECT_EQ(header->length, 3u);
    // Low byte first: 0x0201 is stored as 01 02.
    EXPECT_EQ(bytes[header->bodyOffset], 0x01);
    EXPECT_EQ(bytes[header->bodyOffset + 1], 0x02);
    EXPECT_EQ(bytes[header->bodyOffset + 2], 7);
    // An empty chunk still gets a head, so it is found with length 0 rather than missing.
    EXPECT_EQ(FindChunk(bytes, kTagCODE)->length, 0u);
    auto pages = FindChunk(bytes, kTagTXTR);
    EXPECT_EQ(pages->length, 4u);
    EXPECT_EQ(ReadWord(bytes, pages->bodyOffset), 3u);
    EXPECT_EQ(pages->EndOffset(), bytes.size());
}

// SPRT comes before TPAG, so its references are written while the record's offset is still unknown
// and have to be filled in later. With a TPAG body at 36, say, the record lies at 40 and the first
// two references hold 40 and 46.
TEST(ContainerWriter, ReferencesReachRecordsOfLaterChunksAtTheirOffsets) {
    ContainerWriter writer;
    // The label comes from the writer and not from a chunk, so both producers can name it.
    Label record = writer.NewLabel();
    uint32_t recordOffset = 0;
    writer.SetChunk(kTagSPRT, [&](ChunkOut& out) {
        out.Ref(record);
        out.Ref(record, 6);
        out.Ref(Label{});  // none
    });
    writer.SetChunk(kTagTPAG, [&](ChunkOut& out) {
        out.U32(0xAAAAAAAA);
        recordOffset = out.Position();
        out.Place(record);
        out.U32(0xBBBBBBBB);
    });
    std::vector<uint8_t> bytes = Finish(writer, kContainerChunkOrder);

    auto sprites = FindChunk(bytes, kTagSPRT);
    ASSERT_TRUE(sprites);
    EXPECT_EQ(recordOffset, FindChunk(bytes, kTagTPAG)->bodyOffset + 4);
    EXPECT_EQ(ReadWord(bytes, sprites->bodyOffset), recordOffset);
    EXPECT_EQ(ReadWord(bytes, sprites->bodyOffset + 4), recordOffset + 6);
    // A default Label means a deliberate absence and gives kNoReference; a label from NewLabel
    // that is never placed makes Finish fail instead.
    EXPECT_EQ(ReadWord(bytes, sprites->bodyOffset + 8), kNoReference);
    EXPECT_EQ(ReadWord(bytes, recordOffset), 0xBBBBBBBBu);
}

TEST(ContainerWriter, StringTableHoldsEachTextOnceAndReferencesPointAtItsCharacters) {
    ContainerWriter writer;
    writer.SetChunk(kTagSCPT, [](ChunkOut& out) {
        out.StringRef("alpha");
        out.StringRef("");
        out.StringRef("alpha");
    });
    writer.SetStringTable(kTagSTRG);
    std::vector<uint8_t> bytes = Finish(writer, kContainerChunkOrder);

    auto scripts = FindChunk(bytes, kTagSCPT);
    auto strings = FindChunk(bytes, kTagSTRG);
    ASSERT_TRUE(scripts && strings);
    uint32_t alpha = ReadWord(bytes, scripts->bodyOffset);
    uint32_t empty = ReadWord(bytes, scripts->bodyOffset + 4);
    EXPECT_EQ(ReadWord(bytes, scripts->bodyOffset + 8), alpha);
    EXPECT_EQ(ReadText(bytes, alpha), "alpha");
    // The length word sits just before the characters and leaves out the closing zero: 5 for
    // alpha, though six bytes follow it.
    EXPECT_EQ(ReadWord(bytes, alpha - kStringLengthBytes), 5u);
    EXPECT_EQ(bytes[alpha + 5], 0);
    // The empty text is a real entry with length 0 and a closing zero, not a missing reference.
    EXPECT_EQ(ReadWord(bytes, empty - kStringLengthBytes), 0u);
    EXPECT_EQ(bytes[empty], 0);

    // The table lists both entries, each by its length word, and lies in STRG.
    ASSERT_EQ(ReadWord(bytes, strings->bodyOffset), 2u);
    // Entries are listed in the order of their first use: alpha, then the empty text.
    EXPECT_EQ(ReadWord(bytes, strings->bodyOffset + 4), alpha - kStringLengthBytes);
    EXPECT_EQ(ReadWord(bytes, strings->bodyOffset + 8), empty - kStringLengthBytes);
    EXPECT_GT(alpha, strings->bodyOffset);
    EXPECT_LT(alpha, strings->EndOffset());
    EXPECT_EQ(strings->length % kWordBytes, 0u);
}

// The table precedes the chunk that uses it, so its count must take in strings from a producer
// placed after it; a table closed when its turn came would count 0 here.
TEST(ContainerWriter, StringsOfChunksAfterTheStringTableAreInTheTableToo) {
    ContainerWriter writer;
    writer.SetStringTable(kTagSTRG);
    writer.SetChunk(kTagTEST, [](ChunkOut& out) { out.StringRef("late"); });
    const uint32_t order[] = {kTagSTRG, kTagTEST};
    std::vector<uint8_t> bytes = Finish(writer, order);

    uint32_t late = ReadWord(bytes, FindChunk(bytes, kTagTEST)->bodyOffset);
    EXPECT_EQ(ReadText(bytes, late), "late");
    EXPECT_EQ(ReadWord(bytes, FindChunk(bytes, kTagSTRG)->bodyOffset), 1u);
}

// Relies on TXTR being the only chunk set, which fixes where its body starts. Counting from the
// body instead would put the aligned byte 16 further on.
TEST(ContainerWriter, AlignsToBoundariesCountedFromTheContainerStart) {
    ContainerWriter writer;
    uint32_t aligned = 0;
    writer.SetChunk(kTagTXTR, [&](ChunkOut& out) {
        out.U8(1);
        out.AlignTo(kTexturePageAlignment);
        aligned = out.Position();
        out.U8(2);
    });
    std::vector<uint8_t> bytes = Finish(writer, kContainerChunkOrder);
    EXPECT_EQ(aligned, kTexturePageAlignment);  // body at 16, one byte, then padding
    EXPECT_EQ(bytes[aligned], 2);
    for (uint32_t i = 17; i < aligned; ++i) EXPECT_EQ(bytes[i], 0) << i;
}

TEST(ContainerWriter, PatchesAndRawChunks) {
    ContainerWriter writer;
    writer.SetChunk(kTagSCPT, [](ChunkOut& out) {
        // Position gives the absolute offset that PatchU32 takes, so the count can be written as 0
        // and replaced later. With TEST ahead of this chunk, an offset counted from the body would
        // miss the word.
        uint32_t count = out.Position();
        out.U32(0);
        out.U32(9);
        out.PatchU32(count, 1);
    });
    writer.SetRawChunk(kTagTEST, {1, 2, 3});
    const uint32_t order[] = {kTagTEST, kTagSCPT};
    std::vector<uint8_t> bytes = Finish(writer, order);
    EXPECT_EQ(packer::ChunkTags(bytes), (std::vector<std::string>{"TEST", "SCPT"}));
    auto raw = FindChunk(bytes, kTagTEST);
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + raw->bodyOffset, bytes.begin() + raw->EndOffset()),
              (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_EQ(ReadWord(bytes, FindChunk(bytes, kTagSCPT)->bodyOffset), 1u);
}

TEST(ContainerWriter, RefusesWhatCannotBeWritten) {
    struct Case {
        const char* what;
        // A plain function pointer accepts only lambdas without captures, so a case builds what it
        // needs from the writer it is given.
        void (*set)(ContainerWriter&);
        const char* message;
    };
    // A chunk missing from the order is refused rather than dropped silently. The last case
    // patches at Position(), just past the last byte written: a patch overwrites and does not
    // append.
    const Case cases[] = {
        {"a chunk the order does not list",
         [](ContainerWriter& w) { w.SetEmptyChunk(kTagTEST); }, "the chunk TEST has no place in the chunk order"},
        {"a reference to a label never placed",
         [](ContainerWriter& w) {
             // Captured by value below, because the producer runs inside Finish, after this setup
             // function has returned and its local is gone.
             Label never = w.NewLabel();
             w.SetChunk(kTagGEN8, [never](ChunkOut& out) { out.Ref(never); });
         },
         "points at a record that was never written"},
        {"a producer's own failure",
         [](ContainerWriter& w) { w.SetChunk(kTagGEN8, [](ChunkOut& out) { out.Fail("no good"); }); }, "no good"},
        {"a patch past the end",
         [](ContainerWriter& w) { w.SetChunk(kTagGEN8, [](ChunkOut& out) { out.PatchU32(out.Position(), 1); }); },
         "outside what was written"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ContainerWriter writer;
        c.set(writer);
        std::vector<uint8_t> bytes;
        std::string error;
        EXPECT_FALSE(writer.Finish(kContainerChunkOrder, &bytes, &error));
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
        // A refusal must leave the output empty, so a caller cannot mistake part of a container
        // for a whole one.
        EXPECT_TRUE(bytes.empty());
    }
}

}  // namespace
