// Code generation: the folded parse tree into bytecode, in one pass, with
// branch targets patched in place and the types of the values the code leaves
// on the interpreter's stack tracked at compile time.
#include "code/Bytecode.h"
#include "code/internal/CodeTokens.h"
#include "code/CompilerPhases.h"
#include "code/InterpreterWorld.h"
#include "code/VMStrings.h"
#include "code/internal/VMWriteBuffer.h"

#include <cmath>
#include <vector>

namespace {

constexpr int32_t kInitialCapacity = 16;
constexpr int32_t kCallArgumentCountMask = 0xFFFF;
// The held item of a with-statement (no value type).
constexpr uint8_t kHeldWithMarker = 0xFF;

// A branch target. Branches emitted before the target is known are remembered here and patched by
// DefineLabel, while later ones get their distance at once. `uses` counts only break statements,
// which lets With see whether it needs a separate way out.
struct CodeLabel {
    std::vector<int32_t> pendingBranches;  // offsets of branch words
    int32_t offset = 0;
    bool defined = false;
    int32_t uses = 0;  // "break" branches aimed at it
};

bool IsOperatorLogical(int32_t op) { return op == kTokLogicalAnd || op == kTokLogicalOr || op == kTokLogicalXor; }
// Holds only while the arithmetic tokens have consecutive values from kTokPlus to kTokModulo.
bool IsOperatorArithmetic(int32_t op) { return op >= kTokPlus && op <= kTokModulo; }
// The arithmetic whose result can leave the range of its integer operands.
bool IsWideningArithmetic(int32_t op) {
    return op == kTokPlus || op == kTokMinus || op == kTokTimes || op == kTokIntDivide;
}
bool IsWholeNumberType(uint8_t type) { return type == kTypeInt || type == kTypeLong; }
bool IsOperatorBitwise(int32_t op) {
    return op == kTokBitOr || op == kTokBitAnd || op == kTokBitXor || op == kTokShiftLeft || op == kTokShiftRight;
}

// Inside an expression an assignment token means a comparison, so it shares the opcode of
// equality. Logical and bitwise operators share opcodes too, and the operand types tell them
// apart. Integer division is kOpRem and the modulo is kOpMod.
uint8_t OpcodeOfBinary(int32_t op) {
    switch (op) {
        case kTokAssign:
        case kTokEqual: return kOpSeq;
        case kTokLess: return kOpSlt;
        case kTokLessEqual: return kOpSle;
        case kTokNotEqual: return kOpSne;
        case kTokGreaterEqual: return kOpSge;
        case kTokGreater: return kOpSgt;
        case kTokLogicalAnd:
        case kTokBitAnd: return kOpAnd;
        case kTokLogicalOr:
        case kTokBitOr: return kOpOr;
        case kTokLogicalXor:
        case kTokBitXor: return kOpXor;
        case kTokPlus: return kOpAdd;
        case kTokMinus: return kOpSub;
        case kTokTimes: return kOpMul;
        case kTokDivide: return kOpDiv;
        case kTokIntDivide: return kOpRem;
        case kTokModulo: return kOpMod;
        case kTokShiftLeft: return kOpShl;
        default: return kOpShr;
    }
}

// Relies on the comparison opcodes being consecutive from kOpSlt to kOpSgt.
bool IsComparison(uint8_t opcode) { return opcode >= kOpSlt && opcode <= kOpSgt; }

// Sizes by which the wider operand type is chosen.
int32_t TypeWidth(uint8_t type) {
    // A variable is the widest and so wins over the other types, and kTypeError loses to them.
    switch (type) {
        case kTypeDouble:
        case kTypeLong: return 8;
        case kTypeVariable: return 16;
        case kTypeError: return 0;
        default: return 4;
    }
}

uint8_t CompoundOperation(int32_t assignment) {
    switch (assignment) {
        case kTokAddAssign: return kOpAdd;
        case kTokSubAssign: return kOpSub;
        case kTokMulAssign: return kOpMul;
        case kTokDivAssign: return kOpDiv;
        case kTokOrAssign: return kOpOr;
        case kTokAndAssign: return kOpAnd;
        default: return kOpXor;
    }
}

// Read at each statement, so it should be set before generation starts. While it is off the line
// table stays empty.
bool g_lineTables = false;

// Walks the tree once, with Program calling Statement and Statement calling Expression. The code
// of an expression leaves one item on the interpreter's stack and records its type in m_types;
// whatever consumes the item takes the type off again. m_types and m_held exist only while
// generating and describe what the emitted code will have on its stack at that point, so an Emit
// that changes the stack must be matched by a change here, unless the item is consumed at once.
class CodeGenerator {
public:
    CodeGenerator() : m_code(new VMWriteBuffer(kInitialCapacity)), m_lines(new VMWriteBuffer(kInitialCapacity)) {}
    // Frees the buffers when they were not taken. After Take both pointers are null and nothing is
    // deleted.
    ~CodeGenerator() {
        delete m_code;
        delete m_lines;
    }

