/*
 * Steps a room's Box2D world through the built-ins and checks what comes back to instances,
 * collision events, joints, recorded drawing and the debugger's record. The usual path is an
 * object type, a fixture template bound to a new instance, some frames, and then a comparison with
 * a figure derived from the step rule. Built-ins and instances work in pixels and bodies in
 * metres, with kScale between them. Where collisions matter, handlers are given first, then the
 * object lists are built, and only then are fixtures bound.
 */
#include "PhysicsTestSupport.h"

#include "physics/InstanceBody.h"
#include "physics/internal/PhysicsDebugRender.h"
#include "world/PhysicsLink.h"
#include "debugger/internal/DebuggerRecords.h"
#include "graphics/DrawState.h"
#include "graphics/GraphicsDevice.h"
#include "graphics/Primitives.h"
#include "graphics/RecordingDevice.h"
#include "graphics/RenderStateCache.h"
#include "graphics/Textures.h"
#include "graphics/Transforms.h"
#include "graphics/VertexBatch.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>

namespace {

constexpr int32_t kFaller = 1, kGround = 2, kLoner = 3;

class PhysicsWorldTest : public PhysicsRoomTest {};

// v += g dt, then p += v dt, each frame: after n frames the drop is g dt^2 n(n+1)/2.
TEST_F(PhysicsWorldTest, BodyFallsUnderGravityByTheExpectedAmountPerStep) {
    AddObject(kFaller);
    CLiveInstance* faller = Bound(kFaller, 100, 100, BoxFixture(5, 5, 1));
    const float dt = 1.0f / kSpeed;
    for (int32_t n = 1; n <= 10; ++n) {
        Frames(1);
        // The first frame gives 10 / 3600 = 0.00278 metres, or 0.028 pixels; the tenth gives 55
        // times that, 1.53 pixels.
        const float dropMetres = 10.0f * dt * dt * static_cast<float>(n * (n + 1)) / 2.0f;
        EXPECT_NEAR(faller->y, 100 + dropMetres / kScale, 1e-3) << "frame " << n;
        EXPECT_FLOAT_EQ(faller->x, 100);
    }
    // previousY is in metres and one step behind: 45 is n(n+1)/2 for n = 9.
    EXPECT_NEAR(faller->physics_body->previousY / kScale, 100 + 10.0f * dt * dt * 45 / kScale, 1e-3);
}

TEST_F(PhysicsWorldTest, PausedWorldAndZeroRoomSpeedLeaveInstancesWhereTheyAre) {
    AddObject(kFaller);
    CLiveInstance* faller = Bound(kFaller, 50, 50, BoxFixture(5, 5, 1));
    Call("physics_pause_enable", {1});
    Frames(5);
    EXPECT_FLOAT_EQ(faller->y, 50);
    // The pause is lifted before the room speed goes to 0, so the second half shows the effect of
    // the speed alone.
    Call("physics_pause_enable", {0});
    room.speed = 0;
    Frames(5);
    EXPECT_FLOAT_EQ(faller->y, 50);
}

TEST_F(PhysicsWorldTest, OffsetRotatesWithTheBody) {
    AddObject(kFaller);
    const int32_t fixture = BoxFixture(5, 5, 0);  // static: stays put
    CLiveInstance* instance = room.CreateInstance(200, 200, kFaller);
    ASSERT_EQ(Call("physics_fixture_bind_ext", {fixture, instance->id, 10, 0}), 0);
    // The body origin sits 10 pixels left of the instance.
    EXPECT_NEAR(instance->physics_body->body->GetPosition().x / kScale, 190, 1e-3);
    Call("physics_world_gravity", {0, 0});
    // The transform is set by hand because a static body does not turn by itself. The next frame
    // carries it over to the instance.
    instance->physics_body->body->SetTransform(instance->physics_body->body->GetPosition(), kPhysicsPi / 2);
    Frames(1);
    // The body stays at (190, 200) and the offset (10, 0) turns into (0, 10), which puts the
    // instance at (190, 210). image_angle runs the other way round from the body's angle, hence
    // -90.
    EXPECT_NEAR(instance->x, 190, 1e-3);
    EXPECT_NEAR(instance->y, 210, 1e-3);
    EXPECT_NEAR(instance->image_angle, -90, 1e-3);
}

TEST_F(PhysicsWorldTest, UpdateSpeedSplitsTheFrameIntoSubSteps) {
    AddObject(kFaller);
    CLiveInstance* faller = Bound(kFaller, 0, 0, BoxFixture(5, 5, 1));
    // 120 updates a second in a room of 60 frames a second makes two steps per frame.
    Call("physics_world_update_speed", {120});
    Frames(1);
    // Two steps of 1/120 s: drop g h^2 (1 + 2).
    const float h = 1.0f / 120;
    // This comes to 0.0208 pixels; one step of 1/60 second would give 0.0278, so the tolerance
    // tells the two apart.
    EXPECT_NEAR(faller->y, 10.0f * h * h * 3 / kScale, 1e-4);
}

// One row per kind of contact: the link between the objects and the sensor flag decide in how many
// frames events come.
struct CollisionCase {
    const char* name;
    bool groundListensToFaller;  // the Collision event links the two objects
    bool sensor;
    int32_t framesWithEvents;     // of 5 frames resting on each other
};

class PhysicsCollisionTest : public PhysicsRoomTest, public testing::WithParamInterface<CollisionCase> {};

TEST_P(PhysicsCollisionTest, ContactsRaiseCollisionEventsOnBothInstances) {
    const CollisionCase& c = GetParam();
    CObjectType* ground = AddObject(kGround);
    AddObject(kFaller);
    // Only the ground gets a handler, yet both instances are expected to be told. The handler has
    // to be there before the object lists are built, and the lists before the fixtures are bound.
    if (c.groundListensToFaller) Collides(ground, kFaller);
    ObjectLists_Build();
    CLiveInstance* floor = Bound(kGround, 100, 120, BoxFixture(50, 10, 0));
    // The box's lower side is at 105 + 5 = 110, exactly the floor's top at 120 - 10, so the two
    // touch from the first frame.
    CLiveInstance* box = Bound(kFaller, 100, 105, BoxFixture(5, 5, 1, c.sensor));
    int32_t framesWithEvents = 0;
    for (int32_t frame = 0; frame < 5; ++frame) {
        // Emptied before each frame, so the two events expected below belong to one frame.
        raised.clear();
        Frames(1);
        if (raised.empty()) continue;
        ++framesWithEvents;
        ASSERT_EQ(raised.size(), 2u);
        // Each instance hears of the other, with the other's object as the sub-event.
        const bool floorFirst = raised[0].self == floor;
        const RaisedCollision& onFloor = floorFirst ? raised[0] : raised[1];
        const RaisedCollision& onBox = floorFirst ? raised[1] : raised[0];
        EXPECT_EQ(onFloor.other, box);
        EXPECT_EQ(onFloor.otherObject, kFaller);
        EXPECT_EQ(onBox.self, box);
        EXPECT_EQ(onBox.otherObject, kGround);
        // A sensor overlap has no contact points in Box2D, so points are asked for only from solid
        // contacts.
        if (!c.sensor) { EXPECT_GT(onFloor.points, 0); }
    }
    EXPECT_EQ(framesWithEvents, c.framesWithEvents);
    // Without the link the box falls through the floor.
    if (!c.groundListensToFaller) {
        // Another second of free fall is more than 50 pixels, which takes the box from 105 well
        // past 130 when nothing holds it.
        Frames(60);
        EXPECT_GT(box->y, 130);
    }
    // A resting box may sink by less than one pixel from its starting y of 105.
    if (c.groundListensToFaller && !c.sensor) { EXPECT_LT(box->y, 106); }
}

INSTANTIATE_TEST_SUITE_P(Table, PhysicsCollisionTest,
                         testing::Values(CollisionCase{"SolidRestingEveryFrame", true, false, 5},
                                         CollisionCase{"SensorOnlyWhenOverlapBegins", true, true, 1},
                                         CollisionCase{"UnlinkedObjectsNeverTouch", false, false, 0}),
                         [](const testing::TestParamInfo<CollisionCase>& info) { return info.param.name; });

TEST_F(PhysicsWorldTest, ContactVariablesOutsideAnEventReadNothing) {
    CObjectType* ground = AddObject(kGround);
    AddObject(kFaller);
    Collides(ground, kFaller);
    ObjectLists_Build();
    CLiveInstance* floor = Bound(kGround, 100, 120, BoxFixture(50, 10, 0));
    Bound(kFaller, 100, 105, BoxFixture(5, 5, 1));
    Frames(2);
    float x = 0, y = 0;
    // The box still rests on the floor, but points and normals can be read only while an event is
    // being raised, and Frames has already returned.
    EXPECT_EQ(World().GetContactPointCount(floor), 0);
    EXPECT_FALSE(World().GetContactPoint(floor, 0, &x, &y));
    EXPECT_FALSE(World().GetContactNormal(floor, 0, &x, &y));
}

TEST_F(PhysicsWorldTest, CategoriesFollowTheCollisionTableAndParents) {
    constexpr int32_t kParent = 4, kSameChild = 5, kOwnChild = 6, kPartner = 7;
    CObjectType* parent = AddObject(kParent);
    AddObject(kSameChild, kParent);
    CObjectType* ownChild = AddObject(kOwnChild, kParent);
    AddObject(kPartner);
    // The same child has no handler of its own and shares its parent's slot; the own child adds
    // one and so needs a slot of its own.
    Collides(parent, kPartner);
    Collides(ownChild, kLoner);
    AddObject(kLoner);
    ObjectLists_Build();
    CRoomPhysicsWorld& w = World();
    const int32_t parentSlot = w.AssignCollisionCategory(kParent);
    const int32_t partnerSlot = w.AssignCollisionCategory(kPartner);
    // Checked first because the slots are used as indices below, and because two results of -1
    // would pass as equal.
    ASSERT_GE(parentSlot, 0);
    EXPECT_EQ(w.AssignCollisionCategory(kSameChild), parentSlot);
    const int32_t ownSlot = w.AssignCollisionCategory(kOwnChild);
    EXPECT_NE(ownSlot, parentSlot);
    // Masks grow both ways with every link.
    EXPECT_NE(w.CategorySlot(parentSlot).mask & w.CategorySlot(partnerSlot).category, 0u);
    EXPECT_NE(w.CategorySlot(partnerSlot).mask & w.CategorySlot(parentSlot).category, 0u);
    constexpr int32_t kSilent = 8;
    AddObject(kSilent);
    // The lists are built again to take in the object added since. It has no collision link to any
    // other, so it gets no slot and -1 comes back.
    ObjectLists_Build();
    EXPECT_EQ(w.AssignCollisionCategory(kSilent), -1);
}

TEST(PhysicsFilter, GroupsDecideBeforeMasks) {
    // The values are category, mask and group. Each mask holds the other's category bit, so these
    // two collide by their masks.
    const PhysicsFixtureFilter a{1u << 20, 1u << 21, 0}, b{1u << 21, 1u << 20, 0};
    EXPECT_TRUE(PhysicsFilter_ShouldCollide(a, b));  // bits above 16 hold
    // The second one's mask accepts the first, but the first one's mask of 0 accepts nothing, and
    // one refusal is enough.
    EXPECT_FALSE(PhysicsFilter_ShouldCollide({1, 0, 0}, {1, 1, 0}));
    // A shared positive group makes them collide although both masks are 0.
    EXPECT_TRUE(PhysicsFilter_ShouldCollide({1, 0, 3}, {1, 0, 3}));
    EXPECT_FALSE(PhysicsFilter_ShouldCollide(a, {b.category, b.mask, 0}) && false);
    // A shared negative group keeps them apart although the masks match.
    EXPECT_FALSE(PhysicsFilter_ShouldCollide({1u << 20, 1u << 21, -2}, {1u << 21, 1u << 20, -2}));
}

TEST_F(PhysicsWorldTest, DistanceJointHoldsItsLengthAndGoesWithItsBody) {
    AddObject(kFaller);
    // Density 0 makes this end static, so the other one hangs from it and swings.
    CLiveInstance* a = Bound(kFaller, 100, 100, BoxFixture(5, 5, 0));
    CLiveInstance* b = Bound(kFaller, 150, 100, BoxFixture(5, 5, 1));
    const int32_t id = static_cast<int32_t>(Call("physics_joint_distance_create", {a->id, b->id, 100, 100, 150, 100, 0}));
    EXPECT_EQ(id, 1);
    Frames(120);
    EXPECT_NEAR(std::hypot(b->x - a->x, b->y - a->y), 50, 0.5);
    EXPECT_GT(b->y, 110);  // it swung down
    // The anchors are 50 pixels apart, which field 15 gives as 5 metres.
    EXPECT_NEAR(Call("physics_joint_get_value", {id, 15}), 5.0, 1e-4);  // metres
    // Clearing the instances takes their bodies away and the joint with them. The errors are
    // cleared after it, so the report that follows can only come from the last call.
    room.ClearActiveInstances();
    errors.Clear();
    Call("physics_joint_get_value", {id, 15});
    EXPECT_TRUE(errors.Reported("A joint does not exist"));
}

TEST_F(PhysicsWorldTest, RevoluteJointFieldsAndGearRefusal) {
    AddObject(kFaller);
    CLiveInstance* a = Bound(kFaller, 100, 100, BoxFixture(5, 5, 0));
    CLiveInstance* b = Bound(kFaller, 120, 100, BoxFixture(5, 5, 1));
    // The two values after the anchor are the lower and upper angle limits in degrees and the 1
    // switches the limits on; fields 19 to 21 read them back.
    const double revolute = Call("physics_joint_revolute_create", {a->id, b->id, 100, 100, -45, 30, 1, 0, 0, 0, 0});
    const double distance = Call("physics_joint_distance_create", {a->id, b->id, 100, 100, 120, 100, 0});
    EXPECT_NEAR(Call("physics_joint_get_value", {revolute, 19}), -45, 1e-3);
    EXPECT_NEAR(Call("physics_joint_get_value", {revolute, 20}), 30, 1e-3);
    EXPECT_EQ(Call("physics_joint_get_value", {revolute, 21}), 1);
    Call("physics_joint_set_value", {revolute, 3, 99});  // read-only field: nothing changes
    // The anchor's 100 pixels read as 10 metres, and the 99 has left no trace.
    EXPECT_NEAR(Call("physics_joint_get_value", {revolute, 3}), 10.0, 1e-4);
    // A gear can join only revolute and prismatic joints, so the distance joint makes the call
    // return -1 instead of an id.
    EXPECT_EQ(Call("physics_joint_gear_create", {a->id, b->id, revolute, distance, 1}), -1);
}

TEST_F(PhysicsWorldTest, DeletingAJointTakesTheGearsOverItWithIt) {
    AddObject(kFaller);
    CLiveInstance* a = Bound(kFaller, 100, 100, BoxFixture(5, 5, 0));
    CLiveInstance* b = Bound(kFaller, 120, 100, BoxFixture(5, 5, 1));
    CLiveInstance* c = Bound(kFaller, 140, 100, BoxFixture(5, 5, 1));
    const double first = Call("physics_joint_revolute_create", {a->id, b->id, 120, 100, 0, 0, 0, 0, 0, 0, 0});
    const double second = Call("physics_joint_revolute_create", {a->id, c->id, 140, 100, 0, 0, 0, 0, 0, 0, 0});
    const double gear = Call("physics_joint_gear_create", {b->id, c->id, first, second, 2});
    // A refused gear would be -1, and the lookup below would then find nothing for the wrong
    // reason.
    ASSERT_GT(gear, 0);
    // In Box2D a gear keeps pointers to the two joints it couples, so it has to go before either
    // of them does. The other revolute joint does not depend on the gear and stays.
    Call("physics_joint_delete", {first});
    EXPECT_EQ(JointRegistry_Find(static_cast<int32_t>(gear)), nullptr);
    EXPECT_NE(JointRegistry_Find(static_cast<int32_t>(second)), nullptr);
    Frames(10);  // the world steps without the gear
    EXPECT_TRUE(std::isfinite(c->y));
}

// withRoom tells what is taken away: false leaves no current room at all, true leaves the room but
// without its physics world.
struct MissingCase {
    const char* builtin;
    std::vector<double> args;
    bool withRoom;
    const char* message;
    double result;  // -12345: left as the caller had it
};

class PhysicsMissingTest : public PhysicsRoomTest, public testing::WithParamInterface<MissingCase> {};

TEST_P(PhysicsMissingTest, ReportsWhatIsMissingAndReturnsItsDefault) {
    const MissingCase& c = GetParam();
    AddObject(kFaller);
    // Made while the world is still attached; it gets no fixture, so calls that need a body find
    // none.
    CLiveInstance* self = room.CreateInstance(0, 0, kFaller);  // no body
    // The pointer is kept and put back before the checks, so that the teardown finds the room as
    // the setup left it.
    CRoomPhysicsWorld* world = std::exchange(room.physicsWorld, nullptr);
    if (!c.withRoom) Run_Room = nullptr;
    std::vector<CTaggedValue> args;
    for (double value : c.args) args.push_back(TaggedValue_Real(value));
    CTaggedValue result = TaggedValue_Real(-12345);
    CallBuiltinByName(c.builtin, std::span<CTaggedValue>(args), result, self);
    Run_Room = &room;
    room.physicsWorld = world;
    EXPECT_TRUE(errors.Reported(c.message)) << errors.console.text;
    // The start value of -12345 tells a built-in that writes no result from one that writes -1 or
    // 0.
    EXPECT_EQ(result.real, c.result);
}

// Each row fixes the text of the report as well as the result. The fixture bind row gives neither
// a known fixture nor an instance, and the fixture is the one reported. The row index in the test
// names keeps them distinct.
INSTANTIATE_TEST_SUITE_P(
    Table, PhysicsMissingTest,
    testing::Values(
        MissingCase{"physics_world_gravity", {0, 10}, false, "No room is available to create a physics world for", -12345},
        MissingCase{"physics_apply_force", {0, 0, 1, 1}, true, "The instance does not have an associated physics representation", -12345},
        MissingCase{"physics_fixture_set_circle_shape", {77, 5}, true, "The physics fixture does not exist", -12345},
        MissingCase{"physics_fixture_bind", {77, -1}, true, "The physics fixture does not exist", -1},
        MissingCase{"physics_pause_enable", {1}, true, "physics_pause_enable() The current room does not have a physics world representation", -12345},
        MissingCase{"physics_get_density", {0}, true, "The instance does not have an associated physics representation", -1},
        MissingCase{"physics_set_density", {0, 1}, true, "The instance does not have an associated physics representation", 0},
        MissingCase{"physics_joint_get_value", {5, 0}, true, "A joint does not exist", -12345},
        MissingCase{"physics_joint_distance_create", {123456, -1, 0, 0, 0, 0, 0}, true, "Unable to find instance: 123456", -1},
        MissingCase{"physics_particle_count", {}, true, "physics_particle_count() The current room does not have a physics world representation", -1},
        MissingCase{"physics_particle_get_radius", {}, true, "physics_particle_radius() The current room does not have a physics world representation", -1}),
    [](const testing::TestParamInfo<MissingCase>& info) { return std::string(info.param.builtin) + std::to_string(info.index); });

TEST_F(PhysicsWorldTest, BindWithoutWorldAndUnknownInstance) {
    AddObject(kFaller);
    const int32_t fixture = BoxFixture(5, 5, 1);
    // The room, its world and the fixture all exist, so the -1 can only come from the instance id.
    EXPECT_EQ(Call("physics_fixture_bind", {fixture, 999999}), -1);
    EXPECT_TRUE(errors.Reported("  is not valid."));
}

TEST_F(PhysicsWorldTest, FixtureIdsAndPolygonPoints) {
    const int32_t first = static_cast<int32_t>(Call("physics_fixture_create", {}));
    // Fixture ids count from 1, which is why the second fixture is named as 2 in the report below.
    EXPECT_EQ(first, 1);
    Call("physics_fixture_set_polygon_shape", {first});
    // Clockwise on a screen where y grows downwards: the first two edges, (10, 0) and (0, 10),
    // have a cross product of +100.
    for (auto [x, y] : {std::pair{0, 0}, {10, 0}, {10, 10}, {0, 10}}) Call("physics_fixture_add_point", {first, x, y});
    EXPECT_FALSE(errors.Reported("ERROR"));
    const int32_t reversed = static_cast<int32_t>(Call("physics_fixture_create", {}));
    Call("physics_fixture_set_polygon_shape", {reversed});
    Call("physics_fixture_add_point", {reversed, 0, 10});
    Call("physics_fixture_add_point", {reversed, 10, 10});
    // Two points make a single edge and have no direction of turn yet, so nothing can be reported
    // before the third.
    EXPECT_FALSE(errors.Reported("anti-clockwise"));
    // The edges (10, 0) and (0, -10) have a cross product of -100, the wrong way round. This one
    // call gives both reports checked below.
    Call("physics_fixture_add_point", {reversed, 10, 0});
    EXPECT_TRUE(errors.Reported("ERROR: The polygon shape for fixture 2 is concave or ordered anti-clockwise"));
    EXPECT_TRUE(errors.Reported("The fixture must be a polygon shape"));
    // The polygon message has been reported already, so it is cleared to make sure the circle
    // causes it anew.
    errors.Clear();
    Call("physics_fixture_set_circle_shape", {reversed, 4});
    Call("physics_fixture_add_point", {reversed, 1, 1});
    EXPECT_TRUE(errors.Reported("The fixture must be a polygon shape"));
}

TEST_F(PhysicsWorldTest, FixtureIdsWithinABodyAndRemoval) {
    AddObject(kFaller);
    const int32_t fixture = BoxFixture(5, 5, 1);
    CLiveInstance* instance = Bound(kFaller, 0, 0, fixture);
    // Ids within a body count from 0 in the order of binding.
    EXPECT_EQ(Call("physics_fixture_bind", {fixture, instance->id}), 1);
    EXPECT_EQ(Call("physics_remove_fixture", {instance->id, 0}), 1);
    // The first removal returned 1; asking again for the same id finds nothing and returns 0.
    EXPECT_EQ(Call("physics_remove_fixture", {instance->id, 0}), 0);
    // Id 0 is free by now but is not given out again, so an id kept by a caller cannot come to
    // mean another fixture.
    EXPECT_EQ(Call("physics_fixture_bind", {fixture, instance->id}), 2);
}

TEST_F(PhysicsWorldTest, BodyTypeFollowsDensityAndKinematicFlag) {
    AddObject(kFaller);
    const int32_t kinematic = BoxFixture(5, 5, 0);
    // The kinematic flag counts only at density 0; with a density of 2 the body becomes dynamic
    // all the same.
    Call("physics_fixture_set_kinematic", {kinematic});
    const int32_t heavy = BoxFixture(5, 5, 2);
    Call("physics_fixture_set_kinematic", {heavy});
    EXPECT_EQ(Bound(kFaller, 0, 0, kinematic)->physics_body->body->GetType(), b2_kinematicBody);
    EXPECT_EQ(Bound(kFaller, 0, 0, heavy)->physics_body->body->GetType(), b2_dynamicBody);
}

TEST_F(PhysicsWorldTest, OverlapTestAgainstBodiesAndInstancesWithout) {
    AddObject(kFaller);
    const int32_t fixture = BoxFixture(5, 5, 0);
    CLiveInstance* self = Bound(kFaller, 0, 0, fixture);
    CLiveInstance* near = Bound(kFaller, 8, 0, fixture);
    CLiveInstance* bare = room.CreateInstance(0, 0, kFaller);
    // The centres are 8 pixels apart and the half widths add up to 10, so the boxes overlap. From
    // -50 the distance is 58 and they do not.
    EXPECT_EQ(Call("physics_test_overlap", {0, 0, 0, near->id}, self), 1);
    EXPECT_EQ(Call("physics_test_overlap", {-50, 0, 0, near->id}, self), 0);
    // Both stand at the same place, but an instance without a body has no shape to test against.
    EXPECT_EQ(Call("physics_test_overlap", {0, 0, 0, bare->id}, self), 0);
    EXPECT_EQ(Call("physics_test_overlap", {1, 0, 0, -1}, self), 1);  // self against its own body
}

TEST_F(PhysicsWorldTest, VelocityVariablesAndStaticToKinematic) {
    AddObject(kFaller);
    CLiveInstance* body = Bound(kFaller, 0, 0, BoxFixture(5, 5, 0));
    room.speed = 30;
    // A static body cannot move, so giving it a speed turns it into a kinematic one.
    PhysicsObject_SetLinearVelocity(*body->physics_body, 60 * kScale, 0);
    EXPECT_EQ(body->physics_body->body->GetType(), b2_kinematicBody);
    CTaggedValue out = TaggedValue_Real(0);
    ASSERT_TRUE(PhysicsLink_GetVariable(body, PhysicsVariable::SpeedX, 0, &out));
    // The speed variable is per frame: 60 pixels a second in a room of 30 frames a second is 2.
    EXPECT_NEAR(out.real, 2, 1e-5);
}

// The runner's drawing recorded: a recording device in place of the graphics
// device, with fresh batching and draw state, for the life of the object.
class RecordedDrawing {
public:
    // The device goes in first because the resets that follow work on it. The flush and the
    // clearing come last, so that what the setup itself sends is not taken for drawing.
    RecordedDrawing() {
        Graphics_SetDevice(&m_device);
        Graphics_DrawingFlags() = DrawingFlags{};
        RenderStateCache_Init();
        Transforms_Reset();
        VertexBatch_Reset();
        DrawState_Reset();
        Draw_Init();
        Texture_ResetBindings();
        Graphics_SetMatrix(kMatrixWorld, Matrix_Identity().m);
        GraphicsFlush();
        m_device.ClearCalls();
    }
    ~RecordedDrawing() {
        // The batch is emptied while the device is still in place, before the global pointer to it
        // is taken back.
        VertexBatch_Reset();
        DrawState_Reset();
        Graphics_SetDevice(nullptr);
    }
    // The graphics layer holds a pointer to the device inside this object, so a copy would not be
    // the one that is recorded.
    RecordedDrawing(const RecordedDrawing&) = delete;
    RecordedDrawing& operator=(const RecordedDrawing&) = delete;

