// The bytecode interpreter's trace names every script call, those the fast
// loop makes among them, and only while it is on; the profiler, which a call
// asks about in the same test, neither turns it on nor is turned on by it.
#include "code/ScriptTestSupport.h"

#include <string>

#include "code/Profiler.h"
#include "code/VMInterpreter.h"
#include "support/CapturingConsole.h"
#include "support/TempFolder.h"

namespace {

size_t CountOf(const std::string& text, const std::string& piece) {
    size_t count = 0;
    for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) ++count;
    return count;
}

class CallTraceTest : public ScriptRunTest {
protected:
    void TearDown() override {
        VM_SetTrace(false);
        g_Profiler.Free();
        ScriptRunTest::TearDown();
    }

    TempFolder folder;
};

TEST_F(CallTraceTest, EachScriptCallIsTracedWhileTheTraceIsOn) {
    // Four calls by recursion, each with one argument (the fast loop's call).
    AddScript("countdown", "if (argument0 <= 0) return 0; return countdown(argument0 - 1) + 1;");
    {
        CapturingConsole normal(g_NormalConsole);
        VM_SetTrace(true);
        EXPECT_FALSE(g_ProfilingNow) << "the trace's flag is not the profiler's";
        const ScriptRun run = Run(Interpreter::kBytecode, "return countdown(3);");
        VM_SetTrace(false);
        EXPECT_TRUE(run.ran) << run.error;
        EXPECT_EQ(run.output, "3\n");
        EXPECT_EQ(CountOf(normal.text, "script call = Script.countdown\n"), 4u) << normal.text;
    }
    {
        // Off: nothing, also while the profiler (asked about in the same test)
        // is on, which still sees every call.
        CapturingConsole normal(g_NormalConsole);
        const std::string path = folder.Path() + "/prof.txt";
        g_Profiler.Start(path.c_str(), 0);
        g_Profiler.BeginFrame();
        ASSERT_TRUE(g_ProfilingNow);
        const ScriptRun run = Run(Interpreter::kBytecode, "return countdown(2);");
        g_Profiler.Stop();
        EXPECT_TRUE(run.ran) << run.error;
        EXPECT_EQ(run.output, "2\n");
        EXPECT_EQ(CountOf(normal.text, "script call = "), 0u) << normal.text;
        uint64_t calls = 0;
        for (const ProfilerRecord& record : g_Profiler.Records())
            if (record.Kind() == kProfileCode) calls += record.calls;
        EXPECT_GE(calls, 3u) << "each of the three calls of countdown profiled";
    }
}

}  // namespace