    // A root of another kind produces no code, which CodeGen_Generate answers as null bytecode.
    void Program(const CodeNode& root) {
        if (root.kind != kNodeBlock) return;
        for (int32_t i = 0; i < root.childCount; ++i) Statement(root.children[i]);
    }

    void ValueExpression(const CodeNode& node) {
        Expression(node);
        ConvertTop(kTypeVariable);
    }

    // Hands both buffers to the caller, with their size set to the bytes really written. The
    // generator has no buffers afterwards and must not emit again.
    GeneratedCode Take() {
        GeneratedCode out{m_code, m_lines};
        m_code->size = m_code->BytesWritten();
        m_lines->size = m_lines->BytesWritten();
        m_code = nullptr;
        m_lines = nullptr;
        return out;
    }

private:
    // ---- primitives
    void PushType(uint8_t type) { m_types.push_back(type); }
    // An empty list answers kTypeError, because Expression records no type for a node kind it does
    // not handle and taking from an empty vector is undefined.
    uint8_t PopType() {
        if (m_types.empty()) return kTypeError;
        const uint8_t type = m_types.back();
        m_types.pop_back();
        return type;
    }
    uint8_t SecondType() const { return m_types.size() < 2 ? uint8_t{kTypeError} : m_types[m_types.size() - 2]; }
    static bool IsRealOrVariable(uint8_t type) { return type == kTypeDouble || type == kTypeVariable; }
    uint8_t TopType() const { return m_types.empty() ? uint8_t{kTypeError} : m_types.back(); }

    void Emit(uint8_t opcode, uint8_t type1, uint8_t type2 = 0, uint32_t field = 0) {
        m_code->WriteWord(VM_Word(opcode, type1, type2, field));
    }
    void EmitInt(uint8_t opcode, int32_t value) {
        Emit(opcode, kTypeInt);
        m_code->WriteInt(value);
    }

    // The distance is counted in words from the branch's own word and kept in the low 24 bits. A
    // branch at 24 to a label at 8 gets (8 - 24) / 4 = -4, stored as 0xFFFFFC. For a label not yet
    // defined the bits stay zero until DefineLabel fills them in.
    void EmitBranch(uint8_t opcode, CodeLabel& label) {
        const int32_t at = m_code->BytesWritten();
        if (label.defined) {
            m_code->WriteWord(uint32_t{opcode} << 24 | (static_cast<uint32_t>((label.offset - at) / 4) & 0xFFFFFFu));
            return;
        }
        m_code->WriteWord(uint32_t{opcode} << 24);
        label.pendingBranches.push_back(at);
    }

    // Sets the label to the current end of the code and patches the waiting branches, keeping the
    // opcode in the top byte. A branch at 8 to a label at 20 gets the distance 3.
    void DefineLabel(CodeLabel& label) {
        label.offset = m_code->BytesWritten();
        label.defined = true;
        for (int32_t at : label.pendingBranches) {
            const uint32_t word = m_code->WordAt(at);
            m_code->SetWordAt(at, (word & 0xFF000000u) | (static_cast<uint32_t>((label.offset - at) / 4) & 0xFFFFFFu));
        }
        label.pendingBranches.clear();
    }

    // "conv.<t>.<to>" unless the top type already is `to`; the top becomes `to`.
    void ConvertTop(uint8_t to) {
        const uint8_t type = PopType();
        if (type != to) Emit(kOpConv, type, to);
        PushType(to);
    }

