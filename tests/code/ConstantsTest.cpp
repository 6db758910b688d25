/*
 * Checks the table of named constants: the order and values of its built-in entries, the ways to
 * find a name, and how definitions given as text get in. Lookup searches the table alone, ignores
 * case and answers a pointer to the stored value; Resolve asks the resource names first, respects
 * case and writes a copy into the caller's value. In both, the newest matching entry wins. The
 * table and the object, sprite and room lists are shared by the whole process, so the fixture
 * empties them between tests, and each test registers what it needs before it queries.
 */
#include "code/Constants.h"
#include "code/internal/ServiceConstants.h"
#include "support/CapturingConsole.h"
#include "core/TaggedValue.h"
#include "resources/Sprite.h"
#include "world/ObjectType.h"
#include "world/RoomList.h"
#include "world/Room.h"

#include "gtest/gtest.h"

#include <cmath>
#include <numbers>
#include <string>

namespace {

class ConstantsTest : public ::testing::Test {
protected:
    // The table starts out empty, without the built-ins, so a test that defines its own constants
    // finds the first one at index 0. The object map must be set up before AddObject can insert
    // into it.
    void SetUp() override {
        Code_Constant_FreeAll();
        Object_InitMap();
    }
    void TearDown() override {
        Code_Constant_FreeAll();
        Object_FreeAll();
        Sprite_FreeAll();
        Room_Reset();
    }

    // The index given here is the number that Resolve answers for the name. The object is not
    // deleted by the test; it stays in the map until TearDown empties that.
    static void AddObject(int32_t index, const char* name) {
        auto* object = new CObjectType(index);
        object->SetName(name);
        ASSERT_TRUE(Object_Insert(object));
    }

    static double Resolved(const char* name) {
        // Starts at -99, which no test expects, so a Resolve that claims success without writing
        // the value is noticed.
        CTaggedValue out = TaggedValue_Real(-99);
        EXPECT_TRUE(Code_Constant_Resolve(name, &out)) << name;
        EXPECT_EQ(out.Kind(), KIND_REAL) << name;
        const double value = out.real;
        TaggedValue_Release(&out);
        return value;
    }

