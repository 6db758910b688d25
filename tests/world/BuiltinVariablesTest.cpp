/*
 * Checks the table of built-in variables from registration to single reads and writes. SetUp
 * registers the rows and makes one bare instance; Id turns a name into a row's id, and Get,
 * GetText, Set and SetText pass that id to Variable_GetOnInstance or Variable_SetOnInstance, which
 * reach the row's getter or setter. Expectations look at the value read back, or at the instance
 * field or global record behind it. Much of that state belongs to the whole process, so TearDown
 * has to put it back, or a later test would start from it.
 */
#include "world/BuiltinVariables.h"

#include "code/BuiltinVariableTable.h"
#include "code/ErrorState.h"
#include "code/ScriptArguments.h"
#include "code/VariableNames.h"
#include "graphics/FrameStats.h"
#include "graphics/Surfaces.h"
#include "core/MemoryManager.h"
#include "core/ValueTestSupport.h"
#include "files/ServiceFunctions.h"
#include "gtest/gtest.h"
#include "world/BuiltinVariableServices.h"
#include "core/ExecutablePath.h"
#include "files/DateFunctions.h"
#include "input/InputState.h"
#include "platform/PlatformWindow.h"
#include "support/TestSprites.h"
#include "world/EventContext.h"
#include "world/GameGlobals.h"
#include "world/GameQuit.h"
#include "world/LiveInstance.h"
#include "world/ObjectType.h"
#include "world/PendingLists.h"
#include "world/Room.h"
#include "world/RoomList.h"
#include "world/RoomTransition.h"
#include "world/VariableAccess.h"

#include <cmath>
#include <ctime>
#include <cstdlib>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace {

// The instance rows, in registration order: their ids are 0 .. 82.
const char* const kInstanceRows[] = {
    "x", "y", "xprevious", "yprevious", "xstart", "ystart", "hspeed", "vspeed", "direction", "speed", "friction",
    "gravity", "gravity_direction", "object_index", "id", "alarm", "solid", "visible", "persistent", "depth",
    "bbox_left", "bbox_right", "bbox_top", "bbox_bottom", "sprite_index", "image_index", "image_single",
    "image_number", "sprite_width", "sprite_height", "sprite_xoffset", "sprite_yoffset", "image_xscale",
    "image_yscale", "image_angle", "image_alpha", "image_blend", "image_speed", "mask_index", "path_index",
    "path_position", "path_positionprevious", "path_speed", "path_scale", "path_orientation", "path_endaction",
    "timeline_index", "timeline_position", "timeline_speed", "timeline_running", "timeline_loop", "async_load",
    "phy_rotation", "phy_position_x", "phy_position_y", "phy_angular_velocity", "phy_linear_velocity_x",
    "phy_linear_velocity_y", "phy_speed_x", "phy_speed_y", "phy_angular_damping", "phy_linear_damping",
    "phy_bullet", "phy_fixed_rotation", "phy_active", "phy_mass", "phy_inertia", "phy_com_x", "phy_com_y",
    "phy_speed", "phy_dynamic", "phy_kinematic", "phy_sleeping", "phy_position_xprevious",
    "phy_position_yprevious", "phy_collision_points", "phy_collision_x", "phy_collision_y", "phy_col_normal_x",
    "phy_col_normal_y", "display_aa", "delta_time", "webgl_enabled"};
// The order test below indexes this list by id, so a changed row count stops the build until the
// names are brought in line.
static_assert(std::size(kInstanceRows) == kInstanceBuiltinVariableCount);

// A spread of runner-wide rows with the ids their place in the order gives.
const std::pair<const char*, int32_t> kRunnerWideIds[] = {
    {"argument_relative", 83}, {"argument", 84},          {"argument0", 85},       {"argument15", 100},
    {"argument_count", 101},   {"debug_mode", 102},       {"undefined", 105},      {"room", 106},
    {"room_last", 108},        {"score", 111},            {"lives", 112},          {"health", 113},
    {"working_directory", 119}, {"instance_count", 122},  {"instance_id", 123},    {"room_width", 124},
    {"room_height", 125},      {"room_speed", 127},       {"background_color", 129}, {"background_colour", 131},
    {"background_visible", 133}, {"background_x", 136},   {"background_y", 137},   {"background_alpha", 147},
    {"view_enabled", 148},     {"view_current", 149},     {"view_xview", 151},     {"view_yview", 152},
    {"view_wview", 153},       {"view_hview", 154},       {"view_wport", 157},     {"view_hport", 158},
    {"view_surface_id", 165},  {"mouse_x", 166},          {"mouse_y", 167},        {"keyboard_lastkey", 171},
    {"keyboard_string", 173},  {"cursor_sprite", 174},    {"fps", 181},            {"fps_real", 182},
    {"current_time", 183},     {"current_second", 190},   {"event_type", 191},     {"event_action", 194},
    {"secure_mode", 195},      {"error_occurred", 196},   {"error_last", 197},     {"application_surface", 198},
};

// Rows expected to have a null setter and canSet 0. A row that accepts a write and then drops it,
// such as transition_kind, does not belong here.
const char* const kReadOnlyRows[] = {
    "object_index", "id", "bbox_left", "bbox_right", "bbox_top", "bbox_bottom", "image_number", "sprite_width",
    "sprite_height", "sprite_xoffset", "sprite_yoffset", "path_index", "async_load", "phy_mass", "phy_speed",
    "phy_collision_x", "display_aa", "delta_time", "webgl_enabled", "argument_relative", "argument_count",
    "debug_mode", "pointer_invalid", "pointer_null", "undefined", "room_first", "room_last", "game_id",
    "game_guid", "game_display_name", "game_project_name", "game_save_id", "working_directory", "temp_directory",
    "program_directory", "instance_count", "instance_id", "background_width", "background_height", "view_current",
    "mouse_x", "mouse_y", "fps", "fps_real", "current_time", "current_year", "current_weekday", "event_type",
    "event_number", "event_object", "event_action", "secure_mode", "application_surface"};

