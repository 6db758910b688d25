// The action built-ins: their registration, the relative flag, the motion,
// instance and question actions, and the score, particle and drawing actions
// through recording stand-ins for the subsystems they drive.
#include "LifecycleTestSupport.h"

#include "audio/AudioEngine.h"
#include "audio/LegacyMusic.h"
#include "audio/LegacySounds.h"
#include "audio/MciDevice.h"
#include "core/GameFiles.h"
#include "code/EventNumbers.h"
#include "platform/DialogHost.h"
#include "platform/PlatformWindow.h"
#include "support/CapturingConsole.h"
#include "support/TestSprites.h"
#include "world/ActionFunctions.h"
#include "world/ActionServices.h"
#include "graphics/ParticleFunctions.h"
#include "graphics/ParticleSystems.h"
#include "world/ParticleLink.h"
#include "world/Collision.h"
#include "world/DrawServices.h"
#include "world/EventContext.h"
#include "world/GameGlobals.h"
#include "world/RunCommands.h"
#include "world/StageInput.h"

#include "StepTestSupport.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <unistd.h>

using namespace lifecycle;

namespace {

constexpr int32_t kSmallSprite = 4;  // 4 x 4

// What the recording stand-ins saw.
struct Recorded {
    std::vector<std::string> calls;
    int32_t inputClears = 0;
    int32_t nextParticleId = 10;
};
Recorded& Seen() {
    static Recorded recorded;
    return recorded;
}

std::string Join(std::initializer_list<double> values) {
    std::string text;
    for (double value : values) text += (text.empty() ? "" : ",") + std::to_string(static_cast<long long>(value));
    return text;
}

void InstallRecorders() {
    g_ActionServices.clearInput = [] { ++Seen().inputClears; };
    g_ActionServices.systemCreate = [] { return Seen().nextParticleId++; };
    g_ActionServices.typeCreate = [] { return Seen().nextParticleId++; };
    g_ActionServices.emitterCreate = [](int32_t) { return Seen().nextParticleId++; };
    g_ActionServices.emitterBurst = [](int32_t s, int32_t e, int32_t t, int32_t n) {
        Seen().calls.push_back("burst " + Join({double(s), double(e), double(t), double(n)}));
    };
    g_ActionServices.emitterStream = [](int32_t s, int32_t e, int32_t t, int32_t n) {
        Seen().calls.push_back("stream " + Join({double(s), double(e), double(t), double(n)}));
    };
    g_DrawServices.highscoreTable = [](int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
        Seen().calls.push_back("highscore " + Join({double(x1), double(y1), double(x2), double(y2)}));
    };
    g_DrawServices.healthbar = [](float x1, float y1, float x2, float y2, double amount, uint32_t back, uint32_t low,
                                  uint32_t middle, uint32_t high, int32_t direction, bool showBack, bool showBorder) {
        char line[256];
        std::snprintf(line, sizeof line, "health %g,%g,%g,%g %g back %06X %d low %06X mid %06X high %06X dir %d border %d",
                      x1, y1, x2, y2, amount, back, showBack, low, middle, high, direction, showBorder);
        Seen().calls.push_back(line);
    };
    g_DrawServices.rectangleColour = [](float, float, float, float, uint32_t tl, uint32_t tr, uint32_t br, uint32_t bl,
                                        bool outline) {
        char line[128];
        std::snprintf(line, sizeof line, "rect %06X %06X %06X %06X %d", tl, tr, br, bl, outline);
        Seen().calls.push_back(line);
    };
    g_DrawServices.text = [](float x, float y, const char* text) {
        Seen().calls.push_back("text " + Join({x, y}) + " " + text);
    };
}

class ActionFunctionsTest : public LifecycleTest {
protected:
    enum Objects : int32_t { kWall, kMover, kChild };

    void SetUp() override {
        LifecycleTest::SetUp();
        Collision_InstallServices();
        Code_Function_FreeTable();
        InitActionFunctions();
        PlaceTestSprites({{kSmallSprite, 1, 4, 4}});
        CObjectType* wall = LoggingObject(kWall);
        Handle(wall, ev_other, kOtherNoMoreLives);
        Handle(wall, ev_other, 10);
        LoggingObject(kMover);
        LoggingObject(kChild, kWall);
        Object_LinkParents();
        Object_FindByIndex(kWall)->flags |= kObjectFlagSolid;
        room->width = 640;
        room->height = 480;
        g_ActionRelative = false;
        GameGlobals_SetDefaults();
        Seen() = Recorded{};
        wiredActions = g_ActionServices;
        wiredDraws = g_DrawServices;
        InstallRecorders();
    }

