#include "code/VMDecodedCode.h"

#include "code/Bytecode.h"
#include "code/Code.h"
#include "code/BuiltinFunctions.h"
#include "code/BuiltinVariableTable.h"
#include "code/internal/CodeTokens.h"
#include "code/internal/InterpreterVariables.h"
#include "code/ScriptArguments.h"
#include "code/VariableNames.h"
#include "code/internal/VMFastPaths.h"
#include "code/internal/VMInstructions.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>
#include <unordered_map>

namespace {

constexpr int32_t kLocalTarget = -7;
constexpr uint32_t kPlainReference = kVarRefInstanceInWord | kVarRefNoIndex;

// The local a push.v/pop.v names when it is a plain local (no index, the local
// target in the word); -1 otherwise.
int32_t PlainLocal(uint32_t word, uint32_t reference) {
    if ((reference & (kPlainReference | kVarRefInstanceId)) != kPlainReference) return -1;
    if (VM_Field16(word) != kLocalTarget) return -1;
    return static_cast<int32_t>(reference & kVarRefIdMask);
}

// The variable a push.v/pop.v names when it has no index and its target in the
// word is self, other, global or an unqualified name; -1 otherwise.
int32_t NamedVariable(uint32_t word, uint32_t reference) {
    if ((reference & (kPlainReference | kVarRefInstanceId)) != kPlainReference) return -1;
    switch (VM_Field16(word)) {
        case kTargetSelf:
        case kTargetOther:
        case kTargetGlobal:
        case kTargetUnqualified:
        case kTargetLocalOrSelf: return static_cast<int32_t>(reference & kVarRefIdMask);
        default: return -1;
    }
}

// The handler of a read of built-in `id` by an unqualified or global name: the
// argument slots and their count are read in place when the name is global
// (an unqualified one may belong to the instance instead); `slot` receives an
// argument slot's offset in the window, in bytes.
uint8_t BuiltinReadHandler(int32_t id, int32_t instance, int32_t* slot) {
    if (id < 0 || id >= kFirstUserVariableId || Variable_BuiltInRow(id) == nullptr) return kDecodedPushVariable;
    if (instance == kTargetUnqualified && !Interp_ReadsGlobally(id)) return kDecodedPushVariable;
    const std::string_view name = Variable_BuiltInName(id);
    if (name == "argument_count") return kDecodedPushArgumentCount;
    constexpr std::string_view kArgument = "argument";
    if (name.size() <= kArgument.size() || name.size() > kArgument.size() + 2 || name.substr(0, kArgument.size()) != kArgument)
        return kDecodedPushVariable;
    int32_t number = 0;
    for (const char digit : name.substr(kArgument.size())) {
        if (digit < '0' || digit > '9') return kDecodedPushVariable;
        number = number * 10 + (digit - '0');
    }
    if (number >= kScriptArgumentSlots || std::to_string(number) != name.substr(kArgument.size())) return kDecodedPushVariable;
    *slot = number * static_cast<int32_t>(sizeof(CTaggedValue));
    return kDecodedPushArgument;
}

// True for a reference with its index and instance on the stack.
bool StackIndexed(uint32_t reference) { return (reference & kPlainReference) == 0; }

int32_t ReferencedId(uint32_t reference) { return static_cast<int32_t>(reference & kVarRefIdMask); }

// Which of an entry's fields name locals, for each handler that reads them.
uint8_t LocalFieldsOf(uint8_t handler) {
    switch (handler) {
        case kDecodedPushLocal:
        case kDecodedPopLocal:
        case kDecodedLocalConstCompareBranch:
        case kDecodedLocalConstArithmetic:
        case kDecodedLocalToInt:
        case kDecodedLocalStepTest:
        case kDecodedLocalArithmetic:
        case kDecodedLocalAppendText:
        case kDecodedLocalUpdateFromCell:
        case kDecodedLocalUpdateFromCellStep:
        case kDecodedReturnLocal:
        case kDecodedLocalConstArithmeticCall: return kLocalField;
        case kDecodedArithmeticStore: return kStoreField;
        case kDecodedLocalConstArithmeticStore:
        case kDecodedLocalIndex2D:
        case kDecodedLocalUpdate:
        case kDecodedLocalUpdateStep:
        case kDecodedLocalConstArithmeticLocal: return kLocalField | kStoreField;
        case kDecodedPushLocalCell:
        case kDecodedPopLocalCell:
        case kDecodedArgumentToLocal:
        case kDecodedArgumentToLocalCompareBranch: return kExtraField;
        case kDecodedLocalCellRead:
        case kDecodedLocalCellWrite:
        case kDecodedLocalCellWriteStep: return kLocalField | kStoreField | kExtraField;
        default: return 0;
    }
}

bool IsArithmetic(uint8_t opcode) {
    return opcode == kOpAdd || opcode == kOpSub || opcode == kOpMul || opcode == kOpDiv || opcode == kOpMod;
}

bool IsComparison(uint8_t opcode) { return opcode >= kOpSlt && opcode <= kOpSgt; }

// True when an instruction that takes the constant just pushed by `push` as
// its first operand names it by the type the push gave it.
bool TakesConstant(uint8_t pushHandler, uint8_t type) {
    if (pushHandler == kDecodedPushInt) return type == kTypeInt || type == kTypeError;
    return type == kTypeDouble;
}

// A whole number that a 32-bit integer holds.
bool IsWholeInt32(double value) {
    return value >= -2147483648.0 && value <= 2147483647.0 && value == static_cast<double>(static_cast<int32_t>(value));
}

// The 32-bit integers n whose order against `c` is among `orders` (bit order+1
// set), as a range that may wrap around: `count` of them from `first` on (as
// unsigned numbers). False when they are all of them, which no count fits.
bool BranchingCounts(int32_t c, uint8_t orders, int32_t* first, int32_t* count) {
    constexpr int64_t kLowest = INT32_MIN;
    constexpr int64_t kHighest = INT32_MAX;
    int64_t from;
    int64_t to;
    switch (orders) {
        case 0b001: from = kLowest, to = int64_t{c} - 1; break;
        case 0b011: from = kLowest, to = c; break;
        case 0b010: from = c, to = c; break;
        case 0b110: from = c, to = kHighest; break;
        case 0b100: from = int64_t{c} + 1, to = kHighest; break;
        case 0b101: from = int64_t{c} + 1, to = int64_t{c} + 0xFFFFFFFF; break;  // all but c, around the end
        case 0b000: from = c, to = int64_t{c} - 1; break;
        default: return false;
    }
    const int64_t span = to - from + 1;
    if (span > int64_t{UINT32_MAX}) return false;
    *first = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(from)));
    *count = static_cast<int32_t>(static_cast<uint32_t>(span > 0 ? span : 0));
    return true;
}

