// The built-in function table: every built-in routine game code can call, by
// name while binding and by row index at run time.
#pragma once

#include <cstdint>
#include <span>

struct CTaggedValue;
struct CLiveInstance;

// Every built-in routine has this signature. The caller prepares the result;
// the routine overwrites it.
using BuiltinFn = void (*)(CTaggedValue& result, CLiveInstance* self, CLiveInstance* other, int32_t argc,
                           CTaggedValue* args);

inline constexpr int32_t kBuiltinNameSize = 64;

struct CBuiltinFunction {
    char name[kBuiltinNameSize];
    BuiltinFn routine;
    int32_t argCount;   // -1: any number
    int32_t callCount;  // -1 at registration
    // Above -1: the compiler accepts any count from 0 to this one, whatever argCount says.
    int32_t optionalUpTo;
};

// Callable ids: one number space for everything game code can call.
inline constexpr int32_t kScriptIdBase = 100000;
inline constexpr int32_t kScriptExecuteId = 499999;
inline constexpr int32_t kExtensionIdBase = 500000;
inline constexpr int32_t kNoCallableId = -1;
inline constexpr int32_t kUnknownCallableArgCount = -100;

inline constexpr int32_t kBuiltinTableGrowth = 500;

// Appends a row; a name already registered is left as it is (no second row).
void Code_Function_Register(const char* name, BuiltinFn routine, int32_t argCount);

// Defines (or declares) a built-in's routine with the parameters every built-in takes.
#define RUNNER_BUILTIN(name) \
    void name(CTaggedValue& result, CLiveInstance* self, CLiveInstance* other, int32_t argc, CTaggedValue* args)

// One row of a family's registration table.
struct BuiltinRow {
    const char* name;
    BuiltinFn routine;
    int32_t argCount;
};
// Registers the rows in their order.
void Code_Function_RegisterRows(std::span<const BuiltinRow> rows);
void Code_Function_Replace(const char* name, BuiltinFn routine);
bool Code_Function_Lookup(const char* name, int32_t* outId);
int32_t Code_Function_ArgCount(int32_t callableId);
// A registered routine whose arguments are all optional: calls with 0 to maxCount
// arguments compile, while the registered count stays what the table reports.
void Code_Function_AcceptOptionalArgs(const char* name, int32_t maxCount);
// Whether a call with this many arguments compiles (scripts: any count).
bool Code_Function_AcceptsArgCount(int32_t callableId, int32_t count);
void Code_Function_FreeTable();
int32_t Code_Function_Count();
// Rows the table holds before it next grows (it grows by kBuiltinTableGrowth).
int32_t Code_Function_Capacity();
// The rows (kept for the inline row lookup below; registration grows them).
struct CBuiltinFunctionTable {
    CBuiltinFunction* rows = nullptr;
    int32_t count = 0;
    int32_t capacity = 0;
};
extern CBuiltinFunctionTable g_BuiltinFunctionTable;
// The row at index, or null outside the table. Inline: every call of a
// built-in looks its row up.
inline CBuiltinFunction* Code_Function_Row(int32_t index) {
    if (index < 0 || index >= g_BuiltinFunctionTable.count) return nullptr;
    return &g_BuiltinFunctionTable.rows[index];
}

// Checks the argument count and each argument's whole kind word; reports
// "Illegal argument count" or "Illegal argument type" (not fatal) and answers false.
bool Function_CheckArgs(int32_t argc, const CTaggedValue* args, int32_t expectedCount, ...);
