#include "code/VMInterpreter.h"

#include "code/BuiltinFunctions.h"
#include "code/Code.h"
#include "code/internal/CodeTokens.h"
#include "code/RuntimeError.h"
#include "code/Script.h"
#include "code/ScriptArguments.h"
#include "code/internal/InterpreterVariables.h"
#include "code/InterpreterWorld.h"
#include "code/VMDebugHooks.h"
#include "code/VMDecodedCode.h"
#include "code/internal/VMBuiltinCall.h"
#include "code/internal/VMFastPaths.h"
#include "code/internal/VMFrames.h"
#include "code/internal/VMInstructions.h"
#include "code/internal/VMLocalsPool.h"
#include "code/VMStrings.h"
#include "code/VariableList.h"
#include "core/Console.h"
#include "core/MemoryManager.h"
#include "core/HookCensus.h"

#include <pthread.h>

#include <cstring>
#include <limits>
#include <utility>

namespace {

VM_Context* g_current = nullptr;
const VMDebugHooks* g_vmDebugHooks = nullptr;
HOOK_CENSUS_TABLE(g_vmDebugHooks, "code.DebugHooks", hooks);
// Every kBranchesPerPump branches taken the window's messages are pumped.
constexpr uint32_t kBranchesPerPump = 4096;
// Counted down (one instruction in memory, where a count up and a mask take several).
uint32_t g_branchesUntilPump = kBranchesPerPump;

// True when the messages were pumped (which may run other code).
inline bool CountBranch() {
    if (--g_branchesUntilPump != 0) [[likely]]
        return false;
    g_branchesUntilPump = kBranchesPerPump;
    Interp_World().pumpMessages();
    return true;
}

// Zeroed bytes above the stack's top: code that pops more than it pushed (only
// malformed bytecode does) reads zeros there, and the loop stops it.
constexpr int32_t kStackGuardBytes = 256;

// Zeroes the guard at `at` in sixteen-byte stores: a memset of its size
// compiles to `rep stos`, whose start alone costs more than the stores, and
// every run of event code sets up a guard.
void ClearStackGuard(uint8_t* at) {
    static_assert(kStackGuardBytes % sizeof(__m128i) == 0);
    const __m128i zero = _mm_setzero_si128();
    [&]<size_t... i>(std::index_sequence<i...>) {
        (_mm_storeu_si128(reinterpret_cast<__m128i*>(at) + i, zero), ...);
    }(std::make_index_sequence<kStackGuardBytes / sizeof(__m128i)>{});
}

uint8_t* NewStackBlock(int32_t size) {
    auto* block = static_cast<uint8_t*>(MM_ALLOC(static_cast<uint32_t>(size + kStackGuardBytes), false));
    ClearStackGuard(block + size);
    return block;
}

// A block of the first size kept from a run that ended, for the next run
// (event code runs once per instance and step, each in a context of its own).
uint8_t* g_spareStackBlock = nullptr;

uint8_t* FirstStackBlock() {
    uint8_t* block = g_spareStackBlock;
    if (block == nullptr) return NewStackBlock(kVMStackStep);
    g_spareStackBlock = nullptr;
    ClearStackGuard(block + kVMStackStep);
    return block;
}

void GiveBackStackBlock(uint8_t* block, int32_t size) {
    if (size == kVMStackStep && g_spareStackBlock == nullptr) {
        g_spareStackBlock = block;
    } else {
        MemoryManager_FreeBlock(block);
    }
}

// Stops code that left its stack or its code block.
bool ReportOutOfBounds(VM_Context* context, const uint8_t* sp) {
    if (sp > VM_StackTop(context)) {
        VM_ErrorInContext(context, "Stack underflow in %s", VM_RunningNameInMessages(context));
    } else if (context->position < 0) {
        VM_ErrorInContext(context, "Branch outside the code of %s", VM_RunningNameInMessages(context));
    } else {
        return false;
    }
    VM_StopContext(context);
    return true;
}

inline bool OutOfBounds(VM_Context* context, const uint8_t* sp) {
    return (sp > VM_StackTop(context) || context->position < 0) && ReportOutOfBounds(context, sp);
}

// Copies the stack into a block larger by one step, at its top end; every
// position measured from the top stays valid.
uint8_t* GrowStack(VM_Context* context, uint8_t* sp) {
    const int32_t used = static_cast<int32_t>(VM_StackTop(context) - sp);
    const int32_t newSize = context->stackSize + kVMStackStep;
    uint8_t* block = NewStackBlock(newSize);
    std::memcpy(block + kVMStackStep, context->stackBase, static_cast<size_t>(context->stackSize));
    MemoryManager_FreeBlock(context->stackBase);
    context->stackBase = block;
    context->stackSize = newSize;
    return block + newSize - used;
}

// The machine stack of the calling thread: its lowest usable address.
uintptr_t StackLimit() {
    thread_local uintptr_t limit = [] {
        pthread_attr_t attributes;
        uintptr_t low = 0;
        if (pthread_getattr_np(pthread_self(), &attributes) == 0) {
            void* address = nullptr;
            size_t size = 0;
            if (pthread_attr_getstack(&attributes, &address, &size) == 0) low = reinterpret_cast<uintptr_t>(address);
            pthread_attr_destroy(&attributes);
        }
        return low;
    }();
    return limit;
}

constexpr uintptr_t kMachineStackReserve = 512 * 1024;

void RunLoop(VM_Context* context, CTaggedValue* result);
// Deletes the contexts that runs reuse (none may be running).
void FreeContexts();

// The running frame's pending locals into its list: code other than the fast
// instructions is about to look there. True when it moved any (the fast loop's
// cache then points at their old places).
inline bool SpillFrameLocals(VM_Context* context) {
    VMFrameLocals* frame = context->frameLocals;
    if (frame == nullptr || frame->count == 0) return false;
    VM_SpillFrameLocals(frame, VM_Locals(context));
    return true;
}

// Every frame's pending locals into its list, for the debugger, which shows
// the callers' locals as well.
void SpillAllFrameLocals(VM_Context* context);

}  // namespace

uint32_t g_VMLocalsSpills = 0;

