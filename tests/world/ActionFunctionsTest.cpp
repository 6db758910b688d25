// The action built-ins: their registration, the relative flag, the motion,
// instance and question actions, and the score, particle, sound and drawing
// actions through the real subsystems they drive (the drawing ones over the
// recording device of an open display).
#include "LifecycleTestSupport.h"

#include "audio/AudioEngine.h"
#include "audio/internal/LegacyMusic.h"
#include "audio/LegacySounds.h"
#include "audio/MciDevice.h"
#include "core/GameFiles.h"
#include "core/SaveArea.h"
#include "code/EventNumbers.h"
#include "files/HighScoreTable.h"
#include "graphics/Colour.h"
#include "graphics/Display.h"
#include "graphics/GraphicsDevice.h"
#include "graphics/PixelReadback.h"
#include "graphics/PngDecode.h"
#include "graphics/Primitives.h"
#include "graphics/RecordingDevice.h"
#include "graphics/TextureRegionDraw.h"
#include "input/InputState.h"
#include "platform/DialogHost.h"
#include "platform/PlatformWindow.h"
#include "platform/WindowState.h"
#include "resources/DefaultFont.h"
#include "resources/TextDraw.h"
#include "resources/TextLayout.h"
#include "support/CapturingConsole.h"
#include "support/ScriptedWindowSystem.h"
#include "support/TempFolder.h"
#include "support/TestSprites.h"
#include "world/ActionFunctions.h"
#include "graphics/ParticleFunctions.h"
#include "graphics/ParticleSystems.h"
#include "world/ParticleLink.h"
#include "world/Collision.h"
#include "world/EventContext.h"
#include "world/GameGlobals.h"
#include "world/HighScoreFunctions.h"
#include "world/internal/RunCommands.h"
#include "world/StageInput.h"

#include "StepTestSupport.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>

using namespace lifecycle;

namespace {

// This is the slot in the sprite list, not the size. SetUp places a one-frame 4 x 4 sprite there,
// so its box runs from 0 to 3 on both axes.
constexpr int32_t kSmallSprite = 4;  // 4 x 4

// A key held in the current input copy; the actions that clear the input let it go.
constexpr int32_t kHeldKey = 'A';
// Writes straight into the current input copy, so no window event or input step is needed before
// an action sees the key.
void HoldKey() { Input_CurrentForUpdate().keyDown[kHeldKey] = 1; }
bool KeyHeld() { return Input_Current().keyDown[kHeldKey] != 0; }

// Registers the action built-ins afresh for a test and sets up three objects: a solid wall with
// two logging handlers, a plain mover, and a child that inherits from the wall. Tests call actions
// by name through Call or CallBuiltin and then read the globals, the instances or the trace.
class ActionFunctionsTest : public LifecycleTest {
protected:
    enum Objects : int32_t { kWall, kMover, kChild };

    // The base set-up comes first, since the room and the objects used here build on it. The
    // function table is emptied before the actions are registered, so their rows count from 0 and
    // the first test can check exact row numbers.
    void SetUp() override {
        LifecycleTest::SetUp();
        Code_Function_FreeTable();
        InitActionFunctions();
        PlaceTestSprites({{kSmallSprite, 1, 4, 4}});
        CObjectType* wall = LoggingObject(kWall);
        // These two handlers are the source of the trace lines "Other6" and "Other10" that the
        // life and inheritance tests expect.
        Handle(wall, ev_other, kOtherNoMoreLives);
        Handle(wall, ev_other, 10);
        LoggingObject(kMover);
        // The child has no handlers of its own, so an "Other10" line carrying its id can only have
        // come through its parent.
        LoggingObject(kChild, kWall);
        // Runs once all three objects exist, as the child's parent is given by index and has to be
        // found.
        Object_LinkParents();
        Object_FindByIndex(kWall)->flags |= kObjectFlagSolid;
        // The high score test depends on this size: the centre is (320, 240), so its 200 x 200 box
        // runs from (220, 140) to (420, 340).
        room->width = 640;
        room->height = 480;
        // The flag is a global that changes what many actions do with their arguments. It is
        // cleared here and again in TearDown, because the relative test ends with it on.
        g_ActionRelative = false;
        GameGlobals_SetDefaults();
        ParticleModule_Init();
    }

    void TearDown() override {
        ParticleModule_Shutdown();
        Input_ResetState();
        g_ActionRelative = false;
        // The mouse test registers a local object, which is already destroyed by the time TearDown
        // runs, so the pointer must be dropped here.
        StageInput_Set(nullptr);
        // The question test leaves the default answer at yes; without this a later test would get
        // 1 where it expects 0.
        DialogHost_SetDefaultQuestionAnswer(false);
        GameGlobals_Free();
        Code_Function_FreeTable();
        LifecycleTest::TearDown();
    }

