/*
 * Holds the graphics device from creation to shutdown and keeps three sizes in step: the window's
 * client area, the back buffer, and the screen size that the viewport and projection follow.
 * Start-up chooses a size and makes a device or takes a given one; a frame then runs from
 * Start_Frame through drawing to End_Frame, with openScenes telling whether a scene is open. A new
 * window size or full-screen state is first noted in g_WindowDisplay, and ResetDisplayDevice later
 * carries it out. The functions share g_Display and g_WindowDisplay, so the order in which fields
 * are set matters.
 */
#include "graphics/Display.h"


#include <algorithm>

#include "code/Profiler.h"
#include "core/Console.h"
#include "core/ProcessExit.h"
#include "core/Timer.h"
#include "graphics/internal/DisplayAdapters.h"
#include "graphics/DrawState.h"
#include "graphics/DebugOverlay.h"
#include "graphics/FrameStats.h"
#include "graphics/TimingBars.h"
#include "graphics/GraphicsDevice.h"
#include "graphics/RenderStateCache.h"
#include "graphics/Models.h"
#include "graphics/Shaders.h"
#include "graphics/Surfaces.h"
#include "graphics/Textures.h"
#include "graphics/Transforms.h"
#include "graphics/VertexBatch.h"
#include "graphics/VertexBuffers.h"
#include "platform/PlatformWindow.h"
#include "platform/WindowState.h"
#include "platform/WindowSystem.h"

