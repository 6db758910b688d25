// The explosion's burst (particles, debris, one sound) and the debris' fall,
// trail and end outside the view.
#include "PlayerSideFixture.h"

namespace {

using namespace fwl;
using namespace playerside;

// Runs the explosion's Create and the debris' Create and Step directly, with no game loop between
// them. The explosion does all its work in its Create: it makes rounds of particles with a piece
// of debris each, plays one sound and marks itself. Chance sets the number of rounds and the
// speeds, so those are checked by range or over many seeds, while the fall tests set vspeed
// themselves to get exact sums.
class ExplosionTest : public PlayerSideTest {
protected:
    CLiveInstance* Debris(float x, float y) {
        return SpawnSizedAndCreated(x, y, object::Escombro, fwl_Object_Escombro_Create_0, 32, 32, 16, 16);
    }
};

TEST_F(ExplosionTest, ABurstMakesTwoToEightRoundsOfParticlesAndDebrisAndOneSound) {
    std::set<size_t> roundCounts;
    for (uint32_t seed = 1; seed <= 40; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        g_StandIns.calls.clear();
        // The last seed's pieces are marked as gone so that they do not add to this burst; forty
        // bursts of two pieces or more would soon pass the limit of eight.
        for (CLiveInstance* piece : InstancesOf(object::Escombro)) piece->marked = true;
        Random_SetSeed(seed);
        CLiveInstance* explosion = Spawn(700, 250, object::Explosion);
        fwl_Object_Explosion_Create_0(explosion, explosion);

        const std::vector<CLiveInstance*> debris = InstancesOf(object::Escombro);
        ASSERT_GE(debris.size(), 2u);
        ASSERT_LE(debris.size(), 8u);
        roundCounts.insert(debris.size());
        for (CLiveInstance* piece : debris) {
            // Debris starts 100 pixels to the right of the explosion, 700 + 100, while the
            // particles stay at 700.
            EXPECT_EQ(piece->x, 800);
            EXPECT_EQ(piece->y, 250);
        }
        const std::vector<Particles> made = ParticlesMade();
        ASSERT_EQ(made.size(), 3 * debris.size()) << "one fire, one glow and one smoke per round";
        for (size_t i = 0; i < made.size(); ++i) {
            // Each round makes its three particles in this order, so the index modulo 3 gives the
            // type: index 4 is kBlendExplo, the glow of the second round.
            const double types[] = {kSimpleExplo, kBlendExplo, kSimpleHumo};
            EXPECT_EQ(made[i].system, kFrontSystem);
            EXPECT_EQ(made[i].type, types[i % 3]);
            EXPECT_EQ(made[i].x, 700);
            EXPECT_EQ(made[i].y, 250);
            EXPECT_EQ(made[i].count, 1);
        }

        const std::vector<StandInCall> plays = g_StandIns.Named("audio_play_sound");
        ASSERT_EQ(plays.size(), 1u);
        const std::set<double> explosions = {sound::explo1_SFX, sound::explo2_SFX, sound::explo3_SFX,
                                             sound::explo4_SFX};
        EXPECT_TRUE(explosions.count(plays[0].numbers.at(0)));
        EXPECT_EQ(plays[0].numbers.at(1), 10);
        EXPECT_EQ(plays[0].numbers.at(2), 0);
        const std::vector<StandInCall> gains = g_StandIns.Named("audio_sound_gain");
        ASSERT_EQ(gains.size(), 1u);
        EXPECT_EQ(gains[0].numbers, (std::vector<double>{77, 0.5, 0}));
        const std::vector<StandInCall> pitches = g_StandIns.Named("audio_sound_pitch");
        ASSERT_EQ(pitches.size(), 1u);
        EXPECT_EQ(pitches[0].numbers.at(0), 77);
        EXPECT_GE(pitches[0].numbers.at(1), 0.7);
        EXPECT_LE(pitches[0].numbers.at(1), 1.3);

        EXPECT_TRUE(explosion->marked) << "its work done, it does not linger until the room ends";
    }
    EXPECT_GE(roundCounts.size(), 4u) << "the number of rounds varies";
}

TEST_F(ExplosionTest, DebrisIsThrownAtARandomSpeed) {
    for (int piece = 0; piece < 30; ++piece) {
        CLiveInstance* made = Debris(500, 300);
        EXPECT_GE(made->hspeed, -4);
        EXPECT_LE(made->hspeed, 4);
        EXPECT_GE(made->vspeed, -1);
        EXPECT_LE(made->vspeed, 4);
    }
}

TEST_F(ExplosionTest, DebrisFallsAndTrailsSmokeInsideTheView) {
    CLiveInstance* piece = Debris(500, 300);
    // Replaces the random speed of Create, so that one step's pull of 0.15 gives exactly 1.15.
    piece->SetVSpeed(1);
    fwl_Object_Escombro_Step_0(piece, piece);
    EXPECT_FLOAT_EQ(piece->vspeed, 1.15f);
    EXPECT_FALSE(piece->marked);
    ExpectOneBurst(kRearSystem, kHumoTrail, 500, 300);
}

TEST_F(ExplosionTest, DebrisOutsideTheViewGoesButLeavesOneLastTrailParticle) {
    struct Case {
        float x, y;
        // The limits themselves still count as inside: 1080 + 32 = 1112 stays and 1113 goes.
        bool gone;
    };
    // View 0 is 1080 x 720 at (0, 0); the piece's sprite adds 32 on each side.
    const Case cases[] = {{-32, 300, false}, {-33, 300, true}, {1112, 300, false}, {1113, 300, true},
                          {500, 752, false}, {500, 753, true}, {500, -40, true}};
    for (const Case& test : cases) {
        g_StandIns.calls.clear();
        CLiveInstance* piece = Debris(test.x, test.y);
        piece->SetVSpeed(2);
        fwl_Object_Escombro_Step_0(piece, piece);
        EXPECT_EQ(piece->marked, test.gone) << test.x << "," << test.y;
        // A piece that goes gets no more gravity and keeps its 2, yet the trail particle is made
        // in either case.
        EXPECT_FLOAT_EQ(piece->vspeed, test.gone ? 2.0f : 2.15f);
        EXPECT_EQ(ParticlesMade().size(), 1u);
    }
}

}  // namespace
