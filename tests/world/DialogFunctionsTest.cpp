// The dialog built-ins through the scripted dialog host: what the modal dialogs
// show and answer, the family's registration order, the asynchronous dialogs
// delivered as Async event 63 one at a time, and the error form.
#include "code/BuiltinFunctions.h"
#include "code/EventNumbers.h"
#include "code/RuntimeError.h"
#include "ds/AsyncRequests.h"
#include "ds/DsMap.h"
#include "ds/DsResultMaps.h"
#include "input/InputState.h"
#include "files/HighScoreTable.h"
#include "platform/DialogHost.h"
#include "platform/FileChooser.h"
#include "world/GameGlobals.h"
#include "world/HighScoreFunctions.h"
#include "support/AsyncDialogDelivery.h"
#include "support/BuiltinCallByName.h"
#include "support/CapturingConsole.h"
#include "app/internal/DialogFunctions.h"
#include "world/GameQuit.h"
#include "world/Room.h"

#include "gtest/gtest.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

using Delivered = DeliveredDialog;

// Works on process-wide state (request list, dialog queue, function table, input, quit request),
// so the same cleaning runs before and after each test. The high-score table and g_Score are not
// part of it; the test that changes them puts them back itself.
class DialogFunctionsTest : public ::testing::Test {
protected:
    // Cleaning frees the function table, so the registration has to come after it.
    void SetUp() override { Clean(); RegisterInteractionFunctions(); }
    void TearDown() override { Clean(); }

    static void Clean() {
        RequestList_FreeAll();
        AsyncDialog_ForgetQueue();
        AsyncRequests_ResetIds();
        Code_Function_FreeTable();
        // The reset also reads the ignore-errors setting from the environment again, which the
        // environment test relies on.
        DialogHost_Reset();
        DialogHost_SetScriptedOnly(true);
        Input_ResetState();
        Input_Update();
        Code_Error_ResetState();
        Game_ClearQuitRequest();
        Code_Error_SetPresentation(nullptr);
        // -1 means that no room change is pending, which is how the error test tells that the run
        // continues.
        New_Room = -1;
    }

    static CallArg Call(const char* name, std::vector<CallArg> args) { return CallBuiltinOwned(name, args); }
    // Reads the number field without looking at the kind, so it is meant only for calls that
    // answer with a number.
    static double Real(const CallArg& value) { return value.value().real; }
    // A result that is not a string, or a null string, also comes out as "". A test that expects
    // "" therefore does not tell the two apart.
    static std::string Text(const CallArg& owned) {
        const CTaggedValue& value = owned.value();
        return value.Kind() == KIND_STRING && value.str != nullptr ? value.str : "";
    }

    // One frame of the request poll (as the step's asynchronous stage makes it).
    static std::vector<Delivered> Frame(const char* password = nullptr) { return DeliverCompleteDialogs(password); }
};

TEST_F(DialogFunctionsTest, ShowMessageWritesNumbersAndLineBreaksAsShown) {
    struct Case {
        CallArg value;
        const char* shown;
    };
    // Whole numbers are shown without decimals and others with two. A # becomes a carriage return,
    // while a backslash before it keeps it as a plain #.
    const Case cases[] = {{3, "3"}, {2.5, "2.50"}, {-4.0, "-4"}, {"one#two", "one\rtwo"}, {"one\\#two", "one#two"}};
    CapturingConsole errors(g_ErrorConsole);
    for (const Case& c : cases) {
        EXPECT_EQ(Real(Call("show_message", {c.value})), 1.0);
        EXPECT_EQ(DialogHost_LastShownText(), c.shown);
    }
    EXPECT_NE(errors.text.find("2.50\n"), std::string::npos);
}

TEST_F(DialogFunctionsTest, QuestionsTakeTheScriptElseTheDefaultNo) {
    CapturingConsole normal(g_NormalConsole);
    CapturingConsole errors(g_ErrorConsole);
    // One answer is queued for three questions. The first takes it, the second falls back to the
    // default No, and the third gets Yes because the default was changed in between.
    DialogHost_PushAnswer(true);
    EXPECT_EQ(Real(Call("show_question", {"Continue?"})), 1.0);
    EXPECT_EQ(Real(Call("show_question", {"Again?"})), 0.0);
    DialogHost_SetDefaultQuestionAnswer(true);
    EXPECT_EQ(Real(Call("show_question", {"Once more?"})), 1.0);
    // Each dialog adds one line when it closes, IDOK for yes and IDCANCEL for no, whether the
    // answer came from the script or from the default.
    EXPECT_EQ(normal.text, "Finished dialog - IDOK\nFinished dialog - IDCANCEL\nFinished dialog - IDOK\n");
    EXPECT_NE(errors.text.find("Again?\n(answered No)"), std::string::npos);
}

