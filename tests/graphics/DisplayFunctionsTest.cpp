// The display and window built-ins: their rows, conversions and checks.
#include "DisplayTestSupport.h"

#include "code/ErrorState.h"
#include "code/RuntimeError.h"
#include "graphics/DrawSwitches.h"
#include "graphics/GraphicsFunctions.h"
#include "support/BuiltinCallByName.h"
#include "support/CapturingConsole.h"

namespace {

// Runs the built-ins by name on top of the display fixture. Every test gets a freshly filled
// function table and known switch values, so ids and defaults do not depend on which tests ran
// before.
class DisplayFunctionsTest : public DisplayTest {
protected:
    void SetUp() override {
        DisplayTest::SetUp();
        // The table has to be empty before the graphics rows go in: the row test expects the first
        // id to be 0 and a fixed total.
        Code_Function_FreeTable();
        InitGraphicsFunctions();
        Code_Error_ResetState();
        // With dialogs off, the tests read a rejected argument's message from the captured console
        // text.
        Code_ShowErrorDialogs = false;
        g_DrawEventEnabled = true;
        g_VectorAntiAliasingLevel = 0.0f;
    }
    void TearDown() override {
        // The result may still own a string or an array from the last call, so it is released
        // before the fixture below it is taken down.
        TaggedValue_Release(&result);
        Code_Function_FreeTable();
        Code_Error_ResetState();
        Code_ShowErrorDialogs = true;
        g_DrawEventEnabled = true;
        DisplayTest::TearDown();
    }

    // Sets the result to -99 before the call, so a built-in that writes nothing can be told from
    // one that answers 0 or 1. The old value is released first because it may hold a string or an
    // array. The return value reads the real member, so it suits numeric answers; tests that
    // expect a string or an array call CallBuiltinByName themselves and check the kind.
    double Call(const char* name, std::initializer_list<CallArg> args) {
        TaggedValue_Release(&result);
        result = TaggedValue_Real(-99);
        CallBuiltinByName(name, args, result);
        return result.real;
    }

