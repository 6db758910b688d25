/*
 * Hands the binding of names on and returns its answer unchanged.
 */
#include "world/CompiledGameLoad.h"

#include "core/CompiledGameBinding.h"

bool Compiled_BindReferences() { return CompiledGame_BindNames(); }
