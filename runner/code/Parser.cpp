// Phase 3 of the compiler: a recursive-descent parser over the resolved tokens
// that builds the code unit's parse tree.
#include "code/BuiltinFunctions.h"
#include "code/internal/CodeTokens.h"
#include "code/CompilerPhases.h"
#include "code/RuntimeError.h"
#include "code/VariableNames.h"
#include "core/MemoryManager.h"

#include <cstring>
#include <string>

namespace {

// Turns a resolved token list into a tree of CodeNode. The entry points at the end clear the error
// flag, reset the root and run a Parser; Program goes through Statement, which picks a method by
// token kind, and expressions descend one precedence level per method to Primary. Parsing methods
// take the index of their first token and return the index at which to continue. Children are
// collected in vectors and moved into their node by Finish, also after an error, so the root owns
// the partial tree. Token and node kinds share one numbering.
constexpr int32_t kMaxCallArguments = 16;
constexpr int32_t kMaxArrayDimensions = 2;
constexpr double kUnqualifiedInstance = -6.0;

CodeNode EmptyNode(int32_t position) {
    CodeNode node{};
    node.kind = kNodeEmpty;
    // The constant is a valid real even in nodes that do not use it, so copying or releasing any
    // node's constant works without looking at its kind.
    node.constant = TaggedValue_Real(0.0);
    node.sourcePosition = position;
    return node;
}

CodeNode ConstantNode(const CTaggedValue& value, int32_t position) {
    CodeNode node = EmptyNode(position);
    node.kind = kNodeConstant;
    TaggedValue_CopyInto(&node.constant, &value);
    return node;
}

// Frees what a node under construction owns.
void Discard(CodeNode& node) {
    Code_FreeTree(&node, false);
    TaggedValue_Release(&node.constant);
}

class Parser {
public:
    Parser(CCode* code, const ResolvedTokenList& tokens) : m_code(code), m_tokens(tokens) {}

    void Program(CodeNode* root) {
        if (Kind(0) == kTokEnd) {
            root->kind = kNodeEmptyProgram;
            return;
        }
        // A program that opens with a brace is that single block: its closing brace must be
        // followed by the end token, and code after it is an error.
        if (Kind(0) == kTokBlockBegin) {
            const int32_t next = Block(0, root);
            if (!Failed() && Kind(next) != kTokEnd) Error(next, "Program ends before end of the code.");
            return;
        }
        std::vector<CodeNode> statements;
        int32_t at = 0;
        while (!Failed() && Kind(at) != kTokEnd) {
            // The new element is filled through a pointer into the vector. That pointer holds
            // because nested statements collect into vectors of their own and this one grows only
            // on the next pass.
            statements.push_back(EmptyNode(Position(at)));
            at = Statement(at, &statements.back());
        }
        // Runs after a failed statement too, so that nodes already built hang below the root
        // instead of being lost with the vector.
        Finish(root, kNodeBlock, statements);
    }

    void Expression(CodeNode* root) {
        if (Kind(0) == kTokEnd) {
            *root = ConstantNode(TaggedValue_Real(0.0), Position(0));
            return;
        }
        Expr(0, root);
    }

private:
    // The flag is global, not a member, so two parses must not overlap. Methods test it after each
    // nested call and stop consuming tokens once it is set.
    bool Failed() const { return Code_ErrorFlag; }
    int32_t Kind(int32_t at) const { return m_tokens[Clamp(at)].kind; }
    int32_t Position(int32_t at) const { return m_tokens[Clamp(at)].position; }
    const ResolvedToken& Token(int32_t at) const { return m_tokens[Clamp(at)]; }
    // Past the end every read sees the end token.
    int32_t Clamp(int32_t at) const {
        // Needs a non-empty list, which the entry points ensure before they create a Parser. The
        // last token must be the end token, because the loops rely on reading it to stop.
        const int32_t last = static_cast<int32_t>(m_tokens.size()) - 1;
        return at < last ? at : last;
    }

    int32_t Error(int32_t at, const char* message) {
        // The returned index does not advance, so the parsing loops depend on this report raising
        // Code_ErrorFlag; without it they would meet the same token again and again.
        Code_Error_FormatCompile(m_code, Position(at), message);
        return at;
    }

