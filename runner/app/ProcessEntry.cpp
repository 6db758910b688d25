#include "app/ProcessEntry.h"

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
#include "load/FormLinks.h"
#include "app/FrameLoop.h"
#include "world/GameGlobals.h"
#include "app/internal/EndSignals.h"
#include "app/internal/GameStart.h"
#include "app/internal/ProcessPaths.h"
#include "world/Room.h"
#include "app/Startup.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <utility>

namespace {

constexpr char kDefaultGameFileName[] = "data.win";

// What the process keeps between its passes beside the run state.
struct ProcessState {
    bool restart = false;
    // What the next pass parses: the process arguments, then a rebuilt line.
    std::vector<std::string> commandLine;
};

ProcessState g_Process;
RunnerFrameFn g_Frame = &RunFrame;

bool CanOpenForReading(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return false;
    std::fclose(file);
    return true;
}

// "data.win" beside the executable is the game unless the command line names another.
void TakeDefaultGameFile() {
    const std::string beside = std::string(GetExecutableDirectory()) + kDefaultGameFileName;
    if (GetExecutableDirectory()[0] != '\0' && CanOpenForReading(beside)) g_CommandLine.gameFilePath = beside;
}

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
    g_FormLinks.chainedGame = Run_State().chained;
}

void RunMainLoop() {
    while (Run_State().running) {
        std::memcpy(g_FrameTouchPoints, g_TouchPoints, sizeof g_TouchPoints);
        if (g_Frame == nullptr) {
            g_NormalConsole->Output("No frame loop yet: the game ends after start-up\n");
            Run_State().running = false;
            break;
        }
        g_Frame();
        if (Run_State().nextGame) Run_State().running = false;
        Game_PumpMessages();
    }
}

// A failed start-up ends a game started by another game (the pass returns to
// that game); any other run ends with a failure status.
void StartUpFailed() {
    if (Run_State().chained) {
        New_Room = kNewRoomEndGame;
    } else if (Run_State().exitStatus == 0) {
        Run_State().exitStatus = 1;
    }
}

void RunPass() {
    g_Process.restart = false;
    TakeDefaultGameFile();
    ParseCommandLineTokens(g_Process.commandLine);
    MakeGamePathAbsolute();
    LinkLoader();
    if (!Runner_InitSubsystems()) return;
    if (!Runner_StartUp()) StartUpFailed();
    Window_Focus();
    RunMainLoop();
    // The report is written after the end of the game, so that it holds what
    // the Room End and Game End events ran.
    EndGame();
    g_Profiler.Finish();
    Input_Quit();
    Sound_Quit();
    PostQuitToWindow();
    Runner_Shutdown();
    Runner_PrepareRestart();
    Runner_ResetGameSettings();
    Run_State().firstPass = false;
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
    ProcessState fresh;
    std::swap(g_Process, fresh);
    RunState freshRun;
    freshRun.exitStatus = Run_State().exitStatus;
    std::swap(Run_State(), freshRun);
}

}  // namespace

int Runner_Main(int argc, const char* const* argv, FillCompiledGameInfoFn fill) {
    ProcessState fresh;
    std::swap(g_Process, fresh);
    RunState freshRun;
    std::swap(Run_State(), freshRun);
    CommandLine_Free();
    for (int i = 0; i < argc && argv != nullptr && argv[i] != nullptr; ++i) g_Process.commandLine.emplace_back(argv[i]);
    Runner_SetCompiledGame(fill);
    Runner_MoveAtNamedFiles(".");
    EndSignals_Install();
    do {
        RunPass();
    } while (g_Process.restart && Run_State().exitStatus == 0);
    EndSignals_Remove();
    // The sound hardware was closed on a worker beside the graphics' end.
    SoundHardware_WaitForClose();
    FreeProcessState();
    return Run_State().exitStatus;
}

void Runner_SetFrameRoutine(RunnerFrameFn frame) { g_Frame = frame; }

const std::vector<std::string>& Runner_CommandLineTokens() { return g_Process.commandLine; }

void PostQuitToWindow() { Window_PostQuit(); }

void Platform_StartUp() {
    std::memset(g_TouchPoints, 0, sizeof g_TouchPoints);
    std::memset(g_FrameTouchPoints, 0, sizeof g_FrameTouchPoints);
}

void Platform_ShutDown() {}

void Runner_PrepareRestart() {
    if (Run_State().nextGame) {
        const NextGameRequest request = std::move(*Run_State().nextGame);
        Run_State().nextGame.reset();
        if (!request.returnTo.empty()) {
            g_NormalConsole->Output("-game \"%s\" -exit \"%s\"\n", request.game.c_str(), request.returnTo.c_str());
            g_Process.commandLine = {"-game", request.game, "-exit", request.returnTo};
            Run_State().chained = true;
        } else {
            g_NormalConsole->Output("-game \"%s\"\n", request.game.c_str());
            g_Process.commandLine = {"-game", request.game};
        }
        g_Process.restart = true;
        SaveArea_Reset();
        if (!request.saveFolder.empty()) SaveArea_UseFolder(request.saveFolder);
    } else if (!g_CommandLine.returnToPath.empty()) {
        g_Process.commandLine = {"-game", g_CommandLine.returnToPath};
        Run_State().chained = false;
        g_Process.restart = true;
        g_CommandLine.returnToPath.clear();
        SaveArea_Reset();
    }
}

void Runner_ResetGameSettings() {
    GameGlobals_Free();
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
