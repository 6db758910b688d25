/*
 * Puts messages, questions, text entry, error forms and file choosing before the user, or answers
 * them from a script when no dialog is to appear. Message, question and error boxes try the window
 * system first and treat a negative result as unanswered; entry and file dialogs use the in-window
 * panel when DialogHost_UsesPanel allows it. Otherwise they take the oldest queued answer, and an
 * empty queue falls back to a default or to cancel. Queue, defaults and switches share one
 * HostState, which DialogHost_Reset returns to its starting values.
 */
#include "platform/DialogHost.h"

#include <cstdlib>
#include <cstring>
#include <deque>

#include <unistd.h>

#include "core/Console.h"
#include "core/FullPath.h"
#include "core/Utf8Text.h"
#include "platform/DialogPanel.h"
#include "platform/FileChooser.h"
#include "platform/PlatformWindow.h"
#include "platform/WindowSystem.h"
#include "core/HookCensus.h"

namespace {

// An unset variable counts as no match, and the comparison is exact: "Yes" does not match "yes".
bool EnvironmentSays(const char* name, const char* value) {
    const char* set = std::getenv(name);
    return set != nullptr && std::strcmp(set, value) == 0;
}

bool QuestionAnswerFromEnvironment() { return EnvironmentSays("TRV2_DIALOG_ANSWER", "yes"); }
// Headless runs that must go on past errors that may be ignored.
bool IgnoreErrorsFromEnvironment() { return EnvironmentSays("TRV2_IGNORE_ERRORS", "1"); }

struct HostState {
    std::deque<DialogScriptAnswer> script;
    bool defaultQuestion = QuestionAnswerFromEnvironment();
    bool ignoreErrors = IgnoreErrorsFromEnvironment();
    // Rules out both the system boxes and the panel.
    bool scriptedOnly = false;
    // Stands in for the window system's own ShowsDialogs; a window and a canvas are still needed.
    bool panelForced = false;
    std::string lastShown;
};

// Run after every dialog (the input state forgets what the dialog took).
void (*g_AfterDialog)() = nullptr;
HOOK_CENSUS_TABLE(g_AfterDialog, "platform.AfterDialog", afterDialog);

// A function-local static is built on first call, so static initialisers may use it in any order.
// The environment is read at that moment and again on a reset.
HostState& Host() {
    static HostState state;
    return state;
}

// The host lives for the whole process: made at start, so that no run's memory
// totals hold it.
[[maybe_unused]] const bool g_HostMade = (Host(), true);

// The next scripted answer, or none.
bool TakeScripted(DialogScriptAnswer* answer) {
    // The caller's answer is left untouched when the queue is empty.
    if (Host().script.empty()) return false;
    *answer = std::move(Host().script.front());
    Host().script.pop_front();
    return true;
}

// A box of the window system; -1 when answering as scripted.
int32_t SystemBox(const char* caption, const char* text, const char* const* buttons, int32_t count, bool error) {
    if (Host().scriptedOnly) return -1;
    return Platform_WindowSystem().ButtonBox(caption, text, buttons, count, error);
}

// A null must not reach std::string or a %s format, where it is undefined behaviour.
const char* OrEmpty(const char* text) { return text != nullptr ? text : ""; }

}  // namespace

void DialogHost_PushAnswer(bool confirm, std::string_view text) {
    Host().script.push_back({confirm, std::string(text)});
}

// The after-dialog hook is not part of the state and stays installed.
void DialogHost_Reset() {
    Host().script.clear();
    Host().defaultQuestion = QuestionAnswerFromEnvironment();
    Host().ignoreErrors = IgnoreErrorsFromEnvironment();
    Host().scriptedOnly = false;
    Host().panelForced = false;
    Host().lastShown.clear();
}

void DialogHost_SetDefaultQuestionAnswer(bool confirm) { Host().defaultQuestion = confirm; }
void DialogHost_SetIgnoreErrors(bool ignore) { Host().ignoreErrors = ignore; }
void DialogHost_SetScriptedOnly(bool scripted) { Host().scriptedOnly = scripted; }
void DialogHost_SetPanelForced(bool forced) { Host().panelForced = forced; }

bool DialogHost_UsesPanel() {
    // A queued answer takes precedence over the panel, so a script also works while a window is
    // open.
    if (Host().scriptedOnly || !Host().script.empty() || !DialogPanel_HasCanvas()) return false;
    const IWindowSystem& system = Platform_WindowSystem();
    return system.HasWindow() && (Host().panelForced || system.ShowsDialogs());
}

