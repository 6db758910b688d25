// The decoded form of a block of bytecode, built once at its first run and kept
// with the block: for every word position, the handler of the fast loop, the
// position of the following instruction, the branch target and the operands
// already taken apart. Runs of instructions that hot code repeats (a local
// compared with a constant and a branch on it, a local combined with a
// constant and stored) get one fused handler each; every position also keeps
// the handler of its instruction alone, which a fused handler falls back to.
#pragma once

#include <cstdint>
#include <vector>

#include "code/Code.h"
#include "code/ScriptArguments.h"
#include "code/internal/InterpreterVariables.h"

class CCode;
struct CVariableEntry;

// The handlers of the fast loop; kDecodedGeneral runs the instruction through
// its general handler, kDecodedLeave hands the position back to the caller.
enum VMDecodedHandler : uint8_t {
    kDecodedGeneral,
    kDecodedLeave,
    kDecodedPushInt,
    kDecodedPushReal,
    kDecodedPushLocal,
    kDecodedPushVariable,  // a variable of self, other, global or an unqualified name
    kDecodedPushArgument,       // argument0 .. argument15
    kDecodedPushArgumentCount,  // argument_count
    kDecodedPushLocalCell,
    kDecodedPopLocal,
    kDecodedPopVariable,
    kDecodedPopLocalCell,
    kDecodedConv,
    kDecodedArithmetic,
    kDecodedCompare,
    kDecodedB,
    kDecodedBranchIf,
    kDecodedReturn,
    kDecodedCallScript,  // call.i of a script by its id
    // Fused runs.
    kDecodedLocalConstCompareBranch,  // push.v local, push constant, compare, bt/bf
    kDecodedLocalConstArithmetic,     // push.v local, push constant, arithmetic
    kDecodedLocalConstArithmeticStore,  // ... and pop.v.v into a local
    kDecodedLocalToInt,               // push.v local, conv.v.i
    kDecodedConstArithmetic,          // push constant, arithmetic on the value below it
    kDecodedConstArithmeticTwice,     // ... and another constant applied to the result: "(v + 1) * 2"
    kDecodedArithmeticStore,          // arithmetic, pop.v.v into a local
    kDecodedConstCompareBranch,       // push constant, compare with the value below it, bt/bf
    kDecodedLocalIndex2D,             // local, conv.v.i, push.i 32000, mul.i.i, local, conv.v.i, add.i.i
    kDecodedLocalUpdate,              // a local combined with (another local and a constant), stored back
    kDecodedLocalStepTest,            // a local combined with a constant and stored, the jump back to
                                      // the loop's test, and the test (compare with a constant, branch)
    kDecodedLocalArithmetic,          // push.v local, arithmetic on the value below it and the local
    kDecodedArgumentToLocal,          // push.v argumentN, pop.v.v into a local
    kDecodedArgumentCountCompareBranch,  // push.v argument_count, push whole constant, compare, bt/bf
    kDecodedLocalCellRead,            // push.e local target, the flat index from two locals (by the
                                      // arrays' own stride), push.v of a cell of a local array
    kDecodedLocalCellWrite,           // ... and pop.v.v into a cell of a local array
    kDecodedLocalAppendText,          // push.v local, push.s text, add.s.v, pop.v.v into that local
    kDecodedLocalUpdateFromCell,      // push.v local, a cell read of a local array, arithmetic, pop.v.v
                                      // into that local: "s += a[i, j]"
    kDecodedLocalCellWriteStep,       // a cell write whose column is the local a loop's step and test
                                      // go on with: "a[i, j] = v" in "for (j ...; j += 1)"
    kDecodedLocalUpdateFromCellStep,  // the same for "s += a[i, j]"
    kDecodedLocalConstArithmeticLocal,  // a local combined with a constant, then with another local:
                                        // "i * 1000 + j"
    kDecodedReturnLocal,              // push.v local, ret.v: "return n" from a called script
    kDecodedLocalConstArithmeticCall,  // push.v local, push constant, add or subtract, call.i of a
                                       // script of one argument: "f(n - 1)"
    kDecodedArithmeticReturn,         // arithmetic on two values, ret.v: "return f(n - 1) + f(n - 2)"
    kDecodedArgumentToLocalCompareBranch,  // an argument copied into a local, and that local compared
                                           // with a constant and branched on: "n = argument0; if (n < 2)"
    kDecodedCallBuiltin,              // call.i of a built-in by its row
    kDecodedLocalUpdateStep,          // a local updated by another local and a constant, then the step
                                      // of the loop whose local is that other one: "s += i mod 7" in
                                      // "for (i ...; i += 1)"
    kDecodedHandlerCount
};

