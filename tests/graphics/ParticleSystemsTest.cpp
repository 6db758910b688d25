// Particle types, systems and emitters: seeded updates with exact fields, and
// drawing on the recording device.
#include <gtest/gtest.h>

#include <cmath>

#include "DrawingTestSupport.h"
#include "core/Random.h"
#include "graphics/Colour.h"
#include "graphics/ParticleSystems.h"
#include "graphics/RenderStateCache.h"

namespace {

// Drives particle types, systems and emitters directly and checks particle fields after a known
// number of updates. Each test gets a fresh module, one system and one type, and a fixed seed.
// Several tests predict random results by seeding, drawing the numbers themselves, seeding again
// and then running the real call, so the order in which the module draws is part of what they
// check. A second fixture further down adds a recording device and inspects the vertices that
// drawing produces.
class ParticleSystemsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ParticleModule_Init();
        Random_SetSeed(1234);
        system = ParticleSystem_Create();
        type = ParticleType_Create();
    }
    void TearDown() override { ParticleModule_Shutdown(); }

    // The reference points into the system's own particle storage, so fetch it again after
    // creating, clearing or updating. An empty system makes at() throw.
    const Particle& First() { return ParticleSystem_Get(system)->particles.at(0); }
    void Update(int32_t times) {
        for (int32_t i = 0; i < times; ++i) ParticleSystem_Update(system);
    }

    int32_t system = -1;
    int32_t type = -1;
};

TEST_F(ParticleSystemsTest, HandlesTakeTheFirstFreeSlotAndInvalidOnesDoNothing) {
    const int32_t second = ParticleType_Create();
    EXPECT_EQ(second, type + 1);
    ParticleType_Destroy(type);
    EXPECT_FALSE(ParticleType_Exists(type));
    EXPECT_EQ(ParticleType_Create(), type);
    EXPECT_FALSE(ParticleSystem_Exists(-1));
    EXPECT_EQ(ParticleSystem_Count(99), 0);
    // An invalid system, an invalid type and a count of 0 are tried in turn; the count read
    // afterwards shows that none of them added to the valid system.
    ParticleSystem_CreateParticles(99, 0, 0, type, 5);
    ParticleSystem_CreateParticles(system, 0, 0, 99, 5);
    ParticleSystem_CreateParticles(system, 0, 0, type, 0);
    EXPECT_EQ(ParticleSystem_Count(system), 0);
}

TEST_F(ParticleSystemsTest, ClearingKeepsTheLastColoursAndTheBlendFlag) {
    // Fills the six colour slots with 1 to 6. Clearing turns slot 0 white, while slots 3 and 5
    // still hold 4 and 6.
    ParticleType_SetColourRGB(type, 1, 2, 3, 4, 5, 6);
    ParticleType_SetBlend(type, true);
    ParticleType_SetSpeed(type, 3, 4, 0, 0);
    ParticleType_Clear(type);
    const ParticleType& t = *ParticleType_Get(type);
    EXPECT_EQ(t.speedMax, 0.0f);
    EXPECT_EQ(t.colourMode, 0);
    EXPECT_EQ(t.colour[0], 0xFFFFFFu);
    EXPECT_EQ(t.colour[3], 4u);
    EXPECT_EQ(t.colour[5], 6u);
    EXPECT_TRUE(t.additive);
}