// The built-in variables the game's compiled code names.
const char* const kGameVariables[] = {
    "x", "y", "hspeed", "vspeed", "speed", "direction", "id", "depth", "room", "room_width", "room_height", "score",
    "sprite_index", "sprite_width", "sprite_height", "sprite_xoffset", "sprite_yoffset", "image_index",
    "image_speed", "image_xscale", "image_yscale", "image_angle", "image_alpha", "image_blend", "mask_index",
    "bbox_left", "bbox_top", "bbox_right", "bbox_bottom", "alarm", "view_xview", "view_yview", "view_wview",
    "view_hview", "view_wport", "view_hport", "background_visible", "background_x", "background_y",
    "cursor_sprite", "application_surface", "working_directory", "mouse_x", "mouse_y", "fps_real", "async_load",
    "keyboard_lastkey", "keyboard_string"};

// The sprite the sprite rows read: 251 x 100 with its origin at (125, 50).
constexpr int32_t kMeasuredSprite = 3;

// Works without a running game: the instance belongs to no room, and tests that need a room, a
// sprite or an event context set it up themselves.
class BuiltinVariablesTest : public ::testing::Test {
protected:
    void SetUp() override {
        Code_Error_ResetState();
        // With dialogs off, a reported error leaves just its text, which the tests read through
        // Code_Error_LastText.
        Code_ShowErrorDialogs = false;
        // The table is shared by the process, and one test fills it to its limit, so it is emptied
        // before the rows are registered.
        Code_Variable_ResetForTests();
        Variable_BuiltIn_RegisterAll();
        GameGlobals_SetDefaults();
        CurrentRoom_Reset();
        g_FrameStatistics = FrameStatistics{};
        g_GraphicsVariables = GraphicsVariableState{};
        g_EventContext = EventContext{};
        DepthChangeList.Reset();
        g_InstanceSlotCount = 0;
        // Stands at (10, 20) with id 100001. The position and bounding box tests rely on these
        // coordinates.
        m_instance = std::make_unique<CLiveInstance>(10.0f, 20.0f, 100001, 0, false);
        // Starts clean, so that a test can tell which write marked the box dirty.
        m_instance->bbox_dirty = 0;
    }

    void TearDown() override {
        m_instance.reset();
        RoomArray_SetLength(0);
        Room_Reset();
        // One test points this at a room on its own stack, which is gone by now.
        Run_Room = nullptr;
        New_Room = kNewRoomNone;
        Game_ClearQuitRequest();
        // After a depth test the list still holds a pointer to the instance destroyed above.
        DepthChangeList.Reset();
        // Releases texts and arrays that a test left in the argument slots.
        VM_FreeArgumentSlots();
        ScriptArguments_SetCount(0);
        GameGlobals_Free();
        CurrentRoom_Reset();
        // InitWorkingDirectory keeps the first directory it is given, so a leftover one would
        // block a later test.
        Variable_BuiltIn_FreeWorkingDirectory();
        Sprite_FreeAll();
        Input_ResetState();
        Window_SetPendingMouse(0, 0);
        Date_SetUtc(false);
        Variable_Shutdown();
        Code_Error_ResetState();
    }

    // An unknown name gives -1 and fails here with the name, before a wrong id leads to a puzzling
    // value further on.
    static int32_t Id(const char* name) {
        const int32_t id = Variable_BuiltInFind(name);
        EXPECT_GE(id, 0) << name;
        return id;
    }

    // Reads a row that must succeed and give a real. Rows of another kind, or reads expected to
    // fail, call Variable_GetOnInstance directly. kNoIndex stands for a read without an array
    // index.
    double Get(const char* name, int32_t index = kNoIndex) {
        ScopedValue out;
        EXPECT_TRUE(Variable_GetOnInstance(m_instance.get(), Id(name), index, out.get())) << name;
        EXPECT_EQ(out->Kind(), KIND_REAL) << name;
        return out->real;
    }

    // A string row can hold a null text. The marker keeps that apart from an empty string, which
    // some rows also give.
    std::string GetText(const char* name) {
        ScopedValue out;
        EXPECT_TRUE(Variable_GetOnInstance(m_instance.get(), Id(name), kNoIndex, out.get())) << name;
        EXPECT_EQ(out->Kind(), KIND_STRING) << name;
        return out->str != nullptr ? out->str : "<null>";
    }

    // Hands back the setter's answer instead of checking it, since some writes are meant to be
    // refused, such as a room speed of 0.
    bool Set(const char* name, double real, int32_t index = kNoIndex) {
        ScopedValue value(real);
        return Variable_SetOnInstance(m_instance.get(), Id(name), index, value.get());
    }

    bool SetText(const char* name, const char* text) {
        ScopedValue value(text);
        return Variable_SetOnInstance(m_instance.get(), Id(name), kNoIndex, value.get());
    }

    // A value written to a row, and the value read back after it.
    struct WriteCase {
        const char* name;
        double value;
        double expected;
    };
    // Runs the cases in order on the one instance, with nothing restored in between, so a row
    // listed several times starts from its previous value.
    void ExpectReadBack(std::span<const WriteCase> cases) {
        for (const WriteCase& c : cases) {
            EXPECT_TRUE(Set(c.name, c.value)) << c.name << " " << c.value;
            EXPECT_EQ(Get(c.name), c.expected) << c.name << " " << c.value;
        }
    }

    std::unique_ptr<CLiveInstance> m_instance;
};

TEST_F(BuiltinVariablesTest, TheInstanceRowsComeFirstInTheirFixedOrder) {
    for (int32_t id = 0; id < kInstanceBuiltinVariableCount; ++id)
        EXPECT_STREQ(Variable_BuiltInName(id), kInstanceRows[id]) << id;
    // The groups follow one another without a gap: 83 instance rows take 0 .. 82, 116 runner-wide
    // rows take 83 .. 198, and the service rows begin at 199.
    EXPECT_EQ(Variable_BuiltInCount(),
              kInstanceBuiltinVariableCount + kRunnerWideBuiltinVariableCount + kServiceBuiltinVariableCount);
}

