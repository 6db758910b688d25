// What each particle flag and group flag does to the motion of particles,
// their colours and the bodies they meet, in a world without gravity unless
// a test gives it back.
#include "PhysicsTestSupport.h"

#include "physics/InstanceBody.h"
#include "physics/PhysicsParticles.h"

#include <cmath>

namespace {

// No flag bits set: the plain particle that the flagged ones are compared with.
constexpr uint32_t kWater = 0;
constexpr double kRadius = 2;  // pixels: a diameter of 4, a lattice stride of 3

// The built-ins take pixels while the particle system keeps metres, so the helpers convert with
// kScale: a stored 10 becomes 100 pixels. Particles are named by index, and an index holds only
// until particles are removed, since the ones behind it move down.
class PhysicsParticleFlagsTest : public PhysicsRoomTest {
protected:
    void SetUp() override {
        PhysicsRoomTest::SetUp();
        // Both calls need the registered built-ins and the room's world, so they follow the base
        // SetUp. With gravity off, a change of speed comes from a flag, a contact or a body.
        Call("physics_world_gravity", {0, 0});
        Call("physics_particle_set_radius", {kRadius});
    }

    CParticleSystem& Particles() { return World().Particles(); }
    b2Vec2 Pixels(int32_t index) { return (1.0f / kScale) * Particles().At(index).position; }
    float Gap(int32_t a, int32_t b) { return b2Distance(Pixels(a), Pixels(b)); }

    // Returns the new particle's index. The last two arguments are alpha 1 and category 0.
    int32_t Particle(uint32_t flags, double x, double y, double xSpeed = 0, double ySpeed = 0, uint32_t colour = 0) {
        return static_cast<int32_t>(Call("physics_particle_create", {static_cast<double>(flags), x, y, xSpeed, ySpeed, static_cast<double>(colour), 1, 0}));
    }

    // A box group of half size 9 x 9 at (x, y).
    int32_t BoxGroup(uint32_t flags, uint32_t groupFlags, double x, double y, double strength = 1, double angle = 0,
                     double xSpeed = 0, double spin = 0) {
        // The order is flags, group flags, x, y, angle, x speed, y speed, spin, colour, alpha,
        // strength, category. The shape goes between begin and end, and end hands back the group's
        // id.
        Call("physics_particle_group_begin", {static_cast<double>(flags), static_cast<double>(groupFlags), x, y, angle, xSpeed, 0, spin, 0, 1, strength, 0});
        Call("physics_particle_group_box", {9, 9, 0});
        return static_cast<int32_t>(Call("physics_particle_group_end", {0}));
    }

