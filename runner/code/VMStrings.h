// The one string table that "push.s" and the listing read: the game
// container's STRG entries first, then the strings of text compiled at run
// time, interned after them. Beside it, the debugger's watch strings: the
// texts that a watch being evaluated brought with it, read by a push of data
// type 7.
#pragma once

#include <cstdint>

// The container's table: `count` references (container offsets of the
// entries' length words). Null or 0 leaves only the compiled strings.
void VMStrings_SetContainerTable(uint32_t count, const uint8_t* references);
// The index of a compiled string (one entry per distinct text); null is "".
int32_t VMStrings_Intern(const char* text);
// The text of an entry, or null for an index outside the table.
const char* VMStrings_Get(int32_t index);
int32_t VMStrings_Count();
// Forgets the compiled strings (shutdown; tests). Indices held in bytecode
// become meaningless.
void VMStrings_Reset();

// The watch strings while one watch runs (the caller keeps them alive until it
// sets the table back to none: null, 0).
void VMStrings_SetWatchTable(const char* const* texts, int32_t count);
// The text of a watch string, or null outside the table (or with none set).
const char* VMStrings_GetWatch(int32_t index);
int32_t VMStrings_WatchCount();