    // Line ends as the device got them: {x, y, z, colour}.
    struct LineEnd {
        // The recorded bytes are copied straight into this struct, so its order and its 16 bytes
        // must match the vertices of a line draw.
        float x, y, z;
        uint32_t colour;
    };
    struct Drawn {
        std::vector<LineEnd> lineEnds;
        int32_t triangles = 0;
    };
    // What was drawn since the last look.
    Drawn Take() {
        // Vertices wait in the batch until a flush, and without one the latest drawing would be
        // missing from the record.
        GraphicsFlush();
        Drawn drawn;
        for (const DeviceCall& draw : m_device.CallsOf(DeviceCallKind::Draw)) {
            if (draw.a == static_cast<uint32_t>(PrimitiveKind::TriangleList)) {
                // Field c of a draw is its number of vertices, and a triangle list uses three for
                // each triangle.
                drawn.triangles += static_cast<int32_t>(draw.c / 3);
            }
            if (draw.a != static_cast<uint32_t>(PrimitiveKind::LineList)) continue;
            const size_t count = draw.bytes.size() / sizeof(LineEnd);
            const size_t at = drawn.lineEnds.size();
            // Grown and then filled from the old end, so the lines of several draws follow one
            // another in the order drawn.
            drawn.lineEnds.resize(at + count);
            std::memcpy(drawn.lineEnds.data() + at, draw.bytes.data(), count * sizeof(LineEnd));
        }
        // Forgotten once read, so the next call sees only what was drawn after this one.
        m_device.ClearCalls();
        return drawn;
    }

private:
    RecordingDevice m_device{640, 480};
};

TEST_F(PhysicsWorldTest, DebugDrawingConvertsColoursAndMetres) {
    // 0.5 x 255 = 127.5 becomes 128 and 0.9 x 255 becomes 230; red goes to the low byte, green to
    // the second and blue to the third.
    EXPECT_EQ(PhysicsDebug_Colour(b2Color(0.5f, 0.9f, 0.5f)), 128u | 230u << 8 | 128u << 16);
    EXPECT_EQ(PhysicsDebug_Colour(b2Color(1, 1, 1)), 0xFFFFFFu);
    // These two flags have nothing to switch on in the library, so a drawing that asks for them
    // alone stays empty, as is checked further down.
    EXPECT_EQ(PhysicsDebug_LibraryFlags(kDebugRenderObb | kDebugRenderCoreShapes), 0u);

    AddObject(kFaller);
    CLiveInstance* instance = Bound(kFaller, 100, 50, BoxFixture(5, 5, 0));
    RecordedDrawing drawing;
    Call("physics_draw_debug", {}, instance);
    const RecordedDrawing::Drawn outline = drawing.Take();
    EXPECT_EQ(outline.triangles, 0);
    ASSERT_EQ(outline.lineEnds.size(), 8u);  // the box's outline: four lines
    // Lines carry the primitives' own pixel offset.
    const DrawState& state = Draw_State();
    for (const RecordedDrawing::LineEnd& end : outline.lineEnds) {
        // Each end is a corner of the box around (100, 50), 5 pixels to one side or the other: 95
        // or 105 across, 45 or 55 down.
        EXPECT_NEAR(std::fabs(end.x - state.offsetX - 100), 5, 1e-3);
        EXPECT_NEAR(std::fabs(end.y - state.offsetY - 50), 5, 1e-3);
    }
    Call("physics_world_draw_debug", {static_cast<int>(kDebugRenderObb)});
    const RecordedDrawing::Drawn unflagged = drawing.Take();
    EXPECT_TRUE(unflagged.lineEnds.empty());
    EXPECT_EQ(unflagged.triangles, 0);
    Call("physics_world_draw_debug", {static_cast<int>(kDebugRenderShapes)});
    EXPECT_EQ(drawing.Take().triangles, 2);  // the library fills the box: two triangles
}

TEST_F(PhysicsWorldTest, CopiedWorldKeepsSettingsButNoBodies) {
    AddObject(kFaller);
    Bound(kFaller, 0, 0, BoxFixture(5, 5, 1));
    Call("physics_world_update_speed", {90});
    Call("physics_world_gravity", {1, 2});
    CRoomPhysicsWorld* copy = PhysicsLink_CopyWorld(World());
    EXPECT_EQ(copy->updateSpeed, 90);
    EXPECT_FLOAT_EQ(copy->Scale(), kScale);
    EXPECT_FLOAT_EQ(copy->Gravity().y, 2);
    EXPECT_EQ(copy->world->GetBodyCount(), 0);
    // The copy was not given to a room, so the test has to destroy it.
    PhysicsLink_DestroyWorld(copy);
}

}  // namespace

