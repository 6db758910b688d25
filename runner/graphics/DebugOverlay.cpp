/*
 * Draws a debug layer over the finished frame and lets it be opened and operated by mouse clicks
 * alone. DebugOverlay_EndFrame drives it: it closes the frame's timing, feeds a click to the
 * gesture matcher or the panel, then draws whatever g_DebugOverlayFlags asks for between
 * DebugOverlay_BeginDraw and DebugOverlay_EndDraw. That pair saves and restores the game's render
 * state in g_Overlay, which also holds the font texture and the gesture progress. Sizes, clicks
 * and audio drawing come from optional hooks in g_Host, tested for null before use.
 */
#include "graphics/DebugOverlay.h"

#include <cstdio>
#include <cstdlib>

#include "core/DebugFontImage.h"
#include "core/DebugOverlayFlags.h"
#include "core/HookCensus.h"
#include "graphics/DebugText.h"
#include "graphics/Display.h"
#include "graphics/FrameStats.h"
#include "graphics/GraphicsDevice.h"
#include "graphics/RenderStateCache.h"
#include "graphics/Surfaces.h"
#include "graphics/TextureRegionDraw.h"
#include "graphics/Textures.h"
#include "graphics/TimingBars.h"
#include "graphics/Transforms.h"
#include "graphics/VertexBatch.h"
#include "platform/WindowState.h"

// Cells (column, row) of the 10 x 10 grid, with a tolerance of one cell. The
// opening gesture walks the four corners clockwise from the top left, back to
// the top left, then the centre twice; the menu gesture swings along the bottom
// edge and then between the centre and the bottom middle (never near "CLOSE").
const GestureStep kOpeningGesture[kOpeningGestureLength] = {
    {0, 0, 1}, {9, 0, 1}, {9, 9, 1}, {0, 9, 1}, {0, 0, 1}, {5, 5, 1}, {5, 5, 1},
};
// With a tolerance of 1, the step {0, 9, 1} accepts columns 0 and 1 in rows 8 and 9.
const GestureStep kMenuGesture[kMenuGestureLength] = {
    {0, 9, 1}, {9, 9, 1}, {0, 9, 1}, {9, 9, 1}, {5, 5, 1}, {5, 9, 1}, {5, 5, 1}, {5, 9, 1},
};

namespace {

// What the world installed (kept over a reset).
DebugOverlayHost g_Host;
HOOK_CENSUS_TABLE(g_Host, "graphics.DebugOverlayHost", leftReleased, gameSize, gameLine, drawAudioVoices, drawAudioSync,
                  debuggerPaused);

// Cleared as a whole by DebugOverlay_Reset, unlike g_Host, so anything that must outlive a reset
// does not belong here.
struct OverlayState {
    int32_t fontTexture = -1;
    // Shared by both gestures. They are not followed at the same time: the opening one needs the
    // panel closed, the menu one needs it open.
    int32_t gestureProgress = 0;
    // Saved by the begin of overlay drawing, put back by its end.
    uint32_t savedCull = 0, savedDepth = 0, savedLighting = 0, savedFog = 0;
    float savedView[16] = {};
    float savedProjection[16] = {};
};

OverlayState g_Overlay;

// Three floats and a colour make 16 bytes, the vertex size passed to ReserveVertices; a new field
// would have to change both.
struct ColourVertex {
    float x, y, z;
    uint32_t colour;
};

constexpr uint32_t kWhite = 0xFFFFFFFF;
constexpr uint32_t kBlack = 0xFF000000;
// Black with alpha 0xC0, or 192 of 255, so the game still shows faintly through the band.
constexpr uint32_t kPanelBand = 0xC0000000;
constexpr float kPanelHeight = 100.0f;
constexpr int32_t kGridCells = 10;

void ClientSize(int32_t* width, int32_t* height) {
    *width = g_WindowDisplay.clientWidth > 0 ? g_WindowDisplay.clientWidth : Display_State().backBufferWidth;
    *height = g_WindowDisplay.clientHeight > 0 ? g_WindowDisplay.clientHeight : Display_State().backBufferHeight;
}

void GameSize(int32_t* width, int32_t* height) {
    // The hook decides when installed; otherwise the surface size stands in for the game size.
    if (g_Host.gameSize != nullptr) {
        g_Host.gameSize(width, height);
        return;
    }
    DebugOverlay_SurfaceSize(width, height);
}

bool Has(uint32_t bit) { return (g_DebugOverlayFlags & bit) != 0; }

void RunOptional(void (*routine)()) {
    if (routine != nullptr) routine();
}

// The "Total" bar's span plus the previous frame's presentation.
int64_t MeasuredFrameTime() {
    const TimingBar& total = TimingBars_Get(0);
    return total.end - total.start + Display_State().lastPresentMicroseconds;
}

}  // namespace