    void TearDown() override {
        // Back to what the runner's wiring installed, for the cases that follow.
        g_ActionServices = wiredActions;
        g_DrawServices = wiredDraws;
        g_ActionRelative = false;
        StageInput_Set(nullptr);
        DialogHost_SetDefaultQuestionAnswer(false);
        GameGlobals_Free();
        Code_Function_FreeTable();
        LifecycleTest::TearDown();
    }

    ActionServices wiredActions;
    DrawServices wiredDraws;

    CLiveInstance* Make(int32_t object, float x, float y) {
        CLiveInstance* instance = CreateInstance(object, x, y);
        instance->SetSpriteIndex(kSmallSprite);
        return instance;
    }

    static CTaggedValue Text(const char* text) {
        CTaggedValue value = TaggedValue_Undefined();
        TaggedValue_SetString(&value, text);
        return value;
    }

    // Calls with reals; NaN when the result was left undefined.
    static double Call(const char* name, CLiveInstance* self, std::vector<double> args) {
        std::vector<CTaggedValue> values;
        for (double arg : args) values.push_back(Real(arg));
        return Value(CallBuiltin(name, self, self, values));
    }

    static double Value(CTaggedValue result) {
        const double value = result.Kind() == KIND_REAL ? result.real : std::nan("");
        TaggedValue_Release(&result);
        return value;
    }
};

TEST_F(ActionFunctionsTest, AllActionNamesAreRegisteredInOrderAndTheParticleStateIsReset) {
    ASSERT_EQ(Code_Function_Count(), 136);
    const std::pair<int32_t, const char*> spots[] = {
        {0, "action_path_old"}, {8, "action_set_sprite"}, {42, "action_sound"}, {72, "action_if"},
        {82, "action_draw_variable"}, {96, "action_partsyst_create"}, {111, "action_cd_play"},
        {119, "action_draw_sprite"}, {135, "action_effect"},
    };
    for (auto [row, name] : spots) EXPECT_STREQ(Code_Function_Row(row)->name, name) << row;
    EXPECT_EQ(Code_Function_Row(0)->argCount, 3);
    EXPECT_EQ(Code_Function_Row(86)->argCount, 11);  // action_highscore_show
    EXPECT_EQ(ActionParticles().system, -1);
    EXPECT_EQ(ActionParticles().types[15], 0);
    EXPECT_EQ(ActionParticles().emitters[0], 0);
}

TEST_F(ActionFunctionsTest, TheRelativeFlagAddsPositionsAndRunningAlarms) {
    CLiveInstance* mover = Make(kMover, 100, 50);
    Call("action_set_relative", nullptr, {1});
    EXPECT_TRUE(g_ActionRelative);
    Call("action_move_to", mover, {10, 0});
    EXPECT_EQ(mover->x, 110);
    EXPECT_EQ(mover->y, 50);
    Call("action_set_alarm", mover, {5, 0});  // a stopped alarm is set
    EXPECT_EQ(mover->alarm[0], 5);
    Call("action_set_alarm", mover, {5, 0});  // a running one grows
    EXPECT_EQ(mover->alarm[0], 10);
    Call("action_set_hspeed", mover, {2});
    Call("action_set_hspeed", mover, {2});
    EXPECT_EQ(mover->hspeed, 4);
    Call("action_set_relative", nullptr, {0.4});
    Call("action_move_to", mover, {10, 0});
    EXPECT_EQ(mover->x, 10);
    action_set_relative_direct(1);
    EXPECT_TRUE(g_ActionRelative);
}

TEST_F(ActionFunctionsTest, MoveTakesNineCharactersAndTheCentreStops) {
    FatalErrorWatch errors;
    CLiveInstance* mover = Make(kMover, 0, 0);
    mover->SetSpeed(3);
    mover->SetDirection(90);
    CallBuiltin("action_move", mover, nullptr, {Text("000010000"), Real(4)});
    EXPECT_EQ(mover->speed, 0);
    EXPECT_EQ(mover->direction, 0);
    CallBuiltin("action_move", mover, nullptr, {Text("000000001"), Real(4)});
    EXPECT_EQ(mover->speed, 4);
    EXPECT_EQ(mover->direction, 45);
    CallBuiltin("action_move", mover, nullptr, {Text("0001"), Real(4)});
    EXPECT_TRUE(errors.Reported("Wrong argument to action_move()."));
    EXPECT_FALSE(errors.FatalReported());
}

TEST_F(ActionFunctionsTest, QuestionsAnswerAsTheirTablesSay) {
    FatalErrorWatch errors;
    for (float x : {0.0f, 20.0f, 40.0f}) Make(kWall, x, 100);
    CLiveInstance* mover = Make(kMover, 0, 0);
    struct Case {
        const char* name;
        std::vector<double> args;
        double answer;
    };
    const std::vector<Case> cases = {
        {"action_if_dice", {1}, 1},
        {"action_if_dice", {0}, 1},
        {"action_if_number", {kWall, 3, 0}, 1},
        {"action_if_number", {kWall, 4, 1}, 1},
        {"action_if_number", {kWall, 3, 2}, 0},
        {"action_if_empty", {0, 100, 0}, 0},
        {"action_if_empty", {0, 50, 0}, 1},
        {"action_if_collision", {20, 100, 1}, 1},
        {"action_if_object", {kWall, 40, 100}, 1},
        {"action_if_object", {kWall, 40, 200}, 0},
        {"action_if_aligned", {0, 0}, 1},
        {"action_if", {7}, 7},
    };
    for (const Case& c : cases) EXPECT_EQ(Call(c.name, mover, c.args), c.answer) << c.name;
    mover->SetPosition(16.5f, 32);
    EXPECT_EQ(Call("action_if_aligned", mover, {16, 16}), 0);
    EXPECT_EQ(Call("action_if_aligned", mover, {0, 16}), 1);
    EXPECT_FALSE(errors.FatalReported());
}

TEST_F(ActionFunctionsTest, VariablesCompareOnlyWithinOneKind) {
    FatalErrorWatch errors;
    struct Case {
        CTaggedValue a, b;
        double op, answer;
    };
    const std::vector<Case> cases = {
        {Text("a"), Text("b"), 1, 1}, {Text("b"), Text("a"), 2, 1}, {Text("a"), Text("a"), 0, 1},
        {Real(2), Real(2), 3, 1},     {Real(2), Real(3), 4, 0},     {Real(1), Real(1.0000001), 0, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(Value(CallBuiltin("action_if_variable", nullptr, nullptr, {c.a, c.b, Real(c.op)})), c.answer);
    EXPECT_FALSE(errors.Reported("Cannot compare arguments."));
    EXPECT_EQ(Value(CallBuiltin("action_if_variable", nullptr, nullptr, {Real(1), Text("b"), Real(0)})), 0);
    EXPECT_TRUE(errors.Reported("Cannot compare arguments."));
}

TEST_F(ActionFunctionsTest, AQuestionShowsItsLinesAndGetsTheDefaultAnswerWithoutBlocking) {
    CapturingConsole console(g_ErrorConsole);
    EXPECT_EQ(Value(CallBuiltin("action_if_question", nullptr, nullptr, {Text("A#B")})), 0);
    EXPECT_NE(console.text.find("A\rB"), std::string::npos) << console.text;
    DialogHost_SetDefaultQuestionAnswer(true);
    EXPECT_EQ(Value(CallBuiltin("action_if_question", nullptr, nullptr, {Text("Sure?")})), 1);
    EXPECT_EQ(Seen().inputClears, 2);
    // A message answers 1 and shows a real in exponent form.
    EXPECT_EQ(Call("action_message", nullptr, {1.5}), 1);
    EXPECT_NE(console.text.find("1.500000e+00"), std::string::npos);
    EXPECT_EQ(Seen().inputClears, 3);
}

TEST_F(ActionFunctionsTest, LosingTheLastLifeRunsItsEventOnce) {
    Make(kWall, 0, 0);
    g_Lives = 1;
    Trace().clear();
    Call("action_set_life", nullptr, {0});
    EXPECT_EQ(TakeTrace(), (std::vector<std::string>{std::to_string(g_LastInstanceId) + " Other6"}));
    Call("action_set_life", nullptr, {0});
    EXPECT_TRUE(TakeTrace().empty());
    Call("action_set_score", nullptr, {2.5});
    EXPECT_EQ(g_Score, 2);
    EXPECT_EQ(Call("action_if_score", nullptr, {2, 0}), 1);
}

TEST_F(ActionFunctionsTest, InheritedRunsTheParentsHandlerOfTheRunningEvent) {
    CLiveInstance* child = Make(kChild, 0, 0);
    Trace().clear();
    g_EventContext = EventContext{.object = kChild, .type = ev_other, .number = 10, .action = 0};
    Call("action_inherited", child, {});
    EXPECT_EQ(TakeTrace(), (std::vector<std::string>{std::to_string(child->id) + " Other10"}));
    g_EventContext = EventContext{.object = kWall, .type = ev_other, .number = 10, .action = 0};
    Call("action_inherited", child, {});  // the wall has no parent
    EXPECT_TRUE(TakeTrace().empty());
}

TEST_F(ActionFunctionsTest, TheHighScoreTableAndTheHealthBarAreDrawnWhereAndHowTheySay) {
    Call("action_highscore_show", nullptr, std::vector<double>(11, 0));
    g_Health = 100;
    Call("action_draw_health", nullptr, {1, 2, 3, 4, 0, 0});
    Call("action_draw_health", nullptr, {1, 2, 3, 4, 3, 13});  // silver back, a lime bar
    EXPECT_EQ(Seen().calls,
              (std::vector<std::string>{"highscore 220,140,420,340",
                                        "health 1,2,3,4 100 back 000000 0 low 0000FF mid 00FFFF high 00FF00 dir 0 border 1",
                                        "health 1,2,3,4 100 back C0C0C0 1 low 00FF00 mid 00FF00 high 00FF00 dir 0 border 1"}));
}

TEST_F(ActionFunctionsTest, EmittersMustBeCreatedBeforeTheyBurst) {
    FatalErrorWatch errors;
    Call("action_partsyst_create", nullptr, {0});
    Call("action_partemit_stream", nullptr, {3, 0, 5});
    EXPECT_FALSE(errors.Reported("The particle emitter must first be created."));
    Call("action_partemit_burst", nullptr, {3, 0, 5});
    EXPECT_TRUE(errors.Reported("The particle emitter must first be created."));
    EXPECT_TRUE(Seen().calls.empty());
    Call("action_parttype_life", nullptr, {0, 10, 20});
    Call("action_partemit_create", nullptr, {3, 0, 0, 10, 0, 10});
    Call("action_partemit_burst", nullptr, {3, 0, 5});
    Call("action_partemit_burst", nullptr, {16, 0, 5});  // no such slot: ignored
    EXPECT_EQ(Seen().calls, (std::vector<std::string>{"burst 10,12,11,5"}));
}

TEST_F(ActionFunctionsTest, ParticleActionsDriveTheParticleModule) {
    ParticleLink_Install();
    Call("action_partsyst_create", nullptr, {25});
    const int32_t system = ActionParticles().system;
    ASSERT_TRUE(ParticleSystem_Exists(system));
    EXPECT_EQ(ParticleSystem_Get(system)->depth, 25.0f);
    Call("action_parttype_create", nullptr, {2, 4, -1, 0.5, 0.5, 0});
    Call("action_parttype_life", nullptr, {2, 10, 10});
    Call("action_parttype_colour", nullptr, {2, 1, 0x0000FF, 0xFF0000, 1, 0});
    Call("action_parttype_speed", nullptr, {2, 3, 3, 0, 0, 0.5});
    const ParticleType* type = ParticleType_Get(ActionParticles().types[2]);
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(type->shape, 4);
    EXPECT_EQ(type->colourMode, 1);
    EXPECT_EQ(type->alphaMiddle, 0.5f);
    EXPECT_EQ(type->speedIncrease, -0.5f);
    Call("action_partemit_create", nullptr, {1, 0, 0, 10, 0, 10});
    Call("action_partemit_burst", nullptr, {1, 2, 6});
    EXPECT_EQ(ParticleSystem_Count(system), 6);
    Call("action_partsyst_clear", nullptr, {});
    EXPECT_EQ(ParticleSystem_Count(system), 0);
    Call("action_partsyst_destroy", nullptr, {});
    EXPECT_FALSE(ParticleSystem_Exists(system));
    ParticleModule_Shutdown();
    g_ParticleSpriteHooks = {};
    g_EffectRoomHooks = {};
}

TEST_F(ActionFunctionsTest, GradientsAndCaptionsFollowTheirArguments) {
    Call("action_draw_gradient_hor", nullptr, {0, 0, 10, 10, 0x111111, 0x222222});
    Call("action_draw_gradient_vert", nullptr, {0, 0, 10, 10, 0x111111, 0x222222});
    EXPECT_EQ(Seen().calls, (std::vector<std::string>{"rect 111111 222222 222222 111111 0", "rect 111111 111111 222222 222222 0"}));
    CallBuiltin("action_set_caption", nullptr, nullptr, {Real(1), Text("S: "), Real(0), Text("L: "), Real(1), TaggedValue_Undefined()});
    EXPECT_TRUE(g_CaptionShowsGameInfo);
    EXPECT_TRUE(g_ShowScore);
    EXPECT_FALSE(g_ShowLives);
    EXPECT_STREQ(g_CaptionScore, "S: ");
    EXPECT_EQ(g_CaptionHealth, nullptr);
    Seen().calls.clear();
    g_Score = 7;
    CallBuiltin("action_draw_score", nullptr, nullptr, {Real(5), Real(6), Text("Score ")});
    EXPECT_EQ(Seen().calls, (std::vector<std::string>{"text 5,6 Score 7"}));
}

TEST_F(ActionFunctionsTest, AScriptThatCannotRunGivesError) {
    FatalErrorWatch errors;
    const CTaggedValue result = CallBuiltin("action_execute_script", nullptr, nullptr,
                                            {Real(99), Real(1), Text("two"), Real(3), Real(4), Real(5)});
    ASSERT_EQ(result.Kind(), KIND_STRING);
    EXPECT_STREQ(result.str, "ERROR");
    EXPECT_FALSE(errors.FatalReported());
    CTaggedValue owned = result;
    TaggedValue_Release(&owned);
}

TEST_F(ActionFunctionsTest, SoundsGoToTheEngineWhenItIsOnElseTheLegacyPathMustHaveThem) {
    FatalErrorWatch errors;
    const bool engineWasOn = Audio_EngineSwitch();
    Audio_SetEngineSwitch(false);
    Call("action_sound", nullptr, {3, 0});
    EXPECT_TRUE(errors.Reported("Trying to play non-existing sound."));
    Call("action_end_sound", nullptr, {3});
    EXPECT_TRUE(errors.Reported("Trying to stop non-existing sound."));
    EXPECT_EQ(Call("action_if_sound", nullptr, {3}), 0);
    errors.Clear();
    Audio_SetEngineSwitch(true);
    Call("action_sound", nullptr, {3, 1});
    Call("action_end_sound", nullptr, {3});
    EXPECT_EQ(Call("action_if_sound", nullptr, {3}), 0);
    EXPECT_FALSE(errors.Reported("non-existing sound"));
    Audio_SetEngineSwitch(engineWasOn);
}

std::vector<std::string>* g_MediaCommands = nullptr;

bool RecordMediaCommand(const std::string& command, std::string* reply) {
    g_MediaCommands->push_back(command);
    if (command.rfind("status ", 0) == 0) *reply = "playing";
    return true;
}

TEST_F(ActionFunctionsTest, TheSoundActionsReachTheLegacyPath) {
    const std::filesystem::path folder = std::filesystem::path(::testing::TempDir()) /
                                         ("sound_actions_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "theme.mp3") << "ID3";
    GameFiles_SetFolders((folder.string() + "/").c_str(), (folder.string() + "/").c_str());
    std::vector<std::string> commands;
    g_MediaCommands = &commands;
    Mci_SetSender(&RecordMediaCommand);
    const bool engineWasOn = Audio_EngineSwitch();
    const bool audioWasOff = Audio_IsOff();
    Audio_SetEngineSwitch(false);
    Audio_SetOff(false);
    FatalErrorWatch errors;

    const int32_t theme = LegacySound_Add("theme.mp3", 1, false);
    ASSERT_GE(theme, 0);
    Call("action_sound", nullptr, {static_cast<double>(theme), 1});
    EXPECT_STREQ(LegacySound_CurrentMusic(), "theme.mp3");
    ASSERT_GE(commands.size(), 4u);
    EXPECT_EQ(commands[3], "play MediaFile1 repeat");
    EXPECT_EQ(Call("action_if_sound", nullptr, {static_cast<double>(theme)}), 1);
    Call("action_end_sound", nullptr, {static_cast<double>(theme)});
    EXPECT_EQ(commands.back(), "close MediaFile1");
    EXPECT_FALSE(errors.Reported("non-existing sound"));

    Audio_SetEngineSwitch(engineWasOn);
    Audio_SetOff(audioWasOff);
    Mci_SetSender(nullptr);
    g_MediaCommands = nullptr;
    Sound_FreeAll();
    GameFiles_Reset();
    std::filesystem::remove_all(folder);
}

bool DiscInDrive(const std::string& command, std::string* reply) {
    g_MediaCommands->push_back(command);
    if (command == "status cdaudio media present") *reply = "true";
    if (command == "status cdaudio number of tracks") *reply = "12";
    if (command == "status cdaudio mode") *reply = "playing";
    return true;
}

TEST_F(ActionFunctionsTest, TheCdActionsReachTheCdCommands) {
    EXPECT_EQ(Call("action_cd_present", nullptr, {}), 0) << "no device: no disc";
    std::vector<std::string> commands;
    g_MediaCommands = &commands;
    Mci_SetSender(&DiscInDrive);
    EXPECT_EQ(Call("action_cd_present", nullptr, {}), 1);
    Call("action_cd_play", nullptr, {3, 5});
    EXPECT_EQ(commands.back(), "play cdaudio from 3 to 6");
    EXPECT_EQ(Call("action_cd_playing", nullptr, {}), 1);
    Call("action_cd_stop", nullptr, {});
    EXPECT_EQ(commands.back(), "stop cdaudio");
    Mci_SetSender(nullptr);
    g_MediaCommands = nullptr;
}

TEST_F(ActionFunctionsTest, MouseQuestionsReadTheStageInput) {
    steptest::ScriptedInput input;
    StageInput_Set(&input);
    EXPECT_EQ(Call("action_if_mouse", nullptr, {0}), 1);
    input.mouseReleased.insert(kMouseRight);
    EXPECT_EQ(Call("action_if_mouse", nullptr, {2}), 1);
    EXPECT_EQ(Call("action_if_mouse", nullptr, {1}), 0);
    input.mouseHeld.insert(kMouseLeft);
    EXPECT_EQ(Call("action_if_mouse", nullptr, {0}), 0);
}

TEST_F(ActionFunctionsTest, WebPagesAreRefusedWhenTheyCouldBeOptions) {
    FatalErrorWatch errors;
    setenv("TRV2_LOG_SHELL_OPEN", "1", 1);
    CapturingConsole console(g_NormalConsole);
    CallBuiltin("action_webpage", nullptr, nullptr, {Text("https://example.org/a b")});
    EXPECT_NE(console.text.find("ShellOpen: https://example.org/a b"), std::string::npos) << console.text;
    EXPECT_FALSE(errors.Reported("Failed to open the webpage."));
    CallBuiltin("action_webpage", nullptr, nullptr, {Text("--help")});
    EXPECT_TRUE(errors.Reported("Failed to open the webpage."));
    unsetenv("TRV2_LOG_SHELL_OPEN");
}

TEST_F(ActionFunctionsTest, ScreenSavesNeedANameAndSwapRedAndBlue) {
    FatalErrorWatch errors;
    CallBuiltin("action_snapshot", nullptr, nullptr, {Text("")});
    EXPECT_TRUE(errors.Reported("Trying to save screen to empty image file name."));
    static std::vector<uint8_t> written;
    written.clear();
    g_ActionServices.writePng = [](const char*, const uint8_t* pixels, int32_t width, int32_t height) {
        written.assign(pixels, pixels + width * height * 4);
        return true;
    };
    EXPECT_FALSE(SaveScreenshot("shot.png"));  // the screen cannot be read
    EXPECT_TRUE(written.empty());
    g_ActionServices.readScreen = [](int32_t* width, int32_t* height) {
        *width = 2;
        *height = 1;
        auto* pixels = static_cast<uint8_t*>(MM_ALLOC(8, false));
        const uint8_t bgra[8] = {1, 2, 3, 4, 5, 6, 7, 8};
        std::memcpy(pixels, bgra, 8);
        return pixels;
    };
    EXPECT_TRUE(SaveScreenshot("shot.png"));
    EXPECT_EQ(written, (std::vector<uint8_t>{3, 2, 1, 4, 7, 6, 5, 8}));
    EXPECT_STREQ(InstanceMessage_WithNumber("Unexisting room number: ", 42), "Unexisting room number: 42");
}

}  // namespace

namespace {

TEST_F(ActionFunctionsTest, SetCursorChoosesTheSpriteAndShowsOrHidesTheSystemCursor) {
    g_ActionServices = wiredActions;  // the window's own cursor switch
    const int32_t before = Window_GetCursor();
    Call("action_set_cursor", nullptr, {3.4, 0});
    EXPECT_EQ(g_CursorSprite, 3);
    EXPECT_EQ(Window_GetCursor(), -1) << "no system cursor";
    Call("action_set_cursor", nullptr, {-1, 0.5});
    EXPECT_EQ(g_CursorSprite, -1);
    EXPECT_EQ(Window_GetCursor(), 0) << "the default cursor";
    Window_SetCursor(before);
}

}  // namespace
