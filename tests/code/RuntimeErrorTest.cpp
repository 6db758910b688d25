/*
 * Checks how run-time errors and compile errors are worded, where they are written and shown, and
 * whether they abort the game or end the process. The fixture puts a recording hook in place of
 * process exit and can install a fake form, so the tests run on past errors that would otherwise
 * block or exit. A test raises an error, then reads the captured console, the kept last text, the
 * form's records and the globals for abort, quit request and next room. Because those globals are
 * shared by the whole process, the fixture resets them before and after each test, and a test that
 * raises several errors resets part of them in between.
 */
#include "code/Code.h"
#include "code/RuntimeError.h"
#include "code/internal/VMInstructions.h"
#include "code/VariableNames.h"
#include "core/ProcessExit.h"
#include "support/CapturingConsole.h"
#include "world/EventContext.h"
#include "world/GameQuit.h"
#include "world/ObjectType.h"
#include "world/Room.h"
#include "world/VariableAccess.h"

#include "gtest/gtest.h"

#include <string>
#include <vector>

namespace {

const std::string kHashRule(92, '#');
const std::string kDashRule(92, '-');
constexpr int32_t kPlayerObject = 3;

// VM errors ask the process to exit. With RecordExit as the hook the call returns instead, so a
// test can check both the status and the state left behind.
std::vector<int> g_exitStatuses;
void RecordExit(int status) { g_exitStatuses.push_back(status); }

// A stand-in for the window layer's error form.
struct FakeForm {
    // Given back by the fake form's show callback: 0 lets the game continue, 1 aborts it.
    int32_t answer = 0;
    std::vector<std::string> texts;
    std::vector<bool> mayContinue;
    int prepareCalls = 0;
    int clearInputCalls = 0;
};
// The callbacks below take no user data, so they find the running test's form through this
// pointer. It is valid only between SetUp and TearDown.
FakeForm* g_form = nullptr;

const ErrorPresentation kFakePresentation = {
    [] { ++g_form->prepareCalls; },
    [](const char* text, bool mayContinue) {
        // Stores a copy, so the checks do not depend on how long the caller keeps its text buffer.
        g_form->texts.emplace_back(text);
        g_form->mayContinue.push_back(mayContinue);
        return g_form->answer;
    },
    [] { ++g_form->clearInputCalls; },
};

// The frame around each full report. The console shows it after "ERROR!!! :: " and with one more
// line break, while the kept last text holds just this.
std::string ReportText(const std::string& header) { return kHashRule + "\n" + header + "\n" + kHashRule + "\n"; }

class RuntimeErrorTest : public ::testing::Test {
protected:
    // The order of the context fields matters to the expected headers: object, event type, event
    // number, zero-based action. The default is therefore action 1 of the player's Create Event.
    // If the insertion fails, the assertion leaves SetUp before g_form is set; gtest then skips
    // the test body but still runs TearDown.
    void SetUp() override {
        Code_Error_ResetState();
        Code_Error_SetPresentation(nullptr);
        Process_SetExitHook(&RecordExit);
        g_exitStatuses.clear();
        New_Room = kNewRoomNone;
        Game_ClearQuitRequest();
        Game_SetHasGameToReturnTo(false);
        g_EventContext = EventContext{kPlayerObject, ev_create, 0, 0};
        Variable_InitGlobals();
        Object_InitMap();
        auto* player = new CObjectType(kPlayerObject);
        player->SetName("obj_player");
        ASSERT_TRUE(Object_Insert(player));
        g_form = &m_form;
    }

    // Takes the presentation away before clearing g_form, since its callbacks dereference that
    // pointer.
    void TearDown() override {
        Code_Error_SetPresentation(nullptr);
        Process_SetExitHook(nullptr);
        Code_Error_ResetState();
        Game_ClearQuitRequest();
        Game_SetHasGameToReturnTo(false);
        New_Room = kNewRoomNone;
        g_EventContext = EventContext{};
        Object_FreeAll();
        Variable_InitGlobals();
        g_form = nullptr;
    }

