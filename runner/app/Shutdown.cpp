// The shutdown list of a pass, in the order the runner takes itself down.
// Finalisers of subsystems that are not part of the runner yet are empty slots.
#include "graphics/ParticleSystems.h"
#include "code/BuiltinFunctions.h"
#include "code/Constants.h"
#include "code/ExtensionFunctions.h"
#include "code/ExternalLibrary.h"
#include "code/Profiler.h"
#include "code/Script.h"
#include "ds/AsyncRequests.h"
#include "files/FileFunctions.h"
#include "files/HighScoreTable.h"
#include "files/ServiceFunctions.h"
#include "files/ProgramLaunch.h"
#include "files/TempDirectory.h"
#include "graphics/Display.h"
#include "graphics/FrameStats.h"
#include "graphics/VertexBuffers.h"
#include "graphics/VertexFormats.h"
#include "net/HttpRequests.h"
#include "net/NetworkSlots.h"
#include "platform/PlatformGraphics.h"
#include "platform/PlatformWindow.h"
#include "resources/Background.h"
#include "resources/Font.h"
#include "resources/TextLayout.h"
#include "resources/Sprite.h"
#include "store/DedovClient.h"
#include "debugger/DebuggerLink.h"
#include "world/BuiltinVariableServices.h"
#include "world/BuiltinVariables.h"
#include "resources/FontTextures.h"
#include "load/FormLoader.h"
#include "load/LibraryInitCode.h"
#include "world/MotionGrid.h"
#include "world/LiveInstance.h"
#include "world/ObjectLists.h"
#include "world/ObjectType.h"
#include "app/ProcessEntry.h"
#include "world/RoomList.h"
#include "world/RoomTransition.h"
#include "app/Startup.h"
#include "world/TimeLine.h"
#include "world/VariableAccess.h"

#include <cstddef>

namespace {

// A shutdown step of a fixed order: its name and its routine.
struct Finaliser {
    constexpr Finaliser(const char* label, void (*routine)()) : name(label), run(routine) {}
    // A step with nothing to do keeps its place and says why it is empty; a
    // null routine without a reason does not compile.
    constexpr Finaliser(const char* label, std::nullptr_t, const char* why) : name(label), emptyBecause(why) {}
    Finaliser(const char* label, std::nullptr_t) = delete;

    const char* name;
    void (*run)() = nullptr;
    const char* emptyBecause = nullptr;
};


// The live rooms and definitions go, and so does what the stand-in room read
// before the first room kept (a caption set by game code, for one).
void ShutDownRooms() {
    Room_Shutdown();
    CurrentRoom_Reset();
}

// The extension packages and the defined library functions go; the libraries
// stay loaded until the process ends.
void FreeGameData() {
    Extension_FreeAll();
    DLL_ForgetAll();
    Form_Free();
    // The loader has let go of the container; its block is start-up's.
    Runner_FreeContainer();
}

// Open files are dropped unwritten; pending requests go with them.
void CloseAllFiles() {
    FileFunctions_CloseAll();
    RequestList_FreeAll();
    Launch_ReapChildren();
}

// Sockets and servers close first, then running transfers end.
void ShutDownNetwork() {
    Debug_StopLink();
    Network_Shutdown();
    Http_Shutdown();
}

void ShutDownSprites() {
    Sprite_PreShutdown();
    Sprite_Shutdown();
}

// The fonts' own textures go before the texture table does.
void FreeTextures() {
    Font_FreeTextures();
    Graphics_FreeTextures();
}

void FreeProfiler() { g_Profiler.Free(); }

// Game vertex buffers name their formats: they go first.
void FreeVertexFormats() {
    VertexBuffer_FreeAll();
    VertexFormat_FreeAll();
}

// A run that never reached its first frame (a refused game) has no frame rates to report.
void DumpFrameStatsOfTheRun() {
    if (FrameStats_Get().frames > 0) FrameStats_Dump();
}

void CloseWindowAndPlatform() {
    Window_Destroy();
    Platform_ShutDown();
}

constexpr Finaliser kFinalisers[] = {
    {"achievement cache", &ServiceFunctions_Finish},
    // Running transfers end here, before their records are freed (FileFunctions_CloseAll).
    {"network slots", &ShutDownNetwork},
    {"Dedov_Shutdown", &Dedov_Shutdown},
    {"high-score table", &HighScore_SaveFile},
    {"Code_Constant_FreeAll", &Code_Constant_FreeAll},
    {"Code_Function_FreeTable", &Code_Function_FreeTable},
    {"VM_FreeArgumentSlots", &VM_FreeArgumentSlots},
    {"compiler shutdown", nullptr, "the script compiler keeps nothing between compiles"},
    {"variable-name table", nullptr, "the names live for the whole process and go when it ends"},
    {"motion-planning grids", &MPGrid_FreeAll},
    {"Room_Shutdown", &ShutDownRooms},
    {"DeleteAllInstances", &DeleteAllInstances},
    {"CarriedInstances_Free", &CarriedInstances_Free},
    {"ObjectLists_Free", &ObjectLists_Free},
    {"Object_FreeAll", &Object_FreeAll},
    {"object classes", nullptr, "objects keep no class records beside the object map"},
    {"ParticleModule_Shutdown", &ParticleModule_Shutdown},
    {"Sprite_Shutdown", &ShutDownSprites},
    {"TempDirectory_Remove", &TempDirectory_Remove},
    {"vertex formats", &FreeVertexFormats},
    {"FrameStats_Dump", &DumpFrameStatsOfTheRun},
    {"Background_Shutdown", &Background_Shutdown},
    {"Graphics_FreeTextures", &FreeTextures},
    {"Script_FreeAll", &Script_FreeAll},
    {"Variable_Shutdown", &Variable_Shutdown},
    {"Font_Shutdown", &Font_Shutdown},
    {"Text_Reset", &Text_Reset},
    {"action library code", &Library_FreeInitCode},
    {"FileFunctions_CloseAll", &CloseAllFiles},
    {"time-line lists", &TimeLine_FreeLists},
    {"Form_Free", &FreeGameData},
    {"legacy sound list", nullptr, "the legacy sounds went with the sound system (Sound_Quit)"},
    {"common teardown", nullptr, "the finalisers above share nothing that is left to free"},
    {"profiler tables", &FreeProfiler},
    {"Graphics_Shutdown", &Graphics_Shutdown},
    {"window and platform", &CloseWindowAndPlatform},
};
static_assert(std::size(kFinalisers) == 36);

}  // namespace

void Runner_Shutdown() {
    for (const Finaliser& finaliser : kFinalisers) {
        if (finaliser.run != nullptr) finaliser.run();
    }
}