// Creation draws speed, direction, angle, life, size, then the seed, in that order.
TEST_F(ParticleSystemsTest, CreationDrawsItsFieldsInOrderFromTheOneGenerator) {
    ParticleType_SetSpeed(type, 1, 3, 0, 0);
    ParticleType_SetDirection(type, 0, 360, 0, 0);
    ParticleType_SetOrientation(type, 10, 20, 0, 0, false);
    ParticleType_SetLife(type, 30, 60);
    ParticleType_SetSize(type, 0.5f, 1.5f, 0, 0);
    Random_SetSeed(77);
    // Elements of a braced list are evaluated left to right, so u[0] is the first number drawn and
    // u[4] the fifth. The ranges set above all have some width, because a range of no width draws
    // nothing and would shift every later value.
    const float u[5] = {static_cast<float>(Random_Real(1)), static_cast<float>(Random_Real(1)),
                        static_cast<float>(Random_Real(1)), static_cast<float>(Random_Real(1)),
                        static_cast<float>(Random_Real(1))};
    const int32_t seed = Random_Int(100000);
    // Seeding again makes the creation below consume exactly the numbers just recorded.
    Random_SetSeed(77);
    ParticleSystem_CreateParticles(system, 5, 6, type, 1);
    const Particle& p = First();
    EXPECT_FLOAT_EQ(p.speed, 1 + u[0] * 2);
    EXPECT_FLOAT_EQ(p.direction, u[1] * 360);
    EXPECT_FLOAT_EQ(p.angle, 10 + u[2] * 10);
    // Life is cut down to a whole number: u[3] = 0.99 gives 59.7, so 59, and 60 is out of reach
    // for a draw below 1.
    EXPECT_EQ(p.life, static_cast<int32_t>(30 + u[3] * 30));
    EXPECT_FLOAT_EQ(p.size, 0.5f + u[4]);
    EXPECT_EQ(p.seed, seed);
    EXPECT_EQ(p.startFrame, 0);
    EXPECT_EQ(p.age, 0);
}

TEST_F(ParticleSystemsTest, AlphaPassesItsThreeValuesAtBirthHalfLifeAndNearDeath) {
    ParticleType_SetLife(type, 10, 10);
    ParticleType_SetAlpha3(type, 1.0f, 0.5f, 0.0f);
    ParticleSystem_CreateParticles(system, 0, 0, type, 1);
    struct Row { int32_t steps; float alpha; };
    // Steps add up across the rows, giving ages 0, 5 and 9. At age 9 of 10 the second half of the
    // fade is (9 - 5) / 5 = 0.8 done, so alpha is 0.5 * (1 - 0.8) = 0.1.
    const Row rows[] = {{0, 1.0f}, {5, 0.5f}, {4, 0.1f}};
    for (const Row& row : rows) {
        Update(row.steps);
        EXPECT_NEAR(First().alpha, row.alpha, 1e-6) << "after " << row.steps << " more steps";
    }
    // The tenth step brings age to life and removes the particle, so the final alpha of 0 is never
    // seen on a living one.
    Update(1);
    EXPECT_EQ(ParticleSystem_Count(system), 0);
}

TEST_F(ParticleSystemsTest, ColourModesFadeOrKeepTheirBirthColour) {
    struct Row { int32_t mode; uint32_t expectedAtHalf; };
    const uint32_t red = 0x0000FF, blue = 0xFF0000, green = 0x00FF00;
    const Row rows[] = {{1, Colour_Lerp(red, blue, 0.5)}, {2, blue}, {5, 0}};
    for (const Row& row : rows) {
        ParticleSystem_ClearParticles(system);
        ParticleType_SetLife(type, 10, 10);
        if (row.mode == 1) ParticleType_SetColour2(type, red, blue);
        if (row.mode == 2) ParticleType_SetColour3(type, red, blue, green);
        if (row.mode == 5) ParticleType_SetColourMix(type, red, blue);
        // The explicit colour replaces the type's own at birth. Under modes 1 and 2 it lasts only
        // until an update computes the colour from age; under mode 5 it stays.
        ParticleSystem_CreateParticlesColour(system, 0, 0, type, 0x123456, 1);
        EXPECT_EQ(First().colour, 0x123456u);
        Update(5);
        // The 0 in the row for mode 5 is not used; the birth colour is expected instead.
        const uint32_t expected = row.mode == 5 ? 0x123456u : row.expectedAtHalf;
        EXPECT_EQ(First().colour, expected) << "mode " << row.mode;
    }
}