bool IsRealToInt(const VMDecodedOp& op) {
    return op.plain == kDecodedConv && VM_Type1(op.word) == kTypeVariable && VM_Type2(op.word) == kTypeInt;
}

// An arithmetic instruction on two 32-bit integers.
bool IsIntArithmetic(const VMDecodedOp& op, uint8_t opcode) {
    return op.plain == kDecodedArithmetic && VM_Opcode(op.word) == opcode && VM_Type1(op.word) == kTypeInt &&
           VM_Type2(op.word) == kTypeInt;
}

// The orders (-1, 0, 1; bit order+1) for which a comparison followed by a
// conditional branch branches.
uint8_t TakenOrders(uint8_t comparison, bool branchIfTrue) {
    uint8_t met = 0;
    for (int32_t order = -1; order <= 1; ++order) {
        bool meets;
        switch (comparison) {
            case kOpSlt: meets = order < 0; break;
            case kOpSle: meets = order <= 0; break;
            case kOpSeq: meets = order == 0; break;
            case kOpSne: meets = order != 0; break;
            case kOpSge: meets = order >= 0; break;
            default: meets = order > 0; break;
        }
        if (meets == branchIfTrue) met |= static_cast<uint8_t>(1u << (order + 1));
    }
    return met;
}

// The arithmetic of `outer` when it combines two values and stores the result
// into local `local` by addition, subtraction or multiplication (the updates
// a fused handler always completes), else 0.
uint8_t UpdateOf(const VMDecodedOp& outer, int32_t local) {
    if (outer.fused != kDecodedArithmeticStore || outer.store != local) return 0;
    if (VM_Type1(outer.word) != kTypeVariable || VM_Type2(outer.word) != kTypeVariable) return 0;
    const uint8_t combine = VM_Opcode(outer.word);
    return combine == kOpAdd || combine == kOpSub || combine == kOpMul ? combine : 0;
}

}  // namespace

