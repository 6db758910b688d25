// The initialisers of a pass and the start-up sequence. Steps whose subsystem
// is not part of the runner yet are empty slots in the tables below; the
// order of the tables is the order the runner brings itself up in.
#include "load/ExtensionLifecycle.h"
#include "world/Path.h"
#include "app/Startup.h"

#include "files/HighScoreTable.h"

#include "audio/LegacySounds.h"
#include "audio/SoundPreparation.h"
#include "code/Constants.h"
#include "code/Profiler.h"
#include "code/Script.h"
#include "code/ScriptCompiler.h"
#include "code/VMInterpreter.h"
#include "core/Console.h"
#include "core/Crc32.h"
#include "core/SaveArea.h"
#include "core/Timer.h"
#include "files/HighScoreTable.h"
#include "files/TempDirectory.h"
#include "graphics/Colour.h"
#include "graphics/Display.h"
#include "graphics/DrawSwitches.h"
#include "graphics/Primitives.h"
#include "graphics/Transforms.h"
#include "input/InputLifecycle.h"
#include "input/InputState.h"
#include "input/ViewTransform.h"
#include "platform/PlatformGraphics.h"
#include "platform/PlatformInput.h"
#include "platform/PlatformWindow.h"
#include "platform/WindowState.h"
#include "world/AudioLink.h"
#include "debugger/DebuggerLink.h"
#include "graphics/ParticleSystems.h"
#include "world/BuiltinVariables.h"
#include "world/CommandLine.h"
#include "debugger/DebugOverlayLink.h"
#include "app/internal/DialogPanelLink.h"
#include "app/internal/DialogFunctions.h"
#include "resources/FontTextures.h"
#include "load/FormLoader.h"
#include "app/FrameLoop.h"
#include "world/GameGlobals.h"
#include "world/GameHeader.h"
#include "world/GameOptions.h"
#include "app/internal/GameStart.h"
#include "world/ObjectType.h"
#include "world/PendingLists.h"
#include "app/ProcessEntry.h"
#include "world/RoomDraw.h"
#include "world/RoomDrawEvents.h"
#include "world/RoomList.h"
#include "world/Step.h"
#include "world/TestControls.h"
#include "world/TimeLine.h"
#include "app/internal/WindowInputSource.h"
#include "world/VariableAccess.h"

#include <cstddef>
#include <cstdlib>
#include <ctime>

namespace {

int64_t g_StartTime = 0;

// A start-up step of a fixed order: its label and its routine.
struct InitStep {
    constexpr InitStep(const char* label, void (*routine)()) : name(label), run(routine) {}
    // A step with nothing to do keeps its place and says why it is empty; a
    // null routine without a reason does not compile.
    constexpr InitStep(const char* label, std::nullptr_t, const char* why) : name(label), emptyBecause(why) {}
    InitStep(const char* label, std::nullptr_t) = delete;