namespace {

void SpillAllFrameLocals(VM_Context* context) {
    if (!context->pendingLocals) return;
    // The caches of the waiting calls pointed at the old places.
    if (SpillFrameLocals(context)) context->frameLocals->cache.Reset(vm_fast::LocalCache::kNoSlot);
    for (const VMCallerFrame& frame : VM_CallerFrames(context)) {
        if (frame.frameLocals != nullptr && frame.frameLocals->count != 0) {
            VM_SpillFrameLocals(frame.frameLocals, frame.locals);
            frame.frameLocals->cache.Reset(vm_fast::LocalCache::kNoSlot);
        }
    }
    context->pendingLocals = false;
}

// The code of script `index` when it has bytecode to run, else null.
CCode* BytecodeOfScript(int32_t index) {
    const CScript* script = Script_GetByIndex(index);
    CCode* code = script != nullptr ? script->GetCode() : nullptr;
    return code != nullptr && code->HasBytecode() ? code : nullptr;
}

// The argument slot that an argument read names.
inline const CTaggedValue& ArgumentSlot(const VMDecodedOp& op) {
    return *reinterpret_cast<const CTaggedValue*>(reinterpret_cast<const uint8_t*>(g_ScriptArguments) + op.store);
}

// Whether an instruction may call a script in the running context.
bool CallsScript(uint32_t word, const uint8_t* operand) {
    if (VM_Opcode(word) != kOpCall || VM_Type1(word) != kTypeInt) return false;
    const int32_t id = VM_Load<int32_t>(operand);
    return id >= kScriptIdBase && id < kExtensionIdBase;  // script_execute among them
}

// A cache filled for a call's locals as they are now (out of line: the fast
// loop's own code stays small).
[[gnu::noinline]] void RefillCache(vm_fast::LocalCache* cache, int32_t slotCount, VMFrameLocals* frame) {
    cache->Refill(slotCount, frame);
}

// Where RunUpdateLoop stopped: before an update that cannot run fast, before
// a step that cannot, or at the loop's test (which counts its branch).
enum class UpdateLoopEnd : uint8_t { kUpdate, kStep, kTest };

// The steps of a loop whose whole body is one update, a = a (+-*) (b op
// constant), stepping b (the decoded run `update` and the step and test after
// it; a and b distinct locals holding reals): while the test comes back to the
// update by one of its bounds and no messages are due, the next step runs at
// once, a, b, both constants and the count of branches in registers. Each
// local is stored as it changes (nothing else runs in between to look), but
// neither is read back from memory. Out of line, in a function of its own:
// the registers are all the loop's.
[[gnu::noinline]] UpdateLoopEnd RunUpdateLoop(const VMDecodedOp& update, CVariableEntry* a, CVariableEntry* b) {
    const VMDecodedOp& step = *update.fusedNextOp;
    const vm_fast::ConstantOperand updateBy = vm_fast::ConstantOperandOf(update);
    const vm_fast::ConstantOperand stepBy = vm_fast::ConstantOperandOf(step);
    const uint8_t combine = update.outerOpcode;
    // The bounds past which the test comes back (NaN, which nothing meets,
    // for an order that leaves).
    constexpr double kNever = std::numeric_limits<double>::quiet_NaN();
    const double againBelow = step.orderOps[0] == &update ? step.orderBelow : kNever;
    const double againAbove = step.orderOps[2] == &update ? step.orderAbove : kNever;
    double updated = a->value.real;
    double stepped = b->value.real;
    uint32_t untilPump = g_branchesUntilPump;
    UpdateLoopEnd end;
    for (;;) {
        double result;
        if (!vm_fast::ArithmeticWithConstant(updateBy, stepped, &result)) {
            end = UpdateLoopEnd::kUpdate;
            break;
        }
        // Addition, subtraction or multiplication: always done.
        vm_fast::ArithmeticOnReals(combine, updated, result, &updated);
        a->value.real = updated;
        if (!vm_fast::ArithmeticWithConstant(stepBy, stepped, &result)) {
            end = UpdateLoopEnd::kStep;
            break;
        }
        stepped = result;
        b->value.real = stepped;
        // (The branch that pumps the messages, and one that leaves or comes
        // to the limit, are left to the test.)
        if (untilPump == 1 || !(stepped <= againBelow || stepped >= againAbove)) [[unlikely]] {
            end = UpdateLoopEnd::kTest;
            break;
        }
        --untilPump;
    }
    g_branchesUntilPump = untilPump;
    return end;
}

// Runs one instruction through its general handler.
uint8_t* ExecuteGeneral(uint32_t word, uint8_t* sp, const uint8_t* operand, VM_Context* context) {
    const uint8_t opcode = VM_Opcode(word);
    switch (opcode) {
        case kOpPush:
            if (VM_Type1(word) == kTypeError) {
                sp = VM_Push(sp, int32_t{VM_Field16(word)});
            } else if (!vm_fast::PushLocal(word, sp, operand, context)) {
                sp = VM_Push(word, sp, operand, context);
            }
            break;
        case kOpPop:
            if (!vm_fast::PopLocal(word, sp, operand, context)) sp = VM_Pop(word, sp, operand, context);
            break;
        case kOpPopz: sp = VM_Popz(word, sp, context); break;
        case kOpDup: sp = VM_Dup(word, sp, context); break;
        case kOpConv:
            if (!vm_fast::Conv(word, sp)) sp = VM_Conv(word, sp, context);
            break;
        case kOpMul:
        case kOpDiv:
        case kOpRem:
        case kOpMod:
        case kOpAdd:
        case kOpSub:
        case kOpAnd:
        case kOpOr:
        case kOpXor:
        case kOpShl:
        case kOpShr:
            if (!vm_fast::Arithmetic(word, sp)) sp = VM_Arithmetic(word, sp, context);
            break;
        case kOpNeg:
        case kOpNot: sp = VM_Unary(word, sp, context); break;
        case kOpSlt:
        case kOpSle:
        case kOpSeq:
        case kOpSne:
        case kOpSge:
        case kOpSgt:
            if (!vm_fast::Compare(word, sp)) sp = VM_Compare(word, sp, context);
            break;
        case kOpB:
        case kOpBt:
        case kOpBf: sp = VM_Branch(word, sp, context); break;
        case kOpCall: sp = VM_Call(word, sp, operand, context); break;
        case kOpRet: sp = VM_Return(word, sp, context); break;
        case kOpExit: sp = VM_Exit(sp, context); break;
        case kOpPushEnv: sp = VM_PushEnv(word, sp, context); break;
        case kOpPopEnv: sp = VM_PopEnv(word, sp, context); break;
        case kOpBreak: sp = VM_Break(word, sp, context); break;
        default:
            VM_ErrorInContext(context, "Unknown instruction %02x", opcode);
            VM_StopContext(context);
            break;
    }
    return sp;
}

// Runs the code through its decoded form with the position in a register;
// instructions without a fast path run through their general handler in
// place. Leaves at the end of the code and where the code or the stack is out
// of bounds (left for the caller). Each handler ends in its own jump to the
// next one (threaded dispatch), which the processor predicts far better than
// one shared switch.
// GCC would otherwise merge the handlers' jumps into one shared jump (and
// empty the local cache's few slots through a call of memset), and turn the
// handlers' branches into selects, which wait for their condition.
#if defined(__GNUC__) && !defined(__clang__)
#define VM_FAST_LOOP_OPTIONS                                                                                       \
    __attribute__((optimize("no-gcse", "no-crossjumping", "no-tree-loop-distribute-patterns", "no-if-conversion", \
                            "no-if-conversion2")))
#else
#define VM_FAST_LOOP_OPTIONS
#endif
VM_FAST_LOOP_OPTIONS uint8_t* RunFast(VM_Context* context, uint8_t* sp) {
    static void* const kLabels[] = {&&general,
                                    &&leave,
                                    &&pushInt,
                                    &&pushReal,
                                    &&pushLocal,
                                    &&pushVariable,
                                    &&pushArgument,
                                    &&pushArgumentCount,
                                    &&pushLocalCell,
                                    &&popLocal,
                                    &&popVariable,
                                    &&popLocalCell,
                                    &&conv,
                                    &&arithmetic,
                                    &&compare,
                                    &&b,
                                    &&branchIf,
                                    &&returnFromScript,
                                    &&callScript,
                                    &&localConstCompareBranch,
                                    &&localConstArithmetic,
                                    &&localConstArithmeticStore,
                                    &&localToInt,
                                    &&constArithmetic,
                                    &&constArithmeticTwice,
                                    &&arithmeticStore,
                                    &&constCompareBranch,
                                    &&localIndex2D,
                                    &&localUpdate,
                                    &&localStepTest,
                                    &&localArithmetic,
                                    &&argumentToLocal,
                                    &&argumentCountCompareBranch,
                                    &&localCellRead,
                                    &&localCellWrite,
                                    &&localAppendText,
                                    &&localUpdateFromCell,
                                    &&localCellWriteStep,
                                    &&localUpdateFromCellStep,
                                    &&localConstArithmeticLocal,
                                    &&returnLocal,
                                    &&localConstArithmeticCall,
                                    &&arithmeticReturn,
                                    &&argumentToLocalCompareBranch,
                                    &&callBuiltin,
                                    &&localUpdateStep,
                                    // The entries that take a real handed on in a register.
                                    &&popLocalOfReal,
                                    &&constArithmeticOfReal,
                                    &&constArithmeticTwiceOfReal,
                                    &&localArithmeticOfReal,
                                    &&localCellWriteOfReal,
                                    &&localCellWriteStepOfReal};
    static_assert(sizeof kLabels / sizeof kLabels[0] == kDecodedTableSize);
    VMBuffer* block = context->code;
    const VMDecodedCode* decoded = &VM_DecodedCode(block, kLabels);
    const VMDecodedOp* ops = decoded->Ops();
    // The local cache's slots the code names.
    int32_t slotCount = decoded->SlotCount();
    const uint8_t* limit = context->stackBase + kVMStackMargin;
    const uint8_t* top = VM_StackTop(context);
    int32_t pc = context->position;
    const VMDecodedOp* op = nullptr;
    CVariableEntry* entry = nullptr;
    CVariableEntry* stored = nullptr;
    CLiveInstance* owner = nullptr;  // of a built-in variable read or written
    double result = 0.0;
    double handed = 0.0;  // the real a fused run hands on to the next in a register
    CTaggedValue variable{};
    // The cache of the running call: this one at depth 0, else its depth's own,
    // which its calls leave as they found it (whatever moves a waiting call's
    // pending locals into its list empties its cache).
    vm_fast::LocalCache base(slotCount);
    vm_fast::LocalCache* cache = &base;
    VMFrameLocals* nextLocals = nullptr;  // the locals a call or a return makes current
    CCode* callee = nullptr;               // the unit a call starts
    VMBuffer* calleeBlock = nullptr;       // and its code
    if (context->frameLocals != nullptr) {
        cache = &context->frameLocals->cache;
        RefillCache(cache, slotCount, context->frameLocals);
    }
// Jumps to the handler of the instruction (or fused run) `op`, or leaves when
// the stack pointer is outside the stack (either way, one comparison).
#define VM_FAST_DISPATCH()                                                                              \
    do {                                                                                                \
        if (static_cast<uintptr_t>(sp - limit) > static_cast<uintptr_t>(top - limit)) goto leave;       \
        goto* op->fusedHandler;                                                                         \
    } while (false)
// The same for handlers that only pushed (the stack can only have run low) and
// that only popped (it can only have run past its top).
#define VM_FAST_DISPATCH_PUSHED()            \
    do {                                     \
        if (sp < limit) goto leave;          \
        goto* op->fusedHandler;              \
    } while (false)
#define VM_FAST_DISPATCH_POPPED()            \
    do {                                     \
        if (sp > top) goto leave;            \
        goto* op->fusedHandler;              \
    } while (false)
// The same for handlers that leave the stack as it was when last checked.
#define VM_FAST_DISPATCH_SAME_STACK() goto* op->fusedHandler
#define VM_FAST_NEXT()     \
    do {                   \
        op = op->nextOp;   \
        VM_FAST_DISPATCH(); \
    } while (false)
#define VM_FAST_NEXT_PUSHED()       \
    do {                            \
        op = op->nextOp;            \
        VM_FAST_DISPATCH_PUSHED();  \
    } while (false)
#define VM_FAST_NEXT_POPPED()       \
    do {                            \
        op = op->nextOp;            \
        VM_FAST_DISPATCH_POPPED();  \
    } while (false)
#define VM_FAST_NEXT_SAME_STACK()      \
    do {                               \
        op = op->nextOp;               \
        VM_FAST_DISPATCH_SAME_STACK(); \
    } while (false)
// A fused run that cannot take its fast path runs its first instruction alone.
#define VM_FAST_PLAIN() goto* op->plainHandler
// Goes on at `taken` or `notTaken` by a conditional jump, never a select: the
// processor runs ahead on the predicted path instead of waiting for the
// condition before it can read the next entry.
#define VM_FAST_BRANCH(condition, taken, notTaken, dispatch) \
    do {                                                     \
        if (condition) {                                     \
            op = (taken);                                    \
            dispatch();                                      \
        }                                                    \
        op = (notTaken);                                     \
        dispatch();                                          \
    } while (false)
// A fused comparison of `value` with the entry's constant and the branch on
// it: each order the entry's bounds find goes to its own conditional jump;
// the rest take the subtraction, and `onNaN` where it gives no order. Where
// an order is found, `popped` bytes leave the stack, `count` runs, and the
// code goes on at that order's entry.
#define VM_FAST_ORDER_BRANCH(value, constant, popped, count, onNaN, dispatch)                          \
    do {                                                                                             \
        const double compared = (value);                                                             \
        if (compared <= op->orderBelow) {                                                            \
            sp += (popped);                                                                          \
            count;                                                                                   \
            op = op->orderOps[0];                                                                    \
            dispatch();                                                                              \
        }                                                                                            \
        if (compared >= op->orderAbove) {                                                            \
            sp += (popped);                                                                          \
            count;                                                                                   \
            op = op->orderOps[2];                                                                    \
            dispatch();                                                                              \
        }                                                                                            \
        if (compared == op->orderEqual) {                                                            \
            sp += (popped);                                                                          \
            count;                                                                                   \
            op = op->orderOps[1];                                                                    \
            dispatch();                                                                              \
        }                                                                                            \
        int32_t order;                                                                               \
        if (!vm_fast::CompareReals(compared, (constant), &order)) onNaN;                             \
        sp += (popped);                                                                              \
        count;                                                                                       \
        op = op->orderOps[order + 1];                                                                \
        dispatch();                                                                                  \
    } while (false)
// Branches taken are counted; the window's messages pumped now and then may
// have run other code, after which cached locals are looked up afresh.
#define VM_FAST_COUNT_BRANCH() \
    do {                       \
        if (CountBranch()) cache->Reset(slotCount); \
    } while (false)
// Takes the decoded form of the context's code when the code changed (its
// bytes and size are read from the context where needed).
#define VM_FAST_TAKE_CODE()                               \
    do {                                                  \
        if (context->code != block) {                     \
            block = context->code;                        \
            decoded = &VM_DecodedCode(block, kLabels);    \
            ops = decoded->Ops();                         \
            slotCount = decoded->SlotCount();             \
        }                                                 \
    } while (false)
// Goes on at the entry after a fused run with its real result `value`: handed
// on in `handed` where that entry's handler has an entry that takes it so
// (nothing is pushed, nor read back there), else pushed.
#define VM_FAST_HAND_ON_REAL(value)                                         \
    do {                                                                    \
        handed = (value);                                                   \
        op = op->fusedNextOp;                                               \
        if (op->realInHandler != nullptr) goto* op->realInHandler;          \
        sp = VM_PushRealValue(sp, handed);                                  \
        VM_FAST_DISPATCH_PUSHED();                                          \
    } while (false)
// The same for a run whose result takes the place of the value on top of the
// stack (popped where handed on).
#define VM_FAST_HAND_ON_REAL_IN_PLACE(value)                                \
    do {                                                                    \
        handed = (value);                                                   \
        op = op->fusedNextOp;                                               \
        if (op->realInHandler != nullptr) {                                 \
            sp += sizeof(CTaggedValue);                                     \
            goto* op->realInHandler;                                        \
        }                                                                   \
        VM_StoreRealValue(sp, handed);                                      \
        VM_FAST_DISPATCH_SAME_STACK();                                      \
    } while (false)
// Of an entry that took its real in `handed` and cannot run fast: the real is
// pushed, as the run before would have pushed it (leaving where the stack ran
// low), and `then` runs the entry's instructions.
#define VM_FAST_PUSH_HANDED(then)                   \
    do {                                            \
        sp = VM_PushRealValue(sp, handed);          \
        if (sp < limit) goto leave;                 \
        then;                                       \
    } while (false)
// The local of a fused run, when it holds a real.
#define VM_FAST_REAL_LOCAL(field)                                                \
    do {                                                                     \
        entry = vm_fast::RealLocal(*op, (field), context, cache);              \
        if (entry == nullptr) VM_FAST_PLAIN();                                  \
    } while (false)

    if (pc < 0 || pc > VM_CodeSize(context) || (pc & 3) != 0) goto leave;
    op = ops + (pc >> 2);
    VM_FAST_DISPATCH();
pushInt:
    sp = VM_Push(sp, static_cast<int32_t>(op->constant));
    VM_FAST_NEXT_PUSHED();
pushReal:
    sp = VM_Push(sp, op->constant);
    VM_FAST_NEXT_PUSHED();
pushLocal:
    entry = vm_fast::RealLocal(*op, kLocalField, context, cache);
    if (entry == nullptr) goto general;
    sp = VM_PushRealValue(sp, entry->value.real);
    VM_FAST_NEXT_PUSHED();
pushVariable:
    // (The id says which of the two fast reads below may apply.)
    if (op->local >= kFirstUserVariableId) {
        // A real in an instance's own variable is read from its entry at once.
        entry = vm_fast::InstanceVariableEntry(*op, context, false);
        if (entry != nullptr && entry->value.kind == KIND_REAL) {
            sp = VM_PushRealValue(sp, entry->value.real);
            VM_FAST_NEXT_PUSHED();
        }
    } else if (const CBuiltinVariable* row = vm_fast::BuiltinVariableOn(*op, context, &owner);
               row != nullptr && row->getter != nullptr) {
        // A built-in variable of an instance is read through its row at once:
        // the getter does not look at the locals (an error it reports moves
        // them, and the count of such moves says so).
        // (A real field is read as it is: nothing there fails or runs code.)
        if (row->readReal != nullptr) [[likely]] {
            sp = VM_PushRealValue(sp, row->readReal(owner));
            VM_FAST_NEXT_PUSHED();
        }
        ArrayIndexError.failed = 0;
        Variable_InstanceNotFound = 0;
        variable = TaggedValue_Real(0.0);
        const uint32_t spills = g_VMLocalsSpills;
        const bool read = row->getter(owner, kNoIndex, &variable);
        if (g_VMLocalsSpills != spills) [[unlikely]]
            cache->Reset(slotCount);
        if (read) {
            sp = VM_Push(sp, variable);
            VM_FAST_NEXT_PUSHED();
        }
        TaggedValue_Release(&variable);
        goto general;
    }
    // Else through the variable routines without the general handler's
    // decoding; a failed read runs again there, which reports it. They look
    // at the locals by name: pending ones go into the list first.
    if (SpillFrameLocals(context)) cache->Reset(slotCount);
    variable = TaggedValue_Real(0.0);
    if (Interp_GetVariable({context->self, context->other, VM_Locals(context)}, op->instance, op->local, kNoIndex,
                           &variable) != VarAccess::kDone) {
        TaggedValue_Release(&variable);
        goto general;
    }
    sp = VM_Push(sp, variable);
    VM_FAST_NEXT_PUSHED();
pushArgument:
    // A slot holding anything but a real is copied by its routine.
    if (ArgumentSlot(*op).kind != KIND_REAL) goto pushVariable;
    sp = VM_PushRealValue(sp, ArgumentSlot(*op).real);
    VM_FAST_NEXT_PUSHED();
pushArgumentCount:
    sp = VM_PushRealValue(sp, ScriptArguments_Count());
    VM_FAST_NEXT_PUSHED();
pushLocalCell:
    if (!vm_fast::PushLocalCell(*op, sp, context, cache)) goto general;
    VM_FAST_NEXT_PUSHED();
popLocal : {
    int32_t size;
    if (!vm_fast::RealOperand(VM_Type2(op->word), sp, &result, &size) ||
        !vm_fast::StoreRealLocal(*op, kLocalField, result, context, cache))
        goto general;
    sp += size;
    VM_FAST_NEXT_POPPED();
}
popLocalOfReal:
    if (!vm_fast::StoreRealLocal(*op, kLocalField, handed, context, cache)) VM_FAST_PUSH_HANDED(goto general);
    VM_FAST_NEXT_SAME_STACK();
popVariable : {
    // Reals only: a failed store leaves nothing changed, and runs again in the
    // general handler, which reports it.
    int32_t size;
    if (!vm_fast::RealOperand(VM_Type2(op->word), sp, &result, &size)) goto general;
    variable = TaggedValue_Real(result);
    // (The id says which of the two fast stores below may apply.)
    if (op->local >= kFirstUserVariableId) {
        // A real over a real in an instance's own variable: nothing to release.
        entry = vm_fast::InstanceVariableEntry(*op, context, true);
        if (entry != nullptr && entry->value.kind == KIND_REAL) {
            entry->value = TaggedValue_Real(result);
            sp += size;
            VM_FAST_NEXT_POPPED();
        }
    } else if (const CBuiltinVariable* row = vm_fast::BuiltinVariableOn(*op, context, &owner);
               row != nullptr && row->setter != nullptr) {
        // A built-in variable of an instance is written through its row at
        // once (a failed store runs again in the general handler, as below).
        const uint32_t spills = g_VMLocalsSpills;
        if (row->writeReal != nullptr) [[likely]] {
            row->writeReal(owner, result);
            if (g_VMLocalsSpills != spills) [[unlikely]]
                cache->Reset(slotCount);
            sp += size;
            VM_FAST_NEXT_POPPED();
        }
        ArrayIndexError.failed = 0;
        const bool written = row->setter(owner, kNoIndex, &variable);
        if (g_VMLocalsSpills != spills) [[unlikely]]
            cache->Reset(slotCount);
        if (!written) goto general;
        sp += size;
        VM_FAST_NEXT_POPPED();
    }
    if (SpillFrameLocals(context)) cache->Reset(slotCount);
    VariableScope scope{context->self, context->other, VM_Locals(context)};
    if (Interp_SetVariable(scope, op->instance, op->local, kNoIndex, &variable) != VarAccess::kDone) goto general;
    sp += size;
    VM_FAST_NEXT_POPPED();
}
popLocalCell:
    if (!vm_fast::PopLocalCell(*op, sp, context, cache)) goto general;
    VM_FAST_NEXT_POPPED();
conv:
    if (!vm_fast::Conv(op->word, sp)) goto general;
    VM_FAST_NEXT();
arithmetic:
    if (!vm_fast::Arithmetic(op->word, sp)) goto general;
    VM_FAST_NEXT_POPPED();
compare:
    if (!vm_fast::Compare(op->word, sp)) goto general;
    VM_FAST_NEXT_POPPED();
b:
    VM_FAST_COUNT_BRANCH();
    op = op->targetOp;
    VM_FAST_DISPATCH_SAME_STACK();
branchIf : {
    VM_FAST_COUNT_BRANCH();
    const int32_t flag = VM_Load<int32_t>(sp);
    sp += 4;
    VM_FAST_BRANCH((flag != 0) == (op->branchIfTrue != 0), op->targetOp, op->nextOp, VM_FAST_DISPATCH_POPPED);
}
localConstCompareBranch:
    VM_FAST_REAL_LOCAL(kLocalField);
    VM_FAST_ORDER_BRANCH(entry->value.real, op->constant, 0, VM_FAST_COUNT_BRANCH(), VM_FAST_PLAIN(),
                         VM_FAST_DISPATCH_SAME_STACK);
constCompareBranch:
    if (VM_Load<uint32_t>(sp + 12) != KIND_REAL) VM_FAST_PLAIN();
    VM_FAST_ORDER_BRANCH(VM_Load<double>(sp), op->constant, 16, VM_FAST_COUNT_BRANCH(), VM_FAST_PLAIN(),
                         VM_FAST_DISPATCH_POPPED);
localConstArithmetic:
    VM_FAST_REAL_LOCAL(kLocalField);
    if (!vm_fast::ArithmeticWithConstant(*op, entry->value.real, &result)) VM_FAST_PLAIN();
    VM_FAST_HAND_ON_REAL(result);
localConstArithmeticStore:
    stored = vm_fast::RealLocal(*op, kStoreField, context, cache);
    if (stored == nullptr) VM_FAST_PLAIN();
    VM_FAST_REAL_LOCAL(kLocalField);
    if (!vm_fast::ArithmeticWithConstant(*op, entry->value.real, &result)) VM_FAST_PLAIN();
    stored->value.real = result;
    op = op->fusedNextOp;
    VM_FAST_DISPATCH_SAME_STACK();
localConstArithmeticLocal:
    // (local op constant) op another local, all reals; a second step that
    // cannot run fast leaves everything to the first instruction alone.
    stored = vm_fast::RealLocal(*op, kStoreField, context, cache);
    if (stored == nullptr) VM_FAST_PLAIN();
    VM_FAST_REAL_LOCAL(kLocalField);
    if (!vm_fast::ArithmeticWithConstant<true>(*op, entry->value.real, &result) ||
        !vm_fast::ArithmeticOnReals(op->outerOpcode, result, stored->value.real, &result))
        VM_FAST_PLAIN();
    VM_FAST_HAND_ON_REAL(result);
localToInt:
    VM_FAST_REAL_LOCAL(kLocalField);
    sp = VM_Push(sp, DoubleToInt32(entry->value.real));
    op = op->fusedNextOp;
    VM_FAST_DISPATCH_PUSHED();
constArithmetic:
    if (op->branchIfTrue != 0) {
        // 32-bit integers: index arithmetic, as vm_fast::IntArithmetic does it.
        const auto a = VM_Load<int32_t>(sp);
        const auto b = static_cast<int32_t>(op->constant);
        int32_t r;
        switch (op->opcode) {
            case kOpAdd: r = ArrayIndex_Sum(a, b); break;
            case kOpSub: r = static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b)); break;
            case kOpMul: r = ArrayIndex_Product(a, b); break;
            default: VM_FAST_PLAIN();
        }
        VM_Store(sp, r);
        op = op->fusedNextOp;
        VM_FAST_DISPATCH_SAME_STACK();
    }
    if (VM_Load<uint32_t>(sp + 12) != KIND_REAL) VM_FAST_PLAIN();
    if (!vm_fast::ArithmeticWithConstant(*op, VM_Load<double>(sp), &result)) VM_FAST_PLAIN();
    VM_FAST_HAND_ON_REAL_IN_PLACE(result);
