// The tables a fuzzed block of bytecode may name, shared by the bytecode
// target and its seed writer so that compiled seeds name the same entries: a
// few user variables and strings, two watch strings (as while the debugger
// evaluates a watch), and two built-ins of no effect. Registered
// into empty tables, in this order, they get the same ids in both programs.
#pragma once

#include "code/BuiltinFunctions.h"
#include "code/VMStrings.h"
#include "code/VariableNames.h"
#include "core/TaggedValue.h"

// The first argument, or the real 0.
inline void BytecodeFuzz_First(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    if (argc > 0) TaggedValue_Copy(&result, &args[0]);
}

inline void BytecodeFuzz_Nothing(CTaggedValue&, CLiveInstance*, CLiveInstance*, int32_t, CTaggedValue*) {}

inline void BytecodeFuzz_RegisterTables() {
    for (const char* name : {"a", "b", "c", "d"}) Code_Variable_Add(name);
    for (const char* text : {"", "a", "text", "2.5", "true"}) VMStrings_Intern(text);
    static const char* const kWatchTexts[] = {"watch", "1"};
    VMStrings_SetWatchTable(kWatchTexts, 2);
    Code_Function_Register("fuzz_first", &BytecodeFuzz_First, -1);
    Code_Function_Register("fuzz_nothing", &BytecodeFuzz_Nothing, 0);
}
