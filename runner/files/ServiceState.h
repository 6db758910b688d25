// What the platform-service built-ins keep for the run: the pause event, the GUI
// layer's size and the application-surface switches (read by the drawing
// code), and the hooks through which higher areas serve these built-ins.
#pragma once

#include <cstdint>
#include <string>

// A GUI offset that was not given.
inline constexpr float kGuiOffsetNotGiven = 2147483648.0f;

struct GuiLayerState {
    int32_t width = -1;  // -1: follow the window's client size
    int32_t height = -1;
    bool maximise = false;
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    float offsetX = kGuiOffsetNotGiven;
    float offsetY = kGuiOffsetNotGiven;
};

struct ApplicationSurfaceState {
    bool enabled = true;
    bool drawEnabled = true;
    // The surface size when it was last switched off.
    int32_t rememberedWidth = 0;
    int32_t rememberedHeight = 0;
};

struct ServiceState {
    bool loggedIn = false;
    bool pausePending = false;
    bool paused = false;
    GuiLayerState gui;
    ApplicationSurfaceState applicationSurface;
};

ServiceState& Service_State();
// Start values (start of a pass, tests).
void ServiceState_Reset();

// The window procedure: the window lost activation to no window.
void PauseEvent_SetPending();
// Once per frame: a pending pause becomes the paused frame; the frame after it
// clears the flag.
void PauseEvent_Tick();

// The GUI size the built-ins report: the stored size, the client size when negative.
int32_t Gui_Width();
int32_t Gui_Height();

// What higher areas give the service built-ins; a null entry answers neutrally.
struct ServiceHooks {
    // The GUI projection is set up again after its size changed (when it exists).
    void (*guiLayerChanged)() = nullptr;
    // The game's configuration name from the container header (null: none).
    const char* (*configurationName)() = nullptr;
    // Release mode: the checks of grid access and vertex writers on or off.
    void (*setCheckedMode)(bool checked) = nullptr;
    // Another game is to run after this frame (its save folder, the game to return to).
    void (*requestNextGame)(const char* game, const char* returnTo, const char* saveFolder) = nullptr;
    // The game file of this run, whether this is a later pass of the restart
    // loop, and the launch-argument text of the command line.
    const char* (*currentGamePath)() = nullptr;
    bool (*restarted)() = nullptr;
    const char* (*launchArguments)() = nullptr;
};
void Service_InstallHooks(const ServiceHooks& hooks);
const ServiceHooks& Service_Hooks();

// One graphics adapter as os_get_info describes it. The identifier is a GUID:
// one 32-bit part, two 16-bit parts and eight bytes.
struct DisplayAdapterInfo {
    std::string name;
    std::string deviceName;
    int32_t driverVersionHigh = 0;
    uint32_t driverVersionLow = 0;
    uint32_t identifierData1 = 0;
    uint16_t identifierData2 = 0;
    uint16_t identifierData3 = 0;
    uint8_t identifierData4[8] = {};
};

// What the display backend tells the service built-ins, kept apart from the
// service hooks because the backend's wiring installs it. A null entry answers
// as a machine without display: 96 DPI, no adapter.
struct DisplayInfoSource {
    // The display's logical DPI; false when the system cannot tell.
    bool (*dpi)(double* x, double* y) = nullptr;
    // Adapter `index` (from 0); false past the last one.
    bool (*adapter)(int32_t index, DisplayAdapterInfo* info) = nullptr;
};
void Service_SetDisplayInfoSource(const DisplayInfoSource& source);
const DisplayInfoSource& Service_DisplayInfoSource();
