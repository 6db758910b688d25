/*
 * Maps mouse positions to room and GUI coordinates through a table of view records, and room
 * positions back through the same records. ViewTransform_Set fills the records, while the window
 * and room sizes come from a context fetched anew for each mouse query. A client position loses
 * the surface offset, is scaled to the surface, then goes from port to view and is turned about
 * the view's centre. Mapping to the room writes nothing when a record cannot be used, so callers
 * give the outputs a starting value.
 */
#include "input/ViewTransform.h"

#include <cmath>

#include "core/HookCensus.h"
#include "core/NumberConversion.h"
#include "input/InputState.h"

ViewMappingServices g_ViewMappingServices;
HOOK_CENSUS_TABLE(g_ViewMappingServices, "input.ViewMappingServices", fill);

namespace {

ViewTransformRecord g_Records[kViewTransforms];
// Records in use. It stays right only if each change of inUse is matched by one step here, so Set
// and Clear look at the flag first.
int32_t g_Count = 0;

constexpr float kPi = 3.14159265358979f;

bool Mappable(int32_t view) { return view >= 0 && view < kViewTransforms && g_Records[view].inUse; }

// Halves go to the even neighbour in the default rounding mode: 2.5 gives 2, 3.5 gives 4.
int32_t Nearest(float value) { return static_cast<int32_t>(std::nearbyint(value)); }

// The drawing area's factor over the letter-boxed client extent; a divisor of 0
// or less cannot be mapped.
bool ScaleToDrawing(int32_t value, int32_t surface, int32_t drawing, int32_t offset, float scale, float* out) {
    // The offset counts on both sides: drawing 1000 and offset 100 leave 800, so with surface 400
    // and scale 1 a value of 200 becomes 100.
    const int32_t extent = drawing - 2 * offset;
    if (extent <= 0 || scale == 0.0f) return false;
    *out = std::trunc(static_cast<float>(value) * (static_cast<float>(surface) / static_cast<float>(extent)) / scale);
    return true;
}

bool RoomRectHolds(const ViewTransformRecord& r, int32_t x, int32_t y) {
    // The far edges are outside: a view at 0 of width 100 holds 99 but not 100. The view's angle
    // plays no part.
    return r.viewX <= static_cast<float>(x) && static_cast<float>(x) < r.viewX + r.viewW &&
           r.viewY <= static_cast<float>(y) && static_cast<float>(y) < r.viewY + r.viewH;
}

bool TakesMouse(const ViewMappingContext& context, int32_t view) {
    // The context's arrays have kRoomViews entries, so view must be below 8.
    return g_Records[view].inUse && context.viewVisible[view] && context.viewTarget[view] == -1;
}

}  // namespace

ViewMappingContext ViewMapping_Context() {
    ViewMappingContext context;
    if (g_ViewMappingServices.fill != nullptr) g_ViewMappingServices.fill(&context);
    return context;
}

void ViewTransform_Set(int32_t view, float portX, float portY, float portW, float portH, float viewX, float viewY,
                       float viewW, float viewH, float angle, int32_t target) {
    if (view < 0 || view >= kViewTransforms) return;
    if (!g_Records[view].inUse) ++g_Count;
    g_Records[view] = ViewTransformRecord{true, viewX, viewY, viewW, viewH, portX, portY, portW, portH, angle, target};
}

void ViewTransform_Clear(int32_t view) {
    if (!Mappable(view)) return;
    // The other fields keep their values, but Mappable hides them until the next Set.
    g_Records[view].inUse = false;
    --g_Count;
}

void ViewTransform_ClearAll() {
    for (ViewTransformRecord& record : g_Records) record.inUse = false;
    g_Count = 0;
}

int32_t ViewTransform_Count() { return g_Count; }

const ViewTransformRecord* ViewTransform_Get(int32_t view) { return Mappable(view) ? &g_Records[view] : nullptr; }

void ViewTransform_WindowToRoom(const ViewMappingContext& context, int32_t view, int32_t x, int32_t y,
                                int32_t* roomX, int32_t* roomY) {
    if (!Mappable(view)) return;
    const ViewTransformRecord& r = g_Records[view];
    if (r.portW == 0.0f || r.portH == 0.0f) return;
    float ax = 0.0f;
    float ay = 0.0f;
    if (!ScaleToDrawing(x, context.surfaceWidth, context.drawingWidth, context.surfaceX, context.scaleX, &ax) ||
        !ScaleToDrawing(y, context.surfaceHeight, context.drawingHeight, context.surfaceY, context.scaleY, &ay)) {
        return;
    }
    ax -= std::trunc(r.portX);
    ay -= std::trunc(r.portY);
    // Port units become view units: with a port 800 wide and a view 400 wide at 100, ax 200 gives
    // fx 100 and room x 200.
    const float fx = ax * r.viewW / r.portW;
    const float fy = ay * r.viewH / r.portH;
    if (std::fabs(r.angle) < 0.01f) {
        *roomX = Nearest(r.viewX + fx);
        *roomY = Nearest(r.viewY + fy);
        return;
    }
    const float dx = fx - r.viewW / 2.0f;
    const float dy = fy - r.viewH / 2.0f;
    // The angle is negated here but not in ViewTransform_RoomToWindow, so the two turn opposite
    // ways: at 90 degrees an offset of (10, 0) from the view's centre becomes (0, 10).
    const float a = -r.angle * kPi / 180.0f;
    *roomX = Nearest(r.viewX + r.viewW / 2.0f + std::cos(a) * dx + std::sin(a) * dy);
    *roomY = Nearest(r.viewY + r.viewH / 2.0f - std::sin(a) * dx + std::cos(a) * dy);
}