const std::string& DialogHost_LastShownText() { return Host().lastShown; }

void DialogHost_SetAfterDialog(void (*afterDialog)()) { g_AfterDialog = afterDialog; }

void DialogHost_AfterDialog() {
    if (g_AfterDialog != nullptr) g_AfterDialog();
}

void Dialog_ShowMessage(const char* caption, const char* text) {
    Window_PrepareForDialog();
    Host().lastShown = OrEmpty(text);
    static const char* const kButtons[] = {"OK"};
    // A box that was shown ends the call here: nothing is printed and the script keeps its
    // answers.
    if (SystemBox(OrEmpty(caption), OrEmpty(text), kButtons, 1, false) >= 0) return;
    DialogScriptAnswer ignored;
    // The answer has no effect but is still consumed, so a script must hold one entry for each
    // unshown message or later dialogs get the wrong ones.
    TakeScripted(&ignored);
    g_ErrorConsole->Output("%s\n", OrEmpty(text));
}

bool Dialog_ShowQuestion(const char* caption, const char* text) {
    Window_PrepareForDialog();
    Host().lastShown = OrEmpty(text);
    static const char* const kButtons[] = {"Yes", "No"};
    const int32_t chosen = SystemBox(OrEmpty(caption), OrEmpty(text), kButtons, 2, false);
    // The result is the button's index: 0 is Yes and 1 is No. Negative means no box answered, and
    // the script or the default decides.
    bool yes = chosen == 0;
    if (chosen < 0) {
        DialogScriptAnswer answer;
        yes = TakeScripted(&answer) ? answer.confirm : Host().defaultQuestion;
        g_ErrorConsole->Output("%s\n(answered %s)\n", OrEmpty(text), yes ? "Yes" : "No");
    }
    g_NormalConsole->Output(yes ? "Finished dialog - IDOK\n" : "Finished dialog - IDCANCEL\n");
    return yes;
}

namespace {

// A modal entry panel; true for OK with the answer in *answer.
bool EntryPanel(DialogPanelKind kind, const char* caption, const char* prompt, const char* defaultText,
                std::string* answer) {
    DialogPanel panel(kind, caption, prompt, defaultText);
    DialogPanel_RunModal(panel);
    const bool ok = panel.Outcome() == DialogPanelOutcome::Confirmed;
    // Written only on OK; after a cancel the caller's string is unchanged.
    if (ok) *answer = panel.Text();
    return ok;
}

bool GetEntry(DialogPanelKind kind, const char* caption, const char* prompt, const char* defaultText,
              std::string* answer) {
    Window_PrepareForDialog();
    Host().lastShown = OrEmpty(prompt);
    std::string text;
    bool ok = false;
    if (DialogHost_UsesPanel()) {
        ok = EntryPanel(kind, caption, prompt, defaultText, &text);
    } else {
        DialogScriptAnswer scripted;
        // An empty queue counts as cancel, and so does a queued refusal, which is used up all the
        // same. The default text plays no part on this path.
        ok = TakeScripted(&scripted) && scripted.confirm;
        if (ok) text = std::move(scripted.text);
    }
    // The answer itself is not logged: it may be a password.
    g_ErrorConsole->Output("%s\n(answered %s)\n", OrEmpty(prompt), ok ? "OK" : "Cancel");
    if (!ok) return false;
    // Cut after whole characters, never inside one.
    const char* cut = Utf8_SkipChars(text.c_str(), static_cast<int32_t>(kDialogAnswerMaxLength));
    // The length is worked out before the resize, while the pointer into the text is still valid.
    // A null cut leaves the text whole.
    if (cut != nullptr) text.resize(static_cast<size_t>(cut - text.c_str()));
    *answer = std::move(text);
    return true;
}

}  // namespace

bool Dialog_GetString(const char* caption, const char* prompt, const char* defaultText, std::string* answer) {
    return GetEntry(DialogPanelKind::Text, caption, prompt, defaultText, answer);
}

bool Dialog_GetInteger(const char* caption, const char* prompt, const char* defaultText, std::string* answer) {
    return GetEntry(DialogPanelKind::Integer, caption, prompt, defaultText, answer);
}

