// The built-in variable table: one row per built-in variable, holding its name
// and the routines that read and write it. A built-in variable's id is its row.
#pragma once

#include <cstdint>

struct CTaggedValue;
struct CLiveInstance;

// The index is a flat cell index; kNoIndex addresses the whole variable.
using BuiltinVariableGetter = bool (*)(CLiveInstance* instance, int32_t flatIndex, CTaggedValue* out);
using BuiltinVariableSetter = bool (*)(CLiveInstance* instance, int32_t flatIndex, const CTaggedValue* value);
// For a variable that always reads as a real and takes any real as its setter
// does: the real the getter gives, and the setter's store of a real, handed
// over in registers (a value built in memory and read back at once costs the
// interpreter a stalled load on every access).
using BuiltinVariableRealReader = double (*)(const CLiveInstance* instance);
using BuiltinVariableRealWriter = void (*)(CLiveInstance* instance, double value);

struct CBuiltinVariable {
    char* name;  // a memory-manager copy of the registered name
    BuiltinVariableGetter getter;
    BuiltinVariableSetter setter;  // null for a read-only variable
    uint8_t canSet;
    BuiltinVariableRealReader readReal = nullptr;   // null: through the getter only
    BuiltinVariableRealWriter writeReal = nullptr;   // null: through the setter only
};

inline constexpr int32_t kMaxBuiltinVariables = 500;

// Set when an access by instance target finds no instance; the interpreters
// read it to word their errors.
extern uint8_t Variable_InstanceNotFound;

// Appends a row; refused with a console line once the table is full.
void Variable_RegisterBuiltIn(const char* name, BuiltinVariableGetter getter, BuiltinVariableSetter setter);
// The same for a variable read and written as a real as well (both readers give
// the same value, both writers make the same store of a real).
void Variable_RegisterBuiltInReal(const char* name, BuiltinVariableGetter getter, BuiltinVariableSetter setter,
                                  BuiltinVariableRealReader readReal, BuiltinVariableRealWriter writeReal);
// The row of the first variable of that name (byte-wise), or -1.
int32_t Variable_BuiltInFind(const char* name);
// The row's name, or "<unknown built-in variable>" outside the table.
const char* Variable_BuiltInName(int32_t index);
int32_t Variable_BuiltInCount();
// The rows (kept for the inline row lookup below).
extern CBuiltinVariable g_BuiltinVariables[kMaxBuiltinVariables];
extern int32_t g_BuiltinVariableCount;
// The row, or null outside the table. Inline: the interpreter's reads and
// writes of built-in variables look their rows up.
inline const CBuiltinVariable* Variable_BuiltInRow(int32_t index) {
    if (index < 0 || index >= g_BuiltinVariableCount) return nullptr;
    return &g_BuiltinVariables[index];
}
// Frees every row's name and empties the table.
void Variable_BuiltInClear();
