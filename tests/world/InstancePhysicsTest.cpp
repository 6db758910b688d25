/*
 * Checks which body the simulation library ends up with for a room instance, given its object's
 * physics settings and its image scale, and when there is none. A test sets up an object with
 * AddPhysicsObject, lets MakeInstance place an instance in the fixture's room and build its body,
 * then reads the result back through BodyOf. The object's settings must be complete before the
 * instance is made, because the body is built from them at that moment. Body counts taken from the
 * room's world show whether a body was added, replaced or destroyed.
 */
#include "WorldTestSupport.h"

#include "physics/InstanceBody.h"
#include "physics/PhysicsFixture.h"
#include "physics/PhysicsWorld.h"
#include "support/TestSprites.h"
#include "world/InstanceLifecycle.h"
#include "world/PendingLists.h"
#include "world/internal/PhysicsFixtureDef.h"
#include "world/PhysicsLink.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace {

constexpr int32_t kSprite = 4;
constexpr int32_t kMaskOnlySprite = 5;  // a mask index that names a sprite
// Pixel lengths are multiplied by this to get the library's lengths: a radius of 8 pixels becomes
// 0.8 metres at scale one.
constexpr float kMetresPerPixel = 0.1f;


// The body an instance was given in the room's world, read back from the
// simulation library.
struct MadeBody {
    // Null when the instance has no body; the other two pointers are then null as well.
    const CInstanceBody* owned = nullptr;
    b2Body* body = nullptr;
    const b2Fixture* fixture = nullptr;
};

// Follows the instance's link to the library's body and takes the first entry of that body's
// fixture list. Either step can end in null, so a test asserts on the body or the fixture before
// it reads through them.
MadeBody BodyOf(const CLiveInstance* instance) {
    MadeBody made{instance->physics_body};
    if (made.owned == nullptr) return made;
    made.body = made.owned->body;
    made.fixture = made.body != nullptr ? made.body->GetFixtureList() : nullptr;
    return made;
}

// The polygon's points in the world's metres, relative to the body.
std::vector<PhysicsFixturePoint> PolygonPoints(const b2Fixture* fixture) {
    // The cast is unchecked, so the caller must know that the fixture holds a polygon.
    const auto* polygon = static_cast<const b2PolygonShape*>(fixture->GetShape());
    std::vector<PhysicsFixturePoint> points;
    for (int32 i = 0; i < polygon->m_count; ++i) points.push_back({polygon->m_vertices[i].x, polygon->m_vertices[i].y});
    return points;
}

// Compares without regard to order, because the library may start a polygon at a different corner.
// Both lists are taken by value, as b is used up during the search.
bool SamePointSet(std::vector<PhysicsFixturePoint> a, std::vector<PhysicsFixturePoint> b) {
    if (a.size() != b.size()) return false;
    for (const PhysicsFixturePoint& p : a) {
        const auto match = std::find_if(b.begin(), b.end(), [&p](const PhysicsFixturePoint& q) {
            return std::fabs(p.x - q.x) < 1e-5f && std::fabs(p.y - q.y) < 1e-5f;
        });
        if (match == b.end()) return false;
        // Each match is removed, so a point that occurs twice in a needs two partners in b. With
        // equal sizes checked first, no point of b can be left over unnoticed.
        b.erase(match);
    }
    return true;
}

class InstancePhysicsTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        PlaceTestSprites({{kSprite, 1}, {kMaskOnlySprite, 1}});
        // The world has to be in the room before an instance asks for its body; in a room without
        // one, no body is made.
        room.physicsWorld = PhysicsLink_CreateWorld(kMetresPerPixel, 60, 0, 10);
    }
    void TearDown() override {
        // Instances go while the world still exists, because deleting an instance destroys its
        // body in that world.
        room.ClearActiveInstances();
        PhysicsLink_DestroyWorld(room.physicsWorld);
        room.physicsWorld = nullptr;
        PhysicsFixture_Clear();
        // These lists can still hold pointers to the instances deleted above, so they are emptied
        // before the next test runs.
        ObjectChangeList.Reset();
        DepthChangeList.Reset();
        Sprite_FreeAll();
        WorldTest::TearDown();
    }

    // Asks the library rather than the instances, so a body that no instance points to any more is
    // still counted.
    int32_t BodyCount() const { return room.physicsWorld->world->GetBodyCount(); }

    // A physics object with a sprite, every material property distinct.
    static CObjectType* AddPhysicsObject(int32_t index, int32_t shapeKind, std::vector<CPhysicsPoint> points) {
        CObjectType* object = AddObject(index);
        object->SetName("obj_body");
        object->sprite_index = kSprite;
        object->uses_physics = 1;
        object->shape_kind = shapeKind;
        object->density = 0.5f;
        object->restitution = 0.25f;
        object->collision_group = -3;
        object->linear_damping = 0.125f;
        object->angular_damping = 0.75f;
        object->friction = 0.375f;
        object->sensor = 1;
        object->awake = 1;
        object->kinematic = 1;
        object->point_count = static_cast<int32_t>(points.size());
        // The points are copied into memory of the object's own, so the caller's list need not
        // outlive this call. With no points the object keeps a count of zero, which the corrupt
        // shape test relies on.
        if (!points.empty()) {
            object->points = static_cast<CPhysicsPoint*>(
                MM_ALLOC(static_cast<uint32_t>(points.size() * sizeof(CPhysicsPoint)), false));
            std::copy(points.begin(), points.end(), object->points);
        }
        return object;
    }

    // An instance of the room (so the room's teardown deletes it) with its body.
    CLiveInstance* MakeInstance(int32_t objectIndex, float xscale = 1, float yscale = 1) {
        CLiveInstance* instance = room.CreateInstance(10, 20, objectIndex);
        // The scale goes in before the body is built, because the shape's size and offset are
        // computed from it at that point.
        instance->SetImageXScale(xscale);
        instance->SetImageYScale(yscale);
        instance->CreatePhysicsBody(&room);
        return instance;
    }

    CRoomData room;
    FatalErrorWatch errors;
};