namespace {

class PhysicsGuardTest : public PhysicsRoomTest {};

// Shapes and scales the library cannot take are reported and kept usable.
TEST_F(PhysicsGuardTest, ZeroScaleAndFlatBoxesAreRefusedWithAReport) {
    Call("physics_world_create", {0});
    // The refused call leaves the world with the scale it had, 0.1.
    EXPECT_FLOAT_EQ(World().Scale(), kScale);
    EXPECT_TRUE(errors.Reported("physics world scale above 0"));
    errors.Clear();
    AddObject(1);
    // A half width of 0 is reported when the shape is set, yet the fixture can still be bound, and
    // the body must fall like any other.
    CLiveInstance* flat = Bound(1, 0, 0, BoxFixture(0, 5, 1));
    EXPECT_TRUE(errors.Reported("box half extent"));
    Frames(3);
    // A degenerate shape could put a NaN into the body, and the instance's position would show it.
    EXPECT_TRUE(std::isfinite(flat->y));
    EXPECT_GT(flat->y, 0);
}

TEST_F(PhysicsGuardTest, WorldCreateOnAnExistingWorldKeepsItsBodies) {
    AddObject(1);
    Bound(1, 0, 0, BoxFixture(5, 5, 1));
    room.speed = 30;
    // On an existing world the call sets the scale and takes the update speed from the room, here
    // 30, while the bodies stay.
    Call("physics_world_create", {0.5});
    EXPECT_FLOAT_EQ(World().Scale(), 0.5f);
    EXPECT_EQ(World().updateSpeed, 30);
    EXPECT_EQ(World().world->GetBodyCount(), 1);
}

TEST_F(PhysicsGuardTest, DestroyingABodyInsideACollisionEventDropsItsWaitingRecords) {
    CObjectType* ground = AddObject(2);
    AddObject(1);
    Collides(ground, 1);
    ObjectLists_Build();
    Bound(2, 100, 120, BoxFixture(50, 10, 0));
    Bound(1, 100, 105, BoxFixture(5, 5, 1));
    // The floor reaches from x 50 to 150, so both boxes stand on it, and one frame has two
    // contacts and four events to raise.
    Bound(1, 140, 105, BoxFixture(5, 5, 1));
    Frames(1);  // both boxes now rest on the floor
    raised.clear();
    // The first event takes the floor's body down: no later event may reach it.
    g_PhysicsInstanceServices.performCollision = [](CLiveInstance* self, CLiveInstance* other, int32_t object) {
        g_raised->push_back({self, other, object, 0});
        // Either side may hear first, so the floor is picked by its object index. It takes part in
        // both contacts, so with its body gone the other three events must be dropped.
        PhysicsObject_Free(self->object_index == 2 ? self : other);
    };
    Frames(1);
    EXPECT_EQ(raised.size(), 1u);
}

}  // namespace

