// The window's service built-ins over a scripted window system.
#include "DisplayTestSupport.h"

#include "code/ErrorState.h"
#include "graphics/WindowServiceFunctions.h"
#include "support/BuiltinCallByName.h"

namespace {

// Each test begins with an emptied function table into which only the window service rows are
// registered, and that is why the first test can expect ids counting up from 0. Teardown releases
// the shared result value and empties the table again before the display fixture closes down.
class WindowServiceFunctionsTest : public DisplayTest {
protected:
    void SetUp() override {
        DisplayTest::SetUp();
        Code_Function_FreeTable();
        RegisterWindowServiceFunctions();
    }
    void TearDown() override {
        TaggedValue_Release(&result);
        Code_Function_FreeTable();
        DisplayTest::TearDown();
    }
    // Starts at -1, a value that no test here expects, so an expected 0.0 cannot come from a call
    // that left the result untouched.
    CTaggedValue result = TaggedValue_Real(-1);
};

TEST_F(WindowServiceFunctionsTest, RowsComeInTheirOrder) {
    const char* names[] = {"window_handle",      "window_device",     "set_program_priority", "set_application_title",
                           "clipboard_has_text", "clipboard_set_text", "clipboard_get_text"};
    for (int32_t i = 0; i < 7; ++i) {
        int32_t id = -1;
        ASSERT_TRUE(Code_Function_Lookup(names[i], &id)) << names[i];
        EXPECT_EQ(id, i) << names[i];
    }
}

TEST_F(WindowServiceFunctionsTest, ClipboardSetsNonEmptyTextOnly) {
    CallBuiltinByName("clipboard_has_text", {}, result);
    EXPECT_EQ(result.real, 0.0);
    CallBuiltinByName("clipboard_set_text", {""}, result);
    EXPECT_TRUE(system.clipboard.empty());
    CallBuiltinByName("clipboard_set_text", {"récord"}, result);
    // Setting the clipboard returns 0 even though the text was stored; success shows only through
    // the two reads that follow.
    EXPECT_EQ(result.real, 0.0);
    CallBuiltinByName("clipboard_has_text", {}, result);
    EXPECT_EQ(result.real, 1.0);
    CallBuiltinByName("clipboard_get_text", {}, result);
    ASSERT_EQ(result.Kind(), KIND_STRING);
    EXPECT_STREQ(result.str, "récord");
}

TEST_F(WindowServiceFunctionsTest, ApplicationTitleLeavesTheKeptCaption) {
    ASSERT_TRUE(Open(320, 200));
    Window_SetCaption("kept");
    CallBuiltinByName("set_application_title", {"shown"}, result);
    EXPECT_EQ(system.title, "shown");
    // The built-in changes the title in the window system alone, so the caption kept by the window
    // still reads "kept" while the system shows "shown".
    EXPECT_STREQ(Window_GetCaption(), "kept");
    CallBuiltinByName("set_application_title", {7}, result);
    EXPECT_EQ(system.title, "shown") << "a number is not a title";
}

TEST_F(WindowServiceFunctionsTest, HandlesArePointers) {
    ASSERT_TRUE(Open(320, 200));
    CallBuiltinByName("window_handle", {}, result);
    EXPECT_EQ(result.Kind(), KIND_POINTER);
    EXPECT_NE(result.ptr, nullptr);
    CallBuiltinByName("window_device", {}, result);
    EXPECT_EQ(result.Kind(), KIND_POINTER);
    // The script receives the very device pointer that the display state holds, not a copy or a
    // wrapper around it.
    EXPECT_EQ(result.ptr, static_cast<void*>(Display_State().device));
}

TEST(ProgramPriority, LevelsNeverAskForARealTimeClass) {
    const struct {
        int priority;
        // Higher priorities give lower nice values, down to -15 for priority 3. Priorities outside
        // -3 to 3 are not clamped to the nearest level: 4 and -9 both fall back to 0.
        int nice;
    } cases[] = {{-3, 19}, {-2, 10}, {-1, 5}, {0, 0}, {1, -5}, {2, -10}, {3, -15}, {4, 0}, {-9, 0}};
    for (const auto& c : cases) EXPECT_EQ(ProgramPriority_NiceValue(c.priority), c.nice) << c.priority;
}

}  // namespace