    // ---- expressions
    void Expression(const CodeNode& node) {
        switch (node.kind) {
            case kNodeConstant: Constant(node.constant); break;
            case kNodeCall: Call(node); break;
            case kNodeVariable: Variable(node, kOpPush, kTypeError); break;
            case kNodeConstVariable: ConstVariable(node, kOpPush, kTypeError); break;
            case kNodeUnary: Unary(node); break;
            case kNodeBinary: Binary(node); break;
            default: break;
        }
    }

    // Chooses the shortest form that keeps the value: 5 fits in the instruction word, 40000 takes
    // a 4-byte operand, 3000000000 an 8-byte integer, and 0.5 a double. A constant that is neither
    // a text nor a real is pushed as 0.
    void Constant(const CTaggedValue& value) {
        if (value.kind == KIND_STRING) {
            Emit(kOpPush, kTypeString);
            m_code->WriteInt(VMStrings_Intern(value.str));
            PushType(kTypeString);
            return;
        }
        const double v = value.kind == KIND_REAL ? value.real : 0.0;
        // A negative zero goes as a real: an integer push would lose its sign.
        const bool negativeZero = v == 0.0 && std::signbit(v);
        if (std::isfinite(v) && v == std::trunc(v) && !negativeZero) {
            if (v >= -32768.0 && v <= 32767.0) {
                // The type kTypeError marks the short form here, whose value sits in the low 16
                // bits, so -1 is stored as 0xFFFF. The item it leaves is still recorded as an
                // integer.
                Emit(kOpPush, kTypeError, 0, static_cast<uint32_t>(static_cast<int32_t>(v)) & 0xFFFFu);
                PushType(kTypeInt);
                return;
            }
            if (v >= -2147483648.0 && v < 2147483648.0) {
                EmitInt(kOpPush, static_cast<int32_t>(v));
                PushType(kTypeInt);
                return;
            }
            // The upper bound is excluded because 2^63 is a valid double but does not fit a signed
            // 64-bit integer, and converting it would be undefined.
            if (v >= -9223372036854775808.0 && v < 9223372036854775808.0) {
                Emit(kOpPush, kTypeLong);
                m_code->WriteInt64(static_cast<int64_t>(v));
                PushType(kTypeLong);
                return;
            }
        }
        Emit(kOpPush, kTypeDouble);
        m_code->WriteDouble(v);
        PushType(kTypeDouble);
    }

    // Arguments are evaluated from last to first, so the first one ends on top of the stack. Each
    // is converted to a variable, and its type is dropped at once because the call consumes it.
    // The call itself leaves one variable.
    void Call(const CodeNode& node) {
        for (int32_t i = node.childCount - 1; i >= 0; --i) {
            Expression(node.children[i]);
            ConvertTop(kTypeVariable);
            PopType();
        }
        Emit(kOpCall, kTypeInt, 0, static_cast<uint32_t>(node.childCount) & kCallArgumentCountMask);
        m_code->WriteInt(node.operand);
        PushType(kTypeVariable);
    }

    // Instance and index onto the stack (read or store of a kind-7 node).
    bool InstanceAndIndex(const CodeNode& node) {
        // The instance goes first and the index above it. Two indices are joined into one: a[2, 5]
        // is computed as 2 * kArrayIndexLimit + 5. Both types are taken off the list before
        // returning, because the push or pop that follows consumes the items.
        Expression(node.children[0]);
        ConvertTop(kTypeInt);
        const bool indexed = node.childCount > 1;
        if (node.childCount == 2) {
            Expression(node.children[1]);
            ConvertTop(kTypeInt);
        } else if (node.childCount > 2) {
            Expression(node.children[1]);
            ConvertTop(kTypeInt);
            EmitInt(kOpPush, kArrayIndexLimit);
            PushType(kTypeInt);
            Emit(kOpMul, kTypeInt, kTypeInt);
            PopType();
            Expression(node.children[2]);
            ConvertTop(kTypeInt);
            Emit(kOpAdd, kTypeInt, kTypeInt);
            PopType();
        }
        if (indexed) PopType();
        PopType();
        return indexed;
    }

