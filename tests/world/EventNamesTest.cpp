/*
 * Checks the text that event type and sub-event numbers turn into: a long description, a short
 * name, and the per-kind names for keys, mouse, other, async and step events. Collision texts
 * contain the name of the other object, so those tests run on a fixture that fills the object map
 * first and empties it afterwards. The per-kind name functions take just a number and are tested
 * without the map.
 */
#include "world/EventNames.h"
#include "world/ObjectType.h"

#include "gtest/gtest.h"

#include <string>

namespace {

struct EventCase {
    int32_t type;
    // Its meaning depends on the type: an alarm number, a key code, or for collisions the index of
    // the other object.
    int32_t sub;
    const char* description;
    const char* shortName;
};

class EventNamesTest : public ::testing::Test {
protected:
    void SetUp() override {
        Object_InitMap();
        // Index 4 is what the collision row with sub 4 looks up; no object 9 is inserted, so that
        // row yields "<undefined>".
        auto* wall = new CObjectType(4);
        wall->SetName("obj_wall");
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs without
        // the wall object.
        ASSERT_TRUE(Object_Insert(wall));
    }
    void TearDown() override { Object_FreeAll(); }
};

TEST_F(EventNamesTest, DescriptionsAndShortNamesOfEveryEventType) {
    // The expected texts are exact, down to the leading space in " Step Event", the bare sub
    // number after it, and the same prefix on collisions. Subs of ev_other switch from "Other
    // Event: " to "Async Event: " somewhere above 59 and no later than 62.
    const EventCase cases[] = {
        {ev_create, 0, "Create Event", "Create"},
        {ev_destroy, 0, "Destroy Event", "Destroy"},
        {ev_alarm, 11, "Alarm Event for alarm 11", "Alarm 11"},
        {ev_step, 0, " Step Event0", "Step"},
        {ev_step, 1, " Step Event1", "BeginStep"},
        {ev_step, 2, " Step Event2", "EndStep"},
        {ev_collision, 4, " Step Eventobj_wall", "obj_wall"},
        {ev_collision, 9, " Step Event<undefined>", "<undefined>"},
        {ev_keyboard, 65, "Keyboard Event for A-key Key", "A-key"},
        {ev_keyboard, 37, "Keyboard Event for <Left> Key", "<Left>"},
        {ev_mouse, 4, "Mouse Event for Left Pressed", "Left Pressed"},
        {ev_mouse, 59, "Mouse Event for <unknown>", "<unknown>"},
        {ev_other, 10, "Other Event: User Defined 0", "User Defined 0"},
        {ev_other, 59, "Other Event: <unknown>", "<unknown>"},
        {ev_other, 62, "Async Event: HTTP", "HTTP"},
        {ev_other, 64, "Async Event: <unknown>", "<unknown>"},
        {ev_other, 75, "Async Event: System Event", "System Event"},
        {ev_draw, 0, "Draw Event", "Draw"},
        {ev_keypress, 112, "Key Press Event for F1 Key", "press F1"},
        {ev_keyrelease, 32, "Key Release Event for <Space> Key", "release <Space>"},
        {ev_trigger, 0, "<Unknown Event>", "<Unknown Event>"},
        {-1, 0, "<Unknown Event>", "<Unknown Event>"},
        {kTimeLineEventType, 3, "<Unknown Event>", "<Unknown Event>"},
    };
    for (const EventCase& c : cases) {
        // All rows share the same two checks, so the trace tells which pair failed.
        SCOPED_TRACE(testing::Message() << "event (" << c.type << ", " << c.sub << ")");
        EXPECT_STREQ(Event_Describe(c.type, c.sub), c.description);
        EXPECT_STREQ(Event_ShortName(c.type, c.sub), c.shortName);
    }
}

TEST(EventKeyNames, NamedFormattedAndUnknownKeys) {
    // Codes next to the ranges pin their edges: 47 and 58 around the digits, 64 and 91 around the
    // letters, 124 after F12. 108 is a gap inside the keypad codes.
    const struct {
        int32_t code;
        const char* name;
    } cases[] = {
        {0, "<no key>"},   {1, "<any key>"},   {8, "<Backspace>"},     {13, "<Enter>"},   {17, "<Ctrl>"},
        {33, "<Page Up>"}, {46, "<Delete>"},   {48, "0-key"},          {55, "7-key"},     {57, "9-key"},
        {65, "A-key"},     {90, "Z-key"},      {96, "Keypad-0"},       {105, "Keypad-9"}, {106, "Keypad *"},
        {107, "Keypad +"}, {108, "<unknown>"}, {109, "Keypad -"},      {110, "Keypad ."}, {111, "Keypad /"},
        {112, "F1"},       {123, "F12"},       {124, "<unknown>"},     {47, "<unknown>"}, {58, "<unknown>"},
        {64, "<unknown>"}, {91, "<unknown>"},  {97 + 32, "<unknown>"}, {-1, "<unknown>"}, {160, "<unknown>"},
    };
    for (const auto& c : cases) EXPECT_STREQ(Event_KeyName(c.code), c.name) << "key " << c.code;
}

TEST(EventSubNames, MouseOtherAsyncAndStepTables) {
    EXPECT_STREQ(Event_MouseName(0), "Left Button");
    EXPECT_STREQ(Event_MouseName(12), "<unknown>");
    EXPECT_STREQ(Event_MouseName(20), "<unknown>");
    EXPECT_STREQ(Event_MouseName(21), "Joystick 1 Button 1");
    EXPECT_STREQ(Event_MouseName(43), "Joystick 2 Button 8");
    EXPECT_STREQ(Event_MouseName(58), "Glob Middle Released");
    EXPECT_STREQ(Event_MouseName(61), "Mouse Wheel Down");
    EXPECT_STREQ(Event_MouseName(62), "<unknown>");

    // User events start at 10, so 25 gives 25 - 10 = 15, the last one.
    EXPECT_STREQ(Event_OtherName(25), "User Defined 15");
    EXPECT_STREQ(Event_OtherName(26), "<unknown>");
    EXPECT_STREQ(Event_OtherName(30), "Close Button");
    EXPECT_STREQ(Event_OtherName(47), "Outside View 7");
    EXPECT_STREQ(Event_OtherName(50), "Boundary View 0");
    EXPECT_STREQ(Event_OtherName(58), "Animation Update");
    EXPECT_STREQ(Event_OtherName(59), "<unknown>");

    EXPECT_STREQ(Event_AsyncName(59), "<unknown>");
    EXPECT_STREQ(Event_AsyncName(63), "Dialog");
    EXPECT_STREQ(Event_AsyncName(66), "<unknown>");
    EXPECT_STREQ(Event_AsyncName(72), "Save-Load");
    EXPECT_STREQ(Event_AsyncName(76), "<unknown>");

    // Kinds without a prefix give an empty string, not null.
    EXPECT_STREQ(Event_StepKindName(0), "");
    EXPECT_STREQ(Event_StepKindName(1), "Begin");
    EXPECT_STREQ(Event_StepKindName(2), "End");
    EXPECT_STREQ(Event_StepKindName(3), "");
}

TEST_F(EventNamesTest, LongObjectNameIsCutToTheSharedBuffer) {
    const std::string longName(700, 'n');
    auto* big = new CObjectType(5);
    big->SetName(longName.c_str());
    ASSERT_TRUE(Object_Insert(big));
    const std::string description = Event_Describe(ev_collision, 5);
    // The prefix has 11 characters, so the full text would be 711 long; 500 of the 700 letters
    // remain after the cut.
    EXPECT_EQ(description.size(), 511u);
    // Searching backwards from position 0 can match only at the start, so this tests for the
    // prefix.
    EXPECT_EQ(description.rfind(" Step Event", 0), 0u);
}

}  // namespace
