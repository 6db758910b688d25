/*
 * Takes over one file block, walks its chunks once and keeps pointers into that block in
 * g_DebugInfo, so nothing is copied. DebugInfo_ForCode later turns a code index into a source text
 * and a line table through the offset tables found by DebugInfo_Load. What it hands out points
 * into the block and goes stale at DebugInfo_Free or the next load. The chunk rules ask only for a
 * first word, so table entries and the offsets in them are tested against the file size at each
 * lookup.
 */
#include "load/DebugInfo.h"

#include "core/Console.h"
#include "core/MemoryManager.h"
#include "load/internal/ContainerCheck.h"

#include <cstring>

DebugInfoState g_DebugInfo;

namespace {

// Each of the three chunks starts with a word the loader reads or steps over.
bool CheckLeadingWord(const ChunkCheck& check) { return check.HasWords(1, "the chunk's first word"); }

constexpr char kDebugInfoSource[] = "Debug information file";

constexpr ChunkCheckRule kDebugInfoRules[] = {
    {kTagDBGI, &CheckLeadingWord},
    {kTagDebugSCPT, &CheckLeadingWord},
    {kTagINST, &CheckLeadingWord},
};

const uint8_t* PastFirstWord(const ContainerView& view, const ContainerChunk& chunk) {
    return view.Base() + chunk.bodyOffset + kDebugChunkSkipBytes;
}

}  // namespace

bool DebugInfo_Load(uint8_t* data, uint32_t size) {
    // The earlier file goes first, so a refused file leaves no debug information at all, not the
    // old one.
    DebugInfo_Free();
    const ContainerView view(data, size);
    if (!Container_Check(view, kDebugInfoRules, kDebugInfoSource)) {
        // g_DebugInfo does not hold the block yet, so it is freed directly; once it is stored,
        // DebugInfo_Free does this.
        MemoryManager_FreeBlock(data);
        return false;
    }
    g_DebugInfo.block = data;
    g_DebugInfo.size = size;
    ContainerChunk chunk;
    for (uint64_t offset = kFormHeadBytes; offset < view.Size(); offset = chunk.EndOffset()) {
        if (!Container_ChunkForWalk(view, offset, kDebugInfoSource, &chunk)) {
            DebugInfo_Free();
            return false;
        }
        g_NormalConsole->Output("Process Chunk: %s   %u\n", ChunkTag_Text(chunk.tag).text, chunk.length);
        // An empty body has no first word to step over, so its pointer stays null and lookups find
        // no table.
        if (chunk.length == 0) continue;
        if (chunk.tag == kTagDBGI) g_DebugInfo.debugInfo = PastFirstWord(view, chunk);
        if (chunk.tag == kTagDebugSCPT) g_DebugInfo.scripts = PastFirstWord(view, chunk);
        if (chunk.tag == kTagINST) {
            g_DebugInfo.instanceCount = view.WordUnchecked(chunk.bodyOffset);
            g_DebugInfo.instances = PastFirstWord(view, chunk);
        }
    }
    return true;
}

namespace {

uint32_t WordAt(uint64_t offset) {
    const uint8_t* at = g_DebugInfo.block + offset;
    // Puts the word together byte by byte, lowest first, so `offset` need not be aligned: bytes 10
    // 02 00 00 (hex) give 528. The caller makes sure that four bytes are there.
    return uint32_t{at[0]} | uint32_t{at[1]} << 8 | uint32_t{at[2]} << 16 | uint32_t{at[3]} << 24;
}

// Entry `index` of the offset table that starts one word before `table` (its
// count); 0 when there is no such entry.
uint32_t TableEntry(const uint8_t* table, int32_t index) {
    if (table == nullptr || index < 0) return 0;
    const uint64_t countAt = static_cast<uint64_t>(table - g_DebugInfo.block) - kDebugChunkSkipBytes;
    if (static_cast<uint32_t>(index) >= WordAt(countAt)) return 0;
    // Worked out in 64 bits so a large index cannot wrap. With the table at offset 24, entry 3 is
    // at 36 and needs a file of at least 40 bytes.
    const uint64_t entryAt = static_cast<uint64_t>(table - g_DebugInfo.block) + uint64_t{static_cast<uint32_t>(index)} * 4;
    return entryAt + 4 <= g_DebugInfo.size ? WordAt(entryAt) : 0;
}

}  // namespace

bool DebugInfo_ForCode(int32_t index, const char** source, uint8_t** lineTable, int32_t* lineTableBytes) {
    *source = nullptr;
    *lineTable = nullptr;
    *lineTableBytes = 0;
    if (g_DebugInfo.block == nullptr) return false;
    const uint32_t text = TableEntry(g_DebugInfo.scripts, index);
    // The search stops at the end of the block, so a text without its NUL inside the file counts
    // as none.
    if (text != 0 && text < g_DebugInfo.size &&
        std::memchr(g_DebugInfo.block + text, '\0', g_DebugInfo.size - text) != nullptr) {
        *source = reinterpret_cast<const char*>(g_DebugInfo.block + text);
    }
    const uint32_t lines = TableEntry(g_DebugInfo.debugInfo, index);
    if (lines != 0 && uint64_t{lines} + 4 <= g_DebugInfo.size) {
        const uint64_t bytes = uint64_t{WordAt(lines)} * 4;
        // With `lines` 100 and a count of 6, the table is 24 bytes from 104 to 128, so the file
        // must have at least 128. The upper limit keeps the cast to int32_t from overflowing.
        if (uint64_t{lines} + 4 + bytes <= g_DebugInfo.size && bytes <= 0x7FFFFFFFu) {
            *lineTable = g_DebugInfo.block + lines + 4;
            *lineTableBytes = static_cast<int32_t>(bytes);
        }
    }
    return *source != nullptr || *lineTable != nullptr;
}

void DebugInfo_Free() {
    MemoryManager_FreeBlock(g_DebugInfo.block);
    g_DebugInfo = DebugInfoState{};
}
