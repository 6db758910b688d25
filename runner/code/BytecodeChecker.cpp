/*
 * Proves, without running it, that a block of bytecode keeps its value stack in order on the paths
 * the walk can follow. Run starts at offset 0 with an empty stack and works through a list of
 * pending positions; Step decodes one instruction, applies its pops and pushes to a copy of the
 * stack stored for that position, and hands the result to Reach for the places where control may
 * go next. Reach stores the stack of a first arrival and demands an equal one from later arrivals,
 * so a position is stepped once and loops end. The first refusal stops the walk with its offset
 * and reason. The variable, function and string tables are consulted on the way, so a verdict
 * holds for their contents at that moment.
 */
#include "code/BytecodeChecker.h"

#include "code/BuiltinFunctions.h"
#include "code/BuiltinVariableTable.h"
#include "code/Bytecode.h"
#include "code/Code.h"
#include "code/internal/CodeTokens.h"
#include "code/RuntimeError.h"
#include "code/VMStrings.h"
#include "code/VariableNames.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <limits>
#include <vector>

namespace {

using Item = BytecodeItem;

constexpr int32_t ItemBytes(Item item) { return Bytecode_ItemBytes(item); }

// The names carry their article because the refusals put them straight into a sentence, as in
// "takes a text where the stack holds a value".
const char* ItemName(Item item) {
    switch (item) {
        case Item::kNumber4: return "a 4-byte number";
        case Item::kNumber8: return "an 8-byte number";
        case Item::kText: return "a text";
        case Item::kValue: return "a value";
        default: return "a with-statement marker";
    }
}

// The item a type field names (.e is the 32-bit integer it pushes); false for
// a type no item has.
bool ItemOfType(uint8_t type, Item* item) {
    // kTypeDebugString has no case here, so conv, dup, popz and the rest refuse it. Only
    // PushInstruction accepts it, in a case of its own before it asks for the item.
    switch (type) {
        case kTypeDouble:
        case kTypeLong: *item = Item::kNumber8; return true;
        case kTypeFloat:
        case kTypeInt:
        case kTypeBool:
        case kTypeError: *item = Item::kNumber4; return true;
        case kTypeVariable: *item = Item::kValue; return true;
        case kTypeString: *item = Item::kText; return true;
        default: return false;
    }
}

// The value stack before an instruction: a chain of items shared between the
// states of the paths (a state is its top node; -1 is the empty stack).
struct StackNode {
    Item item;
    // An index into the checker's node list. A node is appended after the one it rests on, so this
    // is smaller than the node's own index and a walk down ends at -1.
    int32_t below;
};

// Copied for each path, which costs three integers however deep the stack is. The two totals must
// change together with `top`, since SameStack and the limit tests rely on them instead of walking
// the chain.
struct StackState {
    int32_t top = -1;
    int32_t bytes = 0;
    int32_t items = 0;
};

// Stack items all paths together may push: bounds the checker's memory for
// any block (a block of 64 KB whose every instruction duplicates a deep stack
// would otherwise need gigabytes).
constexpr size_t kNodeBudget = size_t{1} << 22;

// What a word position of the code turned out to be.
enum class Word : uint8_t { kUnseen, kInstruction, kOperand };

// A word position: what it is and, once a path reached it, the stack there.
struct Slot {
    // Meaningful only once `reached` is set; it then stays the stack before the instruction,
    // because Step works on a copy.
    StackState state;
    Word word = Word::kUnseen;
    // Set when a path arrives, which is before Step marks the word as an instruction. A position
    // waiting in the pending list is therefore reached but still kUnseen.
    bool reached = false;
};

// Serves for one run: Watch, if wanted, comes before Run, and Around after it. The results pile up
// in the members and nothing resets them all for a second run.
class Checker {
public:
    // Keeps the pointer without copying the bytes, so the block must outlive the checker.
    Checker(const uint8_t* code, int32_t size) : m_code(code), m_size(size) {}

    // Keeps the stack with which the instruction at `position` goes on.
    void Watch(int32_t position) { m_watch = position; }