    // Gives the new instance the 4 x 4 sprite, so that the collision questions have a box to work
    // with.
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
        // Wraps the doubles as real values in order. The same instance is passed as both self and
        // other, so a test that needs them to differ, or needs text arguments, calls CallBuiltin
        // directly.
        std::vector<CTaggedValue> values;
        for (double arg : args) values.push_back(Real(arg));
        return Value(CallBuiltin(name, self, self, values));
    }

    // Takes over the result: the number is read first and the value is released after. A string
    // result also becomes NaN, and as NaN equals nothing, an EXPECT_EQ against a number then fails
    // instead of passing by chance.
    static double Value(CTaggedValue result) {
        const double value = result.Kind() == KIND_REAL ? result.real : std::nan("");
        TaggedValue_Release(&result);
        return value;
    }
};

TEST_F(ActionFunctionsTest, AllActionNamesAreRegisteredInOrderAndTheParticleStateIsReset) {
    // Asserted rather than expected, because the rows read below go up to 135, the last of 136.
    ASSERT_EQ(Code_Function_Count(), 136);
    const std::pair<int32_t, const char*> spots[] = {
        {0, "action_path_old"}, {8, "action_set_sprite"}, {42, "action_sound"}, {72, "action_if"},
        {82, "action_draw_variable"}, {96, "action_partsyst_create"}, {111, "action_cd_play"},
        {119, "action_draw_sprite"}, {135, "action_effect"},
    };
    for (auto [row, name] : spots) EXPECT_STREQ(Code_Function_Row(row)->name, name) << row;
    EXPECT_EQ(Code_Function_Row(0)->argCount, 3);
    EXPECT_EQ(Code_Function_Row(86)->argCount, 11);  // action_highscore_show
    // No system is -1, while the type and emitter slots start at 0.
    EXPECT_EQ(ActionParticles().system, -1);
    EXPECT_EQ(ActionParticles().types[15], 0);
    EXPECT_EQ(ActionParticles().emitters[0], 0);
}

// The mover starts at (100, 50), so a relative move by (10, 0) ends at (110, 50). The same call
// with the flag off puts it at x = 10.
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
    // Speed adds up from zero under the flag: 0 + 2 = 2, then 2 + 2 = 4.
    Call("action_set_hspeed", mover, {2});
    Call("action_set_hspeed", mover, {2});
    EXPECT_EQ(mover->hspeed, 4);
    // A flag of 0.4 counts as off. If it counted as on, the next move would end at 110 + 10 = 120
    // instead of 10.
    Call("action_set_relative", nullptr, {0.4});
    Call("action_move_to", mover, {10, 0});
    EXPECT_EQ(mover->x, 10);
    // The direct form takes a plain number instead of tagged values and must set the same global.
    action_set_relative_direct(1);
    EXPECT_TRUE(g_ActionRelative);
}

// The nine characters are the cells of a 3 x 3 grid, and a '1' marks a direction that may be
// chosen. With a single '1' the outcome is fixed: the fifth character is the centre and stops the
// mover, the ninth gives direction 45.
TEST_F(ActionFunctionsTest, MoveTakesNineCharactersAndTheCentreStops) {
    FatalErrorWatch errors;
    CLiveInstance* mover = Make(kMover, 0, 0);
    // Starts with a speed and a direction that are both non-zero, so that the zeros checked after
    // the stop are a real change.
    mover->SetSpeed(3);
    mover->SetDirection(90);
    CallBuiltin("action_move", mover, nullptr, {Text("000010000"), Real(4)});
    EXPECT_EQ(mover->speed, 0);
    EXPECT_EQ(mover->direction, 0);
    CallBuiltin("action_move", mover, nullptr, {Text("000000001"), Real(4)});
    EXPECT_EQ(mover->speed, 4);
    EXPECT_EQ(mover->direction, 45);
    // Four characters instead of nine are reported as an error, but not as a fatal one.
    CallBuiltin("action_move", mover, nullptr, {Text("0001"), Real(4)});
    EXPECT_TRUE(errors.Reported("Wrong argument to action_move()."));
    EXPECT_FALSE(errors.FatalReported());
}