// Returns 1 to abort and 0 to go on. An error that may not be ignored gives 1 whatever the script
// or the ignore setting says.
int32_t ErrorForm_Show(const char* text, bool mayIgnore) {
    g_ErrorConsole->Output("%s\n", OrEmpty(text));
    std::string shown = OrEmpty(text);
    // SDL closes the box on every button: Copy and Clear show the form again.
    for (;;) {
        static const char* const kButtons[] = {"Abort", "Copy", "Clear", "Ignore"};
        // Ignore stands last so that a count of 3 leaves it out without shifting the other
        // indices.
        const int32_t chosen = SystemBox("Code Error", shown.c_str(), kButtons, mayIgnore ? 4 : 3, true);
        if (chosen < 0) break;
        if (chosen == 0) return 1;
        if (chosen == 3) return 0;
        if (chosen == 1) Platform_WindowSystem().SetClipboardText(shown.c_str());
        // Clear changes the text for the rest of the loop, so a later Copy puts the single space
        // on the clipboard.
        if (chosen == 2) shown = " ";
    }
    DialogScriptAnswer scripted;
    // Here a confirmed scripted answer means abort. Without one, the ignore setting decides.
    const bool abort = TakeScripted(&scripted) ? scripted.confirm : !Host().ignoreErrors;
    return (abort || !mayIgnore) ? 1 : 0;
}

// Splits "name|pattern|name|pattern" into pairs. "Text|*.txt|All|*.*" gives two entries;
// "Text|*.txt|All" gives one, as a name without a pattern is dropped. An empty filter gives none.
std::vector<std::pair<std::string, std::string>> FileFilter_Entries(std::string_view filter) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    // The bound includes the size itself, so a filter that ends in a bar yields a last empty part.
    while (start <= filter.size()) {
        const size_t bar = filter.find('|', start);
        const size_t end = bar == std::string_view::npos ? filter.size() : bar;
        parts.push_back(filter.substr(start, end - start));
        if (bar == std::string_view::npos) break;
        start = bar + 1;
    }
    std::vector<std::pair<std::string, std::string>> entries;
    for (size_t at = 0; at + 1 < parts.size(); at += 2)
        if (!parts[at + 1].empty()) entries.emplace_back(std::string(parts[at]), std::string(parts[at + 1]));
    return entries;
}

namespace {

// The file chooser in the window, else the script: a confirmed answer with a
// name gives its full path, anything else none. The current folder is the
// same afterwards.
std::string ChooseFile(FileChooserMode mode, const char* filter, const char* defaultName, const char* folder,
                       const char* caption) {
    Window_PrepareForDialog();
    // Taken before the chooser runs, both to resolve a relative scripted name and to detect a
    // changed folder afterwards.
    const std::string current = FullPath_CurrentFolder();
    const char* what = mode == FileChooserMode::Open ? "Open file" : "Save file";
    std::string path;
    if (DialogHost_UsesPanel()) {
        FileChooser chooser(mode, filter, defaultName, folder, caption);
        FileChooser_RunModal(chooser);
        if (chooser.Outcome() == DialogPanelOutcome::Confirmed) path = chooser.ChosenPath();
    } else {
        DialogScriptAnswer scripted;
        if (TakeScripted(&scripted) && scripted.confirm && !scripted.text.empty())
            path = FullPath_Of(scripted.text, current);
    }
    // Changes back only when the folder was known and differs now; a failure is logged and the
    // chosen path is still returned.
    if (!current.empty() && FullPath_CurrentFolder() != current && chdir(current.c_str()) != 0)
        g_ErrorConsole->Output("%s: the folder %s could not be restored\n", what, current.c_str());
    g_ErrorConsole->Output("%s: %zu filter entries offered; answered %s\n", what,
                           FileFilter_Entries(OrEmpty(filter)).size(), path.empty() ? "Cancel" : path.c_str());
    // An empty path is the sign of a cancel.
    return path;
}

}  // namespace

std::string ChooseFileToOpen(const char* filter, const char* defaultName, const char* folder, const char* caption) {
    return ChooseFile(FileChooserMode::Open, filter, defaultName, folder, caption);
}

std::string ChooseFileToSave(const char* filter, const char* defaultName, const char* folder, const char* caption) {
    return ChooseFile(FileChooserMode::Save, filter, defaultName, folder, caption);
}

bool ShowQuestion(const char* text) {
    const bool yes = Dialog_ShowQuestion(Window_GetCaption(), text);
    // The hook runs once the dialog is over and before the caller gets the answer;
    // Dialog_ShowQuestion itself does not run it.
    DialogHost_AfterDialog();
    return yes;
}