    // The stack before the watched instruction and after it, bottom first.
    BytecodeStackAround Around() const {
        BytecodeStackAround around;
        // A refused block gives no stacks, because its walk broke off partway. The remainder test
        // matters because the division rounds down: position 6 would otherwise answer with the
        // slot of offset 4.
        if (!m_result.accepted || m_watch < 0 || m_watch >= m_size || m_watch % 4 != 0) return around;
        const Slot& slot = m_slots[static_cast<size_t>(m_watch / 4)];
        if (!slot.reached || slot.word != Word::kInstruction) return around;
        around.known = true;
        const std::vector<int32_t> before = Chain(slot.state);
        for (const int32_t node : before) around.before.push_back(m_nodes[static_cast<size_t>(node)].item);
        // ret and exit do not go through Reach, so for them no stack after the instruction was
        // kept.
        if (!m_afterSeen) return around;
        around.goesOn = true;
        // Node indexes are compared below, not item kinds, so an item popped and pushed again
        // counts as touched. If an add finds nodes 0, 1, 2 and leaves 0, 3, one item is untouched.
        const std::vector<int32_t> after = Chain(m_after);
        for (const int32_t node : after) around.after.push_back(m_nodes[static_cast<size_t>(node)].item);
        // The items the instruction did not pop are the very same nodes.
        while (around.untouched < before.size() && around.untouched < after.size() &&
               before[around.untouched] == after[around.untouched])
            ++around.untouched;
        return around;
    }

    BytecodeCheck Run() {
        // The empty block is refused first, since the walk needs at least the slot of offset 0.
        if (m_size <= 0 || m_code == nullptr) return Refuse(0, "the code is empty");
        if (m_size % 4 != 0) return Refuse(0, "the code size %d is not a whole number of words", m_size);
        const size_t words = static_cast<size_t>(m_size / 4);
        m_slots.assign(words, Slot{});
        m_nodes.reserve(words);
        // The entry is reached from "before the code".
        if (!Reach(0, StackState{}, -1)) return m_result;
        // Reach queues a position only on its first arrival, so there are at most as many turns as
        // words. Code that no path reaches is not looked at and cannot cause a refusal.
        while (!m_pending.empty()) {
            const int32_t position = m_pending.back();
            m_pending.pop_back();
            if (!Step(position)) return m_result;
        }
        // Set only after the list has run dry; every way out before this leaves through Refuse,
        // which clears it.
        m_result.accepted = true;
        m_result.deepest = m_deepest;
        m_result.loops = m_loops;
        return m_result;
    }

private:
    // ---- results
    BytecodeCheck Refuse(int32_t offset, const char* format, ...) __attribute__((format(printf, 3, 4))) {
        // Longer texts are cut to fit. The bool methods return false right after calling this,
        // which ends the walk and keeps the first reason; going on instead would let Run accept
        // the block after all.
        char text[256];
        va_list arguments;
        va_start(arguments, format);
        std::vsnprintf(text, sizeof text, format, arguments);
        va_end(arguments);
        m_result.accepted = false;
        m_result.offset = offset;
        m_result.reason = text;
        return m_result;
    }

    // ---- the stack of one path
    bool Pop(int32_t at, StackState* state, Item expected) {
        // Checks and removes one item. The expected kind must match exactly: there is no
        // conversion between a 4-byte and an 8-byte number.
        if (state->top < 0) {
            Refuse(at, "the instruction takes %s from an empty stack", ItemName(expected));
            return false;
        }
        const StackNode node = m_nodes[static_cast<size_t>(state->top)];
        if (node.item != expected) {
            Refuse(at, "the instruction takes %s where the stack holds %s", ItemName(expected), ItemName(node.item));
            return false;
        }
        // Only this path's top moves. The node stays in the list because the stored stacks of
        // other positions may still lead through it.
        state->top = node.below;
        state->bytes -= ItemBytes(node.item);
        --state->items;
        return true;
    }

    // Adds one item on top of this path's stack. Nodes are not given back by Pop, so the budget
    // counts pushes over the whole walk, while the byte limit concerns this one stack.
    bool Push(int32_t at, StackState* state, Item item) {
        if (m_nodes.size() >= kNodeBudget) {
            Refuse(at, "the code builds more stack items than a block may (%zu)", kNodeBudget);
            return false;
        }
        m_nodes.push_back({item, state->top});
        state->top = static_cast<int32_t>(m_nodes.size() - 1);
        state->bytes += ItemBytes(item);
        ++state->items;
        if (state->bytes > kBytecodeStackLimit) {
            Refuse(at, "the value stack would grow beyond %d bytes", kBytecodeStackLimit);
            return false;
        }
        // The peak over all paths, taken at the push, so a height reached only in the middle of an
        // instruction counts too.
        if (state->bytes > m_deepest) m_deepest = state->bytes;
        return true;
    }

