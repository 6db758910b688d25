// A room with a physics world in the world's own step: instances of physics
// objects get bodies when they are made, the motion stage steps the world in
// place of ordinary motion, and contacts run the objects' Collision handlers.
#include "LifecycleTestSupport.h"

#include "physics/PhysicsWorld.h"
#include "support/TestSprites.h"
#include "world/PhysicsLink.h"

using namespace lifecycle;

namespace {

constexpr int32_t kBall = 0, kFloor = 1, kGhost = 2;
constexpr int32_t kSprite = 3;
constexpr float kScale = 0.1f;

class PhysicsStepTest : public LifecycleTest {
protected:
    void SetUp() override {
        LifecycleTest::SetUp();
        PlaceTestSprites({{kSprite, 1}});
        PhysicsObject(kBall, 1.0f, 5);
        PhysicsObject(kFloor, 0.0f, 40);
        PhysicsObject(kGhost, 1.0f, 5);
        Handle(Object_FindByIndex(kFloor), ev_collision, kBall);
        ObjectLists_Build();
        room->speed = 60;
        room->physics = 1;
        room->physicsWorld = PhysicsLink_CreateWorld(kScale, 60, 0, 10);
    }

    // A box object of the given half size (pixels) and density.
    static void PhysicsObject(int32_t index, float density, float half) {
        CObjectType* object = LoggingObject(index);
        object->sprite_index = kSprite;
        object->uses_physics = 1;
        object->shape_kind = 1;
        object->density = density;
        object->friction = 0.2f;
        object->awake = 1;
        const CPhysicsPoint corners[4] = {{-half, -half}, {half, -half}, {half, half}, {-half, half}};
        object->point_count = 4;
        object->points = static_cast<CPhysicsPoint*>(MM_ALLOC(uint32_t{sizeof corners}, false));
        std::copy(std::begin(corners), std::end(corners), object->points);
    }

    CLiveInstance* Place(int32_t object, float x, float y) {
        CLiveInstance* instance = room->CreateInstance(x, y, object);
        instance->CreatePhysicsBody(room);
        return instance;
    }
};

TEST_F(PhysicsStepTest, MotionStageStepsTheWorldAndContactsRunCollisionHandlers) {
    CLiveInstance* floor = Place(kFloor, 100, 150);
    CLiveInstance* ball = Place(kBall, 100, 100);
    CLiveInstance* ghost = Place(kGhost, 200, 100);
    ASSERT_NE(ball->physics_body, nullptr);
    ASSERT_NE(floor->physics_body, nullptr);
    Trace().clear();
    for (int32_t frame = 0; frame < 60; ++frame) EXPECT_TRUE(HandleInstanceMovement(false));
    // The ball fell onto the floor (top at 110) and rests there.
    EXPECT_NEAR(ball->y, 105, 0.5);
    EXPECT_NEAR(floor->y, 150, 1e-4);
    // The ghost's object has no Collision event with anything: it touches nothing.
    EXPECT_GT(ghost->y, 100 + 0.5f * 10 / kScale * 0.9f);
    const std::string expected = std::to_string(floor->id) + " Collision0 (other " + std::to_string(ball->id) + ")";
    const std::vector<std::string> trace = TakeTrace();
    EXPECT_NE(std::find(trace.begin(), trace.end(), expected), trace.end());
    // The ball's object has no handler: only the floor's runs.
    for (const std::string& line : trace) EXPECT_EQ(line.rfind(std::to_string(floor->id) + " ", 0), 0u) << line;
}

TEST_F(PhysicsStepTest, DestroyedInstanceTakesItsBodyOutOfTheWorld) {
    CLiveInstance* ball = Place(kBall, 100, 100);
    EXPECT_EQ(room->physicsWorld->world->GetBodyCount(), 1);
    room->ClearActiveInstances();
    (void)ball;
    EXPECT_EQ(room->physicsWorld->world->GetBodyCount(), 0);
}

}  // namespace