TEST_F(BuiltinVariablesTest, RunnerWideRowsTakeTheIdsOfTheirPlaceInTheOrder) {
    for (const auto& [name, id] : kRunnerWideIds) EXPECT_EQ(Variable_BuiltInFind(name), id) << name;
    EXPECT_STREQ(Variable_BuiltInName(198), "application_surface");
}

TEST_F(BuiltinVariablesTest, RegisteringAgainGivesTheSameIds) {
    // SetUp has already registered the rows once. A second call has to start the table over:
    // appending would double the count.
    Variable_BuiltIn_RegisterAll();
    EXPECT_EQ(Variable_BuiltInCount(), 199 + kServiceBuiltinVariableCount);
    EXPECT_EQ(Variable_BuiltInFind("os_type"), 199);
    EXPECT_EQ(Variable_BuiltInFind("x"), 0);
    EXPECT_EQ(Variable_BuiltInFind("application_surface"), 198);
}

TEST_F(BuiltinVariablesTest, EveryRowReadsAndOnlyTheReadOnlyOnesRefuseWrites) {
    // The physics rows have a getter too, even though it reports failure for an instance without a
    // body.
    for (int32_t id = 0; id < Variable_BuiltInCount(); ++id) EXPECT_NE(Variable_BuiltInRow(id)->getter, nullptr) << id;
    for (const char* name : kReadOnlyRows) {
        const CBuiltinVariable* row = Variable_BuiltInRow(Id(name));
        EXPECT_EQ(row->setter, nullptr) << name;
        EXPECT_EQ(row->canSet, 0) << name;
    }
    for (const char* name : {"x", "alarm", "depth", "room", "score", "view_xview", "keyboard_string", "error_last"})
        EXPECT_EQ(Variable_BuiltInRow(Id(name))->canSet, 1) << name;
}

TEST_F(BuiltinVariablesTest, TheGameFindsItsBuiltInVariablesBelowTenThousand) {
    // Looks the names up through Code_Variable_GetId, where other tests use Variable_BuiltInFind.
    // The id has to lie in 0 .. 9999.
    for (const char* name : kGameVariables) {
        EXPECT_GE(Code_Variable_GetId(name), 0) << name;
        EXPECT_LT(Code_Variable_GetId(name), 10000) << name;
    }
}

TEST_F(BuiltinVariablesTest, TheTableRefusesRowsPastFiveHundred) {
    // Has to capture before the table overflows, because the refusal shows itself as console text
    // and a failed lookup, not as a return value.
    CapturingConsole console(g_ErrorConsole);
    while (Variable_BuiltInCount() < kMaxBuiltinVariables) Variable_RegisterBuiltIn("filler", nullptr, nullptr);
    Variable_RegisterBuiltIn("one_too_many", nullptr, nullptr);
    // The rows named filler all counted although they share a name: registration does not look for
    // duplicates. The row past the limit is dropped.
    EXPECT_EQ(Variable_BuiltInCount(), kMaxBuiltinVariables);
    EXPECT_EQ(Variable_BuiltInFind("one_too_many"), -1);
    EXPECT_NE(console.text.find("INTERNAL ERROR: Adding too many variables"), std::string::npos);
}

// Integer fields round ties to even and keep the low 32 bits; "float first"
// rows go through single precision before rounding, so 2.5000000001 (2.5 as a
// float) gives 2 there and 3 elsewhere.
TEST_F(BuiltinVariablesTest, IntegerSettersRoundTiesToEvenAndFloatFirstRowsGoThroughSinglePrecision) {
    // Ties go to the even neighbour: 2.5 gives 2, 3.5 gives 4 and -2.5 gives -2. 640.5000001 gives
    // 641 because room_width skips single precision, where it would be 640.5 and round to 640.
    // 4294967297 is 2^32 + 1, so its low 32 bits are 1, and 4294967295 would read as -1 if the
    // colour came back signed.
    const WriteCase cases[] = {
        {"sprite_index", 2.5, 2},          {"sprite_index", 3.5, 4},         {"sprite_index", -2.5, -2},
        {"sprite_index", 2.5000000001, 2}, {"mask_index", 2.5000000001, 2},  {"path_endaction", 1.5, 2},
        {"timeline_index", 2.5000000001, 2}, {"image_blend", 255.5, 256},    {"score", 2.5, 2},
        {"score", 2.5000000001, 3},        {"score", -3.5, -4},              {"cursor_sprite", 0.5, 0},
        {"room_width", 640.5000001, 641},  {"view_wport", 2.5, 2},           {"view_hport", 2.5000000001, 3},
        {"background_index", 1.5, 2},
        // Cut to 32 bits; colours read back unsigned.
        {"score", 4294967297.0, 1},        {"background_color", 4294967295.0, 4294967295.0},
        {"image_blend", 16777215.0, 16777215.0},
    };
    ExpectReadBack(cases);
    // The cursor sprite is the runner's, not the instance's: left set, every
    // later room drawn in this process would draw it too.
    EXPECT_TRUE(Set("cursor_sprite", -1));
}

TEST_F(BuiltinVariablesTest, AlarmsAreIndexedZeroToElevenAndOtherIndicesAddressAlarmZero) {
    // Alarm values go through single precision first, so this is stored as 2 and not 3.
    EXPECT_TRUE(Set("alarm", 2.5000000001, 3));
    EXPECT_EQ(m_instance->alarm[3], 2);
    EXPECT_EQ(Get("alarm", 3), 2.0);
    EXPECT_TRUE(Set("alarm", 7, 11));
    EXPECT_EQ(m_instance->alarm[11], 7);
    // The written value changes with the index, 32 for 12 and 29 for -1 (the remainder keeps the
    // sign), so each of those passes must really reach alarm 0.
    for (int32_t index : {12, -1, kNoIndex}) {
        EXPECT_TRUE(Set("alarm", 30 + index % 5, index));
        EXPECT_EQ(m_instance->alarm[0], 30 + index % 5) << index;
        EXPECT_EQ(Get("alarm", index), m_instance->alarm[0]) << index;
    }
}