// The handlers with a second entry that takes the real on top of the stack in a
// register from the fused run just before them (which then pushes nothing):
// the table Bind takes holds these entries after the handlers, in this order.
enum VMRealInHandler : uint8_t {
    kRealInPopLocal,
    kRealInConstArithmetic,
    kRealInConstArithmeticTwice,
    kRealInLocalArithmetic,
    kRealInLocalCellWrite,
    kRealInLocalCellWriteStep,
    kRealInHandlerCount
};
inline constexpr int32_t kDecodedTableSize = int32_t{kDecodedHandlerCount} + int32_t{kRealInHandlerCount};

struct VMDecodedOp {
    // The fast loop's handlers and the entries it goes on to, bound by the loop.
    void* fusedHandler;
    void* plainHandler;
    // The entry of the fused handler that takes the real the run before hands
    // on in a register, where it has one (null: the run before pushes it).
    void* realInHandler;
    const VMDecodedOp* nextOp;
    const VMDecodedOp* fusedNextOp;
    const VMDecodedOp* targetOp;
    int32_t position;    // of the instruction in the code
    uint32_t word;       // the instruction word
    uint8_t fused;       // the handler tried first
    uint8_t plain;       // the handler of the instruction alone
    uint8_t opcode;      // the arithmetic or comparison of a fused run
    uint8_t branchIfTrue;  // the sense of a conditional branch; of a constant applied to the
                           // value below it: set when both are 32-bit integers
    uint8_t takenOrders;   // of a fused comparison and branch: bit order+1 set where it branches
    uint8_t outerOpcode;   // of a local updated by a fused run: the arithmetic that combines; of
                           // two constants applied in turn: the second one's arithmetic
    // The slots of the fast loop's local cache for the locals that `local`,
    // `store` and `extra` name (the cache's no-slot for the rest).
    uint8_t localSlot;
    uint8_t storeSlot;
    uint8_t extraSlot;
    int32_t next;        // the position after the instruction
    int32_t fusedNext;   // the position after the fused run
    int32_t target;      // the branch target (of the instruction or the fused run)
    int32_t local;       // the local or variable a push or pop names (the first of a fused run);
                         // of a script call: the script's index
    int32_t instance;    // the instance target of a variable
    int32_t store;       // the local a fused run stores into (or reads second); of an argument
                         // read: the slot's offset in the window, in bytes; of the argument
                         // count compared with a constant: how many counts, from `extra` on
                         // (as unsigned numbers), branch; of a script call: the argument count; of a text
                         // appended to a local: the text's index in the string table
    double constant;     // the constant of a push (as a real) or of a fused run
    double limit;        // of a loop's step and test: the constant the local is compared with;
                         // of two constants applied in turn: the second
    // Of a fused comparison with a constant (of a loop's test: with `limit`):
    // the bounds that order a value without the subtraction (vm_fast::OrderBoundsOf).
    double orderBelow;
    double orderAbove;
    double orderEqual;
    int32_t extra;       // of a cell read or write: the local array; of an argument copied
                         // into a local: that local; of a script call: the bytes its
                         // arguments take on the stack; of the argument count compared
                         // with a constant: the first count that branches
    uint32_t divisor;    // the constant's magnitude when it is a whole number below 2^31 (not 0), else 0
    uint64_t divisorMagic;  // for remainders by it without a division
    const VMDecodedOp* testOp;  // of a loop's step and test: the test's own entry; of a local updated
                                // by a cell: the cell read's own entry
    // Of a script call: the called script's unit as found when g_CodeStamp was
    // `calleeStamp` (null: none with bytecode), found again once the stamp moved.
    mutable CCode* callee;
    mutable uint32_t calleeStamp;
    // Of a read or a store of an instance's own variable (self's or other's):
    // the entry last found, in the list whose stamp was `variableStamp`
    // (CVariableList::Stamp; 0, no list's, before the first). The unit's code
    // keeps it from run to run, so code that runs again on the same instance
    // (a loop, each step of one instance) finds the entry without a lookup.
    mutable CVariableEntry* variableEntry;
    mutable uint64_t variableStamp;
    // Of a read or a store of an unqualified name: whether it names a declared
    // global, as found when g_InterpGlobalDeclarations was `globalsStamp` (0,
    // no count's, before the first look).
    mutable uint32_t globalsStamp;
    mutable uint8_t declaredGlobal;
    // The entry at `next` as its distance in bytes from the first (where a
    // call's return goes on).
    uint32_t nextEntry;
    // Of a fused comparison and branch: the entry each order (below, equal,
    // above) goes on at, taken or not (bound from `takenOrders`).
    const VMDecodedOp* orderOps[3];
    // Of the first entry: VMDecodedCode::StartFor's entries by argument count
    // (a call that has the entries in hand reads them without the form).
    const VMDecodedOp* const* callStarts;
};

