// The compiled game's descriptor: where the embedded container is, how many
// value cells the globals and each instance need, the compiled units in code-id
// order, and the variable and function names the runner binds at load.
#pragma once

#include <cstdint>

struct CTaggedValue;
struct CLiveInstance;

// Object events, room and instance creation code.
using EventFn = void (*)(CLiveInstance* self, CLiveInstance* other);
// Scripts: arguments as argc pointers to values; the script writes *result.
using ScriptFn = CTaggedValue* (*)(CLiveInstance* self, CLiveInstance* other, CTaggedValue* result, int argc,
                                  CTaggedValue** argv);

struct VarRefEntry {
    const char* name;
    int32_t id;  // written by the runner at load
};

struct FuncRefEntry {
    const char* name;
    int32_t index;  // written by the runner at load
};

// A unit's entry point: an EventFn or a ScriptFn, by the unit's kind.
union CompiledUnitFn {
    EventFn event;
    ScriptFn script;
    void* any;
};

struct ScriptTableEntry {
    const char* name;
    CompiledUnitFn function;
};

// Each table of references is an array of pointers ended by a null pointer.
struct CompiledGameInfo {
    const uint8_t* container;  // the embedded "FORM" container, or null
    uint32_t containerSize;
    int32_t globalSlotCount;
    int32_t instanceSlotCount;
    int32_t unitCount;
    VarRefEntry** variableReferences;
    FuncRefEntry** functionReferences;
    const ScriptTableEntry* unitTable;
};

// Written by the game side: fills every field of the descriptor.
using FillCompiledGameInfoFn = void (*)(CompiledGameInfo* out);
