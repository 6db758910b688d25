/*
 * Runs the particle built-ins by name and checks their results against the particle system of the
 * room's world. Particles are addressed by an index that closes up after a removal, groups by an
 * id that is used again once freed. Gravity stays on here, so a particle that is not a wall falls
 * as soon as frames run.
 */
#include "PhysicsTestSupport.h"

#include "ds/Buffer.h"
#include "ds/BufferHandles.h"
#include "physics/PhysicsParticles.h"

namespace {

class PhysicsParticlesTest : public PhysicsRoomTest {};

TEST_F(PhysicsParticlesTest, ParticlesAreCreatedCountedMovedByGravityAndDeleted) {
    EXPECT_EQ(Call("physics_particle_count", {}), 0);
    EXPECT_EQ(Call("physics_particle_create", {0, 100, 100, 0, 0, 255, 1, 7}), 0);
    EXPECT_EQ(Call("physics_particle_create", {0, 300, 100, 0, 0, 255, 1, 7}), 1);
    EXPECT_EQ(Call("physics_particle_count", {}), 2);
    const CParticleSystem& ps = World().Particles();
    EXPECT_EQ(ps.At(0).colour.a, 255);
    EXPECT_EQ(ps.At(0).colour.r, 255);
    EXPECT_EQ(ps.At(0).colour.g, 0);
    // Ten frames of gravity give a drop of about 1.5 pixels, well over the 0.1 asked for and small
    // enough to stay inside the circle deleted below.
    Frames(10);
    EXPECT_GT(ps.At(0).position.y / kScale, 100.1f);
    EXPECT_FLOAT_EQ(ps.At(0).position.x / kScale, 100);
    // The second particle now becomes index 0; the region call returns how many it removed.
    Call("physics_particle_delete", {0});
    EXPECT_EQ(Call("physics_particle_count", {}), 1);
    EXPECT_EQ(Call("physics_particle_delete_region_circle", {300, 100, 20}), 1);
    EXPECT_EQ(Call("physics_particle_count", {}), 0);
}

TEST_F(PhysicsParticlesTest, GroupsFillTheirShapeReuseIdsAndJoin) {
    Call("physics_particle_group_begin", {0, 0, 100, 100, 0, 0, 0, 0, 0, 1, 1, 0});
    Call("physics_particle_group_box", {30, 30, 0});
    EXPECT_EQ(Call("physics_particle_group_end", {0}), 0);
    const double first = Call("physics_particle_group_count", {0});
    EXPECT_GT(first, 10);
    Call("physics_particle_group_begin", {0, 0, 300, 100, 0, 0, 0, 0, 0, 1, 1, 0});
    EXPECT_EQ(Call("physics_particle_group_end", {0}), 1);  // the same box again
    EXPECT_EQ(Call("physics_particle_group_count", {1}), first);
    EXPECT_NEAR(Call("physics_particle_group_get_x", {1}), 300, 2);
    // The second group's particles go over to the first, and id 1 becomes free for the next group.
    Call("physics_particle_group_join", {0, 1});
    EXPECT_EQ(Call("physics_particle_group_count", {0}), 2 * first);
    EXPECT_EQ(Call("physics_particle_group_count", {1}), 0);
    Call("physics_particle_group_begin", {0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 0});
    Call("physics_particle_group_circle", {10, 0});
    EXPECT_EQ(Call("physics_particle_group_end", {0}), 1);  // the freed id
    Call("physics_particle_group_delete", {0});
    EXPECT_EQ(Call("physics_particle_count", {}), Call("physics_particle_group_count", {1}));
}

TEST_F(PhysicsParticlesTest, ReadOutWritesSelectedPartsAndKeepsThePosition) {
    Call("physics_particle_create", {0, 10, 20, 0, 0, 255, 1, 3});
    const int32_t handle = Buffer_Create(64, eBuffer_Grow, 1);
    IBuffer* buffer = Buffer_Get(handle);
    // Bit 2 selects the position, two floats in pixels, and bit 8 the colour as one word: 12
    // bytes, written in that order. The position is put back afterwards, so reading can begin at
    // once.
    Call("physics_particle_get_data", {handle, 2 | 8});
    EXPECT_EQ(buffer->Position(), 0);
    CTaggedValue value = TaggedValue_Real(0);
    buffer->Read(eType_F32, &value);
    EXPECT_NEAR(value.real, 10, 1e-4);
    buffer->Read(eType_F32, &value);
    EXPECT_NEAR(value.real, 20, 1e-4);
    buffer->Read(eType_U32, &value);
    // The particle was made with red in the low byte; the buffer holds alpha in the top byte and
    // red in the one below it.
    EXPECT_EQ(value.real, static_cast<double>(0xFF000000u | 0x00FF0000u));
    buffer->Seek(0, 0);
    Call("physics_particle_get_data_particle", {1, handle, 2});  // index == count: nothing
    EXPECT_EQ(buffer->Position(), 0);
    Buffer_Free(handle);
    Call("physics_particle_get_data", {handle, 2});
    EXPECT_TRUE(errors.Reported("Illegal Buffer Index"));
}

TEST_F(PhysicsParticlesTest, ParticlesStopAtBodiesAndWallParticlesNeverMove) {
    AddObject(1);
    Bound(1, 100, 120, BoxFixture(50, 10, 0));  // top at 110
    Call("physics_particle_create", {0, 100, 100, 0, 0, 0, 1, 0});
    Call("physics_particle_create", {4, 200, 100, 0, 0, 0, 1, 0});  // a wall particle
    // The drop needs under half a second to fall the 10 pixels to the body's top; the rest of the
    // two seconds shows that it does not sink in and that the wall particle ignores gravity.
    Frames(120);
    const CParticleSystem& ps = World().Particles();
    EXPECT_GT(ps.At(0).position.y / kScale, 100.5f);
    EXPECT_LE(ps.At(0).position.y / kScale, 110.0f);
    EXPECT_FLOAT_EQ(ps.At(1).position.y / kScale, 100);
}

TEST_F(PhysicsParticlesTest, CategoryFlagsZeroChangesEveryParticle) {
    Call("physics_particle_create", {0, 0, 0, 0, 0, 0, 1, 1});
    Call("physics_particle_create", {0, 50, 0, 0, 0, 0, 1, 2});
    Call("physics_particle_set_category_flags", {2, 4});
    EXPECT_EQ(World().Particles().At(0).flags, 0u);
    EXPECT_EQ(World().Particles().At(1).flags, 4u);
    // The flags are replaced, not added: the second particle goes from 4 to 8, not to 12.
    Call("physics_particle_set_category_flags", {0, 8});
    EXPECT_EQ(World().Particles().At(0).flags, 8u);
    EXPECT_EQ(World().Particles().At(1).flags, 8u);
}

}  // namespace