    const char* name;
    void (*run)() = nullptr;
    const char* emptyBecause = nullptr;
};

// The start of a pass also forgets pending activations, which the step's own
// clearing keeps.
void ClearPendingLists() {
    PendingLists_Clear();
    ActivationList.Reset();
}

void PumpMessages() { Game_PumpMessages(); }

constexpr InitStep kSubsystemInitialisers[] = {
    {"BuiltinImages_SetTable", nullptr, "the built-in images are compiled into the runner (core/DebugFontImage.h)"},
    {"Timer_Init", &Timer_Init},
    {"Platform_StartUp", &Platform_StartUp},
    {"Crc32_InitTable", &Crc32_InitTable},
    {"Directories_Init", &Directories_Init},
    {"Draw_Init", &Draw_Init},
    {"Code_Constant_RegisterAll", &Code_Constant_RegisterAll},
    {"ViewTransform_ClearAll", &ViewTransform_ClearAll},
    {"ParticleModule_Init", &ParticleModule_Init},
    {"Run_InitGlobals", &Run_InitGlobals},
    {"sound start-up hook", nullptr, "the sound system starts with the audio engine (SoundHardware)"},
    {"Variable_BuiltIn_RegisterAll", &Variable_BuiltIn_RegisterAll},
    {"path list", &Path_Init},
    {"HighScore_Reset", &HighScore_Reset},
    {"PendingLists_Clear", &ClearPendingLists},
    {"Game_PumpMessages", &PumpMessages},
};

// A preparation step: its label, the routine, and what the person playing is
// told when it fails.
struct PrepareStep {
    const char* label;
    bool (*run)();
    const char* failure;
};

bool PrepareConstants() { return Code_Constant_Prepare(Options_Constants()); }

constexpr PrepareStep kPrepareSteps[] = {
    {"Extension_Prepare() \n", &Extension_PrepareForGame, "Failed to prepare extension packages."},
    {"Code_Constant_Prepare() \n", &PrepareConstants, "Failed to define the constants."},
    {"Script_Prepare() \n", &Script_Prepare, "Failed to compile the scripts."},
    {"TimeLine_Prepare() \n", &TimeLine_Prepare, "Failed to compile the actions in the time lines."},
    {"Object_Prepare() \n", &Object_Prepare, "Failed to compile the actions in the objects."},
    {"Room_Prepare() \n", &Room_Prepare, "Failed to compile the actions in the objects."},
    {"Sound_Prepare() \n", &AudioLink_PrepareSound, "Failed to prepare the sounds."},
};

// The resource textures made once the device exists.
constexpr InitStep kResourceTextureSteps[] = {
    {"Background_InitTextures()\n", nullptr, "the background list is still empty: container pages bind as they load"},
    {"Sprite_InitTextures()\n", nullptr, "the sprite list is still empty: container pages bind as they load"},
    {"Font_InitTextures()\n", &Font_InitTextures},
};

void ChangeDisplayModeWhenAsked() {
    if (!g_GameOptions.Has(kOptionSetDisplayMode)) return;
    const int32_t bits = Options_ColourDepthBits(g_GameOptions.colourDepthCode);
    const int32_t frequency = Options_FrequencyHz(g_GameOptions.frequencyCode);
    int32_t width = -1;
    int32_t height = -1;
    if (!Options_Resolution(g_GameOptions.resolutionCode, &width, &height)) width = height = -1;
    Display_ChangeMode(width, height, frequency != 0 ? frequency : -1, bits != 0 ? bits : -1);
}

// The window layer takes what the header says about the window. The game's
// options are read with the other chunks, after the window is made, so the
// window starts with the options' defaults (cursor shown, Alt+Enter switching)
// and takes the game's own once they are read (GiveWindowTheGameOptions).
void ConfigureWindow() {
    WindowOptions options;
    options.headerFlags = g_GameHeader.windowFlags;
    options.baseWidth = g_GameHeader.windowWidth;
    options.baseHeight = g_GameHeader.windowHeight;
    options.caption = g_GameHeader.displayName != nullptr ? g_GameHeader.displayName : "";
    options.altF4EndsGame = !g_CommandLine.returnToPath.empty();
    Window_SetOptions(options);
}

void GiveWindowTheGameOptions() {
    Window_SetGameOptions(g_GameOptions.Has(kOptionShowCursor), g_GameOptions.Has(kOptionAltEnterFullScreen));
}

void LinkDisplayToFrameLoop() {
    // The stages read the input state through the window's input source.
    StageInput_Set(&WindowInputSource());
    Display_SetCommandLineSwitches(g_CommandLine.graphicsWorkarounds, g_CommandLine.softwareVertexProcessing,
                                   g_CommandLine.noAutomaticGraphicsWorkarounds);
}

void PrintBanner() {
    g_NormalConsole->Output("%s\n", kRunnerBannerRule);
    g_NormalConsole->Output("%s\n", kRunnerBannerName);
    g_NormalConsole->Output("%s\n", kRunnerBannerRule);
}

// "-profiledump" <file> <seconds> profiles every frame and writes the report
// at that interval and at exit.
void StartProfiler() {
    if (g_CommandLine.profileDumpFile.empty()) return;
    g_Profiler.SetGameFilePath(g_CommandLine.gameFilePath);
    g_Profiler.Start(g_CommandLine.profileDumpFile.c_str(), g_CommandLine.profileDumpFrames);
}

}  // namespace

bool Runner_InitSubsystems() {
    for (const InitStep& step : kSubsystemInitialisers) {
        if (step.run != nullptr) step.run();
    }
    return true;
}

void Run_InitGlobals() {
    GameGlobals_SetDefaults();
    GameGlobals_SetCaption(&g_CaptionScore, "Score: ");
    Run_SetRunning(false);
    Run_SetPausedForDebugger(false);
    // A game that turned its Draw events off (the game's own frame skip does
    // while the frame rate is low) does not leave the next pass drawing nothing.
    g_DrawEventEnabled = true;
    // The last game's window requests go with its window: a size or full-screen
    // switch it asked for in its last frames would otherwise come due in this
    // game's first frames, resetting its device and freeing its new surfaces.
    WindowDisplayState_Reset();
}

