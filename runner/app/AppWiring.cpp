// The runner's wiring: the routines the app installs into the areas below it. Built
// into every program that links the runner (not archived), so the hooks are in
// place before main runs.
#include "audio/AudioDebugViews.h"
#include "audio/AudioEngine.h"
#include "audio/LegacySounds.h"
#include "code/CodeHooks.h"
#include "code/Constants.h"
#include "code/EventNumbers.h"
#include "code/ExternalLibrary.h"
#include "code/InterpreterWorld.h"
#include "core/OutOfMemory.h"
#include "core/Timer.h"
#include "ds/AsyncRequests.h"
#include "ds/DsResultMaps.h"
#include "graphics/DebugOverlay.h"
#include "graphics/GraphicsFunctions.h"
#include "graphics/ParticleFunctions.h"
#include "graphics/ParticleSystems.h"
#include "resources/Background.h"
#include "resources/DefaultFont.h"
#include "resources/Font.h"
#include "resources/Sprite.h"
#include "files/FileFunctions.h"
#include "graphics/Shaders.h"
#include "input/InputState.h"
#include "load/DebugInfo.h"
#include "platform/DialogHost.h"
#include "platform/DialogPanel.h"
#include "platform/WindowSystem.h"
#include "files/ProgramLaunch.h"
#include "files/ServiceFunctions.h"
#include "files/ServiceState.h"
#include "input/InputFunctions.h"
#include "input/VirtualKeyTable.h"
#include "platform/PlatformWindow.h"
#include "physics/PhysicsServices.h"
#include "net/NetworkSlots.h"
#include "store/DedovClient.h"
#include "world/AsyncDelivery.h"
#include "resources/BackgroundCreate.h"
#include "world/BuiltinVariables.h"
#include "world/CommandLine.h"
#include "world/CompiledCodeBridge.h"
#include "debugger/DebugOverlayLink.h"
#include "world/DrawingFunctionGroups.h"
#include "app/internal/DialogPanelLink.h"
#include "world/EventContext.h"
#include "world/EventDispatch.h"
#include "world/EventNames.h"
#include "world/GameHeader.h"
#include "world/GameQuit.h"
#include "world/LiveInstance.h"
#include "world/ObjectLists.h"
#include "world/ObjectType.h"
#include "world/ParticleLink.h"
#include "world/Path.h"
#include "world/PhysicsLink.h"
#include "app/ProcessEntry.h"
#include "app/internal/ProcessPaths.h"
#include "world/Room.h"
#include "graphics/Surfaces.h"
#include "world/RoomDraw.h"
#include "world/RoomList.h"
#include "world/RunState.h"
#include "resources/SpriteCreate.h"
#include "world/TimeLine.h"
#include "world/TimeLineNames.h"
#include "world/SkeletonDraw.h"
#include "app/Startup.h"
#include "world/VariableAccess.h"

#include <string>