// Values of an object's shape_kind. Box and polygon both end up as a polygon fixture in the
// library.
constexpr int32_t kCircle = 0, kBox = 1, kPolygon = 2;

TEST_F(InstancePhysicsTest, CircleTakesCentreOffsetAndScaledRadiusWithTheMaterial) {
    // The first point is the centre and the second carries the radius in its x; the 99 in its y
    // must have no effect. At scale 2 the radius is 8 * 0.1 * 2 = 1.6 metres, and the offset is
    // the centre negated and scaled: -3 * 2 = -6 and 4 * 2 = 8.
    AddPhysicsObject(1, kCircle, {{3, -4}, {8, 99}});
    CLiveInstance* instance = MakeInstance(1, 2, 2);

    ASSERT_EQ(BodyCount(), 1);
    const MadeBody made = BodyOf(instance);
    ASSERT_NE(made.fixture, nullptr);
    EXPECT_EQ(made.owned->world, room.physicsWorld);
    // The body's user data leads back to the instance, so code that starts from a body can find
    // its instance.
    EXPECT_EQ(made.body->GetUserData().pointer, reinterpret_cast<uintptr_t>(instance));
    EXPECT_EQ(made.fixture->GetShape()->GetType(), b2Shape::e_circle);
    EXPECT_FLOAT_EQ(made.fixture->GetShape()->m_radius, 8 * kMetresPerPixel * 2);
    // The offset is in pixels: the world's scale does not enter it.
    EXPECT_FLOAT_EQ(made.owned->offsetX, -6);
    EXPECT_FLOAT_EQ(made.owned->offsetY, 8);
    EXPECT_FLOAT_EQ(made.fixture->GetDensity(), 0.5f);
    EXPECT_FLOAT_EQ(made.fixture->GetRestitution(), 0.25f);
    EXPECT_EQ(made.fixture->GetFilterData().groupIndex, -3);
    EXPECT_FLOAT_EQ(made.body->GetLinearDamping(), 0.125f);
    EXPECT_FLOAT_EQ(made.body->GetAngularDamping(), 0.75f);
    EXPECT_FLOAT_EQ(made.fixture->GetFriction(), 0.375f);
    EXPECT_TRUE(made.fixture->IsSensor());
    EXPECT_TRUE(made.body->IsAwake());
    EXPECT_EQ(made.body->GetType(), b2_dynamicBody);  // a density makes it dynamic, kinematic or not
    EXPECT_FALSE(errors.Reported("ERROR"));
}

// Without a density the kinematic flag chooses between a kinematic and a static body.
TEST_F(InstancePhysicsTest, WithoutADensityTheKinematicFlagChoosesTheBodyType) {
    for (const bool kinematic : {true, false}) {
        SCOPED_TRACE(kinematic);
        CObjectType* object = AddPhysicsObject(kinematic ? 1 : 2, kBox, {{0, 0}, {1, 0}, {1, 1}});
        // Both settings are changed before MakeInstance runs, as the body's type is chosen when
        // the body is built.
        object->density = 0;
        object->kinematic = kinematic ? 1 : 0;
        const MadeBody made = BodyOf(MakeInstance(kinematic ? 1 : 2));
        ASSERT_NE(made.body, nullptr);
        EXPECT_EQ(made.body->GetType(), kinematic ? b2_kinematicBody : b2_staticBody);
    }
}

