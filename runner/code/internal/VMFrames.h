// A script call's frame on the interpreter's value stack: built at a call,
// taken down at the return. Inline: the general handlers and the fast loop's
// calls and returns share them.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "code/Code.h"
#include "code/Profiler.h"
#include "code/ScriptArguments.h"
#include "code/VMDecodedCode.h"
#include "code/internal/VMInstructions.h"
#include "code/internal/VMLocalsPool.h"
#include "core/Console.h"

namespace vm_frame {

// A script call's frame, built on the value stack where the arguments were:
// this head (what the return needs), then 16 bytes that receive the call's
// result. The arguments move into the call's argument window; the caller's
// window stays as it is.
// (The caller's argument count and extent stay with its window, its frame's
// distance in its locals' record.)
struct FrameHead {
    // The caller's position in the decoded form of its code: the distance in
    // bytes of its entry from the first one (where the fast loop's return goes
    // on when it runs that code). The position it resumes at follows from it
    // (CallerPositionOf): one field fewer to write and read per call.
    uint32_t callerEntry;
    uint32_t unused;
    // (No self and other: a call leaves them as it found them, its
    // with-statements ending by the return at the latest.)
    VMBuffer* code;
    // The caller's locals (null at depth 0, whose locals its context keeps):
    // the return takes them back without looking in the pool.
    VMFrameLocals* callerLocals;
};

// The distance of the running call's frame from the stack top (0 at depth 0,
// which has none), and of a caller's, by the locals' record its head names.
inline int32_t FrameDistanceOf(const VMFrameLocals* locals) { return locals != nullptr ? locals->frame : 0; }
inline int32_t FrameDistance(const VM_Context* context) { return FrameDistanceOf(context->frameLocals); }

// The position the caller resumes at, which its decoded entry gives (every
// position an entry stands for is a multiple of the word).
inline int32_t CallerPositionOf(uint32_t callerEntry) {
    return static_cast<int32_t>(callerEntry / static_cast<uint32_t>(sizeof(VMDecodedOp))) * 4;
}
inline int32_t CallerPositionOf(const FrameHead& head) { return CallerPositionOf(head.callerEntry); }

constexpr int32_t kValueBytes = static_cast<int32_t>(sizeof(CTaggedValue));
constexpr int32_t kHeadBytes = static_cast<int32_t>(sizeof(FrameHead));
static_assert(kHeadBytes == 24);
constexpr int32_t kFrameBytes = kHeadBytes + kValueBytes;
// The room a call needs below its arguments (a call without arguments builds
// its whole frame there).
constexpr int32_t kMaxFrameBytes = kFrameBytes;

// Moves of a few values, item by item: a call moves one or two, where a
// general block copy (or fill) of a variable length costs far more to start.
#if defined(__GNUC__) && !defined(__clang__)
#define VM_ITEMWISE __attribute__((optimize("no-tree-loop-distribute-patterns")))
#else
#define VM_ITEMWISE
#endif
VM_ITEMWISE inline void CopyManyValues(void* to, const void* from, int32_t count) {
    auto* out = static_cast<uint8_t*>(to);
    const auto* in = static_cast<const uint8_t*>(from);
    for (int32_t i = 0; i < count; ++i) std::memcpy(out + i * kValueBytes, in + i * kValueBytes, kValueBytes);
}
// One value (the commonest call) in place, more through the loop. The value
// moves as its two halves, which later reads of the payload and the kind
// take straight from the stores.
inline void CopyValues(void* to, const void* from, int32_t count) {
    if (count == 1) [[likely]] {
        uint64_t halves[2];
        std::memcpy(halves, from, sizeof halves);
        auto* out = static_cast<uint8_t*>(to);
        VM_Store(out, halves[0]);
        VM_Store(out + 8, halves[1]);
    } else if (count > 1) {
        CopyManyValues(to, from, count);
    }
}
VM_ITEMWISE inline void ZeroValues(CTaggedValue* values, int32_t count) {
    static_assert(KIND_REAL == 0);  // zero bytes are the real 0
    for (int32_t i = 0; i < count; ++i) std::memset(static_cast<void*>(values + i), 0, kValueBytes);
}
#undef VM_ITEMWISE

template <class T>
inline void PutField(uint8_t* frameAt, size_t offset, const T& value) {
    std::memcpy(frameAt + offset, &value, sizeof value);
}

inline FrameHead ReadFrameHead(const uint8_t* frameAt) {
    FrameHead head;
    std::memcpy(&head, frameAt, sizeof head);
    return head;
}

// One field of a head on the stack (unaligned, as PutField wrote it).
template <class T>
inline T GetField(const uint8_t* frameAt, size_t offset) {
    T value;
    std::memcpy(&value, frameAt + offset, sizeof value);
    return value;
}

// The returned item as a value.
inline CTaggedValue ReturnedValue(int32_t type, const uint8_t* at) {
    if (type == kTypeVariable) [[likely]]
        return VM_Load<CTaggedValue>(at);
    switch (type) {
        case kTypeDouble: return TaggedValue_Real(VM_Load<double>(at));
        case kTypeFloat: return TaggedValue_Real(VM_Load<float>(at));
        case kTypeLong: return TaggedValue_Real(static_cast<double>(VM_Load<int64_t>(at)));
        case kTypeBool: return TaggedValue_Real(VM_Load<int32_t>(at) != 0 ? 1.0 : 0.0);
        case kTypeString: {
            CTaggedValue v{};
            v.kind = KIND_STRING;
            v.str = VM_Load<char*>(at);
            return v;
        }
        default: return TaggedValue_Real(VM_Load<int32_t>(at));
    }
}

// What the called script left in its window is its own: texts and arrays are
// released, the slots it used return to 0 and the caller's window comes back
// (its extent and count are the caller's to give back). The slots usually hold
// numbers: they are only looked over, and the loop that releases (and calls
// out) runs when one owns something.
inline void ReleaseArguments() {
    CTaggedValue* slots = g_ScriptArguments;
    const int32_t used = ScriptArguments_StateOf(slots).extent;
    if (used == 1) [[likely]] {
        // The commonest call, one argument, without the loops; of a real
        // (its kind and flags zero) only the number needs clearing.
        auto* slot = reinterpret_cast<uint8_t*>(slots);
        if (VM_Load<uint64_t>(slot + 8) != 0) [[unlikely]] {
            if (TaggedValue_Owns(slots[0])) TaggedValue_ReleaseOwned(&slots[0]);
            VM_Store(slot + 8, uint64_t{0});
        }
        VM_Store(slot, uint64_t{0});
    } else if (used > 0) {
        bool owning = false;
        for (int32_t i = 0; i < used; ++i) owning |= TaggedValue_Owns(slots[i]);
        if (owning) [[unlikely]] {
            for (int32_t i = 0; i < used; ++i)
                if (TaggedValue_Owns(slots[i])) TaggedValue_ReleaseOwned(&slots[i]);
        }
        ZeroValues(slots, used);
    }
    ScriptArguments_LeaveWindow(slots);
}


// Takes the running script's frame down: its locals and argument slots go,
// the caller's come back, and `value` lies where the call's arguments were;
// answers the caller's stack pointer (and the caller's pending locals). The
// context's position is left as the running call had it: the fast loop goes
// on at the caller's decoded entry (the head below the value gives it), and
// Pop sets the position for everyone else. `top` is the stack's top.
[[gnu::always_inline]] inline uint8_t* PopBelow(VM_Context* context, const uint8_t* top, const CTaggedValue& value,
                                                VMFrameLocals** callerLocalsOut) {
    VMFrameLocals* returning = context->frameLocals;
    uint8_t* frameAt = const_cast<uint8_t*>(top) - returning->frame;
    // The value goes to its place first (past the head, where no one looks
    // during the return): it need not be kept across what follows.
    uint8_t* resultAt = frameAt + kHeadBytes;
    VM_Store(resultAt, value);
    if (ReturnsWatched()) [[unlikely]] {
        if (g_ProfilingNow) g_Profiler.Pop();
        if (!context->withStatements.empty()) VM_EndWithStatementsFrom(context, context->depth);
    }
    VM_ReleaseCallLocals(returning);
    // (The caller's count and extent are its window's, which the leave makes
    // the running one.) Field by field: a head copied whole goes through a
    // copy on the machine stack.
    ReleaseArguments();
    VMFrameLocals* callerLocals = GetField<VMFrameLocals*>(frameAt, offsetof(FrameHead, callerLocals));
    context->code = GetField<VMBuffer*>(frameAt, offsetof(FrameHead, code));
    --context->depth;
    context->frameLocals = callerLocals;
    *callerLocalsOut = callerLocals;
    return resultAt;
}

// The position the caller of a frame taken down by PopBelow resumes at (the
// head lies just below the returned value).
inline int32_t ResumedPosition(const uint8_t* resultAt) {
    return CallerPositionOf(GetField<uint32_t>(resultAt - kHeadBytes, offsetof(FrameHead, callerEntry)));
}

// The same, for the general handlers, with the caller's position.
inline uint8_t* Pop(VM_Context* context, const CTaggedValue& value) {
    VMFrameLocals* callerLocals;
    uint8_t* resultAt = PopBelow(context, VM_StackTop(context), value, &callerLocals);
    context->position = ResumedPosition(resultAt);
    return resultAt;
}

// Builds the frame of a call of `code` with the `argc` values on the stack
// (room for the largest frame assured, the depth below its limit) and makes
// the callee current (its position is the caller's to set), the caller to resume at its
// decoded entry `callerEntry`; `top` is the stack's top. Answers the frame's
// address, the callee's stack pointer (and, given a place, the callee's
// locals). The fast loop gives what it holds; the values are passed, not read
// back from the context, which the stores here may alias. Inline with a known
// `argc` (a call of one argument), the argument's move is one copy.
// (`oneReal`, when given, is the call's one argument, a real the stack's
// place for it does not hold: it goes into the window from the register.)
[[gnu::always_inline]] inline uint8_t* PushResuming(VM_Context* context, uint8_t* sp, CCode* code, int32_t argc,
                                                    uint32_t callerEntry, const uint8_t* top,
                                                    VMFrameLocals** calleeLocalsOut, const double* oneReal = nullptr) {
    // What the frame keeps and the callee needs is read before anything is
    // stored: the stores go through byte pointers, which as far as the
    // compiler knows may write any of it, and it would read each again.
    VMBuffer* const callerCode = context->code;
    VMFrameLocals* const callerLocals = context->frameLocals;
    VMBuffer* const calleeCode = code->bytecode;
    uint8_t* frameAt = sp + argc * kValueBytes - kFrameBytes;
    const auto distance = static_cast<int32_t>(top - frameAt);
    // The arguments move off the stack into the call's window first: the frame
    // is built over them.
    int32_t taken = argc;
    if (oneReal != nullptr) {
        VM_StoreRealValue(reinterpret_cast<uint8_t*>(ScriptArguments_EnterWindow()), *oneReal);
    } else {
        if (argc > kScriptArgumentSlots) [[unlikely]] {
            for (int32_t i = kScriptArgumentSlots; i < argc; ++i) VM_DropItem(sp + i * kValueBytes, kTypeVariable);
            taken = kScriptArgumentSlots;
        }
        CopyValues(ScriptArguments_EnterWindow(), sp, taken);
    }
    ScriptArguments_SetState(ScriptArgumentState{taken, taken});
    // Field by field: the frame lies unaligned on the stack, over the arguments,
    // and a head built aside and copied whole stalls on its own stores.
    PutField(frameAt, offsetof(FrameHead, callerEntry), callerEntry);
    PutField(frameAt, offsetof(FrameHead, code), callerCode);
    PutField(frameAt, offsetof(FrameHead, callerLocals), callerLocals);
    context->code = calleeCode;
    VMFrameLocals* locals = VM_AcquireCallLocals();
    locals->unit = code;
    locals->frame = distance;
    if (calleeLocalsOut != nullptr) *calleeLocalsOut = locals;
    context->frameLocals = locals;
    ++context->depth;
    if (CallsWatched()) [[unlikely]] {
        if (VM_Trace()) g_NormalConsole->Output("script call = %s\n", code->name != nullptr ? code->name : "");
        if (g_ProfilingNow) g_Profiler.Push(kProfileCode, code->index);
    }
    return frameAt;
}

// The same, the caller to resume at the context's position and the callee
// to start at its first instruction. (The fast loop keeps its position in
// the decoded entry it runs, and sets the context's where it leaves.)
[[gnu::always_inline]] inline uint8_t* Push(VM_Context* context, uint8_t* sp, CCode* code, int32_t argc,
                                            VMFrameLocals** calleeLocalsOut = nullptr) {
    uint8_t* frameAt = PushResuming(context, sp, code, argc, VM_DecodedEntryOf(context->position),
                                    VM_StackTop(context), calleeLocalsOut);
    context->position = 0;
    return frameAt;
}

}  // namespace vm_frame
