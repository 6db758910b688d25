#include "app/internal/GameFileChooser.h"

#include "core/Console.h"
#include "graphics/Display.h"
#include "platform/PlatformWindow.h"
#include "platform/WindowState.h"
#include "platform/WindowSystem.h"

namespace {

constexpr int32_t kChooserWidth = 640;
constexpr int32_t kChooserHeight = 480;

}  // namespace

// With no window yet, the chooser opens one of its own on a real display;
// elsewhere (headless, or a window already open) the window's chooser answers.
char* GameFileChooser_Run() {
    if (Window_Exists() || !Platform_WindowSystem().ShowsWindows()) return Window_ChooseGameFile();
    const WindowOptions kept = Window_Options();
    WindowOptions options;
    options.baseWidth = kChooserWidth;
    options.baseHeight = kChooserHeight;
    options.caption = "Choose a game file";
    Window_SetOptions(options);
    char* chosen = nullptr;
    if (Window_Create(kChooserWidth, kChooserHeight)) {
        if (GR_D3D_Init(kChooserWidth, kChooserHeight, 0)) {
            chosen = Window_ChooseGameFile();
            Graphics_Shutdown();
        } else {
            g_ErrorConsole->Output("No device for the game-file chooser\n");
        }
        Window_Destroy();
    }
    WindowDisplayState_Reset();
    Window_SetOptions(kept);
    return chosen;
}
