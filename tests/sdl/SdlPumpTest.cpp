// Pushed SDL events through the real message pump and window procedure.
#include "SdlTestSupport.h"

#include <SDL.h>

#include <string>
#include <vector>

#include "platform/VirtualKeys.h"
#include "platform/WindowSystem.h"

namespace {

// Pushes hand-built SDL events into the queue, pumps, and checks what comes out: calls of the key,
// character, mouse and wheel bridges, or changes to window state such as focus, mouse position and
// the resize countdown. The bridges append one line per call to this shared log, so a test
// compares the whole sequence, order included. SetUp empties the log before each test.
std::vector<std::string> g_Reported;

class SdlPumpTest : public SdlWindowTest {
protected:
    void SetUp() override {
        SdlWindowTest::SetUp();
        g_Reported.clear();
        WindowOptions options;
        options.headerFlags = kWindowStyleBorderless;
        options.baseWidth = 160;
        options.baseHeight = 120;
        Window_SetOptions(options);
        ASSERT_TRUE(Window_Create(160, 120));
        Window_PumpMessages();  // what the window's creation queued
        // Installed after the creation pump, so nothing the new window caused gets into the log.
        // The base TearDown restores the wired bridges, so this fixture needs no TearDown of its
        // own.
        g_WindowBridges.keyDown = [](int32_t key, bool repeat) {
            g_Reported.push_back("down " + std::to_string(key) + (repeat ? " repeat" : ""));
        };
        g_WindowBridges.keyUp = [](int32_t key) { g_Reported.push_back("up " + std::to_string(key)); };
        g_WindowBridges.character = [](uint16_t unit) { g_Reported.push_back("char " + std::to_string(unit)); };
        g_WindowBridges.mouseDown = [](int32_t button) { g_Reported.push_back("button " + std::to_string(button)); };
        g_WindowBridges.mouseWheel = [](int32_t delta) { g_Reported.push_back("wheel " + std::to_string(delta)); };
    }