VMDecodedCode::VMDecodedCode(const VMBuffer& block)
    : m_data(block.data), m_size(block.size), m_worldGeneration(Interp_WorldGeneration()) {
    const int32_t size = m_size > 0 && m_data != nullptr ? m_size : 0;
    m_ops.assign(static_cast<size_t>(size / 4 + 1), VMDecodedOp{});
    for (size_t i = 0; i < m_ops.size(); ++i) {
        m_ops[i].fused = kDecodedLeave;
        m_ops[i].plain = kDecodedLeave;
        m_ops[i].position = static_cast<int32_t>(i * 4);
        m_ops[i].localSlot = m_ops[i].storeSlot = m_ops[i].extraSlot = vm_fast::LocalCache::kNoSlot;
    }
    for (int32_t position = 0; position + 4 <= size; position += 4) DecodeAt(position);
    for (int32_t position = 0; position + 4 <= size; position += 4) FuseAt(position);
    for (int32_t position = 0; position + 4 <= size; position += 4) FuseUpdateAt(position);
    for (int32_t position = 0; position + 4 <= size; position += 4) FuseLoopStepAt(position);
    for (int32_t position = 0; position + 4 <= size; position += 4) FuseUpdateStepAt(position);
    for (int32_t position = 0; position + 4 <= size; position += 4) FuseLocalCellAt(position);
    for (int32_t position = 0; position + 4 <= size; position += 4) FuseUpdateFromCellAt(position);
    for (int32_t position = 0; position + 4 <= size; position += 4) FuseCellStepAt(position);
    for (int32_t position = 0; position + 4 <= size; position += 4) FuseConstArithmeticPairAt(position);
    for (int32_t position = 0; position + 4 <= size; position += 4) FuseCallsAt(position);
    for (int32_t position = 0; position + 4 <= size; position += 4) FuseLocalConstLocalAt(position);
    AssignLocalSlots();
    // A constant subtracted from a real is its negation added (the same
    // result for every value, signed zeros included; a NaN constant stays, as
    // its sign would change): the handlers' first test, for addition, takes it.
    for (VMDecodedOp& op : m_ops) {
        switch (op.fused) {
            case kDecodedConstArithmetic:
                if (op.branchIfTrue != 0) continue;  // 32-bit integers
                [[fallthrough]];
            case kDecodedLocalConstArithmetic:
            case kDecodedLocalConstArithmeticLocal:
            case kDecodedLocalConstArithmeticStore:
            case kDecodedLocalConstArithmeticCall:
            case kDecodedConstArithmeticTwice:
            case kDecodedLocalUpdate:
            case kDecodedLocalUpdateStep:
            case kDecodedLocalStepTest:
                if (op.opcode == kOpSub && !std::isnan(op.constant)) {
                    op.opcode = kOpAdd;
                    op.constant = -op.constant;
                }
                break;
            default: break;
        }
        // The fused call takes a local plus a constant alone (a difference
        // is one by now); any other argument is pushed before the call.
        if (op.fused == kDecodedLocalConstArithmeticCall && op.opcode != kOpAdd) op.fused = kDecodedLocalConstArithmetic;
    }
    for (VMDecodedOp& op : m_ops) {
        const bool comparesConstant =
            op.fused == kDecodedLocalConstCompareBranch || op.fused == kDecodedConstCompareBranch;
        if (!comparesConstant && op.fused != kDecodedLocalStepTest) continue;
        const vm_fast::OrderBounds bounds = vm_fast::OrderBoundsOf(comparesConstant ? op.constant : op.limit);
        op.orderBelow = bounds.below;
        op.orderAbove = bounds.above;
        op.orderEqual = bounds.equal;
    }
    for (VMDecodedOp& op : m_ops) {
        const double magnitude = std::fabs(op.constant);
        if (magnitude < 1.0 || magnitude >= 2147483648.0 || magnitude != std::floor(magnitude)) continue;
        op.divisor = static_cast<uint32_t>(magnitude);
        op.divisorMagic = vm_fast::RemainderMagic(op.divisor);
    }
}

namespace {

// The second entry of an entry's fused handler that takes a real from a
// register (kRealInHandlerCount: none). Each takes a value whose instruction
// word says it is a value (a real, for the fused runs that take one).
int32_t RealInHandlerOf(const VMDecodedOp& op) {
    switch (op.fused) {
        case kDecodedPopLocal: return VM_Type2(op.word) == kTypeVariable ? kRealInPopLocal : kRealInHandlerCount;
        case kDecodedConstArithmetic: return op.branchIfTrue == 0 ? kRealInConstArithmetic : kRealInHandlerCount;
        case kDecodedConstArithmeticTwice: return kRealInConstArithmeticTwice;
        case kDecodedLocalArithmetic: return kRealInLocalArithmetic;
        case kDecodedLocalCellWrite: return kRealInLocalCellWrite;
        case kDecodedLocalCellWriteStep: return kRealInLocalCellWriteStep;
        default: return kRealInHandlerCount;
    }
}

}  // namespace