    // The nodes of a stack, bottom first.
    std::vector<int32_t> Chain(const StackState& state) const {
        std::vector<int32_t> nodes;
        for (int32_t node = state.top; node >= 0; node = m_nodes[static_cast<size_t>(node)].below) nodes.push_back(node);
        return {nodes.rbegin(), nodes.rend()};
    }

    // The top item of a stack that holds one.
    Item TopItem(const StackState& state) const { return m_nodes[static_cast<size_t>(state.top)].item; }

    // Compares item kinds from the top down and stops where both chains run into the same node,
    // since everything below is then shared. Two branches that each push a 4-byte number own
    // different nodes but still match.
    static bool SameStack(const std::vector<StackNode>& nodes, const StackState& a, const StackState& b) {
        if (a.bytes != b.bytes || a.items != b.items) return false;
        int32_t x = a.top;
        int32_t y = b.top;
        while (x != y) {
            if (x < 0 || y < 0) return false;
            const StackNode& p = nodes[static_cast<size_t>(x)];
            const StackNode& q = nodes[static_cast<size_t>(y)];
            if (p.item != q.item) return false;
            x = p.below;
            y = q.below;
        }
        return true;
    }

    // ---- paths
    // A path reaches `target` from the instruction at `from` with `state`.
    // Instructions reach their branch target before the next one, so that the
    // next one is checked first: the walk goes on through the code in order.
    bool Reach(int32_t target, const StackState& state, int32_t from) {
        // Only the first successor is kept. For a popenv that loops this is the branch back into
        // the body, so the stack shown still holds the with-marker.
        if (from == m_watch && m_watch >= 0 && !m_afterSeen) {
            m_after = state;
            m_afterSeen = true;
        }
        // The offset just past the last word is a legal target: falling or jumping there ends the
        // code. It has no slot, so it must be handled before the slot lookup.
        if (target == m_size) return AtEnd(from, state, true);
        if (target < 0 || target > m_size || target % 4 != 0) {
            Refuse(from, "a jump to offset %d lies outside the code", target);
            return false;
        }
        const size_t slot = static_cast<size_t>(target / 4);
        // Catches a jump into an operand that was already decoded. Step catches the opposite
        // order, where the jump came first, so a word cannot serve as both.
        if (m_slots[slot].word == Word::kOperand) {
            Refuse(from, "a jump to offset %d lands inside an instruction", target);
            return false;
        }
        // A jump to itself or backwards marks the block as looping. The entry comes from -1, so
        // reaching offset 0 at the start does not count.
        if (target <= from) m_loops = true;
        if (!m_slots[slot].reached) {
            m_slots[slot].reached = true;
            m_slots[slot].state = state;
            m_pending.push_back(target);
            return true;
        }
        // A matching stack needs no second visit, because the instruction would do the same again.
        // The byte counts in the message can be equal: two 4-byte numbers against one 8-byte
        // number differ only in their items.
        if (!SameStack(m_nodes, m_slots[slot].state, state)) {
            Refuse(from, "the paths meeting at offset %d leave different stacks (%d and %d bytes)", target,
                   m_slots[slot].state.bytes, state.bytes);
            return false;
        }
        return true;
    }

    // The code ends there. Nothing may be left: items left are never released,
    // and at the outermost level 16 bytes left are taken for a value. Only
    // the end of the code itself may leave one value, an expression's result.
    bool AtEnd(int32_t at, const StackState& state, bool mayLeaveValue) {
        // A with-marker counts as an item left over, so ret or exit inside a with-body is refused
        // unless the markers were popped first.
        if (state.items == 0) return true;
        if (mayLeaveValue && state.items == 1 && TopItem(state) == Item::kValue) return true;
        Refuse(at, "the code ends with %d items (%d bytes) left on the stack", state.items, state.bytes);
        return false;
    }