    // Moves the collected children into the node.
    void Finish(CodeNode* node, int32_t kind, std::vector<CodeNode>& children) {
        node->kind = kind;
        Code_SetChildren(node, children);
    }

    // Nesting guard: very deep code becomes a compile error, not a stack overflow.
    struct Nesting {
        // Statement and Primary each hold one of these. Every recursive path, through blocks,
        // parentheses, arguments, indices or unary operators, passes one of the two, and the
        // destructor lowers the depth on every return.
        explicit Nesting(Parser& p) : parser(p) { ++parser.m_depth; }
        ~Nesting() { --parser.m_depth; }
        bool TooDeep() const { return parser.m_depth > kMaxParseNesting; }
        Parser& parser;
    };

    int32_t SkipSemicolons(int32_t at) const {
        while (Kind(at) == kTokSemicolon) ++at;
        return at;
    }

    int32_t Statement(int32_t at, CodeNode* node) {
        Nesting nesting(*this);
        if (nesting.TooDeep()) return Error(at, "Code is nested too deeply.");
        *node = EmptyNode(Position(at));
        int32_t next = at;
        switch (Kind(at)) {
            case kTokEnd: return Error(at, "Unexpected end of code reached.");
            case kNodeCall: next = Call(at, node); break;
            case kTokBlockBegin: next = Block(at, node); break;
            case kTokIf: next = If(at, node); break;
            case kTokWhile: next = While(at, node); break;
            case kTokDo: next = Do(at, node); break;
            case kTokFor: next = For(at, node); break;
            case kTokRepeat: next = KeywordWithTwo(at, node, kTokRepeat, kTokInvalid); break;
            case kTokExit:
            case kTokBreak:
            case kTokContinue:
                node->kind = Kind(at);
                // Keyword statements record the position of the token after the keyword, while
                // calls, assignments and variables record their own first token.
                node->sourcePosition = Position(at + 1);
                next = at + 1;
                break;
            case kTokWith: next = KeywordWithTwo(at, node, kTokWith, kTokDo); break;
            case kTokReturn: next = Return(at, node); break;
            case kTokSwitch: next = Switch(at, node); break;
            // Case and default labels are statements in their own right, so within a switch they
            // become siblings of the statements they introduce.
            case kTokCase: next = Case(at, node); break;
            case kTokDefault:
                node->kind = kTokDefault;
                node->sourcePosition = Position(at + 1);
                if (Kind(at + 1) != kTokColon) return Error(at + 1, "Symbol : expected.");
                next = at + 2;
                break;
            case kTokVar:
            case kTokGlobalVar: next = Names(at, node); break;
            // A lone semicolon leaves the empty node made above as the statement.
            case kTokSemicolon: next = at + 1; break;
            default: next = Assignment(at, node); break;
        }
        if (Failed()) return next;
        // Trailing semicolons belong to the statement before them, so "x = 1;;" adds one child and
        // not extra empty ones. If also relies on this to find an else that follows a semicolon.
        return SkipSemicolons(next);
    }

    // Statements up to and including the closing "}" (the opening one already
    // taken); each is appended to `items`.
    int32_t StatementsToBlockEnd(int32_t next, std::vector<CodeNode>* items) {
        while (!Failed()) {
            if (Kind(next) == kTokBlockEnd) return next + 1;
            // Checked apart from the closing brace, so an unclosed block is reported as a missing
            // brace and not as an unexpected end from Statement.
            if (Kind(next) == kTokEnd) {
                Error(next, "Symbol  } expected.");
                break;
            }
            items->push_back(EmptyNode(Position(next)));
            next = Statement(next, &items->back());
        }
        return next;
    }

    int32_t Block(int32_t at, CodeNode* node) {
        std::vector<CodeNode> statements;
        const int32_t position = Position(at + 1);
        int32_t next = at + 1;
        next = StatementsToBlockEnd(next, &statements);
        Finish(node, kNodeBlock, statements);
        node->sourcePosition = position;
        return next;
    }

