// The registration of every built-in function family, in the order that fixes
// the rows of the built-in function table. Each family writes its label before
// it registers; families whose subsystem is not part of the runner yet are
// empty slots and write nothing.
#include "graphics/ParticleFunctions.h"
#include "audio/AudioFunctions.h"
#include "audio/SoundResourceFunctions.h"
#include "code/BuiltinFunctions.h"
#include "code/MathFunctions.h"
#include "core/Console.h"
#include "ds/BufferFunctions.h"
#include "ds/DsFunctions.h"
#include "ds/DsGridFunctions.h"
#include "files/AchievementCache.h"
#include "files/FileFunctions.h"
#include "files/HighScoreTable.h"
#include "files/JsonFunctions.h"
#include "files/ServiceFunctions.h"
#include "files/ZipFunctions.h"
#include "graphics/D3DFunctions.h"
#include "graphics/DrawingFunctions.h"
#include "graphics/GraphicsFunctions.h"
#include "graphics/Shaders.h"
#include "graphics/VertexBuffers.h"
#include "graphics/VertexFormats.h"
#include "input/Gamepads.h"
#include "input/InputFunctions.h"
#include "input/VirtualKeyTable.h"
#include "net/HttpFunctions.h"
#include "net/NetworkFunctions.h"
#include "store/DedovFunctions.h"
#include "world/ActionFunctions.h"
#include "app/internal/DialogFunctions.h"
#include "world/DrawingFunctionGroups.h"
#include "world/InstanceFunctions.h"
#include "world/MiscFunctions.h"
#include "world/PathFunctions.h"
#include "world/PhysicsFunctions.h"
#include "world/ResourceFunctions.h"
#include "world/RoomList.h"
#include "app/Startup.h"
#include "world/TimeLineFunctions.h"

namespace {

bool g_CheckedMode = true;

void RegisterResourceFunctions() { Function_Resource_Register(); }

// The graphics family, with the world's groups (the room's tiles among them)
// that the wiring installed.
void RegisterGraphicFunctions() { InitGraphicsFunctions(); }

// The file family: the file, folder, launch and INI rows of InitFileFunctions
// come first, then HTTP, JSON and zip, in that order.
void RegisterFileFamily() {
    InitFileFunctions();
    RegisterHttpFunctions();
    RegisterJsonFunctions();
    RegisterZipFunctions();
}


// The shader family: shaders, vertex formats and buffers, then Dedov.
void RegisterShaderFamily() {
    InitShaderFunctions();
    InitVertexFormatFunctions();
    InitVertexBufferFunctions();
    InitDedovFunctions();
}

struct BuiltinFamily {
    const char* label;
    void (*registerAll)();
};

constexpr BuiltinFamily kBuiltinFamilies[] = {
    {"HighScore..", nullptr},
    {"Game..", &InitMotionFunctions},
    {"Math..", &InitMathFunctions},
    {"Graphic..", &RegisterGraphicFunctions},
    {"Action..", &InitActionFunctions},
    {"File..", &RegisterFileFamily},
    {"Resource..", &RegisterResourceFunctions},
    {"Interaction..", &RegisterInteractionFunctions},
    {"3D..", &Init3DFunctions},
    {"Particle..", &InitParticleFunctions},
    {"Misc..", &InitMiscFunctions},
    {"DS..", &RegisterDsFunctions},
    {"Sound..", &RegisterAudioFunctions},
    {"Physics..", &RegisterPhysicsFunctions},
    {"Gamepad..", &Function_Gamepad_Register},
    {"Buffers..", &RegisterBufferFunctions},
    {"Networking..", &InitNetworkingFunctions},
    {"Shaders..", &RegisterShaderFamily},
    {"Quilo..", &RegisterQuiloFamily},
};

}  // namespace

void RegisterQuiloFamily() {
    RegisterVirtualKeyFunctions();
    RegisterAchievementFunctions();
    RegisterQuiloMouseFunctions();
    RegisterDeviceFunctions();
    RegisterDeviceMouseFunctions();
    RegisterSystemServiceFunctions();
    InitWin8Functions();
    InitPushFunctions();
}

void InitFWLFunctions() {
    for (const BuiltinFamily& family : kBuiltinFamilies) {
        if (family.registerAll == nullptr) continue;
        g_NormalConsole->Output("%s", family.label);
        family.registerAll();
    }
    g_NormalConsole->Output("Fini\n");
    // The saved high scores and pending achievement posts, once the built-ins are in place.
    HighScore_LoadFile();
    AchievementCache_Load();
    // The families register the checking grid accessors; release mode keeps the quiet ones.
    if (!g_CheckedMode) Runner_SetCheckedMode(false);
}

void Runner_SetCheckedMode(bool checked) {
    g_CheckedMode = checked;
    Code_Function_Replace("ds_grid_get", checked ? &F_DsGridGet : &F_DsGridGetQuiet);
    Code_Function_Replace("ds_grid_set", checked ? &F_DsGridSet : &F_DsGridSetQuiet);
    VertexBuilder_SelectChecked(checked);
}

bool Runner_CheckedMode() { return g_CheckedMode; }