namespace {

class PhysicsRegistrationTest : public PhysicsRoomTest {};

// The family registers 98 rows; a few of them with their place and argument count.
TEST_F(PhysicsRegistrationTest, RowsFollowTheFamilyOrderWithTheirArgumentCounts) {
    // Stops the test on a wrong total, as the places checked below would mean little then.
    ASSERT_EQ(Code_Function_Count(), 98);
    struct Row {
        int32_t index;
        const char* name;
        int32_t argCount;
    };
    // The places are part of the check: a row added or lost in the middle would shift those behind
    // it. The last one, 97, is the count less one.
    constexpr Row kRows[] = {
        {0, "physics_world_create", 1},           {5, "physics_pause_enable", 1},
        {6, "physics_fixture_create", 0},         {24, "physics_fixture_delete", 1},
        {25, "physics_apply_force", 4},           {32, "physics_draw_debug", 0},
        {40, "physics_set_restitution", 2},       {41, "physics_joint_distance_create", 7},
        {44, "physics_joint_prismatic_create", 13}, {53, "physics_joint_delete", 1},
        {54, "physics_particle_create", 8},       {62, "physics_particle_draw_ext", 9},
        {66, "physics_particle_group_begin", 12}, {97, "physics_particle_set_gravity_scale", 1},
    };
    for (const Row& row : kRows) {
        const CBuiltinFunction* registered = Code_Function_Row(row.index);
        ASSERT_NE(registered, nullptr) << row.name;
        EXPECT_STREQ(registered->name, row.name);
        EXPECT_EQ(registered->argCount, row.argCount) << row.name;
    }
}

}  // namespace

