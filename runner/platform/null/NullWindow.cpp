// The headless window: nothing is shown; the window exists as a state so that
// start-up and shutdown follow their usual order. Messages for the person
// playing go to the error console.
#include "platform/PlatformWindow.h"

#include "core/Console.h"
#include "platform/null/NullLayerNotice.h"

namespace {

NullLayerNotice g_Notice("Null window layer: no window is shown (headless)\n");
bool g_WindowExists = false;
bool g_QuitQueued = false;

}  // namespace

bool Window_Create(int32_t, int32_t) {
    g_Notice.Announce();
    g_WindowExists = true;
    g_QuitQueued = false;
    return true;
}

void Window_Destroy() {
    g_WindowExists = false;
    g_QuitQueued = false;
}

bool Window_Exists() { return g_WindowExists; }

void Window_SetColour(uint32_t) {}

void Window_Focus() {}

bool Window_PumpMessages() {
    const bool quit = g_QuitQueued;
    g_QuitQueued = false;
    return quit;
}

void Window_PostQuit() {
    if (g_WindowExists) g_QuitQueued = true;
}

char* Window_ChooseGameFile() {
    g_Notice.Announce();
    return nullptr;
}

void ShowMessageBox(const char* text) { g_ErrorConsole->Output("%s\n", text != nullptr ? text : ""); }
