// The one error routine of the runner: run-time errors of built-ins, operators,
// compiled code and the interpreter are reported here, compile errors are
// formatted here, and fixed error texts are displayed here.
#pragma once

#include <cstdint>

#include "code/ErrorState.h"

class CCode;
struct VM_Context;

// How an error reaches the person playing: installed by the window layer. Every
// member may be null; with no presentation at all (headless) nothing is shown
// and nothing blocks.
struct ErrorPresentation {
    // Shows the window and leaves full screen so that a dialog can be seen.
    void (*prepareDisplayForDialog)();
    // Shows the error form with its text (CR LF line ends); the continue choice
    // only when `mayContinue`. Answers 1 when the user chose to abort, else 0.
    // A connected debugger takes the text instead and answers 0 when resumed.
    int32_t (*showErrorForm)(const char* text, bool mayContinue);
    // Clears keys, mouse buttons, the last key and character, the typed string.
    void (*clearInput)();
};
// The presentation stays installed until replaced; null removes it.
void Code_Error_SetPresentation(const ErrorPresentation* presentation);


// Reports a run-time error: builds the report from the event context, displays
// it (error console, error_last, error form) and dumps the variables when error
// dialogs are on. A fatal error aborts the game at the end of the frame. Always
// returns; dropped silently once an abort is under way. A null message is the
// empty text.
void Code_Error_Report(const char* message, bool fatal);
// A fatal report of a shader's compile error: headed by the failing stage and
// the shader named with Code_Error_SetShaderContext, whatever event runs.
void Code_Error_ReportShader(const char* message);
// Displays a fixed error text (null: the empty text, and error_last is freed).
void Code_Error_Display(const char* text, bool fatal);
// A connected debugger takes error texts instead of the form: the routine waits
// until the tool resumes and answers true, and the error then counts as ignored
// (nothing aborts). False: no tool took it. Null removes it.
using DebuggerErrorTakeover = bool (*)(const char* text);
void Code_Error_SetDebuggerTakeover(DebuggerErrorTakeover takeover);
// Shows the error form; true when the user chose to abort. Without a form the
// answer is "continue" when continuing is offered, else "abort".
bool Code_Error_ShowForm(const char* text, bool mayContinue);
// Records the first compile error of a compilation in Code_ErrorText with its
// line and column; later errors of the same compilation are ignored.
void Code_Error_FormatCompile(const CCode* code, int32_t position, const char* message);

// The interpreter's error routine: a fatal report, then the end of the process
// with a non-zero status, or, when the game has a game to return to, the end of
// the game at the end of the frame. While errors are caught it only stops the
// context (may be null) and sets Code_ErrorFlag. The message is cut to 1,023
// characters.
void VM_ErrorInContext(VM_Context* context, const char* format, ...) __attribute__((format(printf, 2, 3)));
// As VM_ErrorInContext, without an interpreter context (compiled code, built-ins).
void VM_Error(const char* format, ...) __attribute__((format(printf, 1, 2)));