bool Runner_StartUp() {
    PrintBanner();
    if (!RunnerLoadGame()) return false;
    g_StartTime = static_cast<int64_t>(std::time(nullptr));
    g_NormalConsole->Output("Get Resolution\n");
    // A damaged container is refused here, before anything of it is read.
    if (!Form_PreScan(Runner_Container(), Runner_ContainerSize())) return false;
    // Texture pages are decoded at their first use, not here: the first frame
    // needs few of them (Texture_CreateFromImageData). The first page is decoded
    // on a worker while the window and the device are made: a game's packer puts
    // first what its first screen draws (ours: the start screen's images), so
    // the first frame finds its pixels ready instead of decoding them itself.
    Form_DecodeFirstTexturePageAhead(g_FormLoader.container);
    // The sound hardware too is opened on a worker beside the window's making.
    AudioLink_OpenSoundHardwareAhead();
    g_NormalConsole->Output("Create Window\n");
    ConfigureWindow();
    if (!Window_Create(g_GameHeader.windowWidth, g_GameHeader.windowHeight)) return false;
    g_NormalConsole->Output("Init Graphics\n");
    if (!Runner_InitGraphics()) return false;
    g_NormalConsole->Output("IO Init\n");
    // Playback switches recording off.
    Input_SetRecordingRequest(g_CommandLine.playBackInput ? InputRecordingMode::Playback
                              : g_CommandLine.recordInput ? InputRecordingMode::Record
                                                          : InputRecordingMode::None,
                              g_CommandLine.inputFile.c_str());
    Input_Init();
    g_NormalConsole->Output("Process Messages\n");
    Game_PumpMessages();
    g_NormalConsole->Output("Start Frame\n");
    Start_Frame();
    g_NormalConsole->Output("Part Create Textures\n");
    Particle_CreateShapeTextures();
    g_NormalConsole->Output("Debug Init Remote Interface\n");
    Debug_InitRemoteInterface();
    g_NormalConsole->Output("VM Init\n");
    Code_StartInterpreters();
    VM_SetTrace(g_CommandLine.trace);
    // The score form has nothing to set up on this platform.
    g_NormalConsole->Output("Create Score Form\n");
    g_NormalConsole->Output("Create Load Form\n");
    g_NormalConsole->Output("Create Error Form\n");
    ErrorForm_Create();
    g_NormalConsole->Output("Do The Work\n");
    return DoTheWork();
}

bool Runner_InitGraphics() {
    ChangeDisplayModeWhenAsked();
    LinkDisplayToFrameLoop();
    g_NormalConsole->Output("GR_D3D_Init()\n");
    if (!GR_D3D_Init(g_GameHeader.windowWidth, g_GameHeader.windowHeight, g_GameHeader.windowFlags)) return false;
    for (const InitStep& step : kResourceTextureSteps) {
        if (step.run == nullptr) continue;
        g_NormalConsole->Output("%s", step.name);
        step.run();
    }
    return true;
}

bool DoTheWork() {
    std::srand(kStartupRandomSeed);
    if (!LoadGameData()) {
        g_NormalConsole->Output("Failed to load the game\n");
        return false;
    }
    GiveWindowTheGameOptions();
    Variable_InitGlobals();
    g_NormalConsole->Output("PrepareGame()\n");
    if (!PrepareGame()) return false;
    g_NormalConsole->Output("Run_Start\n");
    Run_Start();
    return true;
}

bool PrepareGame() {
    for (const PrepareStep& step : kPrepareSteps) {
        if (step.run == nullptr) continue;
        g_NormalConsole->Output("%s", step.label);
        if (!step.run()) {
            ShowMessageBox(step.failure);
            return false;
        }
    }
    if (Sound_PrepareAll()) Audio_PrepareSounds();
    g_NormalConsole->Output("InitGraphics() \n");
    g_NormalConsole->Output("Finished PrepareGame() \n");
    return true;
}

void Run_Start() {
    if (!Run_IsRunning()) {
        Run_SetRunning(true);
        TestControls_ApplyRandomSeed();
        if (Debug_Link().waitingForDebugger) {
            Run_SetPausedForDebugger(true);
            g_Profiler.Start(nullptr, 0);
            g_ErrorConsole->Output("...Waiting for debugger to connect...\n");
        } else {
            StartProfiler();
        }
        StartGame();
        EnterMainLoop();
    }
    Run_SetRunning(true);
    Run_SetPausedForDebugger(Debug_Link().waitingForDebugger);
}

int64_t Runner_StartTime() { return g_StartTime; }