// The distance in bytes of the decoded entry at `position` from the first.
inline uint32_t VM_DecodedEntryOf(int32_t position) {
    return static_cast<uint32_t>(position >> 2) * static_cast<uint32_t>(sizeof(VMDecodedOp));
}

// The fields of an entry that name a local (bits: a handler's set of them).
enum VMLocalField : uint8_t { kLocalField = 1, kStoreField = 2, kExtraField = 4 };

// The local a field of an entry names, and that local's slot in the fast
// loop's cache.
inline int32_t LocalIdOf(const VMDecodedOp& op, VMLocalField field) {
    return field == kLocalField ? op.local : (field == kStoreField ? op.store : op.extra);
}
inline uint8_t LocalSlotOf(const VMDecodedOp& op, VMLocalField field) {
    return field == kLocalField ? op.localSlot : (field == kStoreField ? op.storeSlot : op.extraSlot);
}

class VMDecodedCode {
public:
    // Decodes the block's current bytes.
    explicit VMDecodedCode(const VMBuffer& block);

    // True while the block's bytes are where and as long as when this form was
    // built, under the same world.
    bool Matches(const VMBuffer& block) const {
        return block.data == m_data && block.size == m_size && m_worldGeneration == Interp_WorldGeneration();
    }
    // The same, and bound to these handlers.
    bool ReadyFor(const VMBuffer& block, void* const* handlers) const {
        return m_boundTo == handlers && Matches(block);
    }
    // One entry per word position and one for the end of the code.
    const VMDecodedOp* Ops() const { return m_ops.data(); }
    // The local cache's slots the entries name: 0 to this count less one, and
    // the no-slot.
    int32_t SlotCount() const { return m_slotCount; }
    // The entry a script call of `argc` arguments (at most
    // kScriptArgumentSlots, the count the callee sees) starts at: the first,
    // or where the code's opening test of its argument count goes for that
    // count. The count is known at the call, and the test's result never
    // changes for it (a whole count against a whole constant, under any
    // epsilon), so a call goes straight past it.
    const VMDecodedOp* StartFor(int32_t argc) const { return m_startOps[argc]; }
    // The same from the entries alone.
    static const VMDecodedOp* StartFor(const VMDecodedOp* ops, int32_t argc) { return ops->callStarts[argc]; }
    // Gives every entry the addresses of its handlers, by handler number, and
    // of the second entries after them (kDecodedTableSize in all; once).
    void Bind(void* const* handlers);

private:
    const VMDecodedOp& At(int32_t position) const;
    void DecodeAt(int32_t position);
    void FuseAt(int32_t position);
    bool FuseAppendText(VMDecodedOp& op, const VMDecodedOp& push);
    void FuseUpdateAt(int32_t position);
    void FuseLoopStepAt(int32_t position);
    void FuseUpdateStepAt(int32_t position);
    void FuseLocalCellAt(int32_t position);
    void FuseUpdateFromCellAt(int32_t position);
    void FuseCellStepAt(int32_t position);
    void FuseLocalConstLocalAt(int32_t position);
    void FuseConstArithmeticPairAt(int32_t position);
    void FuseCallsAt(int32_t position);
    void AssignLocalSlots();

    const uint8_t* m_data;
    int32_t m_size;
    uint32_t m_worldGeneration;
    int32_t m_slotCount = 0;
    std::vector<VMDecodedOp> m_ops;
    void* const* m_boundTo = nullptr;
    const VMDecodedOp* m_startOps[kScriptArgumentSlots + 1] = {};
};

// The block's decoded form, bound to the handlers: the one kept with it, built
// at the first call and again after the block was written to or moved.
const VMDecodedCode& VM_DecodeCode(VMBuffer* block, void* const* handlers);
// The same; inline where the kept form is ready (every run, and every call
// into another unit, asks).
inline const VMDecodedCode& VM_DecodedCode(VMBuffer* block, void* const* handlers) {
    const VMDecodedCode* decoded = block->decoded;
    if (decoded != nullptr && decoded->ReadyFor(*block, handlers)) [[likely]]
        return *decoded;
    return VM_DecodeCode(block, handlers);
}
// Frees a block's decoded form (the block's destructor).
void VM_FreeDecodedCode(VMDecodedCode* decoded);
