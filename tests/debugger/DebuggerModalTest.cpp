// The link during a modal dialog: while game code waits in show_message the
// service thread answers the tool, a dialog opened by code that the thread
// runs leaves it running, and the thread is gone once the box closes.
#include "DebuggerWatchSupport.h"

#include "platform/DialogHost.h"
#include "app/internal/DialogFunctions.h"
#include "support/ScriptedWindowSystem.h"

#include <atomic>
#include <thread>

using namespace dbgtest;

namespace {

constexpr uint32_t kStatus = 1, kPause = 3, kResume = 4;
constexpr uint64_t kWaitMs = 5000;

// Waits up to `ms` for the flag.
bool AwaitFlag(const std::atomic<bool>& flag, uint64_t ms = kWaitMs) {
    const uint64_t deadline = NowMs() + ms;
    while (!flag.load() && NowMs() < deadline) usleep(1000);
    return flag.load();
}

class DebuggerModalTest : public DebuggerTest {
protected:
    void SetUp() override {
        DebuggerTest::SetUp();
        RegisterInteractionFunctions();
        DialogHost_SetScriptedOnly(false);
        // The box stays open until the tool's side is done: the person at the box.
        m_Windows.buttonBox = [this](const char*) {
            if (Debug_OnServiceThread()) {
                ++m_BoxesOnServiceThread;
                return 0;
            }
            m_ThreadRanDuringBox = Debug_NetworkThreadRunning();
            m_BoxOpen = true;
            AwaitFlag(m_ToolDone);
            m_RaisesWhileOpen = m_Windows.raises;
            return 0;
        };
    }

    void TearDown() override {
        m_Windows.buttonBox = nullptr;
        DialogHost_Reset();
        DebuggerTest::TearDown();
    }

    // The status poll answered by whichever thread services the link; only
    // the tool's thread waits for it.
    Reply StatusWithoutPumping(uint32_t tag) const { return m_Tool.Ask(kStatus, Bytes().U32(tag).S32(0).Data(), {}); }

    static uint32_t StatusTag(const Reply& reply) {
        Reader r(reply.data);
        r.U32();
        return r.U32();
    }

    ScriptedWindowSystem m_Windows;
    std::atomic<bool> m_BoxOpen{false};
    std::atomic<bool> m_ToolDone{false};
    std::atomic<bool> m_ThreadRanDuringBox{false};
    std::atomic<int32_t> m_BoxesOnServiceThread{0};
    std::atomic<int32_t> m_RaisesWhileOpen{-1};
};

TEST_F(DebuggerModalTest, TheToolIsAnsweredWhileAMessageBoxIsOpenAndNotAfterItCloses) {
    ASSERT_TRUE(Compile({{"main", "show_message(\"hello\");\nreturn 3;\n"}}));
    ConnectTool();
    Reply during;
    std::thread tool([&] {
        if (AwaitFlag(m_BoxOpen)) during = StatusWithoutPumping(21);
        m_ToolDone = true;
    });
    EXPECT_EQ(RunMain(), 3.0);
    tool.join();
    ASSERT_TRUE(m_BoxOpen);
    EXPECT_TRUE(m_ThreadRanDuringBox);
    ASSERT_TRUE(during.arrived);
    EXPECT_EQ(StatusTag(during), 21u);
    // The box closed: the thread is gone and nothing answers until the main
    // thread services the link again.
    EXPECT_FALSE(Debug_NetworkThreadRunning());
    m_Tool.Send(Request(kStatus, Bytes().U32(22).S32(0).Data()));
    EXPECT_FALSE(m_Tool.NextReply({}, 300).arrived);
    const Reply after = m_Tool.NextReply(&Pump);
    ASSERT_TRUE(after.arrived);
    EXPECT_EQ(StatusTag(after), 22u);
}

TEST_F(DebuggerModalTest, ADialogOpenedByAWatchDuringADialogLeavesTheServiceThreadRunning) {
    ASSERT_TRUE(Compile({{"main", "var answer;\nanswer = show_question(\"sure?\");\nreturn 4;\n"}}));
    ConnectTool();
    // show_message("inner") from the watch's own text.
    Watch inner;
    inner.id = 1;
    inner.words = {kUnfixed, 0, kToValue, VM_Word(kOpCall, kTypeInt, 0, 1), kUnfixed};
    inner.strings = {"inner"};
    inner.stringOffsets = {4};
    inner.functions = {{"show_message", {12}}};
    std::vector<std::pair<uint32_t, Reader::Value>> watched;
    Reply after;
    std::thread tool([&] {
        if (AwaitFlag(m_BoxOpen)) {
            watched = ReadResults(m_Tool.Ask(kWatches, WatchRequest({inner}), {}));
            after = StatusWithoutPumping(31);
        }
        m_ToolDone = true;
    });
    EXPECT_EQ(RunMain(), 4.0);
    tool.join();
    ASSERT_EQ(watched.size(), 1u);
    EXPECT_EQ(watched[0].second.real, 1.0);
    EXPECT_EQ(m_BoxesOnServiceThread, 1);
    // Still answering after the inner box closed.
    ASSERT_TRUE(after.arrived);
    EXPECT_EQ(StatusTag(after), 31u);
    EXPECT_FALSE(Debug_NetworkThreadRunning());
}

TEST_F(DebuggerModalTest, AResumeDuringTheBoxRaisesTheWindowFromTheMainThreadOnceTheBoxCloses) {
    ASSERT_TRUE(Compile({{"main", "show_message(\"paused?\");\nreturn 5;\n"}}));
    ConnectTool();
    m_Windows.exists = true;
    Reply answered;
    std::thread tool([&] {
        if (AwaitFlag(m_BoxOpen)) {
            m_Tool.Send(Request(kPause));
            m_Tool.Send(Request(kResume));
            // Answered after the two before it ran.
            answered = StatusWithoutPumping(41);
        }
        m_ToolDone = true;
    });
    EXPECT_EQ(RunMain(), 5.0);
    tool.join();
    ASSERT_TRUE(answered.arrived);
    EXPECT_FALSE(Debug_IsPaused());
    // The service thread left the window alone; the main thread raised it.
    EXPECT_EQ(m_RaisesWhileOpen, 0);
    EXPECT_EQ(m_Windows.raises, 1);
}

}  // namespace
