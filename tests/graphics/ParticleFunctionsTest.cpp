// The particle built-ins' registration and rounding, and the ready-made effects.
#include <gtest/gtest.h>

#include <string>

#include "code/BuiltinFunctions.h"
#include "core/Random.h"
#include "core/TaggedValue.h"
#include "graphics/ParticleFunctions.h"
#include "graphics/ParticleSystems.h"

namespace {

// Calls the particle built-ins as a script would, through their table of rows, and checks the
// handles, counts and type fields they leave behind. Each test starts from a freshly initialised
// particle module and a fixed seed, with hooks that report a 640 by 480 room. The hooks read speed
// and fps at the time of the call, so a test can change the rate after SetUp. TearDown shuts the
// module down, empties the hooks and frees the function table, so nothing registered by one test
// reaches the next.
class ParticleFunctionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ParticleModule_Init();
        Random_SetSeed(5);
        g_EffectRoomHooks = {.roomWidth = [] { return 640.0; }, .roomHeight = [] { return 480.0; },
                             .roomSpeed = [] { return speed; }, .framesPerSecond = [] { return fps; }};
        speed = fps = 30;
    }
    void TearDown() override {
        ParticleModule_Shutdown();
        g_EffectRoomHooks = {};
        Code_Function_FreeTable();
    }

    // Looks the row up by name and runs its routine directly, with no registration needed. The
    // result starts as -99, so a routine that leaves it untouched can be told from one that
    // answers 0. At most 8 values fit in args. An unknown name fails the test and returns 0.
    double Call(const char* name, std::initializer_list<double> values) {
        for (const BuiltinRow& row : kParticleFunctionRows) {
            if (std::string(row.name) != name) continue;
            CTaggedValue args[8] = {};
            int32_t n = 0;
            for (double v : values) TaggedValue_SetReal(&args[n++], v);
            CTaggedValue result{};
            TaggedValue_SetReal(&result, -99);
            row.routine(result, nullptr, nullptr, n, args);
            return result.real;
        }
        ADD_FAILURE() << "no row " << name;
        return 0;
    }

    // Static because the hook lambdas capture nothing and so cannot reach members of a fixture
    // object.
    static inline double speed = 30, fps = 30;
};

TEST_F(ParticleFunctionsTest, EveryNameIsRegisteredWithItsArgumentCount) {
    InitParticleFunctions();
    struct Row { const char* name; int32_t args; };
    const Row rows[] = {{"part_type_create", 0}, {"part_type_sprite", 5}, {"part_type_orientation", 6},
                        {"part_type_colour_rgb", 7}, {"part_type_color", 4}, {"part_type_alpha", 4},
                        {"part_system_drawit", 1}, {"part_particles_create_colour", 6},
                        {"part_emitter_region", 8}, {"effect_create_above", 5}, {"effect_clear", 0}};
    for (const Row& row : rows) {
        int32_t id = -1;
        ASSERT_TRUE(Code_Function_Lookup(row.name, &id)) << row.name;
        EXPECT_EQ(Code_Function_ArgCount(id), row.args) << row.name;
    }
    for (const BuiltinRow& row : kParticleFunctionRows) {
        int32_t id = -1;
        EXPECT_TRUE(Code_Function_Lookup(row.name, &id)) << row.name;
    }
}

TEST_F(ParticleFunctionsTest, HandlesRoundToEvenAndMissingOnesAnswerNothing) {
    EXPECT_EQ(Call("part_type_exists", {-1}), 0);
    EXPECT_EQ(Call("part_emitter_create", {7}), -1);
    for (int i = 0; i < 5; ++i) Call("part_type_create", {});
    // Ties go to the even neighbour: 2.5 becomes 2 and 3.5 becomes 4. Rounding halves up, or
    // cutting off the fraction, would hit type 3 in one of the two calls, so its survival rules
    // out both.
    Call("part_type_destroy", {2.5});  // addresses 2
    EXPECT_FALSE(ParticleType_Exists(2));
    Call("part_type_destroy", {3.5});  // addresses 4
    EXPECT_FALSE(ParticleType_Exists(4));
    EXPECT_TRUE(ParticleType_Exists(3));
    const double system = Call("part_system_create", {});
    Call("part_particles_create", {system, 1, 2, 0, 4});
    EXPECT_EQ(Call("part_particles_count", {system}), 4);
}

