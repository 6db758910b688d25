// The bytecode chunks of a container that carries bytecode instead of compiled
// code: CODE (the code entries), VARI and FUNC (where each variable and function
// name is used). Binding patches variable ids and function indices into the
// bytecode in place, following each name's chain of occurrences.
#pragma once

#include "core/ContainerView.h"
#include "load/internal/ContainerCheck.h"

#include <span>

// Steps through every entry's instructions by the operand-size rule; nothing
// is changed. True.
bool Code_WalkChunk(const ContainerView& view, const ContainerChunk& chunk);
// Patches each VARI record's occurrences with the name's variable id, after
// every chain was found inside the bytecode (Bytecode_CheckOccurrences). False,
// with "Error on load\nUnable to find variable %s\n", for a name without an
// id, and with a message for a misplaced occurrence (nothing is patched then).
bool Code_BindVariableRefs(const ContainerView& view, const ContainerChunk& chunk);
// The same for FUNC with the callable id ("Unable to find function %s").
bool Code_BindFunctionRefs(const ContainerView& view, const ContainerChunk& chunk);

// Checks of the three chunks' records: entries, names, lengths and counts.
bool Bytecode_CheckCodeChunk(const ChunkCheck& check);
bool Bytecode_CheckReferenceChunk(const ChunkCheck& check);
// Follows every occurrence chain of the given VARI and FUNC chunks through the
// words as they stand. Each occurrence (instruction and operand word) must lie
// inside the bytecode of one entry of the CODE chunk, apart from the entry list,
// the entries' heads and every other occurrence: binding writes the operand
// words, and then no write changes a word that another chain, a reader or this
// check relies on. A chain can only be followed before it is patched, so this
// runs just before binding (and in the first pass for FUNC, which is bound
// later). False with a message.
bool Bytecode_CheckOccurrences(const ContainerView& view, std::span<const ContainerChunk> chunks);
