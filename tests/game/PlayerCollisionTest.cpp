// The player side's one collision event: contact damage by the pair of tags,
// contact score, burning, sparks, the caverns' safe stretch, weapon damage,
// the hit flashes, and the weapon a craft collects from a pickup.
#include "PlayerSideFixture.h"

#include <cmath>

namespace {

using namespace fwl;
using namespace playerside;

// Calls the collision unit directly on hand-made pairs of instances and checks what it leaves on
// both sides, in the score, in the globals and among the recorded calls. Each case builds its pair
// with Tagged or Pickup, passes it to Collide with the player-side instance first, and reads the
// slots back. Recorded calls, the score and the globals outlive a case, so the loops reset those
// they are about to check. A pickup's kind is drawn at random inside the event, so tests that need
// a given kind seed the generator just before Collide.
class PlayerCollisionTest : public PlayerSideTest {
protected:
    // The tag in nombre is what the cases vary. Shots, flames and mines spawn as plain Enemigo
    // objects by default, so a differing result comes from the tag and not from the object index.
    CLiveInstance* Tagged(const char* tag, float x, float y, double life, int32_t objectIndex = object::Enemigo) {
        CLiveInstance* instance = Spawn(x, y, objectIndex);
        Slot(instance, slot::nombre) = tag;
        Slot(instance, slot::vida) = life;
        return instance;
    }
    // No step runs and no overlap is tested, so a pair collides wherever it stands. Positions
    // matter only for what the event works out from them, such as the spark's place or the safe
    // stretch.
    void Collide(CLiveInstance* self, CLiveInstance* other) { fwl_Object_Jugador_Collision_53(self, other); }
    // Both sides get the tocado mark, but the alarm is checked on self alone.
    static void ExpectFlashing(CLiveInstance* self, CLiveInstance* other) {
        EXPECT_EQ(Slot(other, slot::tocado).Real(), 1);
        EXPECT_EQ(Slot(self, slot::tocado).Real(), 1);
        EXPECT_EQ(self->alarm[3], 20);
    }
    // A floating pickup at (x, y).
    CLiveInstance* Pickup(float x, float y) {
        // A tipo of -1 means not yet collected; taking the pickup overwrites it with the kind. The
        // speed of 4 is there so that a test can see the pickup brought to a stop.
        CLiveInstance* pickup = Tagged("PowerUp", x, y, 0, object::PowerUps);
        Slot(pickup, slot::tipo) = -1;
        pickup->SetSpeed(4);
        return pickup;
    }
};

TEST_F(PlayerCollisionTest, CraftsAndDronesTakeTheDamageOfEachEnemySideTag) {
    struct Case {
        const char* selfTag;
        const char* otherTag;
        double selfLoss, otherLoss;
        double burning;
        size_t sparks;
    };
    // The losses are subtracted from 100 for self and 50 for the enemy: VoreVevazo against Mina
    // ends at 25 and 45. The Marciano row costs neither side anything, yet the point and the flash
    // are still expected.
    const Case cases[] = {
        {"VoreVevazo", "Disparo1", 15, 1, 0, 0}, {"VoreVevazo", "Llama", 5, 1, 1, 0},
        {"VoreVevazo", "Rocket", 75, 1, 0, 0},   {"VoreVevazo", "Mina", 75, 5, 0, 0},
        {"VoreVevazo", "Canonazo", 75, 5, 0, 0}, {"VoreVevazo", "enemigo", 5, 1, 0, 1},
        {"VoreVevazo", "Marciano", 0, 0, 0, 0},  {"DeduRodi", "Disparo1", 15, 1, 0, 0},
        {"DeduRodi", "enemigo", 5, 1, 0, 1},     {"TeslaDrone", "Disparo1", 15, 1, 0, 0},
        {"TeslaDrone", "Llama", 5, 1, 1, 0},     {"TeslaDrone", "enemigo", 5, 1, 0, 1},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(std::string(test.selfTag) + " against " + test.otherTag);
        g_StandIns.calls.clear();
        // Starting from 10 tells adding a point from setting the score to 1: crafts end at 11, the
        // drone stays at 10.
        g_Score = 10;
        CLiveInstance* self = Tagged(test.selfTag, 400, 300, 100, object::VoreVevazo);
        CLiveInstance* enemy = Tagged(test.otherTag, 450, 300, 50);
        Collide(self, enemy);
        EXPECT_EQ(Slot(self, slot::vida).Real(), 100 - test.selfLoss);
        EXPECT_EQ(Slot(enemy, slot::vida).Real(), 50 - test.otherLoss);
        EXPECT_EQ(Slot(self, slot::enllamas).Real(), test.burning);
        EXPECT_EQ(ParticlesMade().size(), test.sparks);
        EXPECT_EQ(g_Score, std::string(test.selfTag) == "TeslaDrone" ? 10 : 11) << "contact earns crafts a point";
        ExpectFlashing(self, enemy);
    }
}

TEST_F(PlayerCollisionTest, ACraftRestingOnAnEnemyLosesAndScoresOnEveryStep) {
    CLiveInstance* enemy = Tagged("enemigo", 250, 360, 40);
    for (int step = 0; step < 3; ++step) Collide(craft, enemy);
    // The fixture gives the craft no life, so three contacts at 5 each go from 0 to -15. This pins
    // that repeated contact has no grace period and that life is not held at zero.
    EXPECT_EQ(Slot(craft, slot::vida).Real(), -15);
    EXPECT_EQ(Slot(enemy, slot::vida).Real(), 37);
    EXPECT_EQ(g_Score, 3);
}

TEST_F(PlayerCollisionTest, TheSparkFliesFortyPixelsFromTheCraftTowardsTheEnemy) {
    struct Case {
        float enemyX, enemyY;
        double sparkX, sparkY;
    };
    // The craft stands at (200, 360) and each enemy is 100 pixels away along one axis. For the
    // enemy above it, at y 260, the spark belongs at 360 - 40 = 320, since y grows downwards.
    const Case cases[] = {{300, 360, 240, 360}, {200, 260, 200, 320}, {100, 360, 160, 360}};
    for (const Case& test : cases) {
        g_StandIns.calls.clear();
        Collide(craft, Tagged("enemigo", test.enemyX, test.enemyY, 10));
        const std::vector<Particles> sparks = ParticlesMade();
        // Must stop the test on failure, because the lines below index the first spark.
        ASSERT_EQ(sparks.size(), 1u);
        EXPECT_EQ(sparks[0].system, kFrontSystem);
        EXPECT_EQ(sparks[0].type, kChispa2);
        EXPECT_EQ(sparks[0].count, 1);
        // The spark may land up to six pixels off on each axis; the extra 0.0001 leaves room for
        // float rounding.
        EXPECT_LE(std::fabs(sparks[0].x - test.sparkX), 6.0001) << test.enemyX << "," << test.enemyY;
        EXPECT_LE(std::fabs(sparks[0].y - test.sparkY), 6.0001) << test.enemyX << "," << test.enemyY;
    }
}

TEST_F(PlayerCollisionTest, TheCavernsSafeStretchSparesTheCraftButNotTheEnemy) {
    struct Case {
        const char* level;
        float x;
        double loss;
    };
    // Both ends belong to the stretch: 18000 and 40000 cost nothing, 17999 and 40001 cost 5. The
    // city row shows that x alone does not protect.
    const Case cases[] = {{"cavernas", 17999, 5}, {"cavernas", 18000, 0}, {"cavernas", 29000, 0},
                          {"cavernas", 40000, 0}, {"cavernas", 40001, 5}, {"city", 20000, 5}};
    for (const Case& test : cases) {
        g_StandIns.calls.clear();
        Global(global::fase) = test.level;
        CLiveInstance* self = Tagged("VoreVevazo", test.x, 300, 100, object::VoreVevazo);
        // The enemy stands 30 pixels further on, which puts it at 18029 in the first row and 40030
        // in the fourth. The expected losses there hold only if the craft's own x decides.
        CLiveInstance* enemy = Tagged("enemigo", test.x + 30, 300, 20);
        Collide(self, enemy);
        EXPECT_EQ(Slot(self, slot::vida).Real(), 100 - test.loss) << test.level << " at " << test.x;
        EXPECT_EQ(Slot(enemy, slot::vida).Real(), 19);
        EXPECT_EQ(ParticlesMade().size(), 1u) << "the spark still flies";
    }
    Global(global::fase) = "cavernas";
    CLiveInstance* self = Tagged("VoreVevazo", 20000, 300, 100, object::VoreVevazo);
    Collide(self, Tagged("Disparo1", 20000, 300, 1));
    EXPECT_EQ(Slot(self, slot::vida).Real(), 85) << "only enemy bodies are harmless there";
}

TEST_F(PlayerCollisionTest, PlayerWeaponsHurtOnlyShootableEnemies) {
    struct Case {
        const char* weapon;
        double super;
        const char* enemy;
        double weaponLoss, enemyLoss;
    };
    // With super set, Disparo takes 2 instead of 1, so a Mina drops from 100 to 98. Rows with
    // zeros are pairs that exchange no damage, where even the weapon keeps its life; Bomba2 hurts
    // nothing through this event.
    const Case cases[] = {
        {"Disparo", 0, "enemigo", 1, 1},  {"Disparo", 1, "Mina", 1, 2},    {"Disparo", 0, "Mina", 1, 1},
        {"Disparo", 1, "Rocket", 1, 2},   {"Bomba", 0, "enemigo", 1, 50},  {"Bomba", 0, "Rocket", 1, 50},
        {"Cobete", 0, "Mina", 1, 50},     {"Cobete", 0, "enemigo", 1, 50}, {"Disparo", 0, "Disparo1", 0, 0},
        {"Disparo", 0, "PowerUp", 0, 0},  {"Bomba", 0, "Llama", 0, 0},     {"Cobete", 0, "Canonazo", 0, 0},
        {"Bomba2", 0, "enemigo", 0, 0},   {"Bomba2", 0, "Mina", 0, 0},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(std::string(test.weapon) + " against " + test.enemy);
        g_Score = 0;
        CLiveInstance* weapon = Tagged(test.weapon, 500, 300, 1, object::Disparo);
        Slot(weapon, slot::super) = test.super;
        CLiveInstance* enemy = Tagged(test.enemy, 510, 300, 100);
        Slot(enemy, slot::tipo) = -1;
        Collide(weapon, enemy);
        EXPECT_EQ(Slot(weapon, slot::vida).Real(), 1 - test.weaponLoss);
        EXPECT_EQ(Slot(enemy, slot::vida).Real(), 100 - test.enemyLoss);
        EXPECT_EQ(Slot(enemy, slot::tipo).Real(), -1) << "weapons collect nothing";
        EXPECT_EQ(g_Score, 0);
        // The flash is expected in the rows without damage too.
        ExpectFlashing(weapon, enemy);
    }
    // The loop never clears the recorded calls, so this one check covers all its cases.
    EXPECT_TRUE(g_StandIns.Named("part_particles_create").empty());
}

TEST_F(PlayerCollisionTest, ACraftCollectsEachKindThatItMayStillTake) {
    struct Case {
        int kind;
        int32_t holding;
        double before, after;
    };
    // Most of the starting amounts lie just under the point where a kind is refused, 99 against
    // 100 or 4 against 5, and 99.5 shows that fractions count. The grant replaces the amount and
    // does not add to it: 4 mines become 50, not 54.
    const Case cases[] = {
        {1, global::superDisparo1, 99, 999}, {2, global::triShoot1, 0, 999},  {3, global::minas1, 4, 50},
        {4, global::vortex1, 0, 1},          {5, global::cobete1, 24, 200},   {6, global::sbombas1, 0, 100},
        {7, global::teslaRay1, 99.5, 500},   {8, global::teslaDrone11, 0, 1},
    };
    // With the view at 1000, a pickup at x 1500 must store 1500 - 1000 = 500 as its posXrel.
    SetView(1000);
    for (const Case& test : cases) {
        SCOPED_TRACE("kind " + std::to_string(test.kind));
        g_StandIns.calls.clear();
        Global(global::powerUp) = 0;
        Global(test.holding) = test.before;
        CLiveInstance* pickup = Pickup(1500, 300);
        // The search for a seed uses up draws, so the generator is set again to the seed found.
        // Nothing may draw between this line and Collide, or the kind would shift.
        Random_SetSeed(SeedDrawingKind(test.kind));
        Collide(craft, pickup);
        EXPECT_EQ(Global(test.holding).Real(), test.after);
        EXPECT_EQ(Slot(pickup, slot::tipo).Real(), test.kind);
        EXPECT_EQ(Slot(pickup, slot::posXrel).Real(), 500);
        EXPECT_EQ(pickup->speed, 0);
        // The weapons fixture gives explo_SPR a bounding box of a single pixel, so a taken pickup
        // has next to nothing left to collide with.
        EXPECT_EQ(pickup->mask_index, sprite::explo_SPR);
        EXPECT_EQ(Global(global::powerUp).Real(), 1);
        const std::vector<double> expectedSounds =
            test.kind == 4 ? std::vector<double>{sound::shield_SFX, sound::bonus_SFX} : std::vector<double>{sound::bonus_SFX};
        EXPECT_EQ(SoundsPlayed(), expectedSounds);
        const std::vector<StandInCall> gains = g_StandIns.Named("audio_sound_gain");
        ASSERT_EQ(gains.size(), expectedSounds.size());
        for (const StandInCall& gain : gains) EXPECT_EQ(gain.numbers, (std::vector<double>{77, 0.5, 0}));
        // Relies on the nine craft slots and the nine globals being numbered in the same order.
        // All nine are compared, so the craft's whole copy must be current, not just the kind
        // granted.
        for (int k = 0; k < 9; ++k) {
            EXPECT_EQ(Slot(craft, slot::superDisparo + k).Real(), Global(global::superDisparo1 + k).Real())
                << "copy " << k;
        }
        ExpectFlashing(craft, pickup);
    }
}

TEST_F(PlayerCollisionTest, KindsAlreadyHeldAreDrawnAgainUntilOneIsGranted) {
    // Each holding sits exactly at the amount where its kind is refused, and both drones are held,
    // which rules out kind 8. Kind 4 stays open even though vortex1 is already 1.
    Global(global::superDisparo1) = 100;
    Global(global::triShoot1) = 100;
    Global(global::minas1) = 5;
    Global(global::cobete1) = 25;
    Global(global::sbombas1) = 15;
    Global(global::teslaRay1) = 100;
    Global(global::teslaDrone11) = 1;
    Global(global::teslaDrone21) = 1;
    Global(global::vortex1) = 1;
    CLiveInstance* vortex = Tagged("TeslaDrone", 200, 360, 10, object::Vortex);
    Slot(craft, slot::teslaVortex) = vortex->id;
    // No seed is set per pickup, so the five rounds start from different points in the random
    // sequence and can meet different refused kinds.
    for (int pickups = 0; pickups < 5; ++pickups) {
        g_StandIns.calls.clear();
        // Lowered again each round, so that the 1000 below comes from this pickup and not from the
        // one before.
        Slot(vortex, slot::vida) = 10;
        CLiveInstance* pickup = Pickup(500, 300);
        Collide(craft, pickup);
        EXPECT_EQ(Slot(pickup, slot::tipo).Real(), 4) << "only the vortex can still be given";
        EXPECT_EQ(Slot(vortex, slot::vida).Real(), 1000) << "the running vortex is refilled";
        EXPECT_EQ(Global(global::vortex1).Real(), 1);
        EXPECT_EQ(SoundsPlayed(), std::vector<double>{sound::bonus_SFX}) << "no shield sound for a refill";
    }
    EXPECT_EQ(Global(global::minas1).Real(), 5);

    // A craft whose vortex id was never set refills no instance of object 0.
    AddGameObject(0, "Dummie");
    CLiveInstance* objectZero = Instance_FindById(instance_create_direct(0, 0, 0));
    ASSERT_NE(objectZero, nullptr);
    Slot(objectZero, slot::vida) = 7;
    // The holdings are still full, so the draw ends at the vortex again. An id of 0 would address
    // the instances of object 0, and the 7 would then turn into 1000.
    Slot(craft, slot::teslaVortex) = 0;
    Collide(craft, Pickup(500, 300));
    EXPECT_EQ(Slot(objectZero, slot::vida).Real(), 7);
}

TEST_F(PlayerCollisionTest, TheSecondDroneComesWhenTheFirstIsHeld) {
    Global(global::teslaDrone11) = 1;
    Random_SetSeed(SeedDrawingKind(8));
    Collide(craft, Pickup(500, 300));
    EXPECT_EQ(Global(global::teslaDrone11).Real(), 1);
    EXPECT_EQ(Global(global::teslaDrone21).Real(), 1);
    EXPECT_EQ(Slot(craft, slot::teslaDrone2).Real(), 1);
}

TEST_F(PlayerCollisionTest, PlayerTwoCollectsIntoItsOwnHoldings) {
    CLiveInstance* second = Tagged("DeduRodi", 300, 500, 145, object::DeduRodi);
    CLiveInstance* pickup = Pickup(320, 500);
    Random_SetSeed(SeedDrawingKind(3));
    Collide(second, pickup);
    EXPECT_EQ(Global(global::minas2).Real(), 50);
    EXPECT_EQ(Global(global::minas1).Real(), 0);
    // Player two's kinds are stored 8 higher, so kind 3 becomes 11.
    EXPECT_EQ(Slot(pickup, slot::tipo).Real(), 11);
    EXPECT_EQ(Slot(second, slot::minas).Real(), 50);
    EXPECT_EQ(Slot(craft, slot::minas).Real(), 0);
}

TEST_F(PlayerCollisionTest, DronesAndSecondComersCollectNothing) {
    CLiveInstance* drone = Tagged("TeslaDrone", 300, 300, 100, object::TeslaDrone);
    CLiveInstance* pickup = Pickup(300, 300);
    Collide(drone, pickup);
    EXPECT_EQ(Global(global::powerUp).Real(), 1) << "a touch by any player-side instance counts";
    EXPECT_EQ(Slot(pickup, slot::tipo).Real(), -1) << "still floating";
    EXPECT_TRUE(SoundsPlayed().empty());
    EXPECT_EQ(g_Score, 0);

    // The drone left the pickup floating, so the craft can still take it here. The kind is not
    // seeded, which is why it is read back and compared later.
    Collide(craft, pickup);
    const double taken = Slot(pickup, slot::tipo);
    ASSERT_GE(taken, 1);
    g_StandIns.calls.clear();
    craft->alarm[3] = 0;
    CLiveInstance* second = Tagged("DeduRodi", 300, 300, 145, object::DeduRodi);
    Collide(second, pickup);
    EXPECT_EQ(Slot(pickup, slot::tipo).Real(), taken);
    EXPECT_TRUE(SoundsPlayed().empty());
    // One point for each craft's touch, the second included although it collects nothing; the
    // drone earned none.
    EXPECT_EQ(g_Score, 2);
    ExpectFlashing(second, pickup);
    for (int32_t weapon = global::superDisparo2; weapon <= global::teslaDrone22; ++weapon) {
        EXPECT_EQ(Global(weapon).Real(), 0);
    }
}

}  // namespace