    // How far, on average in pixels, the group's particles are from their rest shape (unturned) about its centre.
    float ShapeError(int32_t id) {
        // Both sets of positions are taken about their own mean, so a group that only drifted has
        // an error of 0, while one that turned has not. The group must hold particles, as the sums
        // are divided by its count.
        const ParticleGroup* group = Particles().Group(id);
        b2Vec2 centre(0, 0), restCentre(0, 0);
        for (int32_t i = group->first; i < group->first + group->count; ++i) {
            centre += Particles().At(i).position;
            restCentre += Particles().At(i).rest;
        }
        centre *= 1.0f / static_cast<float>(group->count);
        restCentre *= 1.0f / static_cast<float>(group->count);
        float error = 0;
        for (int32_t i = group->first; i < group->first + group->count; ++i) {
            const PhysicsParticle& p = Particles().At(i);
            error += b2Distance(p.position - centre, p.rest - restCentre);
        }
        return error / static_cast<float>(group->count) / kScale;
    }
};

TEST_F(PhysicsParticleFlagsTest, ElasticAndSpringGroupsSpringBackByTheirStrength) {
    struct Case {
        uint32_t flags;
        double strength;
        bool springsBack;
    } cases[] = {
        {kParticleElastic, 1, true}, {kParticleSpring, 1, true},  {kParticleElastic | kParticleSpring, 1, true},
        {kWater, 1, false},          {kParticleElastic, 0, false}, {kParticleSpring, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "flags " << c.flags << " strength " << c.strength);
        // Each case starts without particles, so nothing of the case before can touch the new
        // ones.
        Call("physics_particle_delete_region_box", {0, 0, 10000, 10000});
        const int32_t id = BoxGroup(c.flags, 0, 100, 100, c.strength);
        const ParticleGroup* group = Particles().Group(id);
        ASSERT_GT(group->count, 20);
        // The flag alone makes the springs: a spring group of strength 0 has them too, though they
        // do not pull it back.
        EXPECT_EQ(!Particles().Springs().empty(), (c.flags & kParticleSpring) != 0);
        // Pull the right half of the group 5 pixels further right.
        for (int32_t i = group->first; i < group->first + group->count; ++i) {
            // Moving about half the particles by 5 moves the centre by about 2.5, which leaves
            // each particle some 2.5 pixels from its rest place; hence the check for more than 2
            // below.
            if (Pixels(i).x > 100.5f) Particles().Particle(i).position.x += 5 * kScale;
        }
        const float deformed = ShapeError(id);
        ASSERT_GT(deformed, 2.0f);
        // Three seconds. From an error of 2.5, a group that springs back must end below 0.625, and
        // one that does not must stay above 2.25.
        Frames(180);
        if (c.springsBack) {
            EXPECT_LT(ShapeError(id), 0.25f * deformed);
        } else {
            EXPECT_GT(ShapeError(id), 0.9f * deformed);
        }
        // Emptying a region leaves a group in place with a count of 0, so the group is deleted by
        // its id as well.
        Call("physics_particle_group_delete", {id});
    }
}

TEST_F(PhysicsParticleFlagsTest, ViscousParticlesDampTheirRelativeMotion) {
    struct Case {
        uint32_t a, b;
        bool damped;
    } cases[] = {{kParticleViscous, kParticleViscous, true}, {kParticleViscous, kWater, true}, {kWater, kWater, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "flags " << c.a << ", " << c.b);
        Call("physics_particle_delete_region_box", {0, 0, 10000, 10000});
        // Side by side, a little more than a lattice stride apart, sliding past each other.
        const int32_t a = Particle(c.a, 100, 100, 0, 20);
        // A gap of 3.2 is over the stride of 3, so plain particles do not push each other, and
        // under the diameter of 4. Undamped, the two are a diameter apart after sliding 2.4 pixels
        // (3.2 squared plus 2.4 squared is 4 squared), under four frames at 40 pixels a second.
        const int32_t b = Particle(c.b, 103.2, 100, 0, -20);
        Frames(10);
        // The relative speed starts at 20 - (-20) = 40 pixels a second, so damping has to bring it
        // under 30.
        const float relative = (Particles().At(a).velocity - Particles().At(b).velocity).Length() / kScale;
        if (c.damped) {
            EXPECT_LT(relative, 0.75f * 40);
        } else {
            EXPECT_NEAR(relative, 40, 0.01);
        }
    }
}

TEST_F(PhysicsParticleFlagsTest, TensileParticlesStickAndPowderNeverDoes) {
    struct Case {
        uint32_t a, b;
        float low, high;  // the gap after a second
    } cases[] = {
        {kParticleTensile, kParticleTensile, 2.8f, 3.2f},  // drawn in to the lattice stride
        {kParticlePowder, kParticlePowder, 4.0f, 100},     // pushed out to a whole diameter
        {kParticlePowder | kParticleTensile, kParticleTensile, 4.0f, 100},
        {kParticleTensile, kWater, 3.49f, 3.51f},  // tension needs both
        {kWater, kWater, 3.49f, 3.51f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "flags " << c.a << ", " << c.b);
        Call("physics_particle_delete_region_box", {0, 0, 10000, 10000});
        const int32_t a = Particle(c.a, 100, 100);
        // A gap of 3.5 lies between the stride of 3 and the diameter of 4, so each outcome shows:
        // tension closes it, powder opens it, and otherwise it stays. When one particle has both
        // flags, powder wins.
        const int32_t b = Particle(c.b, 103.5, 100);
        Frames(60);
        EXPECT_GE(Gap(a, b), c.low);
        EXPECT_LE(Gap(a, b), c.high);
    }
}

TEST_F(PhysicsParticleFlagsTest, ColourMixingParticlesMixTheirColoursWhenTheyTouch) {
    const uint32_t red = 0x0000FF, blue = 0xFF0000;
    const int32_t a = Particle(kParticleColourMixing, 100, 100, 0, 0, red);
    const int32_t b = Particle(kParticleColourMixing, 103.5, 100, 0, 0, blue);
    // As close together as the first pair, but only one of the two mixes; the far pair both mix
    // but lie 10 pixels apart, over twice the diameter.
    const int32_t plain = Particle(kWater, 200, 100, 0, 0, red);
    const int32_t mixingOther = Particle(kParticleColourMixing, 203.5, 100, 0, 0, blue);
    const int32_t far = Particle(kParticleColourMixing, 300, 100, 0, 0, red);
    const int32_t farOther = Particle(kParticleColourMixing, 310, 100, 0, 0, blue);
    Frames(30);
    for (const int32_t i : {a, b}) {
        // Red is the low byte of the colours above. Halfway between 255 and 0 is 127.5, where both
        // partners must end, while green and alpha were equal and stay as they were.
        EXPECT_NEAR(Particles().At(i).colour.r, 128, 4) << i;
        EXPECT_NEAR(Particles().At(i).colour.b, 128, 4) << i;
        EXPECT_EQ(Particles().At(i).colour.g, 0) << i;
        EXPECT_EQ(Particles().At(i).colour.a, 255) << i;
    }
    // Mixing needs both partners, and touching ones.
    EXPECT_EQ(Particles().At(plain).colour.r, 255);
    EXPECT_EQ(Particles().At(mixingOther).colour.b, 255);
    EXPECT_EQ(Particles().At(far).colour.r, 255);
    EXPECT_EQ(Particles().At(farOther).colour.b, 255);
}

TEST_F(PhysicsParticleFlagsTest, ARigidGroupTurnsAsOneAndReportsItsAngle) {
    // Begun at -30 degrees (the group's own angle 30) and turning at 90 degrees a second.
    const int32_t rigid = BoxGroup(kWater, kParticleGroupRigid, 100, 100, 1, -30, 0, 90);
    const int32_t liquid = BoxGroup(kWater, 0, 300, 100, 1, -30, 0, 90);
    EXPECT_NEAR(Call("physics_particle_group_get_angle", {rigid}), 30, 1e-3);
    const ParticleGroup* group = Particles().Group(rigid);
    const int32_t first = group->first, last = group->first + group->count - 1;
    std::vector<float> gaps;
    // A rigid motion keeps every distance to the first particle, so these are compared again after
    // the turn.
    for (int32_t i = first; i <= last; ++i) gaps.push_back(Gap(first, i));
    Frames(60);
    // One second at 90 degrees a second takes the angle from 30 to 120.
    EXPECT_NEAR(Call("physics_particle_group_get_angle", {rigid}), 120, 3);
    EXPECT_NEAR(Call("physics_particle_group_get_ang_vel", {rigid}), 90, 3);
    for (int32_t i = first; i <= last; ++i) EXPECT_NEAR(Gap(first, i), gaps[static_cast<size_t>(i - first)], 0.05f) << i;
    // It turned about its place, which it keeps.
    EXPECT_NEAR(Call("physics_particle_group_get_x", {rigid}), 100, 0.5);
    EXPECT_NEAR(Call("physics_particle_group_get_y", {rigid}), 100, 0.5);
    // A liquid group keeps the angle it was made with.
    EXPECT_NEAR(Call("physics_particle_group_get_angle", {liquid}), 30, 1e-3);
}

TEST_F(PhysicsParticleFlagsTest, ARigidGroupFallsOntoABodyAndRestsThereWhole) {
    Call("physics_world_gravity", {0, 10});
    AddObject(1);
    Bound(1, 100, 150, BoxFixture(60, 10, 0));  // top at 140
    const int32_t rigid = BoxGroup(kWater, kParticleGroupRigid, 100, 100, 1, 0);
    // The group's lower edge starts near y 109, 31 pixels or 3.1 metres above the floor. That fall
    // takes about 0.8 of the 3 seconds, so the rest is time to settle.
    Frames(180);
    const ParticleGroup* group = Particles().Group(rigid);
    float lowest = 0;
    // y grows downwards, so the lowest particle is the one with the largest y.
    for (int32_t i = group->first; i < group->first + group->count; ++i) lowest = std::max(lowest, Pixels(i).y);
    EXPECT_GT(lowest, 138.0f);
    EXPECT_LE(lowest, 140.5f);
    EXPECT_NEAR(Call("physics_particle_group_get_angle", {rigid}), 0, 2);
}

TEST_F(PhysicsParticleFlagsTest, ParticlesPushADynamicBodyAndABodyPushesParticles) {
    AddObject(1);
    // A stream of particles thrown right at a resting box.
    CLiveInstance* target = Bound(1, 140, 100, BoxFixture(10, 10, 1));
    // The stream's front is near x 109 and the box's left side at 130: at 100 pixels a second they
    // meet after about 0.2 seconds. Both are centred on y 100, so the push is nearly all sideways.
    BoxGroup(kWater, 0, 100, 100, 1, 0, 100);
    Frames(60);
    const b2Body* hit = target->physics_body->body;
    EXPECT_GT(hit->GetLinearVelocity().x / kScale, 5.0f);
    EXPECT_NEAR(hit->GetLinearVelocity().y / kScale, 0, 2.0f);
    // The other way: a moving box meets resting particles, drives them and slows.
    Call("physics_particle_delete_region_box", {0, 0, 10000, 10000});
    CLiveInstance* mover = Bound(1, 300, 300, BoxFixture(10, 10, 1));
    b2Body* body = mover->physics_body->body;
    body->SetLinearVelocity(b2Vec2(100 * kScale, 0));
    BoxGroup(kWater, 0, 340, 300);
    // Counted after the region was cleared, so indices 0 to count - 1 are just the resting block.
    const int32_t count = static_cast<int32_t>(Call("physics_particle_count", {}));
    Frames(30);
    EXPECT_LT(body->GetLinearVelocity().x / kScale, 95.0f);
    float pushed = 0;
    for (int32_t i = 0; i < count; ++i) pushed += Particles().At(i).velocity.x / kScale;
    EXPECT_GT(pushed / static_cast<float>(count), 5.0f);
    // No particle is left inside the box.
    for (int32_t i = 0; i < count; ++i) {
        EXPECT_FALSE(body->GetFixtureList()->TestPoint(Particles().At(i).position)) << i;
    }
}

TEST_F(PhysicsParticleFlagsTest, ASolidGroupLetsNoParticleOfAnotherGroupIntoIt) {
    struct Case {
        uint32_t groupFlags;
        bool keptOut;
    } cases[] = {{kParticleGroupSolid, true}, {0, false}, {kParticleGroupRigid, false},
                 {kParticleGroupSolid | kParticleGroupRigid, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "group flags " << c.groupFlags);
        Call("physics_particle_delete_region_box", {0, 0, 10000, 10000});
        // A block of fixed particles from x 91 to 109, and drops thrown at it from the left and the right.
        const int32_t block = BoxGroup(kParticleWall, c.groupFlags, 100, 100);
        // At 300 pixels a second a drop moves 5 pixels a frame, more than a particle's diameter of
        // 4, so keeping it out takes more than looking at where it is at the end of a step.
        Particle(kWater, 60, 100, 300, 0);
        Particle(kWater, 140, 101, -300, 0);
        Frames(60);
        const ParticleGroup* group = Particles().Group(block);
        float leftmost = 1e9f, rightmost = -1e9f;
        // The wall particles do not move, so these edges are still those of the block as it was
        // made.
        for (int32_t i = group->first; i < group->first + group->count; ++i) {
            leftmost = std::min(leftmost, Pixels(i).x);
            rightmost = std::max(rightmost, Pixels(i).x);
        }
        for (int32_t i = 0; i < Particles().Count(); ++i) {
            if (Particles().At(i).group == block) continue;
            const float x = Pixels(i).x;
            const bool inside = x > leftmost && x < rightmost;
            if (c.keptOut) {
                EXPECT_FALSE(inside) << "a drop at " << x << " got into the block (" << leftmost << " to " << rightmost << ")";
                EXPECT_GT(std::min(std::abs(x - leftmost), std::abs(x - rightmost)), 2.0f * kRadius - 0.5f)
                    << "kept a diameter away";
            } else {
                // A drop that was not kept out may sit in the block or be beyond either starting
                // place, but it may not have stopped in front of the block.
                EXPECT_TRUE(inside || x < 60 || x > 140) << "a drop at " << x << " went through or into the block";
            }
        }
    }
}

TEST_F(PhysicsParticleFlagsTest, ASurfacesFrictionSlowsTheParticlesSlidingOnItAndDragsItsBody) {
    Call("physics_world_gravity", {0, 10});
    AddObject(1);
    struct Case {
        double friction;
        float low, high;  // the drop's speed along the floor after a second, pixels per second
    } cases[] = {{0, 49.0f, 50.5f}, {0.2, 25.0f, 35.0f}, {1, 0.0f, 0.5f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "friction " << c.friction);
        Call("physics_particle_delete_region_box", {0, 0, 10000, 10000});
        const int32_t fixture = BoxFixture(400, 10, 0);  // a static floor, its top at 140
        Call("physics_fixture_set_friction", {fixture, c.friction});
        Bound(1, 400, 150, fixture);
        const int32_t drop = Particle(kWater, 100, 139, 50, 0);
        // Gravity is 100 pixels per second squared. Friction 0.2 takes 20 off the speed in a
        // second, 50 to 30; friction 1 would take 100, so the drop stops within half a second;
        // friction 0 leaves 50.
        Frames(60);
        EXPECT_GE(Particles().At(drop).velocity.x / kScale, c.low);
        EXPECT_LE(Particles().At(drop).velocity.x / kScale, c.high);
        EXPECT_NEAR(Pixels(drop).y, 140, 1.0f) << "it stays on the floor";
    }
    // A loose plank in a world without gravity, struck by a liquid coming down and to the right:
    // the liquid's push is straight down through the plank's top, and only friction drags it right.
    Call("physics_world_gravity", {0, 0});
    float dragged[2] = {0, 0};
    for (const int rough : {0, 1}) {
        SCOPED_TRACE(testing::Message() << "plank friction " << rough);
        Call("physics_particle_delete_region_box", {0, 0, 10000, 10000});
        // The loop value is both the friction and the index into the results.
        const int32_t plankFixture = BoxFixture(60, 2, 1);
        Call("physics_fixture_set_friction", {plankFixture, static_cast<double>(rough)});
        const double x = 400 + 400 * rough;  // apart from the other plank
        CLiveInstance* plank = Bound(1, static_cast<float>(x), 338, plankFixture);
        // The liquid's lower edge is near y 329 and the plank's top at 336, so at 60 pixels a
        // second they meet after about 7 of the 30 frames. It moves 30 pixels right at most
        // unhindered and stays over the plank, which reaches 60 to each side.
        Call("physics_particle_group_begin", {0, 0, x - 20, 320, 0, 60, 60, 0, 0, 1, 1, 0});
        Call("physics_particle_group_box", {9, 9, 0});
        Call("physics_particle_group_end", {0});
        Frames(30);
        const b2Vec2 speed = (1.0f / kScale) * plank->physics_body->body->GetLinearVelocity();
        EXPECT_GT(speed.y, 1.0f) << "pushed down";
        dragged[rough] = speed.x;
    }
    EXPECT_GT(dragged[1], 1.0f) << "dragged the way the liquid slides";
    EXPECT_GT(dragged[1], 4 * std::abs(dragged[0])) << "without friction only the corners' push moves it sideways";
}

TEST_F(PhysicsParticleFlagsTest, RemovingParticlesKeepsGroupsAndSpringsInStep) {
    const int32_t first = BoxGroup(kParticleSpring, 0, 100, 100);
    const int32_t second = BoxGroup(kParticleSpring, 0, 300, 100);
    // Copied before the removal, as the group's own count changes with it.
    const int32_t each = Particles().Group(first)->count;
    const size_t springs = Particles().Springs().size();
    // The box's corners are about 13 pixels from its centre, so a radius of 30 takes the whole
    // first group. The second group's particles then move down to index 0.
    Call("physics_particle_delete_region_circle", {100, 100, 30});
    EXPECT_EQ(Particles().Group(first)->count, 0);
    EXPECT_EQ(Particles().Group(second)->first, 0);
    EXPECT_EQ(Particles().Group(second)->count, each);
    // Both groups have the same shape and so the same number of springs; half must go.
    EXPECT_EQ(Particles().Springs().size(), springs / 2);
    for (const ParticleSpring& spring : Particles().Springs()) {
        // No frame has run, so each spring is still at its rest length. A spring whose indices
        // were not moved down with the particles would join another pair and miss it.
        EXPECT_NEAR(b2Distance(Particles().At(spring.a).position, Particles().At(spring.b).position), spring.length, 1e-5);
        EXPECT_EQ(Particles().At(spring.a).group, second);
    }
}

}  // namespace