    int32_t If(int32_t at, CodeNode* node) {
        std::vector<CodeNode> parts(2, EmptyNode(0));
        int32_t next = Expr(at + 1, &parts[0]);
        if (!Failed() && Kind(next) == kTokThen) ++next;
        if (!Failed()) next = Statement(next, &parts[1]);
        // In "if a if b x = 1; else x = 2;" the inner If returns only after looking for else, so
        // the else belongs to the nearest if. The node has three children with an else and two
        // without.
        if (!Failed() && Kind(next) == kTokElse) {
            parts.push_back(EmptyNode(0));
            next = Statement(next + 1, &parts[2]);
        }
        Finish(node, kTokIf, parts);
        node->sourcePosition = Position(at + 1);
        return next;
    }

    int32_t While(int32_t at, CodeNode* node) { return KeywordWithTwo(at, node, kTokWhile, kTokDo); }

    // A keyword, an expression, an optional word and a statement.
    int32_t KeywordWithTwo(int32_t at, CodeNode* node, int32_t kind, int32_t optionalWord) {
        // Both parts exist from the start, so the node gets two children even when the expression
        // fails; the second is then still empty. Passing kTokInvalid as the word means none is
        // accepted.
        std::vector<CodeNode> parts(2, EmptyNode(0));
        int32_t next = Expr(at + 1, &parts[0]);
        if (!Failed() && optionalWord != kTokInvalid && Kind(next) == optionalWord) ++next;
        if (!Failed()) next = Statement(next, &parts[1]);
        Finish(node, kind, parts);
        node->sourcePosition = Position(at + 1);
        return next;
    }

    int32_t Do(int32_t at, CodeNode* node) {
        std::vector<CodeNode> parts(2, EmptyNode(0));
        int32_t next = Statement(at + 1, &parts[0]);
        if (!Failed() && Kind(next) != kTokUntil) next = Error(next, "Keyword until expected.");
        if (!Failed()) next = Expr(next + 1, &parts[1]);
        Finish(node, kTokDo, parts);
        node->sourcePosition = Position(at + 1);
        return next;
    }

    int32_t For(int32_t at, CodeNode* node) {
        // The children are, in order, the initial statement, the condition, the step and the body.
        // In "for (i = 0; i < 3; i += 1)" Statement itself consumes the semicolon after the first
        // part, while the one after the condition is taken here.
        std::vector<CodeNode> parts(4, EmptyNode(0));
        int32_t next = at + 1;
        if (Kind(next) != kTokOpenParen) next = Error(next, "Symbol ( expected.");
        if (!Failed()) next = Statement(next + 1, &parts[0]);
        if (!Failed() && Kind(next) == kTokSemicolon) ++next;
        if (!Failed()) next = Expr(next, &parts[1]);
        if (!Failed() && Kind(next) == kTokSemicolon) ++next;
        if (!Failed()) next = Statement(next, &parts[2]);
        if (!Failed() && Kind(next) != kTokCloseParen) next = Error(next, "Symbol ) expected.");
        if (!Failed()) next = Statement(next + 1, &parts[3]);
        Finish(node, kTokFor, parts);
        node->sourcePosition = Position(at + 1);
        return next;
    }

    int32_t Return(int32_t at, CodeNode* node) {
        std::vector<CodeNode> parts(1, EmptyNode(0));
        // The expression is required; a semicolon directly after the keyword ends in Primary's
        // error.
        const int32_t next = Expr(at + 1, &parts[0]);
        Finish(node, kTokReturn, parts);
        node->sourcePosition = Position(at + 1);
        return next;
    }

    int32_t Switch(int32_t at, CodeNode* node) {
        std::vector<CodeNode> parts(1, EmptyNode(0));
        int32_t next = Expr(at + 1, &parts[0]);
        if (!Failed() && Kind(next) != kTokBlockBegin) next = Error(next, "Symbol {  expected.");
        if (!Failed()) ++next;
        // The statements are appended behind the switch expression, so child 0 is the value and
        // the labels and statements follow flat from child 1. After an error this call returns at
        // once with nothing added.
        next = StatementsToBlockEnd(next, &parts);
        Finish(node, kTokSwitch, parts);
        node->sourcePosition = Position(at + 1);
        return next;
    }