TEST_F(DialogFunctionsTest, GetIntegerRoundsItsDefaultOnCancelAndReadsTheLeadingNumber) {
    CapturingConsole errors(g_ErrorConsole);
    // Nothing is queued, so the dialog counts as cancelled and gives its default, with 5.6 rounded
    // to 6.
    EXPECT_EQ(Real(Call("get_integer", {"How many?", 5.6})), 6.0);
    // Reading stops at the first character that is not part of the number, so "12abc" gives 12 and
    // not an error.
    DialogHost_PushAnswer(true, "12abc");
    EXPECT_EQ(Real(Call("get_integer", {"How many?", 5.6})), 12.0);
    // Cancelled with a default that was passed as text: the result is 0, not 7.
    DialogHost_PushAnswer(false);
    EXPECT_EQ(Real(Call("get_integer", {"How many?", "7"})), 0.0);
}

TEST_F(DialogFunctionsTest, GetStringCutsLongAnswersAndGivesTheEmptyTextOnCancel) {
    CapturingConsole errors(g_ErrorConsole);
    // Longer than the limit on purpose: the answer is cut to kDialogAnswerMaxLength characters,
    // not rejected.
    DialogHost_PushAnswer(true, std::string(5000, 'x'));
    EXPECT_EQ(Text(Call("get_string", {"Name?", "me"})).size(), kDialogAnswerMaxLength);
    DialogHost_PushAnswer(true, "Ada");
    EXPECT_EQ(Text(Call("get_string", {"Name?", "me"})), "Ada");
    // The queue is empty by now, so this is a cancel. Unlike get_integer it does not give the
    // default: "me" is dropped and the text is empty.
    EXPECT_EQ(Text(Call("get_string", {"Name?", "me"})), "");
    EXPECT_EQ(DialogHost_LastShownText(), "Name?");
}

// A filter alternates names and patterns, split at each bar. Several patterns joined by semicolons
// stay together in one entry, and a name with no pattern after it makes no entry.
TEST_F(DialogFunctionsTest, FileFiltersSplitIntoNamedPatternEntries) {
    const auto one = FileFilter_Entries("Images|*.png;*.jpg");
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].first, "Images");
    EXPECT_EQ(one[0].second, "*.png;*.jpg");
    EXPECT_EQ(FileFilter_Entries("Text|*.txt|All|*.*").size(), 2u);
    EXPECT_TRUE(FileFilter_Entries("").empty());
    EXPECT_TRUE(FileFilter_Entries("Lonely").empty());
}

// Letter case is ignored and so is a space after a semicolon. A pattern has to cover the whole
// name, which is why "*.txt" rejects a.txt.bak. A ? stands for exactly one character while a * may
// stand for none, so "*.win" accepts ".win". "*.*" also takes names without a dot, and an empty
// pattern list takes nothing.
TEST_F(DialogFunctionsTest, FilePatternsMatchLikeTheChooserOffersThem) {
    struct Case {
        const char* patterns;
        const char* name;
        bool matches;
    };
    const Case cases[] = {
        {"*.png;*.jpg", "a.png", true},   {"*.png;*.jpg", "B.JPG", true},  {"*.png;*.jpg", "c.gif", false},
        {"*.png; *.jpg", "d.jpg", true},  {"*.*", "noextension", true},    {"*.txt", "a.txt.bak", false},
        {"?.win", "g.win", true},         {"?.win", "game.win", false},    {"data*", "data.win", true},
        {"*.win", ".win", true},          {"", "anything", false},         {"*a*b", "xaxxb", true},
    };
    for (const Case& c : cases) EXPECT_EQ(FileFilter_Matches(c.patterns, c.name), c.matches) << c.patterns << " " << c.name;
}