void VMDecodedCode::Bind(void* const* handlers) {
    if (m_boundTo == handlers) return;
    m_boundTo = handlers;
    const auto entryAt = [this](int32_t position) { return &m_ops[static_cast<size_t>(position / 4)]; };
    for (VMDecodedOp& op : m_ops) {
        op.fusedHandler = handlers[op.fused];
        op.plainHandler = handlers[op.plain];
        const int32_t realIn = RealInHandlerOf(op);
        op.realInHandler = realIn < kRealInHandlerCount ? handlers[kDecodedHandlerCount + realIn] : nullptr;
        // Only entries that go on somewhere have positions inside the code.
        if (op.plain == kDecodedLeave) continue;
        op.nextOp = entryAt(op.next);
        op.fusedNextOp = entryAt(op.fusedNext);
        if (op.target >= 0) op.targetOp = entryAt(op.target);
        if (op.fused == kDecodedLocalStepTest) {
            // Taken: the test's target (op.target); else the test's own next.
            op.testOp = entryAt(At(op.fusedNext).target);
            op.fusedNextOp = entryAt(op.testOp->fusedNext);
        }
        if (op.fused == kDecodedLocalUpdateFromCell || op.fused == kDecodedLocalUpdateFromCellStep)
            op.testOp = entryAt(op.next);
    }
    // A fused run followed by a jump back to a loop's test goes on at the test
    // itself; the test still counts the branch, so the loop pumps messages.
    for (VMDecodedOp& op : m_ops) {
        if (op.plain == kDecodedLeave || op.fused == op.plain) continue;
        const VMDecodedOp* jump = op.fusedNextOp;
        if (jump->fused != kDecodedB || jump->target < 0) continue;
        const VMDecodedOp* test = entryAt(jump->target);
        if (test->fused == kDecodedLocalConstCompareBranch || test->fused == kDecodedConstCompareBranch) op.fusedNextOp = test;
    }
    // A call starts past the opening test of the argument count, where the
    // test would go for the count it passes.
    const VMDecodedOp& first = m_ops.front();
    for (int32_t argc = 0; argc <= kScriptArgumentSlots; ++argc) {
        const bool taken = first.fused == kDecodedArgumentCountCompareBranch &&
                           static_cast<uint32_t>(argc) - static_cast<uint32_t>(first.extra) <
                               static_cast<uint32_t>(first.store);
        const bool notTaken = first.fused == kDecodedArgumentCountCompareBranch && !taken;
        m_startOps[argc] = taken ? first.targetOp : (notTaken ? first.fusedNextOp : &first);
    }
    m_ops.front().callStarts = m_startOps;
    // Each order of a fused comparison goes on without a test of its sense.
    for (VMDecodedOp& op : m_ops) {
        if (op.plain == kDecodedLeave) continue;
        if (op.fused != kDecodedLocalConstCompareBranch && op.fused != kDecodedConstCompareBranch &&
            op.fused != kDecodedLocalStepTest)
            continue;
        for (int32_t order = 0; order < 3; ++order)
            op.orderOps[order] = (op.takenOrders >> order & 1u) != 0 ? op.targetOp : op.fusedNextOp;
    }
}

// A run being fused may go on past an entry that leaves (its "next" lies
// beyond the code): such positions give the last entry, which leaves.
const VMDecodedOp& VMDecodedCode::At(int32_t position) const {
    return m_ops[std::min(static_cast<size_t>(std::max(position, 0) / 4), m_ops.size() - 1)];
}

// Every word position is decoded as if an instruction began there: a branch
// into an operand finds the same instruction the bytes spell.
void VMDecodedCode::DecodeAt(int32_t position) {
    VMDecodedOp& op = m_ops[static_cast<size_t>(position / 4)];
    const uint32_t word = VM_Load<uint32_t>(m_data + position);
    const uint8_t opcode = VM_Opcode(word);
    const uint8_t type1 = VM_Type1(word);
    const int32_t operandBytes = (opcode & kOpcodeHasOperand) != 0 ? VM_TypeSize(type1) : 0;
    op.word = word;
    op.next = position + 4 + operandBytes;
    op.nextEntry = VM_DecodedEntryOf(op.next);
    op.target = -1;
    op.local = -1;
    op.store = -1;
    if (op.next > m_size) return;  // left to the general loop, which reports it
    const uint8_t* operand = m_data + position + 4;
    uint8_t plain = kDecodedGeneral;
    switch (opcode) {
        case kOpPush:
            if (type1 == kTypeError) {
                plain = kDecodedPushInt;
                op.constant = VM_Field16(word);
            } else if (type1 == kTypeInt) {
                plain = kDecodedPushInt;
                op.constant = VM_Load<int32_t>(operand);
            } else if (type1 == kTypeDouble) {
                plain = kDecodedPushReal;
                op.constant = VM_Load<double>(operand);
            } else if (type1 == kTypeVariable) {
                const uint32_t reference = VM_Load<uint32_t>(operand);
                op.local = PlainLocal(word, reference);
                if (op.local >= 0) plain = kDecodedPushLocal;
                else if (StackIndexed(reference)) plain = kDecodedPushLocalCell, op.extra = ReferencedId(reference);
                else if ((op.local = NamedVariable(word, reference)) >= 0) plain = kDecodedPushVariable;
                op.instance = VM_Field16(word);
                if (plain == kDecodedPushVariable && (op.instance == kTargetUnqualified || op.instance == kTargetGlobal))
                    plain = BuiltinReadHandler(op.local, op.instance, &op.store);
            }
            break;
        case kOpPop:
            if (type1 == kTypeVariable) {
                const uint32_t reference = VM_Load<uint32_t>(operand);
                op.local = PlainLocal(word, reference);
                if (op.local >= 0) plain = kDecodedPopLocal;
                else if (StackIndexed(reference)) plain = kDecodedPopLocalCell, op.extra = ReferencedId(reference);
                else if ((op.local = NamedVariable(word, reference)) >= 0) plain = kDecodedPopVariable;
                op.instance = VM_Field16(word);
            }
            break;
        case kOpConv: plain = kDecodedConv; break;
        case kOpB:
        case kOpBt:
        case kOpBf: {
            // A branch out of the code is left to the general handler, which
            // reports it.
            const int64_t target = int64_t{position} + int64_t{VM_BranchOffset(word)} * 4;
            if (target < 0 || target > m_size) break;
            op.target = static_cast<int32_t>(target);
            op.branchIfTrue = opcode == kOpBt;
            plain = opcode == kOpB ? kDecodedB : kDecodedBranchIf;
            break;
        }
        case kOpRet: plain = kDecodedReturn; break;
        case kOpCall: {
            if (type1 != kTypeInt) break;
            const int32_t id = VM_Load<int32_t>(operand);
            if (id >= 0 && id < kScriptIdBase) {
                plain = kDecodedCallBuiltin;
                op.local = id;
                op.store = static_cast<int32_t>(word & 0xFFFF);
                break;
            }
            if (id < kScriptIdBase || id >= kExtensionIdBase || id == kScriptExecuteId) break;
            plain = kDecodedCallScript;
            op.local = id - kScriptIdBase;
            op.store = static_cast<int32_t>(word & 0xFFFF);
            op.extra = op.store * static_cast<int32_t>(sizeof(CTaggedValue));
            break;
        }
        default:
            if (IsArithmetic(opcode) || opcode == kOpRem || opcode == kOpAnd || opcode == kOpOr || opcode == kOpXor ||
                opcode == kOpShl || opcode == kOpShr)
                plain = kDecodedArithmetic;
            else if (IsComparison(opcode))
                plain = kDecodedCompare;
            break;
    }
    op.plain = plain;
    op.fused = plain;
    op.fusedNext = op.next;
}

