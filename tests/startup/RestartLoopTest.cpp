// The restart loop: a game that asks to run another game gets a second pass
// with a rebuilt command line (kept as tokens, so a quote in a path stays in the
// path), chained to the first; when that game ends, a third pass returns to it.
#include "RunnerRunSupport.h"
#include "app/FrameLoop.h"
#include "code/BuiltinFunctions.h"
#include "core/SaveArea.h"
#include "core/TaggedValue.h"
#include "world/CommandLine.h"

#include <vector>

namespace {

// What a pass saw, kept outside the memory manager so that the record does not
// count as the runner's memory.
struct PassSeen {
    bool firstPass = false;
    bool chained = false;
    UnmanagedText gameFile;
    std::vector<UnmanagedText, UnmanagedAllocator<UnmanagedText>> parameters;
    bool noAudio = false;
    bool drawEvents = false;
    UnmanagedText savePrefix;

    std::string GameFile() const { return std::string(gameFile.begin(), gameFile.end()); }
    std::string SavePrefix() const { return std::string(savePrefix.begin(), savePrefix.end()); }
    std::vector<std::string> Parameters() const {
        std::vector<std::string> list;
        for (const UnmanagedText& p : parameters) list.emplace_back(p.begin(), p.end());
        return list;
    }
};

struct RestartScript {
    std::string nextGame;
    std::string saveFolder;
    std::vector<PassSeen, UnmanagedAllocator<PassSeen>> passes;
};
RestartScript g_Script;

// Each pass runs one frame; the first asks for the next game.
int32_t RecordPass() {
    PassSeen seen;
    seen.firstPass = Runner_IsFirstPass();
    seen.chained = Runner_IsChained();
    seen.gameFile = g_CommandLine.gameFilePath.c_str();
    for (int32_t i = 0; i < CommandLine_ParameterCount(); ++i) seen.parameters.emplace_back(CommandLine_Parameter(i));
    seen.noAudio = g_CommandLine.noAudio;
    seen.drawEvents = g_DrawEventEnabled;
    const char* prefix = SavePrePend();
    seen.savePrefix = prefix != nullptr ? prefix : "(none)";
    g_Script.passes.push_back(seen);
    if (g_Script.passes.size() == 1 && !g_Script.nextGame.empty()) {
        Runner_RequestNextGame(g_Script.nextGame.c_str(), Runner_CurrentGamePath(), g_Script.saveFolder.c_str());
    } else {
        Run_SetRunning(false);
    }
    return 60;
}

class RestartLoopTest : public RunnerRunTest {
protected:
    void SetUp() override {
        RunnerRunTest::SetUp();
        g_Script = {};
        g_Script.passes.reserve(4);
        Runner_SetFrameRoutine(&RecordPass);
    }

