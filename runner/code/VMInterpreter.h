// The bytecode interpreter: a stack machine over 32-bit instruction words.
// Each run has its own context with a value stack on the heap that grows in
// 16 KB steps; script calls build frames on that stack; local-variable lists
// come from a pool and are reused.
#pragma once

#include <cstdint>
#include <vector>

#include "code/Code.h"
#include "code/InterpreterWorld.h"
#include "code/Profiler.h"

struct CLiveInstance;
struct CTaggedValue;
class CVariableList;

struct VMFrameLocals;

struct VM_Context {
    uint8_t* stackBase;      // lowest address of the value stack block
    // The running call's locals, its list with those not yet in it (null at
    // depth 0, where the list is baseLocals).
    VMFrameLocals* frameLocals;
    CVariableList* baseLocals;   // the locals at depth 0
    CLiveInstance* self;
    CLiveInstance* other;
    // (The running call's frame: its locals' record keeps its distance from
    // the stack top, vm_frame::FrameDistance.)
    VMBuffer* code;
    // The code at depth 0: its name, line table and source. A called script's
    // are those of its unit, which its depth's locals keep (VM_RunningUnit).
    const char* name;
    VMBuffer* lineTable;
    const char* source;
    int32_t stackSize;
    int32_t operandSize;
    int32_t position;
    int32_t depth;
    int32_t instructionPosition;
    bool returned;           // the code ended with "ret" at depth 0
    bool pendingLocals;      // some frame may hold locals not yet in its list
    // Where the run was stopped (an error), kept so that the values its frames
    // and their stacks own are released when the run ends.
    struct StopPoint {
        bool stopped;
        int32_t depth;
        int32_t frame;
        int32_t position;   // of the instruction that stopped it
        VMBuffer* code;
    } stop;
    // The with-statements in progress, innermost last, with the call depth at
    // which each began.
    struct WithState {
        WithCursor cursor;
        int32_t depth;
    };
    std::vector<WithState> withStatements;
};

// The running code's bytes and their count: read through the code, so that a
// call and a return change one field.
inline const uint8_t* VM_CodeData(const VM_Context* context) { return context->code->data; }
inline int32_t VM_CodeSize(const VM_Context* context) { return context->code->size; }

// The list of the running code's locals, for code outside the interpreter
// (error reports, the debugger, built-ins): the locals that the calls' fast
// instructions keep aside are moved into their lists first.
CVariableList* VM_RunningLocals(const VM_Context* context);

// The called script running in a context (null at depth 0).
const CCode* VM_RunningUnit(const VM_Context* context);

// The name, line table and source of the code running in a context.
inline const char* VM_RunningName(const VM_Context* context) {
    const CCode* unit = VM_RunningUnit(context);
    return unit != nullptr ? unit->name : context->name;
}
inline VMBuffer* VM_RunningLineTable(const VM_Context* context) {
    const CCode* unit = VM_RunningUnit(context);
    return unit != nullptr ? unit->lineTable : context->lineTable;
}
inline const char* VM_RunningSource(const VM_Context* context) {
    const CCode* unit = VM_RunningUnit(context);
    return unit != nullptr ? unit->bytecodeSource : context->source;
}
// The same name as error messages give it.
inline const char* VM_RunningNameInMessages(const VM_Context* context) {
    const char* name = VM_RunningName(context);
    return name != nullptr ? name : "<unknown>";
}

// The interpreter's value stack starts with this many bytes and grows by as many.
inline constexpr int32_t kVMStackStep = 16384;
// Room kept free below the stack pointer before every instruction.
inline constexpr int32_t kVMStackMargin = 1024;
// Script calls in progress in one run beyond which the run ends with an error.
inline constexpr int32_t kVMMaxCallDepth = 10000;

void VM_Init();
void VM_FreeEnvStack();
// The pool of local-variable lists: VM_AcquireLocals and VM_ReleaseLocals (in
// code/VMLocalsPool.h).

// The running context, or null while no bytecode runs.
VM_Context* VM_CurrentContext();
// Counts the times VM_RunningLocals moved the locals that calls keep aside
// into their lists while a built-in ran (the fast loop calls built-ins without
// moving them first): the loop then looks its locals up again.
extern uint32_t g_VMLocalsSpills;

void VM_ExecuteCode(const char* name, CLiveInstance* self, CLiveInstance* other, VMBuffer* code,
                    CTaggedValue* result, VMBuffer* lineTable, const char* source);
// As VM_ExecuteCode for code without debug information, reading and writing
// the given locals in place of a pooled list of its own (the debugger's watches
// see the stopped code's locals).
void VM_ExecuteCodeWithLocals(const char* name, CLiveInstance* self, CLiveInstance* other, VMBuffer* code,
                              CTaggedValue* result, CVariableList* locals);

// The interpreter trace ("script = ...", "func call = ...") on the normal console.
void VM_SetTrace(bool on);
inline bool& g_VMTraceOn = g_CallWatchers.trace;  // (code/Profiler.h)
// Inline: every call asks.
inline bool VM_Trace() { return g_VMTraceOn; }

// What the error report shows of one caller: its code's name, line table and
// source, and the position of its call.
struct VMCallerFrame {
    const char* name;
    const VMBuffer* lineTable;
    const char* source;
    int32_t callPosition;
    bool hasCode;
    // The caller's saved state, as the debugger's call stack shows it: its code,
    // the position it resumes at, its instances, locals and argument window.
    const VMBuffer* code;
    int32_t returnPosition;
    CLiveInstance* self;
    CLiveInstance* other;
    CVariableList* locals;
    int32_t argumentCount;
    const CTaggedValue* arguments;  // its kScriptArgumentSlots slots (null: not known)
    VMFrameLocals* frameLocals;  // its locals not yet in `locals`
};
// The callers of the running script, innermost first, as many as the call depth
// (of the running context: its callers' argument windows are the ones below
// the running window).
std::vector<VMCallerFrame> VM_CallerFrames(const VM_Context* context);

// Machine-stack guard shared by the recursive parts of the compiler and the
// tree interpreter: true when less than a safe margin of the thread's stack is left.
bool MachineStack_NearlyFull();
