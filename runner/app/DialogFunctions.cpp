/*
 * Implements the message, question, text entry, login and file dialogs that games call, along with
 * stored splash settings and rows that merely log a line. The modal forms block until answered and
 * return the answer directly. The asynchronous forms return a request id at once: the request
 * joins a queue, the oldest one is put on screen by its per-frame poll, completion fills in its
 * answer, and its result builder turns that into a map and lets the next dialog up. Requests sit
 * both in the general request list and in the dialog queue, so a destroyed record has to leave the
 * queue too.
 */
#include "app/internal/DialogFunctions.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "code/ArgReaders.h"
#include "code/BuiltinFunctions.h"
#include "code/EventNumbers.h"
#include "code/RuntimeError.h"
#include "core/Console.h"
#include "core/GameFiles.h"
#include "core/MemoryManager.h"
#include "core/NumberConversion.h"
#include "core/TaggedValue.h"
#include "core/TextRoutines.h"
#include "ds/AsyncRequests.h"
#include "ds/DsResultMaps.h"
#include "input/InputFunctions.h"
#include "input/InputState.h"
#include "platform/DialogHost.h"
#include "platform/DialogPanel.h"
#include "platform/PlatformWindow.h"
#include "debugger/DebuggerLink.h"
#include "world/HighScoreFunctions.h"
#include "world/WorldBuiltinArgs.h"

