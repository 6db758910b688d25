// The bytecode listing (one line per instruction) and the mapping of bytecode
// positions to source lines through a unit's line table and "#line " markers.
#pragma once

#include <cstdint>

struct tagIConsole;
class VMBuffer;

// Prints the instruction at `offset`; answers the offset of the next one.
int32_t VM_DumpInstruction(const VMBuffer* block, int32_t offset, tagIConsole* console);
void VM_DumpCodeBlock(const VMBuffer* block, tagIConsole* console);

struct LineEntry {
    int32_t codeOffset;
    int32_t sourcePosition;
};

// The last entry whose code offset is at most `offset`, or null.
const LineEntry* DebugInfo_FindLineEntry(const VMBuffer* lineTable, int32_t offset);
// The text of the entry's source line (a shared buffer overwritten by every
// call), or "<unknown source line>".
const char* DebugInfo_GetSourceLine(const LineEntry* entry, const char* source);
// The line number, counting "#line NAME NUMBER" markers; -1 without an entry.
// `fileName` (when given) receives a new copy of a marker's name (the caller
// frees it) or is left alone.
int32_t DebugInfo_LineFromMarkers(const LineEntry* entry, const char* source, char** fileName);
