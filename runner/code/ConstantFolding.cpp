// Phase 4 of the compiler: operators on constants are evaluated now, known
// instances are folded into variable nodes, names declared with "var" become
// locals, and case labels with constant values are marked.
#include "code/internal/CodeTokens.h"
#include "code/CompilerPhases.h"
#include "code/RuntimeError.h"
#include "code/internal/ValueOperators.h"
#include "core/NumberConversion.h"

#include <algorithm>

namespace {

// Walks the tree once from the leaves up, rewriting nodes in place. The list of locals fills
// during the walk, so a "var" affects the variable nodes visited after it and is not undone when a
// block ends.
class Folder {
public:
    explicit Folder(CCode* code) : m_code(code) {}

    void Fold(CodeNode* node) {
        // Children go first so that results travel upwards: in 1 + 2 * 3 the product becomes 6,
        // and then the sum has two constants and becomes 7. An error in a child ends the walk
        // before this node is touched.
        for (int32_t i = 0; i < node->childCount; ++i) {
            Fold(&node->children[i]);
            if (Code_ErrorFlag) return;
        }
        switch (node->kind) {
            case kTokVar: AddLocals(node); break;
            case kNodeVariable: FoldVariable(node); break;
            case kNodeUnary: FoldUnary(node); break;
            case kNodeBinary: FoldBinary(node); break;
            case kTokCase:
                // The label was folded just before, so a computed label such as 1 + 2 counts as
                // constant too.
                if (node->childCount > 0 && node->children[0].kind == kNodeConstant) node->kind = kNodeConstCase;
                break;
            default: break;
        }
    }

private:
    void AddLocals(const CodeNode* node) {
        for (int32_t i = 0; i < node->childCount; ++i) m_locals.push_back(node->children[i].operand);
    }

    bool IsLocal(int32_t id) const { return std::find(m_locals.begin(), m_locals.end(), id) != m_locals.end(); }

    static bool IsConstant(const CodeNode& node) { return node.kind == kNodeConstant; }

    void FoldVariable(CodeNode* node) {
        if (node->childCount < 1 || !IsConstant(node->children[0])) return;
        CodeNode& instance = node->children[0];
        // An unqualified name declared earlier is redirected to the local target. This comes
        // before the child count test, so variable nodes with further children get it as well.
        if (instance.constant.kind == KIND_REAL && instance.constant.real == static_cast<double>(kTargetUnqualified) && IsLocal(node->operand))
            instance.constant.real = static_cast<double>(kTargetLocal);
        if (node->childCount != 1) return;
        if (instance.constant.kind != KIND_REAL) {
            Code_Error_FormatCompile(m_code, instance.sourcePosition, "Left hand side must be a real value.");
            return;
        }
        // Read out before the tree is freed, because instance refers to a child that goes with it.
        const int32_t target = DoubleToInt32Round(instance.constant.real);
        Code_FreeTree(node, false);
        node->kind = kNodeConstVariable;
        node->target = target;
    }

    // The node becomes a constant holding `value` (taken over); its children go.
    static void BecomeConstant(CodeNode* node, CTaggedValue value) {
        // The value must be the caller's own copy: the children it came from are freed here,
        // before it is stored.
        Code_FreeTree(node, false);
        TaggedValue_Release(&node->constant);
        node->kind = kNodeConstant;
        node->constant = value;
    }

    void FoldUnary(CodeNode* node) {
        if (node->childCount != 1 || !IsConstant(node->children[0])) return;
        // Saved now, since the child holding the position is gone by the time the operator is
        // evaluated.
        const int32_t position = node->children[0].sourcePosition;
        CTaggedValue value{};
        TaggedValue_CopyInto(&value, &node->children[0].constant);
        BecomeConstant(node, value);
        EvaluateUnaryOperator(m_code, position, node->operand, &node->constant);
    }

    void FoldBinary(CodeNode* node) {
        if (node->childCount != 2 || !IsConstant(node->children[0]) || !IsConstant(node->children[1])) return;
        CTaggedValue value{};
        TaggedValue_CopyInto(&value, &node->children[0].constant);
        // The result is built in a copy of the left operand, so a failed evaluation leaves the
        // node and both children as they were.
        if (!EvaluateBinaryOperator(m_code, node->children[1].sourcePosition, node->operand, &value,
                                    &node->children[1].constant)) {
            TaggedValue_Release(&value);
            return;
        }
        BecomeConstant(node, value);
    }

    CCode* m_code;
    std::vector<int32_t> m_locals;  // grows with every "var" name
};

}  // namespace

bool Code_FoldConstants(CCode* code, CodeNode* root) {
    // Cleared first, so that the answer reflects this pass and not an error left from before.
    Code_ErrorFlag = false;
    Folder(code).Fold(root);
    return !Code_ErrorFlag;
}