namespace {

CodeErrorPlace RunningEvent() {
    return {.eventType = g_EventContext.type,
            .eventNumber = g_EventContext.number,
            .owner = g_EventContext.object,
            .action = g_EventContext.action};
}

void EndGameAtFrameEnd() { New_Room = kNewRoomEndGame; }

void AbortGame() {
    New_Room = kNewRoomAbort;
    Game_RequestQuit();
}

const CVariableList* GlobalVariables() { return Variable_GlobalList(); }

// Fades count frames of the room in play; 30 without one.
int32_t RoomSpeedForAudio() {
    constexpr int32_t kSpeedWithoutRoom = 30;
    return Run_Room != nullptr ? Run_Room->speed : kSpeedWithoutRoom;
}

// Built-in variables after the instance rows belong to the runner as a whole.
bool IsGlobalBuiltin(int32_t id) { return id >= kInstanceBuiltinVariableCount && id < kFirstListVariableId; }

const char* ConfigurationName() { return g_GameHeader.configurationName; }
bool LaterPass() { return !Runner_IsFirstPass(); }
const char* LaunchArguments() { return g_CommandLine.launchArguments.c_str(); }

const CVariableList* InstanceVariables(CLiveInstance* instance) { return instance->variables; }

// Names in code and asset_get_index resolve to every kind of resource the
// runner keeps; engine sounds are installed by the audio area's own wiring and
// scripts by the code area itself.
void InstallResourceNameResolvers() {
    Code_Constant_SetResolver(ResourceNameKind::Object, &Object_IndexOfName);
    Code_Constant_SetResolver(ResourceNameKind::Sprite, &Sprite_IndexOfName);
    Code_Constant_SetResolver(ResourceNameKind::Sound, &LegacySound_Find);
    Code_Constant_SetResolver(ResourceNameKind::Background, &Background_IndexOfName);
    Code_Constant_SetResolver(ResourceNameKind::Path, &Path_IndexOfName);
    Code_Constant_SetResolver(ResourceNameKind::Font, &Font_IndexOfName);
    Code_Constant_SetResolver(ResourceNameKind::TimeLine, &TimeLine_IndexOfName);
    Code_Constant_SetResolver(ResourceNameKind::Shader, &Shader_IndexOfName);
    Code_Constant_SetResolver(ResourceNameKind::Room, &Room_IndexOfName);
}

// The store starts for a container with an application id; its library lies
// beside the executable.
int32_t DedovApplicationId() { return g_GameHeader.dedovAppId; }
std::string DedovProgramFolder() { return GetExecutableDirectory(); }

// A topmost error box of the window system; nothing is shown headless.
// Physics: the instances it simulates, read and placed through their own
// fields, and the Collision events it raises.
int32_t PhysicsParentIndex(int32_t object) {
    const CObjectType* found = Object_FindByIndex(object);
    if (found == nullptr || found->parent_index < 0) return -1;
    return Object_FindByIndex(found->parent_index) != nullptr ? found->parent_index : -1;
}

void PhysicsCollisionPairAt(int32_t at, int32_t* a, int32_t* b) {
    const CollisionPair& pair = CollisionPairs_Get()[static_cast<size_t>(at)];
    *a = pair.a;
    *b = pair.b;
}

PhysicsInstanceServices PhysicsInstanceRoutines() {
    PhysicsInstanceServices s;
    s.bodyOf = [](const CLiveInstance* i) { return i->physics_body; };
    s.setBody = [](CLiveInstance* i, CInstanceBody* body) { i->physics_body = body; };
    s.x = [](const CLiveInstance* i) { return i->x; };
    s.y = [](const CLiveInstance* i) { return i->y; };
    s.imageAngle = [](const CLiveInstance* i) { return i->image_angle; };
    s.place = [](CLiveInstance* i, float x, float y, float angle) {
        i->x = x;
        i->y = y;
        i->SetImageAngle(angle);
        i->MarkBoxDirty();
    };
    s.objectIndex = [](const CLiveInstance* i) { return i->object_index; };
    s.objectName = [](int32_t object) { return Object_GetName(object); };
    s.parentIndex = &PhysicsParentIndex;
    s.collisionPairCount = &CollisionPairs_Count;
    s.collisionPair = &PhysicsCollisionPairAt;
    s.performCollision = [](CLiveInstance* self, CLiveInstance* other, int32_t otherObject) {
        PerformEvent(self, other, self->object_index, ev_collision, otherObject);
    };
    s.currentWorld = [] { return Run_Room != nullptr ? Run_Room->physicsWorld : nullptr; };
    return s;
}

void ShowOutOfMemory(const char* title, const char* text) {
    static const char* const kButtons[] = {"OK"};
    Platform_WindowSystem().ButtonBox(title, text, kButtons, 1, true);
}

const bool g_wired = [] {
    DLL_SetRunnerCallbacks(DLLRunnerCallbacks{
        .asyncEventPost = reinterpret_cast<void*>(&AsyncEvent_Post),
        .dsMapCreateFromPairs = reinterpret_cast<void*>(&DsMap_CreateFromPairs),
        .dsMapInsertDouble = reinterpret_cast<void*>(&DsMapIndex_InsertDouble),
        .dsMapInsertString = reinterpret_cast<void*>(&DsMapIndex_InsertString),
    });
    Code_InstallHooks(CodeHooks{
        .errorPlace = &RunningEvent,
        .eventDescription = &Event_Describe,
        .objectName = &Object_GetName,
        .timeLineName = &TimeLine_GetName,
        .hasGameToReturnTo = &Game_HasGameToReturnTo,
        .endGameAtFrameEnd = &EndGameAtFrameEnd,
        .abortGame = &AbortGame,
        .globalVariables = &GlobalVariables,
        .debugUnit = &DebugInfo_ForCode,
    });
    Interp_InstallWorld(InterpreterWorld{
        .getOnInstance = &Variable_GetOnInstance,
        .setOnInstance = &Variable_SetOnInstance,
        .getOnTarget = &Variable_GetOnTarget,
        .setOnTarget = &Variable_SetOnTarget,
        .getGlobal = &Variable_GetGlobal,
        .setGlobal = &Variable_SetGlobal,
        .isDeclaredGlobal = &Variable_IsDeclaredGlobal,
        .declareGlobal = &Variable_DeclareGlobal,
        .isGlobalBuiltin = &IsGlobalBuiltin,
        .instanceVariables = &InstanceVariables,
        .withBegin = &With_Begin,
        .withNext = &With_Next,
        .withEnd = &With_End,
        .withCollect = &With_Collect,
        .withWalkStart = &With_WalkStart,
        .withWalkTake = &With_WalkTake,
        .pumpMessages = &Game_PumpMessages,
    });
    InstallResourceNameResolvers();
    // parameter_count and parameter_string read the command line kept here; a
    // waiting execute_program keeps the window's messages flowing.
    Launch_SetCommandLineSource(CommandLineSource{&CommandLine_ParameterCount, &CommandLine_Parameter});
    Launch_SetMessagePump(&Game_PumpMessages);
    // The frame wait and the sleep built-ins keep the window answering.
    Timer_SetMessagePump(&Game_PumpMessages);
    // The network pump runs after Begin Step; its events are performed at once.
    Network_SetEventPerformer(&AsyncEvent_PerformNetwork);
    Audio_SetRoomSpeedSource(&RoomSpeedForAudio);
    Dedov_SetHost(DedovHost{.applicationId = &DedovApplicationId, .programFolder = &DedovProgramFolder});
    DialogHost_SetAfterDialog(&Input_ClearAll);
    OutOfMemory_SetPresenter(&ShowOutOfMemory);
    DebugOverlay_SetHost(DebugOverlayHost{
        .leftReleased = &DebugOverlayLink_LeftReleased,
        .gameSize = &DebugOverlayLink_GameSize,
        .gameLine = &DebugOverlayLink_GameLine,
        .drawAudioVoices = &Audio_DrawSourceOverlay,
        .drawAudioSync = &Audio_DrawSyncOverlay,
        .debuggerPaused = &Run_IsPausedForDebugger,
    });
    // Text drawn without a font of the game's uses the overlay's built-in one.
    Font_SetDefaultTextureSource(&DebugFont_TextureId);
    Audio_SetDebugCanvas(AudioDebugCanvas{
        .textOutlined = &DebugOverlayLink_OutlinedText,
        .rect = &DebugOverlay_DrawRect,
        .windowSize = &DebugOverlayLink_WindowSize,
    });
    DialogPanel_SetCanvas(&DialogPanelLink_Canvas());
    // The drawing groups of the graphics family that act on the world.
    GraphicsFunctions_SetGroup(GraphicsFunctionGroup::Screen, &RegisterScreenFunctions);
    GraphicsFunctions_SetGroup(GraphicsFunctionGroup::Shapes, &RegisterShapeFunctions);
    GraphicsFunctions_SetGroup(GraphicsFunctionGroup::TextureQueries, &RegisterTextureFunctions);
    GraphicsFunctions_SetGroup(GraphicsFunctionGroup::Text, &RegisterTextFunctions);
    GraphicsFunctions_SetGroup(GraphicsFunctionGroup::Sprites, &RegisterSpriteDrawFunctions);
    GraphicsFunctions_SetGroup(GraphicsFunctionGroup::Backgrounds, &RegisterBackgroundDrawFunctions);
    GraphicsFunctions_SetGroup(GraphicsFunctionGroup::Tiles, &Function_Tile_Register);
    GraphicsFunctions_SetGroup(GraphicsFunctionGroup::Surfaces, &RegisterSurfaceFunctions);
    GraphicsFunctions_SetGroup(GraphicsFunctionGroup::Skeletons, &RegisterSkeletonFunctions);
    g_ParticleSpriteHooks = {.frameCount = &ParticleLink_SpriteFrames, .draw = &ParticleLink_DrawSpriteFrame};
    g_EffectRoomHooks = {.roomWidth = &ParticleLink_RoomWidth,
                         .roomHeight = &ParticleLink_RoomHeight,
                         .roomSpeed = &ParticleLink_RoomSpeed,
                         .framesPerSecond = &ParticleLink_FramesPerSecond};
    g_PhysicsInstanceServices = PhysicsInstanceRoutines();
    PhysicsLink_Install();
    Skeleton_InstallHooks(
        SkeletonHooks{.roomSpeed = &Room_SpeedForSkeletons, .animationUpdate = &Instance_RunAnimationUpdate});
    // The platform services: the pause the window reports, and what they read
    // of the game and the process.
    g_WindowBridges.systemPause = &PauseEvent_SetPending;
    // Alt+F4 of a game started by another ends this one (the other one resumes).
    g_WindowBridges.endGame = &EndGameAtFrameEnd;
    // A surface target reset during the GUI pass returns to the pass's setup.
    Surface_InstallHooks(SurfaceHooks{.restoreGuiPass = &RoomDraw_RestoreGuiPass});
    Service_InstallHooks(ServiceHooks{
        .guiLayerChanged = &RoomDraw_GuiLayerChanged,
        .configurationName = &ConfigurationName,
        .setCheckedMode = &Runner_SetCheckedMode,
        .requestNextGame = &Runner_RequestNextGame,
        .currentGamePath = &Runner_CurrentGamePath,
        .restarted = &LaterPass,
        .launchArguments = &LaunchArguments,
    });
    return true;
}();

}  // namespace