    // ---- tables
    bool CheckVariable(int32_t at, uint32_t word, uint32_t reference, bool instanceInWord) {
        // Ids below kFirstUserVariableId are rows of the built-in table; the rest, less that base,
        // must lie within the count of the variable table.
        const int32_t id = static_cast<int32_t>(reference & kVarRefIdMask);
        if (id < kFirstUserVariableId) {
            if (Variable_BuiltInRow(id) == nullptr) {
                Refuse(at, "variable %d is no built-in variable", id);
                return false;
            }
        } else if (id - kFirstUserVariableId >= Code_Variable_Count()) {
            Refuse(at, "variable %d is not in the variable table", id);
            return false;
        }
        // The word's 16-bit field is tested only when it names the instance and kVarRefInstanceId
        // is clear. An instance taken from the stack is known only at run time.
        if (!instanceInWord || (reference & kVarRefInstanceId) != 0) return true;
        // Read with its sign, so a field of 0xFFFF is -1. This is how the negative targets are
        // told from instances and objects.
        const int32_t instance = VM_Field16(word);
        if (instance < kTargetLocalOrSelf) {
            Refuse(at, "the instance %d of variable %d is no instance, object or target", instance, id);
            return false;
        }
        if (instance == kTargetLocal && id < kFirstUserVariableId) {
            Refuse(at, "the local variable %d is a built-in variable", id);
            return false;
        }
        return true;
    }

    // The index and the instance a variable reference takes from the stack.
    bool TakeAddress(int32_t at, uint32_t word, uint32_t reference, StackState* state) {
        // The index lies above the instance, so it is popped first. A reference with both takes
        // two 4-byte numbers, and one with kVarRefNoIndex and kVarRefInstanceInWord set takes
        // none.
        const bool hasIndex = (reference & kVarRefNoIndex) == 0;
        const bool instanceInWord = (reference & kVarRefInstanceInWord) != 0;
        if (!CheckVariable(at, word, reference, instanceInWord)) return false;
        if (hasIndex && !Pop(at, state, Item::kNumber4)) return false;
        if (!instanceInWord && !Pop(at, state, Item::kNumber4)) return false;
        return true;
    }

    // Scripts are loaded after the code units, so a script id is only checked
    // to be one; the call reports a script that does not exist. A name the
    // container's binding could not resolve is bound as "no callable", which
    // the call reports too when it is reached.
    bool CheckCall(int32_t at, int32_t id, int32_t argc) {
        // Must stay ahead of the range tests, which could refuse this id as belonging to no table.
        if (id == kNoCallableId) return true;
        if (id >= kScriptIdBase && id < kScriptExecuteId) return true;
        if (id == kScriptExecuteId) {
            // The first argument says which script to run, so a call with none has nothing to
            // execute.
            if (argc >= 1) return true;
            Refuse(at, "script_execute is called without the script");
            return false;
        }
        if (id >= 0 && id < kScriptIdBase) {
            const CBuiltinFunction* row = Code_Function_Row(id);
            if (row == nullptr || row->routine == nullptr) {
                Refuse(at, "function %d is not in the function table", id);
                return false;
            }
        } else if (id < kExtensionIdBase) {
            // What is left below kExtensionIdBase after the earlier tests belongs to no range of
            // callables.
            Refuse(at, "function %d is not in the function table", id);
            return false;
        }
        // Reached by built-in functions and by ids from kExtensionIdBase up. Script calls have
        // returned above, so their argument count is not checked.
        if (!Code_Function_AcceptsArgCount(id, argc)) {
            Refuse(at, "function %d does not take %d arguments", id, argc);
            return false;
        }
        return true;
    }

    // ---- instructions
    template <class T>
    T Operand(int32_t position) const {
        // Copied bytewise because the block is only a byte pointer with no promised alignment.
        // Step has already made sure that the operand the type calls for lies inside the code.
        T value;
        std::memcpy(&value, m_code + position + 4, sizeof value);
        return value;
    }

    bool Type(int32_t at, uint8_t type, Item* item) {
        if (ItemOfType(type, item)) return true;
        Refuse(at, "the instruction names the type %d, which no stack item has", type);
        return false;
    }