    // "push.v" (opcode push) or "pop.v.<valueType>" (opcode pop) of a kind-7 node.
    void Variable(const CodeNode& node, uint8_t opcode, uint8_t valueType) {
        // The kVarRefNoIndex flag says that only the instance is on the stack. Its presence must
        // agree with what InstanceAndIndex emitted, or the instruction would take the wrong number
        // of items.
        const bool indexed = InstanceAndIndex(node);
        const uint32_t reference = (static_cast<uint32_t>(node.operand) & kVarRefIdMask) | (indexed ? 0 : kVarRefNoIndex);
        Emit(opcode, kTypeVariable, opcode == kOpPop ? valueType : 0);
        m_code->WriteInt(static_cast<int32_t>(reference));
        if (opcode == kOpPush) PushType(kTypeVariable);
    }

    // A constant instance goes into the word when it fits 16 bits, else onto the stack.
    void ConstVariable(const CodeNode& node, uint8_t opcode, uint8_t valueType) {
        // An instance id is stored relative to kInstanceIdBase and flagged, so that more ids fit
        // the 16-bit field: kInstanceIdBase + 12 becomes field 12 with kVarRefInstanceId set.
        int32_t instance = node.target;
        uint32_t reference = (static_cast<uint32_t>(node.operand) & kVarRefIdMask) | kVarRefNoIndex;
        int32_t field = instance;
        if (instance >= kInstanceIdBase) {
            field = instance - kInstanceIdBase;
            reference |= kVarRefInstanceId;
        }
        const uint8_t type2 = opcode == kOpPop ? valueType : 0;
        if (field >= -32768 && field <= 32767) {
            Emit(opcode, kTypeVariable, type2, static_cast<uint32_t>(field) & 0xFFFFu);
            m_code->WriteInt(static_cast<int32_t>(reference | kVarRefInstanceInWord));
        } else {
            // The whole id is pushed here, not the relative one, so the flag for a relative id is
            // removed from the reference.
            EmitInt(kOpPush, instance);
            Emit(opcode, kTypeVariable, type2);
            m_code->WriteInt(static_cast<int32_t>(reference & ~kVarRefInstanceId));
        }
        if (opcode == kOpPush) PushType(kTypeVariable);
    }

    // Logical and bitwise "not" share one opcode, and the operand type decides between them: a
    // boolean is inverted, an integer is complemented. The conversions therefore decide the
    // meaning of the code. An operator not listed leaves its operand as it is.
    void Unary(const CodeNode& node) {
        Expression(node.children[0]);
        uint8_t type = TopType();
        switch (node.operand) {
            case kTokLogicalNot:
                if (type == kTypeDouble || type == kTypeFloat || type == kTypeInt || type == kTypeLong ||
                    type == kTypeVariable)
                    ConvertTop(kTypeBool);
                Emit(kOpNot, TopType());
                break;
            case kTokMinus:
                // A boolean or a whole number is negated as a real: -(a < b) is
                // -1, not a boolean, and the smallest integer does not wrap.
                if (IsWholeNumberType(type) || type == kTypeBool) ConvertTop(kTypeDouble);
                Emit(kOpNeg, TopType());
                break;
            case kTokBitNot:
                // A boolean is complemented as the integer 0 or 1 (~(a < b) is -2).
                if (type == kTypeDouble || type == kTypeFloat || type == kTypeVariable || type == kTypeBool)
                    ConvertTop(kTypeInt);
                Emit(kOpNot, TopType());
                break;
            default: break;
        }
    }

    // Works on the item just evaluated. Logical operators get booleans and bitwise ones 32-bit
    // integers; arithmetic only turns a boolean into an integer. Comparisons leave their operands
    // alone.
    void ConvertOperand(int32_t op) {
        const uint8_t type = TopType();
        if (IsOperatorLogical(op)) {
            if (type != kTypeBool) ConvertTop(kTypeBool);
        } else if (IsOperatorArithmetic(op)) {
            if (type == kTypeBool) ConvertTop(kTypeInt);
        } else if (IsOperatorBitwise(op)) {
            if (type != kTypeInt) ConvertTop(kTypeInt);
        }
    }

