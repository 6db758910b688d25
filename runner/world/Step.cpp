#include "world/Step.h"

#include "code/EventNumbers.h"
#include "code/Profiler.h"
#include "core/NumberConversion.h"
#include "files/ServiceFunctions.h"
#include "graphics/GraphicsDevice.h"
#include "graphics/ParticleSystems.h"
#include "graphics/TimingBars.h"
#include "input/InputState.h"
#include "net/NetworkSlots.h"
#include "platform/PlatformWindow.h"
#include "store/DedovClient.h"
#include "world/AsyncDelivery.h"
#include "world/BuiltinVariableServices.h"
#include "world/EventDispatch.h"
#include "world/internal/EventStages.h"
#include "world/FrameTiming.h"
#include "world/GameOptions.h"
#include "world/InstanceLifecycle.h"
#include "world/PendingLists.h"
#include "world/PhysicsLink.h"
#include "world/Room.h"
#include "world/RoomDraw.h"
#include "world/RoomDrawEvents.h"
#include "world/SavedGame.h"
#include "world/TimeLine.h"
#include "world/internal/WorldConsistency.h"

#include <vector>

bool g_WindowResized = false;

namespace {


int32_t g_StepCounter = 0;
int64_t g_LastStepTime = 0;

struct ChainSurvey {
    bool anyTimeLineRunning = false;
    bool anyInstanceOnPath = false;
};

void RemoveMarkedInstances() { Room_SweepMarkedInstances(); }

// Applies the pending lists; true when the step is to go on (no room change
// was requested).
bool CheckAfterStage(const char* stage) {
    UpdateActiveLists();
    World_CheckConsistencyAfter(stage);
    return New_Room == kNewRoomNone;
}

void AdvanceStepClock() {
    const int64_t now = FrameClock_Now();
    g_FrameStatistics.deltaTimeMicroseconds = now - g_LastStepTime;
    g_LastStepTime = now;
}

void ServiceInput() {
    Input_Update();
    ServiceFunctions_Tick();
}

bool FrozenInBackground() { return g_GameOptions.Has(kOptionFreezeWhenInactive) && !Window_IsActive(); }

void RaiseWindowResized() {
    if (!g_WindowResized) return;
    g_WindowResized = false;
    RemoveMarkedInstances();
    Event_RunOnAll(ev_draw, kDrawWindowResized);
    RemoveMarkedInstances();
}

// Animation Ends when the image index runs past either end of the sprite's
// frames; the index then wraps by one frame count (not a modulo).
// A sprite of one frame ends its animation at every step: `animationEnd`
// keeps the search for the handler from being made for every instance.
void Animate(CLiveInstance* instance, RepeatedEvent& animationEnd) {
    instance->image_index = static_cast<float>(static_cast<double>(instance->image_index) + instance->image_speed);
    const int32_t frames = instance->GetImageNumber();
    if (DoubleToInt32(instance->image_index) >= frames) {
        instance->image_index = static_cast<float>(static_cast<double>(instance->image_index) - frames);
        animationEnd.RaiseOn(instance);
    } else if (instance->image_index < 0.0f) {
        instance->image_index = static_cast<float>(static_cast<double>(instance->image_index) + frames);
        animationEnd.RaiseOn(instance);
    }
}

// Previous positions and animation. The chain's first instance is read after
// the window-resized sweep, which may have deleted the one that was first.
ChainSurvey RememberPreviousAndAnimate() {
    ChainSurvey survey;
    if (Run_Room == nullptr) return survey;
    RepeatedEvent animationEnd(ev_other, kOtherAnimationEnd);
    Run_Room->active.ForEach([&survey, &animationEnd](CLiveInstance* instance) {
        instance->xprevious = instance->x;
        instance->yprevious = instance->y;
        instance->path_positionprevious = instance->path_position;
        Animate(instance, animationEnd);
        if (instance->timeline_running != 0) survey.anyTimeLineRunning = true;
        if (instance->path_index >= 0) survey.anyInstanceOnPath = true;
    });
    return survey;
}

void DrawTheFrame() {
    RemoveMarkedInstances();
    // Without a device there is no picture to make, but the draw events still
    // run: games keep state in them.
    if (g_DrawEventEnabled) {
        if (Graphics_Device() != nullptr) {
            DrawRoom();
        } else {
            Room_RaiseDrawEvents();
        }
    }
    UpdateActiveLists();
}

void ScrollBackgrounds() {
    if (Run_Room != nullptr) Run_Room->ScrollBackgrounds();
}

int32_t CurrentRoomSpeed() {
    return Run_Room != nullptr ? FrameTiming_EffectiveSpeed(Run_Room->speed) : kSpeedWithoutRoom;
}

void ApplyObjectChanges() {
    // Read afresh each time round: applying a change must not find the list moved.
    for (int32_t index = 0; index < ObjectChangeList.Count(); ++index) {
        CLiveInstance* instance = ObjectChangeList.Get(index);
        if (instance != nullptr) Instance_ApplyObjectChange(instance);
    }
    ObjectChangeList.Reset();
}

// Only instances that are in the active chain are re-sorted: an instance still
// waiting in the deactivated chain (its activation pending) is not linked there,
// and one deactivated during this stage leaves the chain anyway.
void ApplyDepthChanges() {
    if (Run_Room == nullptr) {
        DepthChangeList.Reset();
        return;
    }
    std::vector<CLiveInstance*> moving;
    moving.reserve(static_cast<size_t>(DepthChangeList.Count()));
    DepthChangeList.Drain([&moving](CLiveInstance* instance) {
        if (instance->deactivated == 0 && instance->chain_kind == kChainOrdered) moving.push_back(instance);
    });
    Run_Room->active.Resort(moving);
}

}  // namespace