    // Checks one instruction. Reach has validated the position, so the word itself can be read;
    // the operand's extent is tested here before any handler reads it.
    bool Step(int32_t at) {
        const uint32_t word = Load(at);
        const uint8_t opcode = VM_Opcode(word);
        // The first type field sets the operand's length. A push of a double at offset 8 goes on
        // at 8 + 4 + 8 = 20, and words 3 and 4 become its operand.
        const int32_t next =
            at + 4 + ((opcode & kOpcodeHasOperand) != 0 ? VM_TypeSize(VM_Type1(word)) : 0);
        if (next > m_size) {
            Refuse(at, "the instruction's operand runs past the end of the code");
            return false;
        }
        for (int32_t p = at + 4; p < next; p += 4) {
            const size_t slot = static_cast<size_t>(p / 4);
            // Asks `reached` and not `word`, since a jump target still waiting in the list has not
            // been marked as an instruction yet.
            if (m_slots[slot].reached) {
                Refuse(at, "the instruction's operand is an instruction of another path (offset %d)", p);
                return false;
            }
            m_slots[slot].word = Word::kOperand;
        }
        m_slots[static_cast<size_t>(at / 4)].word = Word::kInstruction;
        StackState state = m_slots[static_cast<size_t>(at / 4)].state;
        switch (opcode) {
            case kOpPush: return PushInstruction(at, word, next, state);
            case kOpPop: return PopInstruction(at, word, next, state);
            case kOpPopz: {
                Item item;
                return Type(at, VM_Type1(word), &item) && Pop(at, &state, item) && Reach(next, state, at);
            }
            case kOpDup: return DupInstruction(at, word, next, state);
            case kOpConv: return ConvInstruction(at, word, next, state);
            case kOpNeg:
            case kOpNot: return UnaryInstruction(at, word, next, state);
            case kOpSlt:
            case kOpSle:
            case kOpSeq:
            case kOpSne:
            case kOpSge:
            case kOpSgt: return CompareInstruction(at, word, next, state);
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
            case kOpShr: return ArithmeticInstruction(at, word, next, state);
            // No fall-through: what follows an unconditional branch is checked only if another
            // path leads there.
            case kOpB: return Reach(BranchTarget(at, word), state, at);
            case kOpBt:
            case kOpBf:
                // Both ways go on with the condition already taken off, so the two sides start
                // from the same stack.
                return Pop(at, &state, Item::kNumber4) && Reach(BranchTarget(at, word), state, at) &&
                       Reach(next, state, at);
            case kOpRet:
                if (VM_Type1(word) != kTypeVariable) {
                    Refuse(at, "ret must return a value (.v)");
                    return false;
                }
                if (!Pop(at, &state, Item::kValue)) return false;
                return AtEnd(at, state, false);
            case kOpExit: return AtEnd(at, state, false);
            // The instance number is replaced by a marker on both ways, also on the branch that
            // skips the body. The code branched to must therefore still take the marker off, as
            // popenv does.
            case kOpPushEnv:
                return Pop(at, &state, Item::kNumber4) && Push(at, &state, Item::kWithMarker) &&
                       Reach(BranchTarget(at, word), state, at) && Reach(next, state, at);
            case kOpPopEnv: {
                // Kept before the pop because the two ways differ: the branch back to the body
                // still has the marker, while the next instruction runs without it.
                const StackState inside = state;
                if (!Pop(at, &state, Item::kWithMarker)) return false;
                // The marker overlaps the branch offset, and only its upper eight bits are
                // compared. Offsets from -1048576 to -983041 words thus read as leaving, and then
                // no branch is followed.
                const bool leaving = (word & 0x00FF0000u) == (kPopEnvLeaveWord & 0x00FF0000u);
                if (!leaving && !Reach(BranchTarget(at, word), inside, at)) return false;
                return Reach(next, state, at);
            }
            case kOpCall: return CallInstruction(at, word, next, state);
            case kOpBreak: {
                // Taken without sign, unlike VM_Field16, so that 0xFFFF is 65535 and equals
                // kBreakCheckIndex; as -1 it would not match.
                const int32_t code = static_cast<int32_t>(word & 0xFFFF);
                if (code == kBreakCheckIndex) {
                    // The index stays on the stack; the pair only demands that a 4-byte number is
                    // on top.
                    if (!Pop(at, &state, Item::kNumber4) || !Push(at, &state, Item::kNumber4)) return false;
                } else if (code != kBreakDebugger) {
                    Refuse(at, "break %d is no break code", code);
                    return false;
                }
                return Reach(next, state, at);
            }
            default: Refuse(at, "unknown instruction %02x", opcode); return false;
        }
    }

    uint32_t Load(int32_t at) const {
        uint32_t word;
        std::memcpy(&word, m_code + at, sizeof word);
        return word;
    }