// No answer is queued, so both choosers are cancelled and give "". The count on the console is 1
// although the filter holds two patterns, because it counts named entries.
TEST_F(DialogFunctionsTest, FileChoiceAnswersCancelWithAConsoleLine) {
    CapturingConsole errors(g_ErrorConsole);
    EXPECT_EQ(Text(Call("get_open_filename", {"Images|*.png;*.jpg", "a.png"})), "");
    EXPECT_EQ(Text(Call("get_save_filename_ext", {"Text|*.txt", "a.txt", ".", "Save"})), "");
    EXPECT_NE(errors.text.find("1 filter entries offered"), std::string::npos);
    EXPECT_NE(errors.text.find("Save file"), std::string::npos);
}

// A key released while a dialog is open may never be reported to the game, so a key held before
// the call must not count as held after it.
TEST_F(DialogFunctionsTest, EveryModalDialogClearsTheInputState) {
    CapturingConsole errors(g_ErrorConsole);
    CapturingConsole normal(g_NormalConsole);
    const char* const dialogs[] = {"show_message", "show_question", "get_string", "get_integer", "get_open_filename",
                                   "show_menu", "get_color"};
    constexpr int32_t kKeyA = 65;
    for (const char* name : dialogs) {
        // The key event takes effect with the update. The ASSERT then makes sure the key really is
        // down, as the checks after the call would otherwise pass without proving anything.
        Input_OnKeyDown(kKeyA, false);
        Input_Update();
        ASSERT_TRUE(Input_KeyDown(kKeyA)) << name;
        // The same two arguments serve every row, also those such as show_message that are
        // registered with one.
        Call(name, {"text", 1});
        EXPECT_FALSE(Input_KeyDown(kKeyA)) << name;
        EXPECT_FALSE(Input_KeyPressed(kKeyA)) << name;
    }
}

// Ids are handed out in registration order, so a row that is added, dropped or moved shifts every
// id after it. The test finds the first such place by name.
TEST_F(DialogFunctionsTest, TheWholeFamilyRegistersItsRowsInOrderWithTheirCounts) {
    struct Row {
        const char* name;
        int32_t argumentCount;
    };
    // The whole family, in registration order.
    const Row inOrder[] = {
        {"splash_set_caption", 1}, {"splash_set_fullscreen", 1}, {"splash_set_border", 1}, {"splash_set_size", 2},
        {"splash_set_adapt", 1}, {"splash_set_top", 1}, {"splash_set_color", 1}, {"splash_set_main", 1},
        {"splash_set_scale", 1}, {"splash_set_cursor", 1}, {"splash_set_interrupt", 1}, {"splash_set_stop_key", 1},
        {"splash_set_stop_mouse", 1}, {"splash_show_video", 2}, {"splash_show_image", 2}, {"splash_show_text", 2},
        {"show_image", 3}, {"show_video", 3}, {"show_text", 4}, {"show_message", 1}, {"show_question", 1},
        {"show_message_async", 1}, {"show_question_async", 1}, {"show_error", 2}, {"show_info", 0}, {"load_info", 1},
        {"highscore_show", 1}, {"highscore_set_background", 1}, {"highscore_set_border", 1},
        {"highscore_set_font", 3}, {"highscore_set_strings", 3}, {"highscore_set_colors", 3},
        {"highscore_show_ext", 7}, {"highscore_clear", 0}, {"highscore_add", 2}, {"highscore_add_current", 0},
        {"highscore_value", 1}, {"highscore_name", 1}, {"draw_highscore", 4}, {"show_message_ext", 4},
        {"message_background", 1}, {"message_button", 1}, {"message_alpha", 1}, {"message_text_font", 4},
        {"message_button_font", 4}, {"message_input_font", 4}, {"message_mouse_color", 1},
        {"message_input_color", 1}, {"message_position", 2}, {"message_size", 2}, {"message_caption", 2},
        {"show_menu", 2}, {"show_menu_pos", 4}, {"get_integer", 2}, {"get_integer_async", 2}, {"get_string", 2},
        {"get_string_async", 2}, {"get_login_async", 2}, {"get_color", 1}, {"get_open_filename", 2},
        {"get_save_filename", 2}, {"get_open_filename_ext", 4}, {"get_save_filename_ext", 4}, {"get_directory", 1},
        {"get_directory_alt", 2}, {"keyboard_get_numlock", 0}, {"keyboard_set_numlock", 1},
        {"keyboard_key_press", 1}, {"keyboard_key_release", 1}, {"keyboard_set_map", 2}, {"keyboard_get_map", 1},
        {"keyboard_unset_map", 0}, {"keyboard_check", 1}, {"keyboard_check_pressed", 1},
        {"keyboard_check_released", 1}, {"keyboard_check_direct", 1}, {"mouse_check_button", 1},
        {"mouse_check_button_pressed", 1}, {"mouse_check_button_released", 1}, {"mouse_wheel_up", 0},
        {"mouse_wheel_down", 0}, {"joystick_exists", 1}, {"joystick_direction", 1}, {"joystick_name", 1},
        {"joystick_axes", 1}, {"joystick_buttons", 1}, {"joystick_has_pov", 1}, {"joystick_check_button", 2},
        {"joystick_xpos", 1}, {"joystick_ypos", 1}, {"joystick_zpos", 1}, {"joystick_rpos", 1}, {"joystick_upos", 1},
        {"joystick_vpos", 1}, {"joystick_pov", 1}, {"keyboard_clear", 1}, {"mouse_clear", 1}, {"io_clear", 0},
        {"io_handle", 0}, {"device_mouse_dbclick_enable", 1}, {"keyboard_wait", 0}, {"mouse_wait", 0},
        {"browser_input_capture", 1}};
    int32_t previous = -1;
    for (const Row& row : inOrder) {
        int32_t id = -1;
        ASSERT_TRUE(Code_Function_Lookup(row.name, &id)) << row.name;
        // The first row is compared with itself, so the family may start at any id; from then on
        // each id must be one more than the last.
        EXPECT_EQ(id, previous < 0 ? id : previous + 1) << row.name << " follows the row before it";
        EXPECT_EQ(Code_Function_ArgCount(id), row.argumentCount) << row.name;
        previous = id;
    }
}

