// The process-wide state of run-time and compile errors: the flags that the
// compiler, the code runner, the debugger and the error routine share, the
// error_occurred / error_last built-in variables, and the shader being compiled.
// Main thread only.
#pragma once

// An error of code happened and was not yet taken (first compile error of a
// compilation, or a run-time error while errors are caught).
extern bool Code_ErrorFlag;
// The last compile error, or the error a failed script run leaves for its caller:
// owned (memory manager) or null.
extern char* Code_ErrorText;
// Errors are caught instead of reported (while the debugger evaluates a watch).
extern bool VM_CatchErrors;
// Error reports open the error form ("-noerrors" clears it).
extern bool Code_ShowErrorDialogs;
// Every reported error aborts the game, fatal or not (a game option).
extern bool Code_EveryErrorFatal;
// An abort is under way: every later report and display is dropped.
extern bool Code_Aborting;

// Code_ErrorText becomes a copy of the text (null frees it).
void Code_Error_SetErrorText(const char* text);

// The error_occurred built-in variable.
bool Code_Error_Occurred();
void Code_Error_SetOccurred(bool occurred);
// The error_last built-in variable: the last displayed error, or null.
const char* Code_Error_LastText();
// Stores a copy, reusing the old block when it is large enough; null frees it.
void Code_Error_SetLastText(const char* text);

// The shader compiler names the shader and the failing stage before it reports
// (with event_type -1). The name is copied.
void Code_Error_SetShaderContext(const char* shaderName, bool fragmentStage);
// The shader name ("" when none was set) and whether the fragment stage failed.
const char* Code_Error_ShaderName();
bool Code_Error_ShaderFragmentStage();

// Back to the start values (a new game pass; tests).
void Code_Error_ResetState();
