// The graphics wiring: what the display installs into the window layer below
// it. Built into every program that links the runner (not archived).
#include "graphics/Display.h"
#include "graphics/Surfaces.h"
#include "platform/PlatformWindow.h"

namespace {

const bool g_wired = [] {
    Window_SetDialogPreparation(&Display_PrepareForDialog);
    Surface_InstallReadback({&SurfaceMap_Exists, &SurfaceMap_GetWidth, &SurfaceMap_GetHeight, &SurfaceMap_ReadPixels});
    return true;
}();

}  // namespace
