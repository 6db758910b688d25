#include "WorldTestSupport.h"

#include "support/TestSprites.h"
#include "world/InstanceLifecycle.h"
#include "world/PendingLists.h"
#include "world/PhysicsFixtureDef.h"

#include <utility>
#include <vector>

namespace {

constexpr int32_t kSprite = 4;
constexpr int32_t kMaskOnlySprite = 5;  // a mask index that names a sprite
constexpr float kMetresPerPixel = 0.1f;


struct MadeBody {
    CRoomPhysicsWorld* world = nullptr;
    CLiveInstance* instance = nullptr;
    CPhysicsFixtureDef fixture;
    float offsetX = 0;
    float offsetY = 0;
};

// What the fake world was asked to do.
struct WorldRecord {
    std::vector<MadeBody> made;
    std::vector<CInstanceBody*> destroyed;
    char bodies[8] = {};  // the fake bodies are addresses in here
    int32_t nextBody = 0;
};
WorldRecord* g_record = nullptr;

float FakeScale(const CRoomPhysicsWorld*) { return kMetresPerPixel; }

CInstanceBody* FakeCreateBody(CRoomPhysicsWorld* world, CLiveInstance* instance, const CPhysicsFixtureDef& fixture,
                              float offsetX, float offsetY) {
    g_record->made.push_back({world, instance, fixture, offsetX, offsetY});
    return reinterpret_cast<CInstanceBody*>(&g_record->bodies[g_record->nextBody++ % 8]);
}

void FakeDestroyBody(CInstanceBody* body) { g_record->destroyed.push_back(body); }

class InstancePhysicsTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        PlaceTestSprites({{kSprite, 1}, {kMaskOnlySprite, 1}});
        g_record = &record;
        savedHooks = std::exchange(g_RoomPhysicsHooks, RoomPhysicsHooks{});
        g_RoomPhysicsHooks.pixelToMetreScale = &FakeScale;
        g_RoomPhysicsHooks.createBody = &FakeCreateBody;
        g_RoomPhysicsHooks.destroyBody = &FakeDestroyBody;
        room.physicsWorld = reinterpret_cast<CRoomPhysicsWorld*>(&worldToken);
    }
    void TearDown() override {
        room.ClearActiveInstances();
        room.physicsWorld = nullptr;
        ObjectChangeList.Reset();
        DepthChangeList.Reset();
        g_RoomPhysicsHooks = savedHooks;
        g_record = nullptr;
        Sprite_FreeAll();
        WorldTest::TearDown();
    }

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
        instance->SetImageXScale(xscale);
        instance->SetImageYScale(yscale);
        instance->CreatePhysicsBody(&room);
        return instance;
    }

    WorldRecord record;
    RoomPhysicsHooks savedHooks;
    char worldToken = 0;
    CRoomData room;
    FatalErrorWatch errors;
};

constexpr int32_t kCircle = 0, kBox = 1, kPolygon = 2;

TEST_F(InstancePhysicsTest, CircleTakesCentreOffsetAndScaledRadiusWithTheMaterial) {
    AddPhysicsObject(1, kCircle, {{3, -4}, {8, 99}});
    CLiveInstance* instance = MakeInstance(1, 2, 2);

    ASSERT_EQ(record.made.size(), 1u);
    const MadeBody& made = record.made[0];
    EXPECT_EQ(instance->physics_body, reinterpret_cast<CInstanceBody*>(&record.bodies[0]));
    EXPECT_EQ(made.world, room.physicsWorld);
    EXPECT_EQ(made.instance, instance);
    EXPECT_EQ(made.fixture.shape, PhysicsShapeKind::Circle);
    EXPECT_FLOAT_EQ(made.fixture.circleRadius, 8 * kMetresPerPixel * 2);
    // The offset is in pixels: the world's scale does not enter it.
    EXPECT_FLOAT_EQ(made.offsetX, -6);
    EXPECT_FLOAT_EQ(made.offsetY, 8);
    EXPECT_FLOAT_EQ(made.fixture.density, 0.5f);
    EXPECT_FLOAT_EQ(made.fixture.restitution, 0.25f);
    EXPECT_EQ(made.fixture.collisionGroup, -3);
    EXPECT_FLOAT_EQ(made.fixture.linearDamping, 0.125f);
    EXPECT_FLOAT_EQ(made.fixture.angularDamping, 0.75f);
    EXPECT_FLOAT_EQ(made.fixture.friction, 0.375f);
    EXPECT_TRUE(made.fixture.sensor);
    EXPECT_TRUE(made.fixture.awake);
    EXPECT_TRUE(made.fixture.kinematic);
    EXPECT_FALSE(errors.Reported("ERROR"));
}