void DebugOverlay_SetHost(const DebugOverlayHost& host) { g_Host = host; }

const DebugOverlayHost& DebugOverlay_Host() { return g_Host; }

void DebugOverlay_SurfaceSize(int32_t* width, int32_t* height) {
    const int32_t surface = Surface_ApplicationSurface();
    // The id is tested for existence as well, and without a usable surface the client size is
    // used.
    if (surface != kNoApplicationSurface && SurfaceMap_Exists(surface)) {
        *width = SurfaceMap_GetWidth(surface);
        *height = SurfaceMap_GetHeight(surface);
        return;
    }
    ClientSize(width, height);
}

bool DebugOverlay_DebuggerHoldsGame() {
    return g_Host.debuggerPaused != nullptr && g_Host.debuggerPaused();
}

int32_t DebugFont_TextureId() {
    // The cached id is checked for existence on each call, so a texture that has gone is made
    // again.
    if (g_Overlay.fontTexture >= 0 && Texture_Exists(g_Overlay.fontTexture)) return g_Overlay.fontTexture;
    // Callers must accept -1; DebugOverlay_BeginDraw then binds no texture.
    if (Graphics_Device() == nullptr) return -1;
    const std::vector<uint8_t> pixels = DebugFont_MakePixels();
    g_Overlay.fontTexture = Texture_CreateFromPixels(kDebugFontTextureWidth, kDebugFontTextureHeight, pixels.data());
    return g_Overlay.fontTexture;
}

void DebugOverlay_Init() {
    TimingBars_SetDepth(0);
    DebugFont_TextureId();
    TimingBars_ClearResetFlag();
}

void DebugOverlay_Reset() {
    // Forgets the font id too, so the next DebugFont_TextureId call makes the texture anew.
    g_Overlay = OverlayState{};
}

int32_t DebugOverlay_GestureProgress() { return g_Overlay.gestureProgress; }

void DebugOverlay_FillQuad(float left, float top, float right, float bottom, float depth, uint32_t deviceColour) {
    // Two triangles that share the diagonal from top left to bottom right. When no room is
    // reserved the quad is left out.
    auto* v = static_cast<ColourVertex*>(ReserveVertices(PrimitiveKind::TriangleList, nullptr, 16, 6));
    if (v == nullptr) return;
    v[0] = {left, top, depth, deviceColour};
    v[1] = {right, top, depth, deviceColour};
    v[2] = {right, bottom, depth, deviceColour};
    v[3] = {right, bottom, depth, deviceColour};
    v[4] = {left, bottom, depth, deviceColour};
    v[5] = {left, top, depth, deviceColour};
}

void DebugOverlay_DrawRect(float x, float y, float w, float h, uint32_t colour) {
    auto* v = static_cast<ColourVertex*>(ReserveVertices(PrimitiveKind::TriangleStrip, nullptr, 16, 4));
    if (v == nullptr) return;
    // Strip order: left bottom, left top, right bottom, right top. Triangles 0-1-2 and 1-2-3 then
    // cover the rectangle; another order could leave a gap.
    v[0] = {x, y + h, 0.0f, colour};
    v[1] = {x, y, 0.0f, colour};
    v[2] = {x + w, y + h, 0.0f, colour};
    v[3] = {x + w, y, 0.0f, colour};
}

