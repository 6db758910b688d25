#include "code/VMInterpreter.h"

#include "code/Code.h"
#include "code/RuntimeError.h"
#include "code/ScriptArguments.h"
#include "code/InterpreterWorld.h"
#include "code/VMFastPaths.h"
#include "code/VMInstructions.h"
#include "code/VariableList.h"
#include "core/Console.h"
#include "core/MemoryManager.h"

#include <pthread.h>

#include <array>
#include <cstring>

namespace {

struct LocalsPool {
    std::vector<CVariableList*> lists;
    size_t depth = 0;
};

// Lives as long as the process: the pooled lists are reused by every run.
LocalsPool& g_pool = *new LocalsPool();
VM_Context* g_current = nullptr;
bool g_trace = false;
// Branches taken; every kBranchesPerPump of them the window's messages are pumped.
uint32_t g_branches = 0;
constexpr uint32_t kBranchesPerPump = 4096;

// True when the messages were pumped (which may run other code).
bool CountBranch() {
    if ((++g_branches & (kBranchesPerPump - 1)) != 0) return false;
    Interp_World().pumpMessages();
    return true;
}

// Zeroed bytes above the stack's top: code that pops more than it pushed (only
// malformed bytecode does) reads zeros there, and the loop stops it.
constexpr int32_t kStackGuardBytes = 256;

uint8_t* NewStackBlock(int32_t size) {
    auto* block = static_cast<uint8_t*>(MM_ALLOC(static_cast<uint32_t>(size + kStackGuardBytes), false));
    std::memset(block + size, 0, kStackGuardBytes);
    return block;
}

// Stops code that left its stack or its code block.
bool ReportOutOfBounds(VM_Context* context, const uint8_t* sp) {
    if (sp > VM_StackTop(context)) {
        VM_ErrorInContext(context, "Stack underflow in %s", context->name != nullptr ? context->name : "<unknown>");
    } else if (context->position < 0) {
        VM_ErrorInContext(context, "Branch outside the code of %s", context->name != nullptr ? context->name : "<unknown>");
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

void StopContext(VM_Context* context) { VM_StopContext(context); }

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

// The handler of the fast loop for each opcode (0: the general handler).
enum FastHandler : uint8_t { kFastGeneral, kFastPush, kFastPop, kFastConv, kFastArithmetic, kFastCompare, kFastB, kFastBranchIf };

constexpr auto kFastHandlers = [] {
    std::array<uint8_t, 256> table{};
    table[kOpPush] = kFastPush;
    table[kOpPop] = kFastPop;
    table[kOpConv] = kFastConv;
    for (uint8_t op : {kOpAdd, kOpSub, kOpMul, kOpDiv, kOpMod}) table[op] = kFastArithmetic;
    for (uint8_t op : {kOpSlt, kOpSle, kOpSeq, kOpSne, kOpSge, kOpSgt}) table[op] = kFastCompare;
    table[kOpB] = kFastB;
    table[kOpBt] = kFastBranchIf;
    table[kOpBf] = kFastBranchIf;
    return table;
}();

// Operand bytes of an instruction, by the opcode's operand bit (bit 30 of the
// word, as bit 4 of the index) and the word's first type.
static_assert(kOpcodeHasOperand == 0x40);
constexpr auto kOperandBytes = [] {
    std::array<uint8_t, 32> table{};
    for (int32_t type = 0; type < 16; ++type) table[16 + type] = static_cast<uint8_t>(VM_TypeSize(type));
    return table;
}();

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

// Runs the code with the position in a register; instructions without a fast
// path run through their general handler in place. Leaves at the end of the
// code and where the code or the stack is out of bounds (left for the caller).
// Each handler ends in its own jump to the next one (threaded dispatch), which
// the processor predicts far better than one shared switch.
// GCC would otherwise merge the handlers' jumps into one shared jump.
#if defined(__GNUC__) && !defined(__clang__)
#define VM_FAST_LOOP_OPTIONS __attribute__((optimize("no-gcse", "no-crossjumping")))
#else
#define VM_FAST_LOOP_OPTIONS
#endif
VM_FAST_LOOP_OPTIONS uint8_t* RunFast(VM_Context* context, uint8_t* sp) {
    static void* const kLabels[] = {&&general, &&push, &&pop, &&conv, &&arithmetic, &&compare, &&b, &&branchIf};
    const uint8_t* code = context->codeData;
    int32_t size = context->codeSize;
    const uint8_t* limit = context->stackBase + kVMStackMargin;
    const uint8_t* top = VM_StackTop(context);
    int32_t pc = context->position;
    int32_t next = pc;
    uint32_t word = 0;
    const uint8_t* operand = nullptr;
    vm_fast::LocalCache locals;
// Decodes the instruction at pc and jumps to its handler.
#define VM_FAST_DISPATCH()                                                                              \
    do {                                                                                                \
        if (static_cast<uint32_t>(pc) + 4 > static_cast<uint32_t>(size) ||                              \
            static_cast<uintptr_t>(sp - limit) > static_cast<uintptr_t>(top - limit))                   \
            goto leave;                                                                                 \
        word = VM_Load<uint32_t>(code + pc);                                                            \
        operand = code + pc + 4;                                                                        \
        next = pc + 4 + kOperandBytes[(word >> 26 & 0x10) | VM_Type1(word)];                           \
        if (next > size) goto leave;                                                                    \
        goto* kLabels[kFastHandlers[VM_Opcode(word)]];                                                  \
    } while (false)
#define VM_FAST_NEXT() \
    do {               \
        pc = next;     \
        VM_FAST_DISPATCH(); \
    } while (false)

    VM_FAST_DISPATCH();
push:
    switch (VM_Type1(word)) {
        case kTypeError: sp = VM_Push(sp, int32_t{VM_Field16(word)}); goto pushedConstant;
        case kTypeInt: sp = VM_Push(sp, VM_Load<int32_t>(operand)); goto pushedConstant;
        case kTypeDouble: sp = VM_Push(sp, VM_Load<double>(operand)); goto pushedConstant;
        default:
            if (vm_fast::PushLocal(word, sp, operand, context, &locals)) goto pushedLocal;
            if (!vm_fast::PushLocalCell(word, sp, operand, context, &locals)) goto general;
            VM_FAST_NEXT();
    }
pushedLocal:
    // A local is often followed by the constant or the other variable it is
    // compared or combined with: that push runs without a dispatch of its own.
    pc = next;
    if (pc + 4 <= size && sp >= limit) {
        word = VM_Load<uint32_t>(code + pc);
        if (VM_Opcode(word) == kOpPush) {
            switch (VM_Type1(word)) {
                case kTypeError:
                    next = pc + 4;
                    sp = VM_Push(sp, int32_t{VM_Field16(word)});
                    goto pushedConstant;
                case kTypeInt:
                    if (pc + 8 > size) break;
                    next = pc + 8;
                    sp = VM_Push(sp, VM_Load<int32_t>(code + pc + 4));
                    goto pushedConstant;
                case kTypeDouble:
                    if (pc + 12 > size) break;
                    next = pc + 12;
                    sp = VM_Push(sp, VM_Load<double>(code + pc + 4));
                    goto pushedConstant;
                case kTypeVariable:
                    if (pc + 8 > size) break;
                    operand = code + pc + 4;
                    next = pc + 8;
                    goto push;
                default: break;
            }
        }
    }
    VM_FAST_DISPATCH();
pushedConstant:
    // A constant is nearly always an operand of the arithmetic or comparison
    // that follows (neither has an operand of its own): straight to it.
    pc = next;
    if (pc + 4 <= size && sp >= limit) {
        word = VM_Load<uint32_t>(code + pc);
        next = pc + 4;
        switch (kFastHandlers[VM_Opcode(word)]) {
            case kFastArithmetic: goto arithmetic;
            case kFastCompare: goto compare;
            default: break;
        }
    }
    VM_FAST_DISPATCH();
pop:
    if (!vm_fast::PopLocal(word, sp, operand, context, &locals) &&
        !vm_fast::PopLocalCell(word, sp, operand, context, &locals))
        goto general;
    pc = next;
    VM_FAST_DISPATCH();
conv:
    if (!vm_fast::Conv(word, sp)) goto general;
    VM_FAST_NEXT();
arithmetic:
    if (!vm_fast::Arithmetic(word, sp)) goto general;
    // A result is often stored straight away.
    pc = next;
    if (pc + 8 <= size && static_cast<uintptr_t>(sp - limit) <= static_cast<uintptr_t>(top - limit)) {
        word = VM_Load<uint32_t>(code + pc);
        if (VM_Opcode(word) == kOpPop && VM_Type1(word) == kTypeVariable) {
            operand = code + pc + 4;
            next = pc + 8;
            goto pop;
        }
    }
    VM_FAST_DISPATCH();
compare:
    if (!vm_fast::Compare(word, sp)) goto general;
    // The conditional branch that nearly always follows runs here, without a
    // dispatch of its own.
    if (next + 4 <= size) {
        const uint32_t following = VM_Load<uint32_t>(code + next);
        const uint8_t opcode = VM_Opcode(following);
        if (opcode == kOpBt || opcode == kOpBf) {
            if (CountBranch()) locals.Reset();
            const int32_t flag = VM_Load<int32_t>(sp);
            sp += 4;
            pc = (flag != 0) == (opcode == kOpBt) ? next + VM_BranchOffset(following) * 4 : next + 4;
            VM_FAST_DISPATCH();
        }
    }
    VM_FAST_NEXT();
b:
    if (CountBranch()) locals.Reset();
    pc += VM_BranchOffset(word) * 4;
    VM_FAST_DISPATCH();
branchIf : {
    if (CountBranch()) locals.Reset();
    const int32_t flag = VM_Load<int32_t>(sp);
    sp += 4;
    if ((flag != 0) == (VM_Opcode(word) == kOpBt)) {
        pc += VM_BranchOffset(word) * 4;
        VM_FAST_DISPATCH();
    }
    VM_FAST_NEXT();
}
general:
    // The general handler runs in place; it may have called or left a script,
    // run other code or grown the stack, so everything cached is taken afresh.
    context->instructionPosition = pc;
    if (word & (uint32_t{kOpcodeHasOperand} << 24)) context->operandSize = next - pc - 4;
    context->position = next;
    sp = ExecuteGeneral(word, sp, operand, context);
    g_current = context;
    code = context->codeData;
    size = context->codeSize;
    pc = context->position;
    limit = context->stackBase + kVMStackMargin;
    top = VM_StackTop(context);
    locals.Reset();
    VM_FAST_DISPATCH();
leave:
#undef VM_FAST_NEXT
#undef VM_FAST_DISPATCH
#undef VM_FAST_LOOP_OPTIONS
    context->position = pc;
    return sp;
}

}  // namespace

void VM_Init() {
    g_pool.depth = 0;
    g_current = nullptr;
}

void VM_FreeEnvStack() {
    for (CVariableList* list : g_pool.lists) delete list;
    g_pool.lists.clear();
    g_pool.lists.shrink_to_fit();
    g_pool.depth = 0;
}

CVariableList* VM_AcquireLocals() {
    if (g_pool.depth == g_pool.lists.size()) g_pool.lists.push_back(new CVariableList());
    CVariableList* list = g_pool.lists[g_pool.depth++];
    if (list->Count() > 0) list->Clear();
    return list;
}

void VM_ReleaseLocals() {
    if (g_pool.depth == 0) return;
    CVariableList* list = g_pool.lists[--g_pool.depth];
    if (list->Count() > 0) list->Clear();
}

VM_Context* VM_CurrentContext() { return g_current; }

void VM_SetTrace(bool on) { g_trace = on; }
bool VM_Trace() { return g_trace; }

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
    context->position = context->codeSize;
    context->depth = 0;
}

void VM_ExecuteCode(const char* name, CLiveInstance* self, CLiveInstance* other, VMBuffer* code,
                    CTaggedValue* result, VMBuffer* lineTable, const char* source) {
    if (g_trace) g_NormalConsole->Output("script = %s\n", name != nullptr ? name : "");
    VM_SetContextStopper(&StopContext);
    VM_Context context{};
    context.stackBase = NewStackBlock(kVMStackStep);
    context.stackSize = kVMStackStep;
    context.self = self;
    context.other = other;
    context.code = code;
    context.codeData = code->data;
    context.codeSize = code->size;
    context.name = name;
    context.lineTable = lineTable;
    context.source = source;
    VM_Context* previous = g_current;
    g_current = &context;
    context.locals = VM_AcquireLocals();
    RunLoop(&context, result);
    VM_ReleaseLocals();
    MemoryManager_FreeBlock(context.stackBase);
    // A nested run leaves the context of the run around it current again.
    g_current = previous;
}

namespace {

void RunLoop(VM_Context* context, CTaggedValue* result) {
    uint8_t* sp = VM_StackTop(context);
    const int32_t savedArgumentCount = g_ScriptArgumentCount;
    for (;;) {
        while (context->position < context->codeSize) {
            g_current = context;
            sp = RunFast(context, sp);
            if (OutOfBounds(context, sp)) break;
            if (context->position >= context->codeSize) break;
            if (sp - context->stackBase < kVMStackMargin) sp = GrowStack(context, sp);
            const int32_t at = context->position;
            context->instructionPosition = at;
            if (at + 4 > context->codeSize) {
                context->position = context->codeSize;
                break;
            }
            const uint32_t word = VM_Load<uint32_t>(context->codeData + at);
            context->position = at + 4;
            const uint8_t opcode = VM_Opcode(word);
            const uint8_t* operand = context->codeData + context->position;
            if (opcode & kOpcodeHasOperand) {
                context->operandSize = VM_TypeSize(VM_Type1(word));
                if (context->position + context->operandSize > context->codeSize) {
                    VM_ErrorInContext(context, "Instruction operand beyond the end of the code");
                    break;
                }
                context->position += context->operandSize;
            }
            g_current = context;
            sp = ExecuteGeneral(word, sp, operand, context);
            g_current = context;
            if (OutOfBounds(context, sp)) break;
        }
        // A called script that ran off its end returns the real 0.
        if (context->depth <= 0) break;
        sp = VM_ReturnZero(sp, context);
    }
    g_ScriptArgumentCount = savedArgumentCount;
    VM_EndWithStatementsFrom(context, 0);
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