// The three walls stand at x = 0, 20 and 40 with y = 100, which fixes the count and the positions
// used in the table. The relative flag is off, so the positions are absolute.
TEST_F(ActionFunctionsTest, QuestionsAnswerAsTheirTablesSay) {
    FatalErrorWatch errors;
    for (float x : {0.0f, 20.0f, 40.0f}) Make(kWall, x, 100);
    CLiveInstance* mover = Make(kMover, 0, 0);
    struct Case {
        const char* name;
        std::vector<double> args;
        double answer;
    };
    // For action_if_number the last argument picks the comparison: 0 is equal (3 = 3), 1 is less
    // (3 < 4), 2 is greater (3 > 3, which is false). The dice cases use 1 and 0 sides, where the
    // answer does not depend on chance. A snap of 0 counts as aligned, and action_if hands back
    // its argument, 7, rather than 1.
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
    // x = 16.5 is not a multiple of 16, so the first question fails. With a horizontal snap of 0
    // the x axis is left out, and y = 32 is twice 16, so the second succeeds.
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
    // The operators are 0 equal, 1 less, 2 greater, 3 at most and 4 at least, for text as well as
    // for reals where tested. The last case shows that equality has no tolerance: 1 and 1.0000001
    // differ.
    const std::vector<Case> cases = {
        {Text("a"), Text("b"), 1, 1}, {Text("b"), Text("a"), 2, 1}, {Text("a"), Text("a"), 0, 1},
        {Real(2), Real(2), 3, 1},     {Real(2), Real(3), 4, 0},     {Real(1), Real(1.0000001), 0, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(Value(CallBuiltin("action_if_variable", nullptr, nullptr, {c.a, c.b, Real(c.op)})), c.answer);
    // Has to come before the mixed pair below, which makes this very report.
    EXPECT_FALSE(errors.Reported("Cannot compare arguments."));
    // A real against a string answers 0 and reports an error instead of converting one of them.
    EXPECT_EQ(Value(CallBuiltin("action_if_variable", nullptr, nullptr, {Real(1), Text("b"), Real(0)})), 0);
    EXPECT_TRUE(errors.Reported("Cannot compare arguments."));
}

TEST_F(ActionFunctionsTest, AQuestionShowsItsLinesAndGetsTheDefaultAnswerWithoutBlocking) {
    CapturingConsole console(g_ErrorConsole);
    HoldKey();
    // With no one to ask, the answer is the default, which is no at this point.
    EXPECT_EQ(Value(CallBuiltin("action_if_question", nullptr, nullptr, {Text("A#B")})), 0);
    // The '#' in the text has become a carriage return, the line break of the shown message.
    EXPECT_NE(console.text.find("A\rB"), std::string::npos) << console.text;
    EXPECT_FALSE(KeyHeld()) << "the input is cleared after the question";
    DialogHost_SetDefaultQuestionAnswer(true);
    HoldKey();
    EXPECT_EQ(Value(CallBuiltin("action_if_question", nullptr, nullptr, {Text("Sure?")})), 1);
    EXPECT_FALSE(KeyHeld());
    // A message answers 1 and shows a real in exponent form.
    HoldKey();
    EXPECT_EQ(Call("action_message", nullptr, {1.5}), 1);
    EXPECT_NE(console.text.find("1.500000e+00"), std::string::npos);
    EXPECT_FALSE(KeyHeld()) << "and after the message";
}

// The event belongs to the step from a positive number of lives to none: going from 1 to 0 runs
// it, setting 0 again does not.
TEST_F(ActionFunctionsTest, LosingTheLastLifeRunsItsEventOnce) {
    Make(kWall, 0, 0);
    g_Lives = 1;
    // Drops whatever creating the wall may have logged, so that the trace holds just what the
    // action causes.
    Trace().clear();
    Call("action_set_life", nullptr, {0});
    EXPECT_EQ(TakeTrace(), (std::vector<std::string>{std::to_string(g_LastInstanceId) + " Other6"}));
    Call("action_set_life", nullptr, {0});
    EXPECT_TRUE(TakeTrace().empty());
    // Scores are whole numbers, so 2.5 is stored as 2, and the question after it finds the score
    // equal to 2 (operator 0).
    Call("action_set_score", nullptr, {2.5});
    EXPECT_EQ(g_Score, 2);
    EXPECT_EQ(Call("action_if_score", nullptr, {2, 0}), 1);
}

TEST_F(ActionFunctionsTest, InheritedRunsTheParentsHandlerOfTheRunningEvent) {
    CLiveInstance* child = Make(kChild, 0, 0);
    Trace().clear();
    // The context says whose handler is running. The action starts from that object, the child,
    // finds the wall as its parent and runs the wall's handler with the child as self, which is
    // why the trace shows the child's id.
    g_EventContext = EventContext{.object = kChild, .type = ev_other, .number = 10, .action = 0};
    Call("action_inherited", child, {});
    EXPECT_EQ(TakeTrace(), (std::vector<std::string>{std::to_string(child->id) + " Other10"}));
    // Self is still the child, but the context now names the wall. Nothing runs, so the search
    // starts at the context's object and not at the instance's own.
    g_EventContext = EventContext{.object = kWall, .type = ev_other, .number = 10, .action = 0};
    Call("action_inherited", child, {});  // the wall has no parent
    EXPECT_TRUE(TakeTrace().empty());
}

TEST_F(ActionFunctionsTest, EmittersMustBeCreatedBeforeTheyBurst) {
    FatalErrorWatch errors;
    Call("action_partsyst_create", nullptr, {0});
    const int32_t system = ActionParticles().system;
    ASSERT_TRUE(ParticleSystem_Exists(system));
    // The stream action on an empty slot says nothing, while the burst action reports. The stream
    // goes first, because a report once made would hide whether it was silent.
    Call("action_partemit_stream", nullptr, {3, 0, 5});
    EXPECT_FALSE(errors.Reported("The particle emitter must first be created."));
    Call("action_partemit_burst", nullptr, {3, 0, 5});
    EXPECT_TRUE(errors.Reported("The particle emitter must first be created."));
    EXPECT_EQ(ActionParticles().emitters[3], -1) << "neither made an emitter";
    EXPECT_EQ(ParticleSystem_Count(system), 0);
    // No type was created for slot 0 before this; setting the life is enough to make one, which
    // the assertion below relies on.
    Call("action_parttype_life", nullptr, {0, 10, 20});
    const int32_t type = ActionParticles().types[0];
    ASSERT_TRUE(ParticleType_Exists(type));
    EXPECT_EQ(ParticleType_Get(type)->lifeMin, 10);
    // Fills emitter slot 3 with a region from 0 to 10 on both axes. The same burst that failed
    // above now works.
    Call("action_partemit_create", nullptr, {3, 0, 0, 10, 0, 10});
    const int32_t emitter = ActionParticles().emitters[3];
    ASSERT_TRUE(ParticleEmitter_Exists(system, emitter));
    Call("action_partemit_burst", nullptr, {3, 0, 5});
    EXPECT_EQ(ParticleSystem_Count(system), 5) << "five of the slot's type";
    Call("action_partemit_burst", nullptr, {16, 0, 5});  // no such slot: ignored
    EXPECT_EQ(ParticleSystem_Count(system), 5);
}

// Follows one particle system from creation to destruction, checking that the action arguments
// land in the right fields of the type.
TEST_F(ActionFunctionsTest, ParticleActionsDriveTheParticleModule) {
    ParticleModule_Init();
    Call("action_partsyst_create", nullptr, {25});
    const int32_t system = ActionParticles().system;
    ASSERT_TRUE(ParticleSystem_Exists(system));
    EXPECT_EQ(ParticleSystem_Get(system)->depth, 25.0f);
    Call("action_parttype_create", nullptr, {2, 4, -1, 0.5, 0.5, 0});
    Call("action_parttype_life", nullptr, {2, 10, 10});
    // The alpha goes from 1 at the start to 0 at the end, and the middle value is set half way
    // between them: 0.5.
    Call("action_parttype_colour", nullptr, {2, 1, 0x0000FF, 0xFF0000, 1, 0});
    // The last argument is a friction, so its sign is turned: 0.5 is stored as a speed change of
    // -0.5.
    Call("action_parttype_speed", nullptr, {2, 3, 3, 0, 0, 0.5});
    // Read after the last setter, so the pointer shows the finished type. The slot number 2 is not
    // the type's id; the id is what the slot holds.
    const ParticleType* type = ParticleType_Get(ActionParticles().types[2]);
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(type->shape, 4);
    EXPECT_EQ(type->colourMode, 1);
    EXPECT_EQ(type->alphaMiddle, 0.5f);
    EXPECT_EQ(type->speedIncrease, -0.5f);
    Call("action_partemit_create", nullptr, {1, 0, 0, 10, 0, 10});
    // Emitter slot 1 bursts six particles of type slot 2, so the two slot numbers need not match.
    Call("action_partemit_burst", nullptr, {1, 2, 6});
    EXPECT_EQ(ParticleSystem_Count(system), 6);
    Call("action_partsyst_clear", nullptr, {});
    EXPECT_EQ(ParticleSystem_Count(system), 0);
    Call("action_partsyst_destroy", nullptr, {});
    EXPECT_FALSE(ParticleSystem_Exists(system));
    ParticleModule_Shutdown();
}

TEST_F(ActionFunctionsTest, AScriptThatCannotRunGivesError) {
    FatalErrorWatch errors;
    // Script 99 does not exist. The action answers with the string "ERROR", so the result is kept
    // whole here: Value would turn it into NaN.
    const CTaggedValue result = CallBuiltin("action_execute_script", nullptr, nullptr,
                                            {Real(99), Real(1), Text("two"), Real(3), Real(4), Real(5)});
    ASSERT_EQ(result.Kind(), KIND_STRING);
    EXPECT_STREQ(result.str, "ERROR");
    EXPECT_FALSE(errors.FatalReported());
    // The release needs a pointer it can write through and the result is const, so a second
    // variable hands it over. The result must not be used after this.
    CTaggedValue owned = result;
    TaggedValue_Release(&owned);
}

// Sound 3 is not added in this test. With the engine off the legacy path reports that it is
// missing; with the engine on the same calls raise no such report, and the sound counts as not
// playing.
TEST_F(ActionFunctionsTest, SoundsGoToTheEngineWhenItIsOnElseTheLegacyPathMustHaveThem) {
    FatalErrorWatch errors;
    // The switch is global to the process, so its value is kept and put back at the end.
    const bool engineWasOn = Audio_EngineSwitch();
    Audio_SetEngineSwitch(false);
    Call("action_sound", nullptr, {3, 0});
    EXPECT_TRUE(errors.Reported("Trying to play non-existing sound."));
    Call("action_end_sound", nullptr, {3});
    EXPECT_TRUE(errors.Reported("Trying to stop non-existing sound."));
    EXPECT_EQ(Call("action_if_sound", nullptr, {3}), 0);
    // Forgets the legacy reports, so that the check at the end speaks for the engine half alone.
    errors.Clear();
    Audio_SetEngineSwitch(true);
    Call("action_sound", nullptr, {3, 1});
    Call("action_end_sound", nullptr, {3});
    EXPECT_EQ(Call("action_if_sound", nullptr, {3}), 0);
    // These words occur in both messages, so one check covers playing and stopping.
    EXPECT_FALSE(errors.Reported("non-existing sound"));
    Audio_SetEngineSwitch(engineWasOn);
}

// The senders below are free functions, so they reach the running test's list through this
// pointer. It points at a local vector: it is set before a sender is installed and cleared before
// the test returns.
std::vector<std::string>* g_MediaCommands = nullptr;

// Stands in for the media device: it records the command and reports success. A command that
// starts with "status " gets "playing" as its reply; for others the reply is left alone.
bool RecordMediaCommand(const std::string& command, std::string* reply) {
    g_MediaCommands->push_back(command);
    if (command.rfind("status ", 0) == 0) *reply = "playing";
    return true;
}

TEST_F(ActionFunctionsTest, TheSoundActionsReachTheLegacyPath) {
    // The process id in the name keeps test processes that run at the same time out of each
    // other's folder.
    const std::filesystem::path folder = std::filesystem::path(::testing::TempDir()) /
                                         ("sound_actions_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    // The stream is a temporary, so the file is written and closed by the end of this statement,
    // before the sound is added.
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
    // The second argument asks for looping, which shows up as "repeat" in the play command.
    Call("action_sound", nullptr, {static_cast<double>(theme), 1});
    EXPECT_STREQ(LegacySound_CurrentMusic(), "theme.mp3");
    // Guards the index below: the play command is the fourth one sent.
    ASSERT_GE(commands.size(), 4u);
    EXPECT_EQ(commands[3], "play MediaFile1 repeat");
    // The answer comes from the device's "playing" reply to the status command.
    EXPECT_EQ(Call("action_if_sound", nullptr, {static_cast<double>(theme)}), 1);
    Call("action_end_sound", nullptr, {static_cast<double>(theme)});
    EXPECT_EQ(commands.back(), "close MediaFile1");
    EXPECT_FALSE(errors.Reported("non-existing sound"));

    Audio_SetEngineSwitch(engineWasOn);
    Audio_SetOff(audioWasOff);
    // The sender goes before the list it writes to, so nothing can be recorded into a vector that
    // is about to end.
    Mci_SetSender(nullptr);
    g_MediaCommands = nullptr;
    Sound_FreeAll();
    GameFiles_Reset();
    std::filesystem::remove_all(folder);
}

// Answers as a drive with a twelve-track disc that is playing. Other commands succeed with the
// reply left as it was.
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
    // The end of the play range is exclusive, so tracks 3 to 5 are sent as from 3 to 6.
    Call("action_cd_play", nullptr, {3, 5});
    EXPECT_EQ(commands.back(), "play cdaudio from 3 to 6");
    EXPECT_EQ(Call("action_cd_playing", nullptr, {}), 1);
    Call("action_cd_stop", nullptr, {});
    EXPECT_EQ(commands.back(), "stop cdaudio");
    Mci_SetSender(nullptr);
    g_MediaCommands = nullptr;
}

// Button 0 asks whether no button is held, 1 is the left and 2 the right. A release answers for
// its own button alone: after the right one is released, the question for the left is still 0.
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
    // With this variable set the opened address is written to the normal console, where the test
    // can read it. It is unset again at the end, as the environment is shared by the whole
    // process.
    setenv("TRV2_LOG_SHELL_OPEN", "1", 1);
    CapturingConsole console(g_NormalConsole);
    CallBuiltin("action_webpage", nullptr, nullptr, {Text("https://example.org/a b")});
    EXPECT_NE(console.text.find("ShellOpen: https://example.org/a b"), std::string::npos) << console.text;
    EXPECT_FALSE(errors.Reported("Failed to open the webpage."));
    // Text that starts with a dash could be taken as an option by the program that opens the page,
    // so it is refused with an error.
    CallBuiltin("action_webpage", nullptr, nullptr, {Text("--help")});
    EXPECT_TRUE(errors.Reported("Failed to open the webpage."));
    unsetenv("TRV2_LOG_SHELL_OPEN");
}

TEST_F(ActionFunctionsTest, ScreenSavesNeedANameAndAScreenToRead) {
    FatalErrorWatch errors;
    TempFolder folder("action-snapshot-headless");
    SaveArea_UseFolder(folder.Path());
    // An empty name is reported as an error of its own, whether or not there is a screen.
    CallBuiltin("action_snapshot", nullptr, nullptr, {Text("")});
    EXPECT_TRUE(errors.Reported("Trying to save screen to empty image file name."));
    EXPECT_FALSE(SaveScreenshot("shot.png")) << "no display: the screen cannot be read";
    SaveArea_Reset();
    // The failed save must not leave a file behind. The path comes from the folder object, so it
    // still holds after the save area is reset.
    EXPECT_FALSE(std::filesystem::exists(folder.PathOf("shot.png")));
    EXPECT_STREQ(InstanceMessage_WithNumber("Unexisting room number: ", 42), "Unexisting room number: 42");
}

}  // namespace

