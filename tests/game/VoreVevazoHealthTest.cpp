// Player 1's craft losing health: the no-damage flag, the smoke of a damaged
// craft, the death that ends the game or leaves it to player 2, the towing of
// a dead craft, and the couplings with the second craft.
#include "VoreVevazoFixture.h"

namespace {

using namespace fwl;
using namespace craft_test;

// Each test puts a craft in a level, writes its health straight into the vida slot and runs Step.
// The second craft comes from the first one's Create, so player2 is reached through the deduRodi
// slot, and a test decides whether it is alive, dead or gone.
class VoreVevazoHealthTest : public VoreVevazoTest {
protected:
    CLiveInstance* Craft(const char* level = "mar", float y = 320) {
        CLiveInstance* craft = MakeCraftIn(level, 160, y);
        // Lets the tests expect fixed places, such as smoke within 30 pixels of x 160 during 100
        // steps.
        Slot(craft, slot::velocidad) = 0;
        player2 = Find(Slot(craft, slot::deduRodi).Real());
        // Any healthy value would do; it keeps the second craft from counting as dead.
        Slot(player2, slot::vida) = 100;
        return craft;
    }
    // A one-player game: the second craft has removed itself.
    void WithoutPlayerTwo() { player2->marked = 1; }
    // The particle bursts made in the craft's front system.
    std::vector<StandInCall> FrontBursts(CLiveInstance* craft) const {
        return CallsWith("part_particles_create", Slot(craft, slot::ParticulasSobre).Real());
    }