namespace {

DisplayState g_Display;
int64_t g_PresentHold = 0;  // microseconds the next presentation is held
// Kept outside g_Display because shutdown replaces that whole structure and then sets the manual
// clears again from this switch.
bool g_SwitchIntel = false;
bool g_SwitchSoftware = false;
bool g_KeepFullScreenPicture = false;

// Our devices refuse a reset without a result code of their own.
constexpr uint32_t kResetRefused = 1;

constexpr char kColourDepthMessage[] =
    "This program requires 16-bit (High Color) or 32-bit (Full Color) mode. Please change this in your display "
    "properties and run again.";
constexpr char kNoDeviceMessage[] =
    "Failed to create Direct3D Device. Please check that your drivers are up-to-date. Alternatively try switching "
    "your computer to a lower resolution to reduce graphics memory requirements.";

IWindowSystem& System() { return Platform_WindowSystem(); }

// Reads full screen, vsync and multisampling at the moment of the call, so these must be settled
// first. The second reset attempt relies on this: it changes the multisampling and calls again.
DevicePresentParams PresentParams(int32_t width, int32_t height) {
    DevicePresentParams params;
    params.backBufferWidth = width;
    params.backBufferHeight = height;
    params.windowed = !g_WindowDisplay.fullscreen;
    params.vsync = g_Display.vsync;
    params.multisample = g_Display.multisample;
    return params;
}

void PrimaryDisplaySize(int32_t* width, int32_t* height) { System().ScreenSize(width, height); }

// Full screen takes the first adapter's desktop; without a listed adapter, the primary display's.
void FullscreenSize(int32_t* width, int32_t* height) {
    // The adapter list must have been filled by Display_EnumerateAdapters for the first choice to
    // work.
    if (!Display_FirstAdapterDesktop(width, height)) PrimaryDisplaySize(width, height);
}

// A game made for the full screen composes its picture for the display: in a
// window it still draws at the full-screen size, and the window shows that
// picture scaled to its client area, so that the whole of it is seen whatever
// the window's size.
bool KeepsFullScreenPicture() { return g_KeepFullScreenPicture; }

// The back buffer's size for a window of width x height.
void WindowedPictureSize(int32_t width, int32_t height, int32_t* pictureWidth, int32_t* pictureHeight) {
    *pictureWidth = width;
    *pictureHeight = height;
    if (KeepsFullScreenPicture()) FullscreenSize(pictureWidth, pictureHeight);
}

// Tells the window layer which picture its client area shows (mouse positions
// are given in that picture's pixels).
void RecordShownPicture() {
    // A refused full screen counts as a window here. A picture size of 0 x 0 is recorded when no
    // scaling takes place, so this must run after the back buffer's final size is known.
    const bool inAWindow = !g_WindowDisplay.fullscreen || g_Display.fullscreenRefused;
    const bool scaled = inAWindow && KeepsFullScreenPicture();
    g_WindowDisplay.pictureWidth = scaled ? g_Display.backBufferWidth : 0;
    g_WindowDisplay.pictureHeight = scaled ? g_Display.backBufferHeight : 0;
}

// After full screen was asked for: the window's size as it really is. Where
// the request was not granted (a desktop without a window manager keeps the
// window as it was), the picture is made as for that window, not for the
// screen it did not get.
void FollowTheWindowGranted(int32_t* width, int32_t* height) {
    int32_t clientWidth = 0;
    int32_t clientHeight = 0;
    // A size that cannot be read, or is empty, counts as granted. With 1920 x 1080 asked and a
    // client area of 1280 x 720 found, the request is refused and the caller's size becomes 1280 x
    // 720, unless the game keeps its full-screen picture.
    const bool measured = System().ClientSize(&clientWidth, &clientHeight) && clientWidth > 0 && clientHeight > 0;
    g_Display.fullscreenRefused = measured && (clientWidth != *width || clientHeight != *height);
    if (!g_Display.fullscreenRefused) return;
    g_WindowDisplay.clientWidth = clientWidth;
    g_WindowDisplay.clientHeight = clientHeight;
    WindowedPictureSize(clientWidth, clientHeight, width, height);
}

// When the window system gives no size, the last known one stays in place.
void MeasureClientSize() {
    int32_t width = 0;
    int32_t height = 0;
    if (System().ClientSize(&width, &height)) {
        g_WindowDisplay.clientWidth = width;
        g_WindowDisplay.clientHeight = height;
    }
}

// Does nothing once the texture exists. The handle is stored only after the pixel was uploaded, so
// whiteTexture never names a texture without its content.
void MakeWhiteTexture() {
    if (g_Display.whiteTexture != kNoDeviceTexture) return;
    const DeviceTextureHandle texture = g_Display.device->CreateTexture(1, 1, false);
    const uint32_t white = 0xFFFFFFFFu;
    if (texture != kNoDeviceTexture && g_Display.device->UpdateTexture(texture, 0, 0, 1, 1, &white, 4)) {
        g_Display.whiteTexture = texture;
    }
}

bool CreateDisplayDevice(IRenderDevice* given, int32_t width, int32_t height, uint32_t flags) {
    g_Display.vsync = (flags & kDisplayFlagVSync) != 0;
    Graphics_DrawingFlags().startupInterpolation = (flags & kDisplayFlagInterpolate) != 0;
    const bool software = (flags & kDisplayFlagSoftware) != 0 || g_SwitchSoftware;
    g_NormalConsole->Output("Enumerate Adapters\n");
    // Must come before the size is chosen, since full screen takes the first listed adapter's
    // desktop.
    Display_EnumerateAdapters();
    g_WindowDisplay.fullscreen = (flags & kDisplayFlagFullscreen) != 0;
    int32_t sizeWidth = width;
    int32_t sizeHeight = height;
    if (g_WindowDisplay.fullscreen) {
        FullscreenSize(&sizeWidth, &sizeHeight);
    } else {
        WindowedPictureSize(width, height, &sizeWidth, &sizeHeight);
    }
    g_NormalConsole->Output("Selected Resolution: %dx%d\n", sizeWidth, sizeHeight);
    g_NormalConsole->Output("Prepare to create device\n");
    g_Display.multisample = 0;
    g_SharedSection.fullscreen = g_WindowDisplay.fullscreen ? 1 : 0;
    g_NormalConsole->Output("Creating OpenGL device - ARGB=32bit, D24S8, %s\n",
                            software ? "Software vertex processing" : "Hardware vertex processing");
    IRenderDevice* device = given;
    if (device == nullptr) {
        // The window is switched before the device is made for it. With a given device the window
        // is left as it is.
        if (g_WindowDisplay.fullscreen) System().SetFullscreen(true);
        device = System().CreateRenderDevice(PresentParams(sizeWidth, sizeHeight));
        if (device == nullptr) {
            Display_MessageBox(kNoDeviceMessage);
            Process_Exit(-1);
            return false;
        }
    }
    g_Display.device = device;
    // Decides whether Graphics_Shutdown deletes the device; one handed in stays with its caller.
    g_Display.ownsDevice = given == nullptr;
    Graphics_SetDevice(device);
    g_NormalConsole->Output("Creating screen render target\n");
    g_Display.backBufferWidth = sizeWidth;
    g_Display.backBufferHeight = sizeHeight;
    g_NormalConsole->Output("Get Device Caps\n");
    const DeviceCaps caps = device->Caps();
    Display_SetAdapterDevice(caps);
    g_Display.multisampleMask = 0;
    for (uint32_t samples : {2u, 4u, 8u, 16u}) {
        // Each sample count is a power of two and so serves as its own bit: support for 2, 4 and 8
        // gives a mask of 14.
        if (device->SupportsMultisample(samples)) g_Display.multisampleMask |= samples;
    }
    g_Display.maxTargets = std::min(4, caps.maxSimultaneousTargets);
    // -1 stands for no size wanted; ResetDisplayDevice and Display_ApplyWantedWindowSize act only
    // on positive sizes.
    g_WindowDisplay.wantedWidth = -1;
    g_WindowDisplay.wantedHeight = -1;
    g_NormalConsole->Output("Graphics initialisation end...\n");
    return true;
}

bool InitWith(IRenderDevice* given, int32_t width, int32_t height, uint32_t flags) {
    g_Display.flags = flags;
    MeasureClientSize();
    // The window may be smaller than what was asked for: 1920 asked with a client width of 1280
    // gives 1280. A client size of 0 means it is not known, and the asked size stands.
    g_Display.screenWidth = std::min(width, g_WindowDisplay.clientWidth > 0 ? g_WindowDisplay.clientWidth : width);
    g_Display.screenHeight = std::min(height, g_WindowDisplay.clientHeight > 0 ? g_WindowDisplay.clientHeight : height);
    const int32_t depth = Display_GetColourDepth();
    // A desktop mode that cannot be read gives a depth of -1 and is turned down as well. A given
    // device skips the check.
    if (given == nullptr && depth != 16 && depth != 32) {
        ShowMessageBox(kColourDepthMessage);
        return false;
    }
    if (!CreateDisplayDevice(given, g_Display.screenWidth, g_Display.screenHeight, flags)) return false;
    // The screen is the back buffer, which a full-screen picture gives a size of its own.
    g_Display.screenWidth = g_Display.backBufferWidth;
    g_Display.screenHeight = g_Display.backBufferHeight;
    RecordShownPicture();
    Transforms_Reset();
    VertexBatch_Reset();
    DrawState_Reset();
    Texture_ResetBindings();
    const Matrix4 identity = Matrix_Identity();
    Graphics_SetMatrix(kMatrixWorld, identity.m);
    // The cache is set up before the states are applied again, and both need the device that
    // CreateDisplayDevice has just installed.
    RenderStateCache_Init();
    Graphics_ReapplyStates();
    ClearScreen(0, 1.0f, 0, kClearTarget | kClearDepth | kClearStencil);
    Graphics_SetViewport(0, 0, g_Display.backBufferWidth, g_Display.backBufferHeight);
    View_SetProjection(0.0f, 0.0f, static_cast<float>(g_Display.backBufferWidth),
                       static_cast<float>(g_Display.backBufferHeight), 0.0f);
    MakeWhiteTexture();
    DebugOverlay_Init();
    return true;
}

// On a display 1920 wide, a window 1280 wide goes to x = 320. A window larger than the display
// gets a negative position, so it sticks out equally on both sides.
void CentreWindow(int32_t width, int32_t height) {
    int32_t displayWidth = 0;
    int32_t displayHeight = 0;
    PrimaryDisplaySize(&displayWidth, &displayHeight);
    const int32_t x = (displayWidth - width) / 2;
    const int32_t y = (displayHeight - height) / 2;
    System().SetClientSize(width, height);
    System().SetClientPosition(x, y);
}

}  // namespace

