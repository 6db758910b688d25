// The initialisation code of action libraries: texts of the scripting language
// kept in a table, each compiled and run once when the game starts, freed at
// shutdown. Nothing in the container fills the table; a host puts texts there.
#pragma once

#include <cstdint>

// Keeps a copy of the text in slot `slot` (the table grows; null or empty
// texts leave the slot without code). Negative slots are ignored.
void Library_SetInitCode(int32_t slot, const char* text);
int32_t Library_InitCodeCount();
// Compiles and runs every slot's text in slot order as "Library.<slot>"; a
// compile error is shown as a fatal error.
void Library_RunInitCode();
// Frees every stored text and empties the table.
void Library_FreeInitCode();