void VMDecodedCode::FuseAt(int32_t position) {
    VMDecodedOp& op = m_ops[static_cast<size_t>(position / 4)];
    const auto at = [this](int32_t p) -> const VMDecodedOp& { return At(p); };
    if (op.plain == kDecodedPushArgument) {
        // "n = argument0": the slot copied into a local.
        const VMDecodedOp& second = at(op.next);
        if (second.plain == kDecodedPopLocal && VM_Type2(second.word) == kTypeVariable) {
            op.fused = kDecodedArgumentToLocal;
            op.extra = second.local;
            op.fusedNext = second.next;
        }
        return;
    }
    if (op.plain == kDecodedPushArgumentCount) {
        // "if (argument_count == 0)": the count compared with a whole constant
        // and the branch on it (the count compares with it as integers do).
        const VMDecodedOp& second = at(op.next);
        const VMDecodedOp& third = at(second.next);
        const VMDecodedOp& fourth = at(third.next);
        if ((second.plain == kDecodedPushInt || second.plain == kDecodedPushReal) && third.plain == kDecodedCompare &&
            TakesConstant(second.plain, VM_Type1(third.word)) && VM_Type2(third.word) == kTypeVariable &&
            fourth.plain == kDecodedBranchIf && IsWholeInt32(second.constant) &&
            BranchingCounts(static_cast<int32_t>(second.constant),
                            TakenOrders(VM_Opcode(third.word), fourth.branchIfTrue != 0), &op.extra, &op.store)) {
            op.fused = kDecodedArgumentCountCompareBranch;
            op.constant = second.constant;
            op.target = fourth.target;
            op.fusedNext = fourth.next;
        }
        return;
    }
    if (op.plain == kDecodedArithmetic) {
        const VMDecodedOp& second = at(op.next);
        const bool givesValue = VM_Type1(op.word) == kTypeVariable || VM_Type2(op.word) == kTypeVariable;
        if (givesValue && second.plain == kDecodedPopLocal && VM_Type2(second.word) == kTypeVariable) {
            op.fused = kDecodedArithmeticStore;
            op.store = second.local;
            op.fusedNext = second.next;
        }
        return;
    }
    if (op.plain == kDecodedPushInt || op.plain == kDecodedPushReal) {
        const VMDecodedOp& second = at(op.next);
        const uint8_t below = VM_Type2(second.word);
        const bool onInts = op.plain == kDecodedPushInt && (below == kTypeInt || below == kTypeError);
        if (second.plain == kDecodedCompare && TakesConstant(op.plain, VM_Type1(second.word)) &&
            below == kTypeVariable) {
            const VMDecodedOp& third = at(second.next);
            if (third.plain != kDecodedBranchIf) return;
            op.fused = kDecodedConstCompareBranch;
            op.takenOrders = TakenOrders(VM_Opcode(second.word), third.branchIfTrue != 0);
            op.target = third.target;
            op.fusedNext = third.next;
            return;
        }
        if (second.plain == kDecodedArithmetic && TakesConstant(op.plain, VM_Type1(second.word)) &&
            IsArithmetic(VM_Opcode(second.word)) && (below == kTypeVariable || onInts)) {
            op.fused = kDecodedConstArithmetic;
            op.opcode = VM_Opcode(second.word);
            op.branchIfTrue = onInts;  // here: integer arithmetic
            op.fusedNext = second.next;
        }
        return;
    }
    if (op.plain != kDecodedPushLocal) return;
    const VMDecodedOp& second = at(op.next);
    if (FuseAppendText(op, second)) return;
    if (second.plain == kDecodedReturn && VM_Type1(second.word) == kTypeVariable) {
        op.fused = kDecodedReturnLocal;
        op.fusedNext = second.next;
        return;
    }
    if (IsRealToInt(second)) {
        op.fused = kDecodedLocalToInt;
        op.fusedNext = second.next;
        // The flat index of a cell of two dimensions: local * stride + local,
        // by the arrays' own stride (the one the code generator uses).
        const VMDecodedOp& third = at(second.next);
        const VMDecodedOp& fourth = at(third.next);
        const VMDecodedOp& fifth = at(fourth.next);
        const VMDecodedOp& sixth = at(fifth.next);
        const VMDecodedOp& seventh = at(sixth.next);
        if (third.plain == kDecodedPushInt && third.constant == kArrayRowStride && IsIntArithmetic(fourth, kOpMul) &&
            fifth.plain == kDecodedPushLocal && IsRealToInt(sixth) && IsIntArithmetic(seventh, kOpAdd)) {
            op.fused = kDecodedLocalIndex2D;
            op.constant = third.constant;
            op.store = fifth.local;
            op.fusedNext = seventh.next;
        }
        return;
    }
    if (second.plain == kDecodedArithmetic && IsArithmetic(VM_Opcode(second.word)) &&
        VM_Type1(second.word) == kTypeVariable && VM_Type2(second.word) == kTypeVariable) {
        op.fused = kDecodedLocalArithmetic;
        op.opcode = VM_Opcode(second.word);
        op.fusedNext = second.next;
        return;
    }
    if (second.plain != kDecodedPushInt && second.plain != kDecodedPushReal) return;
    const VMDecodedOp& third = at(second.next);
    if (!TakesConstant(second.plain, VM_Type1(third.word)) || VM_Type2(third.word) != kTypeVariable) return;
    const uint8_t opcode = VM_Opcode(third.word);
    op.constant = second.constant;
    op.opcode = opcode;
    if (third.plain == kDecodedCompare) {
        const VMDecodedOp& fourth = at(third.next);
        if (fourth.plain != kDecodedBranchIf) return;
        op.fused = kDecodedLocalConstCompareBranch;
        op.takenOrders = TakenOrders(opcode, fourth.branchIfTrue != 0);
        op.target = fourth.target;
        op.fusedNext = fourth.next;
        return;
    }
    if (third.plain != kDecodedArithmetic || !IsArithmetic(opcode)) return;
    op.fused = kDecodedLocalConstArithmetic;
    op.fusedNext = third.next;
    const VMDecodedOp& fourth = at(third.next);
    if (fourth.plain == kDecodedPopLocal && VM_Type2(fourth.word) == kTypeVariable) {
        op.fused = kDecodedLocalConstArithmeticStore;
        op.store = fourth.local;
        op.fusedNext = fourth.next;
    }
}

