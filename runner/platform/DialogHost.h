// The dialog host: every question the runner asks the person playing goes
// through here (messages, yes/no questions, text entry, the error form, file
// choice). Two ways of answering:
// - scripted (headless runs and tests): answers come from a script of queued
//   answers, else from the defaults (message OK, question No, text entry and
//   file choice Cancel, error form Abort or Ignore when allowed). Never blocks.
// - system message boxes of the window system for messages, questions and the
//   error form when a real display is there;
// - the in-window panel (platform/DialogPanel.h) for text and integer entry
//   and the asynchronous dialogs, and the in-window file chooser
//   (platform/FileChooser.h), when a real window is there and no answer is
//   queued.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Longest answer text kept from a text entry, in characters.
inline constexpr size_t kDialogAnswerMaxLength = 4096;

// One queued answer of the script: confirmed (OK, Yes, Abort on the error form)
// or declined (Cancel, No, Ignore), with the text of a text entry.
struct DialogScriptAnswer {
    bool confirm = false;
    std::string text;
};

// Queues an answer for the next dialog (tests; a playback script).
void DialogHost_PushAnswer(bool confirm, std::string_view text = {});
// Forgets the queued answers and the default question answer; the host answers
// as scripted again.
void DialogHost_Reset();
// The answer questions get when the script is empty: initially Yes when the
// environment has TRV2_DIALOG_ANSWER=yes, else No.
void DialogHost_SetDefaultQuestionAnswer(bool confirm);
// Whether the error form answers Ignore (when the error allows it) with an
// empty script; else Abort.
void DialogHost_SetIgnoreErrors(bool ignore);
// Forces scripted answers even when a display is there (tests).
void DialogHost_SetScriptedOnly(bool scripted);
// Uses the in-window panel even on the offscreen driver (tests that drive it
// with pushed window events).
void DialogHost_SetPanelForced(bool forced);
// Whether the next entry or asynchronous dialog is shown as a panel: a window
// on a real display (or the forced panel), a canvas, and no queued answer.
bool DialogHost_UsesPanel();
// The texts shown by the last dialog (tests read what was shown).
const std::string& DialogHost_LastShownText();

// Called after every dialog (the input state is cleared there, so the key that
// closed it is not seen by the game); installed by the input side.
void DialogHost_SetAfterDialog(void (*afterDialog)());
// Runs the installed after-dialog routine.
void DialogHost_AfterDialog();

void Dialog_ShowMessage(const char* caption, const char* text);
// True for "Yes".
bool Dialog_ShowQuestion(const char* caption, const char* text);
// True for "OK" with the answer (cut to kDialogAnswerMaxLength characters) in
// *answer; false for "Cancel" with *answer untouched.
bool Dialog_GetString(const char* caption, const char* prompt, const char* defaultText, std::string* answer);
// As Dialog_GetString, for a number: the panel takes digits and signs only.
bool Dialog_GetInteger(const char* caption, const char* prompt, const char* defaultText, std::string* answer);
// The error form: 1 for "Abort", 0 for "Ignore" (offered only when mayIgnore).
// The whole report goes to the error console first.
int32_t ErrorForm_Show(const char* text, bool mayIgnore);
// The entries of a file filter ("name|patterns|name|patterns"): pairs of name
// and patterns; a name without patterns is dropped.
std::vector<std::pair<std::string, std::string>> FileFilter_Entries(std::string_view filter);
// File choice: the in-window chooser, else the script (a confirmed answer's
// text, made a full path against the current folder); none (empty) for
// Cancel. The current folder is the same afterwards.
std::string ChooseFileToOpen(const char* filter, const char* defaultName, const char* folder, const char* caption);
std::string ChooseFileToSave(const char* filter, const char* defaultName, const char* folder, const char* caption);

// Answers a question the actions ask, titled with the window caption.
bool ShowQuestion(const char* text);
