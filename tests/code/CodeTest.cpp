/*
 * Follows a code unit (CCode) through its life: built from a code index or from text, compiled
 * through a replaceable compiler callback, run by Code_Run and freed. What a unit holds depends on
 * the shared state at that moment, so each test loads its compiled game, container or compiler
 * before it builds or compiles units. Runs of compiled functions show up in two global call
 * records, and compiles in the fake compiler's counters and the tree it leaves on the unit. The
 * fixture clears all of this around every test. Ownership is checked by comparing the number of
 * live memory blocks before and after.
 */
#include "code/Code.h"
#include "code/CodeRun.h"
#include "code/CompiledGame.h"
#include "code/CodeTestSupport.h"
#include "core/MemoryManager.h"
#include "core/TaggedValue.h"
#include "support/CapturingConsole.h"

#include "gtest/gtest.h"

#include <string>
#include <vector>

namespace {

// Compiled units that record how they were called.
struct EventCall {
    // Tells a call with null instances apart from no call at all, which the two pointers alone
    // could not.
    int count = 0;
    CLiveInstance* self = nullptr;
    CLiveInstance* other = nullptr;
};
// Global because the compiled functions take only self and other and have no other way to report.
// ResetSuiteState zeroes both records, so tests can compare with absolute counts.
EventCall g_FirstUnitCalls;
EventCall g_SecondUnitCalls;

void FirstUnit(CLiveInstance* self, CLiveInstance* other) {
    ++g_FirstUnitCalls.count;
    g_FirstUnitCalls.self = self;
    g_FirstUnitCalls.other = other;
}

void SecondUnit(CLiveInstance* self, CLiveInstance* other) {
    ++g_SecondUnitCalls.count;
    g_SecondUnitCalls.self = self;
    g_SecondUnitCalls.other = other;
}

// The position in this table is the code index: 0 gives FirstUnit, 1 gives SecondUnit. It has
// static storage because units point into it, and tests compare compiledEntry with the address of
// a row.
const ScriptTableEntry kUnits[] = {
    {"fwl_Object_first_Create_0", {.event = FirstUnit}},
    {"fwl_Object_second_Step_0", {.event = SecondUnit}},
};

// Passed to CompiledGame_Load as a callback. The count has to match the rows of kUnits, since a
// test relies on index 2 being the first one outside.
void FillTwoUnits(CompiledGameInfo* info) {
    info->unitCount = 2;
    info->unitTable = kUnits;
}

// A stand-in for the script compiler: "2+3" folds to the constant 5, "fail"
// fails with a compile error, anything else becomes a block holding one node
// with a string constant. "nobytes" generates an empty bytecode block.
int g_CompilerCalls = 0;
// Keeps the request of the latest compile only, so it has to be read before another unit is
// compiled.
bool g_CompilerAskedForBytecode = false;

// Counts the call before it looks at the text, so failed compiles count as well. The result goes
// into the unit itself: the tree in root and, when asked for, the bytes in bytecode.
bool FakeCompiler(CCode* code, bool generateBytecode) {
    ++g_CompilerCalls;
    g_CompilerAskedForBytecode = generateBytecode;
    // A unit without text is treated as empty text and so ends up in the last branch, with a block
    // for a tree.
    const std::string text = code->text != nullptr ? code->text : "";
    if (text == "fail") {
        Code_Error_FormatCompile(code, 0, "Syntax error");
        return false;
    }
    if (text == "2+3") {
        code->root.kind = kCodeNodeConstant;
        code->root.constant = TaggedValue_Real(5.0);
    } else {
        code->root.kind = 1000;
        code->root.childCount = 1;
        code->root.children = static_cast<CodeNode*>(MM_ALLOC(sizeof(CodeNode), true));
        code->root.children[0].kind = kCodeNodeConstant;
        code->root.children[0].constant.kind = KIND_STRING;
        // The node owns its string, so it gets a heap copy rather than the literal; freeing the
        // tree releases it.
        code->root.children[0].constant.str = VM_CopyString("held by the tree");
    }
    if (generateBytecode) {
        // "nobytes" still gets a buffer object with memory behind it, only with size 0. That
        // covers a buffer that exists but is empty, not one that is missing.
        int32_t size = text == "nobytes" ? 0 : 8;
        auto* data = static_cast<uint8_t*>(MM_ALLOC(8, true));
        // The buffer takes over the bytes here, unlike the buffers of container units, whose owned
        // flag is false.
        code->bytecode = new VMBuffer(size, data, true);
    }
    return true;
}

class CodeTest : public CodeStateTest {
protected:
    // Runs after ResetCodeState in both SetUp and TearDown, so the table is freed when the
    // container and the compiled game have already been detached.
    void ResetSuiteState() override {
        Code_FreeTable();
        g_FirstUnitCalls = {};
        g_SecondUnitCalls = {};
        g_CompilerCalls = 0;
        g_CompilerAskedForBytecode = false;
    }