TEST_F(InstancePhysicsTest, CircleWithUnevenScaleIsReportedAndMadeAtScaleOne) {
    AddPhysicsObject(1, kCircle, {{3, -4}, {8, 0}});
    CLiveInstance* instance = MakeInstance(1, 2, 1.5f);

    EXPECT_TRUE(errors.Reported("Image scale for physics object using circle collision should not vary across axes: "
                                "obj_body\n"));
    EXPECT_FALSE(errors.FatalReported());
    ASSERT_EQ(record.made.size(), 1u);
    EXPECT_NE(instance->physics_body, nullptr);
    EXPECT_FLOAT_EQ(record.made[0].fixture.circleRadius, 8 * kMetresPerPixel);
    EXPECT_FLOAT_EQ(record.made[0].offsetX, -3);
    EXPECT_FLOAT_EQ(record.made[0].offsetY, 4);
}

TEST_F(InstancePhysicsTest, CircleScalesWithinTheToleranceCountAsEven) {
    AddPhysicsObject(1, kCircle, {{0, 0}, {10, 0}});
    MakeInstance(1, 3.0f, 3.00005f);

    EXPECT_FALSE(errors.Reported("should not vary"));
    ASSERT_EQ(record.made.size(), 1u);
    EXPECT_FLOAT_EQ(record.made[0].fixture.circleRadius, 10 * kMetresPerPixel * 3.0f);
}

TEST_F(InstancePhysicsTest, CircleWithoutTwoPointsIsReportedAndMakesNoBody) {
    for (const auto& points : {std::vector<CPhysicsPoint>{}, std::vector<CPhysicsPoint>{{1, 2}}}) {
        SCOPED_TRACE(points.size());
        Object_FreeAll();
        Object_InitMap();
        errors.Clear();
        AddPhysicsObject(1, kCircle, points);
        CLiveInstance* instance = MakeInstance(1);

        EXPECT_TRUE(errors.Reported("Corrupt shape data for obj_body\n"));
        EXPECT_FALSE(errors.FatalReported());
        EXPECT_TRUE(record.made.empty());
        EXPECT_EQ(instance->physics_body, nullptr);
        room.ClearActiveInstances();
    }
}

TEST_F(InstancePhysicsTest, PolygonPointsAreScaledAndReversedForMirroredImages) {
    const std::vector<CPhysicsPoint> shape{{0, 0}, {10, 0}, {10, 5}};
    struct Case {
        int32_t kind;
        float xscale, yscale;
        std::vector<PhysicsFixturePoint> expected;
    };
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
        record.made.clear();
        MakeInstance(index, c.xscale, c.yscale);
        ++index;

        ASSERT_EQ(record.made.size(), 1u);
        const MadeBody& made = record.made[0];
        EXPECT_EQ(made.fixture.shape, PhysicsShapeKind::Polygon);
        EXPECT_EQ(made.offsetX, 0);
        EXPECT_EQ(made.offsetY, 0);
        ASSERT_EQ(made.fixture.points.size(), c.expected.size());
        for (size_t i = 0; i < c.expected.size(); ++i) {
            EXPECT_FLOAT_EQ(made.fixture.points[i].x, c.expected[i].x) << "point " << i;
            EXPECT_FLOAT_EQ(made.fixture.points[i].y, c.expected[i].y) << "point " << i;
        }
    }
}

