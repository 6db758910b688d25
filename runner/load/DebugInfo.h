// The debug-information file that may lie beside the game file: the same outer
// form as the container, with DBGI, SCPT and INST chunks whose inner format
// belongs to the error reporter and the debugger. The loader only finds them.
#pragma once

#include <cstdint>

struct DebugInfoState {
    uint8_t* block = nullptr;  // the whole file (owned)
    uint32_t size = 0;
    const uint8_t* debugInfo = nullptr;  // 4 bytes into the DBGI body
    const uint8_t* scripts = nullptr;    // 4 bytes into the SCPT body
    uint32_t instanceCount = 0;          // INST: its first word
    const uint8_t* instances = nullptr;  // 4 bytes into the INST body
};

extern DebugInfoState g_DebugInfo;

// Takes over `data` (a memory-manager block of `size` bytes) and finds its
// chunks. A damaged file is refused with a message and false: its block is
// freed at once and nothing of it is kept.
bool DebugInfo_Load(uint8_t* data, uint32_t size);
// Frees the block and forgets the chunks.
void DebugInfo_Free();
