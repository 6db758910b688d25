// The command's wiring: the consoles and the two hooks it installs into the
// runner, at start-up before anything runs.
#include "ScriptWiring.h"

#include "ScriptConsoles.h"
#include "ScriptRun.h"
#include "core/Console.h"
#include "core/ProcessExit.h"
#include "net/NetworkSlots.h"

namespace script_command {

void ScriptWiring_Install() {
    static QuietConsole quiet;
    g_NormalConsole = &quiet;
    static StderrConsole errors;
    g_ErrorConsole = &errors;
    Process_SetExitHook(&ScriptRun_ExitOnFatalError);
    Network_SetEventPerformer(&ScriptRun_PerformNetworkEvent);
}

}  // namespace script_command
