// The dialog panel in a real window on the offscreen driver, driven by pushed
// SDL events: the modal entry panels with their own loop, and the modeless
// asynchronous panels answered while the game's frames go on.
#include "SdlTestSupport.h"

#include <SDL.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "code/BuiltinFunctions.h"
#include "code/EventNumbers.h"
#include "ds/AsyncRequests.h"
#include "ds/DsMap.h"
#include "ds/DsResultMaps.h"
#include "platform/DialogHost.h"
#include "platform/DialogPanel.h"
#include "support/AsyncDialogDelivery.h"
#include "support/BuiltinCallByName.h"
#include "support/CapturingConsole.h"
#include "app/internal/DialogFunctions.h"
#include "app/internal/DialogPanelLink.h"

namespace {

// What the user does, one step per modal frame (the panel is on screen first).
std::vector<std::function<void()>> g_Steps;
// Index of the step to run next. It stops at g_Steps.size(), after which modal frames go on
// without any input.
size_t g_NextStep = 0;
int32_t g_ModalFrames = 0;
// Compared for equality, so the closing quit is pushed once, at frame 200. A test's steps must end
// the panel well before that.
constexpr int32_t kMostModalFrames = 200;
// Gathers the texts of all frames since SetUp, so a match means "drawn at some time in this test",
// not "on screen now".
std::vector<std::string> g_DrawnTexts;

// The whole string travels in one SDL text event, whose buffer has a fixed size; snprintf cuts a
// longer text, so keep the strings short.
void PushText(const char* text) {
    SDL_Event event{};
    event.type = SDL_TEXTINPUT;
    std::snprintf(event.text.text, sizeof event.text.text, "%s", text);
    ASSERT_EQ(SDL_PushEvent(&event), 1);
}

// Sends a full key press, down and then up, with both the scancode and the keycode filled in as
// SDL does for a real key.
void PushKey(SDL_Scancode scancode, SDL_Keycode keycode) {
    for (const uint32_t type : {SDL_KEYDOWN, SDL_KEYUP}) {
        SDL_Event event{};
        event.type = type;
        event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        event.key.keysym.scancode = scancode;
        event.key.keysym.sym = keycode;
        ASSERT_EQ(SDL_PushEvent(&event), 1);
    }
}

void PushQuit() {
    SDL_Event event{};
    event.type = SDL_QUIT;
    ASSERT_EQ(SDL_PushEvent(&event), 1);
}

// The world's canvas, with the user's steps taken at frames and the texts kept.
DialogPanelCanvas MakeObservingCanvas() {
    // Starts from a copy of the linked canvas and replaces two entries; the rest stay as they are.
    // The lambdas capture nothing, so they work through the globals and fetch the linked canvas
    // again to pass each call on.
    DialogPanelCanvas canvas = DialogPanelLink_Canvas();
    canvas.modalFrame = [](void (*draw)()) {
        ++g_ModalFrames;
        // The frame is drawn before its step runs, so what a step pushes can show in the next
        // frame at the earliest.
        DialogPanelLink_Canvas().modalFrame(draw);
        if (g_NextStep < g_Steps.size()) g_Steps[g_NextStep++]();
        // A panel the steps did not end is closed, so the test fails instead of waiting.
        if (g_ModalFrames == kMostModalFrames) PushQuit();
    };
    canvas.text = [](float x, float y, uint32_t colour, const char* text) {
        g_DrawnTexts.emplace_back(text);
        return DialogPanelLink_Canvas().text(x, y, colour, text);
    };
    return canvas;
}
// Lives at namespace scope because DialogPanel_SetCanvas is given its address, which has to stay
// valid while the panel uses it.
const DialogPanelCanvas kObservingCanvas = MakeObservingCanvas();

bool AnyDrawnTextContains(const char* part) {
    for (const std::string& text : g_DrawnTexts)
        if (text.find(part) != std::string::npos) return true;
    return false;
}

using Delivered = DeliveredDialog;

class DialogPanelWindowTest : public SdlWindowTest {
protected:
    void SetUp() override {
        SdlWindowTest::SetUp();
        g_Steps.clear();
        g_NextStep = 0;
        g_ModalFrames = 0;
        g_DrawnTexts.clear();
        // Must come before the registration below, since Clean frees the function table, and
        // before the panel is forced, since it also resets the dialog host.
        Clean();
        RegisterInteractionFunctions();
        Open(320, 240);
        Window_PumpMessages();  // what the window's creation queued
        // Remembered before the observing canvas replaces it, so TearDown can put the same pointer
        // back.
        wiredCanvas = DialogPanel_Canvas();
        DialogPanel_SetCanvas(&kObservingCanvas);
        DialogHost_SetPanelForced(true);
        ASSERT_TRUE(DialogHost_UsesPanel());
    }
    void TearDown() override {
        Clean();
        DialogPanel_SetCanvas(wiredCanvas);
        // Drops keys, texts or a quit that a test left in SDL's queue, which the next test's
        // window would otherwise receive.
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        SdlWindowTest::TearDown();
    }