TEST_F(BuiltinVariablesTest, FlagsFollowTheRunnerRuleOrTheNonZeroRule) {
    // Both rules round to an integer first, so 0.5 becomes 0 and is false under either. They part
    // on negative values: -1 is false for room_persistent but true for visible, and -0.7 rounds to
    // -1 and makes persistent true.
    const WriteCase cases[] = {
        // Runner-wide rule: the rounded value must exceed 0.5.
        {"room_persistent", 0.6, 1}, {"room_persistent", 0.4, 0}, {"room_persistent", 0.5, 0},
        {"room_persistent", 1.5, 1}, {"room_persistent", -1, 0},  {"view_enabled", 2, 1},
        {"show_lives", 0.6, 1},      {"timeline_running", -1, 0}, {"timeline_loop", 0.7, 1},
        // Instance non-zero rule: -1 is true.
        {"visible", -1, 1},          {"visible", 0.4, 0},         {"solid", 0.6, 1},
        {"solid", 0.5, 0},           {"persistent", -0.7, 1},
    };
    ExpectReadBack(cases);
}

TEST_F(BuiltinVariablesTest, FloatFieldsStoreSinglePrecision) {
    for (const char* name : {"xprevious", "friction", "image_alpha", "image_speed", "path_scale", "timeline_speed"}) {
        EXPECT_TRUE(Set(name, 0.1));
        // 0.1 has no exact binary form. The single-precision field gives back the widened 0.1f,
        // which differs from the 0.1 written.
        EXPECT_EQ(Get(name), static_cast<double>(0.1f)) << name;
    }
    EXPECT_TRUE(Set("background_x", 0.1, 2));
    EXPECT_EQ(g_CurrentRoom.backgrounds[2].x, 0.1f);
    EXPECT_TRUE(Set("health", 0.1));
    EXPECT_EQ(g_Health, 0.1);  // stored unrounded
}

TEST_F(BuiltinVariablesTest, SlotRowsAddressSlotZeroOutsideZeroToSeven) {
    // Slot 0 and one other slot hold different numbers, so a read shows which slot it reached.
    // Indices 9 and -1 and a read without an index all land on slot 0.
    g_CurrentRoom.backgrounds[0].x = 11;
    g_CurrentRoom.backgrounds[5].x = 55;
    g_CurrentRoom.views[0].xview = 100;
    g_CurrentRoom.views[7].xview = 700;
    EXPECT_EQ(Get("background_x"), 11.0);
    EXPECT_EQ(Get("background_x", 5), 55.0);
    EXPECT_EQ(Get("view_xview", 9), 100.0);
    EXPECT_EQ(Get("view_xview", -1), 100.0);
    EXPECT_EQ(Get("view_xview", 7), 700.0);

    // Writes fall back in the same way as reads: index 8 is one past the last view and changes
    // view 0.
    EXPECT_TRUE(Set("view_wport", 320, 8));
    EXPECT_EQ(g_CurrentRoom.views[0].wport, 320);
    EXPECT_TRUE(Set("background_visible", 1, 3));
    EXPECT_EQ(g_CurrentRoom.backgrounds[3].visible, 1);
    EXPECT_EQ(Get("background_visible", 3), 1.0);
    EXPECT_EQ(Get("background_visible", 4), 0.0);
}

// Each row changes one coordinate and leaves the other as it was. The move marks the bounding box
// dirty, without which the bbox rows would go on giving the box of the old place.
TEST_F(BuiltinVariablesTest, XAndYMoveThroughSetPosition) {
    EXPECT_TRUE(Set("x", 5.5));
    EXPECT_EQ(m_instance->x, 5.5f);
    EXPECT_EQ(m_instance->y, 20.0f);
    EXPECT_EQ(m_instance->bbox_dirty, 1);
    // Cleared again, so that the write to y has to mark the box by itself.
    m_instance->bbox_dirty = 0;
    EXPECT_TRUE(Set("y", -3));
    EXPECT_EQ(m_instance->x, 5.5f);
    EXPECT_EQ(m_instance->y, -3.0f);
    EXPECT_EQ(m_instance->bbox_dirty, 1);
    EXPECT_EQ(Get("y"), -3.0);
}

TEST_F(BuiltinVariablesTest, ADepthChangeIsQueuedOnlyWhenTheDepthDiffers) {
    m_instance->depth = 10;
    // The same depth again: there is nothing to reorder, so nothing is queued.
    EXPECT_TRUE(Set("depth", 10));
    EXPECT_EQ(DepthChangeList.Count(), 0);
    EXPECT_TRUE(Set("depth", -5));
    EXPECT_EQ(m_instance->depth, -5.0f);
    ASSERT_EQ(DepthChangeList.Count(), 1);
    EXPECT_EQ(DepthChangeList.Get(0), m_instance.get());
    // The depth differs and is stored, but the instance is already waiting in the list and is not
    // queued twice.
    EXPECT_TRUE(Set("depth", 7));
    EXPECT_EQ(DepthChangeList.Count(), 1);
    EXPECT_EQ(Get("depth"), 7.0);
}

TEST_F(BuiltinVariablesTest, ImageSingleStartsOrStopsTheAnimation) {
    m_instance->image_index = 4;
    m_instance->image_speed = 0.5;
    // While the animation runs the row reads -1. Once image_speed is 0 it gives the frame on which
    // the instance stands.
    EXPECT_EQ(Get("image_single"), -1.0);
    m_instance->image_speed = 0;
    EXPECT_EQ(Get("image_single"), 4.0);

    // Writing -1 starts the animation at speed 1, not at the earlier 0.5, and keeps the frame.
    // Another value picks that frame and stops there.
    EXPECT_TRUE(Set("image_single", -1));
    EXPECT_EQ(m_instance->image_speed, 1.0f);
    EXPECT_EQ(m_instance->image_index, 4.0f);

    EXPECT_TRUE(Set("image_single", 2));
    EXPECT_EQ(m_instance->image_index, 2.0f);
    EXPECT_EQ(m_instance->image_speed, 0.0f);
}

