// The game's code mode and the view of the game container that code units read.
// A game carries its code in one of three forms: native functions of the compiled
// game, bytecode entries of the container's CODE chunk, or source text compiled
// at run time. The container loader hands the container and the CODE entries
// over; until it does, there is no bytecode.
#pragma once

#include <cstdint>
#include <span>

// The container bytes (offsets in the container's records count from its start).
void GameCode_SetContainer(const uint8_t* data, uint32_t size);
std::span<const uint8_t> GameCode_Container();

// The CODE chunk: the entry count and the list of entry offsets that follows it.
// A null list (or a count of 0) with `present` set still counts as bytecode:
// the container carries a CODE chunk, even an empty one.
void GameCode_SetBytecodeEntries(bool present, uint32_t count, const uint8_t* offsetList);
void GameCode_ClearBytecodeEntries();

bool GameCode_HasCompiledCode();
bool GameCode_HasBytecode();
// Neither compiled code nor bytecode: code comes as source text.
bool GameCode_IsSourceTextMode();
// The number of code ids: the compiled unit count, else the bytecode entry count.
int32_t GameCode_CodeIdCount();

// One bytecode entry {name offset, length, code} of the CODE chunk.
struct BytecodeEntry {
    const char* name;     // into the container; null when the name offset is 0
    const uint8_t* code;  // the bytes after the entry's two-word head
    uint32_t size;
};
// False for an index outside the entries, or an entry whose head, code or name
// would lie outside the container.
bool GameCode_GetBytecodeEntry(int32_t index, BytecodeEntry* entry);

// The NUL-terminated text at a container offset; null for offset 0 and for an
// offset whose text does not end inside the container.
const char* GameCode_TextAt(uint32_t offset);
// A little-endian word at a container offset; false when it does not fit.
bool GameCode_ReadWord(uint32_t offset, uint32_t* value);

// The legacy execution mode ("-oldexec"): code runs by walking its parsed tree,
// and text compiled at run time gets no bytecode.
void GameCode_SetLegacyExecution(bool on);
// (Inline: every run of code asks.)
extern bool g_GameCodeLegacyExecution;
inline bool GameCode_LegacyExecution() { return g_GameCodeLegacyExecution; }
