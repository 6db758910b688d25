/*
 * Runs the process from entry to exit as a series of passes, one for each game played. Runner_Main
 * keeps the arguments as tokens; a pass parses them, starts the game, runs frames until the
 * running flag drops, and then takes everything down. When a game asks for another, the request
 * waits in g_Process until the end of the pass, where Runner_PrepareRestart turns it into a new
 * command line and the loop goes round again. Anything meant to outlive a pass has to be in
 * g_Process, as the settings of the game are cleared in between.
 */
#include "world/ProcessEntry.h"

#include "audio/SoundHardware.h"
#include "code/CompiledGameBinding.h"
#include "code/ErrorState.h"
#include "code/Profiler.h"
#include "code/VariableNames.h"
#include "core/Console.h"
#include "core/GameFiles.h"
#include "core/SaveArea.h"
#include "ds/BufferAsync.h"
#include "ds/BufferHandles.h"
#include "platform/PlatformInput.h"
#include "platform/PlatformWindow.h"
#include "world/BuiltinVariables.h"
#include "world/CommandLine.h"
#include "world/FormLinks.h"
#include "world/FrameLoop.h"
#include "world/GameGlobals.h"
#include "world/GameStart.h"
#include "world/ProcessPaths.h"
#include "world/Room.h"
#include "world/Startup.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <utility>

TouchPoint g_TouchPoints[kTouchPointCount];
// RunMainLoop copies g_TouchPoints here before each frame, so code that reads this array sees the
// same points for the whole frame.
TouchPoint g_FrameTouchPoints[kTouchPointCount];

namespace {

constexpr char kDefaultGameFileName[] = "data.win";

// Empty strings mean not given: without returnTo the process does not come back to this game, and
// without saveFolder no folder is chosen.
struct NextGameRequest {
    std::string game;
    std::string returnTo;
    std::string saveFolder;
};

struct ProcessState {
    // Only Run_SetRunning turns this on, so it must be called before RunMainLoop is reached, or no
    // frame runs.
    bool running = false;
    bool pausedForDebugger = false;
    bool restart = false;
    bool firstPass = true;
    bool chained = false;
    int exitStatus = 0;
    std::optional<NextGameRequest> nextGame;
    // Kept optional so that a path never set reads as null, not as an empty string.
    std::optional<std::string> currentGamePath;
    // What the next pass parses: the process arguments, then a rebuilt line.
    std::vector<std::string> commandLine;
};

ProcessState g_Process;
RunnerFrameFn g_Frame = &RunFrame;

// Opening the file tests more than its presence: one that exists but cannot be read counts as
// absent.
bool CanOpenForReading(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return false;
    std::fclose(file);
    return true;
}

// "data.win" beside the executable is the game unless the command line names another.
void TakeDefaultGameFile() {
    // The name is appended directly, so the directory has to end with its separator. An empty
    // directory is ruled out below, as the bare name would then be looked up in the working
    // directory.
    const std::string beside = std::string(GetExecutableDirectory()) + kDefaultGameFileName;
    if (GetExecutableDirectory()[0] != '\0' && CanOpenForReading(beside)) g_CommandLine.gameFilePath = beside;
}

// Resolves the path against the working directory and folds its dots as text: from /games,
// "a/../data.win" becomes "/games/data.win". An empty path stays empty, and on an error the path
// is left as it was.
void MakeGamePathAbsolute() {
    std::string& path = g_CommandLine.gameFilePath;
    if (path.empty()) return;
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    if (!error) path = absolute.lexically_normal().string();
}

// What the game loader takes from start-up for this pass.
void LinkLoader() {
    CommandLine_ApplyToRunner();
    g_FormLinks.registerBuiltinFunctions = &InitFWLFunctions;
    g_FormLinks.setWindowColour = &Window_SetColour;
    // Set again for each pass, because Runner_PrepareRestart can change it between games.
    g_FormLinks.chainedGame = g_Process.chained;
}

void RunMainLoop() {
    while (g_Process.running) {
        std::memcpy(g_FrameTouchPoints, g_TouchPoints, sizeof g_TouchPoints);
        if (g_Frame == nullptr) {
            g_NormalConsole->Output("No frame loop yet: the game ends after start-up\n");
            g_Process.running = false;
            break;
        }
        g_Frame();
        // The frame that made the request is completed first, and messages are pumped once more
        // before the loop ends.
        if (g_Process.nextGame) g_Process.running = false;
        Game_PumpMessages();
    }
}

// A failed start-up ends a game started by another game (the pass returns to
// that game); any other run ends with a failure status.
void StartUpFailed() {
    if (g_Process.chained) {
        // The exit status stays 0 here, since any other value would stop the loop in Runner_Main
        // before the return to the first game.
        New_Room = kNewRoomEndGame;
    } else if (g_Process.exitStatus == 0) {
        // A status that was already set is kept, as it says more than a plain 1.
        g_Process.exitStatus = 1;
    }
}

void RunPass() {
    g_Process.restart = false;
    // Must come before the parsing, so that a game named on the command line replaces the default.
    TakeDefaultGameFile();
    ParseCommandLineTokens(g_Process.commandLine);
    MakeGamePathAbsolute();
    LinkLoader();
    // Leaving here skips the teardown. The restart flag was cleared above, so Runner_Main ends
    // after this pass.
    if (!Runner_InitSubsystems()) return;
    if (!Runner_StartUp()) StartUpFailed();
    Window_Focus();
    RunMainLoop();
    g_Profiler.Finish();
    EndGame();
    Input_Quit();
    Sound_Quit();
    PostQuitToWindow();
    Runner_Shutdown();
    Runner_PrepareRestart();
    Runner_ResetGameSettings();
    g_Process.firstPass = false;
}

// What lives for the whole process goes at its end.
void FreeProcessState() {
    BufferAsync_Reset();
    Buffer_FreeAll();
    CompiledGame_FreeGlobals();
    Code_Variable_Free();
    CommandLine_Free();
    Console_SetOutputFile(nullptr);
    Console_SetDebugOutputFile(nullptr);
    SaveArea_Reset();
    ProcessPaths_Free();
    g_FormLinks = FormLoaderLinks{};
    // Only the exit status is carried over, because Runner_Main returns it after this call. The
    // old state is freed when fresh goes out of scope.
    ProcessState fresh;
    fresh.exitStatus = g_Process.exitStatus;
    std::swap(g_Process, fresh);
}

}  // namespace

