// The whole picture as the window shows it (SDL offscreen, OpenGL on Mesa
// llvmpipe): the start screen, the title menu and a level's HUD read back from
// the window's own framebuffer, in windows smaller than the display (the
// game's picture is composed for the display and shown scaled to the window),
// against golden images; and Alt+Enter, sent as SDL key events, taking the game
// to full screen at the display's size and back, and where the window cannot
// become full screen, leaving the picture as the window shows it.
// TRV2_WRITE_GOLDEN=1 writes the images anew.
#include "game/FrontEndRunSupport.h"
#include "graphics/Display.h"
#include "graphics/GraphicsDevice.h"
#include "platform/HeadlessDisplay.h"
#include "platform/PlatformWindow.h"
#include "platform/WindowSystem.h"
#include "platform/sdl/GLRenderDevice.h"
#include "platform/sdl/SdlWindowSize.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <cstdlib>
#include <tuple>

// Last: Xlib defines names (None, Bool, Status) the headers above may use.
#include "XvfbServer.h"

namespace {

using namespace front_end_run;

// What the run's window showed after the present of frame s_windowFrame: R, G,
// B, A, top row first.
int32_t s_windowFrame = -1;
Picture s_window;
// A client size asked for after the first frame (0: the window keeps its size).
int32_t s_askWidth = 0;
int32_t s_askHeight = 0;

void TakeWindowPicture() {
    auto* window = static_cast<SDL_Window*>(Platform_WindowSystem().NativeHandle());
    if (window == nullptr) return;
    int width = 0;
    int height = 0;
    SdlWindow_RealSize(window, &width, &height);
    if (width <= 0 || height <= 0) return;
    GLint reading = 0;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &reading);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadBuffer(GL_FRONT);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    std::vector<uint8_t> rows(static_cast<size_t>(width) * height * 4);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
    glReadBuffer(GL_BACK);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(reading));
    if (glGetError() != GL_NO_ERROR) return;
    // The window's framebuffer counts rows from the bottom.
    s_window.width = width;
    s_window.height = height;
    s_window.rgba.resize(rows.size());
    const size_t stride = static_cast<size_t>(width) * 4;
    for (int y = 0; y < height; ++y) {
        std::copy_n(rows.begin() + static_cast<std::ptrdiff_t>((height - 1 - y) * stride), stride,
                    s_window.rgba.begin() + static_cast<std::ptrdiff_t>(y * stride));
    }
}

// The offscreen driver keeps a window's surface at the size it was made with:
// a window sized later is shown the way present shows it, the back buffer
// scaled to the client size (each pixel the mean of the back-buffer pixels
// under it).
void TakeScaledBackBuffer() {
    const DisplayState& display = Display_State();
    const int32_t bw = display.backBufferWidth, bh = display.backBufferHeight;
    const int32_t cw = Window_GetWidth(), ch = Window_GetHeight();
    if (bw <= 0 || bh <= 0 || cw <= 0 || ch <= 0) return;
    IRenderDevice* device = Graphics_Device();
    std::vector<uint8_t> block(static_cast<size_t>(bw) * bh * 4);
    if (device == nullptr || !device->ReadPixels(kNoDeviceTexture, 0, 0, bw, bh, block.data())) return;
    s_window.width = cw;
    s_window.height = ch;
    s_window.rgba.assign(static_cast<size_t>(cw) * ch * 4, 0);
    for (int32_t y = 0; y < ch; ++y) {
        const int32_t y0 = y * bh / ch, y1 = std::max(y0 + 1, (y + 1) * bh / ch);
        for (int32_t x = 0; x < cw; ++x) {
            const int32_t x0 = x * bw / cw, x1 = std::max(x0 + 1, (x + 1) * bw / cw);
            uint32_t sum[3] = {0, 0, 0};
            for (int32_t sy = y0; sy < y1; ++sy) {
                for (int32_t sx = x0; sx < x1; ++sx) {
                    for (int c = 0; c < 3; ++c) sum[c] += block[(static_cast<size_t>(sy) * bw + sx) * 4 + c];
                }
            }
            const uint32_t count = static_cast<uint32_t>((y1 - y0) * (x1 - x0));
            uint8_t* out = &s_window.rgba[(static_cast<size_t>(y) * cw + x) * 4];
            // The block is B, G, R, A; a window shows no alpha.
            out[0] = static_cast<uint8_t>(sum[2] / count);
            out[1] = static_cast<uint8_t>(sum[1] / count);
            out[2] = static_cast<uint8_t>(sum[0] / count);
            out[3] = 0xFF;
        }
    }
}