    static double LookedUp(const char* name) {
        const CTaggedValue* value = Code_Constant_Lookup(name);
        EXPECT_NE(value, nullptr) << name;
        // A missing name gives NaN, which equals nothing, so the caller's comparison fails too
        // instead of the test reading through a null pointer.
        return value != nullptr ? value->real : std::nan("");
    }
};

TEST_F(ConstantsTest, RegistersTheBuiltinsInOrderThenTheServiceConstants) {
    Code_Constant_RegisterAll();
    EXPECT_EQ(Code_Constant_BuiltinCount(), 414);
    EXPECT_EQ(Code_Constant_Count(), 414 + ServiceConstants_Count());
    EXPECT_EQ(ServiceConstants_Count(), 82);

    // The entries sit at the edges of the groups: 413 is the last built-in, 414 the first service
    // constant and 414 + 81 = 495 the last one. Index 496 is past the end and has no name.
    const struct {
        int32_t index;
        const char* name;
        double value;
    } landmarks[] = {
        {0, "self", -1},
        {5, "local", -7},
        {6, "true", 1},
        {15, "c_aqua", 16776960},
        {33, "c_orange", 4235519},
        {34, "bm_normal", 0},
        {412, "timezone_local", 0},
        {413, "timezone_utc", 1},
        {414, "os_unknown", -1},
        {414 + 81, "fb_login_forcing_safari", 5},
    };
    for (const auto& landmark : landmarks) {
        SCOPED_TRACE(landmark.name);
        EXPECT_STREQ(Code_Constant_NameAt(landmark.index), landmark.name);
        ASSERT_NE(Code_Constant_ValueAt(landmark.index), nullptr);
        EXPECT_EQ(Code_Constant_ValueAt(landmark.index)->Kind(), KIND_REAL);
        EXPECT_EQ(Code_Constant_ValueAt(landmark.index)->real, landmark.value);
    }
    EXPECT_EQ(Code_Constant_NameAt(414 + 82), nullptr);
}

TEST_F(ConstantsTest, BuiltinValuesAcrossTheFamilies) {
    Code_Constant_RegisterAll();
    const struct {
        const char* name;
        double value;
    } cases[] = {
        {"noone", -4},
        {"global", -5},
        {"c_white", 16777215},
        {"c_red", 255},
        {"bm_inv_dest_colour", 10},
        {"bm_src_alpha_sat", 11},
        {"vk_left", 37},
        {"vk_f12", 123},
        {"vk_ralt", 165},
        {"gp_axisrv", 32788},
        {"ev_step", 3},
        {"ev_alarm", 2},
        {"ev_mouse_wheel_down", 61},
        {"ev_close_button", 30},
        {"ev_gui", 64},
        {"cr_size_all", -22},
        {"phy_joint_angle", 8},
        {"phy_joint_motor_speed", 7},
        {"ugc_query_RankedByTextSearch", 11},
        {"ugc_match_ControllerBindings", 11},
        {"os_llvm_winphone", 65543},
        {"device_tablet", 2},
        {"achievement_challenge_launched", 1011},
        {"asset_timeline", 8},
        {"ds_type_priority", 6},
    };
    for (const auto& c : cases) EXPECT_EQ(Resolved(c.name), c.value) << c.name;
}

TEST_F(ConstantsTest, AliasesShareTheirValuesAndPiIsSinglePrecision) {
    Code_Constant_RegisterAll();
    EXPECT_EQ(LookedUp("c_ltgray"), LookedUp("c_silver"));
    EXPECT_EQ(LookedUp("c_silver"), 12632256);
    EXPECT_EQ(LookedUp("vk_enter"), 13);
    EXPECT_EQ(LookedUp("vk_return"), 13);
    EXPECT_EQ(LookedUp("pi"), 3.1415927410125732);
    // The constant is pi rounded to a float and widened again, which differs from the double from
    // the eighth significant digit on: 3.14159274 against 3.14159265.
    EXPECT_EQ(LookedUp("pi"), static_cast<double>(static_cast<float>(std::numbers::pi)));
    EXPECT_NE(LookedUp("pi"), std::numbers::pi);
}

TEST_F(ConstantsTest, LookupIgnoresCaseAndResolveDoesNot) {
    Code_Constant_RegisterAll();
    EXPECT_EQ(LookedUp("VK_LEFT"), 37);
    // A longer name that merely starts with a known one is no match.
    EXPECT_EQ(Code_Constant_Lookup("vk_lefty"), nullptr);

    CTaggedValue out = TaggedValue_Real(5);
    EXPECT_FALSE(Code_Constant_Resolve("VK_LEFT", &out));
    EXPECT_EQ(out.Kind(), KIND_REAL);
    // A failed Resolve still writes the value: the 5 it held is replaced by the real 0.
    EXPECT_EQ(out.real, 0);
    EXPECT_EQ(Resolved("vk_left"), 37);
}

TEST_F(ConstantsTest, NewerEntriesShadowOlderOnes) {
    Code_Constant_RegisterAll();
    // The text "12" is not evaluated and the new entry holds 0, so the change from 255 to 0 shows
    // that the newer entry is found first.
    ASSERT_TRUE(Code_Constant_DefineFromText("c_red", "12"));
    EXPECT_EQ(Resolved("c_red"), 0);
    EXPECT_EQ(LookedUp("C_RED"), 0);

    Code_Constant_AddReal("C_Red", 77);
    // The newest entry is spelled "C_Red". Lookup ignores case and finds its 77, while Resolve
    // needs the exact spelling, passes over it and stops at the "c_red" entry holding 0.
    EXPECT_EQ(LookedUp("c_red"), 77);
    EXPECT_EQ(Resolved("c_red"), 0);
}

TEST_F(ConstantsTest, ResourceNamesComeBeforeConstants) {
    Code_Constant_RegisterAll();
    AddObject(6, "c_red");
    EXPECT_EQ(Resolved("c_red"), 6);
    // Lookup does not ask the resources, so it still answers the built-in value while Resolve
    // answers the object's index.
    EXPECT_EQ(LookedUp("c_red"), 255);

    // Rooms 0 .. 2 made at run time, and room 3 named as the object.
    Room_Reset();
    // Rooms made at run time take the indices 0, 1 and 2 and get generated names such as
    // "__newroom2", so index 3 is free for the named room.
    for (int32_t room = 0; room < 3; ++room) ASSERT_EQ(Room_Add(), room);
    auto* named = new CRoomData();
    named->CreateEmptyDefinition();
    Room_InsertAt(3, named, VM_CopyString("c_red"));
    EXPECT_EQ(Resolved("c_red"), 6);  // objects are asked first
    EXPECT_EQ(Resolved("__newroom2"), 2);
    auto* sprite = new CSprite();
    sprite->frameCount = 1;
    // The sprite takes the generated name of room 2. The answer then changes from 2 to 9, which
    // shows which of the two kinds is asked first.
    Sprite_SetSlot(9, sprite, "__newroom2");
    EXPECT_EQ(Resolved("__newroom2"), 9);  // sprites before rooms

    CTaggedValue out = TaggedValue_Real(1);
    EXPECT_FALSE(Code_Constant_Resolve("obj_missing", &out));
    EXPECT_EQ(out.real, 0);
}

// The runner wires a resolver for every kind of resource it keeps.
TEST_F(ConstantsTest, EveryResourceKindHasItsResolverInstalled) {
    for (int32_t kind = 0; kind < kResourceNameKindCount; ++kind)
        EXPECT_TRUE(Code_Constant_HasResolver(static_cast<ResourceNameKind>(kind))) << kind;
    // The kind just past the last valid one must be answered with false and not be used as an
    // index.
    EXPECT_FALSE(Code_Constant_HasResolver(static_cast<ResourceNameKind>(kResourceNameKindCount)));
}

TEST_F(ConstantsTest, ValuesAreCopiedInAndOut) {
    CTaggedValue text{};
    text.kind = KIND_UNDEFINED;
    TaggedValue_SetString(&text, "hello");
    Code_Constant_Add("greeting", &text);
    // The source changes after it was added. The table has to keep "hello", so it cannot be
    // sharing the text with the caller.
    TaggedValue_SetString(&text, "changed");

    CTaggedValue out = TaggedValue_Real(0);
    // The target already holds a string, so Resolve has to replace existing content and not just
    // fill an empty value.
    TaggedValue_SetString(&out, "old content");
    ASSERT_TRUE(Code_Constant_Resolve("greeting", &out));
    ASSERT_EQ(out.Kind(), KIND_STRING);
    EXPECT_STREQ(out.str, "hello");
    EXPECT_NE(out.str, Code_Constant_Lookup("greeting")->str);

    // A value taken from the table itself survives the table's growth.
    for (int i = 0; i < 40; ++i) Code_Constant_Add("echo", Code_Constant_Lookup("greeting"));
    EXPECT_STREQ(Code_Constant_Lookup("echo")->str, "hello");

    Code_Constant_Add(nullptr, &text);
    // An entry without a name is still stored and counted, and a search has to step over it. The
    // lookup below asks for "changed", which is that entry's value and not its name, so nothing is
    // found.
    EXPECT_EQ(Code_Constant_NameAt(Code_Constant_Count() - 1), nullptr);
    EXPECT_EQ(Code_Constant_Lookup("changed"), nullptr);
    TaggedValue_Release(&text);
    TaggedValue_Release(&out);
}

// A valid name starts with an ASCII letter or an underscore and goes on with letters, digits or
// underscores. Letters outside ASCII are refused, as the UTF-8 bytes C3 A9 show, and so are the
// empty and the null name.
TEST_F(ConstantsTest, NameValidity) {
    const struct {
        const char* name;
        bool valid;
    } cases[] = {
        {"_a1", true},          {"a", true},    {"_", true},   {"Z9_z", true},   {"c_red", true},
        {"1abc", false},        {"a-b", false}, {"", false},   {nullptr, false}, {"a b", false},
        {"caf\xC3\xA9", false}, {"a.b", false}, {"$x", false},
    };
    for (const auto& c : cases) EXPECT_EQ(Code_Constant_IsValidName(c.name), c.valid) << (c.name ? c.name : "(null)");
}

TEST_F(ConstantsTest, DefineFromTextTrimsTheNameAndRefusesInvalidOnes) {
    CapturingConsole console(g_ErrorConsole);
    EXPECT_TRUE(Code_Constant_DefineFromText("  \tMAX_LIVES \r\n", "5"));
    EXPECT_STREQ(Code_Constant_NameAt(0), "MAX_LIVES");
    EXPECT_EQ(Code_Constant_ValueAt(0)->real, 0);  // value texts are not evaluated
    EXPECT_EQ(console.text, "");

    EXPECT_FALSE(Code_Constant_DefineFromText(" 2fast ", "1"));
    // The name is shown trimmed. Both spaces after it belong to the message, as the same gap after
    // "bad-name" in the next test shows.
    EXPECT_EQ(console.text, "Constant name 2fast  is not valid.\n");
    EXPECT_EQ(Code_Constant_Count(), 1);
}

TEST_F(ConstantsTest, PrepareStopsAtTheFirstInvalidName) {
    CapturingConsole console(g_ErrorConsole);
    const GameConstantText good[] = {{"SPEED", "4"}, {"GRAVITY", "0.5"}};
    EXPECT_TRUE(Code_Constant_Prepare(good));
    EXPECT_EQ(Code_Constant_Count(), 2);

    const GameConstantText bad[] = {{"FIRST", "1"}, {"bad-name", "2"}, {"NEVER", "3"}};
    EXPECT_FALSE(Code_Constant_Prepare(bad));
    // Definitions add to the table and are not undone on failure: the two good entries and FIRST
    // remain, which makes 3, and NEVER is not reached because the pass stops at the bad name.
    EXPECT_EQ(Code_Constant_Count(), 3);
    EXPECT_NE(Code_Constant_Lookup("FIRST"), nullptr);
    EXPECT_EQ(Code_Constant_Lookup("NEVER"), nullptr);
    EXPECT_EQ(console.text, "Constant name bad-name  is not valid.\n");
}

TEST_F(ConstantsTest, FreeAllEmptiesTheTable) {
    Code_Constant_RegisterAll();
    Code_Constant_FreeAll();
    EXPECT_EQ(Code_Constant_Count(), 0);
    // After the free a lookup must find an empty table and answer null, even for a name that was
    // registered before.
    EXPECT_EQ(Code_Constant_Lookup("self"), nullptr);
}

}  // namespace
