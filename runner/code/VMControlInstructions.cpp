// The control instructions of the bytecode interpreter: branches, calls of
// built-ins and scripts with their frames, returns, the with-statement and the
// array-index check.
#include "code/ArgReaders.h"
#include "code/BuiltinFunctions.h"
#include "code/BytecodeChecker.h"
#include "code/Code.h"
#include "code/internal/CodeTokens.h"
#include "code/ErrorState.h"
#include "code/ExtensionFunctions.h"
#include "code/Profiler.h"
#include "code/RuntimeError.h"
#include "code/Script.h"
#include "code/ScriptArguments.h"
#include "code/internal/VMBuiltinCall.h"
#include "code/internal/VMFrames.h"
#include "code/internal/VMInstructions.h"
#include "code/internal/VMLocalsPool.h"
#include "code/VariableList.h"
#include "code/internal/WithStatement.h"
#include "core/Console.h"
#include "core/MemoryManager.h"
#include "core/NumberConversion.h"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace {

using namespace vm_frame;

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
    if (VM_Trace()) g_NormalConsole->Output("func call = %s\n", row->name);
    // The arguments are handed over in order in an aligned block: where they
    // lie on the stack, which holds them in order (the first at the top), when
    // it is aligned there (nothing the routine runs moves this context's
    // stack: code it runs runs in a context of its own); else copied, to the
    // machine stack for the usual few, to the heap for more.
    CTaggedValue few[kScriptArgumentSlots];
    CTaggedValue* arguments = reinterpret_cast<CTaggedValue*>(sp);
    if (reinterpret_cast<uintptr_t>(sp) % alignof(CTaggedValue) != 0) [[unlikely]] {
        arguments = few;
        if (argc > kScriptArgumentSlots)
            arguments = static_cast<CTaggedValue*>(MM_ALLOC(static_cast<uint32_t>(argc) * kValueBytes, false));
        if (argc > 0) std::memcpy(static_cast<void*>(arguments), sp, static_cast<size_t>(argc) * kValueBytes);
    }
    sp += argc * kValueBytes;
    CTaggedValue result;
    VM_RunBuiltin(*row, id, context, argc, arguments, &result);
    if (arguments != few && arguments != reinterpret_cast<CTaggedValue*>(sp - argc * kValueBytes)) [[unlikely]]
        MemoryManager_FreeBlock(arguments);
    return VM_PushWrittenValue(sp, result);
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
        VM_ErrorInContext(context, "Stack overflow... in %s", VM_RunningNameInMessages(context));
        return Failed(context, sp);
    }
    if (sp - context->stackBase < kMaxFrameBytes + kVMStackMargin) sp = VM_EnsureRoom(context, sp, kMaxFrameBytes);
    VMFrameLocals* locals = nullptr;
    sp = vm_frame::Push(context, sp, code, argc, &locals);
    // Its cache holds what the depth's last call left: emptied for the fast
    // loop, which may take the callee (or a call it makes) on.
    locals->cache.Reset(vm_fast::LocalCache::kNoSlot);
    return sp;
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
        return VM_PushRealValue(sp, 0.0);
    }
    return EnterScript(context, sp, code, argc);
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
        ReleaseArguments();
        // The caller waits at its call (a word and its operand) with the
        // arguments taken: its items end where the frame does.
        code = frame.code;
        position = CallerPositionOf(frame) - 8;
        above = frameAt + kFrameBytes;
        distance = FrameDistanceOf(frame.callerLocals);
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

uint8_t* VM_CallBuiltin(VM_Context* context, uint8_t* sp, int32_t id, int32_t argc) {
    return CallBuiltin(context, sp, id, argc);
}

uint8_t* VM_Return(uint32_t word, uint8_t* sp, VM_Context* context) {
    if (context->depth <= 0) {
        context->position = VM_CodeSize(context);
        context->returned = true;
        return sp;
    }
    const int32_t type = VM_Type1(word);
    const CTaggedValue value = ReturnedValue(type, sp);
    return vm_frame::Pop(context, value);
}

