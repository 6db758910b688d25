// The control instructions of the bytecode interpreter: branches, calls of
// built-ins and scripts with their frames, returns, the with-statement and the
// array-index check.
#include "code/ArgReaders.h"
#include "code/BuiltinFunctions.h"
#include "code/BytecodeChecker.h"
#include "code/Code.h"
#include "code/CodeTokens.h"
#include "code/ErrorState.h"
#include "code/ExtensionFunctions.h"
#include "code/Profiler.h"
#include "code/RuntimeError.h"
#include "code/Script.h"
#include "code/ScriptArguments.h"
#include "code/VMInstructions.h"
#include "code/VMLocalsPool.h"
#include "code/VariableList.h"
#include "core/Console.h"
#include "core/NumberConversion.h"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace {

// A script call's frame, built on the value stack where the arguments were:
// this head, then the caller's argument slots below the extent (as many as
// savedSlots), then 16 bytes that receive the call's result.
struct FrameHead {
    int32_t callerPosition;
    int32_t callerArgumentCount;
    int32_t callerFrame;  // distance from the stack top
    CLiveInstance* self;
    CLiveInstance* other;
    VMBuffer* code;
    VMBuffer* lineTable;
    const char* source;
    const char* name;
    CVariableList* locals;
    int32_t savedSlots;
};

constexpr int32_t kValueBytes = static_cast<int32_t>(sizeof(CTaggedValue));
constexpr int32_t kHeadBytes = static_cast<int32_t>(sizeof(FrameHead));
// The largest frame: every slot saved.
constexpr int32_t kMaxFrameBytes = kHeadBytes + (kScriptArgumentSlots + 1) * kValueBytes;

int32_t FrameBytes(int32_t savedSlots) { return kHeadBytes + (savedSlots + 1) * kValueBytes; }

// Moves of a few values, item by item: a call moves one or two, where a
// general block copy (or fill) of a variable length costs far more to start.
#if defined(__GNUC__) && !defined(__clang__)
#define VM_ITEMWISE __attribute__((optimize("no-tree-loop-distribute-patterns")))
#else
#define VM_ITEMWISE
#endif
VM_ITEMWISE void CopyManyValues(void* to, const void* from, int32_t count) {
    auto* out = static_cast<uint8_t*>(to);
    const auto* in = static_cast<const uint8_t*>(from);
    for (int32_t i = 0; i < count; ++i) std::memcpy(out + i * kValueBytes, in + i * kValueBytes, kValueBytes);
}
// One value (the commonest call) in place, more through the loop. The value
// moves as its two halves, which later reads of the payload and the kind
// take straight from the stores.
inline void CopyValues(void* to, const void* from, int32_t count) {
    if (count == 1) {
        uint64_t halves[2];
        std::memcpy(halves, from, sizeof halves);
        auto* out = static_cast<uint8_t*>(to);
        VM_Store(out, halves[0]);
        VM_Store(out + 8, halves[1]);
    } else if (count > 1) {
        CopyManyValues(to, from, count);
    }
}
VM_ITEMWISE void ZeroValues(CTaggedValue* values, int32_t count) {
    static_assert(KIND_REAL == 0);  // zero bytes are the real 0
    for (int32_t i = 0; i < count; ++i) std::memset(static_cast<void*>(values + i), 0, kValueBytes);
}
#undef VM_ITEMWISE

template <class T>
void PutField(uint8_t* frameAt, size_t offset, const T& value) {
    std::memcpy(frameAt + offset, &value, sizeof value);
}

FrameHead ReadFrameHead(const uint8_t* frameAt) {
    FrameHead head;
    std::memcpy(&head, frameAt, sizeof head);
    return head;
}

uint8_t* Failed(VM_Context* context, uint8_t* sp) {
    VM_StopContext(context);
    return sp;
}

uint8_t* Jump(VM_Context* context, uint32_t word, uint8_t* sp) {
    context->position = context->instructionPosition + VM_BranchOffset(word) * 4;
    return sp;
}

uint8_t* DropArguments(uint8_t* sp, int32_t argc) {
    for (int32_t i = 0; i < argc; ++i) sp = VM_DropItem(sp, kTypeVariable);
    return sp;
}