constArithmeticOfReal:
    // (Reals only: the decoded form gives this entry no integer arithmetic.)
    if (!vm_fast::ArithmeticWithConstant(*op, handed, &result)) VM_FAST_PUSH_HANDED(VM_FAST_PLAIN());
    VM_FAST_HAND_ON_REAL(result);
constArithmeticTwice:
    // (value below op constant) op constant, on reals; the second step that
    // cannot run fast leaves everything to the first one alone.
    if (VM_Load<uint32_t>(sp + 12) != KIND_REAL) VM_FAST_PLAIN();
    if (!vm_fast::ArithmeticWithConstant(*op, VM_Load<double>(sp), &result) ||
        !vm_fast::ArithmeticOnReals(op->outerOpcode, result, op->limit, &result))
        VM_FAST_PLAIN();
    VM_FAST_HAND_ON_REAL_IN_PLACE(result);
constArithmeticTwiceOfReal:
    if (!vm_fast::ArithmeticWithConstant(*op, handed, &result) ||
        !vm_fast::ArithmeticOnReals(op->outerOpcode, result, op->limit, &result))
        VM_FAST_PUSH_HANDED(VM_FAST_PLAIN());
    VM_FAST_HAND_ON_REAL(result);
arithmeticStore:
    if (!vm_fast::Arithmetic(op->word, sp)) goto general;
    // The result is a real value; the store runs alone when its local is not
    // (yet) a real.
    stored = vm_fast::RealLocal(*op, kStoreField, context, cache);
    if (stored == nullptr) VM_FAST_NEXT_POPPED();
    stored->value.real = VM_Load<double>(sp);
    sp += 16;
    op = op->fusedNextOp;
    VM_FAST_DISPATCH_POPPED();
