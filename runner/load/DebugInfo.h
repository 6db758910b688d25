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
// The debug information of code index `index`: DBGI and SCPT each hold, after
// their leading count word, one file offset per code index (0: none). A line
// table at its offset is a word count w and then w words (8-byte entries of
// code offset and source position); a source text is NUL-terminated. False
// when the file gives neither for the index; what lies outside the file is
// none.
bool DebugInfo_ForCode(int32_t index, const char** source, uint8_t** lineTable, int32_t* lineTableBytes);
// Frees the block and forgets the chunks.
void DebugInfo_Free();
