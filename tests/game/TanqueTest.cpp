// The tank: its start with three guns, carrying them, taking the turret's
// damage, the wreck (sound once, silenced guns, coasting, smoke), the trail,
// leaving with or without points, removing its guns, and its drawing.
#include "CarrierFixture.h"

namespace {

using namespace carrier_test;

// The tank owns a turret and two machine guns and keeps each in a slot. The tests run its events
// and then look at the guns through these slots, because most effects of a step show up there.
class TanqueTest : public CarrierTest {
protected:
    static constexpr float kX = 600, kY = 480;
    CLiveInstance* Tank(float x = kX, float y = kY) { return Create(object::Tanque, x, y); }
    static CLiveInstance* Turret(CLiveInstance* tank) { return Held(tank, slot::torreta); }
    static CLiveInstance* FrontGun(CLiveInstance* tank) { return Held(tank, slot::machin1); }
    static CLiveInstance* RearGun(CLiveInstance* tank) { return Held(tank, slot::machin2); }
};

TEST_F(TanqueTest, CreateSetsItsLifeMotionAndMountsThreeGunsAtItsDepth) {
    CLiveInstance* tank = Tank();
    EXPECT_STREQ(Slot(tank, slot::nombre).Text(), "enemigo");
    EXPECT_EQ(Real(tank, slot::vida), 200);
    EXPECT_EQ(Real(tank, slot::desfaseY), 360);
    EXPECT_EQ(Real(tank, slot::color_tocado), kHitTint);
    EXPECT_FLOAT_EQ(tank->hspeed, 3);
    EXPECT_FLOAT_EQ(tank->image_speed, 0.28f);
    // These stop the test on a missing gun, since the checks below dereference all three.
    ASSERT_NE(Turret(tank), nullptr);
    ASSERT_NE(FrontGun(tank), nullptr);
    ASSERT_NE(RearGun(tank), nullptr);
    EXPECT_EQ(Turret(tank)->object_index, object::Torreta);
    EXPECT_EQ(FrontGun(tank)->object_index, object::Machingun);
    EXPECT_EQ(RearGun(tank)->object_index, object::Machingun);
    // A smaller depth is drawn later and so on top: the front gun covers the hull and the rear gun
    // is hidden behind it.
    EXPECT_EQ(Turret(tank)->depth, tank->depth);
    EXPECT_EQ(FrontGun(tank)->depth, tank->depth - 1);
    EXPECT_EQ(RearGun(tank)->depth, tank->depth + 1);
    EXPECT_EQ(Real(Turret(tank), slot::permiso), 1) << "the turret's own Create ran";
}

TEST_F(TanqueTest, ItCarriesItsGunsAtTheirOffsetsAfterTheParallax) {
    CLiveInstance* tank = Tank();
    // The parallax is 0.4 of the craft's movement in the opposite direction, 20 up giving 8 down.
    craft->SetPosition(craft->x, 340);  // the craft rises 20: the tank sinks 8
    Run(fwl_Object_Tanque_Step_0, tank);
    EXPECT_FLOAT_EQ(tank->y, kY + 8);
    // The guns are placed after the hull has moved, so their y includes the 8 pixels; placed
    // earlier they would trail one step behind the tank.
    EXPECT_FLOAT_EQ(Turret(tank)->x, kX + 65);
    EXPECT_FLOAT_EQ(Turret(tank)->y, kY + 8 - 42);
    EXPECT_FLOAT_EQ(FrontGun(tank)->x, kX + 65);
    EXPECT_FLOAT_EQ(FrontGun(tank)->y, kY + 8 + 8);
    EXPECT_FLOAT_EQ(RearGun(tank)->x, kX + 15);
    EXPECT_FLOAT_EQ(RearGun(tank)->y, kY + 8 + 8);
}

TEST_F(TanqueTest, DamageOnTheTurretMovesIntoTheTanksLife) {
    CLiveInstance* tank = Tank();
    // The turret's life works as a damage counter that starts at 0 and goes negative. The tank
    // adds it to its own life, 200 - 50 = 150, and sets it back to 0.
    Slot(Turret(tank), slot::vida) = -50;
    Run(fwl_Object_Tanque_Step_0, tank);
    EXPECT_EQ(Real(tank, slot::vida), 150);
    EXPECT_EQ(Real(Turret(tank), slot::vida), 0);
    EXPECT_EQ(Real(tank, slot::tocado), 0) << "the tint belongs to the turret";
}

TEST_F(TanqueTest, AShotOnTheTurretHurtsTheTankThroughTheHitHandler) {
    if (!UseTheHitHandler()) GTEST_SKIP() << "the players' hit handler is not written yet";
    CLiveInstance* tank = Tank();
    Step();  // the guns take their places
    CLiveInstance* turret = Turret(tank);
    ShotAt(turret->x, turret->y - 10, 0);
    Step();
    // The damage takes two steps to arrive: the hit is still held by the turret after the first
    // one, and the tank collects it on the second.
    EXPECT_EQ(Real(turret, slot::vida), -1);
    EXPECT_EQ(Real(turret, slot::tocado), 1);
    EXPECT_EQ(Real(tank, slot::vida), 200);
    Step();
    EXPECT_EQ(Real(tank, slot::vida), 199);
    EXPECT_EQ(Real(turret, slot::vida), 0) << "armed again";
}

TEST_F(TanqueTest, AWreckExplodesOnceSilencesItsGunsAndCoasts) {
    struct Case {
        double life;
        bool explodes;
        double lifeAfter;
    };
    // Life below 1 means death, so exactly 1 survives. The death step subtracts 10000, which also
    // marks the wreck as exploded: 0.5 becomes -9999.5. A life already at -10010 neither explodes
    // again nor loses another 10000.
    const Case cases[] = {{1, false, 1}, {0.5, true, 0.5 - 10000}, {-10010, false, -10010}};
    for (const Case& test : cases) {
        g_StandIns.calls.clear();
        CLiveInstance* tank = Tank();
        Slot(tank, slot::vida) = test.life;
        Run(fwl_Object_Tanque_Step_0, tank);
        EXPECT_EQ(SoundsPlayed(sound::bigexplo_SFX), test.explodes ? 1u : 0u) << test.life;
        EXPECT_EQ(CallsOf("audio_sound_pitch").size(), test.explodes ? 1u : 0u) << test.life;
        EXPECT_DOUBLE_EQ(Real(tank, slot::vida), test.lifeAfter) << test.life;
        const bool wrecked = test.life < 1;
        // The turret of a wreck is given 1000 life, so that later shots on it are not passed on as
        // damage.
        EXPECT_EQ(Real(Turret(tank), slot::vida), wrecked ? 1000 : 0) << test.life;
        EXPECT_EQ(Real(FrontGun(tank), slot::permiso), wrecked ? 0 : 1) << test.life;
        EXPECT_EQ(Real(RearGun(tank), slot::permiso), wrecked ? 0 : 1) << test.life;
        // A wreck loses 0.02 speed and 0.01 animation speed per step, the first time already on
        // the step it dies.
        EXPECT_NEAR(tank->hspeed, wrecked ? 2.98 : 3, 1e-6) << test.life;
        EXPECT_NEAR(tank->image_speed, wrecked ? 0.27 : 0.28, 1e-6) << test.life;
    }
}

TEST_F(TanqueTest, AWreckComesToAHaltAndKeepsItsGunsSilent) {
    CLiveInstance* tank = Tank();
    Slot(tank, slot::vida) = 0;
    // At 0.02 per step the speed of 3 is used up after about 150 steps, so 200 also show that the
    // tank stops at 0 and does not roll backwards.
    for (int step = 0; step < 200; ++step) {
        // Later hits on the turret lower its held life and never reach the tank.
        if (step > 0) Slot(Turret(tank), slot::vida) = Real(Turret(tank), slot::vida) - 40;
        Run(fwl_Object_Tanque_Step_0, tank);
    }
    EXPECT_EQ(SoundsPlayed(sound::bigexplo_SFX), 1u);
    EXPECT_EQ(tank->hspeed, 0);
    EXPECT_LE(tank->image_speed, 0.0f);
    EXPECT_EQ(Real(tank, slot::vida), -10000);
    // The last hit left 960, so the step must have filled the turret's life up again.
    EXPECT_EQ(Real(Turret(tank), slot::vida), 1000);
}

TEST_F(TanqueTest, DamageTakenJustBeforeTheDeathStepStillCounts) {
    CLiveInstance* tank = Tank();
    Slot(tank, slot::vida) = 3;
    // The turret's damage is collected before the death test: 3 - 5 = -2 is below 1, so the tank
    // dies in this very step and ends at -10002. Tested in the other order, it would live one step
    // longer.
    Slot(Turret(tank), slot::vida) = -5;
    Run(fwl_Object_Tanque_Step_0, tank);
    EXPECT_EQ(Real(tank, slot::vida), -2 - 10000);
    EXPECT_EQ(Real(Turret(tank), slot::vida), 1000);
}

TEST_F(TanqueTest, TheTrackTrailSmokesBehindAndInFrontEveryStep) {
    CLiveInstance* tank = Tank();
    Slot(tank, slot::vida) = 0;  // a wreck too
    Run(fwl_Object_Tanque_Step_0, tank);
    const std::vector<std::vector<double>> trail = BurstsOfType(TypeOf(slot::humoTrail));
    // One puff goes to the system behind, 200 pixels left of the tank, and three go to the one in
    // front.
    ASSERT_EQ(trail.size(), 4u);
    EXPECT_EQ(trail[0][0], kSystemBehind);
    EXPECT_EQ(trail[0][1], kX - 200);
    for (size_t i = 0; i < trail.size(); ++i) {
        if (i > 0) {
            EXPECT_EQ(trail[i][0], kSystemFront);
            // The front puffs are scattered at random, so the test checks the range they may fall
            // in: 100 left to 60 right of the tank and 60 to 80 below it.
            EXPECT_GE(trail[i][1], kX - 100);
            EXPECT_LT(trail[i][1], kX + 60);
        }
        EXPECT_GE(trail[i][2], kY + 60);
        EXPECT_LT(trail[i][2], kY + 80);
        EXPECT_EQ(trail[i][4], 1);
    }
}

TEST_F(TanqueTest, LeavingTheViewRemovesItAndItsGunsWithPointsOnlyForAWreck) {
    struct Case {
        double life;
        double points;
    };
    // A living tank earns nothing by leaving. A life of 0.5 makes it die and leave in the same
    // step, which already earns the 300 points of an older wreck.
    for (const Case& test : {Case{200, 0}, Case{0.5, 300}, Case{-10005, 300}}) {
        SetScore(1000);
        CLiveInstance* tank = Tank(2000, kY);  // beyond the view widened by 351
        // The ids are noted before the step, because the guns may be gone after it and their
        // pointers must not be used.
        const int32_t guns[] = {Turret(tank)->id, FrontGun(tank)->id, RearGun(tank)->id};
        Slot(tank, slot::vida) = test.life;
        Run(fwl_Object_Tanque_Step_0, tank);
        EXPECT_TRUE(tank->marked) << test.life;
        EXPECT_EQ(Score(), 1000 + test.points) << test.life;
        for (int32_t gun : guns) EXPECT_FALSE(Alive(gun)) << test.life;
    }
    // The view is 1080 wide, so the last position inside is 1431.
    CLiveInstance* inside = Tank(1080 + 351, kY);
    Run(fwl_Object_Tanque_Step_0, inside);
    EXPECT_FALSE(inside->marked) << "the widened edge counts as inside";
}

TEST_F(TanqueTest, TheDrawTintsTheHullForOneFrameAfterAHit) {
    CLiveInstance* tank = Tank();
    // A frame other than 0 shows that the hull is drawn with the tank's own animation frame.
    tank->image_index = 1;
    for (const double touched : {1.0, 0.0}) {
        g_StandIns.calls.clear();
        Slot(tank, slot::tocado) = touched;
        Run(fwl_Object_Tanque_Draw_0, tank);
        // The Draw event clears the mark itself, so the tint lasts one draw and the next one is
        // white again.
        EXPECT_EQ(Real(tank, slot::tocado), 0);
        const std::vector<StandInCall> draws = CallsOf("draw_sprite_ext");
        ASSERT_EQ(draws.size(), 1u);
        EXPECT_EQ(draws[0].numbers,
                  (std::vector<double>{sprite::tanque_SPR, 1, kX, kY, 1, 1, 0, touched == 1 ? kHitTint : kWhite, 1}));
    }
}

}  // namespace