TEST_F(ParticleFunctionsTest, AMediumExplosionAboveMakesTwentyColouredAndOneBlack) {
    // Size 7 lies outside the 0, 1 and 2 used elsewhere and gives the medium effect.
    Call("effect_create_above", {0, 50, 60, 7, 0x00FF00});
    const ParticleSystem* above = ParticleSystem_Get(Effect_SystemAbove());
    ASSERT_NE(above, nullptr);
    EXPECT_EQ(above->depth, -100000.0f);
    ASSERT_EQ(above->particles.size(), 21u);
    EXPECT_EQ(above->particles[0].colour, 0x00FF00u);
    EXPECT_EQ(above->particles[20].colour, 0u);
    EXPECT_EQ(ParticleType_Get(Effect_TypeHandle(2))->sizeMin, 0.3f);
    EXPECT_EQ(ParticleSystem_Get(Effect_SystemBelow())->depth, 100000.0f);
}

TEST_F(ParticleFunctionsTest, SpeedFactorHalvesAtSixtyStepsPerSecond) {
    speed = fps = 60;
    // The first argument true selects the system below, false the one above.
    Effect_Create(true, 1, 0, 0, 0, 0xFFFFFF);
    const ParticleType& ring = *ParticleType_Get(Effect_TypeHandle(6));
    EXPECT_EQ(ring.lifeMin, 20);
    EXPECT_EQ(ring.lifeMax, 24);
    EXPECT_FLOAT_EQ(ring.sizeIncrease, 0.075f);
}

TEST_F(ParticleFunctionsTest, RainIgnoresItsPositionAndSizesGiveTheirCounts) {
    struct Row { int32_t kind, size; size_t count; };
    const Row rows[] = {{10, 0, 2}, {10, 1, 5}, {10, 2, 9}, {11, 2, 7}, {3, 0, 75}, {4, 1, 11}};
    for (const Row& row : rows) {
        // Without this the counts of earlier rows would add up in the same system.
        Effect_Clear();
        Effect_Create(true, row.kind, 5000, 5000, row.size, 0xFFFFFF);
        const ParticleSystem& below = *ParticleSystem_Get(Effect_SystemBelow());
        EXPECT_EQ(below.particles.size(), row.count) << "kind " << row.kind;
        if (row.kind == 10) {
            for (const Particle& p : below.particles) {
                // The bound is 1.2 * 640 = 768, far left of the 5000 passed in, so the position
                // cannot have been used.
                EXPECT_LT(p.x, 1.2f * 640);
                EXPECT_LT(p.y, -10.0f);
            }
        }
    }
}

TEST_F(ParticleFunctionsTest, ClearingEffectsKeepsSystemsAndTypes) {
    Effect_Create(false, 6, 0, 0, 1, 0xFFFFFF);
    const int32_t star = Effect_TypeHandle(22);
    Call("effect_clear", {});
    EXPECT_EQ(ParticleSystem_Count(Effect_SystemAbove()), 0);
    EXPECT_TRUE(ParticleSystem_Exists(Effect_SystemAbove()));
    EXPECT_TRUE(ParticleType_Exists(star));
    // Kind 12 creates nothing; the system was emptied just before, so the count stays 0.
    Effect_Create(false, 12, 0, 0, 1, 0xFFFFFF);
    EXPECT_EQ(ParticleSystem_Count(Effect_SystemAbove()), 0);
}

}  // namespace