TEST_F(BuiltinVariablesTest, MotionRowsKeepSpeedAndDirectionConsistent) {
    EXPECT_TRUE(Set("hspeed", 3));
    EXPECT_TRUE(Set("vspeed", -4));
    // The components 3 and -4 give a speed of 5. Since y grows downwards, a negative vspeed points
    // up, and the direction is the angle of (3, 4), about 53.13 degrees.
    EXPECT_NEAR(Get("speed"), 5.0, 1e-5);
    EXPECT_NEAR(Get("direction"), 53.130102, 1e-3);
    EXPECT_TRUE(Set("speed", 10));
    // Doubling the speed keeps the direction, so hspeed becomes 10 * 3 / 5.
    EXPECT_NEAR(Get("hspeed"), 6.0, 1e-4);
}

// The instance at (10, 20) with a 4 x 4 sprite whose origin is its top-left:
// its box is 10 .. 13 by 20 .. 23.
TEST_F(BuiltinVariablesTest, BoundingBoxIsRecomputedOnlyWhenDirty) {
    PlaceTestSprite({kMeasuredSprite, 1, 4, 4});
    m_instance->SetSpriteIndex(kMeasuredSprite);
    // SetSpriteIndex may have touched the flag, so it is set clean here before a false left edge
    // is planted.
    m_instance->bbox_dirty = 0;
    // A value the computation would not give, so reading 1 proves that the stored field was used
    // and 10 that it was recomputed.
    m_instance->bbox_left = 1;
    EXPECT_EQ(Get("bbox_left"), 1.0) << "a clean box is read as it is";
    m_instance->bbox_dirty = 1;
    EXPECT_EQ(Get("bbox_left"), 10.0);
    EXPECT_EQ(Get("bbox_bottom"), 23.0);
    EXPECT_EQ(m_instance->bbox_dirty, 0);
    m_instance->bbox_left = 4;
    EXPECT_EQ(Get("bbox_left"), 4.0) << "computed once: the box is clean again";
}

TEST_F(BuiltinVariablesTest, SpriteMeasuresAreScaledAndZeroWithoutASprite) {
    EXPECT_EQ(Get("sprite_width"), 0.0);
    CSprite* sprite = PlaceTestSprite({kMeasuredSprite, 1, 251, 100});
    sprite->xorigin = 125;
    sprite->yorigin = 50;
    m_instance->sprite_index = kMeasuredSprite;
    // The measures are the sprite's own times the scale, with its sign kept: 251 * 0.5 = 125.5 and
    // 100 * -2 = -200, and for the origin 125 * 0.5 = 62.5 and 50 * -2 = -100.
    m_instance->image_xscale = 0.5;
    m_instance->image_yscale = -2;
    EXPECT_EQ(Get("sprite_width"), 125.5);
    EXPECT_EQ(Get("sprite_height"), -200.0);
    EXPECT_EQ(Get("sprite_xoffset"), 62.5);
    EXPECT_EQ(Get("sprite_yoffset"), -100.0);
    // An index at which no sprite was placed reads as 0, the same as having no sprite.
    m_instance->sprite_index = kMeasuredSprite + 1;
    EXPECT_EQ(Get("sprite_height"), 0.0);
}

TEST_F(BuiltinVariablesTest, PhysicsRowsFailToReadWithoutABody) {
    // A starting value that would change if the failing getter wrote to its output.
    ScopedValue out(7.0);
    EXPECT_FALSE(Variable_GetOnInstance(m_instance.get(), Id("phy_rotation"), kNoIndex, out.get()));
    EXPECT_EQ(out->real, 7.0);  // untouched
    EXPECT_FALSE(Variable_GetOnInstance(m_instance.get(), Id("phy_mass"), kNoIndex, out.get()));
    // Unlike the reads, a write without a body still reports success.
    EXPECT_TRUE(Set("phy_rotation", 90));
}

TEST_F(BuiltinVariablesTest, RoomSpeedRefusesValuesOfZeroOrLess) {
    g_CurrentRoom.speed = 60;
    // The check comes after rounding: 0.4 becomes 0 and is refused, and the old speed stays. 30.4
    // below becomes 30 and is accepted.
    EXPECT_FALSE(Set("room_speed", 0.4));
    EXPECT_EQ(g_CurrentRoom.speed, 60);
    ASSERT_NE(Code_Error_LastText(), nullptr);
    EXPECT_NE(std::string(Code_Error_LastText()).find("Trying to set the room speed to a value <= 0."),
              std::string::npos);
    EXPECT_TRUE(Set("room_speed", 30.4));
    EXPECT_EQ(Get("room_speed"), 30.0);
}

// Five empty rooms in the order 3, 1, 4, 0, 2; room 2 is entered.
TEST_F(BuiltinVariablesTest, RoomIsChangedThroughTheRoomRequest) {
    EXPECT_EQ(Get("room"), -1.0);  // no room yet
    Room_Reset();
    for (int32_t room = 0; room < 5; ++room) ASSERT_EQ(Room_Add(), room);
    // The first and last rooms follow this order and not the room numbers, so room_first is 3 and
    // room_last is 2.
    const int32_t order[] = {3, 1, 4, 0, 2};
    ASSERT_TRUE(Room_LoadOrder(order));
    EnterRoom(2, true);
    EXPECT_EQ(Get("room"), 2.0);
    EXPECT_EQ(Get("room_first"), 3.0);
    EXPECT_EQ(Get("room_last"), 2.0);
    // The tie rounds to the even 4. The write sets the requested room in New_Room and leaves the
    // running one alone.
    EXPECT_TRUE(Set("room", 4.5));
    EXPECT_EQ(New_Room, 4);
    EXPECT_EQ(Get("room"), 2.0);  // the change waits for the end of the frame
}