TEST_F(ParticleSystemsTest, GravityFromRestTurnsTheParticleDownward) {
    // Direction 270 points down the screen, where y grows. From rest, one step gives a speed of
    // 0.5 and y moves from 10 to 10.5 in that same step, so gravity is applied before the motion.
    ParticleType_SetGravity(type, 0.5f, 270);
    ParticleSystem_CreateParticles(system, 10, 10, type, 1);
    Update(1);
    EXPECT_NEAR(First().speed, 0.5f, 1e-6);
    EXPECT_NEAR(First().direction, 270.0f, 1e-4);
    EXPECT_NEAR(First().y, 10.5f, 1e-5);
    EXPECT_NEAR(First().x, 10.0f, 1e-5);
}

TEST_F(ParticleSystemsTest, WigglesFollowTheSeedPhases) {
    // Equal limits fix the base speed at 2, and the last argument is the wiggle. Direction stays
    // 0, so the whole step shows in x.
    ParticleType_SetSpeed(type, 2, 2, 0, 1);
    ParticleSystem_CreateParticles(system, 0, 0, type, 1);
    const int32_t seed = First().seed;
    Update(1);
    // Speed factor at age 1: p = (1 + 4 seed) mod 20, u = p / 5 folded at 2.
    float u = static_cast<float>((1 + 4 * static_cast<int64_t>(seed)) % 20) / 5.0f;
    // Folding turns the ramp from 0 to 4 into a wave between 0 and 2, and subtracting 1 centres it
    // on zero. With seed 3, p = 13 and u = 2.6, which folds to 1.4, so x becomes 2.4.
    if (u > 2) u = 4 - u;
    EXPECT_NEAR(First().x, 2.0f + (u - 1.0f), 1e-5);
}

TEST_F(ParticleSystemsTest, LifeZeroDiesInTheFirstUpdateAndEndsTheDrawingWalk) {
    ParticleType_SetLife(type, 0, 0);
    ParticleSystem_CreateParticles(system, 0, 0, type, 3);
    // Creation accepts a life of 0, and the particles stay in the system until an update removes
    // them.
    EXPECT_EQ(First().life, 0);
    Update(1);
    EXPECT_EQ(ParticleSystem_Count(system), 0);
}

TEST_F(ParticleSystemsTest, ParticlesSpawnedDuringAgeingAreAgedInTheSamePass) {
    const int32_t child = ParticleType_Create();
    ParticleType_SetLife(child, 1, 1);
    // Every step of the parent adds two children.
    ParticleType_SetStep(type, 2, child);
    ParticleSystem_CreateParticles(system, 0, 0, type, 1);
    Update(1);
    EXPECT_EQ(ParticleSystem_Count(system), 1);  // the two children of life 1 died at once
    // With a life of 2 the new children reach age 1 in the pass that made them and survive, giving
    // 1 + 2 = 3. Had ageing waited for the next pass, the count after the first update would
    // already have been 3.
    ParticleType_SetLife(child, 2, 2);
    Update(1);
    EXPECT_EQ(ParticleSystem_Count(system), 3);
}

TEST_F(ParticleSystemsTest, ATypeSpawningItselfCreatesNothing) {
    // Because new particles are aged in the pass that creates them, a type that spawned itself
    // would keep extending that pass without end. The spawn is therefore ignored and the count
    // stays 2.
    ParticleType_SetStep(type, 1, type);
    ParticleSystem_CreateParticles(system, 0, 0, type, 2);
    Update(3);
    EXPECT_EQ(ParticleSystem_Count(system), 2);
}

TEST_F(ParticleSystemsTest, DeathSpawnCreatesAtTheDeadParticle) {
    const int32_t debris = ParticleType_Create();
    ParticleType_SetLife(type, 1, 1);
    ParticleType_SetDeath(type, 4, debris);
    ParticleSystem_CreateParticles(system, 7, 8, type, 1);
    Update(1);
    // The dead parent is gone and its four debris particles remain. Stopping here on a wrong count
    // keeps First() from reading an empty system.
    ASSERT_EQ(ParticleSystem_Count(system), 4);
    EXPECT_EQ(First().type, debris);
    EXPECT_EQ(First().x, 7.0f);
}