void DebugOverlay_BeginDraw() {
    // Draws the game's waiting vertices while its own state is still set. The saves below have one
    // slot each, so begin and end must pair and cannot nest.
    GraphicsFlush();
    g_Overlay.savedCull = RenderStateCache_GetState(kStateCullMode);
    g_Overlay.savedDepth = RenderStateCache_GetState(kStateZEnable);
    g_Overlay.savedLighting = RenderStateCache_GetState(kStateLighting);
    g_Overlay.savedFog = RenderStateCache_GetState(kStateFogEnable);
    Graphics_GetMatrix(kMatrixView, g_Overlay.savedView);
    Graphics_GetMatrix(kMatrixProjection, g_Overlay.savedProjection);
    int32_t w = 0, h = 0;
    ClientSize(&w, &h);
    // Avoids dividing by zero below when the window has no area.
    if (w <= 0 || h <= 0) w = h = 1;
    Matrix4 view = Matrix_Identity();
    // Moves the origin from the centre to the top left corner. A width of 800 gives -400 -
    // 0.00125, the small part being a fraction of a pixel.
    view.m[12] = static_cast<float>(-(w / 2) - 1.0 / w);
    view.m[13] = static_cast<float>(-(h / 2) + 1.0 / h);
    // Puts depth 0 at 16000, midway through the projection's range of 1 to 32000.
    view.m[14] = 16000.0f;
    // The negative height turns the y axis over, so y grows downwards as in window coordinates.
    const Matrix4 projection = Matrix_Ortho(static_cast<float>(w), static_cast<float>(-h), 1.0f, 32000.0f);
    const Matrix4 identity = Matrix_Identity();
    Graphics_SetMatrix(kMatrixView, view.m);
    Graphics_SetMatrix(kMatrixProjection, projection.m);
    Graphics_SetMatrix(kMatrixWorld, identity.m);
    RenderStateCache_SetState(kStateCullMode, 0);  // none
    RenderStateCache_SetState(kStateZEnable, 0);
    RenderStateCache_SetState(kStateLighting, 0);
    RenderStateCache_SetState(kStateFogEnable, 0);
    RenderStateCache_SetState(kStateAlphaBlendEnable, 1);
    const int32_t font = DebugFont_TextureId();
    Texture_BindStage(0, font >= 0 ? Texture_GetHandle(font) : nullptr);
}

void DebugOverlay_EndDraw() {
    // The overlay's vertices must go out before its matrices and states are replaced.
    GraphicsFlush();
    Texture_BindStage(0, nullptr);
    // Blending is left on whatever it was before; the states and matrices saved at the start are
    // put back below.
    RenderStateCache_SetState(kStateAlphaBlendEnable, 1);
    RenderStateCache_SetState(kStateCullMode, g_Overlay.savedCull);
    RenderStateCache_SetState(kStateZEnable, g_Overlay.savedDepth);
    RenderStateCache_SetState(kStateLighting, g_Overlay.savedLighting);
    RenderStateCache_SetState(kStateFogEnable, g_Overlay.savedFog);
    Graphics_SetMatrix(kMatrixView, g_Overlay.savedView);
    Graphics_SetMatrix(kMatrixProjection, g_Overlay.savedProjection);
    RenderStateCache_ApplyAll();
}

bool DebugOverlay_PointInRect(int32_t x, int32_t y, int32_t w, int32_t h) {
    return x >= 0 && y >= 0 && x < w && y < h;
}

// Follows a click sequence across calls through *progress and answers true on the click that
// completes it. Each click becomes a grid cell: on a 1000 x 500 surface, (950, 20) is column 9,
// row 0.
bool DebugOverlay_MatchGesture(int32_t* progress, const GestureStep* steps, int32_t length, int32_t x, int32_t y) {
    int32_t surfaceWidth = 0, surfaceHeight = 0;
    DebugOverlay_SurfaceSize(&surfaceWidth, &surfaceHeight);
    if (surfaceWidth <= 0 || surfaceHeight <= 0) return false;
    const auto column = static_cast<int32_t>(static_cast<float>(x) / static_cast<float>(surfaceWidth) * kGridCells);
    const auto row = static_cast<int32_t>(static_cast<float>(y) / static_cast<float>(surfaceHeight) * kGridCells);
    if (column < 0 || column >= kGridCells || row < 0 || row >= kGridCells) return false;
    // Keeps the index within `steps` whatever value the caller's counter holds.
    if (*progress < 0 || *progress >= length) *progress = 0;
    const GestureStep& step = steps[*progress];
    // A miss starts the sequence over, and the missed click is not tried again as the first step.
    if (std::abs(column - step.column) > step.tolerance || std::abs(row - step.row) > step.tolerance) {
        *progress = 0;
        return false;
    }
    if (++*progress < length) return false;
    *progress = 0;
    return true;
}