const DisplayState& Display_State() { return g_Display; }

void Display_SetKeepsFullScreenPicture(bool keep) {
    if (keep == g_KeepFullScreenPicture) return;
    g_KeepFullScreenPicture = keep;
    // A device made before the game's options were read is reset to the
    // picture's size at the next frame begin.
    if (g_Display.device == nullptr || g_WindowDisplay.fullscreen) return;
    // The window keeps the size it was made with (cut to the screen).
    g_WindowDisplay.wantedWidth = g_WindowDisplay.clientWidth;
    g_WindowDisplay.wantedHeight = g_WindowDisplay.clientHeight;
    g_ResizeCountdown = 1;
}

void Display_SetCommandLineSwitches(bool intel, bool software, bool) {
    // The driver-name check is a work-around for one family of drivers of
    // another graphics interface: it never triggers here, only the switch does.
    g_SwitchIntel = intel;
    g_SwitchSoftware = software;
    // Both settings follow the switch alone, and Graphics_Shutdown puts them back to it.
    g_Display.manualClears = g_Display.manualClearsBatching = intel;
}

bool GR_D3D_Init(int32_t width, int32_t height, uint32_t flags) { return InitWith(nullptr, width, height, flags); }

bool GR_D3D_InitWithDevice(IRenderDevice* device, int32_t width, int32_t height, uint32_t flags) {
    return InitWith(device, width, height, flags);
}

