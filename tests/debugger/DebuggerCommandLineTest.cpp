// The command-line options that ask for the debugger link.
#include "world/CommandLine.h"

#include "gtest/gtest.h"

namespace {

struct OptionCase {
    const char* line;
    int32_t port;
    bool wait;
    int32_t ping;
};

TEST(DebuggerCommandLineTest, TheLinkIsAskedForOnlyWithAValidPort) {
    const OptionCase cases[] = {
        {"", -1, false, 0},
        {"-debugger 6502", 6502, false, 0},
        {"-debugger 0 -debuggerwait", 0, true, 0},
        {"-debugger 70000", -1, false, 0},
        {"-debugger -5", -1, false, 0},
        {"-debugger 12ab", -1, false, 0},
        {"-debugger", -1, false, 0},
        {"-debugger 6510 -debuggerping 6511", 6510, false, 6511},
        {"-debugger 6510 -debuggerping nonsense", 6510, false, 0},
    };
    // Each row also relies on a parse starting from the defaults: the row with 70000 expects -1
    // and no wait, although the row before it set port 0 and the wait flag.
    for (const OptionCase& test : cases) {
        SCOPED_TRACE(test.line);
        ParseCommandLine(test.line);
        EXPECT_EQ(g_CommandLine.debuggerPort, test.port);
        EXPECT_EQ(g_CommandLine.debuggerWait, test.wait);
        EXPECT_EQ(g_CommandLine.debuggerPingPort, test.ping);
    }
    // The last row left port 6510 behind, so -1 here shows that a null line resets the port as
    // well.
    ParseCommandLine(nullptr);
    EXPECT_EQ(g_CommandLine.debuggerPort, -1);
}

}  // namespace
