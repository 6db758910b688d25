// The debugger link end to end over a loopback connection: the handshake,
// the status poll and its output mirror, pause and resume, a breakpoint in a
// compiled script with its locals and call stack, stepping, and the close.
#include "DebuggerTestSupport.h"

#include "code/Profiler.h"
#include "core/Console.h"
#include "core/DebugOutput.h"
#include "app/FrameLoop.h"
#include "world/VariableAccess.h"

#include <atomic>
#include <thread>

using namespace dbgtest;

namespace {

constexpr uint32_t kStatus = 1, kPause = 3, kResume = 4, kStep = 6, kInstances = 7, kBreakpoints = 8,
                   kState = 10;

TEST_F(DebuggerTest, AToolConnectsPollsStatusAndReceivesTheConsoleMirror) {
    ConnectTool();
    EXPECT_NE(m_Errors->text.find("Debugger connected\n"), std::string::npos);
    // Drops what was collected while connecting, so that the first poll returns just the line
    // printed below.
    Debug_TakeOutput();
    // A process console mirrors its lines while the link is live.
    TConsole console(TConsole::LogFile::Output);
    console.Output("hello tool %d\n", 7);

    // The request carries a tag, which comes back as the second word, and a flag word: 2 sets bit
    // 1 alone.
    const Reply reply = Ask(kStatus, Bytes().U32(0xABCD).S32(2).Data());
    ASSERT_TRUE(reply.arrived);
    EXPECT_EQ(reply.command, kStatus);
    Reader r(reply.data);
    EXPECT_EQ(r.U32(), 0u);  // not paused
    EXPECT_EQ(r.U32(), 0xABCDu);
    r.S32();  // average frame rate
    EXPECT_GT(r.U32(), 0u);  // bytes in use
    EXPECT_EQ(r.U64(), 0u);
    EXPECT_EQ(r.Str(), "hello tool 7\n");
    // Flag bit 1 switched frame pacing off.
    EXPECT_FALSE(g_FramePacing);

    // The buffer emptied with the poll.
    const Reply again = Ask(kStatus, Bytes().U32(1).S32(0).Data());
    // The fields have to be read in order, because the reply holds no offsets: five values are
    // consumed before the string can be checked.
    Reader second(again.data);
    second.U32();
    second.U32();
    second.S32();
    second.U32();
    second.U64();
    EXPECT_EQ(second.Str(), "");
    // This poll sent flags 0, so the pacing that the first poll switched off is back on.
    EXPECT_TRUE(g_FramePacing);

    // Flag bit 0 switches a live profile on, made for the tool when the run had none.
    g_Profiler.Free();
    // The profiler was freed just above, so Created can turn true only through this poll.
    ASSERT_TRUE(Ask(kStatus, Bytes().U32(2).S32(1).Data()).arrived);
    EXPECT_TRUE(g_Profiler.Created());
    EXPECT_TRUE(g_Profiler.Enabled());
    EXPECT_TRUE(g_Profiler.LiveMode());
    g_Profiler.Free();
}

TEST_F(DebuggerTest, PauseAndResumeSwitchTheFramesPausedFlag) {
    ConnectTool();
    // Pause and resume are checked by their effect: the test pumps the link on its own thread
    // until the flag changes, or gives up after two seconds.
    m_Tool.Send(Request(kPause));
    const uint64_t deadline = NowMs() + 2000;
    while (!Debug_IsPaused() && NowMs() < deadline) Pump();
    ASSERT_TRUE(Run_IsPausedForDebugger());
    // Paused with no code stopped: the paused state begins with eight 0xFF bytes.
    const Reply state = Ask(kState, Bytes().S32(0).Data());
    Reader r(state.data);
    EXPECT_EQ(r.U32(), 1u);
    r.U32();
    r.U64();
    EXPECT_EQ(r.U64(), ~uint64_t{0});
    m_Tool.Send(Request(kResume));
    const uint64_t later = NowMs() + 2000;
    while (Debug_IsPaused() && NowMs() < later) Pump();
    EXPECT_FALSE(Run_IsPausedForDebugger());
}

TEST_F(DebuggerTest, InstancesAreReadByIdAndMissingOnesAnswerZero) {
    ConnectTool();
    m_self->x = 12.5f;
    const CTaggedValue three = TaggedValue_Real(3);
    m_self->OwnVariables()->Set(Code_Variable_GetId("hp"), kNoIndex, &three);
    // Three ids are asked for: the live instance, -1 and one that names nothing. The answer
    // repeats each id and follows it with 1 and the data, or with 0 alone.
    const Reply reply = Ask(kInstances, Bytes().U32(3).S32(kSelfId).S32(-1).S32(424242).Data());
    ASSERT_TRUE(reply.arrived);
    Reader r(reply.data);
    ASSERT_EQ(r.U32(), 3u);
    EXPECT_EQ(r.U32(), static_cast<uint32_t>(kSelfId));
    ASSERT_EQ(r.U32(), 1u);
    EXPECT_EQ(r.U32(), static_cast<uint32_t>(kSelfId));
    EXPECT_EQ(r.U32(), static_cast<uint32_t>(kObjectSelf));
    EXPECT_FLOAT_EQ(r.F32(), 12.5f);
    // The rest of the fixed part: 76 fields of four bytes after x.
    r.Raw(76 * 4);
    const auto variables = r.Variables();
    ASSERT_EQ(variables.size(), 1u);
    EXPECT_EQ(variables[0].first, static_cast<uint32_t>(Code_Variable_GetId("hp")));
    EXPECT_EQ(variables[0].second.real, 3.0);
    EXPECT_EQ(r.U32(), 0xFFFFFFFFu);
    EXPECT_EQ(r.U32(), 0u);
    EXPECT_EQ(r.U32(), 424242u);
    EXPECT_EQ(r.U32(), 0u);
    EXPECT_TRUE(r.AtEnd());
}

TEST_F(DebuggerTest, ABreakpointStopsTheScriptAndTheToolStepsThroughIt) {
    ASSERT_TRUE(Compile({{"main",
                          "var a, b;\n"
                          "a = 5;\n"
                          "b = a + 2;\n"
                          "global.total = helper(b);\n"
                          "return global.total + b;\n"},
                         {"helper",
                          "var r;\n"
                          "r = argument0 * 10;\n"
                          "return r;\n"}}));
    ConnectTool();
    const int32_t line3 = OffsetOfLine(0, 3);
    const int32_t line4 = OffsetOfLine(0, 4);
    ASSERT_GT(line3, 0);
    ASSERT_GT(line4, line3);
    // A breakpoint is an absolute address: the start of the code's bytes plus the offset of the
    // line within them.
    const uint64_t address = CodeAddressOf(0) + static_cast<uint64_t>(line3);
    m_Tool.Send(Request(kBreakpoints, Bytes().U32(1).U64(address).U32(1).Data()));
    const uint64_t deadline = NowMs() + 2000;
    while (Breakpoints_Count() == 0 && NowMs() < deadline) Pump();
    ASSERT_EQ(Breakpoints_Count(), 1);

    std::atomic<bool> toolDone{false};
    PausedState atBreak, afterOver, inHelper;
    // The tool needs a thread of its own, because RunMain holds this one while the script is
    // stopped and returns only after the resume. The states it fills are read only after the join.
    std::thread tool([&] {
        atBreak = AwaitStop(m_Tool, [&](const PausedState& s) { return s.position == static_cast<uint32_t>(line3); });
        m_Tool.Send(Request(kStep, Bytes().U32(1).Data()));
        afterOver = AwaitStop(m_Tool, [&](const PausedState& s) { return s.position != static_cast<uint32_t>(line3); });
        m_Tool.Send(Request(kStep, Bytes().U32(0).Data()));
        // One saved call level is enough to recognise the stop in the helper, since main itself
        // runs at level 0.
        inHelper = AwaitStop(m_Tool, [&](const PausedState& s) { return s.callLevels == 1; });
        m_Tool.Send(Request(kResume));
        toolDone = true;
    });
    const double result = RunMain();
    tool.join();
    ASSERT_TRUE(toolDone);

    // Stopped before line 3 ran: a is set, b not yet.
    EXPECT_EQ(atBreak.codeAddress, CodeAddressOf(0));
    EXPECT_EQ(atBreak.self, static_cast<uint32_t>(kSelfId));
    EXPECT_EQ(LocalValue(atBreak, "a"), 5.0);
    EXPECT_NE(LocalValue(atBreak, "b"), 7.0);
    EXPECT_EQ(atBreak.callLevels, 0u);
    // Step over ran line 3 and stopped at the start of line 4.
    EXPECT_EQ(afterOver.position, static_cast<uint32_t>(line4));
    EXPECT_EQ(LocalValue(afterOver, "b"), 7.0);
    // Step into entered the helper: one saved level, the argument 7.
    EXPECT_EQ(inHelper.codeAddress, CodeAddressOf(1));
    ASSERT_EQ(inHelper.arguments.size(), 1u);
    EXPECT_EQ(inHelper.arguments[0], 7.0);
    // The stopped instruction and the rest ran once resumed.
    EXPECT_EQ(result, 77.0);
    EXPECT_FALSE(Debug_IsPaused());

    // The breakpoint stays armed for the next run.
    std::thread second([&] {
        AwaitStop(m_Tool, [&](const PausedState& s) { return s.position == static_cast<uint32_t>(line3); });
        m_Tool.Send(Request(kResume));
    });
    EXPECT_EQ(RunMain(), 77.0);
    second.join();
}

TEST_F(DebuggerTest, StepOutLeavesTheCalleeAndStopsInItsCaller) {
    ASSERT_TRUE(Compile({{"main", "var a;\na = helper(4);\na = a + 1;\nreturn a;\n"},
                         {"helper", "var r;\nr = argument0 * 10;\nr = r + 1;\nreturn r;\n"}}));
    ConnectTool();
    const uint64_t address = CodeAddressOf(1) + static_cast<uint64_t>(OffsetOfLine(1, 2));
    m_Tool.Send(Request(kBreakpoints, Bytes().U32(1).U64(address).U32(1).Data()));
    const uint64_t deadline = NowMs() + 2000;
    while (Breakpoints_Count() == 0 && NowMs() < deadline) Pump();
    PausedState inHelper, outside;
    std::thread tool([&] {
        inHelper = AwaitStop(m_Tool, [](const PausedState& s) { return s.callLevels == 1; });
        // Mode 2 steps out; in the test above, 1 stepped over and 0 stepped into.
        m_Tool.Send(Request(kStep, Bytes().U32(2).Data()));
        outside = AwaitStop(m_Tool, [](const PausedState& s) { return s.callLevels == 0; });
        m_Tool.Send(Request(kResume));
    });
    EXPECT_EQ(RunMain(), 42.0);
    tool.join();
    EXPECT_EQ(inHelper.codeAddress, CodeAddressOf(1));
    EXPECT_EQ(outside.codeAddress, CodeAddressOf(0));
    // Stopped in main right behind the call, before its result is stored in a.
    EXPECT_GT(outside.position, static_cast<uint32_t>(OffsetOfLine(0, 2)));
    EXPECT_LT(outside.position, static_cast<uint32_t>(OffsetOfLine(0, 3)));
    // 41 is what the helper returns, so finding it in a would mean that the stop came after the
    // store.
    EXPECT_NE(LocalValue(outside, "a"), 41.0);
}

TEST_F(DebuggerTest, WatchesEvaluateTheToolsBytecodeOrSayTheyCannot) {
    ConnectTool();
    const CTaggedValue total = TaggedValue_Real(21);
    Variable_GlobalList()->Set(Code_Variable_GetId("total"), kNoIndex, &total);
    CCode expression("global.total * 2", 1);
    ASSERT_TRUE(expression.Compile("watch_test"));
    ASSERT_TRUE(expression.HasBytecode());
    const std::string code(reinterpret_cast<const char*>(expression.bytecode->data),
                           static_cast<size_t>(expression.bytecode->size));
    // A watch record holds its id, its text, the length of its code, the code and four words that
    // are 0 here.
    auto watch = [](uint32_t id, const std::string& bytes) {
        return Bytes().U32(id).Str("expression").U32(static_cast<uint32_t>(bytes.size())).Raw(bytes).U32(0).U32(0).U32(0).U32(0).Data();
    };
    const std::string garbage(12, '\xEE');
    // The broken watch goes second in the same request: its failure must come back as text under
    // id 8, while id 7 still yields 21 * 2 = 42.
    const Reply reply = Ask(9, Bytes().U32(2).Raw(watch(7, code)).Raw(watch(8, garbage)).Data());
    ASSERT_TRUE(reply.arrived);
    Reader r(reply.data);
    ASSERT_EQ(r.U32(), 2u);
    EXPECT_EQ(r.U32(), 7u);
    EXPECT_EQ(r.Val().real, 42.0);
    EXPECT_EQ(r.U32(), 8u);
    EXPECT_EQ(r.Val().text, "Unable to evaluate");
    EXPECT_TRUE(r.AtEnd());
}

TEST_F(DebuggerTest, ARunTimeErrorPausesTheGameWithItsTextForTheTool) {
    ASSERT_TRUE(Compile({{"main", "var s;\ns = \"text\";\ns += 1;\nreturn 5;\n"}}));
    // With dialogs switched on, the missing form is due to the connected tool and not to the
    // setting.
    Code_ShowErrorDialogs = true;
    ConnectTool();
    std::string pending;
    std::thread tool([&] {
        const PausedState state = AwaitStop(m_Tool, [](const PausedState&) { return true; });
        pending = state.pendingError;
        m_Tool.Send(Request(kResume));
    });
    g_ScriptExits = 0;
    RunMain();
    tool.join();
    EXPECT_NE(pending.find("DoAdd :: Execution Error"), std::string::npos) << pending;
    EXPECT_NE(pending.find("(line 3)"), std::string::npos) << pending;
    // The tool took the error: no form, no abort, the process goes on.
    EXPECT_FALSE(Code_Aborting);
    EXPECT_EQ(g_ScriptExits, 0);
}

TEST_F(DebuggerTest, TheCloseOfTheToolResumesAndFreesEveryBreakpoint) {
    ASSERT_TRUE(Compile({{"main", "var a;\na = 1;\nreturn a;\n"}}));
    ConnectTool();
    const uint64_t address = CodeAddressOf(0) + static_cast<uint64_t>(OffsetOfLine(0, 2));
    m_Tool.Send(Request(kBreakpoints, Bytes().U32(1).U64(address).U32(1).Data()));
    // The loop below waits for both requests to take effect, so that the close has a breakpoint
    // and a pause to undo.
    m_Tool.Send(Request(kPause));
    const uint64_t deadline = NowMs() + 2000;
    while ((Breakpoints_Count() == 0 || !Debug_IsPaused()) && NowMs() < deadline) Pump();
    ASSERT_TRUE(Debug_IsPaused());
    // Turned off by hand to show that losing the tool turns frame pacing back on.
    g_FramePacing = false;
    m_Tool.Close();
    const uint64_t later = NowMs() + 2000;
    while (Debug_IsConnected() && NowMs() < later) Pump();
    EXPECT_FALSE(Debug_IsConnected());
    EXPECT_FALSE(Debug_IsPaused());
    EXPECT_EQ(Breakpoints_Count(), 0);
    EXPECT_TRUE(g_FramePacing);
    EXPECT_NE(m_Errors->text.find("Debugger disconnected\n"), std::string::npos);
    // The code runs through untouched.
    EXPECT_EQ(RunMain(), 1.0);
}

TEST_F(DebuggerTest, TheServiceThreadAnswersWhileTheMainThreadIsBlocked) {
    ConnectTool();
    Debug_StartNetworkThread();
    // Nothing pumps on this thread: the answer comes from the service thread.
    const Reply reply = m_Tool.Ask(kStatus, Bytes().U32(9).S32(0).Data(), {});
    // The thread is stopped before the assertions, because a failing ASSERT returns from the test
    // at once and would leave it running.
    Debug_StopNetworkThread();
    ASSERT_TRUE(reply.arrived);
    Reader r(reply.data);
    r.U32();
    EXPECT_EQ(r.U32(), 9u);
}

TEST(DebuggerDormantTest, WithoutALinkNothingIsServicedOrCollected) {
    // Ends any link left from before, so the checks see the state without one. Debug_Update is
    // then called to show that it opens nothing by itself.
    Debug_StopLink();
    EXPECT_FALSE(Debug_IsLinkLive());
    Debug_Update();
    EXPECT_FALSE(Debug_IsConnected());
    EXPECT_FALSE(Debug_IsLinkActive());
    EXPECT_EQ(Debug_LinkPort(), 0);
}

TEST(DebuggerPingTest, TheRunnerAnnouncesItselfByUdpWhileNoToolIsConnected) {
    const int receiver = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The address has port 0, so the system picks a free port; getsockname reads it back for the
    // ping setting.
    ASSERT_EQ(bind(receiver, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    socklen_t length = sizeof address;
    getsockname(receiver, reinterpret_cast<sockaddr*>(&address), &length);
    CapturingConsole errors(g_ErrorConsole);
    CapturingConsole normal(g_NormalConsole);
    DebugLinkSettings settings;
    settings.pingPort = ntohs(address.sin_port);
    ASSERT_TRUE(Debug_StartLink(settings));
    std::string datagram;
    const uint64_t deadline = NowMs() + 3000;
    while (datagram.empty() && NowMs() < deadline) {
        Debug_Update();
        pollfd entry{receiver, POLLIN, 0};
        // Each wait lasts at most 5 ms, so Debug_Update is called again and again until a ping
        // arrives or three seconds pass.
        if (poll(&entry, 1, 5) <= 0) continue;
        char bytes[64];
        const ssize_t n = recv(receiver, bytes, sizeof bytes, 0);
        if (n > 0) datagram.assign(bytes, static_cast<size_t>(n));
    }
    // Link and socket are closed before the datagram is checked, since a failing ASSERT returns at
    // once.
    Debug_StopLink();
    Network_Shutdown();
    close(receiver);
    // Twenty bytes are three words and eight characters. The second word, 12, counts what follows
    // it: the length word 8 and the text FWS:Ping.
    ASSERT_EQ(datagram.size(), 20u);
    Reader r(datagram);
    EXPECT_EQ(r.U32(), netwire::kFramedMagic);
    EXPECT_EQ(r.U32(), 12u);
    EXPECT_EQ(r.U32(), 8u);
    EXPECT_EQ(r.Raw(8), "FWS:Ping");
    EXPECT_NE(errors.text.find("PingIP 127.0.0.1 Port:" + std::to_string(settings.pingPort)), std::string::npos);
    EXPECT_NE(normal.text.find("---sent= "), std::string::npos);
}

}  // namespace