uint8_t* VM_ReturnZero(uint8_t*, VM_Context* context) { return vm_frame::Pop(context, TaggedValue_Real(0.0)); }

uint8_t* VM_Exit(uint8_t* sp, VM_Context* context) {
    if (context->depth <= 0) {
        context->position = VM_CodeSize(context);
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
    ++g_CallWatchers.withStatements;
    WithCursor* cursor = &context->withStatements.back().cursor;
    const int32_t count = With_Start(cursor, &context->self, &context->other, target);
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
    if (!leaving && With_Step(cursor, &context->self)) return Jump(context, word, sp);
    With_Stop(cursor, &context->self, &context->other);
    context->withStatements.pop_back();
    --g_CallWatchers.withStatements;
    return sp + 4;
}

void VM_EndWithStatementsFrom(VM_Context* context, int32_t depth) {
    while (!context->withStatements.empty() && context->withStatements.back().depth >= depth) {
        With_Stop(&context->withStatements.back().cursor, &context->self, &context->other);
        context->withStatements.pop_back();
        --g_CallWatchers.withStatements;
    }
}

namespace {

// The self and other at the call that made call depth `depth`: those the first
// with-statement begun at that depth or deeper kept, else the running ones (a
// call leaves them as it found them).
void InstancesAtCall(const VM_Context* context, int32_t depth, CLiveInstance** self, CLiveInstance** other) {
    for (const VM_Context::WithState& with : context->withStatements) {
        if (with.depth >= depth) {
            *self = with.cursor.saved_self;
            *other = with.cursor.saved_other;
            return;
        }
    }
    *self = context->self;
    *other = context->other;
}

}  // namespace

std::vector<VMCallerFrame> VM_CallerFrames(const VM_Context* context) {
    std::vector<VMCallerFrame> frames;
    int32_t distance = FrameDistance(context);
    // The running context's callers have the windows below the running one,
    // and the calls among them the locals below the running call's in the pool.
    const int32_t window = ScriptArguments_Depth();
    const VMLocalsPool& pool = g_VMLocalsPool;
    int32_t running = pool.depth - 1;
    while (running >= 0 && pool.frames[running] != context->frameLocals) --running;
    for (int32_t level = 0; level < context->depth && distance > 0; ++level) {
        const uint8_t* frameAt = VM_StackTop(context) - distance;
        const FrameHead frame = ReadFrameHead(frameAt);
        const int32_t callerWindow = window - 1 - level;
        const CTaggedValue* arguments = callerWindow >= 0 ? ScriptArguments_Window(callerWindow) : nullptr;
        const int32_t callerDepth = context->depth - 1 - level;
        const int32_t callerAt = running - 1 - level;
        VMFrameLocals* callerLocals = callerDepth > 0 && running >= 0 && callerAt >= 0 ? pool.frames[callerAt] : nullptr;
        // The call's own word lies just before the position the caller resumes at.
        const CCode* unit = callerLocals != nullptr ? callerLocals->unit : nullptr;
        const char* name = unit != nullptr ? unit->name : context->name;
        const VMBuffer* lineTable = unit != nullptr ? unit->lineTable : context->lineTable;
        const char* source = unit != nullptr ? unit->bytecodeSource : context->source;
        CLiveInstance* self;
        CLiveInstance* other;
        InstancesAtCall(context, context->depth - level, &self, &other);
        CVariableList* locals = callerDepth > 0 ? (callerLocals != nullptr ? &callerLocals->list : nullptr)
                                                : context->baseLocals;
        frames.push_back({name, lineTable, source, CallerPositionOf(frame) - 8, frame.code != nullptr,
                          frame.code, CallerPositionOf(frame), self, other, locals,
                          arguments != nullptr ? ScriptArguments_StateOf(arguments).count : 0, arguments, callerLocals});
        distance = FrameDistanceOf(frame.callerLocals);
    }
    return frames;
}