    // A container with two bytecode entries: "alpha" (one word of code, "exit")
    // and "beta" whose length word runs past the container's end.
    void UseBytecodeContainer() {
        // The names go in first because an entry stores its name's offset. After the 8-byte header
        // "alpha" lies at 8 and "beta" at 14, so alpha's entry starts at 19, with its length at 23
        // and its code at 27. Beta's entry starts at 31 and its length word ends the container at
        // 39, so none of the 1000 bytes it claims are there.
        uint32_t alphaName = container.Text("alpha");
        uint32_t betaName = container.Text("beta");
        alphaEntry = container.Word(alphaName);
        container.Word(4);
        container.Word(0x9E020000u);
        uint32_t betaEntry = container.Word(betaName);
        container.Word(1000);
        offsets = ContainerBuilder::Words({alphaEntry, betaEntry});
        // Hands over a raw pointer into the builder's vector, so everything must be appended by
        // now: later growth could move the bytes.
        UseContainer();
        GameCode_SetBytecodeEntries(true, 2, offsets.data());
    }

    // A member rather than a local of the helper, so the pointer given to
    // GameCode_SetBytecodeEntries stays valid for the whole test.
    std::vector<uint8_t> offsets;
    uint32_t alphaEntry = 0;
};

// New units go to the front of the list, so the later one is the head and links to the earlier
// one. No compiled game is loaded: a code index of 0 or more is enough to join, while -1 keeps a
// unit out.
TEST_F(CodeTest, UnitsFromCodeIndicesJoinTheListAndLeaveItWhenDeleted) {
    const int32_t before = Code_UnitListCount();
    auto* none = new CCode(-1, 0);
    EXPECT_EQ(Code_UnitListCount(), before);
    auto* first = new CCode(0, 0);
    auto* second = new CCode(1, 1);
    EXPECT_EQ(Code_UnitListCount(), before + 2);
    EXPECT_EQ(Code_UnitListHead(), second);
    EXPECT_EQ(second->next, first);
    EXPECT_EQ(second->kind, kCodeExpression);
    EXPECT_EQ(first->kind, kCodeProgram);

    // Deleting the tail first shows that the remaining head's link is cleared instead of pointing
    // at freed memory.
    delete first;
    EXPECT_EQ(Code_UnitListCount(), before + 1);
    EXPECT_EQ(Code_UnitListHead(), second);
    EXPECT_EQ(second->next, nullptr);
    delete none;
    EXPECT_EQ(Code_UnitListCount(), before + 1);
    delete second;
    EXPECT_EQ(Code_UnitListCount(), before);
}

TEST_F(CodeTest, TextUnitsAreNotReadyAndJoinNoList) {
    const int32_t before = Code_UnitListCount();
    CCode unit("x = 1", 0);
    EXPECT_EQ(Code_UnitListCount(), before);
    EXPECT_EQ(unit.compiled, 0);
    EXPECT_EQ(unit.fromText, 1);
    EXPECT_EQ(unit.index, -1);
    EXPECT_STREQ(unit.text, "x = 1");
    EXPECT_EQ(unit.bytecode, nullptr);
    EXPECT_EQ(unit.name, nullptr);
}

TEST_F(CodeTest, CompiledUnitsAreCalledWithTheirSelfAndOther) {
    ASSERT_TRUE(CompiledGame_Load(FillTwoUnits));
    CCode first(0, 0);
    CCode second(1, 0);
    EXPECT_EQ(first.compiled, 1);
    EXPECT_STREQ(first.text, "");
    EXPECT_STREQ(second.name, "fwl_Object_second_Step_0");
    EXPECT_EQ(second.compiledEntry, &kUnits[1]);

    // Starts with a recognisable value, so that a run which wrote anything to the result would be
    // noticed.
    CTaggedValue result = TaggedValue_Real(7.0);
    EXPECT_TRUE(Code_Run(self, other, &second, &result));
    EXPECT_EQ(g_SecondUnitCalls.count, 1);
    EXPECT_EQ(g_FirstUnitCalls.count, 0);
    EXPECT_EQ(g_SecondUnitCalls.self, self);
    EXPECT_EQ(g_SecondUnitCalls.other, other);
    EXPECT_EQ(result.Kind(), KIND_REAL);  // an event leaves the result alone
    EXPECT_EQ(result.real, 7.0);

    // Swaps the two instances, so a mix-up of self and other, or values kept from the previous
    // call, would show.
    EXPECT_TRUE(Code_Run(other, self, &first, &result));
    EXPECT_EQ(g_FirstUnitCalls.count, 1);
    EXPECT_EQ(g_FirstUnitCalls.self, other);
    EXPECT_EQ(g_FirstUnitCalls.other, self);
}

// Having nothing to run is not an error: the unit is still built, and Code_Run reports success
// without calling either function.
TEST_F(CodeTest, ACodeIndexOutsideTheCompiledUnitsGivesAUnitWithNothingToRun) {
    ASSERT_TRUE(CompiledGame_Load(FillTwoUnits));
    CCode unit(2, 0);
    EXPECT_EQ(unit.compiledEntry, nullptr);
    EXPECT_EQ(unit.name, nullptr);
    CTaggedValue result = TaggedValue_Undefined();
    EXPECT_TRUE(Code_Run(nullptr, nullptr, &unit, &result));
    EXPECT_EQ(g_FirstUnitCalls.count + g_SecondUnitCalls.count, 0);
}

TEST_F(CodeTest, BytecodeUnitsViewTheContainer) {
    UseBytecodeContainer();
    CCode alpha(0, 0);
    ASSERT_NE(alpha.bytecode, nullptr);
    EXPECT_EQ(alpha.bytecode->size, 4);
    // The code starts 8 bytes into the entry, after the name and length words. The unit points
    // straight into the container, so the container has to outlive it, and deleting the unit must
    // not free these bytes.
    EXPECT_EQ(alpha.bytecode->data, container.bytes.data() + alphaEntry + 8);
    EXPECT_FALSE(alpha.bytecode->owned);
    EXPECT_STREQ(alpha.name, "alpha");
    EXPECT_EQ(alpha.compiled, 1);

    // A length running past the container, and an index past the entries, give
    // units with nothing to run.
    for (int32_t index : {1, 2, -1}) {
        // Index 1 is beta with its overlong length, 2 is the first index past the two entries, and
        // -1 is no index at all.
        CCode unit(index, 0);
        EXPECT_EQ(unit.bytecode, nullptr) << index;
        CTaggedValue result = TaggedValue_Undefined();
        EXPECT_TRUE(Code_Run(nullptr, nullptr, &unit, &result)) << index;
    }
}

TEST_F(CodeTest, ABytecodeUnitRunsThroughTheInterpreter) {
    // "push.e 5", "conv.i.v": the value left on the stack is the unit's result.
    uint32_t name = container.Text("five");
    uint32_t entry = container.Word(name);
    // The length is in bytes and covers the two instruction words that follow.
    container.Word(8);
    container.Word(0xC00F0005u);
    container.Word(0x03520000u);
    offsets = ContainerBuilder::Words({entry});
    UseContainer();
    GameCode_SetBytecodeEntries(true, 1, offsets.data());
    CCode five(0, 1);
    CTaggedValue result = TaggedValue_Undefined();
    EXPECT_TRUE(Code_Run(nullptr, nullptr, &five, &result));
    EXPECT_FALSE(Code_ErrorFlag);
    ASSERT_EQ(result.Kind(), KIND_REAL);
    EXPECT_EQ(result.real, 5.0);
}

TEST_F(CodeTest, ConstantUnitsYieldACopyOfTheirConstantInBothModes) {
    Code_SetCompiler(FakeCompiler);
    for (bool legacy : {false, true}) {
        GameCode_SetLegacyExecution(legacy);
        CCode unit("2+3", 1);
        ASSERT_TRUE(unit.Compile(nullptr));
        // Swap the folded real for a string to see that runs copy it.
        TaggedValue_Release(&unit.root.constant);
        // Only a constant with its own storage can show whether a run copies it; two equal reals
        // would look the same either way.
        unit.root.constant.kind = KIND_STRING;
        unit.root.constant.str = VM_CopyString("kept");
        // Runs take their value from unit.constant, not from the tree, so the swapped string has
        // to be put here too.
        unit.constant = unit.root.constant;

        CTaggedValue result = TaggedValue_Real(3.0);
        EXPECT_TRUE(Code_Run(nullptr, nullptr, &unit, &result)) << legacy;
        ASSERT_EQ(result.Kind(), KIND_STRING);
        // Different pointers show that the result has its own string. Releasing it and then
        // reading the unit's string shows that the unit's copy survives.
        EXPECT_NE(result.str, unit.constant.str);
        TaggedValue_Release(&result);
        EXPECT_STREQ(unit.constant.str, "kept");
    }
}

// Unlike strings, arrays are not duplicated: the result points at the same array and the run adds
// one reference. The caller has to release that reference, as the test does before giving up the
// unit's own.
TEST_F(CodeTest, AnArrayConstantIsSharedWithOneMoreReference) {
    CCode unit(-1, 1);
    unit.kind = kCodeConstant;
    CTaggedValue cell = TaggedValue_Real(4.0);
    SharedArray_SetCell(&unit.constant, &cell, 0);
    ASSERT_EQ(unit.constant.Kind(), KIND_ARRAY);
    const int32_t references = unit.constant.arr->refCount;
    CTaggedValue result = TaggedValue_Undefined();
    EXPECT_TRUE(Code_Run(nullptr, nullptr, &unit, &result));
    EXPECT_EQ(result.arr, unit.constant.arr);
    EXPECT_EQ(unit.constant.arr->refCount, references + 1);
    TaggedValue_Release(&result);
    TaggedValue_Release(&unit.constant);
}

// Covers three ways of having nothing to run: a unit from index -1, a null unit, and a unit whose
// kind is 0.
TEST_F(CodeTest, AUnitWithNothingToRunSucceedsAndLeavesTheResult) {
    CCode empty(-1, 0);
    CTaggedValue result = TaggedValue_Real(9.0);
    EXPECT_TRUE(Code_Run(nullptr, nullptr, &empty, &result));
    EXPECT_EQ(result.real, 9.0);
    EXPECT_TRUE(Code_Run(nullptr, nullptr, nullptr, &result));
    empty.kind = 0;
    EXPECT_TRUE(Code_Run(nullptr, nullptr, &empty, &result));
}

// Each row gets one step further through the checks. All units here lack a program tree, so the
// first two messages also show that the compiled flag and then self are checked before the tree.
TEST_F(CodeTest, LegacyModeRefusesWhatItCannotRun) {
    GameCode_SetLegacyExecution(true);
    struct Case {
        bool compiled;
        CLiveInstance* self;
        const char* message;
    } cases[] = {
        {false, self, "Internal Error: Executing non-compiled code->"},
        {true, nullptr, "Internal Error: Executing code for nil instance."},
        {true, self, "This is not a program."},
    };
    ASSERT_TRUE(CompiledGame_Load(FillTwoUnits));
    for (const Case& c : cases) {
        CCode unit(0, 0);
        unit.compiled = c.compiled ? 1 : 0;
        CTaggedValue result = TaggedValue_Undefined();
        EXPECT_FALSE(Code_Run(c.self, c.self, &unit, &result)) << c.message;
        EXPECT_TRUE(ErrorTextHas(c.message));
        // The compiled function is not used in this mode.
        EXPECT_EQ(g_FirstUnitCalls.count, 0);
    }
}

// Needs no setup, because the reset before each test leaves no compiler installed.
TEST_F(CodeTest, CompilingWithoutACompilerFails) {
    CCode unit("x = 1", 0);
    EXPECT_FALSE(unit.Compile("Script.a"));
    EXPECT_EQ(unit.compiled, 0);
    EXPECT_TRUE(Code_ErrorFlag);
    EXPECT_TRUE(ErrorTextHas("No script compiler is available."));
}

// The unit is built as an expression. Compile finds a constant at the root of the tree, changes
// the kind to kCodeConstant and fills unit.constant, which the run then returns.
TEST_F(CodeTest, AFoldedExpressionBecomesAConstantUnit) {
    Code_SetCompiler(FakeCompiler);
    CCode unit("2+3", 1);
    ASSERT_TRUE(unit.Compile("expr"));
    EXPECT_EQ(unit.compiled, 1);
    EXPECT_EQ(unit.kind, kCodeConstant);
    ASSERT_EQ(unit.constant.Kind(), KIND_REAL);
    EXPECT_EQ(unit.constant.real, 5.0);
    CTaggedValue result = TaggedValue_Undefined();
    EXPECT_TRUE(Code_Run(nullptr, nullptr, &unit, &result));
    EXPECT_EQ(result.real, 5.0);
}

TEST_F(CodeTest, CompilingTwiceFailsAndKeepsTheFirstResult) {
    Code_SetCompiler(FakeCompiler);
    CCode unit("2+3", 1);
    ASSERT_TRUE(unit.Compile("first"));
    EXPECT_FALSE(unit.Compile("second"));
    // The count stays at 1 because the second attempt is refused before the compiler is called, so
    // it cannot overwrite the first tree.
    EXPECT_EQ(g_CompilerCalls, 1);
    EXPECT_TRUE(ErrorTextHas("Internal Error: Recompiling compiled code."));
    EXPECT_EQ(unit.kind, kCodeConstant);
    EXPECT_EQ(unit.constant.real, 5.0);
}

TEST_F(CodeTest, CompileNamesHaveTheirWhiteSpaceReplaced) {
    Code_SetCompiler(FakeCompiler);
    CCode unit("x = 1", 0);
    ASSERT_TRUE(unit.Compile("Object.ship.Alarm 3\t0"));
    // Each space or tab becomes one underscore: "Alarm 3\t0" turns into "Alarm_3_0".
    EXPECT_STREQ(unit.name, "Object.ship.Alarm_3_0");
    CCode unnamed("x = 1", 0);
    ASSERT_TRUE(unnamed.Compile(nullptr));
    EXPECT_EQ(unnamed.name, nullptr);
}

TEST_F(CodeTest, AFailedCompileLeavesTheCompilersError) {
    Code_SetCompiler(FakeCompiler);
    CCode unit("fail", 0);
    EXPECT_FALSE(unit.Compile("bad"));
    EXPECT_EQ(unit.compiled, 0);
    // The message was set by the compiler callback; Compile must pass the failure on without
    // replacing it.
    EXPECT_TRUE(ErrorTextHas("Syntax error"));
}

TEST_F(CodeTest, BytecodeIsGeneratedOnlyOutsideLegacyMode) {
    Code_SetCompiler(FakeCompiler);
    CCode modern("x = 1", 0);
    ASSERT_TRUE(modern.Compile("m"));
    EXPECT_TRUE(g_CompilerAskedForBytecode);
    ASSERT_NE(modern.bytecode, nullptr);
    EXPECT_EQ(modern.bytecode->size, 8);
    ASSERT_NE(modern.bytecodeSource, nullptr);
    EXPECT_STREQ(modern.bytecodeSource, "x = 1");
    // The pointers differ, so the source kept with the bytecode is a copy and not an alias of the
    // unit's text.
    EXPECT_NE(modern.bytecodeSource, modern.text);

    CCode empty("nobytes", 0);
    ASSERT_TRUE(empty.Compile("e"));
    // The compile succeeds but the empty buffer is dropped, so code can test for a null bytecode
    // instead of also checking its size.
    EXPECT_EQ(empty.bytecode, nullptr);

    // The mode is read at each compile, so switching it here affects only the unit compiled next.
    GameCode_SetLegacyExecution(true);
    CCode legacy("x = 1", 0);
    ASSERT_TRUE(legacy.Compile("l"));
    EXPECT_FALSE(g_CompilerAskedForBytecode);
    EXPECT_EQ(legacy.bytecode, nullptr);
    EXPECT_EQ(legacy.root.kind, 1000);
    EXPECT_EQ(legacy.root.childCount, 1);
}

TEST_F(CodeTest, UnitsFreeWhatTheyOwn) {
    Code_SetCompiler(FakeCompiler);
    const int64_t before = MemoryManager_LiveBlocks();
    {
        CCode compiledUnit("x = 1", 0);
        ASSERT_TRUE(compiledUnit.Compile("a name with spaces"));
        CCode failedUnit("fail", 0);
        EXPECT_FALSE(failedUnit.Compile("failed"));
        // Gives a unit that never compiled a constant to own, so its destructor has to release the
        // constant whatever the compiled flag says.
        failedUnit.constant.kind = KIND_STRING;
        failedUnit.constant.str = VM_CopyString("not compiled");
        CCode constantUnit("2+3", 1);
        ASSERT_TRUE(constantUnit.Compile("constant"));
        // Clears the message left by the failed compile, so that its memory is not counted as
        // something a unit leaked.
        Code_Error_SetErrorText(nullptr);
    }
    EXPECT_EQ(MemoryManager_LiveBlocks(), before);
}

TEST_F(CodeTest, FreeingATreeReleasesConstantsAndFreesSharedArraysOnce) {
    const int64_t before = MemoryManager_LiveBlocks();
    // Allocated on the heap because Code_FreeTree is asked below to free the root node as well.
    auto* root = static_cast<CodeNode*>(MM_ALLOC(sizeof(CodeNode), true));
    root->constant.kind = KIND_STRING;
    root->constant.str = VM_CopyString("root");
    root->childCount = 2;
    root->children = static_cast<CodeNode*>(MM_ALLOC(2 * sizeof(CodeNode), true));
    auto* leaves = static_cast<CodeNode*>(MM_ALLOC(sizeof(CodeNode), true));
    leaves[0].constant.kind = KIND_STRING;
    leaves[0].constant.str = VM_CopyString("leaf");
    // Both children point at the same array of leaves.
    for (int i = 0; i < 2; ++i) {
        root->children[i].childCount = 1;
        root->children[i].children = leaves;
        root->children[i].constant.kind = KIND_STRING;
        root->children[i].constant.str = VM_CopyString("child");
    }
    // The count can return to its start only if all three node arrays and four strings are freed.
    // The leaves are reachable through both children, so a plain recursive walk would free them
    // twice.
    Code_FreeTree(root, true);
    EXPECT_EQ(MemoryManager_LiveBlocks(), before);
}

TEST_F(CodeTest, ResettingANodeFreesItsSubtree) {
    const int64_t before = MemoryManager_LiveBlocks();
    // This node lives on the stack, so the reset may free only what hangs below it and has to
    // leave the node itself usable.
    CodeNode node{};
    node.kind = 1011;
    node.childCount = 1;
    node.children = static_cast<CodeNode*>(MM_ALLOC(sizeof(CodeNode), true));
    node.children[0].constant.kind = KIND_STRING;
    node.children[0].constant.str = VM_CopyString("operand");
    Code_ResetNode(&node, 42);
    EXPECT_EQ(node.kind, kCodeNodeReset);
    EXPECT_EQ(node.childCount, 0);
    EXPECT_EQ(node.children, nullptr);
    EXPECT_EQ(node.sourcePosition, 42);
    EXPECT_EQ(MemoryManager_LiveBlocks(), before);
}

TEST_F(CodeTest, TheCodeTableHoldsUnitsByCodeIndex) {
    ASSERT_TRUE(CompiledGame_Load(FillTwoUnits));
    // The returned id is the next free place in the table and is independent of the code index:
    // code index 1 gets id 0 here. Index -1 still uses up an id, whose lookup gives null, so later
    // ids stay in step with the order of the calls.
    EXPECT_EQ(Code_AddUnit(1, 0), 0);
    EXPECT_EQ(Code_AddUnit(-1, 0), 1);
    EXPECT_EQ(Code_AddUnit(0, 0), 2);
    EXPECT_EQ(Code_AddUnit(1, 0), 3);  // grows past the first capacity of 2 ids
    EXPECT_EQ(Code_TableCount(), 4);
    ASSERT_NE(Code_GetByIndex(0), nullptr);
    EXPECT_EQ(Code_GetByIndex(0)->compiledEntry, &kUnits[1]);
    EXPECT_EQ(Code_GetByIndex(1), nullptr);
    EXPECT_EQ(Code_GetByIndex(2)->compiledEntry, &kUnits[0]);
    EXPECT_EQ(Code_GetByIndex(4), nullptr);
    EXPECT_EQ(Code_GetByIndex(-1), nullptr);
}

TEST_F(CodeTest, InSourceTextModeTheCodeTableHoldsTextUnits) {
    uint32_t textOffset = container.Text("y = 2");
    // Copied while "y = 2" is the last thing in the container, so the final byte of the copy is
    // that text's terminator.
    std::vector<uint8_t> unterminated = container.bytes;
    GameCode_SetContainer(container.bytes.data(), container.Size());
    ASSERT_TRUE(GameCode_IsSourceTextMode());
    // In this mode the first argument is the text's offset in the container, not a code index.
    // Offset 0 and an offset past the end still give a unit, but one with null text.
    int32_t withText = Code_AddUnit(static_cast<int32_t>(textOffset), 0);
    int32_t noText = Code_AddUnit(0, 1);
    int32_t outside = Code_AddUnit(static_cast<int32_t>(container.Size() + 10), 0);
    ASSERT_NE(Code_GetByIndex(withText), nullptr);
    EXPECT_STREQ(Code_GetByIndex(withText)->text, "y = 2");
    EXPECT_EQ(Code_GetByIndex(withText)->fromText, 1);
    EXPECT_EQ(Code_GetByIndex(noText)->text, nullptr);
    EXPECT_EQ(Code_GetByIndex(noText)->kind, kCodeExpression);
    EXPECT_EQ(Code_GetByIndex(outside)->text, nullptr);

    // A text that does not end inside the container is not read.
    unterminated.back() = 'x';
    // With the terminator overwritten, the text runs up to the last byte without a zero. The
    // lookup has to stop at the container's size and answer null, not read on beyond it.
    GameCode_SetContainer(unterminated.data(), static_cast<uint32_t>(unterminated.size()));
    EXPECT_EQ(GameCode_TextAt(textOffset), nullptr);
}

}  // namespace
