// Profiling real script runs: a built-in called from two scripts is a node
// under each script in the tree, and one line of the text report.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "ScriptTestSupport.h"
#include "code/Code.h"
#include "code/CodeRun.h"
#include "code/Profiler.h"
#include "support/CapturingConsole.h"
#include "support/TempFolder.h"

namespace {

// Runs compiled script and event code for real and then inspects what the global g_Profiler
// recorded. Each test is run once per interpreter, so both must produce the same call tree. A test
// compiles its code, gives it a code index of its own, and brackets the run with Start, BeginFrame
// and Stop. It then reads the records, and Finish writes the text report where one is wanted.
class ProfilerScriptTest : public ScriptRunTest, public ::testing::WithParamInterface<Interpreter> {
protected:
    // The profiler is a global that outlives the fixture, so it is freed here to keep one test's
    // records out of the next.
    void TearDown() override {
        g_Profiler.Free();
        ScriptRunTest::TearDown();
    }

    // The records of built-in `id` and the kinds of their parents.
    std::vector<uint32_t> ParentKeysOf(uint32_t key) const {
        // Children form a linked list of record indices: firstChild starts it, nextSibling
        // continues it and -1 ends it. A parent is added once per matching child, so the size of
        // the result is the number of nodes with this key.
        std::vector<uint32_t> parents;
        const auto& records = g_Profiler.Records();
        for (const ProfilerRecord& parent : records) {
            for (int32_t child = parent.firstChild; child != -1; child = records[static_cast<size_t>(child)].nextSibling) {
                if (records[static_cast<size_t>(child)].key == key) parents.push_back(parent.key);
            }
        }
        return parents;
    }

    TempFolder folder;
};

TEST_P(ProfilerScriptTest, ABuiltinCalledFromTwoScriptsIsTwoNodesAndOneReportLine) {
    GameCode_SetLegacyExecution(GetParam() == Interpreter::kTree);
    // Start from an empty table, so that the loop below compiles and renumbers just the three
    // scripts added here.
    Script_DeleteAll();
    const int32_t main = Script_AddFromText("main", "first_caller(); second_caller();");
    Script_AddFromText("first_caller", "show_debug_message(1);");
    Script_AddFromText("second_caller", "show_debug_message(2);");
    for (int32_t i = 0; i < Script_Count(); ++i) {
        ASSERT_TRUE(Script_GetByIndex(i)->Compile()) << Code_ErrorText;
        // Units of a container carry their code index; these get their own.
        Script_GetByIndex(i)->GetCode()->index = 70000 + i;
    }
    const std::string path = folder.Path() + "/prof.txt";
    // Giving a report path is enough to switch profiling on, so no SetEnabled call is needed.
    // Interval 0 leaves the writing to Finish.
    g_Profiler.Start(path.c_str(), 0);
    g_Profiler.BeginFrame();
    g_ScriptOutput.clear();
    CTaggedValue result = TaggedValue_Undefined();
    ASSERT_TRUE(Script_RunWithArgs(main, m_self, m_self, 0, &result, nullptr));
    TaggedValue_Release(&result);
    g_Profiler.Stop();
    EXPECT_EQ(g_ScriptOutput, "1\n2\n");

    // A built-in's section has kind 0 in the top bits, so its key equals the id looked up here.
    int32_t builtin = -1;
    ASSERT_TRUE(Code_Function_Lookup("show_debug_message", &builtin));
    const std::vector<uint32_t> parents = ParentKeysOf(static_cast<uint32_t>(builtin));
    ASSERT_EQ(parents.size(), 2u);
    // Two different parents prove one node per calling script; this relies on the distinct code
    // indices set above.
    EXPECT_NE(parents[0], parents[1]);
    // The top four bits of a key hold the section kind, the lower 28 the id.
    for (uint32_t parent : parents) EXPECT_EQ(parent >> 28, static_cast<uint32_t>(kProfileCode));

    CapturingConsole normal(g_NormalConsole);
    g_Profiler.Finish();
    std::ifstream in(path);
    const std::string report{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    size_t lines = 0;
    // The leading newline and trailing space match the name only as the first column of a line.
    for (size_t at = report.find("\nshow_debug_message "); at != std::string::npos;
         at = report.find("\nshow_debug_message ", at + 1)) {
        ++lines;
        EXPECT_NE(report.find("2.000\n", at), std::string::npos) << "two calls in the one frame";
    }
    EXPECT_EQ(lines, 1u) << report;
}

// A unit of event code run under the profiler is one node of its own, counted
// once a run, with the built-ins it calls below it; run while the profiler is
// off it leaves nothing.
TEST_P(ProfilerScriptTest, EventCodeRunsAreCountedUnderTheirUnit) {
    GameCode_SetLegacyExecution(GetParam() == Interpreter::kTree);
    CCode code("show_debug_message(7);", 0);
    ASSERT_TRUE(code.Compile("event")) << Code_ErrorText;
    // Set before any profiled run, because the index becomes the id part of the unit's key.
    code.index = 71000;
    // With kProfileCode being 1 this is 268435456 + 71000 = 268506456.
    const uint32_t unitKey = (static_cast<uint32_t>(kProfileCode) << 28) | 71000u;
    const auto runOnce = [&] {
        CTaggedValue result = TaggedValue_Undefined();
        EXPECT_TRUE(Code_Run(m_self, m_self, &code, &result)) << Code_ErrorText;
        TaggedValue_Release(&result);
    };
    g_ScriptOutput.clear();
    runOnce();
    // The profiler has not been started yet, so the first run printed its 7 but must not have made
    // a record.
    EXPECT_TRUE(g_Profiler.Records().empty());
    const std::string path = folder.Path() + "/prof.txt";
    g_Profiler.Start(path.c_str(), 0);
    g_Profiler.BeginFrame();
    runOnce();
    runOnce();
    g_Profiler.Stop();
    EXPECT_EQ(g_ScriptOutput, "7\n7\n7\n");
    int32_t builtin = -1;
    ASSERT_TRUE(Code_Function_Lookup("show_debug_message", &builtin));
    const std::vector<uint32_t> parents = ParentKeysOf(static_cast<uint32_t>(builtin));
    // Two runs but one parent: the second run goes back to the existing nodes instead of adding
    // new ones.
    ASSERT_EQ(parents.size(), 1u);
    EXPECT_EQ(parents[0], unitKey);
    // Calls are summed over every record with this key; the run made before Start is not among
    // them, which gives 2 and not 3.
    uint64_t unitCalls = 0;
    for (const ProfilerRecord& record : g_Profiler.Records())
        if (record.key == unitKey) unitCalls += record.calls;
    EXPECT_EQ(unitCalls, 2u);
}

INSTANTIATE_TEST_SUITE_P(Interpreters, ProfilerScriptTest, ::testing::Values(Interpreter::kBytecode, Interpreter::kTree),
                         [](const ::testing::TestParamInfo<Interpreter>& info) {
                             return std::string(InterpreterName(info.param));
                         });

}  // namespace
