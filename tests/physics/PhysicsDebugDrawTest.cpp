// The world's debug view drawn through the runner's primitives onto the
// recording device: shapes as filled triangles in the library's colours,
// converted from metres to room pixels.
#include "graphics/DrawingTestSupport.h"

#include "physics/InstanceBody.h"
#include "physics/internal/PhysicsDebugRender.h"
#include "physics/PhysicsFixture.h"
#include "physics/PhysicsJoints.h"
#include "physics/PhysicsWorld.h"
#include "world/LiveInstance.h"
#include "world/ObjectType.h"
#include "world/PhysicsLink.h"
#include "world/Room.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

namespace {

constexpr float kScale = 0.1f;

class PhysicsDebugDrawTest : public DrawingTest {
protected:
    void SetUp() override {
        DrawingTest::SetUp();
        Object_InitMap();
        Object_Insert(new CObjectType(1));
        room.physicsWorld = PhysicsLink_CreateWorld(kScale, 60, 0, 10);
        savedRoom = std::exchange(Run_Room, &room);
        savedLastId = std::exchange(g_LastInstanceId, 100000);
        Draw_SetAlpha(1);
    }
    void TearDown() override {
        room.ClearActiveInstances();
        Run_Room = savedRoom;
        g_LastInstanceId = savedLastId;
        PhysicsFixture_Clear();
        JointRegistry_Reset();
        Object_FreeAll();
        DrawingTest::TearDown();
    }

    // A static box of the given half size in pixels at (x, y).
    void StaticBox(float x, float y, float half) {
        CFixtureTemplate* fixture = PhysicsFixture_Create();
        fixture->SetBoxShape(half * kScale, half * kScale);
        CLiveInstance* instance = room.CreateInstance(x, y, 1);
        ASSERT_EQ(PhysicsWorld_CreateBodyFixture(*room.physicsWorld, *fixture, instance, 0, 0), 0);
    }

    std::vector<Vertex24> AllVertices() {
        std::vector<Vertex24> all;
        for (const DeviceCall& draw : Draws()) {
            const std::vector<Vertex24> some = VerticesOf(draw);
            all.insert(all.end(), some.begin(), some.end());
        }
        return all;
    }

    CRoomData room;
    CRoomData* savedRoom = nullptr;
    int32_t savedLastId = 0;
};

TEST_F(PhysicsDebugDrawTest, ShapesAreFilledInTheLibraryColourAtTheirPixels) {
    StaticBox(100, 50, 5);
    room.physicsWorld->DrawDebug(kDebugRenderShapes);
    const std::vector<Vertex24> vertices = AllVertices();
    ASSERT_EQ(vertices.size(), 6u);  // two triangles
    for (const Vertex24& v : vertices) {
        // A static body's colour (0.5, 0.9, 0.5): red 128, green 230, blue 128, opaque.
        EXPECT_EQ(v.colour, 0xFF80E680u);
        EXPECT_NEAR(std::fabs(v.x - 100), 5, 0.01) << v.x << "," << v.y;
        EXPECT_NEAR(std::fabs(v.y - 50), 5, 0.01);
    }
}

TEST_F(PhysicsDebugDrawTest, FlagsWithoutALibraryFlagDrawNothing) {
    StaticBox(100, 50, 5);
    room.physicsWorld->DrawDebug(kDebugRenderObb | kDebugRenderCoreShapes);
    EXPECT_TRUE(AllVertices().empty());
}

// Lines go to the device as 16-byte vertices {x, y, z, colour}.
struct LineVertex {
    float x, y, z;
    uint32_t colour;
};

TEST_F(PhysicsDebugDrawTest, OneBodyIsOutlinedInTheCurrentColour) {
    StaticBox(100, 50, 5);
    Draw_SetColour(0x0000FF);
    PhysicsObject_DrawDebug(*room.active.first->physics_body, 1.0f / kScale);
    std::vector<LineVertex> vertices;
    for (const DeviceCall& draw : Draws()) {
        const size_t count = draw.bytes.size() / sizeof(LineVertex);
        const size_t at = vertices.size();
        vertices.resize(at + count);
        std::memcpy(vertices.data() + at, draw.bytes.data(), count * sizeof(LineVertex));
    }
    ASSERT_EQ(vertices.size(), 8u);  // four sides, two ends each
    // Runner red (0x0000FF) is the device's red.
    for (const LineVertex& v : vertices) EXPECT_EQ(v.colour, 0xFFFF0000u);
    // The outline spans the box's 10 pixels (lines carry the primitives' own pixel offset).
    const auto [left, right] = std::minmax_element(vertices.begin(), vertices.end(),
                                                   [](const LineVertex& a, const LineVertex& b) { return a.x < b.x; });
    const auto [top, bottom] = std::minmax_element(vertices.begin(), vertices.end(),
                                                   [](const LineVertex& a, const LineVertex& b) { return a.y < b.y; });
    EXPECT_NEAR(right->x - left->x, 10, 0.01);
    EXPECT_NEAR(bottom->y - top->y, 10, 0.01);
    EXPECT_NEAR(left->x, 95, 1.01);
    EXPECT_NEAR(top->y, 45, 1.01);
}

}  // namespace
