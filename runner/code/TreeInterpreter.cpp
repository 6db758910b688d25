/*
 * Runs a compiled unit by walking its syntax tree directly. Code_ExecTree sets up one TreeRun,
 * which evaluates a single expression or runs a block of statements. Expressions write their value
 * into a slot given by the caller, while statements also return a Status that carries break,
 * continue, exit and errors outward through the recursive calls. The run shares one variable
 * scope: a with-statement switches its self and other for the time of its body, and variable
 * access and calls read them from there. Local variables are handed back when the run ends.
 */
#include "code/internal/TreeInterpreter.h"

#include "code/BuiltinFunctions.h"
#include "code/BuiltinVariableTable.h"
#include "code/Code.h"
#include "code/internal/CodeTokens.h"
#include "code/ExtensionFunctions.h"
#include "code/internal/InterpreterVariables.h"
#include "code/InterpreterWorld.h"
#include "code/Profiler.h"
#include "code/RuntimeError.h"
#include "code/Script.h"
#include "code/VMInterpreter.h"
#include "code/internal/VMLocalsPool.h"
#include "code/internal/ValueOperators.h"
#include "code/VariableList.h"
#include "code/VariableNames.h"
#include "code/VariableOptions.h"
#include "code/internal/WithStatement.h"
#include "core/NumberConversion.h"
#include "core/TaggedValue.h"

#include <cmath>
#include <cstring>
#include <string>

namespace {

// How a statement or expression ended. Anything but kNormal stops the enclosing block and travels
// outward until something handles it: loops take kBreak and kContinue, a switch takes kBreak, and
// kExit and kError go up to Code_ExecTree.
enum Status : int32_t {
    kNormal = 0,
    kError = -1,
    kExit = -2,
    kBreak = -3,
    kContinue = -4,
};

// Size of the argument array in Call; arguments beyond it are neither evaluated nor passed.
constexpr int32_t kMaxArguments = 16;

// A value released when it goes out of scope.
struct ScratchValue {
    // Starts as a real, so the destructor has a valid value to release even when an early return
    // leaves it unused.
    ScratchValue() : value(TaggedValue_Real(0.0)) {}
    ~ScratchValue() { TaggedValue_Release(&value); }
    // A copy would hold the same text pointer, and both destructors would release it.
    ScratchValue(const ScratchValue&) = delete;
    ScratchValue& operator=(const ScratchValue&) = delete;
    CTaggedValue value;
};

bool IsReal(const CTaggedValue& v) { return v.kind == KIND_REAL; }
// Truth of a condition: "if" asks for more than 0.5; the loops take the value
// in single precision and go on from 0.5.
enum class Truth { kIf, kLoop };
bool IsTrue(double v, Truth rule) {
    if (rule == Truth::kIf) return v > 0.5;
    // Exactly 0.5 is true for a loop but false for an if. Single precision also rounds a value
    // just below, such as 0.49999999, up to 0.5, which makes it true here.
    return static_cast<float>(v) >= 0.5f;
}

// The state of one execution: the scope for variables and calls, the code object for error
// positions, and the slot for the unit's result. A script called from here goes through
// Script_RunWithArgs and does not share this scope.
class TreeRun {
public:
    TreeRun(CLiveInstance* self, CLiveInstance* other, CCode* code, CTaggedValue* result)
        : m_scope{self, other, nullptr}, m_code(code), m_result(result) {}
    // The scope starts without locals, so they are released only if the run came to have some.
    ~TreeRun() {
        if (m_scope.locals != nullptr) VM_ReleaseLocals();
    }

    // The unit's result is the value the last statement that ran left: a
    // return's value, an assignment's value, a call's result.
    int32_t Program(const CodeNode& root) {
        // An empty program succeeds and leaves the result as the caller passed it.
        if (root.kind == kNodeEmptyProgram) return kNormal;
        if (root.kind != kNodeBlock) return Error(root, "This is not a program.");
        return Block(root, m_result);
    }