// Safe to call again while a scene is open: the second call changes nothing and still answers
// true. It fails only without a device.
bool Start_Frame() {
    const ProfiledSection profiled(kProfileMarker, kMarkerStartFrame);
    IRenderDevice* device = g_Display.device;
    if (device == nullptr) return false;
    if (g_Display.openScenes == 0) {
        device->BeginScene();
        // A frame begins on the back buffer, even if a texture was left as the render target.
        if (device->RenderTarget() != kNoDeviceTexture) device->SetRenderTarget(kNoDeviceTexture);
        MeasureClientSize();
        ++g_Display.openScenes;
        TimingBars_Reset();
    }
    return true;
}

// Closes the scene if exactly one is open, then presents if asked. Passing false ends the scene
// without showing it, as Display_PrepareForDialog does before a reset.
bool End_Frame(bool present) {
    const ProfiledSection profiled(kProfileMarker, kMarkerEndFrame);
    IRenderDevice* device = g_Display.device;
    if (device == nullptr) return false;
    if (g_Display.openScenes == 1) {
        // Batched drawing goes out first so that the overlay lies over it. The overlay needs the
        // scene still open, so EndScene comes after it.
        GraphicsFlush();
        DebugOverlay_EndFrame();
        VertexBuffers_EndFrame();
        --g_Display.openScenes;
        if (device->RenderTarget() != kNoDeviceTexture) device->SetRenderTarget(kNoDeviceTexture);
        device->EndScene();
    }
    if (present) {
        const int64_t start = Timer_GetMicroseconds();
        Display_Present();
        if (g_PresentHold > 0) {
            // Whole milliseconds only: a hold of 16,700 microseconds sleeps 16, and one below
            // 1,000 sleeps 0. The hold serves one presentation, and its sleep is part of the time
            // measured below.
            Thread_Sleep(static_cast<uint32_t>(g_PresentHold / 1000));
            g_PresentHold = 0;
        }
        g_Display.lastPresentMicroseconds = Timer_GetMicroseconds() - start;
        Texture_FramePresented();
    } else {
        g_Display.lastPresentMicroseconds = 0;
    }
    return true;
}