localIndex2D:
    stored = vm_fast::RealLocal(*op, kStoreField, context, cache);
    if (stored == nullptr) VM_FAST_PLAIN();
    VM_FAST_REAL_LOCAL(kLocalField);
    // The index arithmetic of the instructions it stands for (by the arrays'
    // own stride, the only one the decoded form fuses).
    sp = VM_Push(sp, vm_fast::FlatIndex2D(entry->value.real, stored->value.real));
    op = op->fusedNextOp;
    VM_FAST_DISPATCH_PUSHED();
localUpdate:
    // a = a (+-*) (b op constant); `stored` is b.
    stored = vm_fast::RealLocal(*op, kStoreField, context, cache);
    if (stored == nullptr) VM_FAST_PLAIN();
    if (!vm_fast::ArithmeticWithConstant(*op, stored->value.real, &result)) VM_FAST_PLAIN();
    VM_FAST_REAL_LOCAL(kLocalField);
    // Addition, subtraction or multiplication: always done.
    vm_fast::ArithmeticOnReals(op->outerOpcode, entry->value.real, result, &entry->value.real);
    op = op->fusedNextOp;
    VM_FAST_DISPATCH_SAME_STACK();
localUpdateStep : {
    // a = a (+-*) (b op constant), then the loop's step of b and its test.
    // While the test goes on at this same run (a loop whose whole body is the
    // update) the steps follow one another out of line (RunUpdateLoop). A
    // step that cannot run fast runs its instructions from where it stands,
    // everything before it stored; the test's other orders, the messages'
    // pump and a test without an order go on as the step's own handler goes on.
    stored = vm_fast::RealLocal(*op, kStoreField, context, cache);
    if (stored == nullptr) VM_FAST_PLAIN();
    VM_FAST_REAL_LOCAL(kLocalField);
    if (op->fusedNextOp->orderOps[0] != op && op->fusedNextOp->orderOps[2] != op) {
        // The body holds more than the update: one step, as the runs of a
        // cell and a step go on.
        if (!vm_fast::ArithmeticWithConstant(*op, stored->value.real, &result)) VM_FAST_PLAIN();
        // Addition, subtraction or multiplication: always done.
        vm_fast::ArithmeticOnReals(op->outerOpcode, entry->value.real, result, &entry->value.real);
        op = op->fusedNextOp;
        entry = stored;
        goto localStepTestOfEntry;
    }
    const UpdateLoopEnd end = RunUpdateLoop(*op, entry, stored);
    if (end == UpdateLoopEnd::kUpdate) VM_FAST_PLAIN();
    op = op->fusedNextOp;
    if (end == UpdateLoopEnd::kStep) VM_FAST_PLAIN();
    // The branch back is counted here, as the step's handler counts it, and
    // the test takes the value stepped (messages pumped may move the locals).
    result = stored->value.real;
    VM_FAST_COUNT_BRANCH();
    VM_FAST_ORDER_BRANCH(result, op->limit, 0, (void)0, do {
        op = op->testOp;
        VM_FAST_PLAIN();
    } while (false), VM_FAST_DISPATCH_SAME_STACK);
}
localArithmetic:
    // (value below) op local, both reals.
    if (VM_Load<uint32_t>(sp + 12) != KIND_REAL) VM_FAST_PLAIN();
    VM_FAST_REAL_LOCAL(kLocalField);
    if (!vm_fast::ArithmeticOnReals(op->opcode, VM_Load<double>(sp), entry->value.real, &result)) VM_FAST_PLAIN();
    VM_FAST_HAND_ON_REAL_IN_PLACE(result);
