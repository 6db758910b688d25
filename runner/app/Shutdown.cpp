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
#include "world/LiveInstance.h"
#include "world/ObjectLists.h"
#include "world/ObjectType.h"
#include "app/ProcessEntry.h"
#include "world/RoomList.h"
#include "world/RoomTransition.h"
#include "app/Startup.h"
#include "world/TimeLine.h"
#include "world/VariableAccess.h"

namespace {

struct Finaliser {
    const char* name;
    void (*run)();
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
    Library_FreeInitCode();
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
    {"compiler shutdown", nullptr},
    {"variable-name table", nullptr},
    {"motion-planning grids", nullptr},
    {"Room_Shutdown", &ShutDownRooms},
    {"DeleteAllInstances", &DeleteAllInstances},
    {"CarriedInstances_Free", &CarriedInstances_Free},
    {"ObjectLists_Free", &ObjectLists_Free},
    {"Object_FreeAll", &Object_FreeAll},
    {"object classes", nullptr},
    {"ParticleModule_Shutdown", &ParticleModule_Shutdown},
    {"Sprite_Shutdown", &ShutDownSprites},
    {"TempDirectory_Remove", &TempDirectory_Remove},
    {"vertex formats", &FreeVertexFormats},
    {"FrameStats_Dump", &FrameStats_Dump},
    {"Background_Shutdown", &Background_Shutdown},
    {"Graphics_FreeTextures", &FreeTextures},
    {"Script_FreeAll", &Script_FreeAll},
    {"Variable_Shutdown", &Variable_Shutdown},
    {"Font_Shutdown", &Font_Shutdown},
    {"Text_Reset", &Text_Reset},
    {"action library code", nullptr},
    {"FileFunctions_CloseAll", &CloseAllFiles},
    {"time-line lists", &TimeLine_FreeLists},
    {"Form_Free", &FreeGameData},
    {"legacy sound list", nullptr},
    {"common teardown", nullptr},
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