TEST_F(InstancePhysicsTest, CircleWithUnevenScaleIsReportedAndMadeAtScaleOne) {
    AddPhysicsObject(1, kCircle, {{3, -4}, {8, 0}});
    CLiveInstance* instance = MakeInstance(1, 2, 1.5f);

    EXPECT_TRUE(errors.Reported("Image scale for physics object using circle collision should not vary across axes: "
                                "obj_body\n"));
    EXPECT_FALSE(errors.FatalReported());
    ASSERT_EQ(BodyCount(), 1);
    const MadeBody made = BodyOf(instance);
    ASSERT_NE(made.fixture, nullptr);
    // Scales of 2 and 1.5 give no single radius, so both are dropped: the radius is 8 * 0.1 = 0.8
    // metres and the offset is the plain negated centre, -3 and 4.
    EXPECT_FLOAT_EQ(made.fixture->GetShape()->m_radius, 8 * kMetresPerPixel);
    EXPECT_FLOAT_EQ(made.owned->offsetX, -3);
    EXPECT_FLOAT_EQ(made.owned->offsetY, 4);
}

TEST_F(InstancePhysicsTest, CircleScalesWithinTheToleranceCountAsEven) {
    AddPhysicsObject(1, kCircle, {{0, 0}, {10, 0}});
    // The scales differ by 0.00005 and still count as equal. The expected radius of 10 * 0.1 * 3 =
    // 3 metres is compared to within a few float steps, so it also shows that the x scale is the
    // one used.
    const MadeBody made = BodyOf(MakeInstance(1, 3.0f, 3.00005f));

    EXPECT_FALSE(errors.Reported("should not vary"));
    ASSERT_EQ(BodyCount(), 1);
    ASSERT_NE(made.fixture, nullptr);
    EXPECT_FLOAT_EQ(made.fixture->GetShape()->m_radius, 10 * kMetresPerPixel * 3.0f);
}

TEST_F(InstancePhysicsTest, CircleWithoutTwoPointsIsReportedAndMakesNoBody) {
    for (const auto& points : {std::vector<CPhysicsPoint>{}, std::vector<CPhysicsPoint>{{1, 2}}}) {
        SCOPED_TRACE(points.size());
        // Both passes use object index 1, so the objects are set up anew. The error log is cleared
        // too, or the second pass could succeed on the first one's message.
        Object_FreeAll();
        Object_InitMap();
        errors.Clear();
        AddPhysicsObject(1, kCircle, points);
        CLiveInstance* instance = MakeInstance(1);

        EXPECT_TRUE(errors.Reported("Corrupt shape data for obj_body\n"));
        EXPECT_FALSE(errors.FatalReported());
        EXPECT_EQ(BodyCount(), 0);
        EXPECT_EQ(instance->physics_body, nullptr);
        // The instance goes before the next pass frees the object it was made from.
        room.ClearActiveInstances();
    }
}

// The library keeps a polygon's points in its own order; an image mirrored
// without the points taken backwards would be refused as anti-clockwise.
TEST_F(InstancePhysicsTest, PolygonPointsAreScaledAndReversedForMirroredImages) {
    const std::vector<CPhysicsPoint> shape{{0, 0}, {10, 0}, {10, 5}};
    struct Case {
        int32_t kind;
        float xscale, yscale;
        std::vector<PhysicsFixturePoint> expected;
    };
    // The corner (10, 5) at scale 2, 3 becomes (10 * 0.1 * 2, 5 * 0.1 * 3) = (2, 1.5). Mirroring
    // one axis turns the winding round and mirroring both turns it back, so the expected points
    // are listed backwards only where exactly one scale is negative.
    const std::vector<Case> cases{
        {kBox, 2, 3, {{0, 0}, {2, 0}, {2, 1.5f}}},
        {kPolygon, 1, 1, {{0, 0}, {1, 0}, {1, 0.5f}}},
        {kPolygon, -1, 1, {{-1, 0.5f}, {-1, 0}, {0, 0}}},
        {kBox, 2, -1, {{2, -0.5f}, {2, 0}, {0, 0}}},
        {kPolygon, -1, -2, {{0, 0}, {-1, 0}, {-1, -1}}},
    };
    int32_t index = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(index);
        AddPhysicsObject(index, c.kind, shape);
        const MadeBody made = BodyOf(MakeInstance(index, c.xscale, c.yscale));
        ++index;

        // SamePointSet ignores order, so the absence of this report is what shows that the winding
        // came out right.
        EXPECT_FALSE(errors.Reported("anti-clockwise"));
        ASSERT_NE(made.fixture, nullptr);
        EXPECT_EQ(made.fixture->GetShape()->GetType(), b2Shape::e_polygon);
        EXPECT_EQ(made.owned->offsetX, 0);
        EXPECT_EQ(made.owned->offsetY, 0);
        EXPECT_TRUE(SamePointSet(PolygonPoints(made.fixture), c.expected));
    }
    // Instances of earlier cases stay in the room, so their bodies add up to one per case.
    EXPECT_EQ(BodyCount(), static_cast<int32_t>(cases.size()));
}

