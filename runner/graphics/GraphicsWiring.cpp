// The graphics wiring: what the display installs into the window layer below
// it. Built into every program that links the runner (not archived).
#include "graphics/Display.h"
#include "platform/PlatformWindow.h"

namespace {

const bool g_wired = [] {
    Window_SetDialogPreparation(&Display_PrepareForDialog);
    return true;
}();

}  // namespace
