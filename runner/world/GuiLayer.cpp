#include "world/GuiLayer.h"

#include "files/ServiceState.h"
#include "graphics/Display.h"

#include <cmath>

GuiLayerArea GuiLayer_Area(int32_t windowWidth, int32_t windowHeight) {
    const GuiLayerState& gui = Service_State().gui;
    GuiLayerArea area{0, 0, static_cast<float>(windowWidth), static_cast<float>(windowHeight)};
    if (gui.maximise) {
        const float sx = gui.scaleX > 0 ? gui.scaleX : 1.0f, sy = gui.scaleY > 0 ? gui.scaleY : 1.0f;
        area.width /= sx;
        area.height /= sy;
        if (gui.offsetX != kGuiOffsetNotGiven) area.x = -gui.offsetX / sx;
        if (gui.offsetY != kGuiOffsetNotGiven) area.y = -gui.offsetY / sy;
    } else if (gui.width > 0 && gui.height > 0) {
        area.width = static_cast<float>(gui.width);
        area.height = static_cast<float>(gui.height);
    }
    return area;
}

void GuiLayer_WindowToGui(int32_t x, int32_t y, int32_t* gx, int32_t* gy) {
    int32_t windowWidth = 0;
    int32_t windowHeight = 0;
    Display_GetScreenSize(&windowWidth, &windowHeight);
    // A window without a size yet shows the layer unscaled.
    if (windowWidth <= 0 || windowHeight <= 0) {
        *gx = x;
        *gy = y;
        return;
    }
    const GuiLayerArea area = GuiLayer_Area(windowWidth, windowHeight);
    *gx = static_cast<int32_t>(std::floor(area.x + static_cast<float>(x) * area.width / static_cast<float>(windowWidth)));
    *gy = static_cast<int32_t>(std::floor(area.y + static_cast<float>(y) * area.height / static_cast<float>(windowHeight)));
}