namespace {

TEST_F(ActionFunctionsTest, SetCursorChoosesTheSpriteAndShowsOrHidesTheSystemCursor) {
    const int32_t before = Window_GetCursor();
    // The sprite number 3.4 becomes 3. The second argument is a switch: 0 gives cursor -1, while
    // 0.5 below counts as on and gives cursor 0.
    Call("action_set_cursor", nullptr, {3.4, 0});
    EXPECT_EQ(g_CursorSprite, 3);
    EXPECT_EQ(Window_GetCursor(), -1) << "no system cursor";
    Call("action_set_cursor", nullptr, {-1, 0.5});
    EXPECT_EQ(g_CursorSprite, -1);
    EXPECT_EQ(Window_GetCursor(), 0) << "the default cursor";
    Window_SetCursor(before);
}

}  // namespace

namespace {

// Reads the raw bytes, white space included. A file that cannot be opened gives an empty vector,
// so callers check for that.
std::vector<uint8_t> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The drawing actions on the recording device of an open display; text is in
// the default (debug) font, whose glyphs each have their own place on its page.
class ActionDrawingTest : public ActionFunctionsTest {
protected:
    static constexpr int32_t kScreenWidth = 64, kScreenHeight = 48;

    // The order matters: the window comes before the device, and the device before the frame.
    // Colour and alpha are set to known values because the drawing calls use them.
    void SetUp() override {
        ActionFunctionsTest::SetUp();
        WindowDisplayState_Reset();
        WindowOptions options;
        options.baseWidth = kScreenWidth;
        options.baseHeight = kScreenHeight;
        options.headerFlags = kWindowStyleBorderless;
        Window_SetOptions(options);
        ASSERT_TRUE(Window_Create(kScreenWidth, kScreenHeight));
        ASSERT_TRUE(GR_D3D_Init(kScreenWidth, kScreenHeight, 0));
        ASSERT_TRUE(Start_Frame());  // clears need the frame's scene
        Font_DeleteDefault();  // one made on an earlier display names a texture that is gone
        Text_Reset();
        Draw_SetColour(0);
        Draw_SetAlpha(1);
        // Drops what the set-up itself sent to the device, so the first TakeDrawn holds just what
        // the test drew.
        Device().ClearCalls();
    }