TEST_F(DialogFunctionsTest, HighScoreRowsKeepTheRunnersTableAndTheWindowSettings) {
    HighScore_Reset();
    HighScore_Clear();
    // highscore_add_current takes no arguments and reads this global.
    g_Score = 40;
    Call("highscore_add", {"ANA", 120});
    Call("highscore_add_current", {});
    Call("highscore_add", {"LUIS", 60.6});
    EXPECT_EQ(Text(Call("highscore_name", {1})), "ANA");
    EXPECT_EQ(Real(Call("highscore_value", {2})), 61.0);
    EXPECT_EQ(Text(Call("highscore_name", {3})), "DEFAULT");
    EXPECT_EQ(Real(Call("highscore_value", {3})), 40.0);
    EXPECT_EQ(Real(Call("highscore_value", {11})), 0.0);
    Call("highscore_clear", {});
    EXPECT_EQ(Real(Call("highscore_value", {1})), 0.0);

    CapturingConsole normal(g_NormalConsole);
    Call("highscore_set_font", {"Serif", 14, 1});
    EXPECT_EQ(normal.text, "Function F_HighscoreSetFont has no implementation.\n\n");
    // Only two of the three texts are passed, so the third, `escape`, must end up without a value.
    Call("highscore_set_strings", {"Best", "nobody"});
    // The second argument is the background and the third the border, where 0.5 is enough to count
    // as set. The last two replace the font name and size.
    Call("highscore_show_ext", {5, 0xFF, 0.5, 0xFF00, 0x00FF, "Mono", 9});
    const HighScoreWindowSettings& window = HighScore_WindowSettings();
    EXPECT_EQ(window.caption, "Best");
    EXPECT_EQ(window.nobody, "nobody");
    EXPECT_FALSE(window.escape.has_value()) << "an absent text forgets it";
    EXPECT_EQ(window.background, 0xFF);
    EXPECT_TRUE(window.border) << "0.5 counts as set";
    EXPECT_EQ(window.fontName, "Mono");
    EXPECT_EQ(window.fontSize, 9);
    // Neither the window settings nor the table nor g_Score is covered by Clean, so they would
    // reach the next test if they were left.
    HighScore_ResetWindowSettings();
    HighScore_Reset();
    g_Score = 0;
}

// These rows do nothing but write a line and give an empty result. The whole output is compared
// character by character, spelling included, so a changed text fails here.
TEST_F(DialogFunctionsTest, LegacyRowsWriteTheirConsoleLines) {
    CapturingConsole normal(g_NormalConsole);
    EXPECT_EQ(Real(Call("load_info", {"f"})), 0.0);
    Call("message_size", {1, 2});
    EXPECT_EQ(Text(Call("get_directory", {"d"})), "");
    EXPECT_EQ(normal.text,
              "load_info(str) not supported\nmessage_size(w,h)not impleneted\nget_directory(dname) not implemented.\n");
}

