// Helpers of the instance lifecycle, activation and room transition tests: a
// current room whose instances the room itself makes and owns, objects whose
// handlers log every event they receive (compiled units written here), and
// clean pending lists, id counter and services around each test.
#pragma once

#include "EventTraceTestSupport.h"
#include "WorldTestSupport.h"

#include "code/BuiltinFunctions.h"
#include "code/Code.h"
#include "code/CompiledGame.h"
#include "code/CompiledGameBinding.h"
#include "core/TaggedValue.h"
#include "resources/Sprite.h"
#include "resources/SpriteQueries.h"
#include "support/TestSprites.h"
#include "world/BuiltinVariableServices.h"
#include "world/EventCode.h"
#include "world/EventContext.h"
#include "world/InstanceLifecycle.h"
#include "world/ObjectLists.h"
#include "world/PendingLists.h"
#include "world/Room.h"
#include "world/Step.h"
#include "support/BuiltinCallByName.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace lifecycle {

using eventtrace::TakeTrace;
using eventtrace::Trace;

// The trace's event names, with the game and room events of ev_other named.
inline std::string EventTag(int32_t type, int32_t sub) {
    if (type == ev_other) {
        switch (sub) {
            case 2: return "GameStart";
            case 3: return "GameEnd";
            case 4: return "RoomStart";
            case 5: return "RoomEnd";
            default: break;
        }
    }
    return eventtrace::EventTag(type, sub);
}

// What a handler does after logging, by the event it runs for (null: nothing).
using Reaction = std::function<void(CLiveInstance* self, CLiveInstance* other)>;
inline std::vector<std::pair<std::pair<int32_t, int32_t>, Reaction>>& Reactions() {
    static std::vector<std::pair<std::pair<int32_t, int32_t>, Reaction>> reactions;
    return reactions;
}

inline void React(int32_t type, int32_t sub, Reaction reaction) {
    Reactions().emplace_back(std::make_pair(type, sub), std::move(reaction));
}

// "<self id> <event>"; the Create event of an object other than self's own
// adds "@<object>".
inline void UnitLog(CLiveInstance* self, CLiveInstance* other) {
    eventtrace::LogEvent(self, other, EventTag(g_EventContext.type, g_EventContext.number));
    for (const auto& [event, reaction] : Reactions()) {
        if (event.first == g_EventContext.type && event.second == g_EventContext.number) reaction(self, other);
    }
}

// Instance creation code: "<self id> InstanceCode".
inline void UnitInstanceCode(CLiveInstance* self, CLiveInstance*) {
    Trace().push_back(std::to_string(self->id) + " InstanceCode");
}

// Room creation code: runs with a stand-in instance of id 0.
inline void UnitRoomCode(CLiveInstance* self, CLiveInstance*) {
    Trace().push_back("RoomCode (self " + std::to_string(self->id) + ")");
    for (const auto& [event, reaction] : Reactions()) {
        if (event.first == -1) reaction(self, self);
    }
}

enum Unit : int32_t { kUnitLog, kUnitInstanceCode, kUnitRoomCode, kUnitCount };

inline const ScriptTableEntry kUnits[kUnitCount] = {
    {"fwl_Object_lifecycle_Log", {.event = &UnitLog}},
    {"fwl_Object_lifecycle_InstanceCode", {.event = &UnitInstanceCode}},
    {"fwl_Object_lifecycle_RoomCode", {.event = &UnitRoomCode}},
};

inline void FillGame(CompiledGameInfo* out) {
    out->unitCount = kUnitCount;
    out->unitTable = kUnits;
}

// A sprite of 10 x 10 pixels with its origin at its top left: an instance of
// an object that wears it holds the points of the 10 x 10 square from its
// position.
inline constexpr int32_t kSquareSprite = 9;

inline CObjectType* WearingTheSquare(CObjectType* object) {
    if (!Sprite_Exists(kSquareSprite)) PlaceTestSprite({kSquareSprite, 1, 10, 10});
    object->sprite_index = kSquareSprite;
    return object;
}

inline CTaggedValue Real(double value) { return TaggedValue_Real(value); }

// Calls a registered built-in as game code would, with the registered number
// of arguments; the result starts as undefined.
inline CTaggedValue CallBuiltin(const char* name, CLiveInstance* self, CLiveInstance* other,
                                std::vector<CTaggedValue> args = {}) {
    CTaggedValue result = TaggedValue_Undefined();
    const CBuiltinFunction* function = CallBuiltinByName(name, std::span<CTaggedValue>(args), result, self, other);
    if (function != nullptr) {
        EXPECT_EQ(function->argCount, static_cast<int32_t>(args.size())) << name;
    }
    for (CTaggedValue& arg : args) TaggedValue_Release(&arg);
    return result;
}

class LifecycleTest : public WorldTest {
protected:
    static constexpr int32_t kLastContainerId = 100000;

    void SetUp() override {
        WorldTest::SetUp();
        ASSERT_TRUE(CompiledGame_Load(&FillGame));
        g_InstanceSlotCount = 2;
        Trace().clear();
        Reactions().clear();
        g_EventContext = EventContext{};
        New_Room = kNewRoomNone;
        ClearPendingLists();
        g_LastInstanceId = kLastContainerId;
        room = new CRoomData();
        Run_Room = room;
    }

    void TearDown() override {
        Run_Room = nullptr;
        if (room != nullptr) {
            room->Free();
            delete room;
        }
        ClearPendingLists();
        DeleteAllInstances();
        ObjectLists_Free();
        WorldTest::TearDown();
        g_InstanceSlotCount = 0;
        CompiledGame_Free();
        Sprite_FreeAll();
        Reactions().clear();
        New_Room = kNewRoomNone;
    }

    static void ClearPendingLists() {
        ObjectChangeList.Reset();
        DepthChangeList.Reset();
        ActivationList.Reset();
    }

    // A handler of the object that logs (the unit runs compiled).
    static void Handle(CObjectType* object, int32_t type, int32_t sub, Unit unit = kUnitLog) {
        eventtrace::HandleWithUnit(object, type, sub, unit);
    }

    // An object with logging Create and Destroy handlers.
    static CObjectType* LoggingObject(int32_t index, int32_t parent = -1, int32_t depth = 0) {
        CObjectType* object = AddObject(index, parent);
        object->depth = depth;
        Handle(object, ev_create, 0);
        Handle(object, ev_destroy, 0);
        return object;
    }

    static std::vector<int32_t> Ids(const InstanceChain& chain) {
        std::vector<int32_t> ids;
        for (const CLiveInstance* i = chain.first; i != nullptr; i = i->chain_next) ids.push_back(i->id);
        return ids;
    }

    static std::vector<int32_t> Ids(const SLinkedList<CLiveInstance>& list) {
        std::vector<int32_t> ids;
        for (const auto* node = list.First(); node != nullptr; node = node->next) ids.push_back(node->item->id);
        return ids;
    }

    static std::vector<int32_t> Ids(const PendingList& list) {
        std::vector<int32_t> ids;
        for (int32_t i = 0; i < list.Count(); ++i) ids.push_back(list.Get(i)->id);
        return ids;
    }

    static bool ContainsInChain(const InstanceChain& chain, const CLiveInstance* instance) {
        for (const CLiveInstance* i = chain.first; i != nullptr; i = i->chain_next) {
            if (i == instance) return true;
        }
        return false;
    }

    CRoomData* room = nullptr;
};

}  // namespace lifecycle
