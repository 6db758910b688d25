// The runner's side of the compiled game's descriptor: the descriptor itself,
// the global value cells that compiled code reaches through one pointer cell,
// and the binding of the descriptor's variable and function names.
#pragma once

#include "code/CompiledGame.h"

struct CTaggedValue;

// The number of compiled cells each instance carries (0: instances use a
// variable list). Set from the compiled game's descriptor when it is bound.
extern int32_t g_InstanceSlotCount;

// The pointer cell leading to the global slot array (null until created).
extern CTaggedValue* g_GlobalSlots;

// Allocates the descriptor zero-filled and lets the game side fill it. False
// when there is no fill routine. A descriptor from an earlier load is freed.
bool CompiledGame_Load(FillCompiledGameInfoFn fill);
// The descriptor, or null when the game carries no compiled code.
const CompiledGameInfo* CompiledGame_Get();
// Creates the zero-filled global slot array once; a later call keeps the
// existing array and its values.
void CompiledGame_CreateGlobals();
// Binds every variable reference to a variable id and every function reference
// to a callable id. A function name that resolves to nothing is named on the
// error console and the binding answers false.
bool CompiledGame_BindNames();
// Frees the descriptor; the global slots stay for the life of the process.
void CompiledGame_Free();
// Releases every global cell and frees the array (process shutdown).
void CompiledGame_FreeGlobals();
