/*
 * Keeps the service state, the hooks and the display source as one object each for the process.
 * The accessors hand out references, and the state's is writable, so a size stored through it is
 * what the GUI getters here then read. A pause passes from the pending flag to the paused flag at
 * the next tick.
 */
#include "files/ServiceState.h"

#include "core/Console.h"
#include "platform/WindowState.h"
#include "core/HookCensus.h"

namespace {

ServiceState g_ServiceState;
ServiceHooks g_ServiceHooks;
DisplayInfoSource g_DisplayInfoSource;
HOOK_CENSUS_TABLE(g_ServiceHooks, "files.ServiceHooks", guiLayerChanged, configurationName, setCheckedMode,
                  requestNextGame, currentGamePath, restarted, launchArguments);
HOOK_CENSUS_TABLE(g_DisplayInfoSource, "files.DisplayInfoSource", dpi, adapter);

}  // namespace

ServiceState& Service_State() { return g_ServiceState; }

// The installed hooks and the display source survive a reset.
void ServiceState_Reset() { g_ServiceState = ServiceState{}; }

void PauseEvent_SetPending() { g_ServiceState.pausePending = true; }

// Pending is tested first, so a request arriving during the paused frame keeps the pause for one
// more frame.
void PauseEvent_Tick() {
    if (g_ServiceState.pausePending) {
        g_ServiceState.paused = true;
        g_ServiceState.pausePending = false;
        g_NormalConsole->Output("Pause event has been registered for this frame\n");
    } else if (g_ServiceState.paused) {
        g_ServiceState.paused = false;
        g_NormalConsole->Output("Pause event has been unregistered\n");
    }
}

int32_t Gui_Width() { return g_ServiceState.gui.width < 0 ? g_WindowDisplay.clientWidth : g_ServiceState.gui.width; }

int32_t Gui_Height() {
    return g_ServiceState.gui.height < 0 ? g_WindowDisplay.clientHeight : g_ServiceState.gui.height;
}

void Service_InstallHooks(const ServiceHooks& hooks) { g_ServiceHooks = hooks; }

const ServiceHooks& Service_Hooks() { return g_ServiceHooks; }

void Service_SetDisplayInfoSource(const DisplayInfoSource& source) { g_DisplayInfoSource = source; }

const DisplayInfoSource& Service_DisplayInfoSource() { return g_DisplayInfoSource; }