TEST_F(BuiltinVariablesTest, TheArgumentRowReadsOnlyProvidedArguments) {
    CapturingConsole console(g_ErrorConsole);
    g_ScriptArguments[0] = TaggedValue_Real(5);
    TaggedValue_SetString(&g_ScriptArguments[1], "two");
    // The count decides what may be read. With two arguments the indices 0 and 1 are valid, and 2
    // is the first to be reported.
    ScriptArguments_SetCount(2);
    EXPECT_EQ(Get("argument", 0), 5.0);
    EXPECT_EQ(Get("argument_count"), 2.0);

    ScopedValue out(1.0);
    EXPECT_FALSE(Variable_GetOnInstance(m_instance.get(), Id("argument"), 2, out.get()));
    // The failed read replaces the 1 in the output with undefined, whereas a failing physics read
    // leaves its output alone.
    EXPECT_EQ(out->Kind(), KIND_UNDEFINED);
    // A fatal report: the game is aborted at the end of the frame.
    EXPECT_TRUE(Code_Aborting);
    EXPECT_EQ(New_Room, kNewRoomAbort);
    ASSERT_NE(Code_Error_LastText(), nullptr);
    EXPECT_NE(std::string(Code_Error_LastText()).find("illegal access of argument, argument is not provided to script"),
              std::string::npos);

    // Writes beyond the slots go to slot 0.
    EXPECT_TRUE(Set("argument", 9, 20));
    EXPECT_EQ(g_ScriptArguments[0].real, 9.0);
}

TEST_F(BuiltinVariablesTest, NumberedArgumentsIndexIntoArraysPassedAsArguments) {
    // Writing through an index turns the argument slot itself into an array and stores the value
    // at element 2.
    EXPECT_TRUE(Set("argument3", 6, 2));
    ASSERT_EQ(g_ScriptArguments[3].Kind(), KIND_ARRAY);
    EXPECT_EQ(Get("argument3", 2), 6.0);
    EXPECT_TRUE(SetText("argument15", "last"));
    EXPECT_EQ(GetText("argument15"), "last");
    // Releases the array and the text and leaves both slots undefined, so that a later call cannot
    // see old arguments.
    VM_FreeArgumentSlots();
    EXPECT_EQ(g_ScriptArguments[3].Kind(), KIND_UNDEFINED);
    EXPECT_EQ(g_ScriptArguments[15].Kind(), KIND_UNDEFINED);
}

TEST_F(BuiltinVariablesTest, InstanceIdReadsThePositionsOfTheActiveChain) {
    CRoom room;
    Run_Room = &room;
    EXPECT_EQ(Get("instance_count"), 0.0);
    // With an empty chain no position is valid. The same -4 answers a position past the end and a
    // read without an index.
    EXPECT_EQ(Get("instance_id", 0), -4.0);
    CLiveInstance a(0, 0, 100010, 0, false);
    CLiveInstance b(0, 0, 100011, 0, false);
    // The chain is ordered by depth, so b comes before a although it is inserted later: position 0
    // gives 100011.
    b.depth = -1;
    b.marked = 1;  // every instance of the chain counts
    room.active.Insert(&a);
    room.active.Insert(&b);
    EXPECT_EQ(Get("instance_count"), 2.0);
    EXPECT_EQ(Get("instance_id", 0), 100011.0);
    EXPECT_EQ(Get("instance_id", 1), 100010.0);
    EXPECT_EQ(Get("instance_id", 2), -4.0);
    EXPECT_EQ(Get("instance_id"), -4.0);
    // Both instances are destroyed before the room, as they were declared after it. Taking them
    // out first keeps the chain from pointing at dead objects.
    room.active.Remove(&a);
    room.active.Remove(&b);
}

TEST_F(BuiltinVariablesTest, TransitionKindIsAlwaysPutBackToZero) {
    CapturingConsole console(g_NormalConsole);
    // The write reports success, but the setter logs its message and stores 0.
    EXPECT_TRUE(Set("transition_kind", 3));
    EXPECT_EQ(Get("transition_kind"), 0.0);
    EXPECT_EQ(
        console.text,
        "BUG: Room transitions don't function well - setting to 0 - look at Variable_BuiltIn SV_TransitionKind() .\n");
    EXPECT_TRUE(Set("transition_steps", 5));
    EXPECT_EQ(Get("transition_steps"), 0.0);
}

TEST_F(BuiltinVariablesTest, CaptionsAndShowFlagsOfTheGameInformation) {
    EXPECT_EQ(GetText("caption_score"), "Score: ");
    EXPECT_TRUE(SetText("caption_lives", "Vidas: "));
    EXPECT_EQ(GetText("caption_lives"), "Vidas: ");
    // A value that is not a string clears the caption.
    EXPECT_TRUE(Set("caption_lives", 12));
    // The cleared caption is a null text, which GetText tells apart from an empty one.
    EXPECT_EQ(GetText("caption_lives"), "<null>");

    EXPECT_FALSE(g_CaptionShowsGameInfo);
    // Writing show_lives leaves g_CaptionShowsGameInfo as it was. Writing show_score sets it, even
    // though the value written is 0.
    EXPECT_TRUE(Set("show_lives", 1));
    EXPECT_FALSE(g_CaptionShowsGameInfo);
    EXPECT_TRUE(Set("show_score", 0));
    EXPECT_TRUE(g_CaptionShowsGameInfo);
    EXPECT_EQ(Get("show_score"), 0.0);
}

TEST_F(BuiltinVariablesTest, RoomCaptionIsACopyOfTheText) {
    EXPECT_EQ(GetText("room_caption"), "<null>");
    EXPECT_TRUE(SetText("room_caption", "a long caption text"));
    // Remembers the block's address, so that the shorter text can be shown to go into the same
    // memory.
    char* block = g_CurrentRoom.caption;
    EXPECT_TRUE(SetText("room_caption", "short"));
    EXPECT_EQ(g_CurrentRoom.caption, block);  // the block is reused
    EXPECT_EQ(GetText("room_caption"), "short");
    // A value of string kind whose text is null. It takes the caption back to a null pointer
    // instead of storing an empty text.
    ScopedValue nullText(static_cast<const char*>(nullptr));
    EXPECT_TRUE(Variable_SetOnInstance(m_instance.get(), Id("room_caption"), kNoIndex, nullText.get()));
    EXPECT_EQ(g_CurrentRoom.caption, nullptr);
}

