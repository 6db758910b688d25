// The process's out-of-memory handler: reports "Out of Memory!" under the title
// "Fatal Memory Error" and ends the process with exit code -1.
#pragma once

[[noreturn]] void OutOfMemory_Fatal();

// Shows the stop to the person playing (a system message box that does not use
// the render device); installed by the window side. Without one, or when it
// cannot show anything, the text goes to standard error only.
void OutOfMemory_SetPresenter(void (*present)(const char* title, const char* text));