    // Evaluates a node into out. On any status but kNormal the content of out is not to be used,
    // though its owner still has to release it.
    int32_t Expression(const CodeNode& node, CTaggedValue* out) {
        switch (node.kind) {
            case kNodeConstant: TaggedValue_Copy(out, &node.constant); return kNormal;
            case kNodeCall: return Call(node, out);
            case kNodeVariable:
            case kNodeConstVariable: return ReadVariable(node, out);
            case kNodeUnary: {
                const int32_t status = Expression(node.children[0], out);
                if (status != kNormal) return status;
                return EvaluateUnaryOperator(m_code, node.children[0].sourcePosition, node.operand, out) ? kNormal
                                                                                                         : kError;
            }
            case kNodeBinary: {
                // The left operand is computed straight into out, which then serves the operator
                // as both left operand and result. Both sides are evaluated before the operator is
                // looked at, so logical operators do not skip their right side.
                int32_t status = Expression(node.children[0], out);
                if (status != kNormal) return status;
                ScratchValue right;
                status = Expression(node.children[1], &right.value);
                if (status != kNormal) return status;
                return EvaluateBinaryOperator(m_code, node.children[1].sourcePosition, node.operand, out, &right.value)
                           ? kNormal
                           : kError;
            }
            default: return Error(node, "(Sub-)expression expected.");
        }
    }

private:
    int32_t Error(const CodeNode& node, const char* message) { return ErrorAt(node.sourcePosition, message); }
    // Returns kError, so that a caller can report and leave in a single return statement.
    int32_t ErrorAt(int32_t position, const char* message) {
        Code_Error_FormatCompile(m_code, position, message);
        return kError;
    }

    // Clears the result before each statement, so that only the last one to run can leave a value.
    // The first status other than kNormal ends the block and is passed on unchanged.
    int32_t Block(const CodeNode& node, CTaggedValue* result) {
        for (int32_t i = 0; i < node.childCount; ++i) {
            TaggedValue_Release(result);
            const int32_t status = Statement(node.children[i], result);
            if (status != kNormal) return status;
        }
        return kNormal;
    }

    // A condition as a real; a message when it is none.
    int32_t Condition(const CodeNode& node, bool* truth, const char* message, Truth rule = Truth::kLoop) {
        ScratchValue value;
        const int32_t status = Expression(node, &value.value);
        if (status != kNormal) return status;
        // Texts and other kinds are not converted to a truth value; they end the run with the
        // caller's message.
        if (!IsReal(value.value)) return Error(node, message);
        *truth = IsTrue(value.value.real, rule);
        return kNormal;
    }

    int32_t Statement(const CodeNode& node, CTaggedValue* result) {
        // Nested statements recurse on the machine stack. Testing here turns runaway nesting into
        // an ordinary error before the next level is entered.
        if (MachineStack_NearlyFull()) return Error(node, "Stack overflow...");
        switch (node.kind) {
            case kNodeCall: return Call(node, result);
            case kNodeAssign: return Assignment(node, result);
            case kTokIf: return If(node, result);
            case kTokWhile: return While(node, result);
            case kTokDo: return Do(node, result);
            case kTokFor: return For(node, result);
            case kTokRepeat: return Repeat(node, result);
            case kTokExit: return kExit;
            case kTokBreak: return kBreak;
            case kTokContinue: return kContinue;
            case kTokReturn: {
                // Writes to the unit's own slot, not to the slot of this statement, which may be a
                // scratch value, as in the first part of a for. The kExit that follows stops all
                // enclosing blocks, so none of them clears the value again.
                const int32_t status = Expression(node.children[0], m_result);
                return status != kNormal ? kError : kExit;
            }
            case kTokWith: return With(node, result);
            case kTokSwitch: return Switch(node, result);
            case kTokCase:
            // Switch skips the labels among its own children, so a label gets here only when it
            // stands elsewhere.
            case kNodeConstCase: return Error(node, "Case statement only allowed inside switch statement.");
            case kTokDefault: return Error(node, "Default statement only allowed inside switch statement.");
            case kTokVar:
            case kNodeEmpty: return kNormal;
            case kTokGlobalVar:
                // Each child's operand is a variable id. The declaration takes effect when the
                // statement runs.
                for (int32_t i = 0; i < node.childCount; ++i) Interp_World().declareGlobal(node.children[i].operand);
                return kNormal;
            case kNodeBlock: return Block(node, result);
            default: return Error(node, "Statement expected.");
        }
    }

    int32_t If(const CodeNode& node, CTaggedValue* result) {
        bool truth = false;
        const int32_t status = Condition(node.children[0], &truth, "Expression expected", Truth::kIf);
        if (status != kNormal) return status;
        if (truth) return Statement(node.children[1], result);
        // The third child is the else branch and exists only when the source has one.
        if (node.childCount > 2) return Statement(node.children[2], result);
        return kNormal;
    }