    // The left operand is converted before the right one is evaluated, because a conversion
    // reaches only the top of the stack. Both operands are evaluated for the logical operators
    // too, as no branch skips the second.
    void Binary(const CodeNode& node) {
        Expression(node.children[0]);
        ConvertOperand(node.operand);
        Expression(node.children[1]);
        ConvertOperand(node.operand);
        // "/" always divides as reals, as the tree interpreter does.
        if (node.operand == kTokDivide && !IsRealOrVariable(TopType()) && !IsRealOrVariable(SecondType()))
            ConvertTop(kTypeDouble);
        // So do sums, differences, products and "div" of two whole-number
        // types (comparisons, bitwise results, constants): 32- or 64-bit
        // arithmetic would wrap where the language's numbers do not.
        if (IsWideningArithmetic(node.operand) && IsWholeNumberType(TopType()) && IsWholeNumberType(SecondType()))
            ConvertTop(kTypeDouble);
        // The right operand is on top, so it comes off first and gives the instruction's first
        // type. Adding two integers, say the results of two bitwise operations, has by now turned
        // the right one into a double, so right is a double, left an integer, and the result is
        // recorded as a double.
        const uint8_t right = PopType();
        const uint8_t left = PopType();
        const uint8_t opcode = OpcodeOfBinary(node.operand);
        Emit(opcode, right, left);
        if (IsComparison(opcode))
            PushType(kTypeBool);
        else if (right != kTypeVariable && left != kTypeVariable && (right == kTypeString || left == kTypeString))
            PushType(kTypeString);  // a joined or repeated text; any other use of a text stops the run
        else if (right != kTypeVariable && left != kTypeVariable && (right == kTypeDouble || left == kTypeDouble))
            PushType(kTypeDouble);  // a real with a 64-bit integer gives a real, not the integer's type
        else
            PushType(TypeWidth(right) > TypeWidth(left) ? right : left);
    }

    // The condition of a branch: a bool on the stack.
    void Condition(const CodeNode& node) {
        Expression(node);
        ConvertTop(kTypeBool);
        PopType();
    }

    // ---- statements
    struct LoopLabels {
        CodeLabel* breakLabel;
        CodeLabel* continueLabel;
        size_t continueHeld;
    };

    // A continue label expects the items held when it was installed.
    LoopLabels Install(CodeLabel* breakLabel, CodeLabel* continueLabel) {
        // Returns the labels of the enclosing statement, which must be given back to Restore when
        // the body is done. A null continue label leaves the outer one in force, so a continue
        // inside a switch reaches the loop around it.
        LoopLabels saved{m_break, m_continue, m_continueHeld};
        m_break = breakLabel;
        if (continueLabel != nullptr) {
            m_continue = continueLabel;
            m_continueHeld = m_held.size();
        }
        return saved;
    }
    void Restore(LoopLabels saved) {
        m_break = saved.breakLabel;
        m_continue = saved.continueLabel;
        m_continueHeld = saved.continueHeld;
    }

    // Items a statement keeps on the stack while its body runs: a switch's
    // value, a repeat's counter, a with-statement's marker. Code that leaves
    // the body by continue, exit or return drops those it passes, so that
    // every path reaches its target with the stack the target expects.
    void Hold(uint8_t type) { m_held.push_back(type); }
    // Ends the bookkeeping only; the code that removes the item from the stack is emitted
    // separately.
    void Release() { m_held.pop_back(); }
    void DropHeld(uint8_t type) {
        if (type == kHeldWithMarker)
            m_code->WriteWord(kPopEnvLeaveWord);  // also ends the with-statement
        else
            Emit(kOpPopz, type);
    }
    // Drops the innermost item first, as it lies on top. m_held itself stays unchanged, because
    // code after the continue or exit is generated for paths on which the items are still there.
    void DropHeldAbove(size_t depth) {
        for (size_t i = m_held.size(); i > depth; --i) DropHeld(m_held[i - 1]);
    }
    // The returned value on top goes below each held item, which is dropped.
    void DropHeldBelowValue() {
        for (size_t i = m_held.size(); i > 0; --i) {
            const uint8_t type = m_held[i - 1];
            const int32_t bytes = type == kHeldWithMarker ? 4 : VM_StackItemSize(type);
            // The field gives the size of the held item in words, for example 4 / 4 = 1 for a
            // with-statement's marker. After this step the held item is on top and can be dropped,
            // leaving the value above the next one.
            Emit(kOpPop, kTypeError, kTypeVariable, static_cast<uint32_t>(bytes / 4));
            DropHeld(type);
        }
    }

