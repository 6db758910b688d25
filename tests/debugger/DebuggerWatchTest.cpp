// Watches over the loopback link: the tool's bytecode with its fix-ups, the
// texts a watch brings along, the stopped script's locals and instances, code
// that fails, and the pooled locals used when nothing is stopped.
#include "DebuggerWatchSupport.h"

#include "code/internal/CodeTokens.h"
#include "code/ErrorState.h"
#include "code/internal/VMLocalsPool.h"
#include "code/VMStrings.h"

#include <thread>

using namespace dbgtest;

namespace {

constexpr uint32_t kBreakpoints = 8, kResume = 4;

// Two of the watch's texts joined: "the " + "tool", each push fixed up from a
// word the checker refuses, the table in the order the indices name.
Watch JoinedTexts(uint32_t id) {
    Watch watch;
    watch.id = id;
    watch.words = {kUnfixed, 1, kToValue, kUnfixed, 0, kToValue, kAddValues};
    watch.strings = {"tool", "the "};
    // 4 and 16 are the two operands; 0 (its word before the code) and 28 (the
    // code's end) lie outside and are skipped.
    watch.stringOffsets = {4, 16, 0, 28};
    return watch;
}

// A text plus a number: a run-time error in the watch's code.
Watch TextPlusNumber(uint32_t id) {
    Watch watch;
    watch.id = id;
    watch.words = {kUnfixed, 0, kToValue, PushShort(1), kIntToValue, kAddValues};
    watch.strings = {"text"};
    watch.stringOffsets = {4};
    return watch;
}

Watch ReadVariable(uint32_t id, int32_t target, const char* name) {
    Watch watch;
    watch.id = id;
    watch.words = {PushVariable(target), kPlain};
    watch.variables = {{name, {0}}};
    return watch;
}

TEST_F(DebuggerTest, AWatchPushesItsOwnTextsOnlyWhileItRuns) {
    ConnectTool();
    Watch outOfTable = JoinedTexts(2);
    outOfTable.words[1] = 2;  // one past the two texts
    Watch tableOfAnother = JoinedTexts(3);
    tableOfAnother.strings.clear();  // the texts of watch 1 are gone by now
    const auto results = ReadResults(Ask(kWatches, WatchRequest({JoinedTexts(1), outOfTable, tableOfAnother})));
    ASSERT_EQ(results.size(), 3u);
    EXPECT_EQ(results[0].first, 1u);
    EXPECT_EQ(results[0].second.text, "the tool");
    EXPECT_EQ(results[1].first, 2u);
    EXPECT_EQ(results[1].second.text, "Unable to evaluate");
    EXPECT_EQ(results[2].second.text, "Unable to evaluate");
    // No table is left behind for other code.
    EXPECT_EQ(VMStrings_WatchCount(), 0);
    EXPECT_EQ(VMStrings_GetWatch(0), nullptr);
}

TEST_F(DebuggerTest, AFailingWatchSaysSoAndLeavesTheErrorSettingsAsTheyWere) {
    ConnectTool();
    Code_ShowErrorDialogs = true;
    const bool caught = VM_CatchErrors;
    const auto results = ReadResults(Ask(kWatches, WatchRequest({TextPlusNumber(5), JoinedTexts(6)})));
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results[0].second.text, "Unable to evaluate");
    // The failure is the first watch's alone.
    EXPECT_EQ(results[1].second.text, "the tool");
    EXPECT_TRUE(Code_ShowErrorDialogs);
    EXPECT_EQ(VM_CatchErrors, caught);
    EXPECT_FALSE(Code_ErrorFlag);
    EXPECT_FALSE(Debug_IsPaused());
}

TEST_F(DebuggerTest, WatchesOfAStoppedScriptReadAndWriteItsLocalsAndInstances) {
    ASSERT_TRUE(Compile({{"main", "var a;\na = 5;\na = a + 1;\nreturn a;\n"}}));
    ConnectTool();
    m_self->x = 12.5f;
    const int32_t line3 = OffsetOfLine(0, 3);
    ASSERT_GT(line3, 0);
    m_Tool.Send(Request(kBreakpoints, Bytes().U32(1).U64(CodeAddressOf(0) + static_cast<uint64_t>(line3)).U32(1).Data()));
    const uint64_t deadline = NowMs() + 2000;
    while (Breakpoints_Count() == 0 && NowMs() < deadline) Pump();
    ASSERT_EQ(Breakpoints_Count(), 1);

    Watch setA;
    setA.id = 3;
    setA.words = {PushShort(40), PopInt(kTargetLocal), kPlain};
    setA.variables = {{"a", {4}}};
    std::vector<std::pair<uint32_t, Reader::Value>> atStop, afterWrite;
    std::thread tool([&] {
        AwaitStop(m_Tool, [&](const PausedState& s) { return s.position == static_cast<uint32_t>(line3); });
        atStop = ReadResults(m_Tool.Ask(kWatches,
                                        WatchRequest({ReadVariable(1, kTargetLocal, "a"),
                                                      ReadVariable(2, kTargetSelf, "x"), TextPlusNumber(4)}),
                                        {}));
        afterWrite = ReadResults(
            m_Tool.Ask(kWatches, WatchRequest({setA, ReadVariable(5, kTargetLocal, "a")}), {}));
        m_Tool.Send(Request(kResume));
    });
    const double result = RunMain();
    tool.join();

    ASSERT_EQ(atStop.size(), 3u);
    EXPECT_EQ(atStop[0].second.real, 5.0);
    EXPECT_EQ(atStop[1].second.real, 12.5);
    // A failing watch does not stop the stopped code for good.
    EXPECT_EQ(atStop[2].second.text, "Unable to evaluate");
    ASSERT_EQ(afterWrite.size(), 2u);
    EXPECT_EQ(afterWrite[1].second.real, 40.0);
    // The watch wrote the script's own local: line 3 ran on it.
    EXPECT_EQ(result, 41.0);
}

TEST_F(DebuggerTest, WithNothingStoppedAWatchUsesTheWatchInstanceAndGivesItsLocalsBack) {
    ConnectTool();
    m_self->x = 12.5f;
    const int32_t poolDepth = g_VMLocalsPool.depth;
    Watch setLocal;
    setLocal.id = 1;
    setLocal.words = {PushShort(9), PopInt(kTargetLocal), kPlain, PushVariable(kTargetLocal), kPlain};
    setLocal.variables = {{"watch_only", {4, 12}}};
    const auto results = ReadResults(Ask(kWatches, WatchRequest({setLocal, ReadVariable(2, kTargetSelf, "x")})));
    ASSERT_EQ(results.size(), 2u);
    // Its own local, in a list of the pool...
    EXPECT_EQ(results[0].second.real, 9.0);
    // ...and the watch instance as self, at (0, 0).
    EXPECT_EQ(results[1].second.real, 0.0);
    EXPECT_EQ(g_VMLocalsPool.depth, poolDepth);
    // The list went back empty: the next watch does not find the value.
    const auto again = ReadResults(Ask(kWatches, WatchRequest({ReadVariable(3, kTargetLocal, "watch_only")})));
    ASSERT_EQ(again.size(), 1u);
    EXPECT_NE(again[0].second.real, 9.0);
}

}  // namespace