    // Undoes SetUp backwards: the default font goes while the device that holds its texture is
    // still there, then the graphics, then the window, and the shared fixture last.
    void TearDown() override {
        Font_DeleteDefault();
        Text_Reset();
        Graphics_Shutdown();
        Window_Destroy();
        WindowDisplayState_Reset();
        Window_SetOptions(WindowOptions{});
        ActionFunctionsTest::TearDown();
    }

    // Valid from GR_D3D_Init until Graphics_Shutdown. The cast relies on the open display running
    // on a recording device.
    RecordingDevice& Device() { return *static_cast<RecordingDevice*>(Display_State().device); }

    // Every vertex drawn since the last call, in order.
    std::vector<Vertex24> TakeDrawn() {
        // Drawing is batched, so vertices still waiting would be missing from the recorded calls
        // without this flush.
        GraphicsFlush();
        std::vector<Vertex24> all;
        for (const DeviceCall& draw : Device().CallsOf(DeviceCallKind::Draw)) {
            // A draw call carries its vertices as raw bytes; the count follows from their size,
            // and they are copied onto the end of the list.
            const size_t count = draw.bytes.size() / sizeof(Vertex24);
            const size_t at = all.size();
            all.resize(at + count);
            std::memcpy(all.data() + at, draw.bytes.data(), count * sizeof(Vertex24));
        }
        // Starts the next take empty. The tests rely on this when they take a reference drawing
        // and then the action's drawing.
        Device().ClearCalls();
        return all;
    }