void DebugOverlay_HandleInput() {
    if (g_Host.leftReleased == nullptr) return;
    int32_t windowX = 0, windowY = 0;
    if (!g_Host.leftReleased(&windowX, &windowY)) return;
    int32_t clientWidth = 0, clientHeight = 0, gameWidth = 0, gameHeight = 0;
    ClientSize(&clientWidth, &clientHeight);
    GameSize(&gameWidth, &gameHeight);
    if (clientWidth <= 0 || clientHeight <= 0) return;
    // Scales window to game coordinates, multiplying in 64 bits before dividing so that large
    // sizes do not overflow. Position 400 in an 800 wide client with a game width of 320 becomes
    // 160.
    const int32_t mx = static_cast<int32_t>(static_cast<int64_t>(windowX) * gameWidth / clientWidth);
    const int32_t my = static_cast<int32_t>(static_cast<int64_t>(windowY) * gameHeight / clientHeight);
    if (!Has(kOverlayPanel)) {
        if (DebugOverlay_MatchGesture(&g_Overlay.gestureProgress, kOpeningGesture, kOpeningGestureLength, mx, my)) {
            g_DebugOverlayFlags |= kOverlayPanel;
        }
        return;
    }
    int32_t surfaceWidth = 0, surfaceHeight = 0;
    DebugOverlay_SurfaceSize(&surfaceWidth, &surfaceHeight);
    // The hit area of the "CLOSE" label that DebugOverlay_DrawPanel puts at (width - 80, 80). The
    // menu bit goes as well, so the panel reopens without its menu.
    if (surfaceWidth - 80 < mx && mx < surfaceWidth - 16 && 81 <= my && my <= 95) {
        g_DebugOverlayFlags &= ~(kOverlayPanel | kOverlayMenu);
    }
    if (Has(kOverlayMenu)) {
        // These boxes belong to the labels drawn at (10, 10) and (10, 30) and must move with them.
        // A click flips the bit.
        if (11 <= mx && mx <= 73 && 11 <= my && my <= 25) {
            g_DebugOverlayFlags ^= kOverlayFrameStats;
        } else if (10 < mx && mx < 74 && 30 < my && my < 46) {
            g_DebugOverlayFlags ^= kOverlayAudioVoices;
        }
        return;
    }
    if (DebugOverlay_MatchGesture(&g_Overlay.gestureProgress, kMenuGesture, kMenuGestureLength, mx, my)) {
        g_DebugOverlayFlags |= kOverlayMenu;
    }
}

void DebugOverlay_DrawPanel() {
    int32_t w = 0, h = 0;
    DebugOverlay_SurfaceSize(&w, &h);
    DebugOverlay_DrawRect(0.0f, 0.0f, static_cast<float>(w), kPanelHeight, kPanelBand);
    DebugText_DrawCentred(40.0f, w, kWhite, "%s", kOverlayRunnerLine);
    // Left unfilled, and printed only if the hook answers true.
    char gameLine[kDebugTextBufferSize];
    if (g_Host.gameLine != nullptr && g_Host.gameLine(gameLine, sizeof gameLine)) {
        DebugText_DrawCentred(54.0f, w, kWhite, "%s", gameLine);
    }
    DebugText_Draw(static_cast<float>(w - 80), 80.0f, kWhite, "CLOSE");
    if (Has(kOverlayMenu)) {
        DebugText_Draw(10.0f, 10.0f, kWhite, Has(kOverlayFrameStats) ? "FPS : ON" : "FPS : OFF");
        DebugText_Draw(10.0f, 30.0f, kWhite, Has(kOverlayAudioVoices) ? "AUDIO : ON" : "AUDIO : OFF");
    }
}

// Runs once at the end of a frame. Timing and input are handled even with no flag set, since the
// opening gesture has to be noticed while nothing is shown.
void DebugOverlay_EndFrame() {
    if (!TimingBars_ResetThisFrame()) TimingBars_Reset();
    // Ends the open bar before MeasuredFrameTime reads the total's start and end.
    TimingBar_End();
    FrameStats_EndFrame(MeasuredFrameTime());
    TimingBars_SetDepth(0);
    DebugOverlay_HandleInput();
    // Read after the input, so a click takes effect in this same frame, and kept in a local so
    // that the whole drawing uses one set of flags.
    const uint32_t flags = g_DebugOverlayFlags;
    if (flags != 0) {
        DebugOverlay_BeginDraw();
        if ((flags & kOverlayFrameStats) != 0) {
            TimingBars_Draw();
            const FrameRateStats& stats = FrameStats_Get();
            DebugText_DrawOutlined(0.0f, 0.0f, kBlack, kWhite, "%dfps\t\t(%d)(%d)",
                                   static_cast<int32_t>(stats.fpsReal), static_cast<int32_t>(TimingBars_FrameTextureSwaps()),
                                   static_cast<int32_t>(DrawCallCount()));
        }
        // Drawn after the frame statistics, so the band covers them where they overlap.
        if ((flags & kOverlayPanel) != 0) DebugOverlay_DrawPanel();
        if ((flags & kOverlayAudioVoices) != 0) RunOptional(g_Host.drawAudioVoices);
        if ((flags & kOverlayAudioSync) != 0) RunOptional(g_Host.drawAudioSync);
        DebugOverlay_EndDraw();
    }
    // Cleared last, so the test at the top can tell whether the next frame reset its bars.
    TimingBars_ClearResetFlag();
}
