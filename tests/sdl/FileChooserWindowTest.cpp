// The file chooser in a real window on the offscreen driver, driven by pushed
// SDL events through the file-name built-ins: the listing and its filter,
// moving into folders and up, typing a name, the answers and the allow lists;
// and the chooser's scripted answers when no panel is shown.
#include "SdlTestSupport.h"

#include <SDL.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "code/BuiltinFunctions.h"
#include "core/FullPath.h"
#include "core/GameFiles.h"
#include "platform/DialogHost.h"
#include "platform/DialogPanel.h"
#include "platform/FileChooser.h"
#include "platform/PlatformWindow.h"
#include "support/BuiltinCallByName.h"
#include "support/CapturingConsole.h"
#include "app/internal/DialogFunctions.h"
#include "app/internal/DialogPanelLink.h"

namespace {

// What the user does, one step per modal frame (the chooser is on screen first).
std::vector<std::function<void()>> g_Steps;
// Index of the step to run next. It equals g_Steps.size() once every step has run, which the tests
// check to show that the chooser did not end early.
size_t g_NextStep = 0;
int32_t g_ModalFrames = 0;
// Counted over a whole test, not per chooser, since only SetUp sets g_ModalFrames back to 0.
constexpr int32_t kMostModalFrames = 300;
std::vector<std::string> g_DrawnTexts;

// Sends the whole string as one event. The event's text is a fixed array, so snprintf cuts a
// string that does not fit.
void PushText(const char* text) {
    SDL_Event event{};
    event.type = SDL_TEXTINPUT;
    std::snprintf(event.text.text, sizeof event.text.text, "%s", text);
    ASSERT_EQ(SDL_PushEvent(&event), 1);
}

// Press and release go in as a pair, so no key stays down for a later step. SDL_PushEvent answers
// 1 only when the event was queued; 0 means a filter dropped it.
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
void Down() { PushKey(SDL_SCANCODE_DOWN, SDLK_DOWN); }
void Enter() { PushKey(SDL_SCANCODE_RETURN, SDLK_RETURN); }
void Escape() { PushKey(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE); }
void Tab() { PushKey(SDL_SCANCODE_TAB, SDLK_TAB); }
void Backspace() { PushKey(SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE); }

void PushQuit() {
    SDL_Event event{};
    event.type = SDL_QUIT;
    ASSERT_EQ(SDL_PushEvent(&event), 1);
}

// Starts from the linked canvas and replaces only modalFrame and text. Both replacements pass on
// to the linked canvas, so the chooser is still really drawn.
DialogPanelCanvas MakeObservingCanvas() {
    DialogPanelCanvas canvas = DialogPanelLink_Canvas();
    // The real frame runs before the step, so a step sees what earlier frames left and the events
    // it pushes wait for a later frame. That is why a key and the reading of its effect are
    // separate steps: Tab pushed after frame 2 shows in the list read after frame 3.
    canvas.modalFrame = [](void (*draw)()) {
        ++g_ModalFrames;
        DialogPanelLink_Canvas().modalFrame(draw);
        if (g_NextStep < g_Steps.size()) g_Steps[g_NextStep++]();
        // A chooser the steps did not end is closed, so the test fails instead of waiting.
        if (g_ModalFrames == kMostModalFrames) PushQuit();
    };
    // Texts pile up over all frames of a test, so Drawn tells that a text was shown at some time,
    // not that it is on screen now.
    canvas.text = [](float x, float y, uint32_t colour, const char* text) {
        g_DrawnTexts.emplace_back(text);
        return DialogPanelLink_Canvas().text(x, y, colour, text);
    };
    return canvas;
}
// Built during static initialisation, so DialogPanelLink_Canvas() has to work before main. It has
// static storage because SetUp hands out its address.
const DialogPanelCanvas kObservingCanvas = MakeObservingCanvas();

bool Drawn(const std::string& text) {
    for (const std::string& drawn : g_DrawnTexts)
        if (drawn == text) return true;
    return false;
}

// The names the open chooser lists, in order.
std::vector<std::string> Listed() {
    std::vector<std::string> names;
    // With no chooser open the list stays empty, so a step that runs too late fails its comparison
    // instead of dereferencing null.
    if (FileChooser* chooser = FileChooser_Active())
        for (const FileChooserEntry& entry : chooser->Entries()) names.push_back(entry.name);
    return names;
}

// The folder must exist already. A failed ASSERT leaves only this helper, and the caller carries
// on.
void Touch(const std::string& path) {
    FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fputs("x", file);
    std::fclose(file);
}

// Gives each test a fresh temporary folder with known files, a window, and the panel forced on
// with the observing canvas in place of the wired one.
class FileChooserWindowTest : public SdlWindowTest {
protected:
    void SetUp() override {
        SdlWindowTest::SetUp();
        g_Steps.clear();
        g_NextStep = 0;
        g_ModalFrames = 0;
        g_DrawnTexts.clear();
        // Must come before RegisterInteractionFunctions, because it frees the function table that
        // the registration fills.
        Clean();
        RegisterInteractionFunctions();
        // mkdtemp writes the final name over the X's, so this has to be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/trv2-chooser-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        ASSERT_EQ(mkdir((folder + "/sub").c_str(), 0755), 0);
        ASSERT_EQ(mkdir((folder + "/Alpha").c_str(), 0755), 0);
        for (const char* name : {"b.txt", "a.png", "C.TXT", "notes", "sub/deep.txt", "sub/skip.png"})
            Touch(folder + "/" + name);
        startFolder = FullPath_CurrentFolder();
        Open(480, 360);
        Window_PumpMessages();  // what the window's creation queued
        // Kept so that TearDown can put it back; it must be read before the observing canvas is
        // set.
        wiredCanvas = DialogPanel_Canvas();
        DialogPanel_SetCanvas(&kObservingCanvas);
        DialogHost_SetPanelForced(true);
        ASSERT_TRUE(DialogHost_UsesPanel());
    }
    void TearDown() override {
        Clean();
        DialogPanel_SetCanvas(wiredCanvas);
        // SDL's event queue is shared by the whole process, so a key or quit left here could reach
        // the next test.
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        SdlWindowTest::TearDown();
        const std::string remove = "rm -rf '" + folder + "'";
        EXPECT_EQ(std::system(remove.c_str()), 0);
    }
    static void Clean() {
        Code_Function_FreeTable();
        DialogHost_Reset();
        GameFiles_Reset();
    }
    // A cancelled chooser answers an empty string, so a value that is no string gets a text of its
    // own and cannot pass for a cancel.
    static std::string Text(const CallArg& value) {
        return value.value().Kind() == KIND_STRING && value.value().str != nullptr ? value.value().str : "<not text>";
    }