localArithmeticOfReal:
    entry = vm_fast::RealLocal(*op, kLocalField, context, cache);
    if (entry == nullptr || !vm_fast::ArithmeticOnReals(op->opcode, handed, entry->value.real, &result))
        VM_FAST_PUSH_HANDED(VM_FAST_PLAIN());
    VM_FAST_HAND_ON_REAL(result);
argumentToLocal:
    // A slot holding a real into a local that holds a real or is not yet set.
    if (ArgumentSlot(*op).kind != KIND_REAL ||
        !vm_fast::StoreRealLocal(*op, kExtraField, ArgumentSlot(*op).real, context, cache))
        VM_FAST_PLAIN();
    op = op->fusedNextOp;
    VM_FAST_DISPATCH_SAME_STACK();
argumentToLocalCompareBranch:
    // The local just stored is the value tested, from the test's own entry.
    if (ArgumentSlot(*op).kind != KIND_REAL) VM_FAST_PLAIN();
    result = ArgumentSlot(*op).real;
    if (!vm_fast::StoreRealLocal(*op, kExtraField, result, context, cache)) VM_FAST_PLAIN();
    op = op->fusedNextOp;
    VM_FAST_ORDER_BRANCH(result, op->constant, 0, VM_FAST_COUNT_BRANCH(), VM_FAST_PLAIN(),
                         VM_FAST_DISPATCH_SAME_STACK);
argumentCountCompareBranch:
    // The count and the constant are whole numbers, and the epsilon is below
    // 1: they compare as integers do, and the counts that branch are a range
    // of them (one that may wrap around).
    VM_FAST_COUNT_BRANCH();
    VM_FAST_BRANCH(static_cast<uint32_t>(ScriptArguments_Count()) - static_cast<uint32_t>(op->extra) <
                       static_cast<uint32_t>(op->store),
                   op->targetOp, op->fusedNextOp, VM_FAST_DISPATCH_SAME_STACK);
localCellRead:
    // a[i, j] of a local array holding a real there.
    stored = vm_fast::RealLocal(*op, kStoreField, context, cache);
    if (stored == nullptr) VM_FAST_PLAIN();
    VM_FAST_REAL_LOCAL(kLocalField);
    {
        const CVariableEntry* array = vm_fast::ArrayLocal(*op, false, context, cache);
        if (array == nullptr || !vm_fast::ReadRealCell2D(array->value.arr, entry->value.real, stored->value.real, &result))
            VM_FAST_PLAIN();
    }
    VM_FAST_HAND_ON_REAL(result);
// a[i, j] = a real (`written`), into a local array of its own, where the cell
// exists or is appended to its row's block; the rest (`cannot`) runs through
// the instructions. The value is on top of the stack, or was handed on.
#define VM_FAST_LOCAL_CELL_WRITE(written, cannot)                                                            \
    do {                                                                                                   \
        stored = vm_fast::RealLocal(*op, kStoreField, context, cache);                                     \
        if (stored == nullptr) cannot;                                                                     \
        entry = vm_fast::RealLocal(*op, kLocalField, context, cache);                                      \
        if (entry == nullptr) cannot;                                                                      \
        CVariableEntry* array = vm_fast::ArrayLocal(*op, true, context, cache);                            \
        if (array == nullptr || !vm_fast::WriteReal2D(&array->value, entry->value.real, stored->value.real, (written))) \
            cannot;                                                                                        \
        op = op->fusedNextOp;                                                                              \
    } while (false)
localCellWrite:
    if (VM_Load<uint32_t>(sp + 12) != KIND_REAL) VM_FAST_PLAIN();
    VM_FAST_LOCAL_CELL_WRITE(VM_Load<double>(sp), VM_FAST_PLAIN());
    sp += 16;
    VM_FAST_DISPATCH_POPPED();
localCellWriteOfReal:
    VM_FAST_LOCAL_CELL_WRITE(handed, VM_FAST_PUSH_HANDED(VM_FAST_PLAIN()));
    VM_FAST_DISPATCH_SAME_STACK();
localCellWriteStep:
    // ... and the loop's step of the column local `stored`, which goes on
    // with its entry.
    if (VM_Load<uint32_t>(sp + 12) != KIND_REAL) VM_FAST_PLAIN();
    VM_FAST_LOCAL_CELL_WRITE(VM_Load<double>(sp), VM_FAST_PLAIN());
    sp += 16;
    if (sp > top) goto leave;
    entry = stored;
    goto localStepTestOfEntry;
localCellWriteStepOfReal:
    VM_FAST_LOCAL_CELL_WRITE(handed, VM_FAST_PUSH_HANDED(VM_FAST_PLAIN()));
    entry = stored;
    goto localStepTestOfEntry;
#undef VM_FAST_LOCAL_CELL_WRITE
localAppendText:
    // s += text, for a local holding a text: appended in place (the local's
    // text is its own), with room to spare for the next append.
    entry = vm_fast::CachedLocal(*op, kLocalField, context, cache);
    if (entry == nullptr || entry->value.Kind() != KIND_STRING || entry->value.str == nullptr) VM_FAST_PLAIN();
    {
        const char* piece = VMStrings_Get(op->store);
        if (piece == nullptr || !VM_AppendString(&entry->value.str, piece)) VM_FAST_PLAIN();
    }
    op = op->fusedNextOp;
    VM_FAST_DISPATCH_SAME_STACK();
// s = s (+-*) a[i, j], the cell a real of a local array; the cell read's
// own entry holds i, j and the array (the column's entry left in `stored`).
#define VM_FAST_LOCAL_UPDATE_FROM_CELL()                                                                   \
    do {                                                                                                   \
        VM_FAST_REAL_LOCAL(kLocalField);                                                                   \
        const VMDecodedOp* cellOp = op->testOp;                                                            \
        stored = vm_fast::RealLocal(*cellOp, kStoreField, context, cache);                                 \
        if (stored == nullptr) VM_FAST_PLAIN();                                                            \
        const CVariableEntry* row = vm_fast::RealLocal(*cellOp, kLocalField, context, cache);              \
        if (row == nullptr) VM_FAST_PLAIN();                                                               \
        const CVariableEntry* array = vm_fast::ArrayLocal(*cellOp, false, context, cache);                 \
        if (array == nullptr || !vm_fast::ReadRealCell2D(array->value.arr, row->value.real, stored->value.real, &result)) \
            VM_FAST_PLAIN();                                                                               \
        /* Addition, subtraction or multiplication: always done. */                                        \
        vm_fast::ArithmeticOnReals(op->outerOpcode, entry->value.real, result, &entry->value.real);         \
        op = op->fusedNextOp;                                                                              \
    } while (false)