    static int32_t BranchTarget(int32_t at, uint32_t word) {
        // Counted from the branch word itself, not from the one after it: an offset of -3 at
        // position 20 leads to 8. The sum is made in 64 bits so that it cannot wrap around into a
        // valid position.
        const int64_t target = int64_t{at} + int64_t{VM_BranchOffset(word)} * 4;
        // Anything outside the code is refused as the same -1.
        return target < 0 || target > std::numeric_limits<int32_t>::max() ? -1 : static_cast<int32_t>(target);
    }

    bool PushInstruction(int32_t at, uint32_t word, int32_t next, StackState state) {
        const uint8_t type = VM_Type1(word);
        switch (type) {
            case kTypeString:
                if (!TextInTable(at, VMStrings_Count(), "string")) return false;
                return Push(at, &state, Item::kText) && Reach(next, state, at);
            // The address comes off before the value goes on, so a reference with index and
            // instance on the stack replaces two numbers by one value.
            case kTypeVariable:
                return TakeAddress(at, word, Operand<uint32_t>(at), &state) && Push(at, &state, Item::kValue) &&
                       Reach(next, state, at);
            // Watch strings have a table of their own with its own count, but on the stack they
            // are ordinary texts.
            case kTypeDebugString:
                if (!TextInTable(at, VMStrings_WatchCount(), "watch string")) return false;
                return Push(at, &state, Item::kText) && Reach(next, state, at);
            default: {
                Item item;
                return Type(at, type, &item) && Push(at, &state, item) && Reach(next, state, at);
            }
        }
    }

    // The push at `at` names an entry of a string table of `count` entries.
    bool TextInTable(int32_t at, int32_t count, const char* table) {
        // Signed, so an operand with the top bit set is negative and refused rather than taken as
        // a huge index.
        const int32_t index = Operand<int32_t>(at);
        if (index >= 0 && index < count) return true;
        Refuse(at, "%s %d is not in the %s table", table, index, table);
        return false;
    }

    // Stores the top of the stack in a variable, or rotates the stack. The first type field picks
    // the form and the second names the kind of item that is stored or moved.
    bool PopInstruction(int32_t at, uint32_t word, int32_t next, StackState state) {
        const uint8_t type1 = VM_Type1(word);
        Item value;
        if (!Type(at, VM_Type2(word), &value)) return false;
        if (type1 == kTypeError) return Rotate(at, word, next, state, value);
        // The two forms differ only in order: pop.v finds the address above the value, pop.i the
        // value above the address. The order of the calls is the order of the pops, so they must
        // not be swapped.
        if (type1 == kTypeVariable) {
            if (!TakeAddress(at, word, Operand<uint32_t>(at), &state) || !Pop(at, &state, value)) return false;
        } else if (type1 == kTypeInt) {
            if (!Pop(at, &state, value) || !TakeAddress(at, word, Operand<uint32_t>(at), &state)) return false;
        } else {
            Refuse(at, "pop with the type %d", type1);
            return false;
        }
        return Reach(next, state, at);
    }

    // pop.e: the top item moves below the items of the word's distance.
    bool Rotate(int32_t at, uint32_t word, int32_t next, StackState state, Item moved) {
        // The low byte is signed and counts words: 2 means 8 bytes, while 0x80 and above turn
        // negative and, like 0, leave the stack as it is.
        const int32_t distance = static_cast<int8_t>(word & 0xFF) * 4;
        if (distance <= 0) return Reach(next, state, at);
        if (!Pop(at, &state, moved)) return false;
        std::vector<Item> passed;
        int32_t bytes = 0;
        while (bytes < distance) {
            if (state.top < 0) {
                Refuse(at, "the stack rotation reaches below the stack");
                return false;
            }
            const Item item = m_nodes[static_cast<size_t>(state.top)].item;
            passed.push_back(item);
            bytes += ItemBytes(item);
            // Cannot fail, as the item was read from the top just before; hence the ignored
            // result.
            Pop(at, &state, item);
        }
        // The distance must end on an item boundary: 4 bytes over an 8-byte number would cut it in
        // half.
        if (bytes != distance) {
            Refuse(at, "the stack rotation by %d bytes splits an item", distance);
            return false;
        }
        if (!Push(at, &state, moved)) return false;
        // The items were collected top first, so they go back in reverse. With A, B, C, M from the
        // bottom and B and C of 4 bytes, a distance of 8 gives A, M, B, C.
        for (auto item = passed.rbegin(); item != passed.rend(); ++item)
            if (!Push(at, &state, *item)) return false;
        return Reach(next, state, at);
    }

