// A built-in's run on arguments already in order (the first at the lowest
// address), shared by the general call handler and the fast loop's, so that
// both call, profile and release alike.
#pragma once

#include "code/ArgReaders.h"
#include "code/BuiltinFunctions.h"
#include "code/Profiler.h"
#include "code/VMInterpreter.h"
#include "core/TaggedValue.h"

#include <cstdint>

// Releases what any of the arguments own (out of line: numbers, the common
// arguments, own nothing).
[[gnu::noinline]] inline void VM_ReleaseOwningArguments(CTaggedValue* arguments, int32_t argc) {
    for (int32_t i = 0; i < argc; ++i)
        if (TaggedValue_Owns(arguments[i])) TaggedValue_ReleaseOwned(&arguments[i]);
}

// Runs row `id`'s routine for the context's self and other, its result
// starting as the real 0, then releases what the arguments own (their places
// are popped or freed by the caller). Inline: every built-in call runs it, and
// out of line its frame costs as much as the rest of the call.
[[gnu::always_inline]] inline void VM_RunBuiltin(const CBuiltinFunction& row, int32_t id, VM_Context* context,
                                                 int32_t argc, CTaggedValue* arguments, CTaggedValue* result) {
    Builtin_SetBeingCalled(id);
    *result = TaggedValue_Real(0.0);
    if (g_ProfilingNow) [[unlikely]] {
        const ProfiledSection section(kProfileBuiltin, id);
        row.routine(*result, context->self, context->other, argc, arguments);
    } else {
        row.routine(*result, context->self, context->other, argc, arguments);
    }
    // (A pass that only looks keeps nothing live across a call.)
    bool owning = false;
    for (int32_t i = 0; i < argc; ++i) owning |= TaggedValue_Owns(arguments[i]);
    if (owning) [[unlikely]]
        VM_ReleaseOwningArguments(arguments, argc);
}