// push.v s, push.s text, add.s.v, pop.v.v s: "s += text", which appends to
// the local's own text in place.
bool VMDecodedCode::FuseAppendText(VMDecodedOp& op, const VMDecodedOp& push) {
    if (VM_Opcode(push.word) != kOpPush || VM_Type1(push.word) != kTypeString || push.next > m_size) return false;
    const VMDecodedOp& add = At(push.next);
    const VMDecodedOp& pop = At(add.next);
    if (add.plain != kDecodedArithmetic || VM_Opcode(add.word) != kOpAdd || VM_Type1(add.word) != kTypeString ||
        VM_Type2(add.word) != kTypeVariable)
        return false;
    if (pop.plain != kDecodedPopLocal || VM_Type2(pop.word) != kTypeVariable || pop.local != op.local) return false;
    op.fused = kDecodedLocalAppendText;
    op.store = VM_Load<int32_t>(m_data + push.position + 4);
    op.fusedNext = pop.next;
    return true;
}

// push.v a, (push.v b, push constant, arithmetic), arithmetic, pop.v.v a: the
// shape of "a += b * 2" and "s += i mod 7".
void VMDecodedCode::FuseUpdateAt(int32_t position) {
    VMDecodedOp& op = m_ops[static_cast<size_t>(position / 4)];
    if (op.fused != kDecodedPushLocal) return;
    const VMDecodedOp& inner = At(op.next);
    if (inner.fused != kDecodedLocalConstArithmetic) return;
    const VMDecodedOp& outer = At(inner.fusedNext);
    const uint8_t combine = UpdateOf(outer, op.local);
    if (combine == 0) return;
    op.fused = kDecodedLocalUpdate;
    op.store = inner.local;
    op.opcode = inner.opcode;
    op.constant = inner.constant;
    op.outerOpcode = combine;
    op.fusedNext = outer.fusedNext;
}