    // Derives the pressed state from the event type so that the two cannot disagree. SDL copies
    // the event into its queue, so the local may go away, and returns 1 when the event was queued.
    static void PushKey(uint32_t type, SDL_Scancode scancode, SDL_Keycode keycode, uint16_t mod = 0, uint8_t repeat = 0) {
        SDL_Event event{};
        event.type = type;
        event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        event.key.repeat = repeat;
        event.key.keysym.scancode = scancode;
        event.key.keysym.sym = keycode;
        event.key.keysym.mod = mod;
        ASSERT_EQ(SDL_PushEvent(&event), 1);
    }
};

// Each modifier press or release is reported twice, first by its general code and then by its
// side: right Shift gives 16 and 161, left Shift 16 and 160. Backspace also yields character 8,
// while keypad 4 yields only key 100, which is 96 + 4.
TEST_F(SdlPumpTest, ShiftSidesRepeatsAndControlUnitsArriveThroughThePump) {
    PushKey(SDL_KEYDOWN, SDL_SCANCODE_RSHIFT, SDLK_RSHIFT);
    PushKey(SDL_KEYUP, SDL_SCANCODE_RSHIFT, SDLK_RSHIFT);
    PushKey(SDL_KEYDOWN, SDL_SCANCODE_LSHIFT, SDLK_LSHIFT);
    PushKey(SDL_KEYUP, SDL_SCANCODE_LSHIFT, SDLK_LSHIFT);
    PushKey(SDL_KEYDOWN, SDL_SCANCODE_RCTRL, SDLK_RCTRL);
    // The repeat flag must reach both reports of the key, the general 17 and the sided 163.
    PushKey(SDL_KEYDOWN, SDL_SCANCODE_RCTRL, SDLK_RCTRL, KMOD_RCTRL, 1);
    PushKey(SDL_KEYDOWN, SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE);
    PushKey(SDL_KEYDOWN, SDL_SCANCODE_KP_4, SDLK_KP_4);
    EXPECT_FALSE(Window_PumpMessages());
    const std::vector<std::string> expected = {"down 16",  "down 161", "up 16",          "up 161",
                                               "down 16",  "down 160", "up 16",          "up 160",
                                               "down 17",  "down 163", "down 17 repeat", "down 163 repeat",
                                               "down 8",   "char 8",   "down 100"};
    EXPECT_EQ(g_Reported, expected);
}

TEST_F(SdlPumpTest, TextBecomesUtf16Units) {
    SDL_Event event{};
    event.type = SDL_TEXTINPUT;
    // The text holds three characters of one, two and four UTF-8 bytes. The last is U+1F600,
    // beyond 16 bits, so it becomes the surrogate pair 0xD83D and 0xDE00, that is 55357 and 56832;
    // four units arrive in all.
    std::snprintf(event.text.text, sizeof event.text.text, "%s", "a\xC3\xA9\xF0\x9F\x98\x80");
    ASSERT_EQ(SDL_PushEvent(&event), 1);
    Window_PumpMessages();
    const std::vector<std::string> expected = {"char 97", "char 233", "char 55357", "char 56832"};
    EXPECT_EQ(g_Reported, expected);
}

TEST_F(SdlPumpTest, AltEnterSwitchesToFullScreenForTheNextFrame) {
    PushKey(SDL_KEYDOWN, SDL_SCANCODE_LALT, SDLK_LALT, KMOD_LALT);
    // The Enter event carries the Alt modifier, as SDL sets it while Alt is held down.
    PushKey(SDL_KEYDOWN, SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LALT);
    Window_PumpMessages();
    EXPECT_TRUE(Window_GetFullscreen());
    EXPECT_EQ(g_ResizeCountdown, 1);
    const std::vector<std::string> expected = {"down 18", "down 164"};
    EXPECT_EQ(g_Reported, expected) << "the Enter of the switch is no key press, and no character";
}

// Queues four events and handles them in one pump. The motion changes only the stored position and
// the focus loss only the shared section, so the log holds just the button and the wheel.
TEST_F(SdlPumpTest, MouseAndWheelAndFocus) {
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.x = 33;
    event.motion.y = 44;
    SDL_PushEvent(&event);
    // SDL_Event is a union, so it is cleared between uses; otherwise the motion data would be read
    // as fields of the button event.
    event = SDL_Event{};
    event.type = SDL_MOUSEBUTTONDOWN;
    event.button.button = SDL_BUTTON_RIGHT;
    SDL_PushEvent(&event);
    event = SDL_Event{};
    event.type = SDL_MOUSEWHEEL;
    event.wheel.y = -1;
    SDL_PushEvent(&event);
    event = SDL_Event{};
    event.type = SDL_WINDOWEVENT;
    event.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    SDL_PushEvent(&event);
    Window_PumpMessages();
    EXPECT_EQ(Window_MouseX(), 33);
    EXPECT_EQ(Window_MouseY(), 44);
    EXPECT_EQ(g_SharedSection.focus, 0);
    // The right button is SDL's number 3 but is reported as 2, and one wheel notch counts 120, so
    // -1 becomes -120.
    const std::vector<std::string> expected = {"button 2", "wheel -120"};
    EXPECT_EQ(g_Reported, expected);
}

TEST_F(SdlPumpTest, SizeChangesRestartTheCountdownAfterTheFirst) {
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
    SDL_PushEvent(&event);
    Window_PumpMessages();
    EXPECT_EQ(g_ResizeCountdown, 0) << "the first size message is the window's own";
    // The same event can be pushed again because SDL queued a copy of it. Its size fields are
    // zero, so the wanted width of 160 checked below cannot come from them.
    SDL_PushEvent(&event);
    Window_PumpMessages();
    EXPECT_EQ(g_ResizeCountdown, 10);
    EXPECT_EQ(g_WindowDisplay.wantedWidth, 160);
}

TEST_F(SdlPumpTest, ACloseRequestQuitsAndLeavesLaterEventsQueued) {
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.event = SDL_WINDOWEVENT_CLOSE;
    SDL_PushEvent(&event);
    Window_PumpMessages();  // the close posts the quit
    PushKey(SDL_KEYDOWN, SDL_SCANCODE_A, SDLK_a);
    // This pump meets the quit, returns true and stops before the key press. The next pump finds
    // the key still queued, reports it as 65 and returns false.
    EXPECT_TRUE(Window_PumpMessages());
    EXPECT_TRUE(g_Reported.empty());
    EXPECT_FALSE(Window_PumpMessages());
    EXPECT_EQ(g_Reported, std::vector<std::string>{"down 65"});
    EXPECT_TRUE(Window_Exists()) << "the window goes at shutdown, after the device";
}

TEST_F(SdlPumpTest, ClipboardKeepsTextHeadless) {
    // Goes through the window system interface, under the offscreen driver, so setting and reading
    // must work without a desktop.
    IWindowSystem& system = Platform_WindowSystem();
    system.SetClipboardText("copiado");
    EXPECT_TRUE(system.ClipboardHasText());
    EXPECT_EQ(system.ClipboardText(), "copiado");
}

}  // namespace