TEST_F(InstancePhysicsTest, NoBodyWithoutPhysicsObjectSpriteOrWorld) {
    CObjectType* plain = AddPhysicsObject(1, kBox, {{0, 0}, {1, 0}, {1, 1}});
    plain->uses_physics = 0;
    EXPECT_EQ(MakeInstance(1)->physics_body, nullptr);

    // The mask names a sprite, but only the drawn sprite counts.
    CObjectType* maskOnly = AddPhysicsObject(2, kBox, {{0, 0}, {1, 0}, {1, 1}});
    maskOnly->sprite_index = -1;
    maskOnly->mask_index = kMaskOnlySprite;
    EXPECT_EQ(MakeInstance(2)->physics_body, nullptr);
    EXPECT_EQ(BodyCount(), 0);

    AddPhysicsObject(3, kBox, {{0, 0}, {1, 0}, {1, 1}});
    CLiveInstance* withoutRoom = MakeInstance(3);
    EXPECT_EQ(BodyCount(), 1);
    // A rebuild without a room still removes the old body; it only has nowhere to put a new one.
    withoutRoom->RebuildPhysicsBody(nullptr);
    EXPECT_EQ(withoutRoom->physics_body, nullptr);
    EXPECT_EQ(BodyCount(), 0);

    // The world is set aside, not destroyed, and is put back so that its bodies can be counted and
    // TearDown can destroy it.
    CRoomPhysicsWorld* world = std::exchange(room.physicsWorld, nullptr);
    EXPECT_EQ(MakeInstance(3)->physics_body, nullptr);
    room.physicsWorld = world;
    EXPECT_EQ(BodyCount(), 0);
}

TEST_F(InstancePhysicsTest, DestructorAndRebuildDestroyTheBody) {
    CObjectType* object = AddPhysicsObject(1, kBox, {{0, 0}, {1, 0}, {1, 1}});
    CLiveInstance* instance = MakeInstance(1);
    ASSERT_NE(instance->physics_body, nullptr);
    ASSERT_EQ(BodyCount(), 1);

    instance->RebuildPhysicsBody(&room);
    ASSERT_NE(instance->physics_body, nullptr);
    EXPECT_EQ(BodyCount(), 1);  // the first went, a second came

    // A rebuild reads the object's settings again, so switching physics off here takes the body
    // away and switching it on below brings one back.
    object->uses_physics = 0;
    instance->RebuildPhysicsBody(&room);
    EXPECT_EQ(instance->physics_body, nullptr);
    EXPECT_EQ(BodyCount(), 0);

    object->uses_physics = 1;
    instance->RebuildPhysicsBody(&room);
    EXPECT_EQ(BodyCount(), 1);
    room.DeleteInstance(instance);
    EXPECT_EQ(BodyCount(), 0);
}

TEST_F(InstancePhysicsTest, CreatedAndChangedInstancesGetTheirObjectsBody) {
    AddPhysicsObject(1, kBox, {{0, 0}, {1, 0}, {1, 1}});
    AddPhysicsObject(2, kCircle, {{0, 0}, {4, 0}});
    AddObject(3)->sprite_index = kSprite;
    // CreateInstance and ChangeInstance are given no room, so the running room has to be this
    // fixture's for the bodies to appear in the world counted here.
    CRoomData* savedRoom = std::exchange(Run_Room, &room);

    CLiveInstance* instance = CreateInstance(1, 5, 6);
    ASSERT_NE(instance, nullptr);
    ASSERT_EQ(BodyCount(), 1);
    ASSERT_NE(BodyOf(instance).fixture, nullptr);
    EXPECT_EQ(BodyOf(instance).fixture->GetShape()->GetType(), b2Shape::e_polygon);

    ChangeInstance(instance, 2, false);
    ASSERT_EQ(BodyCount(), 1);  // the box's body went with its object
    ASSERT_NE(BodyOf(instance).fixture, nullptr);
    EXPECT_EQ(BodyOf(instance).fixture->GetShape()->GetType(), b2Shape::e_circle);

    // Object 3 has a sprite but was never set up for physics, so the change removes the circle's
    // body and adds none.
    ChangeInstance(instance, 3, false);
    EXPECT_EQ(instance->physics_body, nullptr);
    EXPECT_EQ(BodyCount(), 0);

    Run_Room = savedRoom;
}

}  // namespace