TEST_F(BuiltinVariablesTest, ErrorOccurredIsSetFromOneHalfWithoutRounding) {
    // Exactly one half counts as true here, whereas room_persistent rounds 0.5 to 0 and reads it
    // as false.
    EXPECT_TRUE(Set("error_occurred", 0.5));
    EXPECT_TRUE(Code_Error_Occurred());
    EXPECT_EQ(Get("error_occurred"), 1.0);
    EXPECT_TRUE(Set("error_occurred", 0.49));
    EXPECT_FALSE(Code_Error_Occurred());
    EXPECT_TRUE(SetText("error_last", "boom"));
    EXPECT_EQ(GetText("error_last"), "boom");
}

// No room runs: the mouse's room position is its window position.
TEST_F(BuiltinVariablesTest, InputRowsReadAndWriteTheInputState) {
    Input_ResetState();
    EXPECT_EQ(Get("mouse_x"), 0.0);
    EXPECT_EQ(GetText("keyboard_lastchar"), "");
    // The position is merely pending until Input_Update takes it over, so the mouse rows are read
    // after that call.
    Window_SetPendingMouse(321, 45);
    Input_Update();
    EXPECT_EQ(Get("mouse_x"), 321.0);
    EXPECT_EQ(Get("mouse_y"), 45.0);
    EXPECT_TRUE(Set("keyboard_lastkey", -1));
    EXPECT_EQ(Input_GetLastKey(), -1);
    EXPECT_EQ(Get("keyboard_lastkey"), -1.0);
    EXPECT_TRUE(Set("keyboard_key", 65));
    EXPECT_EQ(Input_GetCurrentKey(), 65);
    EXPECT_TRUE(Set("mouse_button", 2));
    EXPECT_EQ(Input_GetMouseButton(0), 2);
    EXPECT_EQ(Get("mouse_button"), 2.0);
    EXPECT_TRUE(SetText("keyboard_string", "typed"));
    EXPECT_EQ(GetText("keyboard_string"), "typed");

    // The last character is kept as a code point and read back as UTF-8, so 0xE9 becomes the two
    // bytes C3 A9.
    Input_SetLastChar(0xE9);  // é
    EXPECT_EQ(GetText("keyboard_lastchar"), "\xC3\xA9");
    // The row holds a single character: the first of the text is taken and the rest dropped.
    EXPECT_TRUE(SetText("keyboard_lastchar", "Zed"));
    EXPECT_EQ(Input_GetLastChar(), 'Z');
    ScopedValue nullText(static_cast<const char*>(nullptr));
    // A null text has no first character. The write is accepted and Z stays in place.
    EXPECT_TRUE(Variable_SetOnInstance(m_instance.get(), Id("keyboard_lastchar"), kNoIndex, nullText.get()));
    EXPECT_EQ(Input_GetLastChar(), 'Z');
}

TEST_F(BuiltinVariablesTest, RunnerStateRowsReadTheirRecords) {
    // The fields hold four different numbers, so a row reading the wrong field would show.
    g_EventContext = EventContext{12, ev_other, 5, 2};
    EXPECT_EQ(Get("event_object"), 12.0);
    EXPECT_EQ(Get("event_type"), 7.0);
    EXPECT_EQ(Get("event_number"), 5.0);
    EXPECT_EQ(Get("event_action"), 2.0);

    FrameStats_Reset();
    // One frame of 16000 microseconds gives 1000000 / 16000 = 62.5 frames per second.
    FrameStats_EndFrame(16000);
    Surface_SetApplicationSurface(3);
    // The row gives the levels as a set of bits, 2 + 4 + 8 = 14, and not the highest level.
    g_GraphicsVariables.multisampleLevels = 2 | 4 | 8;
    g_AsyncLoad = 17;
    EXPECT_EQ(Get("fps_real"), 62.5);
    FrameStats_Reset();
    EXPECT_EQ(Get("application_surface"), 3.0);
    Surface_SetApplicationSurface(kNoApplicationSurface);
    EXPECT_EQ(Get("application_surface"), static_cast<double>(kNoApplicationSurface)) << "none made yet";
    EXPECT_EQ(Get("display_aa"), 14.0);
    EXPECT_EQ(Get("async_load"), 17.0);
    EXPECT_EQ(Get("webgl_enabled"), 1.0);
    EXPECT_EQ(Get("secure_mode"), 0.0);

    g_GameHeaderInfo.firstByte = 0x02;
    EXPECT_EQ(Get("debug_mode"), 1.0);
    // Differs from the byte before in its lowest bit alone, and that bit turns debug_mode off.
    g_GameHeaderInfo.firstByte = 0x03;
    EXPECT_EQ(Get("debug_mode"), 0.0);
    g_GameHeaderInfo = GameHeaderInfo{};
}

TEST_F(BuiltinVariablesTest, PointerAndUndefinedRowsGiveTheirKinds) {
    // Starts as a text and is used again for each row, so each getter has to replace the kind left
    // by the one before.
    ScopedValue out("text");
    ASSERT_TRUE(Variable_GetOnInstance(m_instance.get(), Id("pointer_invalid"), kNoIndex, out.get()));
    EXPECT_EQ(out->Kind(), KIND_POINTER);
    EXPECT_EQ(reinterpret_cast<intptr_t>(out->ptr), -1);
    ASSERT_TRUE(Variable_GetOnInstance(m_instance.get(), Id("pointer_null"), kNoIndex, out.get()));
    EXPECT_EQ(out->Kind(), KIND_POINTER);
    EXPECT_EQ(out->ptr, nullptr);
    ASSERT_TRUE(Variable_GetOnInstance(m_instance.get(), Id("undefined"), kNoIndex, out.get()));
    EXPECT_EQ(out->Kind(), KIND_UNDEFINED);
    ASSERT_TRUE(Variable_GetOnInstance(m_instance.get(), Id("game_guid"), kNoIndex, out.get()));
    EXPECT_EQ(out->Kind(), KIND_STRING);
    // A row of string kind can still have no text, so code reading it has to check the pointer.
    EXPECT_EQ(out->str, nullptr);
}

