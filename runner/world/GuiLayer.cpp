#include "world/GuiLayer.h"

#include "files/ServiceState.h"
#include "graphics/Display.h"
#include "world/RoomDraw.h"

#include <cmath>

namespace {

// GUI (0, 0) lies at window (x0, y0) and one GUI unit spans (sx, sy) window
// pixels: maximised, from the window's corner (moved by the offsets given) at
// the given scales; else the GUI size stretched over the application
// surface's place, unscaled from that place's corner when no size is set.
struct GuiPlacement {
    double x0, y0, sx, sy;
};

GuiPlacement PlacementIn(int32_t windowWidth, int32_t windowHeight) {
    const GuiLayerState& gui = Service_State().gui;
    const double ww = windowWidth, wh = windowHeight;
    GuiPlacement placement{0.0, 0.0, 1.0, 1.0};
    if (gui.maximise) {
        placement.sx = gui.scaleX > 0 ? gui.scaleX : 1.0;
        placement.sy = gui.scaleY > 0 ? gui.scaleY : 1.0;
        placement.x0 = ww * 0.5 - std::floor(ww * 0.5) + (gui.offsetX != kGuiOffsetNotGiven ? gui.offsetX : 0.0);
        placement.y0 = wh * 0.5 - std::floor(wh * 0.5) + (gui.offsetY != kGuiOffsetNotGiven ? gui.offsetY : 0.0);
        return placement;
    }
    const AppSurfacePlace place = AppSurface_PlaceInWindow(windowWidth, windowHeight);
    if (gui.width > 0) placement.sx = place.width / static_cast<double>(gui.width);
    if (gui.height > 0) placement.sy = place.height / static_cast<double>(gui.height);
    placement.x0 = ww * 0.5 - std::floor(place.width * 0.5);
    placement.y0 = wh * 0.5 - std::floor(place.height * 0.5);
    return placement;
}

}  // namespace

GuiLayerArea GuiLayer_Area(int32_t windowWidth, int32_t windowHeight) {
    const GuiPlacement p = PlacementIn(windowWidth, windowHeight);
    return GuiLayerArea{static_cast<float>(-p.x0 / p.sx), static_cast<float>(-p.y0 / p.sy),
                        static_cast<float>(windowWidth / p.sx), static_cast<float>(windowHeight / p.sy)};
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
    const GuiPlacement p = PlacementIn(windowWidth, windowHeight);
    *gx = static_cast<int32_t>(std::floor((x - p.x0) / p.sx));
    *gy = static_cast<int32_t>(std::floor((y - p.y0) / p.sy));
}