    std::string folder;
    std::string startFolder;
    const DialogPanelCanvas* wiredCanvas = nullptr;
};

TEST_F(FileChooserWindowTest, OpenListsFoldersFirstFiltersNavigatesAndAnswersWithTheReadAllowList) {
    CapturingConsole errors(g_ErrorConsole);
    // The steps hold references to these locals. That works because they run inside the built-in
    // call below, while the locals are alive.
    std::vector<std::string> first, everything, inside;
    g_Steps = {
        [&] { first = Listed(); }, [] { Tab(); }, [&] { everything = Listed(); }, [] { Tab(); },
        // "..", "Alpha", "sub": the third row goes into sub.
        [] { Down(); }, [] { Down(); }, [] { Down(); }, [] { Enter(); }, [&] { inside = Listed(); },
        [] { Down(); }, [] { Down(); }, [] { Enter(); },
    };
    const CallArg result = CallBuiltinOwned("get_open_filename_ext",
                                            {"Text files|*.txt|All|*.*", "", folder.c_str(), "Pick one"});
    // The filter spares folders and ignores case, as C.TXT passes *.txt.
    EXPECT_EQ(first, (std::vector<std::string>{"..", "Alpha", "sub", "b.txt", "C.TXT"}));
    // Names sort without regard to case: by bytes, C.TXT would come before a.png.
    EXPECT_EQ(everything, (std::vector<std::string>{"..", "Alpha", "sub", "a.png", "b.txt", "C.TXT", "notes"}));
    // skip.png is filtered out since the second Tab wrapped round to the text filter, so two Downs
    // reach deep.txt.
    EXPECT_EQ(inside, (std::vector<std::string>{"..", "deep.txt"}));
    const std::string chosen = folder + "/sub/deep.txt";
    EXPECT_EQ(Text(result), chosen);
    EXPECT_EQ(g_NextStep, g_Steps.size());
    EXPECT_TRUE(Drawn("Pick one"));
    EXPECT_TRUE(Drawn("Alpha/"));
    EXPECT_TRUE(Drawn("Type: Text files  (Tab: next)"));
    EXPECT_TRUE(AllowList_Contains(ReadAllowList, chosen.c_str()));
    EXPECT_FALSE(AllowList_Contains(SaveAllowList, chosen.c_str()));
    // The game may now read what was picked, outside its own folder.
    char resolved[kResolvedPathCapacity];
    EXPECT_TRUE(ResolveReadPath(resolved, sizeof resolved, chosen.c_str()));
    // Browsing into sub must not move the process's own current folder.
    EXPECT_EQ(FullPath_CurrentFolder(), startFolder);
}

TEST_F(FileChooserWindowTest, OpenRefusesAMissingNameThenBackspaceGoesUpAndEscapeCancels) {
    CapturingConsole errors(g_ErrorConsole);
    std::string status, afterUp;
    const std::string sub = folder + "/sub";
    g_Steps = {
        [] { PushText("gone.txt"); }, [] { Enter(); },
        [&] { status = FileChooser_Active()->Status(); },
        // Erase the eight characters, then one more Backspace goes up.
        [] { for (int i = 0; i < 9; ++i) Backspace(); },
        [&] { afterUp = FileChooser_Active()->Folder(); }, [] { Escape(); },
    };
    const CallArg result = CallBuiltinOwned("get_open_filename_ext", {"All|*.*", "", sub.c_str(), ""});
    EXPECT_EQ(status, "File not found.");
    EXPECT_EQ(afterUp, folder);
    EXPECT_EQ(Text(result), "");
    EXPECT_EQ(g_NextStep, g_Steps.size());
    // A cancel adds nothing, so the list was never started.
    EXPECT_EQ(ReadAllowList, nullptr);
}

TEST_F(FileChooserWindowTest, SaveTakesATypedNameAndAsksBeforeReplacingAFile) {
    CapturingConsole errors(g_ErrorConsole);
    std::string asked;
    g_Steps = {[] { PushText("new.txt"); }, [] { Enter(); }};
    const CallArg typed = CallBuiltinOwned("get_save_filename_ext", {"Text|*.txt", "", folder.c_str(), "Save"});
    const std::string fresh = folder + "/new.txt";
    EXPECT_EQ(Text(typed), fresh);
    EXPECT_TRUE(AllowList_Contains(SaveAllowList, fresh.c_str()));
    EXPECT_FALSE(AllowList_Contains(ReadAllowList, fresh.c_str()));
    char resolved[kResolvedPathCapacity];
    EXPECT_TRUE(ResolveSavePath(resolved, sizeof resolved, fresh.c_str()));

    // The default name with a folder part starts in that folder; an existing file takes Enter twice.
    g_Steps = {[] { Enter(); }, [&] { asked = FileChooser_Active()->Status(); }, [] { Enter(); }};
    // The first chooser left this at 2. Without the reset only the last of the three new steps
    // would run: its Enter would raise the question, and the chooser would then wait for the frame
    // limit.
    g_NextStep = 0;
    const std::string named = folder + "/sub/deep.txt";
    const CallArg replaced = CallBuiltinOwned("get_save_filename", {"Text|*.txt", named.c_str()});
    EXPECT_EQ(asked, "It already exists: Enter again to replace it.");
    EXPECT_EQ(Text(replaced), named);
    EXPECT_TRUE(AllowList_Contains(SaveAllowList, named.c_str()));
    EXPECT_EQ(FullPath_CurrentFolder(), startFolder);
}

TEST_F(FileChooserWindowTest, ClosingTheWindowCancelsTheChooserAndTheQuitReachesTheGame) {
    CapturingConsole errors(g_ErrorConsole);
    g_Steps = {[] { Down(); }, [] { PushQuit(); }};
    const CallArg result = CallBuiltinOwned("get_open_filename", {"All|*.*", ""});
    EXPECT_EQ(Text(result), "");
    EXPECT_EQ(g_NextStep, 2u);
    // The quit may not show in the first pump, so a second is allowed; it runs only if the first
    // answers false.
    const bool quitSeen = Window_PumpMessages() || Window_PumpMessages();
    EXPECT_TRUE(quitSeen);
}

TEST_F(FileChooserWindowTest, WithoutThePanelTheScriptAnswersAtOnce) {
    CapturingConsole errors(g_ErrorConsole);
    DialogHost_SetPanelForced(false);  // the offscreen driver shows no dialogs
    ASSERT_FALSE(DialogHost_UsesPanel());
    EXPECT_EQ(Text(CallBuiltinOwned("get_open_filename", {"All|*.*", ""})), "");
    DialogHost_PushAnswer(true, "picked.sav");
    // The scripted name is relative, and the answer is expected as a full path under the current
    // folder.
    const std::string picked = FullPath_Of("picked.sav", startFolder);
    EXPECT_EQ(Text(CallBuiltinOwned("get_save_filename", {"All|*.*", ""})), picked);
    EXPECT_TRUE(AllowList_Contains(SaveAllowList, picked.c_str()));
    DialogHost_PushAnswer(false, "declined.txt");
    // The declined answer carries a name, yet the result is empty: the flag decides.
    EXPECT_EQ(Text(CallBuiltinOwned("get_open_filename_ext", {"All|*.*", "", folder.c_str(), "t"})), "");
    // A non-string argument of an _ext form answers the empty string without asking.
    DialogHost_PushAnswer(true, "kept.txt");
    EXPECT_EQ(Text(CallBuiltinOwned("get_open_filename_ext", {"All|*.*", "", 3, "t"})), "");
    // Gets kept.txt, which shows that the refused call before it left the queued answer in place.
    EXPECT_EQ(Text(CallBuiltinOwned("get_open_filename", {"All|*.*", ""})), FullPath_Of("kept.txt", startFolder));
    EXPECT_EQ(g_ModalFrames, 0);
}

}  // namespace