int32_t WindowFrame() {
    const int32_t speed = SteeredFrame();
    if (s_frame == 1 && s_askWidth > 0) Window_SetSize(s_askWidth, s_askHeight);
    if (s_frame == s_windowFrame) {
        if (s_askWidth > 0) {
            TakeScaledBackBuffer();
        } else {
            TakeWindowPicture();
        }
    }
    return speed;
}

struct Screen {
    const char* name;
    int32_t room;  // kNewRoomNone: the start screen itself
    int32_t frame;
};
// The start screen with both plates up, the title menu at rest, and the
// jungle level with its HUD a second in.
constexpr Screen kScreens[] = {
    {"start-screen", kNewRoomNone, 140},
    {"title-menu", fwl::room::portada, 320},
    {"level-hud", fwl::room::jungle, 60},
};

struct WindowCase {
    const char* display;
    int32_t width;  // the client size; the header's 1080 x 720 unless asked for
    int32_t height;
    bool asked;
};
constexpr WindowCase kWindows[] = {
    {"1920x1080", 1080, 720, false},
    {"2560x1440", 1920, 1080, true},
};

class WindowPicture : public FrontEndRun {
protected:
    void SetUp() override {
        FrontEndRun::SetUp();
        Runner_SetFrameRoutine(&WindowFrame);
        GLRenderDevice_SetCopyToHiddenWindow(true);
    }
    void TearDown() override {
        GLRenderDevice_SetCopyToHiddenWindow(false);
        s_windowFrame = -1;
        s_askWidth = s_askHeight = 0;
        FrontEndRun::TearDown();
    }

    // What the window showed against the golden image `name` of this area.
    void ExpectGoldenWindow(const std::string& name) { ExpectLooksAsGolden(s_window, TRV2_GOLDEN_DIR, name); }
};

TEST_F(WindowPicture, EveryScreenIsSeenWholeInAWindowSmallerThanTheDisplay) {
    for (const WindowCase& window : kWindows) {
        for (const Screen& screen : kScreens) {
            const std::string name = std::string(screen.name) + "-" + std::to_string(window.width) + "x" +
                                     std::to_string(window.height) + ".png";
            SCOPED_TRACE(name);
            const ScopedEnv display{kHeadlessDisplaySizeVariable, std::string(window.display)};
            s_window = Picture{};
            s_windowFrame = screen.frame;
            s_askWidth = window.asked ? window.width : 0;
            s_askHeight = window.asked ? window.height : 0;
            const RunResult result = RunFrom(screen.room, 0, PlaybackScript());
            if (SkippedForMissingBuiltins()) GTEST_SKIP() << "built-ins the game calls are not registered";
            ASSERT_GT(s_window.width, 0) << "no picture was taken; " << Describe(result);
            ASSERT_EQ(s_window.width, window.width);
            ASSERT_EQ(s_window.height, window.height);
            ExpectGoldenWindow(name);
        }
    }
}

// The start screen's gradient runs from top to bottom, one colour across each
// row but for the logos in the middle, and its scan lines darken every other
// row of the picture. Measured in a strip at each side edge, over the top and
// the bottom tenth of the window: the mean luminance, and the scan lines'
// strength (each row's distance from the mean of its neighbours, over that
// mean luminance).
struct EdgeStrip {
    double luminance = 0;
    double scanLines = 0;
};