// The rounded room position itself is the answer when the record cannot map it, so both outputs
// are written on every path. Otherwise the result is in port units, with no surface scaling
// applied.
void ViewTransform_RoomToWindow(int32_t view, float roomX, float roomY, int32_t* x, int32_t* y) {
    *x = Nearest(roomX);
    *y = Nearest(roomY);
    if (!Mappable(view)) return;
    const ViewTransformRecord& r = g_Records[view];
    if (r.viewW == 0.0f || r.viewH == 0.0f) return;
    const float fx = (roomX - r.viewX) * r.portW / r.viewW;
    const float fy = (roomY - r.viewY) * r.portH / r.viewH;
    if (std::fabs(r.angle) < 0.01f) {
        *x = Nearest(r.portX + fx);
        *y = Nearest(r.portY + fy);
        return;
    }
    const float dx = fx - r.portW / 2.0f;
    const float dy = fy - r.portH / 2.0f;
    const float a = r.angle * kPi / 180.0f;
    *x = Nearest(r.portX + r.portW / 2.0f + std::cos(a) * dx + std::sin(a) * dy);
    *y = Nearest(r.portY + r.portH / 2.0f - std::sin(a) * dx + std::cos(a) * dy);
}

void Window_PointToRoom(const ViewMappingContext& context, int32_t clientX, int32_t clientY, int32_t* roomX,
                        int32_t* roomY) {
    const int32_t x = clientX - context.surfaceX;
    const int32_t y = clientY - context.surfaceY;
    bool anyView = false;
    for (int32_t view = 0; view < kRoomViews && context.hasRoom; ++view) anyView = anyView || TakesMouse(context, view);
    if (anyView) {
        // Higher views are asked first, so where views overlap the highest one wins. If no
        // rectangle holds the point, the outputs keep what the last mapped view wrote.
        for (int32_t view = kRoomViews - 1; view >= 0; --view) {
            if (!TakesMouse(context, view)) continue;
            ViewTransform_WindowToRoom(context, view, x, y, roomX, roomY);
            if (RoomRectHolds(g_Records[view], *roomX, *roomY)) return;
        }
        return;
    }
    // Without views the room fills the drawing area; a divisor of 0 or less
    // leaves the results as they are.
    const int32_t width = context.drawingWidth - 2 * context.surfaceX;
    const int32_t height = context.drawingHeight - 2 * context.surfaceY;
    if (!context.hasRoom) {
        *roomX = x;
        *roomY = y;
        return;
    }
    // The double keeps the product from overflowing 32 bits; with room width 640 and width 1280, x
    // 640 gives 320.
    if (width > 0) *roomX = static_cast<int32_t>(static_cast<double>(x) * context.roomWidth / width);
    if (height > 0) *roomY = static_cast<int32_t>(static_cast<double>(y) * context.roomHeight / height);
}

void Input_MouseRoomPos(int32_t* x, int32_t* y, int32_t device) {
    *x = 0;
    *y = 0;
    if (device < 0 || device >= kInputDevices) return;
    *x = Input_MouseClientX(device);
    *y = Input_MouseClientY(device);
    const ViewMappingContext context = ViewMapping_Context();
    // The client position goes in by value, so x and y can also take the results, and they keep
    // that position when nothing maps it.
    if (context.hasRoom) Window_PointToRoom(context, *x, *y, x, y);
}

int32_t Input_MouseRoomX(int32_t device) {
    int32_t x = 0;
    int32_t y = 0;
    Input_MouseRoomPos(&x, &y, device);
    return x;
}

int32_t Input_MouseRoomY(int32_t device) {
    int32_t x = 0;
    int32_t y = 0;
    Input_MouseRoomPos(&x, &y, device);
    return y;
}

namespace {

// The first mouse's room position through one view.
void ViewMouse(int32_t view, int32_t* x, int32_t* y) {
    const ViewMappingContext context = ViewMapping_Context();
    ViewTransform_WindowToRoom(context, view, Input_MouseClientX(0) - context.surfaceX,
                               Input_MouseClientY(0) - context.surfaceY, x, y);
}

}  // namespace

// A view without a usable record leaves the starting 0.
int32_t Window_ViewMouseX(int32_t view) {
    int32_t x = 0;
    int32_t y = 0;
    ViewMouse(view, &x, &y);
    return x;
}

int32_t Window_ViewMouseY(int32_t view) {
    int32_t x = 0;
    int32_t y = 0;
    ViewMouse(view, &x, &y);
    return y;
}

namespace {

// floor((position - offset) x scale) in single precision; the scale is 1 without
// a GUI size and stays 1 when the letter-boxed extent is 0 or less.
int32_t ToGui(int32_t position, int32_t offset, int32_t client, int32_t gui) {
    float scale = 1.0f;
    const int32_t extent = client - 2 * offset;
    if (gui != -1 && extent > 0) scale = static_cast<float>(gui) / static_cast<float>(extent);
    // Floor differs from truncation left of the surface: with scale 0.5, a position 1 before the
    // offset gives -1, not 0.
    return static_cast<int32_t>(std::floor(static_cast<float>(position - offset) * scale));
}

}  // namespace

int32_t Input_MouseGuiX(int32_t device) {
    if (device < 0 || device >= kInputDevices) return 0;
    const ViewMappingContext c = ViewMapping_Context();
    return ToGui(Input_MouseClientX(device), c.surfaceX, c.clientWidth, c.guiWidth);
}

int32_t Input_MouseGuiY(int32_t device) {
    if (device < 0 || device >= kInputDevices) return 0;
    const ViewMappingContext c = ViewMapping_Context();
    return ToGui(Input_MouseClientY(device), c.surfaceY, c.clientHeight, c.guiHeight);
}
