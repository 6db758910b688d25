/*
 * Checks how scripts are loaded from a SCPT chunk, bound to something runnable and run with
 * arguments. A test writes names and entries into the container, loads a chunk of their offsets,
 * prepares the scripts and runs them by slot index. Compiled units or bytecode entries are set up
 * before the load, because the mode decides what an entry's second word means. The native scripts
 * record what they see in g_Sight for the test to read afterwards. That record, the script table
 * and the argument slots are global, so ResetScriptState clears them all.
 */
#include "code/Script.h"

#include "code/Code.h"
#include "code/CompiledGame.h"
#include "code/ScriptArguments.h"
#include "code/CodeTestSupport.h"
#include "core/DataStream.h"
#include "core/MemoryManager.h"
#include "core/internal/Scramble.h"
#include "core/TaggedValue.h"
#include "support/CapturingConsole.h"

#include "gtest/gtest.h"

#include <cstring>
#include <span>
#include <string>
#include <vector>

namespace {

// The SCPT body: a count and one offset per slot.
std::vector<uint8_t> ScriptChunk(std::initializer_list<uint32_t> entryOffsets) {
    // The braces make a vector of one word holding the count; parentheses would make that many
    // zero words. Offsets {A, 0, B} become the words 3, A, 0, B, where the zero marks an empty
    // slot.
    std::vector<uint32_t> words{static_cast<uint32_t>(entryOffsets.size())};
    words.insert(words.end(), entryOffsets);
    return ContainerBuilder::Words(words);
}

// Compiled scripts. The first records what it saw and then changes its
// arguments; the second calls the first from inside its own run.
struct ScriptSight {
    // Adds up over the runs of a test, while the other fields describe the latest run. The two
    // text fields change only when argument 0 is a string.
    int calls = 0;
    CLiveInstance* self = nullptr;
    CLiveInstance* other = nullptr;
    // Starts at -1 so that a script that never ran differs from one run with no arguments.
    int argc = -1;
    // Plain copies that own nothing. The run frees its texts when it ends, so afterwards a string
    // here may only be compared by kind and address, never read.
    CTaggedValue seen[kScriptArgumentSlots]{};
    bool argvAreTheSlots = false;
    // The characters are copied during the run, because the block they come from is gone once the
    // run returns.
    std::string firstText;
    const char* firstTextPointer = nullptr;
};
ScriptSight g_Sight;

// Reads every slot whatever argc says, so argv must hold kScriptArgumentSlots valid pointers. The
// recording has to come before the changes at the end, which overwrite argument 0.
CTaggedValue* RecordingScript(CLiveInstance* self, CLiveInstance* other, CTaggedValue* result, int argc,
                              CTaggedValue** argv) {
    ++g_Sight.calls;
    g_Sight.self = self;
    g_Sight.other = other;
    g_Sight.argc = argc;
    g_Sight.argvAreTheSlots = true;
    for (int i = 0; i < kScriptArgumentSlots; ++i) {
        g_Sight.seen[i] = *argv[i];
        g_Sight.argvAreTheSlots = g_Sight.argvAreTheSlots && argv[i] == &g_ScriptArguments[i];
    }
    if (argv[0]->Kind() == KIND_STRING) {
        g_Sight.firstText = argv[0]->str;
        g_Sight.firstTextPointer = argv[0]->str;
    }
    // The script's own changes, also beyond its arguments.
    TaggedValue_SetString(argv[0], "changed by the script");
    // Slot 9 lies outside the arguments of the tests that count live blocks, so those counts also
    // show that a run releases slots it did not fill itself.
    TaggedValue_SetString(argv[9], "stored beyond the arguments");
    TaggedValue_SetReal(result, 42.0);
    return result;
}

CTaggedValue g_InnerSawFirst{};
// Runs slot 0, which is RecordingScript, from inside its own run. The inner script overwrites its
// argument 0 with a text, so this script returns its own number only if the slots were put back
// after the nested run.
CTaggedValue* OuterScript(CLiveInstance* self, CLiveInstance* other, CTaggedValue* result, int, CTaggedValue** argv) {
    CTaggedValue innerArgument = TaggedValue_Real(-8.0);
    CArrayRow innerArgs{1, &innerArgument};
    CTaggedValue innerResult = TaggedValue_Undefined();
    Script_RunWithArgs(0, self, other, 1, &innerResult, &innerArgs);
    g_InnerSawFirst = g_Sight.seen[0];
    // The outer script's own argument is back after the nested run.
    TaggedValue_Copy(result, argv[0]);
    return result;
}

// A script is bound by position, not by name: code id 0 is the first unit and code id 1 the
// second, although scrA and scrB appear in neither name. Tests compare the addresses of these
// entries.
const ScriptTableEntry kUnits[] = {
    {"fwl_Script_recording", {.script = RecordingScript}},
    {"fwl_Script_outer", {.script = OuterScript}},
};

void FillScriptUnits(CompiledGameInfo* info) {
    // Must equal the number of entries in kUnits, as it sets which code ids are accepted.
    info->unitCount = 2;
    info->unitTable = kUnits;
}

void ResetScriptState() {
    Script_FreeAll();
    Code_FreeTable();
    // Each slot is released before the next loop overwrites it; assigning over a slot that still
    // holds a text would lose its block.
    for (int32_t i = 0; i < kScriptArgumentSlots; ++i) TaggedValue_Release(&g_ScriptArguments[i]);
    for (int32_t i = 0; i < kScriptArgumentSlots; ++i) g_ScriptArguments[i] = TaggedValue_Real(0.0);
    ScriptArguments_SetCount(0);
    g_Sight = ScriptSight{};
}

class ScriptTest : public CodeStateTest {
protected:
    void ResetSuiteState() override { ResetScriptState(); }