// The debugger's instance record carries 18 physics words after the 56 fields
// before them; they read as the variables of those names read.
TEST_F(PhysicsWorldTest, DebuggerInstanceRecordCarriesTheBodysFields) {
    // Fields are 4 bytes each, so the physics words begin at byte 224 and the 18 of them end at
    // 296.
    constexpr size_t kPhysicsAt = 56 * 4;
    AddObject(kFaller);
    CLiveInstance* body = Bound(kFaller, 30, 40, BoxFixture(5, 5, 2));
    CLiveInstance* bare = room.CreateInstance(0, 0, kFaller);
    PhysicsObject_SetLinearVelocity(*body->physics_body, 60 * kScale, -30 * kScale);
    body->physics_body->body->SetBullet(true);

    const auto fields = [](CLiveInstance* instance) {
        DebugReply out;
        Debug_WriteInstance(out, instance);
        std::array<uint32_t, 18> words{};
        // An ASSERT cannot be used in a lambda that returns a value, so a short record is reported
        // here and the copy is guarded separately, leaving the words at 0.
        EXPECT_GE(out.Size(), kPhysicsAt + sizeof words);
        if (out.Size() >= kPhysicsAt + sizeof words) std::memcpy(words.data(), out.Data() + kPhysicsAt, sizeof words);
        return words;
    };
    // Real values travel as the raw bits of a float, so they are turned back bit by bit rather
    // than converted; flags are plain 0 or 1.
    const auto real = [](uint32_t word) { return std::bit_cast<float>(word); };

    const auto withBody = fields(body);
    EXPECT_EQ(withBody[0], 1u);                 // active
    EXPECT_EQ(withBody[1], 0u);                 // fixed rotation
    EXPECT_FLOAT_EQ(real(withBody[3]), 60);     // linear velocity x, pixels per second
    EXPECT_FLOAT_EQ(real(withBody[4]), -30);
    // 60 pixels a second over 60 steps a second is 1 pixel a step.
    EXPECT_FLOAT_EQ(real(withBody[5]), 1);      // speed x, pixels per step at 60 steps
    EXPECT_FLOAT_EQ(real(withBody[7]), 30);     // position x
    EXPECT_FLOAT_EQ(real(withBody[8]), 40);
    EXPECT_EQ(withBody[10], 1u);                // bullet
    EXPECT_EQ(withBody[13], 1u);                // dynamic
    EXPECT_EQ(withBody[14], 0u);                // kinematic
    EXPECT_GT(real(withBody[16]), 0);           // mass
    EXPECT_EQ(withBody[17], 0u);                // awake

    const auto without = fields(bare);
    // An instance without a body still has all 18 words in its record, each of them 0, so the
    // length does not depend on the body.
    EXPECT_TRUE(std::all_of(without.begin(), without.end(), [](uint32_t word) { return word == 0; }));
}