namespace {

// The index is tested before the kind is read, so a missing argument counts as not text and the
// callers fall through to their number branch.
bool IsText(int32_t argc, const CTaggedValue* args, int32_t index) {
    return index < argc && args[index].Kind() == KIND_STRING;
}

// Shown text after the '#' line-break rule.
std::string Shown(const char* text) {
    // A null text becomes an empty one. The '#' rule works in place on the buffer and may shorten
    // the text, so the string is then cut at its first NUL to bring its length back in line.
    std::string copy = text != nullptr ? text : "";
    String_ConvertHashNewlines(copy.data());
    copy.resize(std::strlen(copy.c_str()));
    return copy;
}

// A number as show_message writes it: "%d" when integral, else "%.2f".
std::string NumberText(double value) {
    char text[64];
    // The range test comes before the cast because converting a double outside int32 is undefined.
    // 3.0 gives "3", 2.5 gives "2.50", and 3000000000 is integral but too large, so it gives
    // "3000000000.00".
    if (std::floor(value) == value && std::fabs(value) < 2147483648.0)
        std::snprintf(text, sizeof text, "%d", static_cast<int32_t>(value));
    else
        std::snprintf(text, sizeof text, "%.2f", value);
    return text;
}

std::string ValueText(int32_t argc, const CTaggedValue* args, int32_t index) {
    if (IsText(argc, args, index)) return Shown(WorldArg_Text(argc, args, index));
    return NumberText(WorldArg_Number(argc, args, index));
}

// A default answer: a string after the '#' rule, a number rounded and "%d".
std::string RoundedDefault(int32_t argc, const CTaggedValue* args, int32_t index) {
    // 2.7 gives "3" here, where NumberText would give "2.70".
    if (IsText(argc, args, index)) return Shown(WorldArg_Text(argc, args, index));
    char text[32];
    std::snprintf(text, sizeof text, "%d", DoubleToInt32Round(WorldArg_Number(argc, args, index)));
    return text;
}

void SetText(CTaggedValue& result, const std::string& text) { TaggedValue_SetString(&result, text.c_str()); }

// Modal dialogs -------------------------------------------------------------------

// Shows a modal dialog with the debugger link answering from its service
// thread for exactly as long as the dialog is open.
template <class Dialog>
auto WhileDebuggerAnswers(Dialog dialog) {
    // The scope object lives until dialog() has returned, which ties the answering thread to the
    // time the dialog is open.
    const DebugModalScope debuggerAnswers;
    return dialog();
}

RUNNER_BUILTIN(F_ShowMessage) {
    const std::string text = ValueText(argc, args, 0);
    WhileDebuggerAnswers([&] {
        Dialog_ShowMessage(Window_GetCaption(), text.c_str());
        return true;
    });
    TaggedValue_SetReal(&result, 1.0);
    // Input is cleared after the dialog closes so that the key or click that dismissed it does not
    // act in the game as well.
    Input_ClearAll();
}

RUNNER_BUILTIN(F_ShowQuestion) {
    const std::string text = Shown(WorldArg_Text(argc, args, 0));
    const bool yes = WhileDebuggerAnswers([&] { return Dialog_ShowQuestion(Window_GetCaption(), text.c_str()); });
    TaggedValue_SetReal(&result, yes ? 1.0 : 0.0);
    Input_ClearAll();
}

// A numeric default is shown with two decimals, so 5 appears as "5.00"; the asynchronous form goes
// through RoundedDefault and shows "5".
RUNNER_BUILTIN(F_GetString) {
    std::string defaultText;
    if (IsText(argc, args, 1)) {
        defaultText = Shown(WorldArg_Text(argc, args, 1));
    } else {
        char text[64];
        std::snprintf(text, sizeof text, "%.2f", WorldArg_Number(argc, args, 1));
        defaultText = text;
    }
    std::string answer;
    const std::string prompt = Shown(WorldArg_Text(argc, args, 0));
    const bool ok = WhileDebuggerAnswers(
        [&] { return Dialog_GetString(Window_GetCaption(), prompt.c_str(), defaultText.c_str(), &answer); });
    // Cancel returns an empty text, whatever the dialog left in the answer.
    if (!ok) answer.clear();
    SetText(result, answer);
    Input_ClearAll();
}

RUNNER_BUILTIN(F_GetInteger) {
    const std::string defaultText = RoundedDefault(argc, args, 1);
    // Cancel keeps the number default taken to the nearest integer (a string default gives 0).
    double value = IsText(argc, args, 1) ? 0.0 : DoubleToInt32Round(WorldArg_Number(argc, args, 1));
    std::string answer;
    const std::string prompt = Shown(WorldArg_Text(argc, args, 0));
    // The default stands unless the dialog was confirmed. A confirmed answer goes through strtod,
    // so text that does not begin with a number gives 0.
    if (WhileDebuggerAnswers(
            [&] { return Dialog_GetInteger(Window_GetCaption(), prompt.c_str(), defaultText.c_str(), &answer); }))
        value = std::strtod(answer.c_str(), nullptr);
    TaggedValue_SetReal(&result, value);
    Input_ClearAll();
}

RUNNER_BUILTIN(F_ShowError) {
    (void)result;
    // How the error appears is decided by the presentation that ErrorForm_Create installs.
    Code_Error_Report(WorldArg_Text(argc, args, 0), WorldArg_FlagFromHalf(argc, args, 1));
}

// File choice: all four arguments of the _ext forms must be strings.
void ChooseFile(CTaggedValue& result, int32_t argc, CTaggedValue* args, bool save, bool extended) {
    // One argument of another kind ends the call with an empty path before a dialog opens, and
    // input is left as it was.
    if (extended)
        for (int32_t at = 0; at < 4; ++at)
            if (!IsText(argc, args, at)) {
                SetText(result, "");
                return;
            }
    // The plain forms have no folder or caption argument and pass null for both.
    const char* folder = extended ? WorldArg_Text(argc, args, 2) : nullptr;
    const char* caption = extended ? WorldArg_Text(argc, args, 3) : nullptr;
    const std::string path =
        save ? ChooseFileToSave(WorldArg_Text(argc, args, 0), WorldArg_Text(argc, args, 1), folder, caption)
             : ChooseFileToOpen(WorldArg_Text(argc, args, 0), WorldArg_Text(argc, args, 1), folder, caption);
    // The game may read (or write) what the player picked, wherever it lies.
    if (!path.empty()) {
        // The list is passed by address because adding may change its head. The check before it
        // keeps a file picked twice from being listed twice, and an empty path adds nothing.
        AllowedName** list = save ? &SaveAllowList : &ReadAllowList;
        if (!AllowList_Contains(*list, path.c_str())) AllowList_Add(list, path.c_str(), false);
    }
    SetText(result, path);
    Input_ClearAll();
}
// The two flags are save and extended, in that order, for this row and the three after it.
RUNNER_BUILTIN(F_GetOpenFilename) { ChooseFile(result, argc, args, false, false); }
RUNNER_BUILTIN(F_GetSaveFilename) { ChooseFile(result, argc, args, true, false); }
RUNNER_BUILTIN(F_GetOpenFilenameExt) { ChooseFile(result, argc, args, false, true); }
RUNNER_BUILTIN(F_GetSaveFilenameExt) { ChooseFile(result, argc, args, true, true); }

// Splash and show_* settings (stored only) ----------------------------------------

struct SplashSettings {
    std::string caption;
    bool fullscreen = false, border = true, adapt = false, top = false, main = true, cursor = true;
    bool interrupt = false, stopKey = false, stopMouse = false;
    int32_t width = 0, height = 0;
    double colour = 0.0, scale = 0.0;
};
SplashSettings g_Splash;

template <bool SplashSettings::*Field>
void F_SplashFlag(CTaggedValue&, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    g_Splash.*Field = DoubleToInt32Round(WorldArg_Number(argc, args, 0)) > 0;
}
RUNNER_BUILTIN(F_SplashSetCaption) {
    (void)result;
    g_Splash.caption = WorldArg_Text(argc, args, 0) != nullptr ? WorldArg_Text(argc, args, 0) : "";
}
RUNNER_BUILTIN(F_SplashSetSize) {
    (void)result;
    g_Splash.width = DoubleToInt32Round(WorldArg_Number(argc, args, 0));
    g_Splash.height = DoubleToInt32Round(WorldArg_Number(argc, args, 1));
}
RUNNER_BUILTIN(F_SplashSetColor) {
    (void)result;
    g_Splash.colour = WorldArg_Number(argc, args, 0);
}
RUNNER_BUILTIN(F_SplashSetScale) {
    (void)result;
    g_Splash.scale = WorldArg_Number(argc, args, 0);
}
// The splash displays show nothing on this platform and report success.
RUNNER_BUILTIN(F_SplashShow) {
    (void)result, (void)argc, (void)args;
    // The result is not written here; input is cleared as after a real dialog.
    Input_ClearAll();
}
RUNNER_BUILTIN(F_ShowImageOrVideo) {
    (void)result;
    g_Splash.fullscreen = WorldArg_FlagFromHalf(argc, args, 1);
    // The two flags are kept opposite: a full-screen display is not drawn in the main window.
    g_Splash.main = !g_Splash.fullscreen;
    Input_ClearAll();
}
RUNNER_BUILTIN(F_ShowText) {
    g_Splash.colour = WorldArg_Number(argc, args, 2);
    // The full-screen flag is argument 1 here as well, so the rest is shared with the image and
    // video rows.
    F_ShowImageOrVideo(result, nullptr, nullptr, argc, args);
}

// Rows that only say they are not available ---------------------------------------

template <const char* Line, int32_t Kind>
void F_ConsoleRow(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t, CTaggedValue*) {
    // The line is printed through "%s" so that a percent sign in it could not be taken as a
    // format. Kind then picks the result, and kNoResult matches none of the tests and leaves the
    // result untouched.
    g_NormalConsole->Output("%s", Line);
    if (Kind == 1) TaggedValue_SetReal(&result, 1.0);
    if (Kind == 0) TaggedValue_SetReal(&result, 0.0);
    if (Kind == 2) TaggedValue_SetString(&result, "");
}
// These values must agree with the numbers F_ConsoleRow compares Kind with.
constexpr int32_t kNoResult = -1, kZero = 0, kOne = 1, kEmptyText = 2;

// A string literal cannot be a template argument, but a named array at namespace scope can, which
// is why every line gets a name.
#define CONSOLE_LINE(name, text) constexpr char name[] = text;
CONSOLE_LINE(kShowInfo, "show_info(str) not supported\n")
CONSOLE_LINE(kLoadInfo, "load_info(str) not supported\n")
CONSOLE_LINE(kShowMessageExt, "show_message_ext(str,but1,but2,but3) not impleneted\n")
CONSOLE_LINE(kMessageBackground, "message_background(back) not impleneted\n")
CONSOLE_LINE(kMessageButton, "message_button(spr) not impleneted\n")
CONSOLE_LINE(kMessageTextFont, "message_text_font(name,size,color,style) not impleneted\n")
CONSOLE_LINE(kMessageButtonFont, "message_button_font(name,size,color,style) not impleneted\n")
CONSOLE_LINE(kMessageInputFont, "message_input_font(name,size,color,style) not impleneted\n")
CONSOLE_LINE(kMessageAlpha, "message_alpha(alpha) not impleneted\n")
CONSOLE_LINE(kMessageMouseColor, "message_mouse_color(col) not impleneted\n")
CONSOLE_LINE(kMessageInputColor, "message_input_color(col) not impleneted\n")
CONSOLE_LINE(kMessagePosition, "message_position(x,y) not impleneted\n")
CONSOLE_LINE(kMessageSize, "message_size(w,h)not impleneted\n")
CONSOLE_LINE(kMessageCaption, "message_caption(show,str) not impleneted\n")
CONSOLE_LINE(kShowMenu, "show_menu(str,default) not implemented.\n")
CONSOLE_LINE(kShowMenuPos, "show_menu_pos(X,Y,str,default) not implemented.\n")
CONSOLE_LINE(kGetColor, "get_color(def) is not implemented\n")
CONSOLE_LINE(kGetDirectory, "get_directory(dname) not implemented.\n")
CONSOLE_LINE(kGetDirectoryAlt, "get_directory_alt(capt,root) not implemented.\n")

template <const char* Line, int32_t Kind>
void F_ConsoleRowClearing(CTaggedValue& result, CLiveInstance* self, CLiveInstance* other, int32_t argc,
                          CTaggedValue* args) {
    // For rows that stand in for a dialog: input is cleared just as if one had been shown and
    // closed.
    F_ConsoleRow<Line, Kind>(result, self, other, argc, args);
    Input_ClearAll();
}

// Asynchronous dialogs ------------------------------------------------------------

struct DIALOG_REQ_CONTEXT;
// Takes a record being destroyed out of the dialog queue (a pass's end frees
// the pending list without delivering).
void LeaveQueue(const DIALOG_REQ_CONTEXT* record);

// A dialog request carried by the general asynchronous request record, which supplies the id,
// state, status and answer block. The texts are copied, so the caller may wipe or free its own as
// soon as the record exists.
struct DIALOG_REQ_CONTEXT : HTTP_REQ_CONTEXT {
    DIALOG_REQ_CONTEXT(AsyncDialogKind dialogKind, const char* caption, const char* prompt, const char* defaultText,
                       AsyncProcessFn process)
        : HTTP_REQ_CONTEXT(nullptr, 0, process, nullptr, nullptr),
          dialogKind(dialogKind),
          caption(caption != nullptr ? caption : ""),
          prompt(prompt != nullptr ? prompt : ""),
          defaultText(defaultText != nullptr ? defaultText : ""),
          hasDefault(defaultText != nullptr) {
        // Marks the record as a dialog. PendingDialog tests this before it casts a general request
        // down to this type.
        kind = 1;
    }
    ~DIALOG_REQ_CONTEXT() override {
        // Both steps run before the base destructor, while the answer block and the id can still
        // be read. A record already taken out by Finish is simply not found in the queue.
        WipeTexts();
        LeaveQueue(this);
    }

