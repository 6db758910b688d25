// What the bytecode interpreter does for the debugger link, which installs
// these hooks while it is live. With hooks installed every instruction goes
// through the general loop (the decoded fast path does not see break words).
#pragma once

#include <cstdint>

struct VM_Context;

struct VMDebugHooks {
    // Before the instruction `word` at the context's `at`: the periodic link
    // service and the step test. True: stop before this instruction.
    bool (*beforeInstruction)(VM_Context* context, int32_t at, uint32_t word) = nullptr;
    // The stop: the breakpoint words are restored and the tool is waited for;
    // the instruction then found at `at` runs next.
    void (*stop)(VM_Context* context) = nullptr;
    // After that instruction ran: the breakpoint words are applied again.
    void (*resumed)() = nullptr;
};

// Null: no debugger (the interpreter runs at full speed).
void VM_SetDebugHooks(const VMDebugHooks* hooks);
const VMDebugHooks* VM_DebugHooks();

// The break word's shape: top byte 0xFF, low half 0 (the same opcode with low
// half 0xFFFF is the array-index check).
constexpr bool VM_IsDebuggerBreak(uint32_t word) { return (word >> 24) == 0xFFu && (word & 0xFFFFu) == 0; }