    const DialogPanelCanvas* wiredCanvas = nullptr;
    static void Clean() {
        RequestList_FreeAll();
        AsyncDialog_ForgetQueue();
        AsyncRequests_ResetIds();
        Code_Function_FreeTable();
        DialogHost_Reset();
    }

    static CallArg Call(const char* name, std::vector<CallArg> args) { return CallBuiltinOwned(name, args); }

    static double Real(const CallArg& value) { return value.value().real; }

    // One game frame: the window's events, the requests' poll and delivery,
    // then a drawn and presented frame with the panel over it.
    static std::vector<Delivered> GameFrame(const char* password = nullptr) {
        // Input is pumped before delivery, so an answer pushed before this call comes back from
        // the same call. Drawing comes last and shows the state after delivery.
        Window_PumpMessages();
        const std::vector<Delivered> delivered = DeliverCompleteDialogs(password);
        for (const Delivered& seen : delivered) EXPECT_EQ(seen.sub, kAsyncDialog);
        EXPECT_TRUE(Start_Frame());
        DialogPanelLink_DrawOverGame();
        EXPECT_TRUE(End_Frame(true));
        return delivered;
    }
};

TEST_F(DialogPanelWindowTest, TypedTextWithBackspaceAndEnterGivesTheEditedString) {
    CapturingConsole errors(g_ErrorConsole);
    // The text grows from "a" to "abc", backspace leaves "ab", and Enter accepts it. The third
    // frame draws "abc" before its step pushes the backspace, which is why that text is found
    // below.
    g_Steps = {[] { PushText("a"); }, [] { PushText("bc"); }, [] { PushKey(SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE); },
               [] { PushKey(SDL_SCANCODE_RETURN, SDLK_RETURN); }};
    std::string answer = "untouched";
    ASSERT_TRUE(Dialog_GetString("caption", "Name?", "", &answer));
    EXPECT_EQ(answer, "ab");
    // One step runs per modal frame, so four steps need at least four frames.
    EXPECT_GE(g_ModalFrames, 4);
    EXPECT_TRUE(AnyDrawnTextContains("Name?"));
    EXPECT_TRUE(AnyDrawnTextContains("abc"));
}

TEST_F(DialogPanelWindowTest, EscapeCancelsAndLeavesTheAnswerUntouched) {
    CapturingConsole errors(g_ErrorConsole);
    g_Steps = {[] { PushText("typed"); }, [] { PushKey(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE); }};
    std::string answer = "untouched";
    EXPECT_FALSE(Dialog_GetString("caption", "Name?", "", &answer));
    EXPECT_EQ(answer, "untouched");
}

TEST_F(DialogPanelWindowTest, AnIntegerPanelReadsItsNumberThroughTheBuiltin) {
    CapturingConsole errors(g_ErrorConsole);
    // Backspace removes the preset 7, and of "4x2" the panel keeps only the digits, giving 42.
    g_Steps = {[] { PushKey(SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE); }, [] { PushText("4x2"); },
               [] { PushKey(SDL_SCANCODE_RETURN, SDLK_RETURN); }};
    const CallArg result = Call("get_integer", {"How many?", 7});
    EXPECT_EQ(result.value().real, 42.0);
}

TEST_F(DialogPanelWindowTest, ClosingTheWindowCancelsTheModalPanelAndTheQuitReachesTheGame) {
    CapturingConsole errors(g_ErrorConsole);
    g_Steps = {[] { PushText("12"); }, [] { PushQuit(); }};
    // Cancelling gives the default and not the typed 12; 5.6 comes back rounded to 6.
    const CallArg result = Call("get_integer", {"How many?", 5.6});
    EXPECT_EQ(result.value().real, 6.0);
    // Both steps ran, so the quit came from the second step and not from the frame limit.
    EXPECT_EQ(g_NextStep, 2u);
    // SDL_PEEKEVENT leaves the event in the queue, so the pump below can still find it.
    EXPECT_EQ(SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_QUIT, SDL_QUIT), 1);
    // SDL may end one pass of the pump before the quit it got meanwhile; the next sees it.
    const bool quitSeen = Window_PumpMessages() || Window_PumpMessages();
    EXPECT_TRUE(quitSeen);
}