EdgeStrip MeasureStrip(const Picture& picture, int32_t x0, int32_t x1, int32_t y0, int32_t y1) {
    std::vector<double> rows;
    for (int32_t y = y0; y < y1; ++y) {
        double sum = 0;
        for (int32_t x = x0; x < x1; ++x) {
            const uint8_t* p = &picture.rgba[(static_cast<size_t>(y) * picture.width + x) * 4];
            sum += 0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2];
        }
        rows.push_back(sum / (x1 - x0));
    }
    EdgeStrip strip;
    for (double row : rows) strip.luminance += row / static_cast<double>(rows.size());
    for (size_t y = 1; y + 1 < rows.size(); ++y) strip.scanLines += std::abs(rows[y] - (rows[y - 1] + rows[y + 1]) / 2);
    strip.scanLines /= static_cast<double>(rows.size() - 2) * std::max(strip.luminance, 1.0);
    return strip;
}

// The scan-line pass covers the whole window: the strips at the right edge
// show the lines as strongly as those at the left, and the same luminance.
// Answers whether they do.
bool ExpectScanLinesAcrossTheWindow(const Picture& picture) {
    const int32_t w = picture.width, h = picture.height;
    const int32_t left0 = w / 50, left1 = w / 10, right0 = w - w / 10, right1 = w - w / 50;
    bool even = true;
    for (const auto& [y0, y1, rows] : {std::tuple{0, h / 10, "top"}, std::tuple{h - h / 10, h, "bottom"}}) {
        const EdgeStrip left = MeasureStrip(picture, left0, left1, y0, y1);
        const EdgeStrip right = MeasureStrip(picture, right0, right1, y0, y1);
        SCOPED_TRACE(std::string(rows) + " tenth");
        const bool linesLeft = left.scanLines > 0.02;
        const bool linesRight = right.scanLines > left.scanLines / 2;
        const bool sameLight = std::abs(right.luminance - left.luminance) < 1.0;
        EXPECT_TRUE(linesLeft) << "no scan lines at the left edge: " << left.scanLines;
        EXPECT_TRUE(linesRight) << "the scan lines end before the right edge: " << right.scanLines << " against "
                                << left.scanLines << " at the left";
        EXPECT_TRUE(sameLight) << "the right edge's luminance " << right.luminance << ", the left's " << left.luminance;
        even = even && linesLeft && linesRight && sameLight;
    }
    return even;
}

// Displays the start screen's half-size picture fits within the design size
// (1920 x 1080: 960 x 540), and two it exceeds (1280 x 720 and 1920 x 1080).
struct StartScreenDisplay {
    const char* display;
    int32_t width;  // the client size asked for, 0: the header's 1080 x 720
    int32_t height;
};
constexpr StartScreenDisplay kStartScreenDisplays[] = {
    {"1920x1080", 0, 0},
    {"2560x1440", 1920, 1080},
    {"3840x2160", 1920, 1080},
};

TEST_F(WindowPicture, TheStartScreensScanLinesCoverTheWholeWindowOnEveryDisplay) {
    for (const StartScreenDisplay& display : kStartScreenDisplays) {
        SCOPED_TRACE(display.display);
        const ScopedEnv size{kHeadlessDisplaySizeVariable, std::string(display.display)};
        s_window = Picture{};
        s_windowFrame = 140;
        s_askWidth = display.width;
        s_askHeight = display.height;
        const RunResult result = RunFrom(kNewRoomNone, 0, PlaybackScript());
        if (SkippedForMissingBuiltins()) GTEST_SKIP() << "built-ins the game calls are not registered";
        ASSERT_GT(s_window.width, 0) << "no picture was taken; " << Describe(result);
        if (!ExpectScanLinesAcrossTheWindow(s_window)) {
            const std::string path =
                (std::filesystem::temp_directory_path() / ("start-screen-on-" + std::string(display.display) + ".png"))
                    .string();
            Png_WriteFile(path.c_str(), s_window.rgba.data(), s_window.width, s_window.height);
            ADD_FAILURE() << "the picture taken is " << path;
        }
    }
}