    int32_t Case(int32_t at, CodeNode* node) {
        std::vector<CodeNode> parts(1, EmptyNode(0));
        int32_t next = Expr(at + 1, &parts[0]);
        if (!Failed() && Kind(next) != kTokColon) next = Error(next, "Symbol : expected.");
        Finish(node, kTokCase, parts);
        node->sourcePosition = Position(at + 1);
        return Failed() ? next : next + 1;
    }

    int32_t Names(int32_t at, CodeNode* node) {
        std::vector<CodeNode> names;
        int32_t next = at + 1;
        while (!Failed() && Kind(next) == kNodeVariable) {
            CodeNode name = EmptyNode(Position(next));
            name.kind = kNodeConstant;
            // Only the id is stored, and the node's constant stays 0. The node is added to the
            // list before the check below, so it belongs to the tree even when the name is
            // refused.
            name.operand = Token(next).id;
            names.push_back(name);
            if (name.operand < kFirstUserVariableId) {
                Error(next, "Cannot redeclare a builtin variable.");
                break;
            }
            ++next;
            // The comma is optional, so "var a, b" and "var a b" give the same two children.
            if (Kind(next) == kTokComma) ++next;
        }
        Finish(node, Kind(at), names);
        node->sourcePosition = Position(at + 1);
        return next;
    }

    int32_t Assignment(int32_t at, CodeNode* node) {
        std::vector<CodeNode> parts(2, EmptyNode(0));
        // The target is read with Postfix, not Expr. Relation accepts "=" as a comparison, so Expr
        // would swallow the assignment sign; on the right side that is wanted, and "x = a = b"
        // stores the comparison of a and b in x.
        int32_t next = Postfix(at, &parts[0]);
        if (!Failed() && parts[0].kind != kNodeVariable) next = Error(next, "Variable name expected.");
        int32_t op = kTokInvalid;
        if (!Failed()) {
            op = Kind(next);
            switch (op) {
                case kTokAssign:
                case kTokAddAssign:
                case kTokSubAssign:
                case kTokMulAssign:
                case kTokDivAssign:
                case kTokOrAssign:
                case kTokAndAssign:
                case kTokXorAssign: break;
                default: next = Error(next, "Assignment operator expected.");
            }
        }
        if (!Failed()) next = Expr(next + 1, &parts[1]);
        Finish(node, kNodeAssign, parts);
        node->operand = op;
        node->sourcePosition = Position(at);
        return next;
    }

    // One binary level: operands of the next level joined by its operators.
    template <class NextLevel>
    int32_t BinaryLevel(int32_t at, CodeNode* node, std::initializer_list<int32_t> operators, NextLevel nextLevel) {
        int32_t next = (this->*nextLevel)(at, node);
        while (!Failed()) {
            const int32_t op = Kind(next);
            bool matches = false;
            for (int32_t candidate : operators) matches = matches || candidate == op;
            if (!matches) break;
            std::vector<CodeNode> parts(2, EmptyNode(0));
            // The finished left side moves into the first part by a plain copy, and node is reset
            // so that the two do not own the same children. Each round wraps the previous result,
            // which makes the level left-associative: "a - b - c" becomes (a - b) - c.
            parts[0] = *node;
            *node = EmptyNode(parts[0].sourcePosition);
            next = (this->*nextLevel)(next + 1, &parts[1]);
            const int32_t position = parts[0].sourcePosition;
            Finish(node, kNodeBinary, parts);
            node->operand = op;
            node->sourcePosition = position;
        }
        return next;
    }