void UpdateActiveLists() {
    const ProfiledSection profiled(kProfileMarker, kMarkerUpdateActiveLists);
    if (ObjectChangeList.Count() != 0) ApplyObjectChanges();
    if (DepthChangeList.Count() != 0) ApplyDepthChanges();
    if (ActivationList.Count() != 0) {
        Room_ApplyPendingActivation();
        ActivationList.Reset();
    }
}

void PendingLists_Clear() {
    ObjectChangeList.Reset();
    DepthChangeList.Reset();
}

bool HandleInstanceMovement(bool anyInstanceOnPath) {
    const ProfiledSection profiled(kProfileMarker, kMarkerHandleInstanceMovement);
    if (PhysicsLink_RoomHasWorld()) {
        PhysicsLink_UpdateWorld(CurrentRoomSpeed(), anyInstanceOnPath);
        return true;
    }
    const uint64_t stamp = Stage_Begin();
    if (Run_Room == nullptr) return false;
    Run_Room->active.ForEach([stamp](CLiveInstance* instance) {
        instance->ApplyFrictionGravity();
        const bool pathEnded = instance->AdvancePath();
        // An instance made during this stage does not hear of its path's end yet.
        if (pathEnded && instance->creation_stamp <= stamp) {
            Event_RunOnInstance(instance, instance, ev_other, kOtherEndOfPath);
        }
        instance->SetPosition(static_cast<float>(static_cast<double>(instance->x) + instance->hspeed),
                              static_cast<float>(static_cast<double>(instance->y) + instance->vspeed));
    });
    return false;
}

bool Game_ApplyQueuedLoad() {
    return Game_ApplyQueuedSnapshot();
}

void GameStep() {
    AdvanceStepClock();
    Game_ApplyQueuedLoad();
    {
        const TimingBarSection input(kTimingBarInputColour, "IO&Quilo");
        ServiceInput();
    }
    if (FrozenInBackground()) return;

    RaiseWindowResized();
    TimingBarSection update(kTimingBarUpdateColour, "Update");
    const ChainSurvey survey = RememberPreviousAndAnimate();

    HandleStep(kStepBegin);
    if (!CheckAfterStage("begin step")) return;
    Network_Process();
    Dedov_Update();
    if (!CheckAfterStage("networking")) return;
    if (survey.anyTimeLineRunning) {
        HandleTimelines();
        if (!CheckAfterStage("time lines")) return;
    }
    HandleAlarm();
    if (!CheckAfterStage("alarms")) return;
    HandleKeyboardEvents();
    if (!CheckAfterStage("keyboard")) return;
    HandleJoystickEvents();
    if (!CheckAfterStage("joysticks")) return;
    HandleMouse();
    if (!CheckAfterStage("mouse")) return;
    HandleStep(kStepNormal);
    if (!CheckAfterStage("step")) return;
    const bool physicsStepped = HandleInstanceMovement(survey.anyInstanceOnPath);
    if (!CheckAfterStage("motion")) return;
    HandleOther();
    if (!CheckAfterStage("other events")) return;
    ProcessAsyncEvents();
    if (!CheckAfterStage("asynchronous events")) return;
    if (!physicsStepped) {
        HandleCollision();
        if (!CheckAfterStage("collisions")) return;
    }
    HandleStep(kStepEnd);
    if (!CheckAfterStage("end step")) return;
    ParticleSystem_UpdateAll();
    update.End();

    {
        const TimingBarSection draw(kTimingBarDrawColour, "Draw");
        DrawTheFrame();
        World_CheckConsistencyAfter("drawing");
    }
    {
        const TimingBarSection scroll(kTimingBarScrollColour, "Scroll");
        ScrollBackgrounds();
    }
    UpdateActiveLists();
    ++g_StepCounter;
}

int32_t Step_Counter() { return g_StepCounter; }

void Step_SetCounter(int32_t steps) { g_StepCounter = steps; }

void Step_ResetClock(int64_t now) { g_LastStepTime = now; }
