// Reading and writing variables by instance target for both interpreters, so
// that the tree and the bytecode give the same results: self, other, global,
// local, unqualified names (declared globals, global built-ins, else self),
// and targets that name instances (all, an object, an instance id).
#pragma once

#include <cstdint>

struct CLiveInstance;
struct CTaggedValue;
class CVariableList;

struct VariableScope {
    CLiveInstance* self;
    CLiveInstance* other;
    CVariableList* locals;  // may be null: made on the first local store
};

enum class VarAccess {
    kDone,
    kFailed,        // read-only, missing, or an index out of range (ArrayIndexError tells)
    kNoInstance,    // the target named no instance
    kBadTarget,     // a negative target that names nothing
};

// True when an unqualified name reads and writes the global variable: global
// built-ins and declared globals.
bool Interp_ReadsGlobally(int32_t id);
// Counts the installations of a world: what was worked out from one (which
// built-ins are global) holds while this stays the same. Inline: every run
// checks its unit's decoded form against it.
extern uint32_t g_InterpWorldGeneration;
inline uint32_t Interp_WorldGeneration() { return g_InterpWorldGeneration; }

VarAccess Interp_GetVariable(const VariableScope& scope, int32_t target, int32_t id, int32_t flatIndex,
                             CTaggedValue* out);
// A store to a local makes the locals list (from the interpreter's pool) when
// there is none.
VarAccess Interp_SetVariable(VariableScope& scope, int32_t target, int32_t id, int32_t flatIndex,
                             const CTaggedValue* value);

// The name of an object for error texts, or "<undefined>".
const char* Interp_ObjectName(int32_t objectIndex);
