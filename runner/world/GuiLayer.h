// The GUI layer's area: the rectangle of GUI units that the GUI pass stretches
// over the window, and window positions taken into those units.
#pragma once

#include <cstdint>

struct GuiLayerArea {
    float x, y, width, height;
};

// The application surface's place in the window (unscaled, or a size set by
// the game stretched over it), or the maximised layer at its scales from its
// offsets.
GuiLayerArea GuiLayer_Area(int32_t windowWidth, int32_t windowHeight);
// A position in the window's client area in GUI units (rounded down), through
// the area of the window's present size.
void GuiLayer_WindowToGui(int32_t x, int32_t y, int32_t* gx, int32_t* gy);