// Alt+Enter as a player presses it: left Alt down, Enter down with Alt held,
// both up.
void PressAltEnter() {
    auto key = [](Uint32 type, SDL_Scancode scancode, SDL_Keycode sym, Uint16 mod) {
        SDL_Event event{};
        event.type = type;
        event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        event.key.keysym.scancode = scancode;
        event.key.keysym.sym = sym;
        event.key.keysym.mod = mod;
        SDL_PushEvent(&event);
    };
    key(SDL_KEYDOWN, SDL_SCANCODE_LALT, SDLK_LALT, KMOD_LALT);
    key(SDL_KEYDOWN, SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LALT);
    key(SDL_KEYUP, SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LALT);
    key(SDL_KEYUP, SDL_SCANCODE_LALT, SDLK_LALT, KMOD_NONE);
}

// Looked at before each press and after the second: full screen, the back
// buffer, the client size and the room.
struct SwitchLook {
    bool fullscreen;
    int32_t backWidth, backHeight;
    int32_t clientWidth, clientHeight;
    int32_t room;
};
constexpr int32_t kFirstPress = 200;
constexpr int32_t kSecondPress = 260;
std::vector<SwitchLook> s_looks;

int32_t SwitchFrame() {
    const int32_t speed = SteeredFrame();
    if (s_frame == kFirstPress || s_frame == kSecondPress) PressAltEnter();
    if (s_frame == kFirstPress - 1 || s_frame == kSecondPress - 1 || s_frame == kSecondPress + 20) {
        const DisplayState& display = Display_State();
        s_looks.push_back(SwitchLook{Window_GetFullscreen(), display.backBufferWidth, display.backBufferHeight,
                                     Window_GetWidth(), Window_GetHeight(), Room_CurrentIndex()});
    }
    return speed;
}

TEST_F(FrontEndRun, AltEnterTakesTheGameToFullScreenAtTheDisplaysSizeAndBack) {
    const ScopedEnv display{kHeadlessDisplaySizeVariable, std::string("1920x1080")};
    Runner_SetFrameRoutine(&SwitchFrame);
    s_looks.clear();
    LimitFrames(kSecondPress + 21);
    const RunResult result = RunFrom(fwl::room::portada, 0, PlaybackScript());
    if (SkippedForMissingBuiltins()) GTEST_SKIP() << "built-ins the game calls are not registered";
    ASSERT_EQ(s_looks.size(), 3u) << Describe(result);
    const SwitchLook& windowed = s_looks[0];
    EXPECT_FALSE(windowed.fullscreen) << "the game starts in a window";
    EXPECT_EQ(windowed.clientWidth, 1080);
    EXPECT_EQ(windowed.clientHeight, 720);
    EXPECT_EQ(windowed.backWidth, 1920) << "the picture keeps the display's size in the window";
    EXPECT_EQ(windowed.backHeight, 1080);
    const SwitchLook& full = s_looks[1];
    EXPECT_TRUE(full.fullscreen) << "Alt+Enter switched to full screen";
    EXPECT_EQ(full.backWidth, 1920);
    EXPECT_EQ(full.backHeight, 1080);
    const SwitchLook& back = s_looks[2];
    EXPECT_FALSE(back.fullscreen) << "the second Alt+Enter came back to the window";
    EXPECT_EQ(back.clientWidth, 1080);
    EXPECT_EQ(back.clientHeight, 720);
    EXPECT_EQ(back.backWidth, 1920);
    for (const SwitchLook& look : s_looks) EXPECT_EQ(look.room, fwl::room::portada) << "Enter did not reach the menu";
}

}  // namespace

namespace {

// "-inawindow" clears the game options' full-screen flag: the game is then
// drawn at its window's size, as a game not made for the full screen is.
TEST_F(FrontEndRun, InAWindowByTheCommandLineTheGameDrawsAtTheWindowsSize) {
    const ScopedEnv display{kHeadlessDisplaySizeVariable, std::string("1920x1080")};
    Runner_SetFrameRoutine(&SwitchFrame);
    extraArguments = {"-inawindow"};
    s_looks.clear();
    LimitFrames(kFirstPress - 1);
    const RunResult result = RunFrom(fwl::room::portada, 0, PlaybackScript());
    if (SkippedForMissingBuiltins()) GTEST_SKIP() << "built-ins the game calls are not registered";
    ASSERT_EQ(s_looks.size(), 1u) << Describe(result);
    EXPECT_FALSE(s_looks[0].fullscreen);
    EXPECT_EQ(s_looks[0].backWidth, 1080);
    EXPECT_EQ(s_looks[0].backHeight, 720);
}

}  // namespace

