// The bytecode checker: damaged blocks of each fault kind are refused with
// their reason and offset, and pass once repaired; a refused unit reports one
// error naming it and never runs; code the compiler makes always passes,
// including statements left early from inside switch, repeat and with.
#include "code/BuiltinFunctions.h"
#include "code/Bytecode.h"
#include "code/BytecodeChecker.h"
#include "code/CodeRun.h"
#include "code/CodeTestSupport.h"
#include "code/internal/CodeTokens.h"
#include "code/ScriptTestSupport.h"
#include "code/internal/VMWriteBuffer.h"

#include <string>
#include <vector>

namespace {

// The value travels in the low 16 bits of the instruction itself, so this push is one word long.
// The cast keeps negative numbers within those bits: -3 becomes 0xFFFD.
constexpr uint32_t PushShort(int16_t value) { return VM_Word(kOpPush, kTypeError, 0, static_cast<uint16_t>(value)); }
// PushShort leaves a 4-byte number, but arguments and returned results must be 16-byte values, so
// this conversion follows the push wherever a value is needed.
constexpr uint32_t kIntToValue = VM_Word(kOpConv, kTypeInt, kTypeVariable);
constexpr uint32_t kReturnValue = VM_Word(kOpRet, kTypeVariable);
constexpr uint32_t kExit = VM_Word(kOpExit, kTypeInt);
constexpr uint32_t kLocalWord = static_cast<uint16_t>(kTargetLocal);
// Combined with a variable id to form the operand of a push or pop. With these flags the instance
// comes from the instruction's low word and there is no index, so neither is taken from the stack.
constexpr uint32_t kPlain = kVarRefInstanceInWord | kVarRefNoIndex;
// The opcode fills the top byte and the signed distance the low 24 bits, so the mask cuts the sign
// extension: -3 becomes 0xFFFFFD. Distances count in words from the branch itself, so 1 means the
// next word.
constexpr uint32_t Branch(uint8_t opcode, int32_t words) {
    return (uint32_t{opcode} << 24) | (static_cast<uint32_t>(words) & 0xFFFFFFu);
}

// The ids the cases refer to, set by the fixture.
struct Ids {
    uint32_t local;     // a user variable
    uint32_t text;      // a string table entry
    uint32_t function;  // a built-in of one argument
};

struct FaultCase {
    // Becomes the suffix of the test's name, so it must be unique in the table and hold only
    // letters, digits or underscores.
    const char* name;
    // The blocks are built by functions and not stored ready made, because the table is set up
    // before the fixture has the ids they contain.
    std::vector<uint32_t> (*damaged)(const Ids&);
    std::vector<uint32_t> (*repaired)(const Ids&);
    const char* reason;
    // In bytes from the start of the block, at four bytes a word: the instruction in word 2 is at
    // offset 8. Operand words count as well.
    int32_t offset;
};

// A reason needs to be only a part of the checker's message. When adding a case, work out the
// offset of the instruction that is refused, which is often not the last one or the one that looks
// wrong.
const FaultCase kFaults[] = {
    {"NumberTakenAsText",
     [](const Ids& ids) -> std::vector<uint32_t> {
         // The push leaves a 4-byte number, and the pop at offset 4 would then take it for a text
         // pointer.
         return {PushShort(1), VM_Word(kOpPop, kTypeVariable, kTypeString, kLocalWord), kPlain | ids.local};
     },
     [](const Ids& ids) -> std::vector<uint32_t> {
         return {VM_Word(kOpPush, kTypeString), ids.text, VM_Word(kOpPop, kTypeVariable, kTypeString, kLocalWord),
                 kPlain | ids.local};
     },
     "takes a text where the stack holds a 4-byte number", 4},
    {"StackUnderflow", [](const Ids&) -> std::vector<uint32_t> { return {VM_Word(kOpPopz, kTypeVariable)}; },
     [](const Ids&) -> std::vector<uint32_t> {
         return {PushShort(2), kIntToValue, VM_Word(kOpPopz, kTypeVariable)};
     },
     "from an empty stack", 0},
    {"JumpOutsideTheCode", [](const Ids&) -> std::vector<uint32_t> { return {Branch(kOpB, 40), kExit}; },
     [](const Ids&) -> std::vector<uint32_t> { return {Branch(kOpB, 1), kExit}; }, "lies outside the code", 0},
    {"JumpBackBeforeTheCode",
     [](const Ids&) -> std::vector<uint32_t> { return {Branch(kOpB, 2), kExit, Branch(kOpB, -3)}; },
     [](const Ids&) -> std::vector<uint32_t> { return {Branch(kOpB, 2), kExit, Branch(kOpB, -1)}; },
     "lies outside the code", 8},
    {"JumpIntoAnOperand",
     [](const Ids&) -> std::vector<uint32_t> {
         // The branch is word 3, and two words back is word 1, the operand 7 of the first push.
         return {VM_Word(kOpPush, kTypeInt), 7, VM_Word(kOpPopz, kTypeInt), Branch(kOpB, -2)};
     },
     [](const Ids&) -> std::vector<uint32_t> {
         // Three words back is the first push. The block then loops forever, which the checker
         // accepts because the stack is empty again on every pass.
         return {VM_Word(kOpPush, kTypeInt), 7, VM_Word(kOpPopz, kTypeInt), Branch(kOpB, -3)};
     },
     "lands inside an instruction", 12},
    {"OperandThatAnotherPathRuns",
     [](const Ids&) -> std::vector<uint32_t> {
         // The branch in word 1 leads to word 3, which holds kExit. The push in word 2 claims that
         // same word as its operand, so one word would be both data and an instruction.
         return {PushShort(1), Branch(kOpBt, 2), VM_Word(kOpPush, kTypeInt), kExit, VM_Word(kOpPopz, kTypeInt), kExit};
     },
     [](const Ids&) -> std::vector<uint32_t> {
         // A distance of 4 leads to the exit in word 5. Word 3 is now read only as the push's
         // operand, although it still looks like an exit.
         return {PushShort(1), Branch(kOpBt, 4), VM_Word(kOpPush, kTypeInt), kExit, VM_Word(kOpPopz, kTypeInt), kExit};
     },
     "operand is an instruction of another path", 8},
    {"PathsMeetWithDifferentStacks",
     [](const Ids&) -> std::vector<uint32_t> {
         // The taken branch reaches the exit in word 3 with an empty stack, while the other path
         // arrives there with the 5 still on it. The offset names the push in word 2, from which
         // the second path comes.
         return {PushShort(1), Branch(kOpBf, 2), PushShort(5), kExit};
     },
     [](const Ids&) -> std::vector<uint32_t> {
         // The added popz removes the 5, so both paths reach the exit in word 4 with an empty
         // stack.
         return {PushShort(1), Branch(kOpBf, 3), PushShort(5), VM_Word(kOpPopz, kTypeInt), kExit};
     },
     "leave different stacks", 8},
    {"UnknownInstruction", [](const Ids&) -> std::vector<uint32_t> { return {0x01000000u}; },
     [](const Ids&) -> std::vector<uint32_t> { return {kExit}; }, "unknown instruction 01", 0},
    {"TypeNoItemHas", [](const Ids&) -> std::vector<uint32_t> { return {VM_Word(kOpPush, 9), kExit}; },
     [](const Ids&) -> std::vector<uint32_t> { return {PushShort(9), VM_Word(kOpPopz, kTypeInt), kExit}; },
     "the type 9", 0},
    {"StringOutsideTheTable",
     [](const Ids&) -> std::vector<uint32_t> {
         return {VM_Word(kOpPush, kTypeString), 9999, VM_Word(kOpPopz, kTypeString)};
     },
     [](const Ids& ids) -> std::vector<uint32_t> {
         return {VM_Word(kOpPush, kTypeString), ids.text, VM_Word(kOpPopz, kTypeString)};
     },
     "string 9999 is not in the string table", 0},
    {"UserVariableOutsideTheTable",
     [](const Ids&) -> std::vector<uint32_t> {
         // The id shares its word with the flags of kPlain, and the message shows it without them,
         // as 150000.
         return {VM_Word(kOpPush, kTypeVariable, 0, kLocalWord), kPlain | 150000u, VM_Word(kOpPopz, kTypeVariable)};
     },
     [](const Ids& ids) -> std::vector<uint32_t> {
         return {VM_Word(kOpPush, kTypeVariable, 0, kLocalWord), kPlain | ids.local, VM_Word(kOpPopz, kTypeVariable)};
     },
     "variable 150000 is not in the variable table", 0},
    {"BuiltinVariableOutsideTheTable",
     [](const Ids&) -> std::vector<uint32_t> {
         return {VM_Word(kOpPush, kTypeVariable, 0, static_cast<uint16_t>(kTargetSelf)), kPlain | 99999u,
                 VM_Word(kOpPopz, kTypeVariable)};
     },
     [](const Ids& ids) -> std::vector<uint32_t> {
         // Still reads through self and changes only the id, so the refusal above was about the
         // id: self accepts a user variable too.
         return {VM_Word(kOpPush, kTypeVariable, 0, static_cast<uint16_t>(kTargetSelf)), kPlain | ids.local,
                 VM_Word(kOpPopz, kTypeVariable)};
     },
     "variable 99999 is no built-in variable", 0},
    {"InstanceKindOutsideTheTargets",
     [](const Ids& ids) -> std::vector<uint32_t> {
         // The instance is stored in 16 bits, where -20 is 0xFFEC, and the checker must read it
         // back as signed to name it -20.
         return {VM_Word(kOpPush, kTypeVariable, 0, static_cast<uint16_t>(-20)), kPlain | ids.local,
                 VM_Word(kOpPopz, kTypeVariable)};
     },
     [](const Ids& ids) -> std::vector<uint32_t> {
         return {VM_Word(kOpPush, kTypeVariable, 0, static_cast<uint16_t>(kTargetGlobal)), kPlain | ids.local,
                 VM_Word(kOpPopz, kTypeVariable)};
     },
     "the instance -20", 0},
    {"IndexAndInstanceMissingFromTheStack",
     [](const Ids& ids) -> std::vector<uint32_t> {
         // Without the flags of kPlain this push takes an index and an instance from the stack.
         // Only the index is there, so the push at offset 4 finds nothing for the instance.
         return {PushShort(0), VM_Word(kOpPush, kTypeVariable), ids.local, VM_Word(kOpPopz, kTypeVariable)};
     },
     [](const Ids& ids) -> std::vector<uint32_t> {
         // The instance is pushed first and the index second, so the index lies on top.
         return {PushShort(static_cast<int16_t>(kTargetLocal)), PushShort(0), VM_Word(kOpPush, kTypeVariable), ids.local,
                 VM_Word(kOpPopz, kTypeVariable)};
     },
     "from an empty stack", 4},
    {"FunctionOutsideTheTable",
     [](const Ids&) -> std::vector<uint32_t> {
         return {VM_Word(kOpCall, kTypeInt), 99990, VM_Word(kOpPopz, kTypeVariable)};
     },
     [](const Ids& ids) -> std::vector<uint32_t> {
         // The low word of a call holds its argument count, here 1, and the argument must already
         // be a value. The call puts its result in the argument's place, which the popz then
         // drops.
         return {PushShort(-3), kIntToValue, VM_Word(kOpCall, kTypeInt, 0, 1), ids.function,
                 VM_Word(kOpPopz, kTypeVariable)};
     },
     "function 99990 is not in the function table", 0},
    {"ArgumentCountTheFunctionDoesNotTake",
     [](const Ids& ids) -> std::vector<uint32_t> {
         // The function takes one argument and the call gives none, so the count alone is enough
         // to refuse it.
         return {VM_Word(kOpCall, kTypeInt, 0, 0), ids.function, VM_Word(kOpPopz, kTypeVariable)};
     },
     [](const Ids& ids) -> std::vector<uint32_t> {
         return {PushShort(-3), kIntToValue, VM_Word(kOpCall, kTypeInt, 0, 1), ids.function,
                 VM_Word(kOpPopz, kTypeVariable)};
     },
     "does not take 0 arguments", 0},
    {"MoreArgumentsThanItems",
     [](const Ids&) -> std::vector<uint32_t> {
         // A script id has no fixed argument count, so the call gets past that test and fails on
         // the empty stack instead.
         return {VM_Word(kOpCall, kTypeInt, 0, 2), kScriptIdBase, VM_Word(kOpPopz, kTypeVariable)};
     },
     [](const Ids&) -> std::vector<uint32_t> {
         return {PushShort(1), kIntToValue, PushShort(2), kIntToValue, VM_Word(kOpCall, kTypeInt, 0, 2), kScriptIdBase,
                 VM_Word(kOpPopz, kTypeVariable)};
     },
     "2 arguments where the stack holds 0", 0},
    {"BreakCodeOutsideTheTable", [](const Ids&) -> std::vector<uint32_t> { return {VM_Word(kOpBreak, 15, 0, 7)}; },
     [](const Ids&) -> std::vector<uint32_t> {
         // This break code is accepted and leaves the stack alone: the number pushed before it is
         // still there for the popz.
         return {PushShort(3), VM_Word(kOpBreak, 15, 0, 0xFFFF), VM_Word(kOpPopz, kTypeInt)};
     },
     "break 7", 0},
    {"ValuesLeftAtTheEnd", [](const Ids&) -> std::vector<uint32_t> { return {PushShort(1), PushShort(2)}; },
     [](const Ids&) -> std::vector<uint32_t> { return {PushShort(1), kIntToValue}; }, "ends with 2 items", 4},
    {"ValueLeftBelowTheReturnedOne",
     [](const Ids&) -> std::vector<uint32_t> { return {PushShort(1), kIntToValue, PushShort(2), kIntToValue, kReturnValue}; },
     [](const Ids&) -> std::vector<uint32_t> {
         // The pop moves the top value below the four 4-byte words under it, which is exactly the
         // other 16-byte value. The popz then drops that one, and ret finds the result alone on
         // the stack.
         return {PushShort(1), kIntToValue, PushShort(2), kIntToValue, VM_Word(kOpPop, kTypeError, kTypeVariable, 4),
                 VM_Word(kOpPopz, kTypeVariable), kReturnValue};
     },
     "ends with 1 items", 16},
    {"ValueLeftAtAnExit", [](const Ids&) -> std::vector<uint32_t> { return {PushShort(1), kIntToValue, kExit}; },
     [](const Ids&) -> std::vector<uint32_t> { return {PushShort(1), kIntToValue, VM_Word(kOpPopz, kTypeVariable), kExit}; },
     "ends with 1 items", 8},
    {"ReturnOfANumber", [](const Ids&) -> std::vector<uint32_t> { return {PushShort(1), VM_Word(kOpRet, kTypeInt)}; },
     [](const Ids&) -> std::vector<uint32_t> { return {PushShort(1), kIntToValue, kReturnValue}; },
     "ret must return a value", 4},
    {"StackBeyondTheBound",
     [](const Ids&) -> std::vector<uint32_t> { return {PushShort(1), kIntToValue, VM_Word(kOpDup, kTypeVariable, 0, 0xFFFF)}; },
     [](const Ids&) -> std::vector<uint32_t> {
         // With a low word of 0 the dup adds one copy, so two popz are needed to leave the stack
         // empty.
         return {PushShort(1), kIntToValue, VM_Word(kOpDup, kTypeVariable, 0, 0), VM_Word(kOpPopz, kTypeVariable),
                 VM_Word(kOpPopz, kTypeVariable)};
     },
     "beyond 65536 bytes", 8},
    {"OperandCutByTheEnd", [](const Ids&) -> std::vector<uint32_t> { return {VM_Word(kOpPush, kTypeDouble), 0}; },
     [](const Ids&) -> std::vector<uint32_t> { return {VM_Word(kOpPush, kTypeDouble), 0, 0, VM_Word(kOpPopz, kTypeDouble)}; },
     "runs past the end", 0},
    {"PopenvWithoutItsMarker",
     [](const Ids&) -> std::vector<uint32_t> { return {PushShort(-1), Branch(kOpPopEnv, 0)}; },
     [](const Ids&) -> std::vector<uint32_t> {
         // A pushenv takes the instance number and leaves the marker that popenv needs. Here the
         // body is empty: pushenv leads straight to the popenv, whose distance of 0 points at
         // itself.
         return {PushShort(-1), Branch(kOpPushEnv, 1), Branch(kOpPopEnv, 0)};
     },
     "takes a with-statement marker where the stack holds a 4-byte number", 4},
    {"MarkerDroppedAsANumber",
     [](const Ids&) -> std::vector<uint32_t> {
         // The body starts with the marker on top of the stack, and the popz in word 2 would
         // remove it as if it were a number.
         return {PushShort(-1), Branch(kOpPushEnv, 2), VM_Word(kOpPopz, kTypeInt), Branch(kOpPopEnv, 0)};
     },
     [](const Ids&) -> std::vector<uint32_t> {
         // The body may use the stack above the marker as long as it cleans up: 4 is pushed and
         // dropped again. The popenv in word 4 goes back two words to the start of the body.
         return {PushShort(-1), Branch(kOpPushEnv, 3), PushShort(4), VM_Word(kOpPopz, kTypeInt), Branch(kOpPopEnv, -2)};
     },
     "takes a 4-byte number where the stack holds a with-statement marker", 8},
    {"RotationSplittingAnItem",
     [](const Ids&) -> std::vector<uint32_t> {
         // An 8-byte double lies under a 16-byte value. Moving the value down by one 4-byte word
         // would put it in the middle of the double. The push of the double fills three words, so
         // the pop is word 5, at offset 20.
         return {VM_Word(kOpPush, kTypeDouble), 0, 0, PushShort(1), kIntToValue, VM_Word(kOpPop, kTypeError, kTypeVariable, 1),
                 VM_Word(kOpPopz, kTypeDouble), VM_Word(kOpPopz, kTypeVariable)};
     },
     [](const Ids&) -> std::vector<uint32_t> {
         // Two words are the whole double, so the items change places cleanly and the double is
         // now on top, to be dropped first.
         return {VM_Word(kOpPush, kTypeDouble), 0, 0, PushShort(1), kIntToValue, VM_Word(kOpPop, kTypeError, kTypeVariable, 2),
                 VM_Word(kOpPopz, kTypeDouble), VM_Word(kOpPopz, kTypeVariable)};
     },
     "splits an item", 20},
};

class BytecodeCheckerTest : public ScriptRunTest {
protected:
    // The base class sets up first, because the ids come from the variable, string and function
    // tables. If abs were missing, the assertion would stop the test before a block is built with
    // a wrong function id.
    void SetUp() override {
        ScriptRunTest::SetUp();
        m_ids.local = static_cast<uint32_t>(Code_Variable_Add("checked_local"));
        m_ids.text = static_cast<uint32_t>(VMStrings_Intern("checked text"));
        int32_t abs = -1;
        ASSERT_TRUE(Code_Function_Lookup("abs", &abs));
        m_ids.function = static_cast<uint32_t>(abs);
    }