// Both dialogs are asked for in one frame, but only the one at the head of the queue is answered
// per frame. The answers are taken in the order of the requests, and each event carries the id its
// own call returned, which is how a game tells them apart.
TEST_F(DialogFunctionsTest, TwoStringDialogsOfOneFrameAreAnsweredInOrderEachByItsOwnEvent) {
    CapturingConsole errors(g_ErrorConsole);
    DialogHost_PushAnswer(true, "first");
    DialogHost_PushAnswer(true, "second");
    const double first = Real(Call("get_string_async", {"One?", ""}));
    const double second = Real(Call("get_string_async", {"Two?", 3}));
    EXPECT_NE(first, second);
    EXPECT_EQ(AsyncDialog_QueueLength(), 2);

    const auto frame1 = Frame();
    ASSERT_EQ(frame1.size(), 1u);
    EXPECT_EQ(frame1[0].sub, kAsyncDialog);
    EXPECT_EQ(frame1[0].id, first);
    EXPECT_EQ(frame1[0].result, "first");
    EXPECT_EQ(frame1[0].status, 1.0);
    const auto frame2 = Frame();
    ASSERT_EQ(frame2.size(), 1u);
    EXPECT_EQ(frame2[0].id, second);
    EXPECT_EQ(frame2[0].result, "second");
    // A third poll brings nothing: an answered dialog leaves the queue and is not delivered twice.
    EXPECT_TRUE(Frame().empty());
    EXPECT_EQ(AsyncDialog_QueueLength(), 0);
}

TEST_F(DialogFunctionsTest, AsynchronousAnswersCarryTheirStatusResultAndValue) {
    CapturingConsole errors(g_ErrorConsole);
    CapturingConsole normal(g_NormalConsole);
    // Nothing is queued, so the default No applies: status 0, an empty result and a value of 0.
    Call("show_question_async", {"Sure?"});
    auto no = Frame();
    ASSERT_EQ(no.size(), 1u);
    EXPECT_EQ(no[0].status, 0.0);
    EXPECT_EQ(no[0].result, "");
    EXPECT_EQ(no[0].value, 0.0);

    // An integer dialog delivers its answer twice, as the text that was typed and as the number
    // read from it.
    DialogHost_PushAnswer(true, "42");
    Call("get_integer_async", {"Number?", 1});
    auto number = Frame();
    ASSERT_EQ(number.size(), 1u);
    EXPECT_EQ(number[0].value, 42.0);
    EXPECT_EQ(number[0].result, "42");

    Call("show_message_async", {"Hello"});
    auto message = Frame();
    ASSERT_EQ(message.size(), 1u);
    EXPECT_EQ(message[0].status, 1.0);
    EXPECT_EQ(DialogHost_LastShownText(), "Hello");
}

TEST_F(DialogFunctionsTest, LoginStatusIsTheNameLengthPlusOneAndNoPasswordIsLeftBehind) {
    CapturingConsole errors(g_ErrorConsole);
    struct Case {
        const char* answer;
        const char* username;
        const char* password;
        double status;
    };
    // The host joins name and password with a #. The status is the name's length plus one, so
    // "bob" gives 4 even with an empty password. An empty name gives 0, not 1, and its password is
    // dropped too.
    const Case cases[] = {{"bob#", "bob", "", 4.0}, {"bob#hunter2", "bob", "hunter2", 4.0}, {"#hunter2", "", "", 0.0}};
    for (const Case& c : cases) {
        DialogHost_PushAnswer(true, c.answer);
        EXPECT_GE(Real(Call("get_login_async", {"me", "hunter2"})), 0.0);
        // The password is passed along so that the delivery helper can look for it in the request
        // record once the event has run. It must not be found there.
        const auto delivered = Frame("hunter2");
        ASSERT_EQ(delivered.size(), 1u) << c.answer;
        EXPECT_EQ(delivered[0].username, c.username) << c.answer;
        EXPECT_EQ(delivered[0].password, c.password) << c.answer;
        EXPECT_EQ(delivered[0].status, c.status) << c.answer;
        EXPECT_FALSE(delivered[0].passwordLeftInRecord) << c.answer;
    }
    // A cancelled login gives status 0 and empty texts.
    Call("get_login_async", {"me", "pw"});
    const auto cancelled = Frame();
    ASSERT_EQ(cancelled.size(), 1u);
    EXPECT_EQ(cancelled[0].status, 0.0);
    EXPECT_EQ(cancelled[0].username, "");
    // Not both strings: no request.
    CTaggedValue prepared = TaggedValue_Real(-7.0);
    std::vector<CTaggedValue> args{TaggedValue_Real(1.0), TaggedValue_Real(2.0)};
    CallBuiltinByName("get_login_async", args, prepared);
    EXPECT_EQ(prepared.real, -7.0);
    EXPECT_EQ(RequestList_Count(), 0);
}