    // A loop body's status: true when the loop goes on; `out` is the status to
    // return when it does not.
    static bool LoopGoesOn(int32_t status, int32_t* out) {
        // A continue ends only the current pass. A break becomes kNormal, so that it leaves this
        // loop but not the one around it; exit and error pass through unchanged.
        if (status == kNormal || status == kContinue) return true;
        *out = status == kBreak ? kNormal : status;
        return false;
    }

    int32_t While(const CodeNode& node, CTaggedValue* result) {
        for (;;) {
            bool truth = false;
            const int32_t status = Condition(node.children[0], &truth, "bool expression expected");
            if (status != kNormal) return status;
            if (!truth) return kNormal;
            // Drops the value of the previous pass, so the loop leaves at most the value of its
            // last pass.
            TaggedValue_Release(result);
            int32_t out = kNormal;
            if (!LoopGoesOn(Statement(node.children[1], result), &out)) return out;
        }
    }

    // The body runs before the first test, and the loop ends when the condition becomes true. A
    // continue in the body still reaches that test.
    int32_t Do(const CodeNode& node, CTaggedValue* result) {
        for (;;) {
            int32_t out = kNormal;
            if (!LoopGoesOn(Statement(node.children[0], result), &out)) return out;
            bool truth = false;
            const int32_t status = Condition(node.children[1], &truth, "bool expression expected");
            if (status != kNormal) return status;
            if (truth) return kNormal;
        }
    }

    // The children are start, condition, step and body, in that order, so the body is child 3
    // although it runs before the step.
    int32_t For(const CodeNode& node, CTaggedValue* result) {
        ScratchValue scratch;
        // Start and step write their values into the scratch slot, which keeps a counter's
        // assignment from replacing the value left by the body.
        int32_t status = Statement(node.children[0], &scratch.value);
        if (status != kNormal) return status;
        for (;;) {
            bool truth = false;
            status = Condition(node.children[1], &truth, "Expression expected");
            if (status != kNormal) return status;
            if (!truth) return kNormal;
            int32_t out = kNormal;
            if (!LoopGoesOn(Statement(node.children[3], result), &out)) return out;
            // A continue in the body also gets here; without this step the counter would stand
            // still.
            status = Statement(node.children[2], &scratch.value);
            if (status != kNormal) return status;
        }
    }

    int32_t Repeat(const CodeNode& node, CTaggedValue* result) {
        ScratchValue count;
        const int32_t status = Expression(node.children[0], &count.value);
        if (status != kNormal) return status;
        if (!IsReal(count.value)) return Error(node.children[0], "Repeat count must be a number");
        // Rounded once, to nearest with ties to even.
        const int32_t times = DoubleToInt32Round(count.value.real);
        // The count is fixed before the first pass, so changes made by the body do not alter it.
        // 2.5 gives two passes and 3.5 gives four; zero or a negative count gives none.
        for (int32_t n = 0; n < times; ++n) {
            int32_t out = kNormal;
            if (!LoopGoesOn(Statement(node.children[1], result), &out)) return out;
        }
        return kNormal;
    }

    // The target is evaluated and checked while self and other are still the outer ones. Every
    // early return lies before the walk starts, so no switched scope is left behind.
    int32_t With(const CodeNode& node, CTaggedValue* result) {
        ScratchValue target;
        int32_t status = Expression(node.children[0], &target.value);
        if (status != kNormal) return status;
        if (!IsReal(target.value)) return Error(node.children[0], "Object id expected");
        const int32_t t = DoubleToInt32Round(target.value.real);
        if (t == kTargetLocal) return Error(node, "Cannot use local in with statement.");
        if (t == kTargetGlobal) return Error(node, "Cannot use global in with statement.");
        WithWalk walk{};
        // Takes the addresses of the scope's self and other, because the walk changes them in
        // place and the body's variables and calls then follow. A count of 0 skips the body.
        const int32_t count = With_WalkStart(&walk, &m_scope.self, &m_scope.other, t);
        status = kNormal;
        // A body run once (self, other, an instance id) is no loop: a break in it
        // leaves the loop around the with-statement.
        const bool once = t == kTargetSelf || t == kTargetUnqualified || t == kTargetOther || t >= kWithInstanceIdBase;
        if (count > 0 && once) {
            status = Statement(node.children[1], result);
            // With a single pass, continue merely ends the body. A kBreak stays as it is and
            // reaches the loop outside.
            if (status == kContinue) status = kNormal;
        } else if (count > 0) {
            do {
                int32_t out = kNormal;
                if (!LoopGoesOn(Statement(node.children[1], result), &out)) {
                    // A break has already become kNormal here. The instances not yet visited are
                    // skipped.
                    status = out;
                    break;
                }
            } while (With_WalkStep(&walk, &m_scope.self));
        }
        // Must run on each way out of the body, errors and exits included, as it gets the walk
        // together with the scope's self and other that were switched.
        With_WalkStop(&walk, &m_scope.self, &m_scope.other);
        return status;
    }