localUpdateFromCell:
    VM_FAST_LOCAL_UPDATE_FROM_CELL();
    VM_FAST_DISPATCH_SAME_STACK();
localUpdateFromCellStep:
    // ... and the loop's step of the column local, as after a cell write. While
    // the loop goes on at this run again (its body is the update alone) and the
    // three locals are apart, the next cells are taken here with the total and
    // the column in registers, each still stored at once: read back from their
    // entries, each cell waited for the stores of the one before.
    {
        const VMDecodedOp* const updateOp = op;
        const VMDecodedOp* const cellOp = op->testOp;
        const VMDecodedOp* const stepOp = op->fusedNextOp;
        VM_FAST_REAL_LOCAL(kLocalField);
        stored = vm_fast::RealLocal(*cellOp, kStoreField, context, cache);
        if (stored == nullptr) VM_FAST_PLAIN();
        const CVariableEntry* row = vm_fast::RealLocal(*cellOp, kLocalField, context, cache);
        if (row == nullptr) VM_FAST_PLAIN();
        const CVariableEntry* array = vm_fast::ArrayLocal(*cellOp, false, context, cache);
        if (array == nullptr) VM_FAST_PLAIN();
        if (entry == stored || entry == row || stored == row) [[unlikely]] {
            if (!vm_fast::ReadRealCell2D(array->value.arr, row->value.real, stored->value.real, &result))
                VM_FAST_PLAIN();
            vm_fast::ArithmeticOnReals(op->outerOpcode, entry->value.real, result, &entry->value.real);
            op = stepOp;
            entry = stored;
            goto localStepTestOfEntry;
        }
        const CSharedArray* const cells = array->value.arr;
        const double rowValue = row->value.real;
        double total = entry->value.real;
        double column = stored->value.real;
        // The arithmetic of both, copied out of their entries (which the
        // stores of the locals might overwrite, as far as the compiler knows).
        const uint8_t combine = updateOp->outerOpcode;
        const vm_fast::ConstantOperand step = vm_fast::ConstantOperandOf(*stepOp);
        // The loop writes no cell, and leaves at pumped messages: a row of
        // reals is found once and its cells read by column alone.
        uint32_t readable = 0;
        const double* const reals = vm_fast::RealsOfRow2D(cells, rowValue, &readable);
        for (;;) {
            const auto at = static_cast<uint32_t>(DoubleToInt32(column));
            if (at < readable) [[likely]]
                result = reals[at];
            else if (!vm_fast::ReadRealCell2D(cells, rowValue, column, &result))
                VM_FAST_PLAIN();
            vm_fast::ArithmeticOnReals(combine, total, result, &total);
            entry->value.real = total;
            op = stepOp;
            if (!vm_fast::ArithmeticWithConstant(step, column, &column)) VM_FAST_PLAIN();
            stored->value.real = column;
            // Pumped messages may have run other code: the locals are looked up afresh.
            if (CountBranch()) {
                cache->Reset(slotCount);
                VM_FAST_ORDER_BRANCH(column, op->limit, 0, (void)0, do {
                    op = op->testOp;
                    VM_FAST_PLAIN();
                } while (false), VM_FAST_DISPATCH_SAME_STACK);
            }
            const VMDecodedOp* next = vm_fast::OrderedEntry(*op, column);
            if (next == nullptr) [[unlikely]] {
                op = op->testOp;
                VM_FAST_PLAIN();
            }
            op = next;
            if (next != updateOp) VM_FAST_DISPATCH_SAME_STACK();
        }
    }
#undef VM_FAST_LOCAL_UPDATE_FROM_CELL
localStepTest:
    // i = i (op) constant, then the jump back and the loop's test of i. A test
    // that cannot run fast runs from its own entry.
    VM_FAST_REAL_LOCAL(kLocalField);
localStepTestOfEntry:
    if (!vm_fast::ArithmeticWithConstant(*op, entry->value.real, &result)) VM_FAST_PLAIN();
    entry->value.real = result;
    VM_FAST_COUNT_BRANCH();
    VM_FAST_ORDER_BRANCH(result, op->limit, 0, (void)0, do {
        op = op->testOp;
        VM_FAST_PLAIN();
    } while (false), VM_FAST_DISPATCH_SAME_STACK);
returnFromScript:
    // From a called script straight to its caller (at depth 0 the general
    // handler ends the run).
    if (context->frameLocals == nullptr) goto general;
    sp = vm_frame::PopBelow(context, top, vm_frame::ReturnedValue(VM_Type1(op->word), sp), &nextLocals);
    goto returned;
returnLocal:
    // "return n" from a called script, n a local holding a real.
    if (context->frameLocals == nullptr) VM_FAST_PLAIN();
    VM_FAST_REAL_LOCAL(kLocalField);
    sp = vm_frame::PopBelow(context, top, TaggedValue_Real(entry->value.real), &nextLocals);
    goto returned;
arithmeticReturn:
    // "return a + b" from a called script, a and b reals.
    if (context->frameLocals == nullptr || VM_Load<uint32_t>(sp + 12) != KIND_REAL || VM_Load<uint32_t>(sp + 28) != KIND_REAL ||
        !vm_fast::ArithmeticOnReals(op->opcode, VM_Load<double>(sp + 16), VM_Load<double>(sp), &result))
        VM_FAST_PLAIN();
    sp = vm_frame::PopBelow(context, top, TaggedValue_Real(result), &nextLocals);
    goto returned;
returned:
    // The caller's cache is as the call left it. A caller running the same
    // code (a recursion) goes on just after its call, which lies inside its
    // code; one running other code at the position its entry gives.
    // (A return to depth 0, once a run, takes the base cache by a branch of
    // its own: a select would cost every return.)
    if (nextLocals == nullptr) [[unlikely]] {
        cache = &base;
        goto returnedToCache;
    }
    cache = &nextLocals->cache;
returnedToCache:
    if (context->code != block) [[unlikely]] {
        context->position = vm_frame::ResumedPosition(sp);
        goto resumeInCaller;
    }
    // (The head below the returned value says which entry.) The value lies
    // where the call's frame did, which was built within the room checked
    // (or assured) at the call: the stack stays in bounds.
    op = reinterpret_cast<const VMDecodedOp*>(
        reinterpret_cast<const uint8_t*>(ops) +
        vm_frame::GetField<uint32_t>(sp - vm_frame::kHeadBytes, offsetof(vm_frame::FrameHead, callerEntry)));
    VM_FAST_DISPATCH_SAME_STACK();
// A call of a script by its id, `argc` values on the stack. A script of
// bytecode gets its frame here; the rest (no such script, no bytecode, the
// depth limit, too little room for the frame) go through the general routine,
// but a stack that ran low under a push just made leaves first, as after the
// push alone. The unit found under the current stamp is never null: a script
// without bytecode keeps a stamp that is not current, and is looked up every
// time.
// `unpushed` runs before the general routine or a leave takes the call on:
// it pushes an argument the fast path moves from a register (`oneReal`).
#define VM_FAST_CALL_SCRIPT(argc, oneReal, unpushed)                                                       \
    do {                                                                                                   \
        if (sp - vm_frame::kMaxFrameBytes < limit) [[unlikely]] {                                          \
            unpushed;                                                                                      \
            if (sp < limit) goto leave;                                                                    \
            goto callInGeneral;                                                                            \
        }                                                                                                  \
        if (op->calleeStamp != g_CodeStamp) [[unlikely]] {                                                 \
            op->callee = BytecodeOfScript(op->local);                                                      \
            op->calleeStamp = op->callee != nullptr ? g_CodeStamp : g_CodeStamp - 1;                       \
            if (op->callee == nullptr) {                                                                   \
                unpushed;                                                                                  \
                goto callInGeneral;                                                                        \
            }                                                                                              \
        }                                                                                                  \
        if (context->depth >= kVMMaxCallDepth) {                                                           \
            unpushed;                                                                                      \
            goto callInGeneral;                                                                            \
        }                                                                                                  \
        /* The caller resumes after the call; the callee's code is taken from the unit (the context's, */ \
        /* just stored, would be read back past the frame's stores).                                    */ \
        callee = op->callee;                                                                               \
        calleeBlock = callee->bytecode;                                                                    \
        sp = vm_frame::PushResuming(context, sp, callee, (argc), op->nextEntry, top, &nextLocals, oneReal); \
        /* The callee starts at its first instruction (past its opening test of the argument count,    */ \
        /* whose outcome the count gives), with its own cache. The frame lies over the arguments,       */ \
        /* within the room just checked: the stack stays in bounds.                                     */ \
        if (calleeBlock != block) {                                                                        \
            block = calleeBlock;                                                                           \
            decoded = &VM_DecodedCode(block, kLabels);                                                     \
            ops = decoded->Ops();                                                                          \
            slotCount = decoded->SlotCount();                                                              \
        }                                                                                                  \
        cache = &nextLocals->cache;                                                                        \
        cache->ResetFresh(slotCount, nextLocals);                                                          \
        /* (From the entries: the decoded form itself is not kept across the handlers.) */               \
        op = VMDecodedCode::StartFor(ops, std::min<int32_t>((argc), kScriptArgumentSlots));               \
        VM_FAST_DISPATCH_SAME_STACK();                                                                     \
    } while (false)