void Display_HoldNextPresent(int64_t microseconds) { g_PresentHold = microseconds; }

bool Display_Present() {
    Display_ShowWindowOnce();
    return g_Display.device != nullptr && g_Display.device->Present();
}

// Answers true only for the call that showed the window. Presenting and preparing a dialog both
// come through here, so whichever is first shows it.
bool Display_ShowWindowOnce() {
    if (!g_Display.windowNotShown) return false;
    // One show is enough here: the window system shows at once.
    System().ShowMainWindow();
    g_Display.windowNotShown = false;
    return true;
}

// Carries out the full-screen state and wanted size noted in g_WindowDisplay. It settles the size,
// resets the device, then brings window, screen size and states into line. The wanted size is
// cleared only near the end, so after a failed reset it is still there for another attempt.
bool ResetDisplayDevice() {
    if (!g_WindowDisplay.fullscreen && g_WindowDisplay.restoreWidth > 0) {
        // The size to restore gives way to a wanted size already waiting, and is used up either
        // way.
        if (g_WindowDisplay.wantedWidth < 0) {
            g_WindowDisplay.wantedWidth = g_WindowDisplay.restoreWidth;
            g_WindowDisplay.wantedHeight = g_WindowDisplay.restoreHeight;
        }
        g_WindowDisplay.restoreWidth = g_WindowDisplay.restoreHeight = -1;
    }
    IRenderDevice* device = g_Display.device;
    if (device == nullptr) return false;
    // No texture may stay bound as the target while the device is reset.
    if (device->RenderTarget() != kNoDeviceTexture) device->SetRenderTarget(kNoDeviceTexture);
    DeviceDisplayMode mode;
    if (!device->DisplayMode(&mode)) return false;
    if (g_Display.multisample != 0 && !device->SupportsMultisample(g_Display.multisample)) g_Display.multisample = 0;
    // Both sides must be positive; otherwise a window falls back to its base size, the last one
    // settled for windowed use.
    const bool wanted = g_WindowDisplay.wantedWidth > 0 && g_WindowDisplay.wantedHeight > 0;
    int32_t width = wanted ? g_WindowDisplay.wantedWidth : g_Display.backBufferWidth;
    int32_t height = wanted ? g_WindowDisplay.wantedHeight : g_Display.backBufferHeight;
    if (!g_WindowDisplay.fullscreen) {
        g_SharedSection.fullscreen = 0;
        g_Display.fullscreenRefused = false;
        System().SetFullscreen(false);
        if (!wanted) {
            width = g_WindowDisplay.baseWidth;
            height = g_WindowDisplay.baseHeight;
            g_WindowDisplay.clientWidth = width;
            g_WindowDisplay.clientHeight = height;
        }
    } else {
        g_SharedSection.fullscreen = 1;
        System().SetFullscreen(true);
        FullscreenSize(&width, &height);
        // Has to follow the full-screen request, because it compares the size asked for with the
        // one the window really got.
        FollowTheWindowGranted(&width, &height);
        g_Display.backBufferWidth = width;
        g_Display.backBufferHeight = height;
    }
    // In a window the back buffer has the window's size, or the full-screen
    // picture's when the game keeps it.
    int32_t backWidth = width;
    int32_t backHeight = height;
    // Full screen needs no such step: its size was settled above, including the case where the
    // request was refused.
    if (!g_WindowDisplay.fullscreen) WindowedPictureSize(width, height, &backWidth, &backHeight);
    if (!device->Reset(PresentParams(backWidth, backHeight))) {
        g_NormalConsole->Output("Reset() Failed: %X\n", kResetRefused);
        // The second attempt goes without multisampling. The cleared level stays in g_Display, so
        // later resets also do without it until Display_SetMultisample sets one again.
        g_Display.multisample = 0;
        g_NormalConsole->Output("Change SWAP+Multisample type effect, try Reset() again\n");
        if (!device->Reset(PresentParams(backWidth, backHeight))) return false;
    }
    g_Display.backBufferWidth = backWidth;
    g_Display.backBufferHeight = backHeight;
    if (wanted && !g_WindowDisplay.fullscreen) {
        WindowedPictureSize(g_WindowDisplay.wantedWidth, g_WindowDisplay.wantedHeight, &g_Display.backBufferWidth,
                            &g_Display.backBufferHeight);
    }
    Display_SetScreenSize(g_Display.backBufferWidth, g_Display.backBufferHeight);
    if (!g_WindowDisplay.fullscreen) {
        // The base size must be updated before the client size is taken from it just below.
        if (wanted) {
            g_WindowDisplay.baseWidth = g_WindowDisplay.wantedWidth;
            g_WindowDisplay.baseHeight = g_WindowDisplay.wantedHeight;
        }
        g_WindowDisplay.clientWidth = g_WindowDisplay.baseWidth;
        g_WindowDisplay.clientHeight = g_WindowDisplay.baseHeight;
        WindowedPictureSize(g_WindowDisplay.baseWidth, g_WindowDisplay.baseHeight, &g_Display.backBufferWidth,
                            &g_Display.backBufferHeight);
        // A window the user has sized keeps its position and is only given its size; any other is
        // centred. The flag is cleared further down, so it counts for one reset.
        if (!g_WindowDisplay.userSized) {
            CentreWindow(g_WindowDisplay.clientWidth, g_WindowDisplay.clientHeight);
        } else {
            System().SetClientSize(g_WindowDisplay.clientWidth, g_WindowDisplay.clientHeight);
        }
        Display_SetScreenSize(g_Display.backBufferWidth, g_Display.backBufferHeight);
    } else if (wanted) {
        // In full screen the wanted size is only remembered, and becomes the window's size when
        // the game goes back to a window.
        g_WindowDisplay.baseWidth = g_WindowDisplay.wantedWidth;
        g_WindowDisplay.baseHeight = g_WindowDisplay.wantedHeight;
    }
    // Waits until here because the back buffer's size may change several times above.
    RecordShownPicture();
    g_WindowDisplay.userSized = false;
    ClearScreen(0, 1.0f, 0, kClearTarget | kClearDepth | kClearStencil);
    g_WindowDisplay.wantedWidth = g_WindowDisplay.wantedHeight = -1;
    Graphics_ReapplyStates();
    return true;
}

