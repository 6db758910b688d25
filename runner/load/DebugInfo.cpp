#include "load/DebugInfo.h"

#include "core/Console.h"
#include "core/MemoryManager.h"
#include "load/internal/ContainerCheck.h"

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
    DebugInfo_Free();
    const ContainerView view(data, size);
    if (!Container_Check(view, kDebugInfoRules, kDebugInfoSource)) {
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

void DebugInfo_Free() {
    MemoryManager_FreeBlock(g_DebugInfo.block);
    g_DebugInfo = DebugInfoState{};
}