    static void ExpectSameVertices(const std::vector<Vertex24>& actual, const std::vector<Vertex24>& expected,
                                   const char* what) {
        ASSERT_FALSE(expected.empty()) << what << ": the reference drew nothing";
        // Checked before the loop, which indexes both lists with one counter. A failed assertion
        // leaves just this helper, not the test that called it.
        ASSERT_EQ(actual.size(), expected.size()) << what;
        for (size_t i = 0; i < actual.size(); ++i) {
            EXPECT_EQ(actual[i].x, expected[i].x) << what << " vertex " << i;
            EXPECT_EQ(actual[i].y, expected[i].y) << what << " vertex " << i;
            EXPECT_EQ(actual[i].colour, expected[i].colour) << what << " vertex " << i;
            EXPECT_EQ(actual[i].u, expected[i].u) << what << " vertex " << i;
            EXPECT_EQ(actual[i].v, expected[i].v) << what << " vertex " << i;
        }
    }

    // Being a member, it is built before SetUp runs and destroyed after TearDown, so it is there
    // both when the window is created and when it is destroyed.
    ScriptedWindowSystem system;
};

TEST_F(ActionDrawingTest, TheHighScoreTableIsDrawnInTheBoxAtTheRoomsCentre) {
    // Both drawings need the same table contents to be comparable, and clearing it fixes them.
    HighScore_Clear();
    HighScore_Draw(220, 140, 420, 340);  // a 640 x 480 room: 200 x 200 about its centre
    const std::vector<Vertex24> expected = TakeDrawn();
    // Eleven arguments, the number this action is registered with. All are zero, so the box can
    // only have come from the room.
    Call("action_highscore_show", nullptr, std::vector<double>(11, 0));
    ExpectSameVertices(TakeDrawn(), expected, "table");
}

TEST_F(ActionDrawingTest, TheHealthBarTakesItsBackAndBarColoursFromTheirIndices) {
    constexpr uint32_t kSilver = 0xC0C0C0, kRed = 0x0000FF, kYellow = 0x00FFFF, kLime = 0x00FF00;
    // Full, a quarter (low to middle) and three quarters (middle to high).
    for (double health : {100.0, 25.0, 75.0}) {
        g_Health = health;
        const auto amount = static_cast<float>(health);
        Draw_Healthbar(1, 2, 3, 4, amount, 0x000000, kRed, kYellow, kLime, 0, false, true);
        const std::vector<Vertex24> plain = TakeDrawn();
        Call("action_draw_health", nullptr, {1, 2, 3, 4, 0, 0});  // no back, red-yellow-lime
        ExpectSameVertices(TakeDrawn(), plain, "no back");
        // All three bar colours of the reference are lime, so the bar keeps its colour at every
        // health value, unlike the red-yellow-lime style above.
        Draw_Healthbar(1, 2, 3, 4, amount, kSilver, kLime, kLime, kLime, 0, true, true);
        const std::vector<Vertex24> silver = TakeDrawn();
        Call("action_draw_health", nullptr, {1, 2, 3, 4, 3, 13});  // silver back, a lime bar
        ExpectSameVertices(TakeDrawn(), silver, "silver back");
    }
    // The bar of the first style at a quarter is half way from red to yellow.
    g_Health = 25;
    Call("action_draw_health", nullptr, {1, 2, 3, 4, 0, 0});
    const std::vector<Vertex24> quarter = TakeDrawn();
    ASSERT_FALSE(quarter.empty());
    // The low half of the bar runs from red at 0 to yellow at 50, so a health of 25 lies 25 / 50 =
    // 0.5 of the way. No back is drawn, so the first vertex already belongs to the bar.
    EXPECT_EQ(quarter[0].colour, Colour_ToARGB(Colour_Merge(kRed, kYellow, 0.5), 255));
}

TEST_F(ActionDrawingTest, GradientsAndCaptionsFollowTheirArguments) {
    Call("action_draw_gradient_hor", nullptr, {0, 0, 10, 10, 0x111111, 0x222222});
    Call("action_draw_gradient_vert", nullptr, {0, 0, 10, 10, 0x111111, 0x222222});
    // Both gradients are taken together: vertices 0 to 4 are the horizontal one and 5 to 9 the
    // vertical one, hence the 5 + corner below.
    const std::vector<Vertex24> gradients = TakeDrawn();
    ASSERT_EQ(gradients.size(), 10u) << "two filled rectangles of five corners";
    const uint32_t first = Colour_ToARGB(0x111111, 255), second = Colour_ToARGB(0x222222, 255);
    // Corners top-left, top-right, bottom-right, bottom-left.
    const uint32_t horizontal[] = {first, second, second, first}, vertical[] = {first, first, second, second};
    for (int32_t corner = 0; corner < 4; ++corner) {
        EXPECT_EQ(gradients[corner].colour, horizontal[corner]) << "horizontal corner " << corner;
        EXPECT_EQ(gradients[5 + corner].colour, vertical[corner]) << "vertical corner " << corner;
    }
    // The arguments are three pairs of a switch and a caption, for score, lives and health. The
    // undefined health caption ends up as a null pointer, not as text.
    CallBuiltin("action_set_caption", nullptr, nullptr, {Real(1), Text("S: "), Real(0), Text("L: "), Real(1), TaggedValue_Undefined()});
    EXPECT_TRUE(g_CaptionShowsGameInfo);
    EXPECT_TRUE(g_ShowScore);
    EXPECT_FALSE(g_ShowLives);
    EXPECT_STREQ(g_CaptionScore, "S: ");
    EXPECT_EQ(g_CaptionHealth, nullptr);
    g_Score = 7;
    Text_Draw(5, 6, "Score 7", -1, -1);
    const std::vector<Vertex24> expected = TakeDrawn();
    // The action joins the caption and the current score, "Score " and 7, and must draw the same
    // as the finished text above.
    CallBuiltin("action_draw_score", nullptr, nullptr, {Real(5), Real(6), Text("Score ")});
    ExpectSameVertices(TakeDrawn(), expected, "score");
    // A control for the comparison above: same length, different last digit. The vertex count
    // stays the same, but the last texture coordinate must differ, so a wrong digit would have
    // been noticed.
    Text_Draw(5, 6, "Score 8", -1, -1);
    const std::vector<Vertex24> other = TakeDrawn();
    ASSERT_EQ(other.size(), expected.size());
    EXPECT_NE(other.back().u, expected.back().u) << "the font tells the digits apart";
}

TEST_F(ActionDrawingTest, ARectangleAndTheColourReachThePrimitives) {
    Call("action_draw_rectangle", nullptr, {1, 2, 11, 12, 0});
    Draw_Rectangle(1, 2, 11, 12, false);
    // The action and the direct call are taken in one go, so the first half of the vertices
    // belongs to the action and the second half to the reference.
    const std::vector<Vertex24> both = TakeDrawn();
    ASSERT_EQ(both.size() % 2, 0u);
    const std::vector<Vertex24> action(both.begin(), both.begin() + both.size() / 2);
    const std::vector<Vertex24> direct(both.begin() + both.size() / 2, both.end());
    EXPECT_EQ(action.size(), 6u);
    ExpectSameVertices(action, direct, "rectangle");
    Call("action_colour", nullptr, {0x00FF00});
    // The mask leaves the 24 colour bits and ignores the top byte.
    EXPECT_EQ(Draw_GetColour() & 0xFFFFFFu, 0x00FF00u);
    Call("action_colour", nullptr, {0x0000FF});  // red, in the game's blue-green-red order
    EXPECT_EQ(Draw_GetColour() & 0xFFFFFFu, 0x0000FFu);
}

TEST_F(ActionDrawingTest, ASnapshotWritesThePixelsOfTheScreenAsAPng) {
    TempFolder folder("action-snapshot");
    SaveArea_UseFolder(folder.Path());
    // A blue screen with a red patch, so that both the layout and the byte
    // order of the pixels show in the file.
    Draw_Clear(0xFF0000FFu);
    // The viewport limits the second clear to x 8 to 23 and y 4 to 15, so pixel (10, 6) lies in
    // the red patch and (0, 0) outside it.
    Device_SetViewport(8, 4, 16, 12);
    Draw_Clear(0xFFFF0000u);
    // Puts back the full viewport, so that what follows works on the whole screen again.
    Device_SetViewport(0, 0, kScreenWidth, kScreenHeight);
    // If the patch had not been drawn, a plain blue screen would match its file even with the rows
    // or columns mixed up.
    ASSERT_NE(Device().BackBufferPixel(0, 0), Device().BackBufferPixel(10, 6)) << "the patch is on the screen";
    CallBuiltin("action_snapshot", nullptr, nullptr, {Text("shot.png")});
    SaveArea_Reset();
    const std::vector<uint8_t> bytes = ReadFile(folder.PathOf("shot.png"));
    ASSERT_FALSE(bytes.empty()) << "the snapshot wrote its file";
    DecodedImage image;
    ASSERT_TRUE(Png_Decode(bytes.data(), static_cast<uint32_t>(bytes.size()), &image));
    // The size is asserted before the loop, which computes its offsets from the screen's width and
    // height.
    ASSERT_EQ(image.width, kScreenWidth);
    ASSERT_EQ(image.height, kScreenHeight);
    // Counting gives one message at the end instead of up to 64 x 48 = 3072 separate failures.
    int32_t mismatches = 0;
    for (int32_t y = 0; y < kScreenHeight; ++y) {
        for (int32_t x = 0; x < kScreenWidth; ++x) {
            uint32_t decoded = 0;  // B, G, R, A: the word 0xAARRGGBB
            // Four bytes a pixel, row by row: pixel (10, 6) starts at byte (6 x 64 + 10) x 4 =
            // 1576.
            std::memcpy(&decoded, &image.pixels[(static_cast<size_t>(y) * kScreenWidth + x) * 4], 4);
            // The screen's own alpha is not compared: the file must be opaque whatever the back
            // buffer holds there.
            if (decoded != (Device().BackBufferPixel(x, y) | 0xFF000000u)) ++mismatches;
        }
    }
    EXPECT_EQ(mismatches, 0) << "the file holds the screen, opaque";
    // Checks the byte order without going through the word comparison: the first pixel is blue, so
    // byte 0 is 255 and byte 2, the red, is 0.
    EXPECT_EQ(image.pixels[2], 0) << "no red in the blue corner";
    EXPECT_EQ(image.pixels[0], 255);
}

}  // namespace