    // Three slots: "scrA" (code id 0), an empty slot, "scrB" (code id 1); in
    // source-text mode the second word is a text offset instead.
    void LoadThreeSlots(uint32_t firstSecondWord = 0, uint32_t lastSecondWord = 1) {
        // The names are written first because an entry is two adjacent words, and anything placed
        // between them would be read as the second word.
        uint32_t nameA = container.Text("scrA");
        uint32_t nameB = container.Text("scrB");
        uint32_t entryA = container.Word(nameA);
        container.Word(firstSecondWord);
        uint32_t entryB = container.Word(nameB);
        container.Word(lastSecondWord);
        // Slot index and code id differ on purpose: scrB sits in slot 2 but has code id 1, so
        // mixing up the two numbers shows.
        chunk = ScriptChunk({entryA, 0, entryB});
        UseContainer();
        ASSERT_TRUE(Script_Load(chunk, container.bytes));
    }

    // The three slots, bound to the compiled units.
    void PrepareCompiledScripts() {
        // A failed ASSERT leaves only this method, so callers wrap it in ASSERT_NO_FATAL_FAILURE
        // to stop the test as well.
        ASSERT_TRUE(CompiledGame_Load(FillScriptUnits));
        LoadThreeSlots();
        ASSERT_TRUE(Script_Prepare());
    }

