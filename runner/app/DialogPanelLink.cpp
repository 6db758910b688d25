#include "app/internal/DialogPanelLink.h"

#include <cstring>

#include "core/DebugFontImage.h"
#include "graphics/DebugOverlay.h"
#include "graphics/DebugText.h"
#include "graphics/Display.h"
#include "graphics/GraphicsDevice.h"
#include "platform/DialogPanel.h"
#include "platform/WindowState.h"
#include "debugger/DebugOverlayLink.h"

namespace {

void ClientSize(int32_t* width, int32_t* height) {
    *width = g_WindowDisplay.clientWidth > 0 ? g_WindowDisplay.clientWidth : Display_State().backBufferWidth;
    *height = g_WindowDisplay.clientHeight > 0 ? g_WindowDisplay.clientHeight : Display_State().backBufferHeight;
}

// The panel's colours are the device's order; the debug font takes the game's.
int32_t Text(float x, float y, uint32_t colour, const char* text) {
    return DebugFont_DrawText(x, y, 1.0f, 1.0f, DebugOverlay_DeviceColour(colour), text, -1);
}

int32_t TextWidth(const char* text) {
    return text != nullptr ? DebugFont_TextWidth(text, static_cast<int32_t>(std::strlen(text))) : 0;
}

// A frame of the modal loop: the game is held, so the panel is drawn over what
// the window last showed and presented. Inside an open scene (a dialog from a
// draw event) the scene stays open for the game.
void ModalFrame(void (*drawPanel)()) {
    if (Graphics_Device() == nullptr) return;
    const bool sceneOpen = Display_State().openScenes > 0;
    if (!sceneOpen && !Start_Frame()) return;
    drawPanel();
    if (!sceneOpen) {
        End_Frame(true);
        return;
    }
    GraphicsFlush();
    Display_Present();
}

const DialogPanelCanvas kCanvas{
    .clientSize = &ClientSize,
    .begin = &DebugOverlay_BeginDraw,
    .fillRect = &DebugOverlay_DrawRect,
    .text = &Text,
    .end = &DebugOverlay_EndDraw,
    .modalFrame = &ModalFrame,
    .textWidth = &TextWidth,
    .lineHeight = &DebugFont_LineHeight,
};

}  // namespace

const DialogPanelCanvas& DialogPanelLink_Canvas() { return kCanvas; }

void DialogPanelLink_DrawOverGame() {
    VirtualKey_Draw();
    DialogPanel_DrawModeless();
}
