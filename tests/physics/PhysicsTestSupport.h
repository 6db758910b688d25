// A room with a physics world for the physics tests: the built-ins
// registered, instances made in the room, fixtures bound through the
// built-ins, and the Collision events the world raises recorded.
#pragma once

#include "world/WorldTestSupport.h"

#include "code/BuiltinFunctions.h"
#include "code/EventNumbers.h"
#include "physics/PhysicsFixture.h"
#include "physics/PhysicsJoints.h"
#include "physics/PhysicsServices.h"
#include "physics/PhysicsWorld.h"
#include "support/BuiltinCallByName.h"
#include "world/ObjectLists.h"
#include "world/PhysicsFunctions.h"
#include "world/PhysicsLink.h"

#include <utility>
#include <vector>

struct RaisedCollision {
    CLiveInstance* self;
    CLiveInstance* other;
    int32_t otherObject;
    int32_t points;  // phy_collision_points of self during the event
};

inline std::vector<RaisedCollision>* g_raised = nullptr;

class PhysicsRoomTest : public WorldTest {
protected:
    static constexpr float kScale = 0.1f;  // metres per pixel
    static constexpr int32_t kSpeed = 60;

    void SetUp() override {
        WorldTest::SetUp();
        Code_Function_FreeTable();
        RegisterPhysicsFunctions();
        room.speed = kSpeed;
        room.physicsWorld = PhysicsLink_CreateWorld(kScale, kSpeed, 0, 10);
        savedRoom = std::exchange(Run_Room, &room);
        // Instance ids start where game code tells them from object indices.
        savedLastId = std::exchange(g_LastInstanceId, 100000);
        savedServices = g_PhysicsInstanceServices;
        g_raised = &raised;
        g_PhysicsInstanceServices.performCollision = [](CLiveInstance* self, CLiveInstance* other, int32_t object) {
            const CRoomPhysicsWorld* world = Run_Room->physicsWorld;
            g_raised->push_back({self, other, object, world->GetContactPointCount(self)});
        };
    }
    void TearDown() override {
        room.ClearActiveInstances();
        g_PhysicsInstanceServices = savedServices;
        g_raised = nullptr;
        Run_Room = savedRoom;
        g_LastInstanceId = savedLastId;
        Code_Function_FreeTable();
        ObjectLists_Free();
        PhysicsFixture_Clear();
        JointRegistry_Reset();
        WorldTest::TearDown();
    }

    CRoomPhysicsWorld& World() { return *room.physicsWorld; }

    static double Call(const char* name, std::initializer_list<CallArg> arguments, CLiveInstance* self = nullptr,
                       CLiveInstance* other = nullptr) {
        std::vector<CTaggedValue> args;
        for (const CallArg& argument : arguments) {
            CTaggedValue value = TaggedValue_Undefined();
            TaggedValue_Copy(&value, &argument.value());
            args.push_back(value);
        }
        CTaggedValue result = TaggedValue_Real(-12345);
        CallBuiltinByName(name, std::span<CTaggedValue>(args), result, self, other);
        for (CTaggedValue& value : args) TaggedValue_Release(&value);
        return result.real;
    }

    // A box fixture template of the given half size in pixels.
    static int32_t BoxFixture(float halfWidth, float halfHeight, float density, bool sensor = false) {
        const int32_t id = static_cast<int32_t>(Call("physics_fixture_create", {}));
        Call("physics_fixture_set_box_shape", {id, halfWidth, halfHeight});
        Call("physics_fixture_set_density", {id, density});
        if (sensor) Call("physics_fixture_set_sensor", {id, 1});
        return id;
    }

    // An instance of the room at (x, y) with one fixture of the template.
    CLiveInstance* Bound(int32_t objectIndex, float x, float y, int32_t fixture) {
        CLiveInstance* instance = room.CreateInstance(x, y, objectIndex);
        EXPECT_GE(Call("physics_fixture_bind", {fixture, instance->id}), 0);
        return instance;
    }

    // Object `a` has a Collision event for object `b`.
    static void Collides(CObjectType* a, int32_t b) { GiveHandler(a, ev_collision, b); }

    // Frames of the room's physics step.
    void Frames(int32_t count) {
        for (int32_t i = 0; i < count; ++i) PhysicsLink_UpdateWorld(room.speed, false);
    }

    CRoomData room;
    std::vector<RaisedCollision> raised;
    FatalErrorWatch errors;

private:
    CRoomData* savedRoom = nullptr;
    int32_t savedLastId = 0;
    PhysicsInstanceServices savedServices;
};