namespace {

// Where the window cannot become full screen (an X desktop without a window
// manager to grant it, here an Xvfb of the test's own), Alt+Enter leaves the
// window at 1080 x 720. The game then draws for the window it has: what the
// window shows a second after the switch is what it shows at that frame in a
// run without the switch.
constexpr int32_t kRefusedSwitchFrame = 160;  // the level has faded in
constexpr int32_t kRefusedLookFrame = 220;
bool s_switchRefused = false;
Picture s_shown;
bool s_fullAtLook = false;

int32_t RefusedSwitchFrame() {
    const int32_t speed = SteeredFrame();
    if (s_switchRefused && s_frame == kRefusedSwitchFrame) PressAltEnter();
    if (s_frame == kRefusedLookFrame) {
        s_fullAtLook = Window_GetFullscreen();
        XWindowPixels(static_cast<SDL_Window*>(Platform_WindowSystem().NativeHandle()), &s_shown.width,
                      &s_shown.height, &s_shown.rgba);
    }
    return speed;
}

TEST_F(WindowPicture, WhereFullScreenIsRefusedTheWindowShowsThePictureItShowedBefore) {
    const XvfbServer server(1920, 1080);
    ASSERT_TRUE(server.Running()) << "Xvfb (Debian package xvfb) cannot be started";
    const ScopedEnv display{"DISPLAY", server.Display()};
    const ScopedEnv driver{"SDL_VIDEODRIVER", "x11"};
    Runner_SetFrameRoutine(&RefusedSwitchFrame);
    LimitFrames(kRefusedLookFrame + 1);
    Picture shown[2];
    for (const bool refused : {false, true}) {
        SCOPED_TRACE(refused ? "Alt+Enter pressed" : "no switch");
        s_switchRefused = refused;
        s_shown = Picture{};
        const RunResult result = RunFrom(fwl::room::jungle, 0, PlaybackScript());
        if (SkippedForMissingBuiltins()) GTEST_SKIP() << "built-ins the game calls are not registered";
        ASSERT_GT(s_shown.width, 0) << "the window's pixels were not read; " << Describe(result);
        EXPECT_EQ(s_fullAtLook, refused) << "the game asked for full screen";
        EXPECT_EQ(s_shown.width, 1080) << "the window kept its size";
        EXPECT_EQ(s_shown.height, 720);
        shown[refused ? 1 : 0] = s_shown;
    }
    ASSERT_EQ(shown[0].rgba.size(), shown[1].rgba.size());
    size_t off = 0;
    for (size_t i = 0; i < shown[0].rgba.size(); i += 4) {
        int most = 0;
        for (size_t c = 0; c < 3; ++c) most = std::max(most, std::abs(int(shown[0].rgba[i + c]) - int(shown[1].rgba[i + c])));
        if (most > kChannelTolerance) ++off;
    }
    const size_t pixels = shown[0].rgba.size() / 4;
    EXPECT_LE(off, pixels / 200) << off << " of " << pixels << " pixels the window shows differ after the switch";
    if (off > pixels / 200) {
        for (int k = 0; k < 2; ++k) {
            const std::string path = (std::filesystem::temp_directory_path() /
                                      (std::string("refused-full-screen-") + (k == 0 ? "before" : "after") + ".png"))
                                         .string();
            Png_WriteFile(path.c_str(), shown[k].rgba.data(), shown[k].width, shown[k].height);
        }
        ADD_FAILURE() << "the pictures are refused-full-screen-{before,after}.png in the temporary folder";
    }
}

}  // namespace