TEST_F(ParticleSystemsTest, ParticlesOfADestroyedTypeLeaveAtTheNextUpdate) {
    ParticleSystem_CreateParticles(system, 0, 0, type, 3);
    // Particles refer to their type by handle, so destroying the type leaves them in place until
    // the update finds the handle invalid.
    ParticleType_Destroy(type);
    Update(1);
    EXPECT_EQ(ParticleSystem_Count(system), 0);
}

TEST_F(ParticleSystemsTest, BurstCountsBelowZeroAreOneInN) {
    const int32_t emitter = ParticleEmitter_Create(system);
    ParticleEmitter_SetRegion(system, emitter, 0, 10, 0, 10, 0, 0);
    for (uint32_t seed = 1; seed <= 12; ++seed) {
        Random_SetSeed(seed);
        // A count of -3 means one particle with a chance of one in three, decided by Random_Int(3)
        // being 0. This must be the burst's first draw; taking the position first would break the
        // prediction.
        const bool expectOne = Random_Int(3) == 0;
        Random_SetSeed(seed);
        ParticleSystem_ClearParticles(system);
        ParticleEmitter_Burst(system, emitter, type, -3);
        EXPECT_EQ(ParticleSystem_Count(system), expectOne ? 1 : 0) << "seed " << seed;
    }
    ParticleSystem_ClearParticles(system);
    ParticleEmitter_Burst(system, emitter, type, 0);
    EXPECT_EQ(ParticleSystem_Count(system), 0);
}

TEST_F(ParticleSystemsTest, BurstsStayInsideTheirRegionShapes) {
    const int32_t emitter = ParticleEmitter_Create(system);
    struct Row { int32_t shape, distribution; };
    const Row rows[] = {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {0, 2}};
    for (const Row& row : rows) {
        ParticleSystem_ClearParticles(system);
        ParticleEmitter_SetRegion(system, emitter, 0, 100, 0, 50, row.shape, row.distribution);
        ParticleEmitter_Burst(system, emitter, type, 200);
        // The full 200 must arrive, so a shape may not be produced by dropping the points that
        // fall outside it.
        ASSERT_EQ(ParticleSystem_Count(system), 200);
        for (const Particle& p : ParticleSystem_Get(system)->particles) {
            // Scaling to the range 0 to 1 lets one set of limits serve a region that is 100 wide
            // and 50 high.
            const float fx = p.x / 100, fy = p.y / 50;
            ASSERT_TRUE(fx >= 0 && fx <= 1 && fy >= 0 && fy <= 1);
            if (row.shape == 1) {
                // Shape 1 is the ellipse that touches the region's sides: the point (50, 0) scales
                // to (0.5, 0) and gives exactly 0.25. The extra 0.0001 allows for rounding.
                ASSERT_LE((fx - 0.5f) * (fx - 0.5f) + (fy - 0.5f) * (fy - 0.5f), 0.2501f);
            } else if (row.shape == 2) {
                // Shape 2 is a diamond with its corners at the middle of each side: (25, 12.5)
                // gives 0.25 + 0.25 = 0.5, right on its edge.
                ASSERT_LE(std::fabs(fx - 0.5f) + std::fabs(fy - 0.5f), 0.5001f);
            } else if (row.shape == 3) {
                // Shape 3 is the line from the region's minimum corner to its maximum corner.
                ASSERT_NEAR(fx, fy, 1e-5);
            }
        }
    }
}

