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
    for (int32_t i = 0; i < argc; ++i)
        if (TaggedValue_Owns(arguments[i])) [[unlikely]]
            TaggedValue_ReleaseOwned(&arguments[i]);
}