// local = local (op) constant, then "b" back to a test of that local against
// a constant: the step of a counting loop and its test in one.
void VMDecodedCode::FuseLoopStepAt(int32_t position) {
    VMDecodedOp& op = m_ops[static_cast<size_t>(position / 4)];
    if (op.fused != kDecodedLocalConstArithmeticStore || op.store != op.local) return;
    const VMDecodedOp& jump = At(op.fusedNext);
    if (jump.fused != kDecodedB || jump.target < 0) return;
    const VMDecodedOp& test = At(jump.target);
    if (test.fused != kDecodedLocalConstCompareBranch || test.local != op.local) return;
    op.fused = kDecodedLocalStepTest;
    op.limit = test.constant;
    op.takenOrders = test.takenOrders;
    op.target = test.target;
    // fusedNext stays at the jump: Bind finds the test through it.
}

// An update of a local by another local and a constant whose second local is
// the one the loop's step just after it combines and tests ("s += i mod 7" in
// "for (i ...; i += 1)"): the step goes on with that local's entry. Two locals
// of their own: the update then leaves the stepped local as it found it.
void VMDecodedCode::FuseUpdateStepAt(int32_t position) {
    VMDecodedOp& op = m_ops[static_cast<size_t>(position / 4)];
    if (op.fused != kDecodedLocalUpdate || op.local == op.store) return;
    const VMDecodedOp& step = At(op.fusedNext);
    if (step.fused != kDecodedLocalStepTest || step.local != op.store) return;
    op.fused = kDecodedLocalUpdateStep;
}

// push.e (the local target), the flat index of a cell of two dimensions from
// two locals, and push.v or pop.v.v of that cell of a local array: a[i, j].
void VMDecodedCode::FuseLocalCellAt(int32_t position) {
    VMDecodedOp& op = m_ops[static_cast<size_t>(position / 4)];
    if (op.fused != kDecodedPushInt || VM_Type1(op.word) != kTypeError || op.constant != kLocalTarget) return;
    const VMDecodedOp& index = At(op.next);
    // (By the arrays' own stride: then the row and column are the index's two halves.)
    if (index.fused != kDecodedLocalIndex2D) return;
    const VMDecodedOp& access = At(index.fusedNext);
    uint8_t fused;
    if (access.plain == kDecodedPushLocalCell && VM_Type1(access.word) == kTypeVariable)
        fused = kDecodedLocalCellRead;
    else if (access.plain == kDecodedPopLocalCell && VM_Type1(access.word) == kTypeVariable &&
             VM_Type2(access.word) == kTypeVariable)
        fused = kDecodedLocalCellWrite;
    else
        return;
    const uint32_t reference = VM_Load<uint32_t>(m_data + access.position + 4);
    if ((reference & (kVarRefInstanceInWord | kVarRefNoIndex)) != 0) return;
    op.fused = fused;
    op.local = index.local;
    op.store = index.store;
    op.extra = static_cast<int32_t>(reference & kVarRefIdMask);
    op.fusedNext = access.next;
}

// Gives the locals the entries name the slots of the fast loop's cache, the
// most often named first; the rest have none and are looked up every time.
void VMDecodedCode::AssignLocalSlots() {
    struct Named {
        int32_t id;
        int32_t uses;
        int32_t first;  // the order of its first mention, which breaks ties
    };
    std::vector<Named> named;
    std::unordered_map<int32_t, size_t> indexOf;
    const auto forEachLocal = [](VMDecodedOp& op, auto visit) {
        const uint8_t fields = LocalFieldsOf(op.plain) | LocalFieldsOf(op.fused);
        if (fields & kLocalField) visit(op.local, op.localSlot);
        if (fields & kStoreField) visit(op.store, op.storeSlot);
        if (fields & kExtraField) visit(op.extra, op.extraSlot);
    };
    for (VMDecodedOp& op : m_ops) {
        forEachLocal(op, [&](int32_t id, uint8_t&) {
            if (id < 0) return;
            const auto [at, added] = indexOf.try_emplace(id, named.size());
            if (added) named.push_back({id, 0, static_cast<int32_t>(named.size())});
            ++named[at->second].uses;
        });
    }
    std::sort(named.begin(), named.end(), [](const Named& a, const Named& b) {
        return a.uses != b.uses ? a.uses > b.uses : a.first < b.first;
    });
    indexOf.clear();
    const size_t slots = std::min(named.size(), static_cast<size_t>(vm_fast::LocalCache::kNoSlot));
    for (size_t i = 0; i < slots; ++i) indexOf[named[i].id] = i;
    m_slotCount = static_cast<int32_t>(slots);
    for (VMDecodedOp& op : m_ops) {
        forEachLocal(op, [&indexOf](int32_t id, uint8_t& slot) {
            const auto found = indexOf.find(id);
            if (found != indexOf.end()) slot = static_cast<uint8_t>(found->second);
        });
    }
}