    void UseFakeForm(int32_t answer) {
        m_form.answer = answer;
        Code_Error_SetPresentation(&kFakePresentation);
    }

    FakeForm m_form;
    // Keeps reports that a test does not read off the test output.
    CapturingConsole m_quietErrors{g_ErrorConsole};
};

TEST_F(RuntimeErrorTest, NonFatalErrorInCreateEventWritesTheWholeReport) {
    Code_ShowErrorDialogs = false;
    CapturingConsole console(g_ErrorConsole);

    Code_Error_Report("Trying to draw non-existing sprite.", false);

    const std::string report = kHashRule +
                               "\n"
                               "ERROR in\n"
                               "action number 1\n"
                               "of Create Event\n"
                               "for object obj_player:\n"
                               "\n"
                               "\n"
                               "Trying to draw non-existing sprite.\n" +
                               kHashRule + "\n";
    EXPECT_EQ(console.text, "ERROR!!! :: " + report + "\n");
    EXPECT_TRUE(Code_Error_Occurred());
    ASSERT_NE(Code_Error_LastText(), nullptr);
    EXPECT_EQ(std::string(Code_Error_LastText()), report);
    EXPECT_FALSE(Code_Aborting);
    EXPECT_EQ(New_Room, kNewRoomNone);
    EXPECT_FALSE(Game_QuitRequested());
    EXPECT_TRUE(g_exitStatuses.empty());
}

// Traces the context into the header: {player, ev_alarm, 4, 2} gives "action number 3", the stored
// action plus one, and "alarm 4". Object 77 was never inserted, so its name reads <undefined>.
// With kTimeLineEventType the first field is a time line rather than an object and the third is
// the step, printed without a space as "step25".
TEST_F(RuntimeErrorTest, HeaderNamesTheEventTheObjectOrTheTimeLine) {
    Code_ShowErrorDialogs = false;
    const struct {
        EventContext context;
        bool fatal;
        const char* header;
    } cases[] = {
        {{kPlayerObject, ev_alarm, 4, 2},
         false,
         "ERROR in\naction number 3\nof Alarm Event for alarm 4\nfor object obj_player:\n\n\nmsg"},
        {{kPlayerObject, ev_keypress, 112, 0},
         true,
         "FATAL ERROR in\naction number 1\nof Key Press Event for F1 Key\nfor object obj_player:\n\n\nmsg"},
        {{77, ev_draw, 0, 0}, false, "ERROR in\naction number 1\nof Draw Event\nfor object <undefined>:\n\n\nmsg"},
        {{2, kTimeLineEventType, 25, 1},
         false,
         "ERROR in\naction number 2\nat time step25\nof time line <undefined>:\n\n\nmsg"},
        {{2, kTimeLineEventType, 0, 0},
         true,
         "FATAL ERROR in\naction number 1\nat time step0\nof time line <undefined>:\n\n\nmsg"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.header);
        // A fatal case leaves an abort in force, and reports made during an abort are dropped, so
        // without this reset the next case would print nothing. Dialogs are switched off again
        // after it for the same reason as at the top: the reset covers that setting too.
        Code_Error_ResetState();
        Code_ShowErrorDialogs = false;
        g_EventContext = c.context;
        CapturingConsole console(g_ErrorConsole);
        Code_Error_Report("msg", c.fatal);
        EXPECT_EQ(console.text, "ERROR!!! :: " + ReportText(c.header) + "\n");
    }
}

// The shader header replaces the event header and reads FATAL ERROR even though the report is
// passed as non-fatal. The message also gets a line break of its own before the closing rule. The
// shader context is set after each reset so that it is in place when the report is made.
TEST_F(RuntimeErrorTest, ShaderErrorsNameTheStageAndTheShader) {
    Code_ShowErrorDialogs = false;
    g_EventContext = EventContext{kPlayerObject, -1, 0, 0};
    for (const bool fragment : {true, false}) {
        Code_Error_ResetState();
        Code_ShowErrorDialogs = false;
        Code_Error_SetShaderContext("shd_wave", fragment);
        CapturingConsole console(g_ErrorConsole);
        Code_Error_Report("syntax error", false);
        const std::string stage = fragment ? "Fragment" : "Vertex";
        EXPECT_EQ(console.text, "ERROR!!! :: " +
                                    ReportText("FATAL ERROR in " + stage +
                                               " Shader compilation\n\nShaderName: shd_wave\n\n\nsyntax error\n") +
                                    "\n");
    }
}

TEST_F(RuntimeErrorTest, NullMessageIsTheEmptyText) {
    Code_ShowErrorDialogs = false;
    CapturingConsole console(g_ErrorConsole);
    Code_Error_Report(nullptr, false);
    EXPECT_EQ(
        console.text,
        "ERROR!!! :: " + ReportText("ERROR in\naction number 1\nof Create Event\nfor object obj_player:\n\n\n") + "\n");
}

// The limit covers header and message together, but not the two rules around them. Here the header
// takes 66 characters, so 32767 - 66 = 32701 of the 40000 message characters remain.
TEST_F(RuntimeErrorTest, HeaderIsCutTo32767Characters) {
    Code_ShowErrorDialogs = false;
    const std::string header = "ERROR in\naction number 1\nof Create Event\nfor object obj_player:\n\n\n";
    const std::string message(40000, 'm');
    Code_Error_Report(message.c_str(), false);
    const std::string expectedHeader = header + message.substr(0, 32767 - header.size());
    EXPECT_EQ(std::string(Code_Error_LastText()), ReportText(expectedHeader));
}

// Were the message passed on as a format string, %s, %d and %n would read arguments that do not
// exist, and %n would write through one.
TEST_F(RuntimeErrorTest, MessageTextIsNeverUsedAsAFormat) {
    Code_ShowErrorDialogs = false;
    CapturingConsole console(g_ErrorConsole);
    Code_Error_Report("100% of %s and %d %n", false);
    EXPECT_NE(console.text.find("\n100% of %s and %d %n\n"), std::string::npos);
}

TEST_F(RuntimeErrorTest, FatalReportAbortsTheGameWithoutEndingTheProcess) {
    Code_ShowErrorDialogs = false;
    CapturingConsole console(g_ErrorConsole);
    Code_Error_Report("boom", true);

    // Searching backwards from position 0 can only match at the very start, so this is a prefix
    // test.
    EXPECT_EQ(console.text.rfind("ERROR!!! :: " + kHashRule + "\nFATAL ERROR in\n", 0), 0u);
    EXPECT_TRUE(Code_Aborting);
    EXPECT_EQ(New_Room, kNewRoomAbort);
    EXPECT_TRUE(Game_QuitRequested());
    EXPECT_TRUE(g_exitStatuses.empty());
}

// The first report aborts although the form answers 0, because it is fatal. After that both entry
// points, Report and Display, must leave the console, the last text and the form untouched.
TEST_F(RuntimeErrorTest, ReportsDuringAnAbortAreDropped) {
    UseFakeForm(0);
    CapturingConsole console(g_ErrorConsole);
    Code_Error_Report("first", true);
    const std::string afterFirst = console.text;
    const std::string firstReport = Code_Error_LastText();

    Code_Error_Report("second", false);
    Code_Error_Display("third", true);

    EXPECT_EQ(console.text, afterFirst);
    EXPECT_EQ(std::string(Code_Error_LastText()), firstReport);
    EXPECT_NE(firstReport.find("first"), std::string::npos);
    EXPECT_EQ(m_form.texts.size(), 1u);
}

TEST_F(RuntimeErrorTest, FormOffersContinueForNonFatalErrorsAndTheAnswerDecides) {
    UseFakeForm(0);
    Code_Error_Report("recoverable", false);
    ASSERT_EQ(m_form.mayContinue.size(), 1u);
    EXPECT_TRUE(m_form.mayContinue[0]);
    EXPECT_FALSE(Code_Aborting);
    EXPECT_EQ(New_Room, kNewRoomNone);
    EXPECT_EQ(m_form.clearInputCalls, 1);
    EXPECT_GE(m_form.prepareCalls, 1);

    // The same non-fatal kind of error now aborts, purely because the form answers 1.
    m_form.answer = 1;
    Code_Error_Report("user aborts", false);
    ASSERT_EQ(m_form.mayContinue.size(), 2u);
    EXPECT_TRUE(m_form.mayContinue[1]);
    EXPECT_TRUE(Code_Aborting);
    EXPECT_EQ(New_Room, kNewRoomAbort);
    EXPECT_TRUE(Game_QuitRequested());
}

TEST_F(RuntimeErrorTest, AbortingErrorsShowTheFormWithoutContinue) {
    UseFakeForm(0);
    Code_Error_Display("fatal text", true);
    ASSERT_EQ(m_form.mayContinue.size(), 1u);
    EXPECT_FALSE(m_form.mayContinue[0]);
    EXPECT_TRUE(Code_Aborting);

    // Needed because the first error aborted, and a second one would be dropped. New_Room is put
    // back by hand so that the last check sees a value set by the second error.
    Code_Error_ResetState();
    Code_EveryErrorFatal = true;
    New_Room = kNewRoomNone;
    Code_Error_Display("non-fatal text", false);
    ASSERT_EQ(m_form.mayContinue.size(), 2u);
    EXPECT_FALSE(m_form.mayContinue[1]);
    EXPECT_TRUE(Code_Aborting);
    EXPECT_EQ(New_Room, kNewRoomAbort);
}

// A "\r\n" and a lone "\n" each become one "\r\n", a tab becomes seven spaces, and the empty line
// before "last" disappears. The return value tells whether to abort, so answer 0 gives false and
// answer 1 gives true.
TEST_F(RuntimeErrorTest, FormTextUsesCrLfBreaksAndSevenSpaceTabs) {
    UseFakeForm(0);
    EXPECT_FALSE(Code_Error_ShowForm("line one\r\nline two\n\tx\n\nlast", true));
    ASSERT_EQ(m_form.texts.size(), 1u);
    EXPECT_EQ(m_form.texts[0], "\r\n" + std::string(43, '_') + "\r\nline one\r\nline two\r\n       x\r\nlast");

    m_form.answer = 1;
    EXPECT_TRUE(Code_Error_ShowForm("abort me", true));
}

// With no form to ask, the result is simply the opposite of mayContinue: an error that may
// continue does, and one that may not aborts. Display writes its text as given, without the rules
// and header that Report adds.
TEST_F(RuntimeErrorTest, WithoutAFormNothingBlocksAndOnlyAbortingErrorsAbort) {
    EXPECT_FALSE(Code_Error_ShowForm("text", true));
    EXPECT_TRUE(Code_Error_ShowForm("text", false));

    CapturingConsole console(g_ErrorConsole);
    Code_Error_Display("shown headless", false);
    EXPECT_EQ(console.text, "ERROR!!! :: shown headless\n");
    EXPECT_FALSE(Code_Aborting);
}

TEST_F(RuntimeErrorTest, DisplayOfNullTextFreesErrorLast) {
    Code_ShowErrorDialogs = false;
    Code_Error_Display("kept for now", false);
    ASSERT_NE(Code_Error_LastText(), nullptr);
    // Capturing starts after the first Display, so the text checked below comes from the null call
    // alone.
    CapturingConsole console(g_ErrorConsole);
    Code_Error_Display(nullptr, false);
    EXPECT_EQ(Code_Error_LastText(), nullptr);
    EXPECT_EQ(console.text, "ERROR!!! :: \n");
    EXPECT_TRUE(Code_Error_Occurred());
}

TEST_F(RuntimeErrorTest, ErrorLastReusesItsBlockAndAcceptsItsOwnText) {
    Code_Error_SetLastText("a rather long error text");
    const char* block = Code_Error_LastText();
    Code_Error_SetLastText("short");
    EXPECT_EQ(Code_Error_LastText(), block);
    EXPECT_STREQ(Code_Error_LastText(), "short");
    // The source lies inside the block being overwritten. Freeing the block first, or copying as
    // if the two ranges could not overlap, could spoil the text.
    Code_Error_SetLastText(Code_Error_LastText() + 2);
    EXPECT_STREQ(Code_Error_LastText(), "ort");
}

TEST_F(RuntimeErrorTest, GlobalVariablesAreDumpedOnlyWithErrorDialogs) {
    const int32_t id = Code_Variable_Add("lives_left");
    const CTaggedValue seven = TaggedValue_Real(7);
    Variable_SetGlobal(id, kNoIndex, &seven);
    const std::string dump = kDashRule + "\nGlobal Variables : \nlives_left(" + std::to_string(id) + ") = 7\n";

    UseFakeForm(0);
    {
        CapturingConsole console(g_ErrorConsole);
        Code_Error_Report("with dialogs", false);
        // Checks that the dump is the very end of the output, after the report.
        EXPECT_EQ(console.text.size() - dump.size(), console.text.rfind(dump));
    }
    Code_ShowErrorDialogs = false;
    {
        CapturingConsole console(g_ErrorConsole);
        Code_Error_Report("without dialogs", false);
        EXPECT_EQ(console.text.find("Global Variables"), std::string::npos);
    }
}

TEST_F(RuntimeErrorTest, VmErrorEndsTheProcessWithAFailureStatus) {
    Code_ShowErrorDialogs = false;
    CapturingConsole console(g_ErrorConsole);
    // The "%s" inside the argument must come out unchanged, which shows that the finished message
    // is not formatted a second time.
    VM_Error("bad value %d in %s", 42, "100%s");

    ASSERT_EQ(g_exitStatuses.size(), 1u);
    EXPECT_NE(g_exitStatuses[0], 0);
    EXPECT_EQ(g_exitStatuses[0], -1);
    EXPECT_NE(console.text.find("FATAL ERROR in\n"), std::string::npos);
    EXPECT_NE(console.text.find("\n\n\nbad value 42 in 100%s\n"), std::string::npos);
    EXPECT_EQ(New_Room, kNewRoomAbort);

    g_exitStatuses.clear();
    // Nothing but the recorded statuses is cleared, so this also shows that an abort already under
    // way does not keep a VM error from exiting. A null context is accepted.
    VM_ErrorInContext(nullptr, "%s", "interpreter error");
    ASSERT_EQ(g_exitStatuses.size(), 1u);
    EXPECT_EQ(g_exitStatuses[0], -1);
}

// The message is cut before it goes into the report: exactly 1023 characters stand between the
// header's blank lines and the closing rule, and no longer run occurs anywhere.
TEST_F(RuntimeErrorTest, VmErrorMessageIsCutTo1023Characters) {
    Code_ShowErrorDialogs = false;
    const std::string longText(3000, 'z');
    CapturingConsole console(g_ErrorConsole);
    VM_Error("%s", longText.c_str());
    const std::string report = Code_Error_LastText();
    EXPECT_NE(report.find("\n\n\n" + std::string(1023, 'z') + "\n" + kHashRule), std::string::npos);
    EXPECT_EQ(report.find(std::string(1024, 'z')), std::string::npos);
}

TEST_F(RuntimeErrorTest, WithAGameToReturnToTheGameEndsInstead) {
    Code_ShowErrorDialogs = false;
    Game_SetHasGameToReturnTo(true);
    CapturingConsole console(g_ErrorConsole);
    VM_Error("%s", "compiled code failed");
    EXPECT_TRUE(g_exitStatuses.empty());
    EXPECT_EQ(New_Room, kNewRoomEndGame);
    EXPECT_TRUE(Code_Aborting);

    // Cleared so that the second error has to set the end-of-game room itself, this time while the
    // game is already aborting.
    New_Room = kNewRoomNone;
    VM_ErrorInContext(nullptr, "%s", "interpreted code failed");
    EXPECT_TRUE(g_exitStatuses.empty());
    EXPECT_EQ(New_Room, kNewRoomEndGame);
}

// While errors are caught, nothing is reported, kept or aborted. The fake form would answer
// "abort", so a form shown by mistake would leave traces in several of the checks below.
TEST_F(RuntimeErrorTest, CaughtErrorsOnlySetTheFlag) {
    UseFakeForm(1);
    VM_CatchErrors = true;
    CapturingConsole console(g_ErrorConsole);

    VM_Error("%s", "watch failed");
    EXPECT_TRUE(Code_ErrorFlag);
    Code_ErrorFlag = false;
    VMBuffer code(40, nullptr, false);
    VM_Context context{};
    context.code = &code;
    context.position = 12;
    context.depth = 2;
    VM_ErrorInContext(&context, "%s", "watch failed in context");
    EXPECT_TRUE(Code_ErrorFlag);
    // The position moves from 12 to the buffer's size, which leaves no instruction to run, and the
    // stack depth drops from 2 to 0.
    EXPECT_EQ(context.position, 40) << "the interpreted code stops at once";
    EXPECT_EQ(context.depth, 0);

    EXPECT_EQ(console.text, "");
    EXPECT_TRUE(m_form.texts.empty());
    EXPECT_TRUE(g_exitStatuses.empty());
    EXPECT_FALSE(Code_Aborting);
    EXPECT_FALSE(Code_Error_Occurred());
    EXPECT_EQ(Code_Error_LastText(), nullptr);
    EXPECT_EQ(New_Room, kNewRoomNone);
}

struct CompileCase {
    const char* source;
    bool expression;
    // Zero-based offset into the whole source; the expected texts count lines and positions from
    // 1.
    int32_t position;
    const char* expected;
};

TEST_F(RuntimeErrorTest, CompileErrorsGiveLineAndPosition) {
    const CompileCase cases[] = {
        {"x = 1;", false, 0, "Error in code at line 1:\n   x = 1;\n\nat position 1: unexpected symbol"},
        {"a = 1;\r\nb = ;\r\nc = 3;", false, 12,
         "Error in code at line 2:\n   b = ;\r\n\nat position 5: unexpected symbol"},
        {"a\r\nbc", false, 100, "Error in code at line 2:\n   bc\n\nat position 3: unexpected symbol"},
        {"first\nsecond", false, -5, "Error in code at line 1:\n   first\n\nat position 1: unexpected symbol"},
        {"1 + * 2", true, 4, "Error in expression: 1 + * 2\n position 5: unexpected symbol"},
    };
    for (const CompileCase& c : cases) {
        SCOPED_TRACE(c.source);
        // Cleared for each case, since a compile error that follows another one is ignored.
        Code_ErrorFlag = false;
        CCode code(c.source, c.expression ? 1 : 0);
        Code_Error_FormatCompile(&code, c.position, "unexpected symbol");
        EXPECT_TRUE(Code_ErrorFlag);
        ASSERT_NE(Code_ErrorText, nullptr);
        EXPECT_STREQ(Code_ErrorText, c.expected);
    }
}

TEST_F(RuntimeErrorTest, OnlyTheFirstCompileErrorCounts) {
    CCode code("x = ;", 0);
    Code_Error_FormatCompile(&code, 4, "first");
    Code_Error_FormatCompile(&code, 0, "second");
    ASSERT_NE(Code_ErrorText, nullptr);
    EXPECT_STREQ(Code_ErrorText, "Error in code at line 1:\n   x = ;\n\nat position 5: first");
}

}  // namespace