int Runner_Main(int argc, const char* const* argv, FillCompiledGameInfoFn fill) {
    // Starts from a clean state even if the process entry is called a second time.
    ProcessState fresh;
    std::swap(g_Process, fresh);
    CommandLine_Free();
    for (int i = 0; i < argc && argv != nullptr && argv[i] != nullptr; ++i) g_Process.commandLine.emplace_back(argv[i]);
    Runner_SetCompiledGame(fill);
    Runner_MoveAtNamedFiles(".");
    // A non-zero exit status ends the process even when a restart has been prepared.
    do {
        RunPass();
    } while (g_Process.restart && g_Process.exitStatus == 0);
    FreeProcessState();
    return g_Process.exitStatus;
}

// Passing null is allowed: the main loop then prints a message and ends the game.
void Runner_SetFrameRoutine(RunnerFrameFn frame) { g_Frame = frame; }

bool Run_IsRunning() { return g_Process.running; }
void Run_SetRunning(bool running) { g_Process.running = running; }
bool Run_IsPausedForDebugger() { return g_Process.pausedForDebugger; }
void Run_SetPausedForDebugger(bool paused) { g_Process.pausedForDebugger = paused; }

bool Runner_IsFirstPass() { return g_Process.firstPass; }
bool Runner_IsChained() { return g_Process.chained; }
int Runner_ExitStatus() { return g_Process.exitStatus; }
void Runner_SetExitStatus(int status) { g_Process.exitStatus = status; }

void Runner_RequestNextGame(const char* game, const char* returnTo, const char* saveFolder) {
    g_Process.nextGame = NextGameRequest{game != nullptr ? game : "", returnTo != nullptr ? returnTo : "",
                                         saveFolder != nullptr ? saveFolder : ""};
}

bool Runner_NextGameRequested() { return g_Process.nextGame.has_value(); }

const char* Runner_CurrentGamePath() {
    return g_Process.currentGamePath ? g_Process.currentGamePath->c_str() : nullptr;
}

void Runner_SetCurrentGamePath(const char* path) {
    // Null leaves the earlier path in place and does not clear it.
    if (path != nullptr) g_Process.currentGamePath = path;
}

const std::vector<std::string>& Runner_CommandLineTokens() { return g_Process.commandLine; }

void Game_PumpMessages() {
    if (Window_PumpMessages()) g_Process.running = false;
}

void PostQuitToWindow() { Window_PostQuit(); }

void Platform_StartUp() {
    std::memset(g_TouchPoints, 0, sizeof g_TouchPoints);
    std::memset(g_FrameTouchPoints, 0, sizeof g_FrameTouchPoints);
}

void Platform_ShutDown() {}

// Decides what follows this game. A request comes first: game "b" with returnTo "a" gives -game b
// -exit a. Without a request, a return path from the command line leads back with -game a. With
// neither, restart stays false and the process ends.
void Runner_PrepareRestart() {
    if (g_Process.nextGame) {
        const NextGameRequest request = std::move(*g_Process.nextGame);
        // Moving the value out leaves the optional still set, so without this the next game would
        // stop after its first frame.
        g_Process.nextGame.reset();
        if (!request.returnTo.empty()) {
            g_NormalConsole->Output("-game \"%s\" -exit \"%s\"\n", request.game.c_str(), request.returnTo.c_str());
            g_Process.commandLine = {"-game", request.game, "-exit", request.returnTo};
            g_Process.chained = true;
        } else {
            g_NormalConsole->Output("-game \"%s\"\n", request.game.c_str());
            g_Process.commandLine = {"-game", request.game};
        }
        g_Process.restart = true;
        // The reset has to come before the new folder is chosen, or it would undo that choice.
        SaveArea_Reset();
        if (!request.saveFolder.empty()) SaveArea_UseFolder(request.saveFolder);
    } else if (!g_CommandLine.returnToPath.empty()) {
        g_Process.commandLine = {"-game", g_CommandLine.returnToPath};
        g_Process.chained = false;
        g_Process.restart = true;
        // Cleared so that the game returned to does not start itself again when it ends.
        g_CommandLine.returnToPath.clear();
        SaveArea_Reset();
    }
}

void Runner_ResetGameSettings() {
    GameGlobals_Free();
    // Without this, the next pass would keep the old path if neither the default file nor the
    // command line gave one.
    g_CommandLine.gameFilePath.clear();
    g_CommandLine.gameFilePath.shrink_to_fit();
    Variable_BuiltIn_FreeWorkingDirectory();
    ProcessPaths_ResetGameDirectory();
    GameFiles_Reset();
    Runner_FreeOptionsIni();
    New_Room = kNewRoomNone;
    // The error texts and flags of this game (an abort included) are not the next one's.
    Code_Error_ResetState();
}
