/*
 * Checks how a debug information file is taken apart and who owns its memory. Each test writes a
 * small container with the packer, copies it into a memory-manager block and passes that to
 * DebugInfo_Load, which on success sets the shared g_DebugInfo to point into the block. From that
 * call on the block is no longer the test's: the teardown releases an accepted one through
 * DebugInfo_Free, and the loader itself frees a refused one.
 */
#include "load/DebugInfo.h"

#include "core/LittleEndian.h"
#include "core/MemoryManager.h"
#include "packer/ContainerBytes.h"
#include "packer/ContainerWriter.h"
#include "support/CapturingConsole.h"
#include "world/WordBytesTestSupport.h"

#include "gtest/gtest.h"

#include <cstring>
#include <vector>

namespace {

using ByteList = std::vector<uint8_t>;

struct Chunk {
    uint32_t tag;
    ByteList body;
};

// Chunks are written in the order given, which decides the offsets that the refusal messages
// quote. A failed build is only reported, not fatal, because the function has to return bytes.
ByteList DebugFile(const std::vector<Chunk>& chunks) {
    packer::ContainerWriter writer;
    std::vector<uint32_t> order;
    for (const Chunk& chunk : chunks) {
        writer.SetRawChunk(chunk.tag, chunk.body);
        order.push_back(chunk.tag);
    }
    ByteList bytes;
    std::string error;
    EXPECT_TRUE(writer.Finish(order, &bytes, &error)) << error;
    return bytes;
}

// The file as start-up hands it over: a memory-manager block.
uint8_t* Block(const ByteList& bytes) {
    auto* block = static_cast<uint8_t*>(MM_ALLOC(static_cast<uint32_t>(bytes.size()), false));
    std::memcpy(block, bytes.data(), bytes.size());
    return block;
}

class DebugInfo : public ::testing::Test {
protected:
    void TearDown() override { DebugInfo_Free(); }
    CapturingConsole normal{g_NormalConsole};
    CapturingConsole errors{g_ErrorConsole};
};

TEST_F(DebugInfo, FindsItsThreeChunks) {
    // The first word of these bodies is a count, and the stored pointers skip it, so the word read
    // back is the second one (0xD1, 0x5C, 0x11). XTRA belongs to no known chunk: it gets its
    // console line and is otherwise passed over.
    const ByteList bytes = DebugFile({{kTagDBGI, Words({1, 0xD1})},
                                      {ChunkTag("XTRA"), Words({5})},
                                      {kTagDebugSCPT, Words({2, 0x5C})},
                                      {kTagINST, Words({3, 0x11, 0x22, 0x33})}});
    uint8_t* block = Block(bytes);
    ASSERT_TRUE(DebugInfo_Load(block, static_cast<uint32_t>(bytes.size()))) << errors.text;
    // The same address, not a copy: the chunk pointers stay valid only as long as this block does.
    EXPECT_EQ(g_DebugInfo.block, block);
    ASSERT_NE(g_DebugInfo.debugInfo, nullptr);
    EXPECT_EQ(LoadLittleEndian(g_DebugInfo.debugInfo, 4), 0xD1u) << "4 bytes into the body";
    EXPECT_EQ(LoadLittleEndian(g_DebugInfo.scripts, 4), 0x5Cu);
    EXPECT_EQ(g_DebugInfo.instanceCount, 3u);
    EXPECT_EQ(LoadLittleEndian(g_DebugInfo.instances, 4), 0x11u);
    EXPECT_NE(normal.text.find("Process Chunk: DBGI   8\n"), std::string::npos) << normal.text;
    EXPECT_NE(normal.text.find("Process Chunk: XTRA   4\n"), std::string::npos);
    EXPECT_NE(normal.text.find("Process Chunk: INST   16\n"), std::string::npos);
}

TEST_F(DebugInfo, EmptyChunksAreNotTaken) {
    // An empty body has no count word to skip, so a pointer 4 bytes in would already lie in
    // whatever follows the chunk.
    const ByteList bytes = DebugFile({{kTagDBGI, {}}, {kTagINST, {}}});
    ASSERT_TRUE(DebugInfo_Load(Block(bytes), static_cast<uint32_t>(bytes.size())));
    EXPECT_EQ(g_DebugInfo.debugInfo, nullptr);
    EXPECT_EQ(g_DebugInfo.instances, nullptr);
    EXPECT_EQ(g_DebugInfo.instanceCount, 0u);
}

TEST_F(DebugInfo, DamagedFilesAreRefusedAndTheirBlockFreed) {
    struct Case {
        const char* name;
        ByteList bytes;
        const char* message;
    };
    ByteList wrongLength = DebugFile({{kTagDBGI, Words({1, 2})}});
    packer::WriteWord(wrongLength, 4, packer::ReadWord(wrongLength, 4) - 1);
    ByteList truncated = DebugFile({{kTagDBGI, Words({1, 2})}});
    // Three bytes are cut off and the length word is corrected to match, so the frame is accepted
    // and the DBGI chunk's own length of 8 is what no longer fits.
    truncated.resize(truncated.size() - 3);
    packer::WriteWord(truncated, 4, static_cast<uint32_t>(truncated.size() - 8));
    const Case cases[] = {
        {"wrong length word", wrongLength, "Debug information file refused: its length word says"},
        {"chunk past the end", truncated, "Debug information file refused: the DBGI chunk at offset 8 announces 8"},
        {"instance chunk without its count", DebugFile({{kTagINST, {1, 2}}}),
         "Debug information file refused: INST chunk at offset 8: the chunk's first word needs 4 bytes, the chunk has 2."},
        {"too short", ByteList{'F', 'O', 'R', 'M', 0, 0, 0, 0}, "8 bytes are too short"},
    };
    errors.text.reserve(1 << 12);  // the captured text must not take blocks while they are counted
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        errors.text.clear();
        // Counted before the block is made inside the call below, so an equal count afterwards
        // means that this block was released.
        const int64_t blocksBefore = MemoryManager_LiveBlocks();
        EXPECT_FALSE(DebugInfo_Load(Block(c.bytes), static_cast<uint32_t>(c.bytes.size())));
        EXPECT_NE(errors.text.find(c.message), std::string::npos) << errors.text;
        EXPECT_EQ(MemoryManager_LiveBlocks(), blocksBefore) << "the refused block is freed";
        EXPECT_EQ(g_DebugInfo.block, nullptr);
        EXPECT_EQ(g_DebugInfo.debugInfo, nullptr);
    }
}

}  // namespace