    TempFolder saves;
    ScopedEnv dataHome{"XDG_DATA_HOME", saves.Path()};
};

TEST_F(RestartLoopTest, AGameRunsAnotherAndIsReturnedTo) {
    const std::string first = games.Write("first.win", PackFixtureGame());
    // A quote and a switch inside the path: neither may split it.
    const std::string second = games.Write("we\"ird -noaudio \"name.win", PackFixtureGame());
    g_Script.nextGame = second;
    g_Script.saveFolder = saves.Path() + "/second-game";

    EXPECT_EQ(Run({"-game", first}, &FixtureGame_FillCompiledGameInfo), 0);

    ASSERT_EQ(g_Script.passes.size(), 3u);
    const PassSeen& one = g_Script.passes[0];
    EXPECT_TRUE(one.firstPass);
    EXPECT_FALSE(one.chained);
    EXPECT_EQ(one.GameFile(), first);
    EXPECT_EQ(one.Parameters(), (std::vector<std::string>{"trv2", "-game", first}));
    EXPECT_EQ(one.SavePrefix(), saves.Path() + "/FixtureGame/");

    const PassSeen& two = g_Script.passes[1];
    EXPECT_FALSE(two.firstPass);
    EXPECT_TRUE(two.chained);
    EXPECT_EQ(two.GameFile(), second);
    EXPECT_FALSE(two.noAudio);
    EXPECT_EQ(two.Parameters(), (std::vector<std::string>{"-game", second, "-exit", first}));
    EXPECT_EQ(two.SavePrefix(), saves.Path() + "/second-game/");

    const PassSeen& three = g_Script.passes[2];
    EXPECT_FALSE(three.chained);
    EXPECT_EQ(three.GameFile(), first);
    EXPECT_EQ(three.Parameters(), (std::vector<std::string>{"-game", first}));
    EXPECT_EQ(three.SavePrefix(), saves.Path() + "/FixtureGame/");

    EXPECT_TRUE(normal.Says("-game \"" + second + "\" -exit \"" + first + "\"\n"));
    ExpectMemoryBackToStart();
}

TEST_F(RestartLoopTest, AChainedGameThatCannotBeFoundReturnsToTheFirst) {
    const std::string first = games.Write("first.win", PackFixtureGame());
    g_Script.nextGame = games.PathOf("missing.win");

    EXPECT_EQ(Run({"-game", first}, &FixtureGame_FillCompiledGameInfo), 0);

    // The missing game's pass runs no frame; the third pass is the first game again.
    ASSERT_EQ(g_Script.passes.size(), 2u);
    EXPECT_TRUE(Says("Unable to find game!!: " + games.PathOf("missing.win")));
    EXPECT_EQ(g_Script.passes[1].GameFile(), first);
    EXPECT_FALSE(g_Script.passes[1].chained);
    ExpectMemoryBackToStart();
}

TEST_F(RestartLoopTest, AGameToReturnToOnTheCommandLineIsRunNext) {
    const std::string first = games.Write("first.win", PackFixtureGame());
    const std::string back = games.Write("back.win", PackFixtureGame());
    Runner_SetFrameRoutine([]() -> int32_t {
        RecordPass();
        Run_SetRunning(false);
        return 60;
    });
    g_Script.nextGame.clear();

    EXPECT_EQ(Run({"-game", first, "-exit", back}, &FixtureGame_FillCompiledGameInfo), 0);
    ASSERT_EQ(g_Script.passes.size(), 2u);
    EXPECT_EQ(g_Script.passes[1].GameFile(), back);
    EXPECT_EQ(g_Script.passes[1].Parameters(), (std::vector<std::string>{"-game", back}));
    EXPECT_FALSE(g_Script.passes[1].chained);
}

// What the game's frame skip does while the real frame rate is low.
void TurnDrawEventsOff() {
    int32_t id = -1;
    ASSERT_TRUE(Code_Function_Lookup("draw_enable_drawevent", &id));
    CTaggedValue result = TaggedValue_Real(0.0);
    CTaggedValue off = TaggedValue_Real(0.0);
    Code_Function_Row(id)->routine(result, nullptr, nullptr, 1, &off);
    ASSERT_FALSE(g_DrawEventEnabled);
}

TEST_F(RestartLoopTest, EveryPassStartsWithItsDrawEventsOn) {
    const std::string first = games.Write("first.win", PackFixtureGame());
    const std::string second = games.Write("second.win", PackFixtureGame());
    g_Script.nextGame = second;
    Runner_SetFrameRoutine([]() -> int32_t {
        const int32_t speed = RecordPass();
        TurnDrawEventsOff();
        return speed;
    });

    EXPECT_EQ(Run({"-game", first}, &FixtureGame_FillCompiledGameInfo), 0);

    // The first game ends with its Draw events off; neither the game it runs
    // nor the return to it inherits that.
    ASSERT_EQ(g_Script.passes.size(), 3u);
    for (const PassSeen& pass : g_Script.passes) EXPECT_TRUE(pass.drawEvents) << pass.GameFile();
}

// Calls a built-in as game code does; a real result as a number, 0 otherwise.
double CallBuiltin(const char* name, const std::vector<double>& arguments) {
    int32_t id = -1;
    EXPECT_TRUE(Code_Function_Lookup(name, &id)) << name;
    if (id < 0) return 0.0;
    std::vector<CTaggedValue> values;
    for (double argument : arguments) values.push_back(TaggedValue_Real(argument));
    CTaggedValue result = TaggedValue_Real(0.0);
    Code_Function_Row(id)->routine(result, nullptr, nullptr, static_cast<int32_t>(values.size()), values.data());
    const double real = result.Kind() == KIND_REAL ? result.real : 0.0;
    TaggedValue_Release(&result);
    return real;
}

// A game that changes its window and hands over to another game in the same
// step; the game it hands over to makes a surface before its first frame (as
// its Create events would) and watches it through its first frames.
struct HandOver {
    const char* request = nullptr;
    std::vector<double> arguments;
    std::string nextGame;
    double surface = -1;
    int32_t frames = 0;
    int32_t surfaceLostAtFrame = 0;  // 0: kept
    bool fullscreenInSecondGame = false;
};
HandOver g_HandOver;
constexpr int32_t kFramesWatched = 12;  // past the longest countdown, ten frames

int32_t HandOverFrame() {
    HandOver& run = g_HandOver;
    if (Runner_IsFirstPass()) {
        CallBuiltin(run.request, run.arguments);
        Runner_RequestNextGame(run.nextGame.c_str(), nullptr, nullptr);
        return 60;
    }
    if (run.frames == 0) {
        run.surface = CallBuiltin("surface_create", {64, 64});
        run.fullscreenInSecondGame = CallBuiltin("window_get_fullscreen", {}) != 0.0;
    }
    const int32_t speed = RunFrame();
    ++run.frames;
    if (run.surfaceLostAtFrame == 0 && CallBuiltin("surface_exists", {run.surface}) == 0.0) {
        run.surfaceLostAtFrame = run.frames;
    }
    if (run.frames == kFramesWatched) Run_SetRunning(false);
    return speed;
}

TEST_F(RestartLoopTest, AWindowChangeLeftPendingIsNotCarriedIntoTheNextGame) {
    const std::string first = games.Write("first.win", PackFixtureGame());
    const std::string second = games.Write("second.win", PackFixtureGame());
    struct Case {
        const char* request;
        std::vector<double> arguments;
    };
    // The full-screen switch is due at the next frame, a new size ten frames on.
    for (const Case& c : {Case{"window_set_fullscreen", {1}}, Case{"window_set_size", {320, 200}}}) {
        SCOPED_TRACE(c.request);
        g_HandOver = {};
        g_HandOver.request = c.request;
        g_HandOver.arguments = c.arguments;
        g_HandOver.nextGame = second;
        Runner_SetFrameRoutine(&HandOverFrame);

        EXPECT_EQ(Run({"-game", first}, &FixtureGame_FillCompiledGameInfo), 0);

        ASSERT_EQ(g_HandOver.frames, kFramesWatched);
        EXPECT_GE(g_HandOver.surface, 0.0);
        // No device reset of the first game's comes due in the second, freeing its surfaces.
        EXPECT_EQ(g_HandOver.surfaceLostAtFrame, 0);
        // The second game's header asks for a window.
        EXPECT_FALSE(g_HandOver.fullscreenInSecondGame);
    }
}

}  // namespace