    // The password may stand in the default and in the answer: wiped, not only freed.
    void WipeTexts() {
        Wipe(defaultText);
        // The block is overwritten but stays allocated, and its size is kept, so wiping it a
        // second time in the destructor is harmless.
        if (data != nullptr && dataSize > 0) explicit_bzero(data, static_cast<size_t>(dataSize));
    }
    static void Wipe(std::string& text) {
        // clear() alone would leave the characters in the buffer, and an ordinary memset before it
        // could be optimised away; explicit_bzero is not.
        if (!text.empty()) explicit_bzero(text.data(), text.size());
        text.clear();
    }

    DIALOG_REQ_CONTEXT* queueNext = nullptr;  // toward older requests
    AsyncDialogKind dialogKind;
    std::string caption;
    std::string prompt;
    std::string defaultText;
    bool hasDefault;
};

DIALOG_REQ_CONTEXT* g_DialogQueue = nullptr;  // newest first
// Holds -1 while the queue is empty. ShowNext sets it; the dialog itself opens later, when that
// request is polled.
int32_t g_ShownId = -1;                       // the request whose dialog is on screen
int32_t g_PanelId = -1;                       // the request whose modeless panel is open

DIALOG_REQ_CONTEXT* OldestQueued() {
    // New requests are put at the head, so the oldest is at the tail. Dialogs thus appear in the
    // order they were asked for.
    DIALOG_REQ_CONTEXT* oldest = g_DialogQueue;
    while (oldest != nullptr && oldest->queueNext != nullptr) oldest = oldest->queueNext;
    return oldest;
}

void ShowNext() {
    const DIALOG_REQ_CONTEXT* oldest = OldestQueued();
    g_ShownId = oldest != nullptr ? oldest->id : -1;
}

// Takes an answered request out of the queue and puts the next one up. With 7, 6, 5 queued, 5 is
// on screen; finishing it makes 6 the shown one. The result builders call this, so a later dialog
// waits until the earlier answer has been turned into a map.
void Finish(const HTTP_REQ_CONTEXT* record) {
    for (DIALOG_REQ_CONTEXT** link = &g_DialogQueue; *link != nullptr; link = &(*link)->queueNext) {
        if ((*link)->id == record->id) {
            *link = (*link)->queueNext;
            break;
        }
    }
    ShowNext();
}

void LeaveQueue(const DIALOG_REQ_CONTEXT* record) {
    // Walking the links rather than the records lets the head and a middle record be unlinked by
    // the same assignment.
    for (DIALOG_REQ_CONTEXT** link = &g_DialogQueue; *link != nullptr; link = &(*link)->queueNext) {
        if (*link == record) {
            *link = record->queueNext;
            // The panel belongs to the request being destroyed, so nobody would be left to collect
            // its answer or close it.
            if (record->id == g_PanelId) {
                DialogPanel_CloseModeless();
                g_PanelId = -1;
            }
            // The record is already unlinked at this point, so ShowNext cannot pick the one that
            // is being destroyed. If another dialog is on screen, it stays.
            if (record->id == g_ShownId) ShowNext();
            return;
        }
    }
}

// Finds a dialog that still awaits its answer, or null. Completed requests are left out, so a
// second completion of the same id does nothing.
DIALOG_REQ_CONTEXT* PendingDialog(int32_t id) {
    for (HTTP_REQ_CONTEXT* record = RequestList_Head(); record != nullptr; record = record->next)
        if (record->id == id && record->kind == 1 && record->state.load() != kRequestComplete)
            return static_cast<DIALOG_REQ_CONTEXT*>(record);
    return nullptr;
}

// The answer of a complete request as text (its data block).
const char* AnswerText(const HTTP_REQ_CONTEXT* record) {
    return record->data != nullptr ? reinterpret_cast<const char*>(record->data) : "";
}

// Builds the map for text, integer and question dialogs. The answer goes in twice, as text under
// "result" and as a number under "value": "12" gives 12, a question's "1" gives 1, and the empty
// text of a No or a cancel gives 0.
int32_t InputQueryResult(HTTP_REQ_CONTEXT* record, void*, int32_t* outMap) {
    const char* text = AnswerText(record);
    *outMap = DsMap_CreateFromPairs(4, "id", static_cast<double>(record->id), nullptr, "result", 0.0, text, "value",
                                    std::strtod(text, nullptr), nullptr, "status",
                                    static_cast<double>(record->httpStatus), nullptr);
    Finish(record);
    return kAsyncDialog;
}

// A message has no answer to pass on, so its map holds just the id and the status.
int32_t MessageResult(HTTP_REQ_CONTEXT* record, void*, int32_t* outMap) {
    *outMap = DsMap_CreateFromPairs(2, "id", static_cast<double>(record->id), nullptr, "status",
                                    static_cast<double>(record->httpStatus), nullptr);
    Finish(record);
    return kAsyncDialog;
}

// Splits the stored login answer back into its two texts. For "ann#pw" the received size is 3 and
// the '#' has become NUL: the name is the first 3 characters and the password starts at offset 4.
int32_t LoginResult(HTTP_REQ_CONTEXT* record, void*, int32_t* outMap) {
    // The name ends at the received size; the password follows the "#" (or NUL).
    const char* text = AnswerText(record);
    // The text is measured up to its first NUL, and the name length below is limited to that.
    const size_t total = record->data != nullptr ? std::strlen(text) : 0;
    const size_t nameLength = static_cast<size_t>(record->received < 0 ? 0 : record->received);
    std::string name(text, std::min(nameLength, total));
    const char* password = nameLength < static_cast<size_t>(record->dataSize) && record->data != nullptr
                               ? text + nameLength + 1
                               : "";
    // A cancelled login arrives as "#" with length 0. Without a name no password is handed on.
    if (nameLength == 0) password = "";
    *outMap = DsMap_CreateFromPairs(4, "id", static_cast<double>(record->id), nullptr, "username", 0.0, name.c_str(),
                                    "password", 0.0, password, "status", static_cast<double>(record->httpStatus),
                                    nullptr);
    // The map has been built from both texts by now, so the working copies in the name and in the
    // record can go.
    DIALOG_REQ_CONTEXT::Wipe(name);
    static_cast<DIALOG_REQ_CONTEXT*>(record)->WipeTexts();
    Finish(record);
    return kAsyncDialog;
}

AsyncProcessFn ResultBuilder(AsyncDialogKind kind) {
    switch (kind) {
        case AsyncDialogKind::Message: return &MessageResult;
        case AsyncDialogKind::Login: return &LoginResult;
        // Questions come here too; their answer is "1" or empty, which InputQueryResult turns into
        // 1 or 0.
        default: return &InputQueryResult;
    }
}

DialogPanelKind PanelKind(AsyncDialogKind kind) {
    switch (kind) {
        case AsyncDialogKind::Message: return DialogPanelKind::Message;
        case AsyncDialogKind::Question: return DialogPanelKind::Question;
        case AsyncDialogKind::Login: return DialogPanelKind::Login;
        default: return DialogPanelKind::Text;
    }
}

// Completes a login request from a name and a password; the joined text is wiped.
void CompleteLogin(int32_t id, bool ok, const std::string& name, const std::string& password) {
    std::string joined;
    // Room for both texts, the '#' and a NUL is taken up front. Growing while appending could move
    // the text and leave an unwiped copy of the password in the old buffer.
    joined.reserve(name.size() + password.size() + 2);
    joined.append(name).push_back('#');
    joined.append(password);
    // Cancel is reported as name length 0 with a bare separator, whatever had been typed.
    AsyncDialog_CompleteLogin(id, ok ? static_cast<int32_t>(name.size()) : 0, ok ? joined.c_str() : "#");
    DIALOG_REQ_CONTEXT::Wipe(joined);
}

// The modeless panel of the dialog on screen: opened on its first frame,
// answered on the frame after it closed.
void AnswerWithPanel(DIALOG_REQ_CONTEXT* dialog) {
    // Opens the panel when this request has none, or when its panel is gone. It then returns, so
    // the game keeps running frames while the panel is up.
    if (g_PanelId != dialog->id || DialogPanel_Modeless() == nullptr) {
        DialogPanel_OpenModeless(PanelKind(dialog->dialogKind), dialog->caption.c_str(),
                                 dialog->dialogKind == AsyncDialogKind::Login ? "Login" : dialog->prompt.c_str(),
                                 dialog->defaultText.c_str());
        g_PanelId = dialog->id;
        return;
    }
    DialogPanel* panel = DialogPanel_Modeless();
    // Still open: the next poll looks again.
    if (panel->IsOpen()) return;
    const bool ok = panel->Outcome() == DialogPanelOutcome::Confirmed;
    switch (dialog->dialogKind) {
        // A message counts as acknowledged however its panel was closed, so the outcome is not
        // consulted.
        case AsyncDialogKind::Message: AsyncDialog_Complete(dialog->id, 1, "OK"); break;
        case AsyncDialogKind::Question: AsyncDialog_Complete(dialog->id, ok ? 1 : 0, ok ? "1" : ""); break;
        case AsyncDialogKind::InputQuery:
            AsyncDialog_Complete(dialog->id, ok ? 1 : 0, ok ? panel->Text().c_str() : "");
            break;
        case AsyncDialogKind::Login: CompleteLogin(dialog->id, ok, panel->Text(), panel->Password()); break;
    }
    // Closed after the switch, because the answer and password are read from the panel there.
    // Clearing the id lets the next request open a panel of its own.
    DialogPanel_CloseModeless();
    g_PanelId = -1;
    DialogHost_AfterDialog();
}

// Answers the dialog on screen through the dialog host, once per frame.
void AnswerShownDialog(HTTP_REQ_CONTEXT* record) {
    // Queued requests are polled as well, but those not on screen stop here, as does one that is
    // answered and waits for its result to be delivered.
    if (record->id != g_ShownId || record->state.load() == kRequestComplete) return;
    auto* dialog = static_cast<DIALOG_REQ_CONTEXT*>(record);
    // A request that already has its panel open stays with it, even if the host would now choose
    // otherwise.
    if (g_PanelId == dialog->id || DialogHost_UsesPanel()) {
        AnswerWithPanel(dialog);
        return;
    }
    // Without a panel the dialog is modal: the calls below block, and the request is completed
    // within this same poll.
    switch (dialog->dialogKind) {
        case AsyncDialogKind::Message:
            Dialog_ShowMessage(dialog->caption.c_str(), dialog->prompt.c_str());
            AsyncDialog_Complete(dialog->id, 1, "OK");
            break;
        case AsyncDialogKind::Question: {
            const bool yes = Dialog_ShowQuestion(dialog->caption.c_str(), dialog->prompt.c_str());
            AsyncDialog_Complete(dialog->id, yes ? 1 : 0, yes ? "1" : "");
            break;
        }
        case AsyncDialogKind::InputQuery: {
            std::string answer;
            const bool ok = Dialog_GetString(dialog->caption.c_str(), dialog->prompt.c_str(),
                                             dialog->defaultText.c_str(), &answer);
            AsyncDialog_Complete(dialog->id, ok ? 1 : 0, ok ? answer.c_str() : "");
            break;
        }
        case AsyncDialogKind::Login: {
            // The scripted answer is the name, "#" and the password.
            std::string answer;
            const bool ok = Dialog_GetString(dialog->caption.c_str(), "Login", nullptr, &answer);
            const size_t hash = answer.find('#');
            // "ann#pw" gives a name length of 3. Without a '#' the whole answer is the name, and a
            // separator is appended below so that the login still has one to split at. Cancel
            // gives 0.
            const int32_t nameLength = ok ? static_cast<int32_t>(hash == std::string::npos ? answer.size() : hash) : 0;
            if (ok && hash == std::string::npos) answer.push_back('#');
            AsyncDialog_CompleteLogin(dialog->id, nameLength, ok ? answer.c_str() : "#");
            DIALOG_REQ_CONTEXT::Wipe(answer);
            break;
        }
    }
    DialogHost_AfterDialog();
}

// Replaces the answer block of a record with a copy of the text, NUL included. Both sizes count
// that NUL, so "OK" gives 3.
void SetData(HTTP_REQ_CONTEXT* record, const char* text) {
    const size_t length = std::strlen(text);
    if (record->data != nullptr) {
        // The old answer may hold a password, so it is overwritten before it is freed, while
        // dataSize still tells its length.
        explicit_bzero(record->data, static_cast<size_t>(record->dataSize));
        MemoryManager_FreeBlock(record->data);
    }
    record->data = static_cast<uint8_t*>(MemoryManager_Allocate(static_cast<uint32_t>(length + 1), __FILE__, __LINE__, false));
    std::memcpy(record->data, text, length + 1);
    record->dataSize = static_cast<int32_t>(length + 1);
    record->received = static_cast<int32_t>(length + 1);
}

int32_t CreateFromBuiltin(AsyncDialogKind kind, const std::string& prompt, const char* defaultText) {
    return AsyncDialog_Create(kind, Window_GetCaption(), prompt.c_str(), defaultText);
}

RUNNER_BUILTIN(F_ShowMessageAsync) {
    TaggedValue_SetReal(&result, 1.0);
    // Returns the request id at once; the answer comes later in a map carrying the same "id",
    // which is how the game matches the two.
    const int32_t id = CreateFromBuiltin(AsyncDialogKind::Message, ValueText(argc, args, 0), nullptr);
    TaggedValue_SetReal(&result, id);
    Input_ClearAll();
}

RUNNER_BUILTIN(F_ShowQuestionAsync) {
    const int32_t id = CreateFromBuiltin(AsyncDialogKind::Question, Shown(WorldArg_Text(argc, args, 0)), nullptr);
    TaggedValue_SetReal(&result, id);
    Input_ClearAll();
}

// Serves get_string_async and get_integer_async alike, since the result map carries the answer
// both as text and as a number. A numeric default is rounded, so 2.7 is offered as "3".
RUNNER_BUILTIN(F_GetStringAsync) {
    // A string argument without text gives 0 and creates no request.
    if (IsText(argc, args, 1) && WorldArg_Text(argc, args, 1) == nullptr) {
        TaggedValue_SetReal(&result, 0.0);
        return;
    }
    const std::string defaultText = RoundedDefault(argc, args, 1);
    const int32_t id =
        CreateFromBuiltin(AsyncDialogKind::InputQuery, Shown(WorldArg_Text(argc, args, 0)), defaultText.c_str());
    TaggedValue_SetReal(&result, id);
}

RUNNER_BUILTIN(F_GetLoginAsync) {
    // Both defaults must be strings; otherwise no dialog is queued and the result is not written.
    if (!IsText(argc, args, 0) || !IsText(argc, args, 1)) return;
    std::string defaults = WorldArg_Text(argc, args, 0) != nullptr ? WorldArg_Text(argc, args, 0) : "";
    // Name and password travel as one default text, "name#password", the same form the login
    // answer takes.
    defaults.push_back('#');
    if (WorldArg_Text(argc, args, 1) != nullptr) defaults += WorldArg_Text(argc, args, 1);
    const int32_t id = AsyncDialog_Create(AsyncDialogKind::Login, Window_GetCaption(), "", defaults.c_str());
    // The record has made its own copy, which it wipes itself.
    DIALOG_REQ_CONTEXT::Wipe(defaults);
    TaggedValue_SetReal(&result, id);
}

}  // namespace