// The surfaces are freed before the reset is tried, so they are gone even when it fails and this
// answers false.
bool Graphics_RestoreDevice() {
    // Game code makes its surfaces again after a reset.
    Surface_FreeAll();
    if (!ResetDisplayDevice()) return false;
    ClearScreen(0, 1.0f, 0, kClearTarget | kClearDepth | kClearStencil);
    Graphics_ReapplyStates();
    return true;
}

// Resizes the window at once but leaves the wanted size in place, so a later ResetDisplayDevice
// still finds it and fits the back buffer to it.
void Display_ApplyWantedWindowSize() {
    if (g_WindowDisplay.fullscreen || g_WindowDisplay.wantedWidth <= 0 || g_WindowDisplay.wantedHeight <= 0) return;
    int32_t x = 0;
    int32_t y = 0;
    if (!System().ClientPosition(&x, &y)) return;
    System().SetClientSize(g_WindowDisplay.wantedWidth, g_WindowDisplay.wantedHeight);
    // A full-screen picture keeps its size in a window of any size.
    if (KeepsFullScreenPicture()) return;
    Display_SetScreenSize(g_WindowDisplay.wantedWidth, g_WindowDisplay.wantedHeight);
}

void Display_RestoreWindowSize() { Display_ApplyWantedWindowSize(); }

