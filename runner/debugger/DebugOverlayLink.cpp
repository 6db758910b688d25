/*
 * Answers the debug overlay's questions from the game's global state and draws the on-screen
 * virtual keys. The query functions keep nothing between calls and pass their results through
 * pointers. VirtualKey_Draw walks the key table twice: once to count the visible keys and reserve
 * their vertices, then again to map each key from GUI to window coordinates and fill them in.
 */
#include "debugger/DebugOverlayLink.h"

#include <cstdio>

#include "graphics/DebugOverlay.h"
#include "graphics/DebugText.h"
#include "graphics/TextureRegionDraw.h"
#include "graphics/VertexBatch.h"
#include "input/InputState.h"
#include "input/ViewTransform.h"
#include "input/VirtualKeyTable.h"
#include "platform/WindowState.h"
#include "world/GameHeader.h"
#include "world/GameOptions.h"
#include "world/RunState.h"
#include "world/Room.h"

namespace {

constexpr int32_t kLeftButton = 1;
constexpr uint32_t kOutline = 0xFF000000;
constexpr uint32_t kTextColour = 0xFFFFFFFF;
constexpr uint32_t kKeyColour = 0xFFFFFFFF;
constexpr float kKeyDepth = 0.5f;

// Must use the same test as the loop in VirtualKey_Draw, which reserves room for exactly this many
// keys.
int32_t VisibleKeys() {
    int32_t visible = 0;
    for (int32_t i = 0; i < VirtualKey_Count(); ++i) {
        const VirtualKeyRecord* key = VirtualKey_Get(i);
        if (key != nullptr && (key->flagsAndIndex & kVirtualKeyVisible) != 0) ++visible;
    }
    return visible;
}

}  // namespace

bool DebugOverlayLink_GameLine(char* out, size_t capacity) {
    if (g_GameHeader.header == nullptr) return false;
    // A null name prints as empty text, and snprintf cuts a long line to capacity, terminator
    // included.
    std::snprintf(out, capacity, "Game : %s v%d.%d", g_GameHeader.gameName != nullptr ? g_GameHeader.gameName : "",
                  g_GameOptions.versionMajor, g_GameOptions.versionMinor);
    return true;
}

// When false is returned, x and y keep what they held.
bool DebugOverlayLink_LeftReleased(int32_t* x, int32_t* y) {
    if (!Input_MouseReleased(kLeftButton, 0)) return false;
    *x = Input_MouseClientX(0);
    *y = Input_MouseClientY(0);
    return true;
}

void DebugOverlayLink_GameSize(int32_t* width, int32_t* height) {
    if (Run_Room == nullptr) {
        DebugOverlay_SurfaceSize(width, height);
        return;
    }
    // Only view 0 counts: a room whose second view alone is visible still reports the full room
    // size.
    const CRoomView& first = Run_Room->views[0];
    if (Run_Room->viewsEnabled != 0 && first.visible != 0) {
        *width = first.wport;
        *height = first.hport;
        return;
    }
    *width = Run_Room->width;
    *height = Run_Room->height;
}

int32_t DebugOverlayLink_OutlinedText(float x, float y, const char* text) {
    // The text goes through "%s" so that percent signs in it are drawn and not taken as formats.
    return DebugText_DrawOutlined(x, y, kOutline, kTextColour, "%s", text);
}

void DebugOverlayLink_WindowSize(int32_t* width, int32_t* height) {
    *width = g_WindowDisplay.clientWidth;
    *height = g_WindowDisplay.clientHeight;
}

void VirtualKey_Draw() {
    const int32_t visible = VisibleKeys();
    if (visible == 0) return;
    const ViewMappingContext context = ViewMapping_Context();
    const int32_t w = context.clientWidth, h = context.clientHeight;
    // A GUI size of -1 means none is set, and the window's client size takes its place.
    const float guiWidth = static_cast<float>(context.guiWidth == -1 ? w : context.guiWidth);
    const float guiHeight = static_cast<float>(context.guiHeight == -1 ? h : context.guiHeight);
    // A GUI of no size maps every key to nowhere.
    if (guiWidth <= 0.0f || guiHeight <= 0.0f) return;
    const auto x0 = static_cast<float>(context.surfaceX), y0 = static_cast<float>(context.surfaceY);
    // The surface offset is taken off both sides. With a client width of 1280 and an offset of 160
    // the span is 960, so in a GUI 640 wide a key at x 320 lands at 320 / 640 * 960 + 160 = 640.
    const float spanX = static_cast<float>(w) - 2.0f * x0, spanY = static_cast<float>(h) - 2.0f * y0;
    DebugOverlay_BeginDraw();
    // Two triangles a key: three visible keys reserve 18 vertices.
    auto* v = static_cast<Vertex24*>(ReserveVertices(PrimitiveKind::TriangleList, nullptr, 24, visible * 6));
    // When no vertices could be reserved the loop is skipped, but DebugOverlay_EndDraw still runs
    // to match the begin.
    for (int32_t i = 0; i < VirtualKey_Count() && v != nullptr; ++i) {
        const VirtualKeyRecord* key = VirtualKey_Get(i);
        if (key == nullptr || (key->flagsAndIndex & kVirtualKeyVisible) == 0) continue;
        const float left = static_cast<float>(key->x) / guiWidth * spanX + x0;
        const float top = static_cast<float>(key->y) / guiHeight * spanY + y0;
        const float right = static_cast<float>(key->right) / guiWidth * spanX + x0;
        const float bottom = static_cast<float>(key->bottom) / guiHeight * spanY + y0;
        // Both triangles share the diagonal from the top left to the bottom right corner.
        v[0] = {left, top, kKeyDepth, kKeyColour, 0.0f, 0.0f};
        v[1] = {right, top, kKeyDepth, kKeyColour, 0.0f, 0.0f};
        v[2] = {right, bottom, kKeyDepth, kKeyColour, 0.0f, 0.0f};
        v[3] = {right, bottom, kKeyDepth, kKeyColour, 0.0f, 0.0f};
        v[4] = {left, bottom, kKeyDepth, kKeyColour, 0.0f, 0.0f};
        v[5] = {left, top, kKeyDepth, kKeyColour, 0.0f, 0.0f};
        v += 6;
    }
    DebugOverlay_EndDraw();
}