TEST_F(InstancePhysicsTest, NoBodyWithoutPhysicsObjectSpriteWorldOrHooks) {
    CObjectType* plain = AddPhysicsObject(1, kBox, {{0, 0}, {1, 0}, {1, 1}});
    plain->uses_physics = 0;
    EXPECT_EQ(MakeInstance(1)->physics_body, nullptr);

    // The mask names a sprite, but only the drawn sprite counts.
    CObjectType* maskOnly = AddPhysicsObject(2, kBox, {{0, 0}, {1, 0}, {1, 1}});
    maskOnly->sprite_index = -1;
    maskOnly->mask_index = kMaskOnlySprite;
    EXPECT_EQ(MakeInstance(2)->physics_body, nullptr);

    AddPhysicsObject(3, kBox, {{0, 0}, {1, 0}, {1, 1}});
    CLiveInstance* withoutRoom = MakeInstance(3);
    withoutRoom->RebuildPhysicsBody(nullptr);
    EXPECT_EQ(withoutRoom->physics_body, nullptr);

    CRoomPhysicsWorld* world = std::exchange(room.physicsWorld, nullptr);
    EXPECT_EQ(MakeInstance(3)->physics_body, nullptr);
    room.physicsWorld = world;

    g_RoomPhysicsHooks = RoomPhysicsHooks{};
    EXPECT_EQ(MakeInstance(3)->physics_body, nullptr);

    EXPECT_EQ(record.made.size(), 1u);  // only the instance later rebuilt without a room
}

TEST_F(InstancePhysicsTest, DestructorAndRebuildDestroyTheBody) {
    CObjectType* object = AddPhysicsObject(1, kBox, {{0, 0}, {1, 0}, {1, 1}});
    CLiveInstance* instance = MakeInstance(1);
    CInstanceBody* first = instance->physics_body;
    ASSERT_NE(first, nullptr);

    instance->RebuildPhysicsBody(&room);
    ASSERT_EQ(record.destroyed, std::vector<CInstanceBody*>{first});
    ASSERT_EQ(record.made.size(), 2u);
    CInstanceBody* second = instance->physics_body;
    EXPECT_NE(second, first);

    object->uses_physics = 0;
    instance->RebuildPhysicsBody(&room);
    EXPECT_EQ(record.destroyed.size(), 2u);
    EXPECT_EQ(instance->physics_body, nullptr);
    EXPECT_EQ(record.made.size(), 2u);

    object->uses_physics = 1;
    instance->RebuildPhysicsBody(&room);
    CInstanceBody* third = instance->physics_body;
    room.DeleteInstance(instance);
    EXPECT_EQ(record.destroyed.back(), third);
    EXPECT_EQ(record.destroyed.size(), 3u);
}

TEST_F(InstancePhysicsTest, CreatedAndChangedInstancesGetTheirObjectsBody) {
    AddPhysicsObject(1, kBox, {{0, 0}, {1, 0}, {1, 1}});
    AddPhysicsObject(2, kCircle, {{0, 0}, {4, 0}});
    AddObject(3)->sprite_index = kSprite;
    CRoomData* savedRoom = std::exchange(Run_Room, &room);

    CLiveInstance* instance = CreateInstance(1, 5, 6);
    ASSERT_NE(instance, nullptr);
    ASSERT_EQ(record.made.size(), 1u);
    EXPECT_EQ(record.made[0].fixture.shape, PhysicsShapeKind::Polygon);
    CInstanceBody* boxBody = instance->physics_body;

    ChangeInstance(instance, 2, false);
    ASSERT_EQ(record.made.size(), 2u);
    EXPECT_EQ(record.made[1].fixture.shape, PhysicsShapeKind::Circle);
    EXPECT_EQ(record.destroyed, std::vector<CInstanceBody*>{boxBody});

    ChangeInstance(instance, 3, false);
    EXPECT_EQ(instance->physics_body, nullptr);
    EXPECT_EQ(record.destroyed.size(), 2u);

    Run_Room = savedRoom;
}

}  // namespace