TEST_F(DialogPanelWindowTest, AsynchronousPanelsAreAnsweredInOrderWhileFramesGoOn) {
    CapturingConsole errors(g_ErrorConsole);
    const double first = Real(Call("get_string_async", {"One?", "x"}));
    const double second = Real(Call("show_question_async", {"Two?"}));
    EXPECT_TRUE(GameFrame().empty());
    ASSERT_NE(DialogPanel_Modeless(), nullptr);
    EXPECT_TRUE(AnyDrawnTextContains("One?"));
    // Requests are shown one at a time: the second waits until the first has been answered.
    EXPECT_FALSE(AnyDrawnTextContains("Two?"));
    // Frames go on while nobody answers.
    for (int frame = 0; frame < 3; ++frame) EXPECT_TRUE(GameFrame().empty());
    // Typing appends to the preset "x", so the first request is answered with "xyz".
    PushText("yz");
    PushKey(SDL_SCANCODE_RETURN, SDLK_RETURN);
    const auto answered = GameFrame();
    ASSERT_EQ(answered.size(), 1u);
    EXPECT_EQ(answered[0].id, first);
    EXPECT_EQ(answered[0].result, "xyz");
    EXPECT_EQ(answered[0].status, 1.0);
    EXPECT_TRUE(GameFrame().empty());
    EXPECT_TRUE(AnyDrawnTextContains("Two?"));
    // Escape also completes a request: it is delivered under its own id with status 0, and the
    // queue is then empty.
    PushKey(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE);
    const auto declined = GameFrame();
    ASSERT_EQ(declined.size(), 1u);
    EXPECT_EQ(declined[0].id, second);
    EXPECT_EQ(declined[0].status, 0.0);
    EXPECT_EQ(DialogPanel_Modeless(), nullptr);
    EXPECT_EQ(AsyncDialog_QueueLength(), 0);
}

TEST_F(DialogPanelWindowTest, TheLoginPanelMasksThePasswordAndLeavesNoCopyAfterDelivery) {
    CapturingConsole errors(g_ErrorConsole);
    CapturingConsole normal(g_NormalConsole);
    const double id = Real(Call("get_login_async", {"me", "hunter"}));
    EXPECT_TRUE(GameFrame().empty());
    // Tab moves from the user name to the password, so the "2" is added to the preset "hunter".
    PushKey(SDL_SCANCODE_TAB, SDLK_TAB);
    PushText("2");
    EXPECT_TRUE(GameFrame().empty());
    EXPECT_TRUE(AnyDrawnTextContains("me"));
    // Seven stars stand for "hunter2"; the six of the preset alone would not match, so this also
    // shows that the typed character arrived.
    EXPECT_TRUE(AnyDrawnTextContains("*******"));
    EXPECT_FALSE(AnyDrawnTextContains("hunter"));
    PushKey(SDL_SCANCODE_RETURN, SDLK_RETURN);
    const auto delivered = GameFrame("hunter2");
    ASSERT_EQ(delivered.size(), 1u);
    EXPECT_EQ(delivered[0].id, id);
    EXPECT_EQ(delivered[0].username, "me");
    EXPECT_EQ(delivered[0].password, "hunter2");
    EXPECT_EQ(delivered[0].status, 3.0);
    EXPECT_FALSE(delivered[0].passwordLeftInRecord);
    EXPECT_EQ(DialogPanel_Modeless(), nullptr);
    // The password must not appear in either console's output, and searching for "hunter" finds
    // both the preset and the edited one.
    EXPECT_EQ(errors.text.find("hunter"), std::string::npos);
    EXPECT_EQ(normal.text.find("hunter"), std::string::npos);
}

}  // namespace