int32_t AsyncDialog_Create(AsyncDialogKind kind, const char* caption, const char* prompt, const char* defaultText) {
    Window_PrepareForDialog();
    auto* record = new DIALOG_REQ_CONTEXT(kind, caption, prompt, defaultText, ResultBuilder(kind));
    record->poll = &AnswerShownDialog;
    // Read before the insertion. When another dialog is already waiting or on screen, it keeps its
    // turn and the new one is reached through Finish.
    const bool wasEmpty = g_DialogQueue == nullptr;
    record->queueNext = g_DialogQueue;
    g_DialogQueue = record;
    if (wasEmpty) ShowNext();
    return record->id;
}

// Records the answer of a waiting dialog. An unknown or already completed id is ignored, and a
// null text counts as empty.
void AsyncDialog_Complete(int32_t id, int32_t status, const char* text) {
    DIALOG_REQ_CONTEXT* record = PendingDialog(id);
    if (record == nullptr) return;
    record->httpStatus = status;
    SetData(record, text != nullptr ? text : "");
    // Stored last: once the request reads as complete, its status and answer have to be in place,
    // because the result builder takes them from the record.
    record->state.store(kRequestComplete);
}

// Like AsyncDialog_Complete, but the text is a name and a password joined by a one-character
// separator at nameLength. "ann#pw" with length 3 is stored as "ann", NUL, "pw", with received 3
// and status 4; length 0 means cancelled and leaves the status 0.
void AsyncDialog_CompleteLogin(int32_t id, int32_t nameLength, const char* text) {
    DIALOG_REQ_CONTEXT* record = PendingDialog(id);
    if (record == nullptr) return;
    SetData(record, text != nullptr ? text : "");
    record->httpStatus = nameLength;
    // Must follow SetData, which sets received to the size of the whole text; LoginResult reads
    // the name length from here.
    record->received = nameLength;
    // Keeps the write inside the block. An empty name skips it, leaving the separator in place.
    if (nameLength > 0 && nameLength < record->dataSize) {
        record->data[nameLength] = '\0';
        record->httpStatus = nameLength + 1;
    }
    record->state.store(kRequestComplete);
}