// Two constants applied in turn to the value below them, both on reals.
void VMDecodedCode::FuseConstArithmeticPairAt(int32_t position) {
    VMDecodedOp& op = m_ops[static_cast<size_t>(position / 4)];
    if (op.fused != kDecodedConstArithmetic || op.branchIfTrue != 0) return;
    const VMDecodedOp& second = At(op.fusedNext);
    if (second.fused != kDecodedConstArithmetic || second.branchIfTrue != 0) return;
    op.fused = kDecodedConstArithmeticTwice;
    op.outerOpcode = second.opcode;
    op.limit = second.constant;
    op.fusedNext = second.fusedNext;
}

// The runs around script calls: a local combined with a constant as the one
// argument of a call, "f(n - 1)" (the run goes on at the call's own entry),
// the return of two values combined, "return f(n - 1) + f(n - 2)", and an
// argument copied into a local that is tested next, "n = argument0; if (n < 2)"
// (the run goes on at the test's own entry).
void VMDecodedCode::FuseCallsAt(int32_t position) {
    VMDecodedOp& op = m_ops[static_cast<size_t>(position / 4)];
    if (op.fused == kDecodedArgumentToLocal) {
        const VMDecodedOp& test = At(op.fusedNext);
        if (test.fused == kDecodedLocalConstCompareBranch && test.local == op.extra)
            op.fused = kDecodedArgumentToLocalCompareBranch;
        return;
    }
    if (op.fused == kDecodedLocalConstArithmetic) {
        const VMDecodedOp& call = At(op.fusedNext);
        if (call.plain == kDecodedCallScript && call.store == 1) op.fused = kDecodedLocalConstArithmeticCall;
        return;
    }
    if (op.fused != kDecodedArithmetic || !IsArithmetic(VM_Opcode(op.word)) || VM_Type1(op.word) != kTypeVariable ||
        VM_Type2(op.word) != kTypeVariable)
        return;
    const VMDecodedOp& ret = At(op.next);
    if (ret.plain != kDecodedReturn || VM_Type1(ret.word) != kTypeVariable) return;
    op.fused = kDecodedArithmeticReturn;
    op.opcode = VM_Opcode(op.word);
    op.fusedNext = ret.next;
}

// push.v local, push constant, arithmetic, push.v another local (or the
// same), arithmetic on the two: "i * 1000 + j". The second local goes to
// `store`, its arithmetic to `outerOpcode`.
void VMDecodedCode::FuseLocalConstLocalAt(int32_t position) {
    VMDecodedOp& op = m_ops[static_cast<size_t>(position / 4)];
    if (op.fused != kDecodedLocalConstArithmetic) return;
    const VMDecodedOp& second = At(op.fusedNext);
    if (second.fused != kDecodedLocalArithmetic) return;
    op.fused = kDecodedLocalConstArithmeticLocal;
    op.store = second.local;
    op.outerOpcode = second.opcode;
    op.fusedNext = second.fusedNext;
}

// push.v s, a cell read of a local array, add/sub/mul, pop.v.v s: "s += a[i, j]".
void VMDecodedCode::FuseUpdateFromCellAt(int32_t position) {
    VMDecodedOp& op = m_ops[static_cast<size_t>(position / 4)];
    if (op.fused != kDecodedPushLocal) return;
    const VMDecodedOp& cell = At(op.next);
    if (cell.fused != kDecodedLocalCellRead) return;
    const VMDecodedOp& outer = At(cell.fusedNext);
    const uint8_t combine = UpdateOf(outer, op.local);
    if (combine == 0) return;
    op.fused = kDecodedLocalUpdateFromCell;
    op.outerOpcode = combine;
    op.fusedNext = outer.fusedNext;
}

// A cell write or an update from a cell whose column local is the one the
// loop's step just after it combines and tests: the step goes on with that
// local's entry, already found and a real (the cell's array is another local).
void VMDecodedCode::FuseCellStepAt(int32_t position) {
    VMDecodedOp& op = m_ops[static_cast<size_t>(position / 4)];
    int32_t column;
    if (op.fused == kDecodedLocalCellWrite) {
        column = op.store;
    } else if (op.fused == kDecodedLocalUpdateFromCell) {
        column = At(op.next).store;
    } else {
        return;
    }
    const VMDecodedOp& step = At(op.fusedNext);
    if (step.fused != kDecodedLocalStepTest || step.local != column) return;
    op.fused = op.fused == kDecodedLocalCellWrite ? kDecodedLocalCellWriteStep : kDecodedLocalUpdateFromCellStep;
}

const VMDecodedCode& VM_DecodeCode(VMBuffer* block, void* const* handlers) {
    if (block->decoded == nullptr || !block->decoded->Matches(*block)) {
        block->ForgetDecoded();
        block->decoded = new VMDecodedCode(*block);
    }
    block->decoded->Bind(handlers);
    return *block->decoded;
}

void VM_FreeDecodedCode(VMDecodedCode* decoded) { delete decoded; }