    CTaggedValue result = TaggedValue_Real(0);
    CapturingConsole errors{g_ErrorConsole};
};

TEST_F(DisplayFunctionsTest, RowsAreRegisteredInTheirOrderWithTheirCounts) {
    const struct {
        const char* name;
        int32_t count;
    } rows[] = {{"display_get_width", 0},     {"display_get_height", 0},     {"display_get_colordepth", 0},
                {"display_get_frequency", 0}, {"display_get_orientation", 0}, {"display_set_size", 2},
                {"display_set_colordepth", 1}, {"display_set_frequency", 1}, {"display_set_all", 4},
                {"display_test_all", 4},      {"display_reset", 2},          {"display_mouse_get_x", 0},
                {"display_mouse_get_y", 0},   {"display_mouse_set", 2},      {"draw_enable_drawevent", 1},
                {"window_set_visible", 1}};
    // Starting from -1 makes the first row's id 0, and each later row must follow the one before
    // without a gap. Inserting or moving a built-in within this run shifts the ids and fails here.
    int32_t previous = -1;
    for (const auto& row : rows) {
        int32_t id = -1;
        ASSERT_TRUE(Code_Function_Lookup(row.name, &id)) << row.name;
        EXPECT_EQ(id, previous + 1) << row.name;
        EXPECT_EQ(Code_Function_ArgCount(id), row.count) << row.name;
        previous = id;
    }
    int32_t last = -1;
    ASSERT_TRUE(Code_Function_Lookup("draw_get_swf_aa_level", &last));
    EXPECT_EQ(last, Code_Function_Count() - 1) << "the vector-sprite settings come last";
    EXPECT_EQ(Code_Function_Count(), 282) << "the graphics area's own groups and the world's, which the wiring installed";
}

TEST_F(DisplayFunctionsTest, DisplayResetAsksForTheNextFrameReset) {
    Call("display_reset", {4, 1});
    EXPECT_EQ(Display_State().multisample, 4u);
    EXPECT_TRUE(Display_State().vsync);
    EXPECT_EQ(g_ResizeCountdown, 1);
    // 3.9 truncates to 3, which is no valid level and so gives 0. Rounding would give 4, a valid
    // level, so this value tells the two conversions apart.
    Call("display_reset", {3.9, 0.7});
    EXPECT_EQ(Display_State().multisample, 0u) << "3 is no level";
    EXPECT_FALSE(Display_State().vsync) << "0.7 truncates to 0";
}

TEST_F(DisplayFunctionsTest, VectorSpriteLevelIsClampedAndItsSwitchesCheckTheirArgument) {
    // The level is held between 0 and 1: 1.5 is stored as 1 and -2 as 0.
    Call("draw_set_swf_aa_level", {1.5});
    EXPECT_EQ(Call("draw_get_swf_aa_level", {}), 1.0);
    Call("draw_set_swf_aa_level", {-2});
    EXPECT_EQ(Call("draw_get_swf_aa_level", {}), 0.0);
    // A text argument is reported and the switch keeps the true that SetUp gave it.
    Call("draw_enable_drawevent", {"yes"});
    EXPECT_NE(errors.text.find("Illegal argument type"), std::string::npos) << errors.text;
    EXPECT_TRUE(g_DrawEventEnabled);
    // The switch turns at one half: 0.49 is off, 0.5 is on. This differs from the vsync argument
    // of display_reset, where 0.7 still means off.
    Call("draw_enable_drawevent", {0.49});
    EXPECT_FALSE(g_DrawEventEnabled);
    Call("draw_enable_drawevent", {0.5});
    EXPECT_TRUE(g_DrawEventEnabled);
}

TEST_F(DisplayFunctionsTest, WindowColourIsReadUnsigned) {
    Call("window_set_colour", {0xFFFFFF});
    EXPECT_EQ(Call("window_get_color", {}), 16777215.0);
}

TEST_F(DisplayFunctionsTest, CaptionTakesOnlyTexts) {
    ASSERT_TRUE(Open(320, 200));
    Call("window_set_caption", {"Ciudad"});
    EXPECT_EQ(system.title, "Ciudad");
    // A number is reported instead of being turned into text, and the caption set before stays, as
    // the query below shows.
    Call("window_set_caption", {5});
    EXPECT_NE(errors.text.find("Illegal argument type, expected a string"), std::string::npos);
    // The caption comes back as a string, so the call goes past the Call helper, whose return
    // value is a real.
    TaggedValue_Release(&result);
    result = TaggedValue_Real(0);
    CallBuiltinByName("window_get_caption", {}, result);
    ASSERT_EQ(result.Kind(), KIND_STRING);
    EXPECT_STREQ(result.str, "Ciudad");
}

TEST_F(DisplayFunctionsTest, VisibleRectsGiveEightRealsPerMonitor) {
    // The two monitors meet at x = 1920 and the queried rectangle, 100 to 2000 across, reaches
    // over both, so each contributes a group of cells.
    system.monitors = {ScreenRect{0, 0, 1920, 1040}, ScreenRect{1920, 0, 3200, 1024}};
    TaggedValue_Release(&result);
    CallBuiltinByName("window_get_visible_rects", {100, 100, 2000, 500}, result);
    ASSERT_EQ(result.Kind(), KIND_ARRAY);
    ASSERT_EQ(result.arr->rowCount, 1);
    ASSERT_EQ(result.arr->rows[0].length, 16);
    const CArrayRow& cells = result.arr->rows[0];
    // Each group of eight is the part of the rectangle on that monitor, then the monitor's own
    // rectangle, both as left, top, right, bottom. The first part ends at 1920, where its monitor
    // does; the second runs from 1920 to 2000.
    const double expected[16] = {100, 100, 1920, 500, 0, 0, 1920, 1040, 1920, 100, 2000, 500, 1920, 0, 3200, 1024};
    for (int i = 0; i < 16; ++i) EXPECT_EQ(ArrayRow_Cell(cells, i).real, expected[i]) << i;
}

TEST_F(DisplayFunctionsTest, DisplayQueriesReadTheDesktop) {
    system.screenWidth = 1280;
    system.screenHeight = 1024;
    system.desktop = DeviceDisplayMode{1280, 1024, 75, 32};
    EXPECT_EQ(Call("display_get_width", {}), 1280.0);
    EXPECT_EQ(Call("display_get_height", {}), 1024.0);
    EXPECT_EQ(Call("display_get_frequency", {}), 75.0);
    EXPECT_EQ(Call("display_get_colordepth", {}), 32.0);
    EXPECT_EQ(Call("display_get_orientation", {}), 0.0);
    EXPECT_EQ(Call("display_test_all", {1024, 768, 60, 32}), 0.0) << "the scripted desktop changes no mode";
}

TEST_F(DisplayFunctionsTest, MouseSetMovesTheCursorOnlyWithTheFocus) {
    // 10.5 lies halfway between two integers and goes to the even one, 10; rounding halves up
    // would give 11.
    Call("display_mouse_set", {10.5, 20});
    EXPECT_EQ(system.mouseX, 10) << "ties to even";
    EXPECT_EQ(system.mouseY, 20);
    // With the shared focus flag at 0 the request for 300, 300 is dropped, while reading the
    // position still works and gives the old 20.
    g_SharedSection.focus = 0;
    Call("display_mouse_set", {300, 300});
    EXPECT_EQ(system.mouseX, 10);
    EXPECT_EQ(Call("display_mouse_get_y", {}), 20.0);
}

TEST_F(DisplayFunctionsTest, WindowSettingsThisPlatformIgnoresAnswerFixedValues) {
    EXPECT_EQ(Call("window_get_visible", {}), 1.0);
    EXPECT_EQ(Call("window_get_showborder", {}), 0.0);
    EXPECT_EQ(Call("window_get_stayontop", {}), 0.0);
    // The -99 is what Call put in the result before the call, so it shows that the setter wrote no
    // answer.
    EXPECT_EQ(Call("window_set_sizeable", {1}), -99.0) << "a setter leaves the result as it was";
}

// Both operations work in place on four-byte pixels, given a width and a row count. They need no
// display, so this test stands outside the fixture.
TEST(PixelOperations, OpaqueAndSwapTouchEveryPixelAndNothingForNoRows) {
    uint8_t pixels[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    // A row count of 0 must leave the buffer alone even though the width is 2: the fourth byte is
    // still 4 and the first still 1.
    Pixels_SetOpaque(pixels, 2, 0);
    Pixels_SwapRedBlue(pixels, 2, 0);
    EXPECT_EQ(pixels[3], 4);
    EXPECT_EQ(pixels[0], 1);
    Pixels_SetOpaque(pixels, 2, 1);
    Pixels_SwapRedBlue(pixels, 2, 1);
    // Per pixel, the first and third bytes trade places and the fourth becomes 255: 1, 2, 3, 4
    // turns into 3, 2, 1, 255, and the second pixel follows the same pattern.
    const uint8_t expected[8] = {3, 2, 1, 255, 7, 6, 5, 255};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(pixels[i], expected[i]) << i;
}

}  // namespace