    // Values of different kinds do not match, so the real 1 is not the text "1". Reals must be
    // exactly equal: 0.1 + 0.2 does not select a case of 0.3.
    static bool CaseMatches(const CTaggedValue& a, const CTaggedValue& b) {
        if (a.kind != b.kind) return false;
        if (a.kind == KIND_REAL) return a.real == b.real;
        if (a.kind == KIND_STRING) {
            // Covers two null texts as well, so after the next line strcmp gets two real pointers.
            // A null text does not match an empty one.
            if (a.str == b.str) return true;
            if (a.str == nullptr || b.str == nullptr) return false;
            return std::strcmp(a.str, b.str) == 0;
        }
        return false;
    }

    static bool IsLabel(int32_t kind) { return kind == kTokCase || kind == kNodeConstCase || kind == kTokDefault; }

    // Child 0 is the value; labels and statements follow in one flat list. The first loop looks
    // for the label to start from, the second runs the statements behind it.
    int32_t Switch(const CodeNode& node, CTaggedValue* result) {
        ScratchValue value;
        int32_t status = Expression(node.children[0], &value.value);
        if (status != kNormal) return status;
        int32_t selected = -1;
        for (int32_t i = 1; i < node.childCount && selected < 0; ++i) {
            const CodeNode& child = node.children[i];
            if (child.kind == kTokDefault) {
                // The default counts as a match where it stands, so only labels in front of it are
                // compared.
                selected = i;
            } else if (child.kind == kNodeConstCase) {
                if (CaseMatches(value.value, child.children[0].constant)) selected = i;
            } else if (child.kind == kTokCase) {
                ScratchValue label;
                // Labels are evaluated one at a time until one matches; calls in later labels do
                // not run.
                status = Expression(child.children[0], &label.value);
                if (status != kNormal) return status;
                if (CaseMatches(value.value, label.value)) selected = i;
            }
        }
        if (selected < 0) return kNormal;
        for (int32_t i = selected + 1; i < node.childCount; ++i) {
            // Labels met while running are passed over, which lets one case fall through into the
            // next.
            if (IsLabel(node.children[i].kind)) continue;
            status = Statement(node.children[i], result);
            // A break ends here, whereas a continue is returned to the loop around the switch.
            if (status == kBreak) return kNormal;
            if (status != kNormal) return status;
        }
        return kNormal;
    }

    // A script function that fails keeps its own error text, which names it.
    int32_t CallExtension(const CodeNode& node, int32_t index, int32_t argc, const CTaggedValue* arguments,
                          CTaggedValue* out) {
        TaggedValue_SetReal(out, 0.0);
        if (Extension_CallFunctionWithSelf(index, m_scope.self, m_scope.other, argc, arguments, out)) return kNormal;
        // A negative call kind means the index names no function, and only then is a message made
        // here. Other failures just set the flag.
        if (Extension_CallKindOf(index) < 0) return Error(node, "Unknown function.");
        Code_ErrorFlag = true;
        return kError;
    }