// Counts the dialog on screen too, and one that is answered but whose result has not been built
// yet.
int32_t AsyncDialog_QueueLength() {
    int32_t count = 0;
    for (const DIALOG_REQ_CONTEXT* at = g_DialogQueue; at != nullptr; at = at->queueNext) ++count;
    return count;
}

// Drops the queue without freeing its records. When they are destroyed later, LeaveQueue finds
// nothing to unlink, so the open panel has to be closed here.
void AsyncDialog_ForgetQueue() {
    g_DialogQueue = nullptr;
    g_ShownId = -1;
    if (g_PanelId >= 0) DialogPanel_CloseModeless();
    g_PanelId = -1;
}

void ErrorForm_Create() {
    // Static because the address is handed over and has to outlive this call.
    static const ErrorPresentation kErrorPresentation{
        .prepareDisplayForDialog = &Window_PrepareForDialog,
        .showErrorForm = &ErrorForm_Show,
        .clearInput = &Input_ClearAll,
    };
    Code_Error_SetPresentation(&kErrorPresentation);
}

// Each row gives the name, the function and the argument count. The order of the calls at the end
// matters: it fixes the place of these functions in the built-in table, with the high score rows
// between the two lists and the input rows last.
void RegisterInteractionFunctions() {
    static const BuiltinRow kSplashAndShowRows[] = {
        {"splash_set_caption", &F_SplashSetCaption, 1},
        {"splash_set_fullscreen", &F_SplashFlag<&SplashSettings::fullscreen>, 1},
        {"splash_set_border", &F_SplashFlag<&SplashSettings::border>, 1},
        {"splash_set_size", &F_SplashSetSize, 2},
        {"splash_set_adapt", &F_SplashFlag<&SplashSettings::adapt>, 1},
        {"splash_set_top", &F_SplashFlag<&SplashSettings::top>, 1},
        {"splash_set_color", &F_SplashSetColor, 1},
        {"splash_set_main", &F_SplashFlag<&SplashSettings::main>, 1},
        {"splash_set_scale", &F_SplashSetScale, 1},
        {"splash_set_cursor", &F_SplashFlag<&SplashSettings::cursor>, 1},
        {"splash_set_interrupt", &F_SplashFlag<&SplashSettings::interrupt>, 1},
        {"splash_set_stop_key", &F_SplashFlag<&SplashSettings::stopKey>, 1},
        {"splash_set_stop_mouse", &F_SplashFlag<&SplashSettings::stopMouse>, 1},
        {"splash_show_video", &F_SplashShow, 2},
        {"splash_show_image", &F_SplashShow, 2},
        {"splash_show_text", &F_SplashShow, 2},
        {"show_image", &F_ShowImageOrVideo, 3},
        {"show_video", &F_ShowImageOrVideo, 3},
        {"show_text", &F_ShowText, 4},
        {"show_message", &F_ShowMessage, 1},
        {"show_question", &F_ShowQuestion, 1},
        {"show_message_async", &F_ShowMessageAsync, 1},
        {"show_question_async", &F_ShowQuestionAsync, 1},
        {"show_error", &F_ShowError, 2},
        {"show_info", &F_ConsoleRowClearing<kShowInfo, kNoResult>, 0},
        {"load_info", &F_ConsoleRow<kLoadInfo, kZero>, 1},
    };
    static const BuiltinRow kMessageAndEntryRows[] = {
        {"show_message_ext", &F_ConsoleRowClearing<kShowMessageExt, kOne>, 4},
        {"message_background", &F_ConsoleRow<kMessageBackground, kNoResult>, 1},
        {"message_button", &F_ConsoleRow<kMessageButton, kNoResult>, 1},
        {"message_alpha", &F_ConsoleRow<kMessageAlpha, kNoResult>, 1},
        {"message_text_font", &F_ConsoleRow<kMessageTextFont, kNoResult>, 4},
        {"message_button_font", &F_ConsoleRow<kMessageButtonFont, kNoResult>, 4},
        {"message_input_font", &F_ConsoleRow<kMessageInputFont, kNoResult>, 4},
        {"message_mouse_color", &F_ConsoleRow<kMessageMouseColor, kNoResult>, 1},
        {"message_input_color", &F_ConsoleRow<kMessageInputColor, kNoResult>, 1},
        {"message_position", &F_ConsoleRow<kMessagePosition, kNoResult>, 2},
        {"message_size", &F_ConsoleRow<kMessageSize, kNoResult>, 2},
        {"message_caption", &F_ConsoleRow<kMessageCaption, kNoResult>, 2},
        {"show_menu", &F_ConsoleRowClearing<kShowMenu, kZero>, 2},
        {"show_menu_pos", &F_ConsoleRowClearing<kShowMenuPos, kZero>, 4},
        {"get_integer", &F_GetInteger, 2},
        {"get_integer_async", &F_GetStringAsync, 2},
        {"get_string", &F_GetString, 2},
        {"get_string_async", &F_GetStringAsync, 2},
        {"get_login_async", &F_GetLoginAsync, 2},
        {"get_color", &F_ConsoleRowClearing<kGetColor, kZero>, 1},
        {"get_open_filename", &F_GetOpenFilename, 2},
        {"get_save_filename", &F_GetSaveFilename, 2},
        {"get_open_filename_ext", &F_GetOpenFilenameExt, 4},
        {"get_save_filename_ext", &F_GetSaveFilenameExt, 4},
        {"get_directory", &F_ConsoleRowClearing<kGetDirectory, kEmptyText>, 1},
        {"get_directory_alt", &F_ConsoleRowClearing<kGetDirectoryAlt, kEmptyText>, 2},
    };
    Code_Function_RegisterRows(kSplashAndShowRows);
    RegisterHighScoreFunctions();
    Code_Function_RegisterRows(kMessageAndEntryRows);
    RegisterInputInteractionFunctions();
}
