// Helpers of the step, stage and delivery tests: a room of instances whose
// objects log every event they receive (compiled units written here), a
// scripted input source, and clean step state around each test.
#pragma once

#include "EventTraceTestSupport.h"
#include "WorldTestSupport.h"

#include "code/CompiledGame.h"
#include "code/CompiledGameBinding.h"
#include "ds/AsyncRequests.h"
#include "ds/DsMap.h"
#include "ds/DsResultMaps.h"
#include "resources/Sprite.h"
#include "world/AsyncDelivery.h"
#include "world/BuiltinVariableServices.h"
#include "world/EventContext.h"
#include "world/internal/EventStages.h"
#include "world/GameGlobals.h"
#include "world/GameOptions.h"
#include "world/ObjectLists.h"
#include "world/PendingLists.h"
#include "world/StageInput.h"
#include "world/Step.h"
#include "world/TestControls.h"

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace steptest {

using eventtrace::EventTag;
using eventtrace::TakeTrace;
using eventtrace::Trace;

inline void Log(CLiveInstance* self, CLiveInstance* other) {
    eventtrace::LogEvent(self, other, EventTag(g_EventContext.type, g_EventContext.number));
}

// What a handler does besides logging, set by the test (null: nothing).
inline std::function<void(CLiveInstance* self, CLiveInstance* other)>& Action() {
    static std::function<void(CLiveInstance*, CLiveInstance*)> action;
    return action;
}

inline void UnitLog(CLiveInstance* self, CLiveInstance* other) { Log(self, other); }

inline void UnitLogAndAct(CLiveInstance* self, CLiveInstance* other) {
    Log(self, other);
    if (Action()) Action()(self, other);
}
// Acts without logging: a watcher whose events stay out of the trace.
inline void UnitAct(CLiveInstance* self, CLiveInstance* other) {
    if (Action()) Action()(self, other);
}

enum Unit : int32_t { kUnitLog, kUnitLogAndAct, kUnitAct, kUnitCount };

inline const ScriptTableEntry kUnits[kUnitCount] = {
    {"fwl_Object_logger_Log", {.event = &UnitLog}},
    {"fwl_Object_logger_Act", {.event = &UnitLogAndAct}},
    {"fwl_Object_watcher_Act", {.event = &UnitAct}},
};

inline void FillGame(CompiledGameInfo* out) {
    out->unitCount = kUnitCount;
    out->unitTable = kUnits;
}

// Keys, buttons and the rest as a test sets them for the next step.
class ScriptedInput final : public IStageInput {
public:
    bool KeyHeld(int32_t code) const override { return held.count(code) != 0; }
    bool KeyPressed(int32_t code) const override { return pressed.count(code) != 0; }
    bool KeyReleased(int32_t code) const override { return released.count(code) != 0; }
    bool MouseHeld(int32_t button) const override { return mouseHeld.count(button) != 0; }
    bool MousePressed(int32_t button) const override { return mousePressed.count(button) != 0; }
    bool MouseReleased(int32_t button) const override { return mouseReleased.count(button) != 0; }
    bool WheelUp() const override { return wheelUp; }
    bool WheelDown() const override { return wheelDown; }
    void MouseRoomPosition(int32_t* x, int32_t* y) const override {
        *x = mouseX;
        *y = mouseY;
    }
    bool WindowVisible() const override { return windowVisible; }
    bool JoystickPresent(int32_t index) const override { return joystickPresent[index]; }
    bool JoystickRead(int32_t index, JoystickReading* out) const override {
        if (!joystickPresent[index]) return false;
        *out = joystick[index];
        return true;
    }

    // Nothing pressed or released: what stays from one step to the next is held.
    void NextStep() {
        pressed.clear();
        released.clear();
        mousePressed.clear();
        mouseReleased.clear();
        wheelUp = wheelDown = false;
    }

    std::set<int32_t> held, pressed, released;
    std::set<int32_t> mouseHeld, mousePressed, mouseReleased;
    bool wheelUp = false, wheelDown = false;
    int32_t mouseX = 0, mouseY = 0;
    bool windowVisible = true;
    bool joystickPresent[2] = {false, false};
    JoystickReading joystick[2] = {{32767, 32767, 0}, {32767, 32767, 0}};
};

// A room of 200 x 200 at speed 30 with no views; instances built by the test.
class StepWorldTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        ASSERT_TRUE(CompiledGame_Load(&FillGame));
        Current() = this;
        Trace().clear();
        Action() = nullptr;
        g_EventContext = EventContext{};
        New_Room = kNewRoomNone;
        StageInput_Set(&input);
        EventStages_Reset();
        CurrentRoom_Reset();
        room.width = 200;
        room.height = 200;
        g_GameOptions.flags = kOptionDefaultFlags;
        g_DrawEventEnabled = true;
        g_WindowResized = false;
        g_AsyncLoad = -1;
        Step_SetCounter(0);
        PendingLists_Clear();
        ActivationList.Reset();
        Run_Room = &room;
    }

    void TearDown() override {
        RequestList_FreeAll();
        Run_Room = nullptr;
        New_Room = kNewRoomNone;
        Action() = nullptr;
        StageInput_Set(nullptr);
        PendingLists_Clear();
        ActivationList.Reset();
        ForgetInstances();
        ObjectLists_Free();
        WorldTest::TearDown();
        CompiledGame_Free();
        DsMap_ResetForTests();
        CurrentRoom_Reset();
        g_GameOptions.flags = kOptionDefaultFlags;
        Sprite_FreeAll();
        Current() = nullptr;
    }

    // The test running now, for handlers that add instances.
    static StepWorldTest*& Current() {
        static StepWorldTest* current = nullptr;
        return current;
    }

    // A handler of the object that runs the unit.
    static void Handle(CObjectType* object, int32_t type, int32_t sub, Unit unit = kUnitLog) {
        eventtrace::HandleWithUnit(object, type, sub, unit);
    }

    // Parents linked, then the per-event lists built (as at game start).
    static void BuildLists() {
        Object_LinkParents();
        ObjectLists_Build();
    }

    // A new instance of the object in the room's active chain (placed by depth)
    // and in the instance map, which owns it (the step deletes what it sweeps).
    CLiveInstance* Place(int32_t id, int32_t objectIndex, float x = 0, float y = 0, float depth = 0) {
        CLiveInstance* instance = Make(id, objectIndex, x, y);
        instance->depth = depth;
        room.active.Insert(instance);
        return instance;
    }

    // A new instance of the object in the instance map and in no chain.
    CLiveInstance* Make(int32_t id, int32_t objectIndex, float x = 0, float y = 0) {
        auto* instance = new CLiveInstance(x, y, id, objectIndex, true);
        InstanceMap_Insert(id, instance);
        instances.push_back(instance);
        return instance;
    }

    // Every instance deleted and the room's chains emptied.
    void ForgetInstances() {
        room = CRoom{};  // the chains only link the instances
        DeleteAllInstances();
        instances.clear();
    }

    // The instances of the active chain by id, first to last.
    std::vector<int32_t> ChainIds() const {
        std::vector<int32_t> ids;
        for (CLiveInstance* i = room.active.first; i != nullptr; i = i->chain_next) ids.push_back(i->id);
        return ids;
    }

    CRoom room;
    ScriptedInput input;
    std::vector<CLiveInstance*> instances;  // as placed; the map owns them
};

}  // namespace steptest