TEST_F(DialogFunctionsTest, FreeingThePendingListAtAPassEndEmptiesTheDialogQueue) {
    CapturingConsole errors(g_ErrorConsole);
    Call("get_string_async", {"One?", ""});
    Call("show_message_async", {"Two"});
    ASSERT_EQ(AsyncDialog_QueueLength(), 2);
    // Freeing the requests must empty the dialog queue too. If the two dead dialogs stayed at its
    // head, the one asked for next would have to wait behind them and would not arrive in the
    // first frame.
    RequestList_FreeAll();
    EXPECT_EQ(AsyncDialog_QueueLength(), 0);
    DialogHost_PushAnswer(true, "later");
    Call("get_string_async", {"Three?", ""});
    const auto delivered = Frame();
    ASSERT_EQ(delivered.size(), 1u);
    EXPECT_EQ(delivered[0].result, "later");
}

// The answer may come after its request was freed. It is then dropped, and neither form of
// completion may create a request for the unknown id.
TEST_F(DialogFunctionsTest, AnAnswerForAnIdNoLongerPendingIsIgnored) {
    AsyncDialog_Complete(99, 1, "late");
    AsyncDialog_CompleteLogin(99, 3, "abc#x");
    EXPECT_EQ(RequestList_Count(), 0);
}

// The form returns 1 to abort and 0 to go on. Without a queued answer it aborts; the ignore
// setting turns that into 0, but only where the caller allows ignoring.
TEST_F(DialogFunctionsTest, TheErrorFormWritesTheReportAndAbortsUnlessIgnoreIsAllowedAndChosen) {
    CapturingConsole errors(g_ErrorConsole);
    EXPECT_EQ(ErrorForm_Show("line one\r\nline two", true), 1);
    EXPECT_NE(errors.text.find("line one\r\nline two"), std::string::npos);
    DialogHost_SetIgnoreErrors(true);
    EXPECT_EQ(ErrorForm_Show("report", true), 0);
    EXPECT_EQ(ErrorForm_Show("report", false), 1);
    // A queued answer goes before the ignore setting: true stands for abort, although ignoring is
    // still switched on.
    DialogHost_PushAnswer(true);
    EXPECT_EQ(ErrorForm_Show("report", true), 1);
}

TEST_F(DialogFunctionsTest, TheIgnoreErrorsSettingComesFromTheEnvironment) {
    CapturingConsole errors(g_ErrorConsole);
    setenv("TRV2_IGNORE_ERRORS", "1", 1);
    // The variable is looked at during the reset, so setting it alone would have no effect.
    DialogHost_Reset();
    EXPECT_EQ(ErrorForm_Show("report", true), 0);
    EXPECT_EQ(ErrorForm_Show("report", false), 1) << "an error that may not be ignored still aborts";
    // Removing the variable needs a second reset as well, or the setting would stay in force for
    // the check below.
    unsetenv("TRV2_IGNORE_ERRORS");
    DialogHost_Reset();
    EXPECT_EQ(ErrorForm_Show("report", true), 1);
}

TEST_F(DialogFunctionsTest, ShowErrorIgnoredContinuesAndAbortedEndsTheRunThroughRoom400) {
    CapturingConsole errors(g_ErrorConsole);
    ErrorForm_Create();
    // For the error form a false answer means ignore: the report is written, but no room change or
    // quit is requested.
    DialogHost_PushAnswer(false);
    Call("show_error", {"first trouble", 0});
    EXPECT_EQ(New_Room, -1);
    EXPECT_FALSE(Game_QuitRequested());
    EXPECT_NE(errors.text.find("first trouble"), std::string::npos);

    // Aborting does not stop the script call on the spot. It leaves a special room number and a
    // quit request behind, and the test reads both after the call has returned.
    DialogHost_PushAnswer(true);
    Call("show_error", {"second trouble", 0});
    EXPECT_EQ(New_Room, kNewRoomAbort);
    EXPECT_TRUE(Game_QuitRequested());
}

}  // namespace