TEST_F(ParticleSystemsTest, StreamsCreateAfterMotionAndEmittersReuseFreeSlots) {
    const int32_t first = ParticleEmitter_Create(system);
    const int32_t second = ParticleEmitter_Create(system);
    ParticleEmitter_Destroy(system, first);
    EXPECT_FALSE(ParticleEmitter_Exists(system, first));
    EXPECT_EQ(ParticleEmitter_Create(system), first);
    // A region of a single point; what matters here is the number and age of the particles. The
    // emitter made again in the first slot has no stream, so all three come from the second one.
    ParticleEmitter_SetRegion(system, second, 5, 5, 5, 5, 0, 0);
    ParticleEmitter_Stream(system, second, type, 3);
    Update(1);
    EXPECT_EQ(ParticleSystem_Count(system), 3);
    // Age 0 after an update shows that streams run once existing particles have been aged and
    // moved.
    EXPECT_EQ(First().age, 0);
    EXPECT_EQ(ParticleEmitter_Create(-1), -1);
}

TEST_F(ParticleSystemsTest, DepthWalkFindsAutomaticallyDrawnSystems) {
    const int32_t other = ParticleSystem_Create();
    const int32_t hidden = ParticleSystem_Create();
    ParticleSystem_SetDepth(system, 50);
    ParticleSystem_SetDepth(other, -20);
    ParticleSystem_SetDepth(hidden, 500);
    ParticleSystem_SetAutoDraw(hidden, false);
    // The walk starts at the highest depth and passes each result back in to get the next one
    // strictly below it: 50, then -20, then kNoParticleDepth as the end mark. The hidden system at
    // 500 takes no part.
    EXPECT_EQ(ParticleSystem_HighestDepth(), 50.0f);
    EXPECT_EQ(ParticleSystem_NextDepthBelow(50), -20.0f);
    EXPECT_EQ(ParticleSystem_NextDepthBelow(-20), kNoParticleDepth);
}

// Adds the particle module to the drawing fixture. The base SetUp runs first, so that its
// recording device is ready when the shape textures are made, and TearDown goes in reverse. The
// recorded calls are cleared last, leaving a test with only its own draws.
class ParticleDrawTest : public DrawingTest {
protected:
    void SetUp() override {
        DrawingTest::SetUp();
        ParticleModule_Init();
        Particle_CreateShapeTextures();
        system = ParticleSystem_Create();
        normal = ParticleType_Create();
        additive = ParticleType_Create();
        ParticleType_SetBlend(additive, true);
        device.ClearCalls();
    }
    void TearDown() override {
        ParticleModule_Shutdown();
        DrawingTest::TearDown();
    }
    int32_t system = -1, normal = -1, additive = -1;
};

TEST_F(ParticleDrawTest, ShapeParticlesBatchIntoOneListInDrawOrder) {
    ParticleSystem_CreateParticles(system, 10, 20, normal, 1);
    ParticleSystem_CreateParticles(system, 100, 20, normal, 1);
    ParticleSystem_SetPosition(system, 0.5f, 0);
    ParticleSystem_Draw(system);
    std::vector<DeviceCall> draws = Draws();
    ASSERT_EQ(draws.size(), 1u);
    std::vector<Vertex24> v = VerticesOf(draws[0]);
    // Each particle is a quad of two triangles, 6 vertices, so the second one starts at v[6]. The
    // 32 subtracted below is half the 64 pixel width of a shape at size 1.
    ASSERT_EQ(v.size(), 12u);
    EXPECT_EQ(v[0].x, 10 - 32.0f);  // X truncated: 10.5 -> 10
    EXPECT_EQ(v[6].x, 100 - 32.0f);
    EXPECT_EQ(v[0].colour, 0xFFFFFFFFu);
    EXPECT_EQ(v[2].u, 1.0f);
    device.ClearCalls();
    ParticleSystem_SetDrawOrder(system, false);
    ParticleSystem_Draw(system);
    v = VerticesOf(Draws().at(0));
    EXPECT_EQ(v[0].x, 100 - 32.0f);
}