void Display_PrepareForDialog() {
    Display_ShowWindowOnce();
    if (!g_WindowDisplay.fullscreen) return;
    // ResetDisplayDevice reads this flag, so it must change first. An open scene is closed around
    // the reset and opened again afterwards; if none was open, none is started.
    g_WindowDisplay.fullscreen = false;
    const bool sceneOpen = g_Display.openScenes > 0;
    if (sceneOpen) End_Frame(false);
    ResetDisplayDevice();
    if (sceneOpen) Start_Frame();
}

void Display_SetScreenSize(int32_t width, int32_t height) {
    int32_t displayWidth = 0;
    int32_t displayHeight = 0;
    PrimaryDisplaySize(&displayWidth, &displayHeight);
    // Cut to the primary display: 2560 x 1440 on a display of 1920 x 1080 becomes 1920 x 1080. The
    // comparison uses the cut size, so an unchanged result leaves viewport and projection
    // untouched.
    width = std::min(width, displayWidth);
    height = std::min(height, displayHeight);
    if (width == g_Display.screenWidth && height == g_Display.screenHeight) return;
    g_Display.screenWidth = width;
    g_Display.screenHeight = height;
    if (g_Display.device == nullptr) return;
    Graphics_SetViewport(0, 0, width, height);
    View_SetProjection(0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height), 0.0f);
}

void Display_GetScreenSize(int32_t* width, int32_t* height) {
    *width = g_Display.screenWidth;
    *height = g_Display.screenHeight;
}

// Any other level, such as 3, turns multisampling off. The device takes the level over only at its
// next creation or reset, which also checks that it is supported.
void Display_SetMultisample(int32_t level) {
    g_Display.multisample = level == 2 || level == 4 || level == 8 || level == 16 ? static_cast<uint32_t>(level) : 0;
}

void Display_SetVSync(bool on) { g_Display.vsync = on; }

bool Graphics_SupportsShaderModel2() {
    if (g_Display.device == nullptr) return false;
    const DeviceCaps caps = g_Display.device->Caps();
    // The low 16 bits hold major and minor version, while Direct3D puts a shader-type tag above
    // them: 0xFFFE0300 becomes 0x0300 and passes.
    return (caps.vertexShaderVersion & 0xFFFF) >= 0x0200 && (caps.pixelShaderVersion & 0xFFFF) >= 0x0200;
}

// Only inside the frame's scene; the depth buffer always clears to the far
// plane and the stencil to 0, whatever the caller passed for them.
void ClearScreen(uint32_t colour, float /*depth*/, uint32_t /*stencil*/, uint32_t flags) {
    if (g_Display.device == nullptr || flags == 0 || g_Display.openScenes != 1) return;
    // Drawing batched before the clear must reach the device first, or it would appear on top of
    // the cleared picture.
    GraphicsFlush();
    g_Display.device->Clear(flags, colour, 1.0f, 0);
}

// The width of the primary display, not of the window or the game's picture.
int32_t Display_GetWidth() {
    int32_t width = 0;
    int32_t height = 0;
    PrimaryDisplaySize(&width, &height);
    return width;
}

int32_t Display_GetHeight() {
    int32_t width = 0;
    int32_t height = 0;
    PrimaryDisplaySize(&width, &height);
    return height;
}

// Answers -1 when the desktop mode cannot be read; the colour depth below does the same, which
// InitWith relies on to refuse such a display.
int32_t Display_GetFrequency() {
    DeviceDisplayMode mode;
    return System().DesktopMode(&mode) ? mode.refreshRate : -1;
}

int32_t Display_GetColourDepth() {
    DeviceDisplayMode mode;
    return System().DesktopMode(&mode) ? mode.bitsPerPixel : -1;
}