// The date rows as read within one second, and the moment they were read in.
struct DateRead {
    // Taken just before the rows were read. The expected fields are computed from this moment, not
    // from a later look at the clock.
    std::time_t moment;
    double year, month, day, weekday, hour, minute, second;
};

// Local time three hours behind UTC until destroyed.
class ThreeHoursWestOfUtc {
public:
    // Keeps the old TZ as a copy, because the text getenv returned may be overwritten by setenv.
    // In a TZ value the number counts hours west of UTC, so a plain 3 means three hours behind.
    ThreeHoursWestOfUtc() {
        if (const char* old = std::getenv("TZ")) m_old = old;
        setenv("TZ", "XST3", 1);
        // localtime_r need not look at TZ by itself, so the change is made known here and again
        // after the old value is back.
        tzset();
    }
    ~ThreeHoursWestOfUtc() {
        if (m_old) setenv("TZ", m_old->c_str(), 1);
        else unsetenv("TZ");
        tzset();
    }
    // A copy would put the old zone back a second time, perhaps while another zone is in force.
    ThreeHoursWestOfUtc(const ThreeHoursWestOfUtc&) = delete;
    ThreeHoursWestOfUtc& operator=(const ThreeHoursWestOfUtc&) = delete;

private:
    // Empty when TZ was not set at all, which differs from being set to an empty text. In that
    // case the destructor removes the variable.
    std::optional<std::string> m_old;
};

// The current_ rows follow the date built-ins' timezone setting.
TEST_F(BuiltinVariablesTest, DateRowsReadTheBrokenDownTimeOfTheTimezoneSetting) {
    const ThreeHoursWestOfUtc zone;  // local time differs from UTC whatever the machine's zone
    for (const bool utc : {true, false}) {
        Date_SetUtc(utc);
        DateRead read{};
        // The seven rows are read one after another, so the second may tick over between two of
        // them. The set is kept if the clock shows the same second before and after, and read
        // again otherwise, up to three times.
        for (int attempt = 0; attempt < 3; ++attempt) {
            const std::time_t before = std::time(nullptr);
            read = DateRead{before,          Get("current_year"),   Get("current_month"),  Get("current_day"),
                            Get("current_weekday"), Get("current_hour"), Get("current_minute"),
                            Get("current_second")};
            if (std::time(nullptr) == before) break;
        }
        std::tm expected{};
        if (utc) gmtime_r(&read.moment, &expected);
        else localtime_r(&read.moment, &expected);
        // The tm fields count years from 1900 and months from 0, while the rows give the calendar
        // numbers. The weekday is passed on as it is, with 0 for Sunday.
        EXPECT_EQ(read.year, expected.tm_year + 1900) << utc;
        EXPECT_EQ(read.month, expected.tm_mon + 1) << utc;
        EXPECT_EQ(read.day, expected.tm_mday) << utc;
        EXPECT_EQ(read.weekday, expected.tm_wday) << utc;
        EXPECT_EQ(read.hour, expected.tm_hour) << utc;
        EXPECT_EQ(read.minute, expected.tm_min) << utc;
        EXPECT_EQ(read.second, expected.tm_sec) << utc;
    }
}

TEST_F(BuiltinVariablesTest, ProgramDirectoryIsTheExecutableFolderWithoutItsSeparator) {
    struct Case {
        const char* path;
        const char* folder;
    };
    // The length stops before the last separator of either kind and before a repeated one, so
    // "/opt//trv2" gives the 4 characters of "/opt". A bare file name has no folder and gives 0.
    const Case cases[] = {{"/opt/game/trv2", "/opt/game"}, {"C:\\Games\\run.exe", "C:\\Games"}, {"trv2", ""},
                          {"/opt//trv2", "/opt"}};
    for (const Case& c : cases)
        EXPECT_EQ(std::string(c.path, Variable_BuiltIn_ProgramFolderLength(c.path)), c.folder) << c.path;

    // The running program is this test's executable.
    const std::string executable = GetExecutablePath();
    ASSERT_FALSE(executable.empty());
    EXPECT_EQ(GetText("program_directory"), executable.substr(0, executable.rfind('/')));
}

struct WorkingDirectoryCase {
    const char* gamePath;
    const char* directory;
    // Whether the framed pwd line is expected on the console. It is missing for a path without a
    // folder.
    bool logged;
};

TEST_F(BuiltinVariablesTest, WorkingDirectoryIsTheGameFileFolderKeptWithItsSeparator) {
    // A forward slash wins over a backslash that comes later: the second path is cut after "sub/"
    // and loses "x\\" as well. The backslash counts when the path has no forward slash. The
    // separator stays on the end, unlike in program_directory.
    const WorkingDirectoryCase cases[] = {
        {"/home/ana/games/trv2", "/home/ana/games/", true},
        {"C:\\Games\\sub/x\\data.win", "C:\\Games\\sub/", true},
        {"C:\\Games\\data.win", "C:\\Games\\", true},
        {"data.win", "", false},
    };
    for (const WorkingDirectoryCase& c : cases) {
        // Made anew for each case, so the text compared below holds the output of one call.
        CapturingConsole console(g_NormalConsole);
        // Without this the directory of the case before would stay, since Init does nothing once
        // one is set.
        Variable_BuiltIn_FreeWorkingDirectory();
        Variable_BuiltIn_InitWorkingDirectory(c.gamePath);
        EXPECT_EQ(GetText("working_directory"), c.directory) << c.gamePath;
        const std::string rule = "#########################################################################\n";
        const std::string expectedLog =
            c.logged ? rule + "####!!!!$$$$$$ pwd - " + c.directory + "\n" + rule : std::string();
        EXPECT_EQ(console.text, expectedLog) << c.gamePath;
    }
    // Set once: a later call changes nothing.
    Variable_BuiltIn_InitWorkingDirectory("/elsewhere/game");
    // The last case left an empty directory, and even that counts as set.
    EXPECT_EQ(GetText("working_directory"), "");
}

}  // namespace