    // Evaluates the arguments from left to right, then chooses extension function, script or
    // built-in by the range of the id. The arguments stay owned by this frame and are released on
    // every return.
    int32_t Call(const CodeNode& node, CTaggedValue* out) {
        CTaggedValue arguments[kMaxArguments];
        // All slots are filled before the guard exists, because it releases all 16, even when the
        // second argument fails and the rest were not evaluated.
        for (CTaggedValue& argument : arguments) argument = TaggedValue_Real(0.0);
        struct Release {
            CTaggedValue* values;
            ~Release() {
                for (int32_t i = 0; i < kMaxArguments; ++i) TaggedValue_Release(&values[i]);
            }
        } release{arguments};
        const int32_t argc = node.childCount < kMaxArguments ? node.childCount : kMaxArguments;
        for (int32_t i = 0; i < argc; ++i) {
            const int32_t status = Expression(node.children[i], &arguments[i]);
            if (status != kNormal) return status;
        }
        int32_t id = node.operand;
        int32_t first = 0;
        // Tested before the script range, since an extension id could otherwise satisfy the
        // comparison with kScriptIdBase too.
        if (id >= kExtensionIdBase) return CallExtension(node, id - kExtensionIdBase, argc, arguments, out);
        if (id == kScriptExecuteId) {
            if (argc < 1 || !IsReal(arguments[0])) return Error(node, "Script index expected.");
            // The first argument names the script and the others move up: with arguments 7, a, b
            // the id becomes 7 + kScriptIdBase and the script gets a and b.
            id = DoubleToInt32(arguments[0].real) + kScriptIdBase;
            first = 1;
        }
        if (id >= kScriptIdBase) {
            if (MachineStack_NearlyFull()) return Error(node, "Stack overflow...");
            // Only points into the argument array above, so it is valid for the duration of this
            // call.
            const CArrayRow row{argc - first, arguments + first};
            if (!Script_RunWithArgs(id - kScriptIdBase, m_scope.self, m_scope.other, argc - first, out, &row)) {
                // The script's own error text stays; the call's position is added.
                Code_ErrorFlag = true;
                return kError;
            }
            // A script that ends without "return" gives the real 0.
            if (out->Kind() == KIND_UNDEFINED) TaggedValue_SetReal(out, 0.0);
            return kNormal;
        }
        CBuiltinFunction* row = Code_Function_Row(id);
        if (row == nullptr || row->routine == nullptr) return Error(node, "Unknown function.");
        // Gives a built-in that sets no result the value 0 instead of whatever out held before.
        TaggedValue_SetReal(out, 0.0);
        ++row->callCount;
        if (g_ProfilingNow) [[unlikely]] {
            // The section object must live across the routine call, as its scope is what gets
            // measured.
            const ProfiledSection section(kProfileBuiltin, id);
            row->routine(*out, m_scope.self, m_scope.other, argc, arguments);
            return kNormal;
        }
        row->routine(*out, m_scope.self, m_scope.other, argc, arguments);
        return kNormal;
    }

    // One array index, rounded to nearest with ties to even. The test is made
    // on the rounded real, so an infinity or a value beyond 32 bits is out of
    // range too; NaN converts to the most negative integer and so is negative.
    int32_t ArrayIndex(const CodeNode& node, double value, int32_t* cell) {
        const double rounded = std::nearbyint(value);
        // 31999.4 rounds to 31999 and is accepted, while 31999.5 rounds to 32000 and is refused.
        // At the lower end, -0.4 rounds to zero and is a valid index.
        if (rounded >= kArrayRowStride) return Error(node, "Array index >= 32000");
        *cell = DoubleToInt32(rounded);
        if (*cell < 0) return Error(node, "Negative array index");
        return kNormal;
    }

    // Target, id and flat index of a variable node.
    int32_t Resolve(const CodeNode& node, int32_t* target, int32_t* index) {
        *index = kNoIndex;
        // The target is already stored in the node and there is no index, so nothing has to be
        // evaluated.
        if (node.kind == kNodeConstVariable) {
            *target = node.target;
            return kNormal;
        }
        ScratchValue instance;
        // Child 0 gives the target; children 1 and 2, when present, are the array indexes.
        int32_t status = Expression(node.children[0], &instance.value);
        if (status != kNormal) return status;
        if (!IsReal(instance.value)) return Error(node.children[0], "Wrong type of variable index");
        *target = DoubleToInt32Round(instance.value.real);
        int32_t cells[2] = {0, 0};
        for (int32_t i = 1; i < node.childCount && i <= 2; ++i) {
            ScratchValue value;
            status = Expression(node.children[i], &value.value);
            if (status != kNormal) return status;
            if (!IsReal(value.value)) return Error(node.children[i], "Wrong type of array index");
            status = ArrayIndex(node.children[i], value.value.real, &cells[i - 1]);
            if (status != kNormal) return status;
        }
        if (node.childCount == 2) *index = cells[0];
        // Row 2, column 5 gives 2 * 32000 + 5 = 64005. Both cells are below 32000, so the largest
        // result, 1023999999, fits in 32 bits. A single index 5 is the same cell as 0, 5.
        if (node.childCount >= 3) *index = cells[0] * kArrayRowStride + cells[1];
        return kNormal;
    }

    int32_t UnknownVariable(const CodeNode& node, int32_t index) {
        std::string message = std::string("Unknown variable ") + Code_Variable_GetName(node.operand);
        // The hint about bounds is left out without an index and for index 0.
        if (index != kNoIndex && index != 0) message += " or array index out of bounds";
        return Error(node, message.c_str());
    }

