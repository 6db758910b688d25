// The action libraries' initialisation code: run once in slot order, empty
// slots skipped, a compile error shown as fatal, texts freed at shutdown.
#include "code/ScriptTestSupport.h"
#include "load/LibraryInitCode.h"

#include <string>

namespace {

// Each test fills numbered slots shared through the library routines, runs them, and reads the
// outcome from the captured output or the error state.
class LibraryInitCodeTest : public ScriptRunTest {
protected:
    void TearDown() override {
        // Also runs after a test that has already freed the slots, so freeing none must work.
        Library_FreeInitCode();
        ScriptRunTest::TearDown();
    }
};

TEST_F(LibraryInitCodeTest, RunsEverySlotInOrderUnderItsLibraryName) {
    Library_SetInitCode(0, "show_debug_message(\"first\");");
    Library_SetInitCode(2, "show_debug_message(\"third\");");
    Library_SetInitCode(3, "");
    g_ScriptOutput.clear();
    Library_RunInitCode();
    EXPECT_EQ(g_ScriptOutput, "first\nthird\n");
    // Slot 1 was never set and slot 3 holds an empty text; both count, since the highest slot is
    // 3.
    EXPECT_EQ(Library_InitCodeCount(), 4);
    Library_FreeInitCode();
    EXPECT_EQ(Library_InitCodeCount(), 0);
    g_ScriptOutput.clear();
    Library_RunInitCode();
    EXPECT_EQ(g_ScriptOutput, "");
}

TEST_F(LibraryInitCodeTest, ACompileErrorIsShownAsFatal) {
    Library_SetInitCode(0, "a = ;");
    Library_RunInitCode();
    ASSERT_NE(Code_Error_LastText(), nullptr);
    const std::string shown = Code_Error_LastText();
    // Searching backwards from position 0 can match only at the start, so this checks the prefix.
    EXPECT_EQ(shown.rfind("COMPILATION ERROR in library initialization code\n", 0), 0u) << shown;
    EXPECT_NE(shown.find("Unexpected symbol in expression."), std::string::npos) << shown;
    EXPECT_TRUE(Code_Aborting);
}

}  // namespace
