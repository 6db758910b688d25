// The instruction handlers of the bytecode interpreter and the value-stack
// helpers they share. The stack grows downwards: the stack pointer addresses
// the top item; items lie back to back, each with the size of its type.
#pragma once

#include <emmintrin.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "code/Bytecode.h"
#include "code/VMInterpreter.h"
#include "core/TaggedValue.h"

template <class T>
inline T VM_Load(const uint8_t* at) {
    T value;
    std::memcpy(&value, at, sizeof value);
    return value;
}

template <class T>
inline void VM_Store(uint8_t* at, const T& value) {
    std::memcpy(at, &value, sizeof value);
}

template <class T>
inline uint8_t* VM_Push(uint8_t* sp, const T& value) {
    sp -= sizeof(T);
    VM_Store(sp, value);
    return sp;
}

// A real value (the double, then flags and kind 0) written with one 16-byte
// store: a later read of its payload, its kind or the whole value takes it
// straight from that store, where a whole read of two 8-byte stores waits for
// both to reach the cache.
inline void VM_StoreRealValue(uint8_t* at, double value) {
    static_assert(KIND_REAL == 0 && offsetof(CTaggedValue, flags) == 8 && offsetof(CTaggedValue, kind) == 12);
    _mm_storeu_pd(reinterpret_cast<double*>(at), _mm_set_sd(value));
}

inline uint8_t* VM_PushRealValue(uint8_t* sp, double value) {
    sp -= sizeof(CTaggedValue);
    VM_StoreRealValue(sp, value);
    return sp;
}

// Pushes a value just written field by field (a built-in's result): a real
// from its payload in one store (its flags word after it, when not 0);
// anything else whole. (A read of a value, or of its flags and kind, as one
// piece, just after its payload and kind were stored apart, waits until the
// stores are done; reads of the parts alone take them at once.)
inline uint8_t* VM_PushWrittenValue(uint8_t* sp, const CTaggedValue& value) {
    if (value.kind == KIND_REAL) [[likely]] {
        sp = VM_PushRealValue(sp, value.real);
        if (value.flags != 0) [[unlikely]]
            VM_Store(sp + offsetof(CTaggedValue, flags), value.flags);
        return sp;
    }
    return VM_Push(sp, value);
}

inline uint8_t* VM_StackTop(const VM_Context* context) { return context->stackBase + context->stackSize; }

// Releases an item that owns something (a text, a value) and answers the
// stack pointer above it.
uint8_t* VM_DropItem(uint8_t* sp, int32_t type);

// Makes sure `bytes` more can be pushed; the stack may move.
uint8_t* VM_EnsureRoom(VM_Context* context, uint8_t* sp, int32_t bytes);

// Every handler takes the word, the stack pointer, the operand and the
// context, and answers the new stack pointer.
uint8_t* VM_Push(uint32_t word, uint8_t* sp, const uint8_t* operand, VM_Context* context);
uint8_t* VM_Pop(uint32_t word, uint8_t* sp, const uint8_t* operand, VM_Context* context);
uint8_t* VM_Popz(uint32_t word, uint8_t* sp, VM_Context* context);
uint8_t* VM_Dup(uint32_t word, uint8_t* sp, VM_Context* context);
uint8_t* VM_Conv(uint32_t word, uint8_t* sp, VM_Context* context);
uint8_t* VM_Arithmetic(uint32_t word, uint8_t* sp, VM_Context* context);
uint8_t* VM_Unary(uint32_t word, uint8_t* sp, VM_Context* context);
uint8_t* VM_Compare(uint32_t word, uint8_t* sp, VM_Context* context);

uint8_t* VM_Branch(uint32_t word, uint8_t* sp, VM_Context* context);
uint8_t* VM_Call(uint32_t word, uint8_t* sp, const uint8_t* operand, VM_Context* context);
// Calls script `index` with the `argc` values on the stack (call.i of a script id).
uint8_t* VM_CallScript(VM_Context* context, uint8_t* sp, int32_t index, int32_t argc);
// Calls built-in `id` (a row of the table) with the `argc` values on the stack
// (call.i of a built-in), which the stack holds.
uint8_t* VM_CallBuiltin(VM_Context* context, uint8_t* sp, int32_t id, int32_t argc);
uint8_t* VM_Return(uint32_t word, uint8_t* sp, VM_Context* context);
uint8_t* VM_Exit(uint8_t* sp, VM_Context* context);
uint8_t* VM_Break(uint32_t word, uint8_t* sp, VM_Context* context);
uint8_t* VM_PushEnv(uint32_t word, uint8_t* sp, VM_Context* context);
uint8_t* VM_PopEnv(uint32_t word, uint8_t* sp, VM_Context* context);
// Returns from a called script with the real 0 (a script that ran off its end).
uint8_t* VM_ReturnZero(uint8_t* sp, VM_Context* context);
// Ends the with-statements that began at `depth` or deeper (their code was left
// by exit or return).
void VM_EndWithStatementsFrom(VM_Context* context, int32_t depth);
// Stops the context: position at the end, depth 0; the first stop is recorded.
void VM_StopContext(VM_Context* context);
// After a stop: releases the texts and values left on the stack by every
// frame, gives the callers' argument slots back as returns would, and answers
// the emptied stack's pointer.
uint8_t* VM_ReleaseStopped(VM_Context* context, uint8_t* sp);