    bool DupInstruction(int32_t at, uint32_t word, int32_t next, StackState state) {
        Item item;
        if (!Type(at, VM_Type1(word), &item)) return false;
        // The field holds the count less one, so 0 copies once and 0xFFFF asks for 65536.
        const int32_t count = static_cast<int32_t>(word & 0xFFFF) + 1;
        // Tested before any push, so a dup that cannot fit uses up none of the node budget.
        if (int64_t{count} * ItemBytes(item) + state.bytes > kBytecodeStackLimit) {
            Refuse(at, "the value stack would grow beyond %d bytes", kBytecodeStackLimit);
            return false;
        }
        // The count means copies of one item here, but a block size for numbers. When the top does
        // not fit, the Pop below is called only to word the refusal, since it is bound to fail.
        if (item == Item::kText || item == Item::kValue) {
            // The top item, `count` more times.
            if (state.items < 1 || TopItem(state) != item) return Pop(at, &state, item);
            for (int32_t n = 0; n < count; ++n)
                if (!Push(at, &state, item)) return false;
            return Reach(next, state, at);
        }
        // The top `count` numbers as one block.
        if (count > state.items) {
            Refuse(at, "dup of %d items where the stack holds %d", count, state.items);
            return false;
        }
        // The whole block must be of one kind. Its copy is then simply `count` more of that item:
        // a count of 2 on two 4-byte numbers leaves four.
        int32_t node = state.top;
        for (int32_t n = 0; n < count; ++n, node = m_nodes[static_cast<size_t>(node)].below) {
            const Item held = m_nodes[static_cast<size_t>(node)].item;
            if (held != item) {
                Refuse(at, "dup of %s where the stack holds %s", ItemName(item), ItemName(held));
                return false;
            }
        }
        for (int32_t n = 0; n < count; ++n)
            if (!Push(at, &state, item)) return false;
        return Reach(next, state, at);
    }

    // Replaces the top item by one of another type; the first field is the source and the second
    // the target.
    bool ConvInstruction(int32_t at, uint32_t word, int32_t next, StackState state) {
        const uint8_t from = VM_Type1(word);
        const uint8_t to = VM_Type2(word);
        Item source;
        Item result;
        if (!Type(at, from, &source)) return false;
        // The .e type is allowed as a source, since a push can leave it, but not as a target.
        if (to == kTypeError || !ItemOfType(to, &result)) {
            Refuse(at, "conversion to the type %d", to);
            return false;
        }
        return Pop(at, &state, source) && Push(at, &state, result) && Reach(next, state, at);
    }

    // The item an operation leaves: a value when an operand is one, else by
    // the wider number (a float operand is computed as a double).
    static Item NumberResult(uint8_t a, uint8_t b) {
        const auto wide = [](uint8_t type) { return type == kTypeDouble || type == kTypeFloat || type == kTypeLong; };
        return wide(a) || wide(b) ? Item::kNumber8 : Item::kNumber4;
    }

    // The first type field belongs to the right operand, which was pushed last and so comes off
    // first.
    bool ArithmeticInstruction(int32_t at, uint32_t word, int32_t next, StackState state) {
        const uint8_t typeB = VM_Type1(word);
        const uint8_t typeA = VM_Type2(word);
        Item b;
        Item a;
        if (!Type(at, typeB, &b) || !Type(at, typeA, &a)) return false;
        Item result;
        // A value outranks a text, so this test has to come first: a value with a string leaves a
        // value.
        if (typeA == kTypeVariable || typeB == kTypeVariable) {
            result = Item::kValue;
        } else if (typeA == kTypeString || typeB == kTypeString) {
            // A joined or repeated text; any other use of a text stops the run
            // with its error, so what would follow does not matter.
            result = Item::kText;
        } else {
            result = NumberResult(typeA, typeB);
        }
        return Pop(at, &state, b) && Pop(at, &state, a) && Push(at, &state, result) && Reach(next, state, at);
    }