    int32_t Expr(int32_t at, CodeNode* node) {
        // The three logical operators share one level and simply group from the left, so "a || b
        // && c" is (a || b) && c.
        return BinaryLevel(at, node, {kTokLogicalAnd, kTokLogicalOr, kTokLogicalXor}, &Parser::Relation);
    }
    int32_t Relation(int32_t at, CodeNode* node) {
        return BinaryLevel(at, node,
                           {kTokLess, kTokLessEqual, kTokEqual, kTokAssign, kTokNotEqual, kTokGreaterEqual, kTokGreater},
                           &Parser::Bitwise);
    }
    // Binds tighter than Relation, so "a & b == c" compares the result of a & b with c.
    int32_t Bitwise(int32_t at, CodeNode* node) {
        return BinaryLevel(at, node, {kTokBitOr, kTokBitAnd, kTokBitXor}, &Parser::Shift);
    }
    int32_t Shift(int32_t at, CodeNode* node) {
        return BinaryLevel(at, node, {kTokShiftLeft, kTokShiftRight}, &Parser::Sum);
    }
    int32_t Sum(int32_t at, CodeNode* node) { return BinaryLevel(at, node, {kTokPlus, kTokMinus}, &Parser::Term); }
    int32_t Term(int32_t at, CodeNode* node) {
        return BinaryLevel(at, node, {kTokTimes, kTokDivide, kTokIntDivide, kTokModulo}, &Parser::Postfix);
    }

    int32_t Postfix(int32_t at, CodeNode* node) {
        int32_t next = Primary(at, node);
        while (!Failed() && Kind(next) == kTokDot) {
            // In "a.b.c" the node for a becomes the instance of b, and that node in turn the
            // instance of c. Ownership passes to the local copy, so node can be reset and reused
            // for the next name.
            CodeNode instance = *node;
            *node = EmptyNode(Position(next + 1));
            next = Variable(next + 1, node, &instance);
        }
        return next;
    }

    int32_t Primary(int32_t at, CodeNode* node) {
        Nesting nesting(*this);
        *node = EmptyNode(Position(at));
        if (nesting.TooDeep()) return Error(at, "Code is nested too deeply.");
        switch (Kind(at)) {
            case kNodeConstant: *node = ConstantNode(Token(at).value, Position(at)); return at + 1;
            case kNodeCall: return Call(at, node);
            case kNodeVariable: return Variable(at, node, nullptr);
            case kTokOpenParen: {
                // Parentheses leave no node of their own; the inner expression is written straight
                // into node.
                int32_t next = Expr(at + 1, node);
                if (!Failed() && Kind(next) != kTokCloseParen) return Error(next, "Symbol ) expected.");
                return next + 1;
            }
            case kTokLogicalNot:
            case kTokPlus:
            case kTokMinus:
            case kTokBitNot: {
                std::vector<CodeNode> parts(1, EmptyNode(0));
                // The operand is a Postfix, so "-a.b" negates a.b, while "-a * b" multiplies the
                // negated a by b.
                const int32_t next = Postfix(at + 1, &parts[0]);
                Finish(node, kNodeUnary, parts);
                node->operand = Kind(at);
                return next;
            }
            default: return Error(at, "Unexpected symbol in expression.");
        }
    }

    // Comma-separated expressions up to and including the closing token (the
    // opening one already taken); each is appended to `items`.
    int32_t ExpressionList(int32_t next, int32_t close, const char* closeText, std::vector<CodeNode>* items) {
        // An empty list is allowed here only, before the first item. After a comma the loop
        // expects another expression, so "f(a,)" is an error.
        if (Kind(next) == close) return next + 1;
        while (!Failed()) {
            items->push_back(EmptyNode(Position(next)));
            next = Expr(next, &items->back());
            if (Failed()) break;
            if (Kind(next) == kTokComma) {
                ++next;
                continue;
            }
            if (Kind(next) == close) return next + 1;
            const std::string message = Kind(next) == kTokEnd
                                            ? std::string("Symbol ") + closeText + " expected."
                                            : std::string("Symbol , or ") + closeText + " expected.";
            next = Error(next, message.c_str());
        }
        return next;
    }

    int32_t Call(int32_t at, CodeNode* node) {
        std::vector<CodeNode> arguments;
        const int32_t id = Token(at).id;
        // The parenthesis is skipped without a test, so the token list must place it directly
        // after every call token.
        int32_t next = at + 2;  // the name and "("
        next = ExpressionList(next, kTokCloseParen, ")", &arguments);
        if (!Failed()) {
            const int32_t count = static_cast<int32_t>(arguments.size());
            // The fixed limit of 16 is tested first; only a count within it is checked against the
            // function's own id.
            if (count > kMaxCallArguments || !Code_Function_AcceptsArgCount(id, count))
                Error(next - 1, "Wrong number of arguments to function or script.");
        }
        Finish(node, kNodeCall, arguments);
        node->operand = id;
        node->sourcePosition = Position(at);
        return next;
    }