    // The commonest read, a local holding a real, without the general lookup
    // (which gives the same result).
    bool ReadRealLocal(int32_t target, int32_t id, int32_t index, CTaggedValue* out) const {
        // Everything but a plain local without an index goes to the general lookup, as does a
        // local that is missing or holds no real.
        if (target != kTargetLocal || index != kNoIndex || m_scope.locals == nullptr) return false;
        const CVariableEntry* entry = m_scope.locals->Find(id);
        if (entry == nullptr || entry->value.kind != KIND_REAL) return false;
        // Both flags are reset so that a failure left by an earlier access is not taken for one of
        // this read.
        ArrayIndexError.failed = 0;
        Variable_InstanceNotFound = 0;
        TaggedValue_SetReal(out, entry->value.real);
        return true;
    }

    int32_t ReadVariable(const CodeNode& node, CTaggedValue* out) {
        int32_t target = 0;
        int32_t index = kNoIndex;
        const int32_t status = Resolve(node, &target, &index);
        if (status != kNormal) return status;
        if (ReadRealLocal(target, node.operand, index, out)) return kNormal;
        if (Interp_GetVariable(m_scope, target, node.operand, index, out) == VarAccess::kDone) return kNormal;
        // Under that option every failed read gives 0, a cell outside an array too.
        if (g_UnsetVariablesAreErrors) {
            TaggedValue_SetReal(out, 0.0);
            return kNormal;
        }
        return UnknownVariable(node, index);
    }

    static int32_t CompoundOperator(int32_t assignment) {
        switch (assignment) {
            case kTokAddAssign: return kTokPlus;
            case kTokSubAssign: return kTokMinus;
            case kTokMulAssign: return kTokTimes;
            case kTokDivAssign: return kTokDivide;
            case kTokOrAssign: return kTokBitOr;
            case kTokAndAssign: return kTokBitAnd;
            // Stands for kTokXorAssign, the compound assignment not listed above.
            default: return kTokBitXor;
        }
    }

    // Target and index are resolved before the right side is evaluated, so in a[i] = f() a change
    // of i inside f does not move the cell. They are resolved once, and a compound assignment uses
    // them for both its read and its write.
    int32_t Assignment(const CodeNode& node, CTaggedValue* result) {
        const CodeNode& variable = node.children[0];
        int32_t target = 0;
        int32_t index = kNoIndex;
        int32_t status = Resolve(variable, &target, &index);
        if (status != kNormal) return status;
        ScratchValue value;
        status = Expression(node.children[1], &value.value);
        if (status != kNormal) return status;
        if (node.operand == kTokAssign) {
            TaggedValue_Copy(result, &value.value);
        } else {
            // The old value goes into result as the left operand, and the operator leaves the new
            // value there. With x at 5, x += 3 reads 5, computes 8 and stores 8 below.
            if (Interp_GetVariable(m_scope, target, variable.operand, index, result) != VarAccess::kDone) {
                if (g_UnsetVariablesAreErrors) {
                    TaggedValue_SetReal(result, 0.0);
                    return kNormal;
                }
                return UnknownVariable(variable, index);
            }
            if (!EvaluateBinaryOperator(m_code, node.sourcePosition, CompoundOperator(node.operand), result,
                                        &value.value))
                return kError;
        }
        // Stores from result, which keeps the assigned value as the value of the statement.
        if (Interp_SetVariable(m_scope, target, variable.operand, index, result) != VarAccess::kDone)
            return Error(node, "Cannot assign to the variable");
        return kNormal;
    }

    // Not constant during a run: With changes self and other here and restores them afterwards.
    VariableScope m_scope;
    CCode* m_code;
    // Borrowed from the caller and not released by the run. Program passes it to the outermost
    // block, and return statements write to it from any depth.
    CTaggedValue* m_result;
};

}  // namespace

// Returns false only for an error. An exit, or a break or continue that no loop took, still counts
// as success.
bool Code_ExecTree(CLiveInstance* self, CLiveInstance* other, CCode* code, CTaggedValue* result) {
    // Takes the value when the caller wants none. It is declared before the run, so it outlives
    // the pointer the run keeps to it.
    ScratchValue scratch;
    if (result == nullptr) result = &scratch.value;
    TreeRun run(self, other, code, result);
    // An expression unit yields the value of its root node; other kinds must have a block or an
    // empty program as their root.
    const int32_t status =
        code->kind == kCodeExpression ? run.Expression(code->root, result) : run.Program(code->root);
    return status != kError;
}
