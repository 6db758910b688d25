// The running executable's full path, from the procfs link of the process.
#pragma once

// Read once; the empty text when it cannot be read.
const char* GetExecutablePath();
// Forgets the path (process end); the next call reads it again.
void ExecutablePath_Free();
// Takes `path` as the executable's until freed: a run inside a test process
// stands in for a program file in a folder of the test's own.
void ExecutablePath_Use(const char* path);
