/*
 * Forwards reference binding to CompiledGame_BindNames and returns its result.
 */
#include "load/internal/CompiledGameLoad.h"

#include "code/CompiledGameBinding.h"

bool Compiled_BindReferences() { return CompiledGame_BindNames(); }