    // The result may be wider than the operand: a float goes in with 4 bytes and comes out as an
    // 8-byte number.
    bool UnaryInstruction(int32_t at, uint32_t word, int32_t next, StackState state) {
        const uint8_t type = VM_Type1(word);
        Item item;
        if (!Type(at, type, &item)) return false;
        // A text stops the run with its error; what would follow is a text.
        const Item result = type == kTypeVariable ? Item::kValue
                            : type == kTypeString ? Item::kText
                                                  : NumberResult(type, type);
        return Pop(at, &state, item) && Push(at, &state, result) && Reach(next, state, at);
    }

    // Whatever the operands, the outcome is a 4-byte number, which bt and bf take without a
    // conversion.
    bool CompareInstruction(int32_t at, uint32_t word, int32_t next, StackState state) {
        const uint8_t typeB = VM_Type1(word);
        const uint8_t typeA = VM_Type2(word);
        Item b;
        Item a;
        if (!Type(at, typeB, &b) || !Type(at, typeA, &a)) return false;
        return Pop(at, &state, b) && Pop(at, &state, a) && Push(at, &state, Item::kNumber4) &&
               Reach(next, state, at);
    }

    // The number of arguments is in the low 16 bits of the word and the callable's id in the
    // operand.
    bool CallInstruction(int32_t at, uint32_t word, int32_t next, StackState state) {
        if (VM_Type1(word) != kTypeInt) {
            Refuse(at, "call with the type %d", VM_Type1(word));
            return false;
        }
        const int32_t id = Operand<int32_t>(at);
        const int32_t argc = static_cast<int32_t>(word & 0xFFFF);
        if (!CheckCall(at, id, argc)) return false;
        if (argc > state.items) {
            Refuse(at, "a call with %d arguments where the stack holds %d items", argc, state.items);
            return false;
        }
        // Arguments must already be values; a plain number has to be converted to .v before the
        // call.
        for (int32_t n = 0; n < argc; ++n)
            if (!Pop(at, &state, Item::kValue)) return false;
        // Scripts and functions alike leave one result, so code that has no use for it must pop it
        // or its stacks will not match later.
        return Push(at, &state, Item::kValue) && Reach(next, state, at);
    }

    const uint8_t* m_code;
    int32_t m_size;
    std::vector<Slot> m_slots;  // one per word position
    // Grows only. Stacks refer to nodes by index, not by pointer, because growth may move the
    // list.
    std::vector<StackNode> m_nodes;
    // Positions reached but not yet stepped, taken from the back.
    std::vector<int32_t> m_pending;
    int32_t m_deepest = 0;
    bool m_loops = false;
    BytecodeCheck m_result;
    // -1 watches nothing; Reach tests for it because the entry's `from` is -1 as well.
    int32_t m_watch = -1;
    // Valid only while m_afterSeen is true.
    StackState m_after;
    bool m_afterSeen = false;
};

}  // namespace

// The tables the code refers to must be filled before this is called, or good references are
// refused.
BytecodeCheck Bytecode_Check(const uint8_t* code, int32_t size) { return Checker(code, size).Run(); }

// Runs the full check again for a single position. The verdict of Run can be dropped because
// Around asks for it itself.
BytecodeStackAround Bytecode_StackAround(const uint8_t* code, int32_t size, int32_t position) {
    Checker checker(code, size);
    checker.Watch(position);
    checker.Run();
    return checker.Around();
}

// A unit that is null or has no bytecode passes, as there is nothing to check. On false the unit
// has lost its bytecode, so callers must not hold on to that pointer across this call.
bool Bytecode_CheckUnit(CCode* code, BytecodeRefusal refusal) {
    if (code == nullptr || !code->HasBytecode()) return true;
    const BytecodeCheck check = Bytecode_Check(code->bytecode->data, code->bytecode->size);
    if (check.accepted) return true;
    char message[512];
    std::snprintf(message, sizeof message, "The bytecode of %s is damaged and will not run: offset %d: %s",
                  code->name != nullptr ? code->name : "<unknown>", check.offset, check.reason.c_str());
    // The caller chooses how the refusal is told; the bytecode is discarded either way.
    if (refusal == BytecodeRefusal::kCompileError)
        Code_Error_FormatCompile(code, 0, message);
    else
        Code_Error_Report(message, false);
    delete code->bytecode;
    // Cleared at once so that the unit does not keep a pointer to freed memory.
    code->bytecode = nullptr;
    Code_Touch();
    return false;
}