    // Passes the words as the bytes they have in memory, so the size is four times their number.
    // The vector must only live until the call returns.
    static BytecodeCheck Check(const std::vector<uint32_t>& words) {
        return Bytecode_Check(reinterpret_cast<const uint8_t*>(words.data()), static_cast<int32_t>(words.size() * 4));
    }

    Ids m_ids{};
};

class BytecodeFaultTest : public BytecodeCheckerTest, public ::testing::WithParamInterface<FaultCase> {};

// The repaired block matters as much as the damaged one: its passing shows that the refusal came
// from the one intended mistake and not from something else in the block.
TEST_P(BytecodeFaultTest, IsRefusedWithItsReasonAndPassesOnceRepaired) {
    const FaultCase& fault = GetParam();
    const BytecodeCheck damaged = Check(fault.damaged(m_ids));
    EXPECT_FALSE(damaged.accepted);
    EXPECT_NE(damaged.reason.find(fault.reason), std::string::npos) << damaged.reason;
    EXPECT_EQ(damaged.offset, fault.offset) << damaged.reason;
    const BytecodeCheck repaired = Check(fault.repaired(m_ids));
    EXPECT_TRUE(repaired.accepted) << "offset " << repaired.offset << ": " << repaired.reason;
}

INSTANTIATE_TEST_SUITE_P(Faults, BytecodeFaultTest, ::testing::ValuesIn(kFaults),
                         [](const ::testing::TestParamInfo<FaultCase>& info) { return std::string(info.param.name); });

TEST_F(BytecodeCheckerTest, BlocksThatAreNoWholeWordsOrEmptyAreRefused) {
    const uint8_t bytes[8] = {0, 0, 0x0F, 0xC0, 0xFF, 0xFF, 0, 0};
    // Six of the eight bytes are a word and a half, so the length is refused whatever the bytes
    // hold.
    EXPECT_NE(Bytecode_Check(bytes, 6).reason.find("not a whole number of words"), std::string::npos);
    EXPECT_FALSE(Bytecode_Check(bytes, 0).accepted);
}

TEST_F(BytecodeCheckerTest, TellsTheDeepestStackAndWhetherThePathsLoop) {
    const BytecodeCheck straight = Check({PushShort(1), kIntToValue, VM_Word(kOpPopz, kTypeVariable)});
    ASSERT_TRUE(straight.accepted);
    // The 4-byte number grows into a 16-byte value, and that is the deepest point. The figure is
    // in bytes, not in items.
    EXPECT_EQ(straight.deepest, 16);
    EXPECT_FALSE(straight.loops);
    // The branch takes the 1 that was pushed and goes back to the push, so each pass starts with
    // an empty stack. A block that can loop is accepted and only marked as looping.
    const BytecodeCheck loop = Check({PushShort(1), Branch(kOpBt, -1)});
    ASSERT_TRUE(loop.accepted) << loop.reason;
    EXPECT_TRUE(loop.loops);
}

TEST_F(BytecodeCheckerTest, ACallTheContainerCouldNotBindIsLeftToTheCallToReport) {
    const BytecodeCheck check =
        Check({VM_Word(kOpCall, kTypeInt, 0, 0), static_cast<uint32_t>(kNoCallableId), VM_Word(kOpPopz, kTypeVariable)});
    EXPECT_TRUE(check.accepted) << check.reason;
}

TEST_F(BytecodeCheckerTest, ARefusedUnitReportsOnceNamingItselfAndTheOffsetAndNeverRuns) {
    CCode unit("", 0);
    unit.name = "obj_checked_Create";
    auto* code = new VMWriteBuffer(16);
    // push.e 1 then pop.v.s: a number taken as a text pointer.
    for (uint32_t word : {PushShort(1), VM_Word(kOpPop, kTypeVariable, kTypeString, kLocalWord), kPlain | m_ids.local})
        code->WriteWord(word);
    // Writing words does not set the size the checker goes by, so it is set here: three words, 12
    // bytes.
    code->size = code->BytesWritten();
    unit.bytecode = code;
    // A refusal also takes the block away from the unit, which is why the pointer is null
    // afterwards and the test never deletes the buffer.
    EXPECT_FALSE(Bytecode_CheckUnit(&unit, BytecodeRefusal::kReport));
    EXPECT_EQ(unit.bytecode, nullptr);
    ASSERT_NE(Code_Error_LastText(), nullptr);
    const std::string report = Code_Error_LastText();
    EXPECT_NE(report.find("obj_checked_Create"), std::string::npos) << report;
    EXPECT_NE(report.find("offset 4"), std::string::npos) << report;
    CTaggedValue result = TaggedValue_Undefined();
    // Running a unit without bytecode counts as success and leaves the result undefined, so
    // callers do not get a second error for the same damage.
    EXPECT_TRUE(Code_Run(m_self, m_self, &unit, &result));
    EXPECT_EQ(result.Kind(), KIND_UNDEFINED);
    // The name points at a string literal that the unit does not own, so it is cleared before the
    // unit is destroyed.
    unit.name = nullptr;
}

TEST_F(BytecodeCheckerTest, RefusedCompiledCodeIsTheUnitsCompileError) {
    CCode unit("x = 1;", 0);
    unit.name = "scr_refused";
    auto* code = new VMWriteBuffer(8);
    code->WriteWord(PushShort(1));
    code->WriteWord(VM_Word(kOpPopz, kTypeVariable));
    code->size = code->BytesWritten();
    unit.bytecode = code;
    // In this mode the same kind of refusal ends up in the compile error text, where it names the
    // unit and the offset. The popz at offset 4 wants a 16-byte value and finds the 4-byte number.
    EXPECT_FALSE(Bytecode_CheckUnit(&unit, BytecodeRefusal::kCompileError));
    EXPECT_EQ(unit.bytecode, nullptr);
    EXPECT_TRUE(ErrorTextHas("The bytecode of scr_refused is damaged and will not run: offset 4"));
    EXPECT_TRUE(ErrorTextHas("takes a value where the stack holds a 4-byte number"));
    unit.name = nullptr;
}

TEST_F(BytecodeCheckerTest, ACodeUnitOfTheContainerIsCheckedWhenItIsMade) {
    // One damaged entry (a text popped from an empty stack) and one sound one.
    ContainerBuilder container;
    // An entry is a name word, the code's length in bytes and then the code, without gaps. The
    // text therefore has to be written before the entry begins. The returned position is the
    // entry's offset, used in the table below.
    const uint32_t damagedEntry = container.Word(container.Text("damaged_unit"));
    container.Word(4);
    container.Word(VM_Word(kOpPopz, kTypeString));
    const uint32_t soundName = container.Text("sound_unit");
    const uint32_t soundEntry = container.Word(soundName);
    // Three words of code follow, so the length is 12.
    container.Word(12);
    for (uint32_t word : {PushShort(4), kIntToValue, kReturnValue}) container.Word(word);
    const std::vector<uint8_t> offsets = ContainerBuilder::Words({damagedEntry, soundEntry});
    GameCode_SetContainer(container.bytes.data(), container.Size());
    GameCode_SetBytecodeEntries(true, 2, offsets.data());
    // The first argument picks the entry. The check happens while the unit is being made, so the
    // error is there and the bytecode gone before anything runs.
    CCode damaged(0, 0);
    EXPECT_FALSE(damaged.HasBytecode());
    ASSERT_NE(Code_Error_LastText(), nullptr);
    const std::string report = Code_Error_LastText();
    EXPECT_NE(report.find("damaged_unit"), std::string::npos) << report;
    EXPECT_NE(report.find("offset 0"), std::string::npos) << report;
    // A refused entry does not affect the others: this one pushes 4, converts it to a value and
    // returns it.
    CCode sound(1, 0);
    ASSERT_TRUE(sound.HasBytecode());
    CTaggedValue result = TaggedValue_Undefined();
    EXPECT_TRUE(Code_Run(m_self, m_self, &sound, &result));
    ASSERT_EQ(result.Kind(), KIND_REAL);
    EXPECT_EQ(result.real, 4.0);
    // The entry table and the container both point into local vectors of this test, so they are
    // cleared before those go out of scope.
    GameCode_ClearBytecodeEntries();
    GameCode_SetContainer(nullptr, 0);
}

// Programs that leave a switch, a repeat or a with-statement early, or use a
// text where the generator once typed the result as a number: every one
// compiles to code the checker accepts (compiling checks it) and runs alike
// in both interpreters.
struct LeavingCase {
    const char* name;
    const char* text;
    // Holds what the program prints, and also the value it returns, each followed by a line break.
    const char* output;
};

// Leaving early must first drop what the statements keep on the stack. In the first program i = 0,
// 2 and 4 continue from inside the switch, so only 1 and 3 add to n, giving 2. In the second, each
// of four passes adds 1 and skips n = 100, giving 4.
const LeavingCase kLeaving[] = {
    {"ContinueInsideASwitch",
     "var i, n; n = 0; for (i = 0; i < 5; i += 1) { switch (i mod 2) { case 0: continue; } n += 1; } return n;", "2\n"},
    {"ContinueInsideSwitchesInARepeat",
     "var n; n = 0; repeat (4) { switch (n) { default: switch (\"a\") { case \"a\": n += 1; continue; } } n = 100; } "
     "return n;",
     "4\n"},
    {"ExitInsideNestedSwitches",
     "show_debug_message(\"in\"); switch (1.5) { case 1.5: switch (2.5) { default: exit; } } show_debug_message(\"out\");",
     "in\n"},
    {"ExitInsideFourWithStatements",
     "with (self) with (self) with (self) with (self) { show_debug_message(\"deep\"); exit; } "
     "show_debug_message(\"after\");",
     "deep\n"},
    {"ReturnInsideASwitchOnAText",
     "switch (string(argument_count)) { case \"0\": repeat (3) { with (self) { return \"zero\"; } } } return \"other\";",
     "zero\n"},
    {"ABooleanTimesAText", "var r; r = 0; return (!r) * \"ab\";", "ab\n"},
    {"ReturnFromACalledScriptInsideASwitch", "var s; s = helper(\"b\"); return s + helper(\"a\");", "BA\n"},
};

TEST_F(BytecodeCheckerTest, ATextInADivisionCompilesAndStopsTheRunWithItsError) {
    // Here !r is 1 and 1 / 1 is 1, so the error comes from the last division by a text. It stops
    // the run and not the compilation.
    const ScriptRun run = Run(Interpreter::kBytecode, "var r; r = 0; return !r / 1 / \"x\";");
    ASSERT_TRUE(run.compiled) << run.error;
    EXPECT_NE(run.error.find("DoDiv :: Execution Engine - Cannot operate on string type"), std::string::npos) << run.error;
}

class LeavingStatementTest : public BytecodeCheckerTest,
                             public ::testing::WithParamInterface<std::tuple<LeavingCase, Interpreter>> {};

TEST_P(LeavingStatementTest, CompilesToCheckedCodeAndRuns) {
    const auto& [program, interpreter] = GetParam();
    // Must exist before the program that calls it is compiled. It returns \"A\" from inside a
    // switch and \"B\" from a with-statement inside one, so the last program also checks that a
    // called script leaves its caller's stack intact.
    AddScript("helper", "switch (argument0) { case \"a\": return \"A\"; case \"b\": with (self) return \"B\"; } return \"?\";");
    const ScriptRun run = Run(interpreter, program.text);
    ASSERT_TRUE(run.compiled) << run.error;
    EXPECT_EQ(run.output, program.output) << run.error;
    EXPECT_EQ(run.exits, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Programs, LeavingStatementTest,
    ::testing::Combine(::testing::ValuesIn(kLeaving), ::testing::Values(Interpreter::kBytecode, Interpreter::kTree)),
    [](const ::testing::TestParamInfo<std::tuple<LeavingCase, Interpreter>>& info) {
        // Each program runs once in each interpreter, so the interpreter's name is added to keep
        // the two test names apart.
        return std::string(std::get<0>(info.param).name) + "_" + InterpreterName(std::get<1>(info.param));
    });

}  // namespace
