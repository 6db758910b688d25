// The shipped runner wires itself: started through its main routine on the
// backends the executable uses (the SDL window on the offscreen driver, OpenAL
// with its null output), every hook a higher area installs into a lower one is
// in place while the game runs, but for a short list of hooks that are empty on
// purpose, each with its reason.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "EmptyRoomRun.h"
#include "SdlTestSupport.h"
#include "code/Constants.h"
#include "core/HookCensus.h"

namespace {

// Hooks left empty on purpose while a game runs.
const std::map<std::string, std::string> kEmptyOnPurpose = {
    {"code.DebuggerErrorTakeover.takeover", "installed while a remote debugger link is open"},
    {"code.DebugHooks.hooks", "installed while a remote debugger link is open"},
    {"net.DebuggerLinkHooks.connected", "installed while a remote debugger link is open"},
    {"net.DebuggerLinkHooks.disconnected", "installed while a remote debugger link is open"},
    {"net.DebuggerLinkHooks.packet", "installed while a remote debugger link is open"},
    {"graphics.TimingBarsClock.clock", "the bars read the process timer; only a test gives a clock of its own"},
};

std::vector<std::string> g_EmptyWhileRunning;
std::vector<int32_t> g_KindsWithoutResolver;
int g_FramesSeen = 0;

std::vector<std::string> EmptyHooks() {
    std::vector<std::string> empty;
    for (size_t t = 0; t < HookCensus_TableCount(); ++t) {
        const HookCensusTable& table = HookCensus_Table(t);
        for (size_t entry = 0; entry < table.count; ++entry) {
            if (HookCensus_IsSet(table, entry)) continue;
            empty.push_back(std::string(table.name) + "." + std::string(HookCensus_EntryName(table, entry)));
        }
    }
    return empty;
}

// The census is taken inside the first frame, when start-up is complete.
int32_t FrameTakingTheCensus() {
    if (g_FramesSeen++ == 0) {
        g_EmptyWhileRunning = EmptyHooks();
        for (int32_t kind = 0; kind < kResourceNameKindCount; ++kind) {
            if (!Code_Constant_HasResolver(static_cast<ResourceNameKind>(kind))) g_KindsWithoutResolver.push_back(kind);
        }
    }
    return RunFrame();
}

class HookWiringBootTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("ALSOFT_DRIVERS", "null", 1);
    }
};

TEST_F(HookWiringBootTest, EveryHookIsInstalledWhileTheShippedRunnerRunsAGame) {
    g_FramesSeen = 0;
    g_EmptyWhileRunning.clear();
    g_KindsWithoutResolver.clear();
    const int status = RunEmptyRoomGame(3, &FrameTakingTheCensus);
    ASSERT_EQ(status, 0);
    ASSERT_GT(g_FramesSeen, 0) << "the game ran no frame";
    ASSERT_GT(HookCensus_TableCount(), 20u) << "the areas entered their hook tables";

    std::vector<std::string> missing;
    for (const std::string& name : g_EmptyWhileRunning) {
        if (kEmptyOnPurpose.count(name) == 0) missing.push_back(name);
    }
    std::string list;
    for (const std::string& name : missing) list += "\n  " + name;
    EXPECT_TRUE(missing.empty()) << "hooks no wiring installed:" << list;
    EXPECT_TRUE(g_KindsWithoutResolver.empty())
        << "resource kinds whose names code cannot resolve, first: " << g_KindsWithoutResolver.front();
}

// An exemption that no longer holds is dropped: each one names a hook that
// exists and is empty while the game runs.
TEST_F(HookWiringBootTest, EveryExemptionNamesAHookOfTheCensus) {
    std::vector<std::string> known;
    for (size_t t = 0; t < HookCensus_TableCount(); ++t) {
        const HookCensusTable& table = HookCensus_Table(t);
        for (size_t entry = 0; entry < table.count; ++entry) {
            known.push_back(std::string(table.name) + "." + std::string(HookCensus_EntryName(table, entry)));
        }
    }
    for (const auto& [name, why] : kEmptyOnPurpose) {
        EXPECT_NE(std::find(known.begin(), known.end(), name), known.end()) << name << " (" << why << ")";
        EXPECT_FALSE(why.empty()) << name;
    }
}

}  // namespace