    CLiveInstance* player2 = nullptr;
};

TEST_F(VoreVevazoHealthTest, TheFirstLossOfHealthClearsBothNoDamageFlags) {
    struct Case {
        double flag, health, after, globalAfter;
    };
    // 145 is the starting health, so 144.9 is already a loss. The flag works as a truth value and
    // not as the number 666: a 1 clears both flags as well, while 0 and -666 leave the global at
    // 666.
    const Case cases[] = {
        {666, 144.9, -666, -666}, {666, 145, 666, 666}, {0, 100, 0, 666}, {-666, 100, -666, 666}, {1, 10, -666, -666},
    };
    for (const Case& c : cases) {
        // Reset for each case, because a case that clears the flags leaves -666 behind.
        Global(global::puntIni) = 666;
        CLiveInstance* craft = Craft();
        Slot(craft, slot::puntIni) = c.flag;
        Slot(craft, slot::vida) = c.health;
        Step(craft);
        EXPECT_EQ(Slot(craft, slot::puntIni).Real(), c.after) << c.flag << " " << c.health;
        EXPECT_EQ(Global(global::puntIni).Real(), c.globalAfter) << c.flag << " " << c.health;
        // Retires this case's craft before the next one is made.
        craft->marked = 1;
    }
}

TEST_F(VoreVevazoHealthTest, ABadlyDamagedCraftSmokesEveryStepALightlyDamagedOneNowAndThen) {
    struct Case {
        double health;
        std::vector<int32_t> types;
        int least, most;  // bursts in 100 steps
    };
    const std::vector<int32_t> heavy = {slot::balazo, slot::humoTrail, slot::minaLed, slot::mecha,
                                        slot::roce,   slot::chispa2,   slot::simpleHumo};
    const std::vector<int32_t> light = {slot::balazo, slot::humoTrail, slot::roce};
    // The limits are strict: -50.1 gives one burst in each step but -50 only an occasional one,
    // and at -10 there is none. The range of 5 to 40 leaves room for chance.
    const Case cases[] = {{-50.1, heavy, 100, 100}, {-89, heavy, 100, 100}, {-50, light, 5, 40}, {-10.5, light, 5, 40},
                          {-10, {}, 0, 0},          {50, {}, 0, 0}};
    for (const Case& c : cases) {
        CLiveInstance* craft = Craft();
        g_StandIns.calls.clear();
        std::set<double> seen;
        for (int step = 0; step < 100; ++step) {
            // Written again before each step, so that no change of health during a step can carry
            // the craft over a limit.
            Slot(craft, slot::vida) = c.health;
            Step(craft);
        }
        const std::vector<StandInCall> bursts = FrontBursts(craft);
        EXPECT_GE(static_cast<int>(bursts.size()), c.least) << c.health;
        EXPECT_LE(static_cast<int>(bursts.size()), c.most) << c.health;
        for (const StandInCall& burst : bursts) {
            EXPECT_NEAR(burst.numbers[1], 160, 30);
            EXPECT_NEAR(burst.numbers[2], 320, 40);
            EXPECT_EQ(burst.numbers[4], 1);
            seen.insert(burst.numbers[3]);
        }
        std::set<double> allowed;
        for (int32_t type : c.types) allowed.insert(Slot(craft, type).Real());
        for (double type : seen) EXPECT_EQ(allowed.count(type), 1u) << c.health << " made type " << type;
        if (!c.types.empty()) {
            // With the loop above, this makes the two sets equal: no foreign type appears and no
            // expected one is missing.
            EXPECT_EQ(seen.size(), allowed.size()) << c.health << ": every type turns up";
        }
        craft->marked = 1;
    }
}

TEST_F(VoreVevazoHealthTest, DyingAloneEndsTheGameOnceAndTakesTheWeapons) {
    CLiveInstance* craft = Craft();
    WithoutPlayerTwo();
    // Both players' weapons get stock, so the checks can tell player 1's being taken from player
    // 2's being left.
    for (int32_t weapon = global::superDisparo1; weapon <= global::teslaDrone22; ++weapon) Global(weapon) = 5;
    Global(global::vortex1) = 1;
    // The shield is switched on both in the global and in the craft, so that dying has something
    // to put away.
    Slot(craft, slot::vortex) = 1;
    CLiveInstance* vortex = Find(Slot(craft, slot::teslaVortex).Real());
    // Exactly -90 already counts as dead.
    Slot(craft, slot::vida) = -90;
    Step(craft);
    EXPECT_EQ(Global(global::continua1P).Real(), 1);
    EXPECT_EQ(Global(global::muerte2P).Real(), 1);
    EXPECT_EQ(craft->alarm[2], 180);
    EXPECT_EQ(Global(global::musicaSiguiente).Real(), 11);
    EXPECT_EQ(Global(global::fadeMusicaIN), "rapido");
    EXPECT_EQ(Global(global::fadeMusicaOUT), "rapido");
    EXPECT_EQ(Slot(craft, slot::vida).Real(), -99900120);
    // Stops at teslaDrone21, the last of player 1's weapons; the indices after it are player 2's.
    for (int32_t weapon = global::superDisparo1; weapon <= global::teslaDrone21; ++weapon) {
        EXPECT_EQ(Global(weapon).Real(), 0) << weapon;
    }
    EXPECT_EQ(Global(global::superDisparo2).Real(), 5) << "player 2's stay";
    EXPECT_EQ(Slot(craft, slot::vortex).Real(), 0);
    // The shield is refilled as well as moved off to the left and deactivated.
    EXPECT_EQ(Slot(vortex, slot::vida).Real(), 1000);
    EXPECT_EQ(vortex->x, -1000);
    EXPECT_EQ(CallsWith("instance_deactivate_object", vortex->id).size(), 1u);

    // Alarms do not count down here, so 50 can only change if the craft starts the game over
    // again, which would put it back to 180.
    craft->alarm[2] = 50;
    Step(craft);
    EXPECT_EQ(craft->alarm[2], 50) << "the game over starts once";
    EXPECT_EQ(Slot(craft, slot::vida).Real(), -99900120);
}

TEST_F(VoreVevazoHealthTest, WithPlayerTwoAliveADeadPlayerOneIsTowedAndTheGameGoesOn) {
    CLiveInstance* craft = Craft();
    player2->y = 333;
    Slot(craft, slot::vida) = -95;
    // Towing moves the craft 5 pixels a step towards player 2's height: 320, 325, 330, and then
    // only the 3 that remain, so it stops at 333 without overshooting.
    const double ys[] = {325, 330, 333, 333};
    for (double y : ys) {
        // Cleared before each step to show that the craft sets it again and not just at the moment
        // of death.
        Global(global::muerte2P) = 0;
        Step(craft);
        EXPECT_EQ(Global(global::muerte2P).Real(), 1) << "set again every step";
        EXPECT_EQ(craft->y, y);
    }
    EXPECT_EQ(craft->alarm[2], -1);
    EXPECT_EQ(Global(global::continua1P).Real(), 0);
    EXPECT_EQ(Slot(craft, slot::vida).Real(), -95);

    // With the view starting at 500, the craft at 160 is left behind it.
    SetVar(craft, var::view_xview, 500, 0);
    Step(craft);
    EXPECT_EQ(craft->x, 0) << "fallen behind the view: back to the room's start";

    Slot(player2, slot::vida) = -90;  // both dead now
    Step(craft);
    // The countdown to the game over waits until both crafts are dead; continua1P stays 0 because
    // the second craft still exists.
    EXPECT_EQ(craft->alarm[2], 180);
    EXPECT_EQ(Global(global::continua1P).Real(), 0) << "a two-player game";
}

TEST_F(VoreVevazoHealthTest, ADeadCraftDriftsBackAndBurstsIntoExplosionsOnlyOnScreen) {
    CLiveInstance* craft = Craft();
    WithoutPlayerTwo();
    Slot(craft, slot::vida) = -100;
    SetVar(craft, var::vspeed, 3);
    for (int step = 1; step <= 25; ++step) {
        Step(craft);
        // The backward speed grows by 0.21 a step to a limit of 4: step 19 gives -3.99, and step
        // 20 would give -4.2 but is held at -4. The vertical speed of 3 is wiped in the first
        // step.
        EXPECT_NEAR(Var(craft, var::hspeed), std::max(-4.0, -0.21 * step), 1e-5) << step;
        EXPECT_EQ(Var(craft, var::vspeed), 0);
    }
    // Explosions from the first 25 steps are taken off, so the bounds below apply to the 200 steps
    // that follow.
    const size_t early = InstancesOf(object::Explosion).size();
    Steps(craft, 200);
    const size_t onScreen = InstancesOf(object::Explosion).size() - early;
    EXPECT_GE(onScreen, 2u);
    EXPECT_LE(onScreen, 30u);
    // No motion is applied between direct Step calls, so in spite of its speed the craft stays
    // close to where it started.
    for (CLiveInstance* explosion : InstancesOf(object::Explosion)) {
        EXPECT_NEAR(explosion->x, 160, 50);
        EXPECT_NEAR(explosion->y, 320, 50);
    }
    SetVar(craft, var::view_xview, 500, 0);
    const size_t before = InstancesOf(object::Explosion).size();
    Steps(craft, 200);
    EXPECT_EQ(InstancesOf(object::Explosion).size(), before) << "behind the view";

    Global(global::vortex1) = 1;  // a shield picked up after death is put away at once
    CLiveInstance* vortex = Find(Slot(craft, slot::teslaVortex).Real());
    Step(craft);
    EXPECT_EQ(Global(global::vortex1).Real(), 0);
    // This path parks the shield at -5000, not at the -1000 used at the moment of death.
    EXPECT_EQ(vortex->x, -5000);
}

TEST_F(VoreVevazoHealthTest, PlayerTwoBobsInTheOppositePhase) {
    struct Case {
        double frame, health, vspeed, healthAfter;
    };
    // Frame 5 lifts player 2 and adds 2.25 health up to a limit of 150, so 149 ends at 150 and not
    // 151.25. Frame 2 lowers it and takes 2. Other frames, shown by 1, and a dead player 2 change
    // nothing.
    const Case cases[] = {{5, 100, -0.4, 102.25}, {5, 149, -0.4, 150}, {2, 100, 0.4, 98}, {1, 100, 0, 100},
                          {5, -90, 0, -90}};
    for (const Case& c : cases) {
        CLiveInstance* craft = Craft();
        Slot(craft, slot::frameActual) = c.frame;
        Slot(player2, slot::vida) = c.health;
        Step(craft);
        EXPECT_NEAR(Var(player2, var::vspeed), c.vspeed, 1e-6) << c.frame << " " << c.health;
        EXPECT_EQ(Slot(player2, slot::vida).Real(), c.healthAfter) << c.frame << " " << c.health;
        craft->marked = 1;
        player2->marked = 1;
    }
}

TEST_F(VoreVevazoHealthTest, PlayerTwoSplashesWhenBothCraftsAreLowInTheWater) {
    struct Case {
        const char* level;
        double player2Y;
        bool splash;
    };
    for (const Case& c : {Case{"mar", 690, true}, Case{"jungla", 690, true}, Case{"mar", 680, false},
                          Case{"city", 690, false}, Case{"cavernas", 700, false}}) {
        // At 520 player 1 is above the height where it splashes itself, which needs more than 600,
        // so a splash counted here is player 2's.
        CLiveInstance* craft = Craft(c.level, 520);
        player2->x = 400;
        player2->y = static_cast<float>(c.player2Y);
        Step(craft);
        std::vector<StandInCall> splashes = Bursts(craft, slot::splash);
        ASSERT_EQ(splashes.size(), c.splash ? 1u : 0u) << c.level << " " << c.player2Y;
        if (c.splash) {
            // The burst starts at player 2's x plus a random 0 to 40 and lies 30 pixels below it,
            // at 720 for a craft at 690.
            EXPECT_GE(splashes[0].numbers[1], 400);
            EXPECT_LT(splashes[0].numbers[1], 440);
            EXPECT_EQ(splashes[0].numbers[2], c.player2Y + 30);
            EXPECT_EQ(splashes[0].numbers[4], 10);
        }
        craft->marked = 1;
        player2->marked = 1;
    }
}

}  // namespace