localConstArithmeticCall:
    // The one argument of a call, a local combined with a constant: pushed,
    // and the call made from its own entry. The combination is an addition
    // (the decoded form fuses no other).
    // The argument goes from its register into the callee's window; only a
    // call the fast path does not make finds it pushed.
    VM_FAST_REAL_LOCAL(kLocalField);
    {
        const double argument = entry->value.real + op->constant;
        sp -= sizeof(CTaggedValue);
        op = op->fusedNextOp;
        VM_FAST_CALL_SCRIPT(1, &argument, VM_StoreRealValue(sp, argument));
    }
callScript:
    // Without the general handler's checks of the word (a call with more
    // arguments than values takes it, and is reported).
    if (op->extra > top - sp) goto general;
    VM_FAST_CALL_SCRIPT(op->store, nullptr, (void)0);
#undef VM_FAST_CALL_SCRIPT
callInGeneral:
    context->position = op->next;
    context->instructionPosition = op->position;
    context->operandSize = 4;
    // The caller's cache waits for the return: what moved leaves it.
    if (SpillFrameLocals(context)) cache->Reset(slotCount);
    sp = VM_CallScript(context, sp, op->local, op->store);
    goto resume;
callBuiltin : {
    // Without the general handler's spill of the running call's pending
    // locals: whatever looks at them while the built-in runs (an error report,
    // the debugger, a built-in) does so through VM_RunningLocals, which moves
    // them into the list and counts that; a run it stopped has moved its
    // position.
    // The routine runs from here on its arguments in place (a call of its
    // own would cost as much as the rest); an unknown row, the trace and
    // arguments off their alignment go through the general routine.
    if (int64_t{op->store} * int64_t{sizeof(CTaggedValue)} > top - sp) goto general;
    context->instructionPosition = op->position;
    context->operandSize = 4;  // the id
    context->position = op->next;
    const uint32_t spills = g_VMLocalsSpills;
    const CBuiltinFunction* row = Code_Function_Row(op->local);
    if (row == nullptr || row->routine == nullptr || VM_Trace() ||
        reinterpret_cast<uintptr_t>(sp) % alignof(CTaggedValue) != 0) [[unlikely]] {
        sp = VM_CallBuiltin(context, sp, op->local, op->store);
    } else {
        const int32_t argc = op->store;
        VM_RunBuiltin(*row, op->local, context, argc, reinterpret_cast<CTaggedValue*>(sp), &variable);
        sp = VM_PushWrittenValue(sp + argc * int32_t{sizeof(CTaggedValue)}, variable);
    }
    if (context->position != op->next || g_VMLocalsSpills != spills || g_current != context) [[unlikely]]
        goto resume;
    VM_FAST_NEXT_PUSHED();
}
general:
    // The general handler runs in place; it may have called or left a script,
    // run other code or grown the stack, so everything cached is taken afresh.
    pc = op->position;
    context->instructionPosition = pc;
    if (op->word & (uint32_t{kOpcodeHasOperand} << 24)) context->operandSize = op->next - pc - 4;
    context->position = op->next;
    // A script called here returns to the caller's cache as it is left now:
    // without the places of what moved.
    if (SpillFrameLocals(context) && CallsScript(op->word, VM_CodeData(context) + pc + 4)) cache->Reset(slotCount);
    sp = ExecuteGeneral(op->word, sp, VM_CodeData(context) + pc + 4, context);
resume:
    limit = context->stackBase + kVMStackMargin;
    top = VM_StackTop(context);
    g_current = context;
    VM_FAST_TAKE_CODE();
    // (Without pending locals, as after the general handler's spill, every
    // slot is emptied.)
    nextLocals = context->frameLocals;
    cache = &base;
    if (nextLocals != nullptr) {
        cache = &nextLocals->cache;
        if (nextLocals->count != 0) [[unlikely]] {
            RefillCache(cache, slotCount, nextLocals);
            goto resumeAt;
        }
    }
    cache->Reset(slotCount);
    goto resumeAt;
resumeInCaller:
    // (From a return: the stack did not move, the context the callee ran in
    // is still the current one, and the caller's cache is as it was.)
    VM_FAST_TAKE_CODE();
resumeAt:
    pc = context->position;
    op = nullptr;
    if (pc < 0 || pc > VM_CodeSize(context) || (pc & 3) != 0) goto leave;
    op = ops + (pc >> 2);
    VM_FAST_DISPATCH();
leave:
#undef VM_FAST_REAL_LOCAL
#undef VM_FAST_HAND_ON_REAL
#undef VM_FAST_HAND_ON_REAL_IN_PLACE
#undef VM_FAST_PUSH_HANDED
#undef VM_FAST_NEXT_SAME_STACK
#undef VM_FAST_TAKE_CODE
#undef VM_FAST_ORDER_BRANCH
#undef VM_FAST_COUNT_BRANCH
#undef VM_FAST_BRANCH
#undef VM_FAST_PLAIN
#undef VM_FAST_NEXT
#undef VM_FAST_DISPATCH_SAME_STACK
#undef VM_FAST_DISPATCH_PUSHED
#undef VM_FAST_DISPATCH_POPPED
#undef VM_FAST_NEXT_PUSHED
#undef VM_FAST_NEXT_POPPED
#undef VM_FAST_DISPATCH
#undef VM_FAST_LOOP_OPTIONS
    // Left before running `op`, or before starting at a position outside the
    // code (the context's, which `pc` was read from: nothing keeps `pc` live
    // across the handlers).
    if (op != nullptr) context->position = op->position;
    // (The running call may wait on a call the general loop makes.)
    if (SpillFrameLocals(context)) cache->Reset(slotCount);
    return sp;
}

}  // namespace

CVariableEntry vm_fast::LocalCache::s_miss{nullptr, nullptr, TaggedValue_Undefined(), -1};

CVariableEntry* vm_fast::FindLocalOf(const VMDecodedOp& op, VMLocalField field, const VM_Context* context,
                                     LocalCache* cache) {
    const uint8_t slot = LocalSlotOf(op, field);
    CVariableEntry* entry = context->frameLocals != nullptr ? context->frameLocals->PendingAt(slot) : nullptr;
    if (entry == nullptr) entry = VM_Locals(context)->Find(LocalIdOf(op, field));
    if (entry != nullptr) cache->Keep(slot, entry);
    return entry;
}

bool vm_fast::GrowToWriteReal(CTaggedValue* arrayValue, int32_t flatIndex, double value) {
    return SharedArray_WriteReal(arrayValue, flatIndex, value);
}

// Lives as long as the process: the pooled lists are reused by every run.
VMLocalsPool g_VMLocalsPool;

void VM_Init() {
    // (Released, not dropped: the lists beyond the depth are empty.)
    while (g_VMLocalsPool.depth > 0) VM_ReleaseLocals();
    ScriptArguments_LeaveWindowsTo(0);
    g_current = nullptr;
}

void VM_FreeEnvStack() {
    VMLocalsPool& pool = g_VMLocalsPool;
    for (int32_t i = 0; i < pool.count; ++i) delete pool.frames[i];
    MemoryManager_FreeBlock(pool.frames);
    pool = VMLocalsPool{};
    ScriptArguments_FreeWindows();
    MemoryManager_FreeBlock(g_spareStackBlock);
    g_spareStackBlock = nullptr;
    FreeContexts();
}

void VM_SpillFrameLocals(VMFrameLocals* frame, CVariableList* list) {
    for (int32_t i = 0; i < frame->count; ++i) {
        const CVariableEntry& pending = frame->entries[frame->order[i]];
        list->Add(pending.id)->value = pending.value;  // a real: copied as it is
    }
    frame->count = 0;
}

namespace {

// A block of `capacity` pointers holding the first `count` of `pointers`,
// which it replaces.
template <class T>
T** GrownPointers(T** pointers, int32_t count, int32_t capacity) {
    auto* grown = static_cast<T**>(MM_ALLOC(static_cast<uint32_t>(capacity) * uint32_t{sizeof(T*)}, false));
    for (int32_t i = 0; i < count; ++i) grown[i] = pointers[i];
    MemoryManager_FreeBlock(pointers);
    return grown;
}

}  // namespace

