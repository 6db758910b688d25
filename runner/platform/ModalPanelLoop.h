// The message loop of a panel shown modally inside the game window (a text
// dialog or the file chooser): the window's messages are pumped and the panel
// drawn over the last game frame until it closes. A quit asked for meanwhile
// cancels the panel and is posted again once the loop is left, for the game's
// own loop to see; with no canvas to draw on the panel is cancelled at once.
#pragma once

#include <chrono>
#include <thread>

#include "platform/DialogPanel.h"
#include "platform/PlatformWindow.h"

// The loop draws at most this often; between frames it sleeps.
inline constexpr auto kModalPanelFrameInterval = std::chrono::milliseconds(15);

template <typename Panel>
void ModalPanel_RunLoop(Panel& panel, void (*draw)()) {
    bool quit = false;
    while (panel.IsOpen()) {
        if (Window_PumpMessages()) {
            quit = true;
            panel.Cancel();
            break;
        }
        if (!panel.IsOpen()) break;
        const DialogPanelCanvas* canvas = DialogPanel_Canvas();
        if (canvas == nullptr) {
            panel.Cancel();
            break;
        }
        canvas->modalFrame(draw);
        std::this_thread::sleep_for(kModalPanelFrameInterval);
    }
    if (quit) Window_PostQuit();
}