uint8_t* CallBuiltin(VM_Context* context, uint8_t* sp, int32_t id, int32_t argc) {
    CBuiltinFunction* row = Code_Function_Row(id);
    if (row == nullptr || row->routine == nullptr) {
        sp = DropArguments(sp, argc);
        VM_ErrorInContext(context, "Call to unknown function %d", id);
        return Failed(context, sp);
    }
    Builtin_SetBeingCalled(id);
    if (VM_Trace()) g_NormalConsole->Output("func call = %s\n", row->name);
    // The arguments are handed over in order in an aligned block.
    std::vector<CTaggedValue> arguments(static_cast<size_t>(argc));
    if (argc > 0) std::memcpy(static_cast<void*>(arguments.data()), sp, static_cast<size_t>(argc) * kValueBytes);
    sp += argc * kValueBytes;
    CTaggedValue result = TaggedValue_Real(0.0);
    if (g_ProfilingNow) [[unlikely]] {
        const ProfiledSection section(kProfileBuiltin, id);
        row->routine(result, context->self, context->other, argc, arguments.data());
    } else {
        row->routine(result, context->self, context->other, argc, arguments.data());
    }
    for (CTaggedValue& argument : arguments) TaggedValue_Release(&argument);
    return VM_Push(sp, result);
}

// The result starts as the real 0 and stays so when the call does nothing. A
// script function that fails ends the run with its error text.
uint8_t* CallExtension(VM_Context* context, uint8_t* sp, int32_t index, int32_t argc) {
    std::vector<CTaggedValue> arguments(static_cast<size_t>(argc));
    if (argc > 0) std::memcpy(static_cast<void*>(arguments.data()), sp, static_cast<size_t>(argc) * kValueBytes);
    sp += argc * kValueBytes;
    CTaggedValue result = TaggedValue_Real(0.0);
    const bool ran = Extension_CallFunctionWithSelf(index, context->self, context->other, argc, arguments.data(), &result);
    for (CTaggedValue& argument : arguments) TaggedValue_Release(&argument);
    if (!ran && Extension_CallKindOf(index) == kExtensionCallCode) {
        TaggedValue_Release(&result);
        VM_ErrorInContext(context, "%s", Code_ErrorText != nullptr ? Code_ErrorText : "");
        return Failed(context, sp);
    }
    return VM_Push(sp, result);
}

uint8_t* EnterScript(VM_Context* context, uint8_t* sp, CCode* code, int32_t argc) {
    if (context->depth >= kVMMaxCallDepth) {
        sp = DropArguments(sp, argc);
        VM_ErrorInContext(context, "Stack overflow... in %s", context->name != nullptr ? context->name : "<unknown>");
        return Failed(context, sp);
    }
    if (VM_Trace()) g_NormalConsole->Output("script call = %s\n", code->name != nullptr ? code->name : "");
    if (sp - context->stackBase < kMaxFrameBytes + kVMStackMargin) sp = VM_EnsureRoom(context, sp, kMaxFrameBytes);
    // The arguments are taken off the stack first: the frame is built over them.
    const int32_t taken = std::min(argc, kScriptArgumentSlots);
    CTaggedValue incoming[kScriptArgumentSlots];
    CopyValues(incoming, sp, taken);
    for (int32_t i = kScriptArgumentSlots; i < argc; ++i) VM_DropItem(sp + i * kValueBytes, kTypeVariable);
    // Only the caller's slots that may hold anything but the real 0 are saved.
    const int32_t saved = g_ScriptArgumentExtent;
    uint8_t* frameAt = sp + argc * kValueBytes - FrameBytes(saved);
    CopyValues(frameAt + kHeadBytes, g_ScriptArguments, saved);
    // The slots the call does not fill hold the real 0.
    if (saved > taken) ZeroValues(g_ScriptArguments + taken, saved - taken);
    CopyValues(g_ScriptArguments, incoming, taken);
    g_ScriptArgumentExtent = taken;
    // Field by field: the frame lies unaligned on the stack, over the arguments,
    // and a head built aside and copied whole stalls on its own stores.
    PutField(frameAt, offsetof(FrameHead, callerPosition), context->position);
    PutField(frameAt, offsetof(FrameHead, callerArgumentCount), g_ScriptArgumentCount);
    PutField(frameAt, offsetof(FrameHead, callerFrame), context->frame);
    PutField(frameAt, offsetof(FrameHead, self), context->self);
    PutField(frameAt, offsetof(FrameHead, other), context->other);
    PutField(frameAt, offsetof(FrameHead, code), context->code);
    PutField(frameAt, offsetof(FrameHead, lineTable), context->lineTable);
    PutField(frameAt, offsetof(FrameHead, source), context->source);
    PutField(frameAt, offsetof(FrameHead, name), context->name);
    PutField(frameAt, offsetof(FrameHead, locals), context->locals);
    PutField(frameAt, offsetof(FrameHead, savedSlots), saved);
    context->frame = static_cast<int32_t>(VM_StackTop(context) - frameAt);
    context->position = 0;
    context->code = code->bytecode;
    context->codeData = code->bytecode->data;
    context->codeSize = code->bytecode->size;
    context->lineTable = code->lineTable;
    context->source = code->bytecodeSource;
    context->name = code->name;
    context->locals = VM_AcquireLocals();
    g_ScriptArgumentCount = taken;
    ++context->depth;
    if (g_ProfilingNow) g_Profiler.Push(kProfileCode, code->index);
    return frameAt;
}