TEST_F(ParticleDrawTest, AdditiveSwitchesCountAsDrawCallsAndNormalBlendingReturns) {
    Graphics_SetInterpolation(true);
    Graphics_SetBlendMode(0);
    GraphicsFlush();
    const uint32_t normalDest = device.StateValue(DeviceRenderState::DestBlend);
    ParticleSystem_CreateParticles(system, 0, 0, normal, 1);
    ParticleSystem_CreateParticles(system, 0, 0, additive, 1);
    ParticleSystem_CreateParticles(system, 0, 0, normal, 1);
    ParticleSystem_Draw(system);
    // Each change of blending ends the current batch. The two normal particles cannot share a
    // draw, because the additive one lies between them in draw order.
    EXPECT_EQ(Draws().size(), 3u);
    GraphicsFlush();
    EXPECT_EQ(device.StateValue(DeviceRenderState::DestBlend), normalDest);
    EXPECT_TRUE(Graphics_GetInterpolation());
}

TEST_F(ParticleDrawTest, ParticlesOfLifeZeroEndTheWalkAndDestroyedTypesAreSkipped) {
    const int32_t dead = ParticleType_Create();
    ParticleType_SetLife(dead, 0, 0);
    ParticleSystem_CreateParticles(system, 0, 0, normal, 1);
    ParticleSystem_CreateParticles(system, 0, 0, dead, 1);
    ParticleSystem_CreateParticles(system, 0, 0, normal, 1);
    ParticleSystem_Draw(system);
    std::vector<DeviceCall> draws = Draws();
    ASSERT_EQ(draws.size(), 1u);
    // Only the first particle is drawn. If the one of life 0 were merely skipped, the third would
    // follow and give 12 vertices.
    EXPECT_EQ(VerticesOf(draws[0]).size(), 6u);
    device.ClearCalls();
    ParticleSystem_ClearParticles(system);
    const int32_t doomed = ParticleType_Create();
    ParticleSystem_CreateParticles(system, 0, 0, doomed, 1);
    ParticleType_Destroy(doomed);
    ParticleSystem_CreateParticles(system, 0, 0, normal, 1);
    ParticleSystem_Draw(system);
    // A destroyed type is passed over and the walk goes on, so the normal particle behind it still
    // gives its 6 vertices.
    EXPECT_EQ(VerticesOf(Draws().at(0)).size(), 6u);
}

// Large shape particles become the polygon around their visible texels, and
// particles of alpha 0 are left out, only where transparent texels draw
// nothing: blending by alpha, no shader, no depth or stencil writes.
TEST_F(ParticleDrawTest, LargeParticlesAreTrimmedAndInvisibleOnesLeftOutOnlyUnderAlphaBlending) {
    constexpr int32_t kCloud = 11;
    struct Row {
        const char* states;
        bool additive;
        int32_t blendMode;  // for the normal type: the mode the game left set
        uint32_t stencil;
        bool trimmed;
    };
    const Row rows[] = {{"additive", true, 0, 0, true},       {"normal", false, 0, 0, true},
                        {"subtract", false, 3, 0, false},     {"stencil test", true, 0, 1, false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.states);
        const int32_t type = row.additive ? additive : normal;
        ParticleType_SetShape(type, kCloud);
        ParticleType_SetSize(type, 8, 8, 0, 0);
        ParticleSystem_ClearParticles(system);
        ParticleType_SetAlpha1(type, 0);
        ParticleSystem_CreateParticles(system, 500, 300, type, 1);
        // The first particle keeps alpha 0, since alpha is copied at creation and no update runs
        // before drawing. The system thus holds one invisible and one half visible particle at the
        // same place.
        ParticleType_SetAlpha1(type, 0.5f);
        ParticleSystem_CreateParticles(system, 500, 300, type, 1);
        // A normal particle is blended with whatever mode is set at the time, so mode 3 reaches
        // it; an additive one brings its own blending.
        Graphics_SetBlendMode(row.blendMode);
        RenderStateCache_SetState(kStateStencilEnable, row.stencil);
        device.ClearCalls();
        ParticleSystem_Draw(system);
        GraphicsFlush();
        std::vector<DeviceCall> draws = Draws();
        ASSERT_EQ(draws.size(), 1u);
        const std::vector<Vertex24> v = VerticesOf(draws[0]);
        if (row.trimmed) {
            // A fan around n corners makes n - 2 triangles, so a polygon of five corners already
            // gives 9 vertices where the quad has 6.
            ASSERT_GT(v.size(), 6u) << "one particle, as a fan of more than two triangles";
            EXPECT_EQ(v.size() % 3, 0u);
            for (const Vertex24& corner : v) {
                // Alpha sits in the top byte, and 0.5 * 255 = 127.5 is cut down to 127.
                EXPECT_EQ(corner.colour >> 24, 127u);
                EXPECT_TRUE(corner.u >= 0 && corner.u <= 1 && corner.v >= 0 && corner.v <= 1);
                // Inside the quad, and off its corners.
                EXPECT_LE(std::fabs(corner.x - 500), 256.0f);
                // Size 8 makes the quad 512 wide, 256 to each side of the centre, with its corners
                // about 362 away. Staying 8 below that shows they have been cut off.
                EXPECT_LT(std::hypot(corner.x - 500, corner.y - 300), 256.0f * std::sqrt(2.0f) - 8);
            }
        } else {
            EXPECT_EQ(v.size(), 12u) << "both particles, as quads";
        }
        // The render state outlives the row, so the stencil test and blend mode are put back for
        // the next one.
        RenderStateCache_SetState(kStateStencilEnable, 0);
        Graphics_SetBlendMode(0);
    }
}