    // Statements that emit nothing leave their entry to the next one at the same offset.
    void NoteLine(int32_t sourcePosition) {
        // An entry is a code offset followed 4 bytes later by a source position. Replacing the
        // position of an entry at the same offset keeps the offsets strictly ascending, the order
        // that DebugInfo_FindLineEntry depends on. A "for" and its first statement, for example,
        // start at the same offset, and the entry ends up with the position of the inner one.
        const int32_t offset = m_code->BytesWritten();
        if (m_lastLineEntry >= 0 && static_cast<int32_t>(m_lines->WordAt(m_lastLineEntry)) == offset) {
            m_lines->SetWordAt(m_lastLineEntry + 4, static_cast<uint32_t>(sourcePosition));
            return;
        }
        m_lastLineEntry = m_lines->BytesWritten();
        m_lines->WriteInt(offset);
        m_lines->WriteInt(sourcePosition);
    }

    void Statement(const CodeNode& node) {
        if (g_lineTables && node.kind != kNodeBlock) NoteLine(node.sourcePosition);
        switch (node.kind) {
            case kNodeBlock:
                for (int32_t i = 0; i < node.childCount; ++i) Statement(node.children[i]);
                break;
            case kNodeCall:
                Call(node);
                Emit(kOpPopz, PopType());
                break;
            case kNodeAssign: Assignment(node); break;
            case kTokIf: If(node); break;
            case kTokWhile: While(node); break;
            case kTokDo: Do(node); break;
            case kTokFor: For(node); break;
            case kTokRepeat: Repeat(node); break;
            case kTokWith: With(node); break;
            case kTokSwitch: Switch(node); break;
            case kTokExit:
                DropHeldAbove(0);
                Emit(kOpExit, kTypeInt);
                break;
            case kTokBreak:
                // Nothing is dropped here. Each statement that holds an item installs its own
                // break label, and the code at that label still expects the item and removes it.
                // Outside such a statement a break emits nothing.
                if (m_break != nullptr) {
                    ++m_break->uses;
                    EmitBranch(kOpB, *m_break);
                }
                break;
            case kTokContinue:
                if (m_continue == nullptr) break;
                // In a switch inside a repeat, the counter and the switch's value are held and
                // m_continueHeld is 1, so only the switch's value is dropped and the counter
                // remains for the loop.
                DropHeldAbove(m_continueHeld);
                EmitBranch(kOpB, *m_continue);
                break;
            case kTokReturn:
                Expression(node.children[0]);
                ConvertTop(kTypeVariable);
                PopType();
                DropHeldBelowValue();
                Emit(kOpRet, kTypeVariable);
                break;
            case kTokGlobalVar:
                // Takes effect while generating: the names are declared in the world at once and
                // no code is emitted.
                for (int32_t i = 0; i < node.childCount; ++i) Interp_World().declareGlobal(node.children[i].operand);
                break;
            default: break;
        }
    }

    void Store(const CodeNode& target, uint8_t valueType) {
        if (target.kind == kNodeConstVariable)
            ConstVariable(target, kOpPop, valueType);
        else
            Variable(target, kOpPop, valueType);
    }

    void Assignment(const CodeNode& node) {
        const CodeNode& target = node.children[0];
        const CodeNode& value = node.children[1];
        if (node.operand == kTokAssign) {
            // The value is evaluated before the target's instance and index, so it lies below them
            // when the pop instruction runs.
            Expression(value);
            Store(target, PopType());
            return;
        }
        // The target is read first and becomes the left operand. Store then emits the target's
        // instance and index code a second time, so expressions in them are evaluated for the read
        // and again for the store.
        Expression(target);
        PopType();
        Expression(value);
        const uint8_t opcode = CompoundOperation(node.operand);
        uint8_t type = TopType();
        if (opcode == kOpOr || opcode == kOpAnd || opcode == kOpXor) {
            if (type != kTypeInt && type != kTypeLong) ConvertTop(kTypeInt);
        } else if (type == kTypeBool) {
            ConvertTop(kTypeInt);
        }
        type = PopType();
        // The left operand is a variable, so the result is a variable whatever the type of the
        // right one, and it is stored as such.
        Emit(opcode, type, kTypeVariable);
        Store(target, kTypeVariable);
    }