VMFrameLocals* VM_AcquireNewFrameLocals() {
    VMLocalsPool& pool = g_VMLocalsPool;
    if (pool.count == pool.capacity) {
        const int32_t capacity = pool.capacity > 0 ? pool.capacity * 2 : 64;
        pool.frames = GrownPointers(pool.frames, pool.count, capacity);
        pool.capacity = capacity;
    }
    pool.frames[pool.count++] = new VMFrameLocals();
    return pool.frames[pool.depth++];
}

VM_Context* VM_CurrentContext() { return g_current; }

CVariableList* VM_RunningLocals(const VM_Context* context) {
    if (context->pendingLocals) {
        // Only the context's own bookkeeping changes: where its locals are kept.
        SpillAllFrameLocals(const_cast<VM_Context*>(context));
        ++g_VMLocalsSpills;
    }
    return VM_Locals(context);
}

const CCode* VM_RunningUnit(const VM_Context* context) {
    return context->frameLocals != nullptr ? context->frameLocals->unit : nullptr;
}

void VM_SetDebugHooks(const VMDebugHooks* hooks) { g_vmDebugHooks = hooks; }
const VMDebugHooks* VM_DebugHooks() { return g_vmDebugHooks; }

void VM_SetTrace(bool on) { g_VMTraceOn = on; }

bool MachineStack_NearlyFull() {
    const uintptr_t limit = StackLimit();
    if (limit == 0) return false;
    const uintptr_t here = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
    return here < limit + kMachineStackReserve;
}

uint8_t* VM_EnsureRoom(VM_Context* context, uint8_t* sp, int32_t bytes) {
    while (sp - context->stackBase < bytes + kVMStackMargin) sp = GrowStack(context, sp);
    return sp;
}

void VM_StopContext(VM_Context* context) {
    if (!context->stop.stopped) {
        context->stop = {true, context->depth, vm_frame::FrameDistance(context), context->instructionPosition,
                         context->code};
    }
    context->position = VM_CodeSize(context);
    context->depth = 0;
}

namespace {

// Every call a run can make has its window in one block.
static_assert(kVMMaxCallDepth < kScriptArgumentWindowsPerBlock);

// The contexts of the runs in progress, one per nesting (a run inside a
// built-in that another run called is one deeper): each run takes the next and
// gives it back, so event code, run once per instance and step, finds its
// context made and only sets it up for the run.
struct ContextPool {
    VM_Context** contexts = nullptr;
    int32_t depth = 0;     // contexts in use
    int32_t count = 0;     // contexts made
    int32_t capacity = 0;  // room in `contexts`
};
ContextPool g_contextPool;

VM_Context& TakeContext() {
    ContextPool& pool = g_contextPool;
    if (pool.depth == pool.count) [[unlikely]] {
        if (pool.count == pool.capacity) {
            pool.capacity = pool.capacity > 0 ? pool.capacity * 2 : 8;
            pool.contexts = GrownPointers(pool.contexts, pool.count, pool.capacity);
        }
        pool.contexts[pool.count++] = new VM_Context{};
    }
    return *pool.contexts[pool.depth++];
}

// Every field as a new context has it, but the with-statements' room, which
// the run before left empty.
void SetUpContext(VM_Context& context, const char* name, CLiveInstance* self, CLiveInstance* other, VMBuffer* code,
                  VMBuffer* lineTable, const char* source) {
    context.stackBase = FirstStackBlock();
    context.frameLocals = nullptr;
    context.baseLocals = nullptr;
    context.self = self;
    context.other = other;
    context.code = code;
    context.name = name;
    context.lineTable = lineTable;
    context.source = source;
    context.stackSize = kVMStackStep;
    context.operandSize = 0;
    context.position = 0;
    context.depth = 0;
    context.instructionPosition = 0;
    context.returned = false;
    context.pendingLocals = false;
    context.stop = VM_Context::StopPoint{};
    context.withStatements.clear();
}

void FreeContexts() {
    ContextPool& pool = g_contextPool;
    for (int32_t i = 0; i < pool.count; ++i) delete pool.contexts[i];
    MemoryManager_FreeBlock(pool.contexts);
    pool = ContextPool{};
}

// One run of `code` in a context of its own; null locals: a list from the pool.
void ExecuteInNewContext(const char* name, CLiveInstance* self, CLiveInstance* other, VMBuffer* code,
                         CTaggedValue* result, VMBuffer* lineTable, const char* source, CVariableList* locals) {
    if (g_VMTraceOn) g_NormalConsole->Output("script = %s\n", name != nullptr ? name : "");
    VM_Context& context = TakeContext();
    SetUpContext(context, name, self, other, code, lineTable, source);
    VM_Context* previous = g_current;
    g_current = &context;
    const int32_t poolDepth = g_VMLocalsPool.depth;
    const ScriptArgumentRun windows = ScriptArguments_BeginRun(kVMMaxCallDepth);
    context.baseLocals = locals != nullptr ? locals : VM_AcquireLocals();
    // Whoever ran before may have written any slot directly.
    ScriptArguments_SetExtent(kScriptArgumentSlots);
    RunLoop(&context, result);
    // A run stopped inside called scripts leaves their lists behind as well.
    while (g_VMLocalsPool.depth > poolDepth) VM_ReleaseLocals();
    ScriptArguments_EndRun(windows);
    GiveBackStackBlock(context.stackBase, context.stackSize);
    --g_contextPool.depth;
    // A nested run leaves the context of the run around it current again.
    g_current = previous;
}

}  // namespace

void VM_ExecuteCode(const char* name, CLiveInstance* self, CLiveInstance* other, VMBuffer* code,
                    CTaggedValue* result, VMBuffer* lineTable, const char* source) {
    ExecuteInNewContext(name, self, other, code, result, lineTable, source, nullptr);
}

void VM_ExecuteCodeWithLocals(const char* name, CLiveInstance* self, CLiveInstance* other, VMBuffer* code,
                              CTaggedValue* result, CVariableList* locals) {
    ExecuteInNewContext(name, self, other, code, result, nullptr, nullptr, locals);
}

namespace {

void RunLoop(VM_Context* context, CTaggedValue* result) {
    uint8_t* sp = VM_StackTop(context);
    const int32_t savedArgumentCount = ScriptArguments_Count();
    for (;;) {
        while (context->position < VM_CodeSize(context)) {
            g_current = context;
            const VMDebugHooks* debug = g_vmDebugHooks;
            if (debug == nullptr)
                sp = RunFast(context, sp);
            else
                SpillAllFrameLocals(context);
            if (OutOfBounds(context, sp)) break;
            if (context->position >= VM_CodeSize(context)) break;
            if (sp - context->stackBase < kVMStackMargin) sp = GrowStack(context, sp);
            const int32_t at = context->position;
            context->instructionPosition = at;
            if (at + 4 > VM_CodeSize(context)) {
                context->position = VM_CodeSize(context);
                break;
            }
            uint32_t word = VM_Load<uint32_t>(VM_CodeData(context) + at);
            const bool stopped = debug != nullptr && debug->beforeInstruction(context, at, word);
            if (stopped) {
                debug->stop(context);
                word = VM_Load<uint32_t>(VM_CodeData(context) + at);
            }
            context->position = at + 4;
            const uint8_t opcode = VM_Opcode(word);
            const uint8_t* operand = VM_CodeData(context) + context->position;
            if (opcode & kOpcodeHasOperand) {
                context->operandSize = VM_TypeSize(VM_Type1(word));
                if (context->position + context->operandSize > VM_CodeSize(context)) {
                    VM_ErrorInContext(context, "Instruction operand beyond the end of the code");
                    break;
                }
                context->position += context->operandSize;
            }
            g_current = context;
            sp = ExecuteGeneral(word, sp, operand, context);
            g_current = context;
            if (stopped) debug->resumed();
            if (OutOfBounds(context, sp)) break;
        }
        // A called script that ran off its end returns the real 0.
        if (context->depth <= 0) break;
        sp = VM_ReturnZero(sp, context);
    }
    // A stopped run leaves its frames and their items on the stack: what they
    // own is released, and nothing left there is a result.
    if (context->stop.stopped) sp = VM_ReleaseStopped(context, sp);
    ScriptArguments_SetCount(savedArgumentCount);
    if (!context->withStatements.empty()) VM_EndWithStatementsFrom(context, 0);
    const uint8_t* top = VM_StackTop(context);
    // The value left by the code: the returned one, or the single value of an
    // expression unit. Any other leftover belongs to statements that were left
    // early and is not a result.
    if ((context->returned && top - sp >= 16) || top - sp == 16) {
        if (result != nullptr) {
            TaggedValue_Release(result);
            std::memcpy(static_cast<void*>(result), sp, sizeof(CTaggedValue));
        } else {
            VM_DropItem(sp, kTypeVariable);
        }
    }
}

}  // namespace