// Stands in for the sprite drawing hooks, which are plain function pointers; the log is static so
// that they can reach it. Sprite 3 has 4 frames and any other handle answers -1.
struct SpriteFrameLog {
    static inline std::vector<int32_t> frames;
    static int32_t FrameCount(int32_t sprite) { return sprite == 3 ? 4 : -1; }
    static void Draw(int32_t, int32_t frame, float, float, float, float, float, uint32_t, float) {
        frames.push_back(frame);
    }
};

TEST_F(ParticleSystemsTest, SpriteFramesFollowAnimationStretchAndRandomStart) {
    g_ParticleSpriteHooks = {.frameCount = &SpriteFrameLog::FrameCount, .draw = &SpriteFrameLog::Draw};
    struct Row { bool animate, stretch, randomStart; int32_t expected; };
    // After 6 of 10 steps, plain animation passes on 6 although the sprite has only 4 frames, so
    // wrapping is left to the draw hook. Stretching spreads the 4 frames over the life: 6 * 4 / 10
    // = 2 in whole numbers.
    const Row rows[] = {{false, false, false, 0}, {true, false, false, 6}, {true, true, false, 6 * 4 / 10}};
    for (const Row& row : rows) {
        ParticleSystem_ClearParticles(system);
        SpriteFrameLog::frames.clear();
        ParticleType_SetSprite(type, 3, row.animate, row.stretch, row.randomStart);
        ParticleType_SetLife(type, 10, 10);
        ParticleSystem_CreateParticles(system, 0, 0, type, 1);
        Update(6);
        ParticleSystem_Draw(system);
        ASSERT_EQ(SpriteFrameLog::frames.size(), 1u);
        EXPECT_EQ(SpriteFrameLog::frames[0], row.expected);
    }
    ParticleSystem_ClearParticles(system);
    ParticleType_SetSprite(type, 3, false, false, true);
    Random_SetSeed(9);
    const int32_t start = Random_Int(10000);  // no range of the type is wide enough to draw
    Random_SetSeed(9);
    ParticleSystem_CreateParticles(system, 0, 0, type, 1);
    EXPECT_EQ(First().startFrame, start);
    // Choosing a shape drops the sprite, so a type has one or the other.
    ParticleType_SetShape(type, 2);
    EXPECT_EQ(ParticleType_Get(type)->sprite, -1);
    g_ParticleSpriteHooks = {};
}

}  // namespace