uint8_t* CallScript(VM_Context* context, uint8_t* sp, int32_t index, int32_t argc) {
    CScript* script = Script_GetByIndex(index);
    if (script == nullptr) {
        sp = DropArguments(sp, argc);
        VM_ErrorInContext(context, "call to non-existent script\n");
        return Failed(context, sp);
    }
    CCode* code = script->GetCode();
    if (code == nullptr || !code->HasBytecode()) {
        sp = DropArguments(sp, argc);
        return VM_Push(sp, TaggedValue_Real(0.0));
    }
    return EnterScript(context, sp, code, argc);
}

// The returned item as a value.
CTaggedValue ReturnedValue(int32_t type, const uint8_t* at) {
    switch (type) {
        case kTypeVariable: return VM_Load<CTaggedValue>(at);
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

// What the called script left in its slots is its own: texts and arrays are
// released, then the caller's slots come back and the rest return to 0.
inline void RestoreCallerArguments(const uint8_t* frameAt, const FrameHead& frame) {
    const int32_t used = g_ScriptArgumentExtent;
    for (int32_t i = 0; i < used; ++i) {
        const ValueKind kind = g_ScriptArguments[i].Kind();
        if (kind == KIND_STRING || kind == KIND_ARRAY) TaggedValue_Release(&g_ScriptArguments[i]);
    }
    const int32_t saved = frame.savedSlots;
    CopyValues(g_ScriptArguments, frameAt + kHeadBytes, saved);
    if (used > saved) ZeroValues(g_ScriptArguments + saved, used - saved);
    g_ScriptArgumentExtent = saved;
    g_ScriptArgumentCount = frame.callerArgumentCount;
}

uint8_t* LeaveScript(VM_Context* context, const CTaggedValue& value) {
    if (g_ProfilingNow) g_Profiler.Pop();
    if (!context->withStatements.empty()) VM_EndWithStatementsFrom(context, context->depth);
    uint8_t* frameAt = VM_StackTop(context) - context->frame;
    const FrameHead frame = ReadFrameHead(frameAt);
    VM_ReleaseLocals();
    RestoreCallerArguments(frameAt, frame);
    const int32_t saved = frame.savedSlots;
    context->self = frame.self;
    context->other = frame.other;
    context->position = frame.callerPosition;
    context->code = frame.code;
    context->codeData = frame.code->data;
    context->codeSize = frame.code->size;
    context->lineTable = frame.lineTable;
    context->source = frame.source;
    context->name = frame.name;
    context->locals = frame.locals;
    context->frame = frame.callerFrame;
    --context->depth;
    uint8_t* resultAt = frameAt + FrameBytes(saved) - kValueBytes;
    VM_Store(resultAt, value);
    return resultAt;
}

int32_t BytesOf(const std::vector<BytecodeItem>& items, size_t count) {
    int32_t bytes = 0;
    for (size_t i = 0; i < count; ++i) bytes += Bytecode_ItemBytes(items[i]);
    return bytes;
}

// Releases the first `count` items (bottom first), the bottom one just below `bottom`.
void ReleaseItems(uint8_t* bottom, const std::vector<BytecodeItem>& items, size_t count) {
    uint8_t* at = bottom;
    for (size_t i = 0; i < count; ++i) {
        at -= Bytecode_ItemBytes(items[i]);
        if (items[i] == BytecodeItem::kText) VM_DropItem(at, kTypeString);
        if (items[i] == BytecodeItem::kValue) VM_DropItem(at, kTypeVariable);
    }
}

// Releases what one frame's stack holds between `sp` and `bottom`, its code
// stopped at (innermost) or calling from (outer frames) the instruction at
// `position`. The items are those the code's check finds there; the stopped
// instruction may have taken its operands (and pushed a result) or not, which
// the bytes held tell. Anything that fits none of these is left alone: a leak
// is better than a release of what is not there.
// The stack around the last instruction asked about: the frames of a deep
// recursion all wait at the same call.
struct StackAroundCache {
    const VMBuffer* code = nullptr;
    int32_t position = -1;
    BytecodeStackAround around;
};

const BytecodeStackAround& StackAround(const VMBuffer* code, int32_t position, StackAroundCache* cache) {
    if (cache->code != code || cache->position != position) {
        cache->around = Bytecode_StackAround(code->data, code->size, position);
        cache->code = code;
        cache->position = position;
    }
    return cache->around;
}

void ReleaseFrameItems(const VMBuffer* code, int32_t position, const uint8_t* sp, uint8_t* bottom, bool innermost,
                       StackAroundCache* cache) {
    if (code == nullptr || sp > bottom) return;
    const BytecodeStackAround& around = StackAround(code, position, cache);
    if (!around.known) return;
    const int64_t held = bottom - sp;
    if (innermost && around.goesOn && held == BytesOf(around.after, around.after.size())) {
        ReleaseItems(bottom, around.after, around.after.size());
    } else if (around.goesOn && held == BytesOf(around.before, around.untouched)) {
        ReleaseItems(bottom, around.before, around.untouched);
    } else if (innermost && held == BytesOf(around.before, around.before.size())) {
        ReleaseItems(bottom, around.before, around.before.size());
    }
}

}  // namespace

uint8_t* VM_ReleaseStopped(VM_Context* context, uint8_t* sp) {
    const VM_Context::StopPoint stop = context->stop;
    context->stop.stopped = false;
    uint8_t* top = VM_StackTop(context);
    const VMBuffer* code = stop.code;
    int32_t position = stop.position;
    int32_t distance = stop.frame;
    const uint8_t* above = sp;
    bool innermost = true;
    StackAroundCache cache;
    for (int32_t level = 0; level < stop.depth && distance > 0; ++level) {
        uint8_t* frameAt = top - distance;
        const FrameHead frame = ReadFrameHead(frameAt);
        ReleaseFrameItems(code, position, above, frameAt, innermost, &cache);
        RestoreCallerArguments(frameAt, frame);
        // The caller waits at its call (a word and its operand) with the
        // arguments taken: its items end where the frame does.
        code = frame.code;
        position = frame.callerPosition - 8;
        above = frameAt + FrameBytes(frame.savedSlots);
        distance = frame.callerFrame;
        innermost = false;
    }
    ReleaseFrameItems(code, position, above, top, innermost, &cache);
    return top;
}

uint8_t* VM_Branch(uint32_t word, uint8_t* sp, VM_Context* context) {
    const uint8_t opcode = VM_Opcode(word);
    if (opcode == kOpB) return Jump(context, word, sp);
    const int32_t flag = VM_Load<int32_t>(sp);
    sp += 4;
    if ((flag != 0) == (opcode == kOpBt)) return Jump(context, word, sp);
    return sp;
}

uint8_t* VM_Call(uint32_t word, uint8_t* sp, const uint8_t* operand, VM_Context* context) {
    if (VM_Type1(word) != kTypeInt) {
        VM_ErrorInContext(context, "DoCall :: Execution Engine type error");
        return Failed(context, sp);
    }
    int32_t id = VM_Load<int32_t>(operand);
    int32_t argc = static_cast<int32_t>(word & 0xFFFF);
    if (int64_t{argc} * kValueBytes > VM_StackTop(context) - sp) {
        VM_ErrorInContext(context, "DoCall :: Execution Engine - more arguments than values on the stack");
        return Failed(context, sp);
    }
    if (id >= 0 && id < kScriptIdBase) return CallBuiltin(context, sp, id, argc);
    if (id >= kExtensionIdBase) return CallExtension(context, sp, id - kExtensionIdBase, argc);
    if (id == kScriptExecuteId) {
        if (argc < 1) {
            VM_ErrorInContext(context, "call to non-existent script\n");
            return Failed(context, sp);
        }
        CTaggedValue first = VM_Load<CTaggedValue>(sp);
        const double index = first.Kind() == KIND_REAL ? first.real : 0.0;
        TaggedValue_Release(&first);
        sp += kValueBytes;
        --argc;
        id = DoubleToInt32(index) + kScriptIdBase;
    }
    return CallScript(context, sp, id - kScriptIdBase, argc);
}

uint8_t* VM_CallScript(VM_Context* context, uint8_t* sp, int32_t index, int32_t argc) {
    return CallScript(context, sp, index, argc);
}

uint8_t* VM_Return(uint32_t word, uint8_t* sp, VM_Context* context) {
    if (context->depth <= 0) {
        context->position = context->codeSize;
        context->returned = true;
        return sp;
    }
    const int32_t type = VM_Type1(word);
    const CTaggedValue value = ReturnedValue(type, sp);
    return LeaveScript(context, value);
}

uint8_t* VM_ReturnZero(uint8_t*, VM_Context* context) { return LeaveScript(context, TaggedValue_Real(0.0)); }

uint8_t* VM_Exit(uint8_t* sp, VM_Context* context) {
    if (context->depth <= 0) {
        context->position = context->codeSize;
        return sp;
    }
    return VM_ReturnZero(sp, context);
}

uint8_t* VM_Break(uint32_t word, uint8_t* sp, VM_Context* context) {
    if (VM_Opcode(word) == kOpPopz) return VM_Popz(word, sp, context);
    if ((word & 0xFFFF) == static_cast<uint32_t>(kBreakCheckIndex)) {
        const int32_t index = VM_Load<int32_t>(sp);
        if (index < 0) {
            VM_ErrorInContext(context, "Array index must be +'ve");
            return Failed(context, sp);
        }
        if (index >= kArrayIndexLimit) {
            VM_ErrorInContext(context, "Array index must be < %d", kArrayIndexLimit);
            return Failed(context, sp);
        }
    }
    // A debugger break: without a debugger link there is nothing to wait for.
    return sp;
}

uint8_t* VM_PushEnv(uint32_t word, uint8_t* sp, VM_Context* context) {
    const int32_t target = VM_Load<int32_t>(sp);
    if (target == kTargetLocal || target == kTargetGlobal) {
        VM_ErrorInContext(context, target == kTargetLocal ? "Cannot use local in with statement"
                                                               : "Cannot use global in with statement");
        return Failed(context, sp + 4);
    }
    context->withStatements.push_back({WithCursor{}, context->depth});
    WithCursor* cursor = &context->withStatements.back().cursor;
    const int count = Interp_World().withBegin(cursor, &context->self, &context->other, target);
    // The target's slot holds the statement's marker from now on.
    if (count <= 0) return Jump(context, word, sp);
    return sp;
}

uint8_t* VM_PopEnv(uint32_t word, uint8_t* sp, VM_Context* context) {
    if (context->withStatements.empty()) {
        VM_ErrorInContext(context, "popenv without a with statement");
        return Failed(context, sp);
    }
    WithCursor* cursor = &context->withStatements.back().cursor;
    const bool leaving = (word & 0x00FF0000u) == (kPopEnvLeaveWord & 0x00FF0000u);
    if (!leaving && Interp_World().withNext(cursor, &context->self)) return Jump(context, word, sp);
    Interp_World().withEnd(cursor, &context->self, &context->other);
    context->withStatements.pop_back();
    return sp + 4;
}

void VM_EndWithStatementsFrom(VM_Context* context, int32_t depth) {
    while (!context->withStatements.empty() && context->withStatements.back().depth >= depth) {
        Interp_World().withEnd(&context->withStatements.back().cursor, &context->self, &context->other);
        context->withStatements.pop_back();
    }
}

std::vector<VMCallerFrame> VM_CallerFrames(const VM_Context* context) {
    std::vector<VMCallerFrame> frames;
    int32_t distance = context->frame;
    for (int32_t level = 0; level < context->depth && distance > 0; ++level) {
        const uint8_t* frameAt = VM_StackTop(context) - distance;
        const FrameHead frame = ReadFrameHead(frameAt);
        // The call's own word lies just before the position the caller resumes at.
        frames.push_back({frame.name, frame.lineTable, frame.source, frame.callerPosition - 8, frame.code != nullptr,
                          frame.code, frame.callerPosition, frame.self, frame.other, frame.locals,
                          frame.callerArgumentCount, frame.savedSlots, frameAt + kHeadBytes});
        distance = frame.callerFrame;
    }
    return frames;
}
