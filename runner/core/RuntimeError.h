// The one error routine of the runner: run-time errors of built-ins, operators
// and compiled code are reported here.
#pragma once

// Reports a run-time error. Fatal errors end the game with a non-zero status.
void Code_Error_Report(const char* message, bool fatal);
// Formats a message (at most 1 KiB) and reports it as a fatal run-time error.
void VM_Error(const char* format, ...) __attribute__((format(printf, 1, 2)));
