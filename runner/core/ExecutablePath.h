// The running executable's full path, from the procfs link of the process.
#pragma once

// Read once; the empty text when it cannot be read.
const char* GetExecutablePath();
// Forgets the path (process end); the next call reads it again.
void ExecutablePath_Free();