    // Without an else part the false branch lands directly behind the body. The end label then has
    // no branches waiting, and defining it does nothing.
    void If(const CodeNode& node) {
        CodeLabel elseLabel;
        CodeLabel end;
        Condition(node.children[0]);
        EmitBranch(kOpBf, elseLabel);
        Statement(node.children[1]);
        if (node.childCount > 2) {
            EmitBranch(kOpB, end);
            DefineLabel(elseLabel);
            Statement(node.children[2]);
        } else {
            DefineLabel(elseLabel);
        }
        DefineLabel(end);
    }

    // The continue label stands before the condition, so a continue tests it again.
    void While(const CodeNode& node) {
        CodeLabel end;
        CodeLabel repeat;
        const LoopLabels saved = Install(&end, &repeat);
        DefineLabel(repeat);
        Condition(node.children[0]);
        EmitBranch(kOpBf, end);
        Statement(node.children[1]);
        EmitBranch(kOpB, repeat);
        DefineLabel(end);
        Restore(saved);
    }

    void Do(const CodeNode& node) {
        CodeLabel end;
        CodeLabel repeat;
        CodeLabel next;
        const LoopLabels saved = Install(&end, &next);
        DefineLabel(repeat);
        Statement(node.children[0]);
        // A continue lands on the condition, not on the start of the body. The branch goes back
        // while the condition is false, so the loop runs until it becomes true.
        DefineLabel(next);
        Condition(node.children[1]);
        EmitBranch(kOpBf, repeat);
        DefineLabel(end);
        Restore(saved);
    }

    void For(const CodeNode& node) {
        CodeLabel end;
        CodeLabel repeat;
        CodeLabel start;
        // The first statement is generated before the labels are installed, so it lies outside the
        // loop. Child 3 is the body and child 2 the step; the step is emitted after the body, and
        // a continue lands on it.
        Statement(node.children[0]);
        const LoopLabels saved = Install(&end, &repeat);
        DefineLabel(start);
        Condition(node.children[1]);
        EmitBranch(kOpBf, end);
        Statement(node.children[3]);
        DefineLabel(repeat);
        Statement(node.children[2]);
        EmitBranch(kOpB, start);
        DefineLabel(end);
        Restore(saved);
    }

    void Repeat(const CodeNode& node) {
        CodeLabel end;
        CodeLabel repeat;
        CodeLabel next;
        Expression(node.children[0]);
        ConvertTop(kTypeInt);
        PopType();
        // The counter stays on the stack and is tested through copies, because a comparison or
        // branch consumes what it tests. A count of 0 or less skips the body.
        Emit(kOpDup, kTypeInt);
        EmitInt(kOpPush, 0);
        Emit(kOpSle, kTypeInt, kTypeInt);
        EmitBranch(kOpBt, end);
        // Held before Install, so that m_continueHeld includes the counter and a continue leaves
        // it on the stack for the subtraction.
        Hold(kTypeInt);
        const LoopLabels saved = Install(&end, &next);
        DefineLabel(repeat);
        Statement(node.children[1]);
        DefineLabel(next);
        // For repeat (3) the counter goes to 2 and 1, each sending control back, and then to 0,
        // which converts to false and ends the loop after three runs.
        EmitInt(kOpPush, 1);
        Emit(kOpSub, kTypeInt, kTypeInt);
        Emit(kOpDup, kTypeInt);
        Emit(kOpConv, kTypeInt, kTypeBool);
        EmitBranch(kOpBt, repeat);
        // A skipped loop, a break and a normal end all arrive here with the counter still on the
        // stack, so one instruction removes it for all of them.
        DefineLabel(end);
        Emit(kOpPopz, kTypeInt);
        Release();
        Restore(saved);
    }

