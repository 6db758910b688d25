// The particle drawing built-ins on the recording device: which particles are
// drawn, one batch of six vertices each, the frame's place, texture
// coordinates and colours, and the extended form's scale, turn and colour.
#include "graphics/DrawingTestSupport.h"

#include "code/BuiltinFunctions.h"
#include "physics/PhysicsParticles.h"
#include "physics/PhysicsWorld.h"
#include "resources/Sprite.h"
#include "support/BuiltinCallByName.h"
#include "world/PhysicsFunctions.h"
#include "world/PhysicsLink.h"
#include "world/Room.h"

#include <cmath>
#include <utility>

namespace {

constexpr float kScale = 0.1f;

class PhysicsParticleDrawTest : public DrawingTest {
protected:
    void SetUp() override {
        DrawingTest::SetUp();
        Code_Function_FreeTable();
        RegisterPhysicsFunctions();
        room.physicsWorld = PhysicsLink_CreateWorld(kScale, 60, 0, 10);
        savedRoom = std::exchange(Run_Room, &room);
        // One 8 x 4 frame at (16, 8) of a 64 x 32 page, trimmed 1 pixel in from the left and 2 from the top,
        // its origin at (4, 2).
        page = MakePage(64, 32);
        frame = CTextureRegion{16, 8, 8, 4, 1, 2, 8, 4, 10, 8, static_cast<int16_t>(page)};
        auto* sprite = new CSprite();
        sprite->frameCount = 1;
        sprite->width = 10;
        sprite->height = 8;
        sprite->xorigin = 4;
        sprite->yorigin = 2;
        sprite->pageEntries.push_back(&frame);
        Sprite_SetSlot(0, sprite, "spr_drop");
        device.ClearCalls();
    }
    void TearDown() override {
        Sprite_SetSlot(0, nullptr, nullptr);
        Run_Room = savedRoom;
        Code_Function_FreeTable();
        DrawingTest::TearDown();
    }

    static void Call(const char* name, std::initializer_list<CallArg> arguments) {
        std::vector<CTaggedValue> args;
        for (const CallArg& argument : arguments) {
            CTaggedValue value = TaggedValue_Undefined();
            TaggedValue_Copy(&value, &argument.value());
            args.push_back(value);
        }
        CTaggedValue result = TaggedValue_Real(0);
        CallBuiltinByName(name, std::span<CTaggedValue>(args), result, nullptr, nullptr);
        for (CTaggedValue& value : args) TaggedValue_Release(&value);
    }

    CRoomData room;
    CRoomData* savedRoom = nullptr;
    int32_t page = -1;
    CTextureRegion frame{};
};

TEST_F(PhysicsParticleDrawTest, QualifyingParticlesAreQuadsOfTheFrameInOneBatch) {
    Call("physics_particle_create", {0, 100, 50, 0, 0, 0x0000FF, 1, 1});     // red, category 1, no flags
    Call("physics_particle_create", {64, 200, 50, 0, 0, 0x00FF00, 0.5, 1});  // green, half alpha, powder
    Call("physics_particle_create", {32, 300, 50, 0, 0, 0xFF0000, 1, 1});    // viscous: not in the mask
    Call("physics_particle_create", {0, 400, 50, 0, 0, 0xFF0000, 1, 2});     // another category
    Call("physics_particle_draw", {64, 1, 0, 0});
    const auto draws = Draws();
    ASSERT_EQ(draws.size(), 1u);
    const std::vector<Vertex24> v = VerticesOf(draws[0]);
    ASSERT_EQ(v.size(), 12u);
    // Left = x + (target x - x origin) = x - 3, top = y + (2 - 2); the frame's own size, unscaled.
    const float xs[6] = {97, 105, 105, 105, 97, 97}, ys[6] = {50, 50, 54, 54, 54, 50};
    const float us[6] = {16 / 64.0f, 24 / 64.0f, 24 / 64.0f, 24 / 64.0f, 16 / 64.0f, 16 / 64.0f};
    const float vs[6] = {8 / 32.0f, 8 / 32.0f, 12 / 32.0f, 12 / 32.0f, 12 / 32.0f, 8 / 32.0f};
    for (int32_t k = 0; k < 6; ++k) {
        EXPECT_NEAR(v[k].x, xs[k], 1e-3) << k;
        EXPECT_NEAR(v[k].y, ys[k], 1e-3) << k;
        EXPECT_NEAR(v[6 + k].x, xs[k] + 100, 1e-3) << k;
        EXPECT_FLOAT_EQ(v[k].u, us[k]) << k;
        EXPECT_FLOAT_EQ(v[k].v, vs[k]) << k;
        EXPECT_EQ(v[k].colour, 0xFFFF0000u) << k;      // opaque red as a device colour
        EXPECT_EQ(v[6 + k].colour, 0x7F00FF00u) << k;  // its own half alpha
        EXPECT_EQ(v[k].z, Draw_State().depth);
    }
    // Category 0 takes every category, and particles without flags go with any mask.
    device.ClearCalls();
    Call("physics_particle_draw", {1 << 10, 0, 0, 0});
    ASSERT_EQ(Draws().size(), 1u);
    EXPECT_EQ(VerticesOf(Draws()[0]).size(), 12u);
    // No qualifying particle draws nothing.
    device.ClearCalls();
    Call("physics_particle_draw", {1 << 10, 3, 0, 0});
    EXPECT_TRUE(Draws().empty());
}

TEST_F(PhysicsParticleDrawTest, TheExtendedFormScalesTurnsAndColoursEveryQuad) {
    Call("physics_particle_create", {0, 100, 50, 0, 0, 0x0000FF, 1, 0});
    Call("physics_particle_draw_ext", {0, 0, 0, 0, 2, 3, 0, 0xFFFFFF, 2});
    std::vector<Vertex24> v = VerticesOf(Draws().at(0));
    ASSERT_EQ(v.size(), 6u);
    // Offsets (1 - 4) x 2 = -6 and (2 - 2) x 3 = 0; sizes 16 x 12; alpha 2 is opaque.
    EXPECT_NEAR(v[0].x, 94, 1e-3);
    EXPECT_NEAR(v[0].y, 50, 1e-3);
    EXPECT_NEAR(v[2].x, 110, 1e-3);
    EXPECT_NEAR(v[2].y, 62, 1e-3);
    EXPECT_EQ(v[0].colour, 0xFFFFFFFFu);
    // A quarter turn (in radians) turns the quad counter-clockwise on the screen: (cx, cy) -> (cy, -cx).
    device.ClearCalls();
    Call("physics_particle_draw_ext", {0, 0, 0, 0, 1, 1, kPhysicsPi / 2, 0x0000FF, -1});
    v = VerticesOf(Draws().at(0));
    ASSERT_EQ(v.size(), 6u);
    // The right top corner (5, 0) goes to (0, -5); the left bottom (-3, 4) to (4, 3).
    EXPECT_NEAR(v[1].x, 100, 1e-3);
    EXPECT_NEAR(v[1].y, 45, 1e-3);
    EXPECT_NEAR(v[4].x, 104, 1e-3);
    EXPECT_NEAR(v[4].y, 53, 1e-3);
    EXPECT_EQ(v[1].colour, 0x00FF0000u);  // negative alpha is 0
}

}  // namespace