    // `instance` (when given) is the expression before the "."; it is moved in.
    int32_t Variable(int32_t at, CodeNode* node, CodeNode* instance) {
        if (Kind(at) != kNodeVariable) {
            // The instance has no node to hang from yet, so it must be freed here or its children
            // would be lost.
            if (instance != nullptr) Discard(*instance);
            return Error(at, "Variable name expected.");
        }
        std::vector<CodeNode> parts;
        // Child 0 is always the instance, a constant when no dot was written, and the indices
        // follow from child 1. "a[1, 2]" therefore has three children, which is why the dimension
        // check subtracts one.
        parts.push_back(instance != nullptr ? *instance
                                            : ConstantNode(TaggedValue_Real(kUnqualifiedInstance), Position(at + 1)));
        int32_t next = at + 1;
        if (Kind(next) == kTokOpenBracket) {
            ++next;
            next = ExpressionList(next, kTokCloseBracket, "]", &parts);
            if (!Failed() && static_cast<int32_t>(parts.size()) - 1 > kMaxArrayDimensions)
                Error(next, "Only 1- and 2-dimensional arrays are supported.");
        }
        Finish(node, kNodeVariable, parts);
        node->operand = Token(at).id;
        node->sourcePosition = Position(at);
        return next;
    }

    CCode* m_code;
    const ResolvedTokenList& m_tokens;
    int32_t m_depth = 0;
};

}  // namespace

// Overwrites the child pointer without freeing it, so the node must not own children at this
// point. The nodes are moved bytewise into one allocated array and the vector is emptied, leaving
// the array as the only owner. No children means a null pointer and a count of 0.
void Code_SetChildren(CodeNode* node, std::vector<CodeNode>& children) {
    node->childCount = static_cast<int32_t>(children.size());
    node->children = nullptr;
    if (children.empty()) return;
    const size_t bytes = sizeof(CodeNode) * children.size();
    node->children = static_cast<CodeNode*>(MM_ALLOC(static_cast<uint32_t>(bytes), false));
    std::memcpy(static_cast<void*>(node->children), children.data(), bytes);
    children.clear();
}

void Code_CopyNode(CodeNode* destination, const CodeNode* source) {
    *destination = *source;
    // The assignment above copied the pointer to the source's children. It is cleared, and each
    // child is copied recursively into a new array, so that both trees can be freed separately.
    destination->children = nullptr;
    TaggedValue_CopyInto(&destination->constant, &source->constant);
    std::vector<CodeNode> children(static_cast<size_t>(source->childCount));
    for (int32_t i = 0; i < source->childCount; ++i) Code_CopyNode(&children[i], &source->children[i]);
    Code_SetChildren(destination, children);
}

// Returns false after an error, with root holding whatever was built until then. The flag is
// cleared first, as one left from an earlier parse would stop this one at its first check.
bool Code_ParseProgram(CCode* code, const ResolvedTokenList& tokens, CodeNode* root) {
    Code_ErrorFlag = false;
    Code_ResetNode(root, tokens.empty() ? 0 : tokens.front().position);
    if (tokens.empty()) {
        root->kind = kNodeEmptyProgram;
        return true;
    }
    Parser(code, tokens).Program(root);
    return !Code_ErrorFlag;
}

bool Code_ParseExpression(CCode* code, const ResolvedTokenList& tokens, CodeNode* root) {
    Code_ErrorFlag = false;
    Code_ResetNode(root, tokens.empty() ? 0 : tokens.front().position);
    // A list without even an end token is answered here, since Parser cannot read from it. The
    // result matches the constant 0 that Expression gives for a lone end token.
    if (tokens.empty()) {
        root->kind = kNodeConstant;
        root->constant = TaggedValue_Real(0.0);
        return true;
    }
    Parser(code, tokens).Expression(root);
    return !Code_ErrorFlag;
}