    void With(const CodeNode& node) {
        CodeLabel end;
        CodeLabel popEnv;
        CodeLabel start;
        Expression(node.children[0]);
        ConvertTop(kTypeInt);
        PopType();
        // As in Repeat, the marker is held before Install, so a continue keeps it for the popenv
        // it jumps to.
        Hold(kHeldWithMarker);
        const LoopLabels saved = Install(&end, &popEnv);
        // The pushenv aims at the popenv, and the popenv aims back at the start of the body, which
        // lets the body run for one instance after another.
        EmitBranch(kOpPushEnv, popEnv);
        DefineLabel(start);
        Statement(node.children[1]);
        DefineLabel(popEnv);
        EmitBranch(kOpPopEnv, start);
        Release();
        Restore(saved);
        // Without a break the popenv is the only way out and no more code is needed.
        if (end.uses == 0) {
            DefineLabel(end);
            return;
        }
        CodeLabel cleanUpEnd;
        EmitBranch(kOpB, cleanUpEnd);
        DefineLabel(end);
        // A break has not passed the popenv, so the with-statement must be ended here. The normal
        // way out has already done so and jumps over this word.
        m_code->WriteWord(kPopEnvLeaveWord);
        DefineLabel(cleanUpEnd);
    }

    void Switch(const CodeNode& node) {
        CodeLabel end;
        // Only the break label is replaced. The switch's value is held above m_continueHeld, so a
        // continue from a clause drops it.
        const LoopLabels saved = Install(&end, nullptr);
        Expression(node.children[0]);
        const uint8_t valueType = PopType();
        Hold(valueType);
        std::vector<CodeLabel> clauses;
        clauses.reserve(static_cast<size_t>(node.childCount));
        for (int32_t i = 1; i < node.childCount; ++i) {
            const CodeNode& child = node.children[i];
            if (child.kind == kTokCase || child.kind == kNodeConstCase) {
                // Each comparison consumes a copy, so the value itself stays for the next test and
                // for the popz at the end.
                Emit(kOpDup, valueType);
                Expression(child.children[0]);
                Emit(kOpSeq, PopType(), valueType);
                clauses.emplace_back();
                EmitBranch(kOpBt, clauses.back());
            } else if (child.kind == kTokDefault) {
                clauses.emplace_back();
                EmitBranch(kOpB, clauses.back());
            }
        }
        EmitBranch(kOpB, end);
        // The second pass emits the statements. Labels of clauses already met are defined only
        // when a statement follows, so in "case 1: case 2: x" both labels get the offset of x. No
        // branch is put between clauses, so one runs on into the next unless it breaks.
        size_t met = 0;
        size_t defined = 0;
        for (int32_t i = 1; i < node.childCount; ++i) {
            const CodeNode& child = node.children[i];
            if (child.kind == kTokCase || child.kind == kNodeConstCase || child.kind == kTokDefault) {
                ++met;
                continue;
            }
            for (; defined < met; ++defined) DefineLabel(clauses[defined]);
            Statement(child);
        }
        // Clauses at the end without a statement still have branches waiting, which now lead to
        // the end of the switch.
        for (; defined < clauses.size(); ++defined) DefineLabel(clauses[defined]);
        DefineLabel(end);
        // Reached with the value on the stack from a break, from a switch in which nothing matched
        // and from the last clause, so it is removed once for all.
        Emit(kOpPopz, valueType);
        Release();
        Restore(saved);
    }

    VMWriteBuffer* m_code;
    VMWriteBuffer* m_lines;
    // The offset of the newest line entry, or -1 before the first one.
    int32_t m_lastLineEntry = -1;
    std::vector<uint8_t> m_types;  // grows with the expression
    CodeLabel* m_break = nullptr;
    CodeLabel* m_continue = nullptr;
    size_t m_continueHeld = 0;
    // The innermost item comes last, matching the order on the interpreter's stack. Hold and
    // Release must be paired within each statement.
    std::vector<uint8_t> m_held;
};

}  // namespace

void CodeGen_SetLineTables(bool on) { g_lineTables = on; }

GeneratedCode CodeGen_Generate(CCode*, const CodeNode& root, bool expression) {
    CodeGenerator generator;
    if (expression)
        generator.ValueExpression(root);
    else
        generator.Program(root);
    GeneratedCode out = generator.Take();
    // Empty code is answered as null bytecode, so the caller needs no test of the size. The line
    // table is returned even when it is empty, and the caller owns both buffers.
    if (out.bytecode->size == 0) {
        delete out.bytecode;
        out.bytecode = nullptr;
    }
    return out;
}
