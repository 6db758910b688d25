// Ending the process. Tests replace the exit with a hook of their own so that
// fatal paths can be checked without ending the test process.
#pragma once

using ProcessExitHook = void (*)(int status);

// Ends the process with `status` (or calls the installed hook, which may return).
void Process_Exit(int status);
// Installs a hook in place of the process exit; null restores the real exit.
void Process_SetExitHook(ProcessExitHook hook);