    // Kept in the fixture so that a test can load the same chunk a second time.
    std::vector<uint8_t> chunk;
};

TEST_F(ScriptTest, LoadedScriptsAreFoundByIndexAndByName) {
    ASSERT_TRUE(CompiledGame_Load(FillScriptUnits));
    LoadThreeSlots();
    EXPECT_EQ(Script_Count(), 3);
    EXPECT_TRUE(Script_Exists(0));
    EXPECT_FALSE(Script_Exists(1));
    EXPECT_TRUE(Script_Exists(2));
    EXPECT_FALSE(Script_Exists(3));
    EXPECT_STREQ(Script_GetName(0), "scrA");
    EXPECT_STREQ(Script_GetName(2), "scrB");
    // These are the index before the first slot, the empty slot and the index just past the last
    // one. All give a printable name instead of null.
    for (int32_t index : {-1, 1, 3}) EXPECT_STREQ(Script_GetName(index), "<undefined>") << index;
    EXPECT_EQ(Script_FindByName("scrB"), 2);
    // The lookup is case-sensitive, and the next check shows that a mere beginning of a name does
    // not match.
    EXPECT_EQ(Script_FindByName("SCRB"), -1);
    EXPECT_EQ(Script_FindByName("scr"), -1);
    EXPECT_EQ(Script_GetByIndex(1), nullptr);
    EXPECT_EQ(Script_GetByIndex(3), nullptr);
    ASSERT_NE(Script_GetByIndex(2), nullptr);
    EXPECT_EQ(Script_GetByIndex(2)->codeIndex, 1);
    EXPECT_STREQ(Script_GetByIndex(2)->name, "scrB");
}

TEST_F(ScriptTest, MalformedChunksAreRefused) {
    uint32_t name = container.Text("ok");
    uint32_t goodEntry = container.Word(name);
    container.Word(0);
    // The entry itself lies inside the container, but its name offset points 4000 bytes past the
    // size at that moment.
    uint32_t badNameEntry = container.Word(container.Size() + 4000);
    container.Word(0);
    // This must stay the last word written: an entry takes eight bytes and only four are left
    // here.
    uint32_t lastEntry = container.Word(name);  // its second word is missing
    UseContainer();
    // The second case announces 2 offsets, which needs 12 bytes, but has 8. The huge count makes 4
    // + 4 * count wrap to 0 in 32 bits, so a size check done in that width would let it through.
    // Where a good entry precedes the bad one, it must not survive either.
    struct Case {
        const char* what;
        std::vector<uint8_t> chunk;
    } cases[] = {
        {"no count", {1, 0}},
        {"count past the chunk", {2, 0, 0, 0, 8, 0, 0, 0}},
        {"huge count", {0xFF, 0xFF, 0xFF, 0xFF}},
        {"entry outside", ScriptChunk({goodEntry, container.Size() + 100})},
        {"entry cut at the end", ScriptChunk({lastEntry})},
        {"name outside", ScriptChunk({goodEntry, badNameEntry})},
    };
    for (const Case& c : cases) {
        // A good load first, so that a refused chunk is seen to leave no scripts.
        ASSERT_TRUE(Script_Load(ScriptChunk({goodEntry}), container.bytes));
        // A new capture for each case keeps the message of an earlier case from satisfying the
        // check below.
        CapturingConsole console(g_NormalConsole);
        EXPECT_FALSE(Script_Load(c.chunk, container.bytes)) << c.what;
        EXPECT_EQ(Script_Count(), 0) << c.what;
        EXPECT_NE(console.text.find("SCPT chunk refused"), std::string::npos) << c.what;
    }
}

TEST_F(ScriptTest, ANameWithoutItsEndInsideTheContainerIsRefused) {
    // The entry's name is the last bytes of the container, with no NUL after them.
    uint32_t entry = container.Word(container.Size() + 8);
    container.Word(0);
    // The length 12 leaves out the literal's own zero byte. The name offset was the size plus 8,
    // which is just past the entry's two words, where these characters begin.
    container.Bytes("unterminated", 12);
    CapturingConsole console(g_NormalConsole);
    EXPECT_FALSE(Script_Load(ScriptChunk({entry}), container.bytes));
    EXPECT_EQ(Script_Count(), 0);
    EXPECT_NE(console.text.find("SCPT chunk refused"), std::string::npos);
}

TEST_F(ScriptTest, WithCompiledCodePreparingCompilesNothingAndSucceeds) {
    ASSERT_TRUE(CompiledGame_Load(FillScriptUnits));
    // The compiler is installed only so that its call count can show it was not used.
    Code_SetCompiler(RecordingCompiler);
    LoadThreeSlots();
    EXPECT_TRUE(Script_Prepare());
    EXPECT_EQ(g_CompilerRecord.calls, 0);
    EXPECT_EQ(Script_GetByIndex(0)->compiled, &kUnits[0]);
    // A script bound to a compiled unit has no code object, so callers cannot rely on GetCode for
    // it.
    EXPECT_EQ(Script_GetByIndex(0)->GetCode(), nullptr);
    EXPECT_EQ(Script_GetByIndex(2)->compiled, &kUnits[1]);
}

TEST_F(ScriptTest, ACodeIdOutsideTheCompiledUnitsFailsPreparation) {
    ASSERT_TRUE(CompiledGame_Load(FillScriptUnits));
    // scrA keeps the valid id 0 and scrB gets 7, while the units end at 1, so the error has to
    // name scrB.
    LoadThreeSlots(0, 7);
    CapturingConsole errors(g_ErrorConsole);
    EXPECT_FALSE(Script_Prepare());
    EXPECT_NE(errors.text.find("COMPILATION ERROR in Script: scrB\n"), std::string::npos) << errors.text;
}

TEST_F(ScriptTest, ArgumentsAreFilledForTheRunAndTheCallersAreRestored) {
    ASSERT_NO_FATAL_FAILURE(PrepareCompiledScripts());

    // The caller's own arguments: distinct values in all 16 slots, one a text.
    for (int i = 0; i < kScriptArgumentSlots; ++i) g_ScriptArguments[i] = TaggedValue_Real(100.0 + i);
    TaggedValue_SetString(&g_ScriptArguments[3], "caller's text");
    // Differs from the two arguments passed below, so a count left over from the run would show.
    ScriptArguments_SetCount(5);
    CTaggedValue callerSlots[kScriptArgumentSlots];
    // A copy of the raw bytes, string addresses included. The comparison after the run therefore
    // proves that the same blocks are back, not just equal texts. The copy owns nothing and must
    // not be released.
    std::memcpy(callerSlots, g_ScriptArguments, sizeof callerSlots);

    CTaggedValue cells[2] = {TaggedValue_Real(1.5), TaggedValue_Undefined()};
    TaggedValue_SetString(&cells[1], "passed text");
    CArrayRow args{2, cells};
    CTaggedValue result = TaggedValue_Undefined();
    // Taken after the test has made its own texts, so any difference after the run comes from the
    // run.
    const int64_t blocksBefore = MemoryManager_LiveBlocks();

    ASSERT_TRUE(Script_RunWithArgs(0, self, other, 2, &result, &args));

    EXPECT_EQ(g_Sight.calls, 1);
    EXPECT_EQ(g_Sight.self, self);
    EXPECT_EQ(g_Sight.other, other);
    EXPECT_EQ(g_Sight.argc, 2);
    EXPECT_TRUE(g_Sight.argvAreTheSlots);
    EXPECT_EQ(g_Sight.seen[0].Kind(), KIND_REAL);
    EXPECT_EQ(g_Sight.seen[0].real, 1.5);
    ASSERT_EQ(g_Sight.seen[1].Kind(), KIND_STRING);
    EXPECT_NE(g_Sight.seen[1].str, cells[1].str);  // a copy for the run
    // Slots without an argument must read as the number 0, not as the caller's 102 to 115.
    for (int i = 2; i < kScriptArgumentSlots; ++i) {
        EXPECT_EQ(g_Sight.seen[i].Kind(), KIND_REAL) << i;
        EXPECT_EQ(g_Sight.seen[i].real, 0.0) << i;
    }
    EXPECT_EQ(result.real, 42.0);

    // Every slot holds the caller's value again, texts by the same block.
    EXPECT_EQ(std::memcmp(callerSlots, g_ScriptArguments, sizeof callerSlots), 0);
    EXPECT_STREQ(g_ScriptArguments[3].str, "caller's text");
    EXPECT_EQ(ScriptArguments_Count(), 5);
    EXPECT_STREQ(cells[1].str, "passed text");
    // The run's copies and what the script stored are gone.
    EXPECT_EQ(MemoryManager_LiveBlocks(), blocksBefore);
    // Released only after the block count is checked, as this text is part of blocksBefore.
    TaggedValue_Release(&cells[1]);
}

TEST_F(ScriptTest, AStringArgumentIsDuplicatedAndFreed) {
    ASSERT_NO_FATAL_FAILURE(PrepareCompiledScripts());
    CTaggedValue text = TaggedValue_Undefined();
    TaggedValue_SetString(&text, "hello");
    CArrayRow args{1, &text};
    CTaggedValue result = TaggedValue_Undefined();
    const int64_t blocksBefore = MemoryManager_LiveBlocks();
    ASSERT_TRUE(Script_RunWithArgs(0, self, other, 1, &result, &args));
    EXPECT_EQ(g_Sight.firstText, "hello");
    // Only the addresses are compared, since the run's copy no longer exists. The different
    // address also means that the script's change to argument 0 could not reach the caller's text.
    EXPECT_NE(g_Sight.firstTextPointer, text.str);
    EXPECT_EQ(MemoryManager_LiveBlocks(), blocksBefore);
    EXPECT_STREQ(text.str, "hello");
    TaggedValue_Release(&text);
}

// Pointers fill the whole payload on this machine: no part of one is dropped.
TEST_F(ScriptTest, PointerAndIntegerArgumentsArriveWhole) {
    ASSERT_NO_FATAL_FAILURE(PrepareCompiledScripts());
    CTaggedValue cells[3] = {TaggedValue_Undefined(), TaggedValue_Undefined(), TaggedValue_Undefined()};
    cells[0].kind = KIND_POINTER;
    // The upper half is not zero, so a cut to 32 bits would be noticed.
    cells[0].ptr = reinterpret_cast<void*>(uintptr_t{0x123456789ABCDEF0});
    cells[1].kind = KIND_INT32;
    // With the low half then set to -5, the payload is 0x77777777FFFFFFFB. The script must see
    // 0x00000000FFFFFFFB, which is what the mask in the check below yields.
    cells[1].i64 = int64_t{0x7777777700000000};  // the unused half of the payload is not carried
    cells[1].i32 = -5;
    cells[2].kind = KIND_INT64;
    // A double cannot hold this value exactly, as its neighbours there are much further apart than
    // 3, so passing it through a real number would change it.
    cells[2].i64 = INT64_MIN + 3;
    CArrayRow args{3, cells};
    CTaggedValue result = TaggedValue_Undefined();
    ASSERT_TRUE(Script_RunWithArgs(0, self, other, 3, &result, &args));
    ASSERT_EQ(g_Sight.seen[0].Kind(), KIND_POINTER);
    EXPECT_EQ(g_Sight.seen[0].ptr, cells[0].ptr);
    ASSERT_EQ(g_Sight.seen[1].Kind(), KIND_INT32);
    EXPECT_EQ(g_Sight.seen[1].i64, int64_t{-5} & 0xFFFFFFFF);
    ASSERT_EQ(g_Sight.seen[2].Kind(), KIND_INT64);
    EXPECT_EQ(g_Sight.seen[2].i64, INT64_MIN + 3);
}

TEST_F(ScriptTest, ArgumentCountsAreCappedByTheSlotsAndTheRow) {
    ASSERT_NO_FATAL_FAILURE(PrepareCompiledScripts());
    CTaggedValue cells[20];
    // Cell i holds i + 1, so slot 15 must show 16 and the last four cells are dropped.
    for (int i = 0; i < 20; ++i) cells[i] = TaggedValue_Real(i + 1.0);
    CTaggedValue result = TaggedValue_Undefined();

    CArrayRow many{20, cells};
    ASSERT_TRUE(Script_RunWithArgs(0, self, other, 20, &result, &many));
    EXPECT_EQ(g_Sight.argc, kScriptArgumentSlots);
    EXPECT_EQ(g_Sight.seen[15].real, 16.0);

    // The count says 10 but the row has 3 cells. The memory behind it goes on with 4.0, so a 0.0
    // in slot 3 shows that reading stopped at the row's length and that the earlier run left
    // nothing behind.
    CArrayRow shortRow{3, cells};
    ASSERT_TRUE(Script_RunWithArgs(0, self, other, 10, &result, &shortRow));
    EXPECT_EQ(g_Sight.argc, 3);
    EXPECT_EQ(g_Sight.seen[2].real, 3.0);
    EXPECT_EQ(g_Sight.seen[3].real, 0.0);

    // Without a row the requested count of 4 falls to 0 rather than leading to a read through
    // null.
    ASSERT_TRUE(Script_RunWithArgs(0, self, other, 4, &result, nullptr));
    EXPECT_EQ(g_Sight.argc, 0);
}

TEST_F(ScriptTest, NestedRunsSeeTheirOwnArguments) {
    ASSERT_NO_FATAL_FAILURE(PrepareCompiledScripts());
    CTaggedValue outerArgument = TaggedValue_Real(3.25);
    CArrayRow args{1, &outerArgument};
    CTaggedValue result = TaggedValue_Undefined();
    // Slot 2 is bound to OuterScript, which runs slot 0 with -8.0. Getting 3.25 back shows that
    // the nested run disturbed neither the outer argument nor the outer result.
    ASSERT_TRUE(Script_RunWithArgs(2, self, other, 1, &result, &args));
    EXPECT_EQ(g_InnerSawFirst.real, -8.0);
    EXPECT_EQ(result.Kind(), KIND_REAL);
    EXPECT_EQ(result.real, 3.25);
}

TEST_F(ScriptTest, AnIndexWithoutAScriptFailsAndLeavesTheResult) {
    ASSERT_NO_FATAL_FAILURE(PrepareCompiledScripts());
    CTaggedValue result = TaggedValue_Real(5.0);
    for (int32_t index : {-1, 1, 3}) {
        EXPECT_FALSE(Script_RunWithArgs(index, self, other, 0, &result, nullptr)) << index;
        // An index with no script leaves the result alone, unlike a script that fails while
        // running, whose result becomes "ERROR".
        EXPECT_EQ(result.real, 5.0);
    }
    EXPECT_EQ(g_Sight.calls, 0);
}

TEST_F(ScriptTest, AFailingScriptLeavesErrorAndNamesItself) {
    // Bytecode mode: the scripts bind to CODE entries; run by the tree
    // interpreter, which reports its errors without ending the process, they fail.
    uint32_t codeName = container.Text("fwl_Script_scrB");
    // The CODE entry is three adjacent words: the name's offset, a length of 4 bytes and the
    // single instruction.
    uint32_t codeEntry = container.Word(codeName);
    container.Word(4);
    container.Word(0x9E020000u);  // exit
    // Both code ids name the same entry.
    const std::vector<uint8_t> codeOffsets = ContainerBuilder::Words({codeEntry, codeEntry});
    // The mode is set before the scripts are loaded, so their second words are read as code ids
    // and not as text offsets. codeOffsets is passed by address and stays alive until the test
    // ends.
    GameCode_SetBytecodeEntries(true, 2, codeOffsets.data());
    LoadThreeSlots();
    ASSERT_TRUE(Script_Prepare());
    ASSERT_NE(Script_GetByIndex(2)->GetCode(), nullptr);
    ASSERT_TRUE(Script_GetByIndex(2)->GetCode()->HasBytecode());

    // A value of the caller's, to show that the slots are put back after a failed run too.
    g_ScriptArguments[0] = TaggedValue_Real(77.0);
    CTaggedValue result = TaggedValue_Real(1.0);
    GameCode_SetLegacyExecution(true);
    EXPECT_FALSE(Script_RunWithArgs(2, self, other, 0, &result, nullptr));
    ASSERT_EQ(result.Kind(), KIND_STRING);
    EXPECT_STREQ(result.str, "ERROR");
    TaggedValue_Release(&result);
    EXPECT_TRUE(Code_ErrorFlag);
    // Has to end the test on null, because building a std::string from a null pointer is
    // undefined.
    ASSERT_NE(Code_ErrorText, nullptr);
    const std::string text = Code_ErrorText;
    // rfind with position 0 matches only at the very start, so the script's name must open the
    // message.
    EXPECT_EQ(text.rfind("In script scrB:\n", 0), 0u) << text;
    EXPECT_NE(text.find("This is not a program."), std::string::npos) << text;
    EXPECT_EQ(g_ScriptArguments[0].real, 77.0);
}

TEST_F(ScriptTest, AScriptThatWasNeverPreparedFailsInsteadOfRunningNothing) {
    ASSERT_TRUE(CompiledGame_Load(FillScriptUnits));
    LoadThreeSlots();
    CTaggedValue result = TaggedValue_Real(1.0);
    // Script_Prepare was left out, so the script exists but is bound to nothing. That has to count
    // as a failed run, with the "ERROR" result and a message naming scrA, and not as an empty
    // success.
    EXPECT_FALSE(Script_RunWithArgs(0, self, other, 0, &result, nullptr));
    EXPECT_EQ(g_Sight.calls, 0);
    ASSERT_EQ(result.Kind(), KIND_STRING);
    EXPECT_STREQ(result.str, "ERROR");
    TaggedValue_Release(&result);
    ASSERT_NE(Code_ErrorText, nullptr);
    EXPECT_EQ(std::string(Code_ErrorText).rfind("In script scrA:\n", 0), 0u) << Code_ErrorText;
}

TEST_F(ScriptTest, SourceTextScriptsAreCompiledUnderTheirNames) {
    uint32_t goodText = container.Text("return 1");
    uint32_t brokenText = container.Text("broken");
    LoadThreeSlots(goodText, brokenText);
    EXPECT_STREQ(Script_GetByIndex(0)->GetSourceText(), "return 1");
    // The script holds its own copy of the text instead of pointing into the container.
    EXPECT_NE(Script_GetByIndex(0)->source, reinterpret_cast<const char*>(container.bytes.data() + goodText));

    // No compiler: the first script fails and stops the preparation.
    {
        CapturingConsole errors(g_ErrorConsole);
        EXPECT_FALSE(Script_Prepare());
        EXPECT_NE(errors.text.find("COMPILATION ERROR in Script: scrA\n"), std::string::npos) << errors.text;
        EXPECT_NE(errors.text.find("No script compiler is available."), std::string::npos) << errors.text;
    }
    // Clears the error state and any quit request from the failed preparation, so that the second
    // one starts afresh.
    Code_Error_ResetState();
    Game_ClearQuitRequest();

    Code_SetCompiler(RecordingCompiler);
    CapturingConsole errors(g_ErrorConsole);
    EXPECT_FALSE(Script_Prepare());
    // The second preparation takes scrA again and then scrB. The record keeps the latest name, so
    // two calls ending in Script.scrB show that scrA came first and did not stop the work.
    EXPECT_EQ(g_CompilerRecord.calls, 2);
    EXPECT_EQ(g_CompilerRecord.name, "Script.scrB");
    EXPECT_NE(errors.text.find("COMPILATION ERROR in Script: scrB\nError in code at line 1"), std::string::npos)
        << errors.text;
    // The failure of a later script does not undo one that was already compiled.
    EXPECT_EQ(Script_GetByIndex(0)->GetCode()->compiled, 1);
}

TEST_F(ScriptTest, TheStoredFormIsUnscrambledIntoTheSourceText) {
    CScript script("stored");
    script.stored = new CDataStream();
    script.stored->WriteString("show_message(\"hi\")");
    // Scrambles the whole stream in place, including the four bytes before the text. The seed must
    // be the one GetSourceText uses to undo it.
    Scramble_Bytes(kScriptStoredFormSeed, script.stored->GetData(), static_cast<size_t>(script.stored->GetSize()));
    // Makes sure the text is really changed; otherwise the test would pass without any
    // unscrambling.
    ASSERT_NE(std::memcmp(script.stored->GetData() + 4, "show", 4), 0);
    EXPECT_STREQ(script.GetSourceText(), "show_message(\"hi\")");

    CScript empty("empty");
    // With neither stored form nor source the text is empty and not null.
    EXPECT_STREQ(empty.GetSourceText(), "");
}

TEST_F(ScriptTest, DeletingAllFreesEveryScriptAndName) {
    uint32_t text = container.Text("x = 1");
    // Both scripts use one text offset, so the block count also shows whether each frees what it
    // took for that text.
    LoadThreeSlots(text, text);
    // One load and delete before counting puts blocks that are allocated on first use and then
    // kept into the starting number, so they do not look like a leak.
    Script_DeleteAll();
    const int64_t before = MemoryManager_LiveBlocks();
    ASSERT_TRUE(Script_Load(chunk, container.bytes));
    Code_SetCompiler(RecordingCompiler);
    ASSERT_TRUE(Script_Prepare());
    Script_DeleteAll();
    EXPECT_EQ(Script_Count(), 0);
    EXPECT_FALSE(Script_Exists(0));
    EXPECT_EQ(MemoryManager_LiveBlocks(), before);
}

}  // namespace