bool Display_TestMode(int32_t width, int32_t height, int32_t frequency, int32_t bits) {
    return System().ChangeMode(width, height, frequency, bits, true);
}

bool Display_ChangeMode(int32_t width, int32_t height, int32_t frequency, int32_t bits) {
    return System().ChangeMode(width, height, frequency, bits, false);
}

bool Display_ChangeSize(int32_t width, int32_t height) { return Display_ChangeMode(width, height, 0, 0); }

// Zero is what these helpers pass for values they leave out, so a frequency of zero or less is
// refused instead of being sent as an empty request.
bool Display_ChangeFrequency(int32_t frequency) { return frequency > 0 && Display_ChangeMode(0, 0, frequency, 0); }

bool Display_ChangeColourDepth(int32_t bits) { return bits > 0 && Display_ChangeMode(0, 0, 0, bits); }

int32_t Display_GetMouseX() {
    int32_t x = 0;
    int32_t y = 0;
    System().GlobalMouse(&x, &y);
    return x;
}

int32_t Display_GetMouseY() {
    int32_t x = 0;
    int32_t y = 0;
    System().GlobalMouse(&x, &y);
    return y;
}

void Display_SetMouse(int32_t x, int32_t y) {
    // The pointer is moved only while the game has the focus, so that it does not jump while the
    // player works in another window.
    if (g_SharedSection.focus != 0) System().WarpMouseGlobal(x, y);
}

void Display_MessageBox(const char* text) { System().MessageBox(Window_GetCaption(), text != nullptr ? text : ""); }

// Reads from the current render target, which may be a texture and not the screen. A position
// outside it, a missing device or a failed read all answer 0.
uint32_t Screen_GetPixel(int32_t x, int32_t y) {
    IRenderDevice* device = g_Display.device;
    if (device == nullptr || x < 0 || y < 0) return 0;
    GraphicsFlush();
    int32_t width = 0;
    int32_t height = 0;
    if (!device->TextureSize(device->RenderTarget(), &width, &height) || x >= width || y >= height) return 0;
    uint8_t pixel[4] = {0, 0, 0, 0};
    if (!device->ReadPixels(device->RenderTarget(), x, y, 1, 1, pixel)) return 0;
    // The first and third bytes change places: the bytes 10, 20, 30, FF in hexadecimal become
    // 0xFF102030.
    return static_cast<uint32_t>(pixel[2]) | (static_cast<uint32_t>(pixel[1]) << 8) |
           (static_cast<uint32_t>(pixel[0]) << 16) | (static_cast<uint32_t>(pixel[3]) << 24);
}

// Textures, buffers, models and shaders go while the device still exists; then the device is
// uninstalled, and deleted only if it was created here. It can run without a device.
void Graphics_Shutdown() {
    IRenderDevice* device = g_Display.device;
    if (device != nullptr && g_Display.whiteTexture != kNoDeviceTexture) device->ReleaseTexture(g_Display.whiteTexture);
    Surface_FreeAll();
    Texture_FreeAll();
    VertexBuffer_ReleaseDeviceBuffers();
    Model_FreeAll();
    D3DPrimitive_Reset();
    VertexBatch_Free();
    Shader_Reset();
    Graphics_SetDevice(nullptr);
    if (g_Display.ownsDevice) delete device;
    g_WindowDisplay.restoreWidth = g_WindowDisplay.restoreHeight = -1;
    Display_FreeAdapters();
    FrameStats_Reset();
    DebugOverlay_Reset();
    const bool intel = g_SwitchIntel;
    g_KeepFullScreenPicture = false;
    g_WindowDisplay.pictureWidth = g_WindowDisplay.pictureHeight = 0;
    // Back to the defaults, so a later start does not see the old device, sizes or open scene.
    // Nothing after this may use the former contents of g_Display.
    g_Display = DisplayState{};
    g_Display.manualClears = g_Display.manualClearsBatching = intel;
}

void Graphics_InitHook() {}
