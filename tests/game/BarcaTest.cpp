// The armed boat: its start, the water line per level, the rocking hull and
// the mounts turned with it, wheel and funnels, damage smoke, sinking once,
// leaving with or without points, removing its guns, and its drawing.
#include "CarrierFixture.h"

#include <cmath>

namespace {

using namespace carrier_test;

// Runs the boat's events one at a time and checks the hull, the mounts that turn with it, and the
// two guns it creates and owns. The angle vaiven links most of this: Step swings it, turns the
// mount offsets in capa by it and places the guns there, and Draw tilts the hull and cover by it.
// Because Run calls a single event, the boat does not travel with its hspeed and the expected
// positions stay relative to kX and kY. Sinking and leaving pass through vida, and both reach the
// guns as well.
class BarcaTest : public CarrierTest {
protected:
    static constexpr float kX = 600, kY = 710;
    CLiveInstance* Boat(float x = kX, float y = kY) { return Create(object::Barca, x, y); }
    static CLiveInstance* FrontGun(CLiveInstance* boat) { return Held(boat, slot::machin1); }
    static CLiveInstance* RearGun(CLiveInstance* boat) { return Held(boat, slot::machin2); }
    // Cells 2 and 3 hold a swing's starting angle and its change, so {0, 4} runs from 0 to 4 and
    // {4, -8} from 4 to -4.
    static std::vector<double> Tweens(CLiveInstance* boat) {
        std::vector<double> cells;
        for (int i = 0; i < 6; ++i) cells.push_back(Slot(boat, slot::tweens).At(i).Real());
        return cells;
    }
    // One row per mount: columns 0 and 1 hold the offset on a level deck, 2 and 3 the offset after
    // turning, and 4 the resulting x in the room.
    static double Mount(CLiveInstance* boat, int row, int column) {
        return Slot(boat, slot::capa).At(row, column).Real();
    }
};

TEST_F(BarcaTest, CreateSetsItsLifeMountsRockingAndTwoGuns) {
    CLiveInstance* boat = Boat();
    EXPECT_STREQ(Slot(boat, slot::nombre).Text(), "enemigo");
    EXPECT_EQ(Real(boat, slot::vida), 200);
    EXPECT_FLOAT_EQ(boat->hspeed, 5);
    EXPECT_EQ(Real(boat, slot::switchVaiven), 1);
    EXPECT_EQ(Tweens(boat), (std::vector<double>{1, 2, 0, 4, 100, 1}));
    // Lets the alarm event settle the boat on its water line right after it has been created.
    EXPECT_EQ(boat->alarm[0], 1);
    const double offsets[4][2] = {{38, -140}, {0, -140}, {-50, -180}, {-70, -180}};
    EXPECT_EQ(Unit(boat, boat).Call(fn::array_height_2d, Slot(boat, slot::capa)).Real(), 4);
    for (int row = 0; row < 4; ++row) {
        EXPECT_EQ(Mount(boat, row, 0), offsets[row][0]);
        EXPECT_EQ(Mount(boat, row, 1), offsets[row][1]);
        EXPECT_EQ(Mount(boat, row, 6), 0);
    }
    ASSERT_NE(FrontGun(boat), nullptr);
    ASSERT_NE(RearGun(boat), nullptr);
    // A lower depth is drawn later, so the front gun covers the hull and the rear gun is covered
    // by it.
    EXPECT_EQ(FrontGun(boat)->depth, boat->depth - 1);
    EXPECT_EQ(RearGun(boat)->depth, boat->depth + 1);
}

TEST_F(BarcaTest, TheAlarmPutsItOnTheWaterLineOfItsLevel) {
    struct Case {
        const char* level;
        float y;
    };
    for (const Case& test : {Case{"mar", 740}, Case{"jungla", 710}, Case{"city", 710}}) {
        Global(global::fase) = test.level;
        // Starts well above either line, so the height read afterwards can only come from the
        // alarm.
        CLiveInstance* boat = Boat(kX, 300);
        Run(fwl_Object_Barca_Alarm_0, boat);
        EXPECT_EQ(boat->y, test.y) << test.level;
    }
}

TEST_F(BarcaTest, TheGunsSitOnTheRockingDeck) {
    struct Case {
        double rocking;
        double gunX, gunY;
    };
    const double r = 4 * M_PI / 180;
    // A positive angle turns the deck counterclockwise, with y growing downward. For the offset
    // (38, -140) at 4 degrees this gives about (28.1, -142.3), so the front gun moves left and
    // slightly up, to about (628.1, 567.7).
    const Case cases[] = {{0, kX + 38, kY - 140},
                          {4, kX + 38 * std::cos(r) - 140 * std::sin(r), kY - 140 * std::cos(r) - 38 * std::sin(r)}};
    for (const Case& test : cases) {
        CLiveInstance* boat = Boat();
        // Step places the guns with the angle it finds and moves the swing on afterwards. In the
        // other order the first small step of the swing would replace the 4 set here.
        Slot(boat, slot::vaiven) = test.rocking;
        Run(fwl_Object_Barca_Step_0, boat);
        EXPECT_NEAR(FrontGun(boat)->x, test.gunX, 1e-3) << test.rocking;
        EXPECT_NEAR(FrontGun(boat)->y, test.gunY, 1e-3) << test.rocking;
        EXPECT_NEAR(Mount(boat, 0, 4), test.gunX, 1e-5);
        EXPECT_NEAR(RearGun(boat)->x, kX + Mount(boat, 1, 2), 1e-3);
        EXPECT_NEAR(RearGun(boat)->y, kY + Mount(boat, 1, 3), 1e-3);
    }
}

TEST_F(BarcaTest, ItRocksInSwingsOf99StepsBetweenPlusAndMinusFour) {
    CLiveInstance* boat = Boat();
    double highest = -10, lowest = 10;
    // The first swing starts at 0, not at -4, so it covers half the way in the same 99 steps. Its
    // last moving step ends just short of 4, hence the narrow band above 3.99.
    for (int step = 1; step <= 98; ++step) {
        Run(fwl_Object_Barca_Step_0, boat);
        highest = std::max(highest, Real(boat, slot::vaiven));
    }
    EXPECT_GT(highest, 3.99);
    EXPECT_LE(highest, 4.0);
    const double held = Real(boat, slot::vaiven);
    Run(fwl_Object_Barca_Step_0, boat);  // step 99 switches the swing without moving
    EXPECT_EQ(Real(boat, slot::vaiven), held);
    EXPECT_EQ(Real(boat, slot::switchVaiven), -1);
    // The next swing starts from the nominal end, 0 + 4, and not from the slightly smaller angle
    // that was reached. This keeps the ends from shrinking swing by swing.
    EXPECT_EQ(Tweens(boat), (std::vector<double>{1, 2, 4, -8, 100, 1}));
    for (int step = 100; step <= 197; ++step) {
        Run(fwl_Object_Barca_Step_0, boat);
        lowest = std::min(lowest, Real(boat, slot::vaiven));
    }
    EXPECT_LT(lowest, -3.99);
    EXPECT_GE(lowest, -4.0);
    // Step 198, the second switch: 98 moving steps plus one still step again, now from -4 with a
    // change of 8.
    Run(fwl_Object_Barca_Step_0, boat);
    EXPECT_EQ(Real(boat, slot::switchVaiven), 1);
    EXPECT_EQ(Tweens(boat), (std::vector<double>{1, 2, -4, 8, 100, 1}));
}

TEST_F(BarcaTest, TheWheelTurnsAndTheFunnelsSmokeNineStepsOf51) {
    CLiveInstance* boat = Boat();
    for (int step = 1; step <= 180; ++step) {
        Run(fwl_Object_Barca_Step_0, boat);
        if (step == 179) {
            EXPECT_EQ(Real(boat, slot::rotaAspas), 358);
        }
    }
    // The wheel turns 2 degrees a step, so 179 steps give 358 and the next one wraps to 0 instead
    // of reading 360.
    EXPECT_EQ(Real(boat, slot::rotaAspas), 0);
    const std::vector<std::vector<double>> smoke = BurstsOfType(TypeOfCarrier(slot::humaco));
    // 180 steps: the counter runs 1..51 three times (27 smoky steps) and then 1..27 (9 more).
    EXPECT_EQ(smoke.size(), 2u * 36);
    for (const std::vector<double>& puff : smoke) EXPECT_EQ(puff[0], kSystemBehind);
}

TEST_F(BarcaTest, ABowWaveOfThreeSplashesEveryStep) {
    CLiveInstance* boat = Boat();
    Run(fwl_Object_Barca_Step_0, boat);
    const std::vector<std::vector<double>> spray = BurstsOfType(TypeOfCarrier(slot::splash));
    ASSERT_EQ(spray.size(), 3u);
    // The first splash is fixed at the bow, while the other two are scattered under the hull, so
    // those are checked as ranges.
    EXPECT_EQ(spray[0][1], kX + 135);
    EXPECT_GE(spray[1][1], kX);
    EXPECT_LT(spray[1][1], kX + 30);
    EXPECT_GE(spray[2][1], kX - 100);
    EXPECT_LE(spray[2][1], kX + 100);
    for (const std::vector<double>& burst : spray) {
        EXPECT_EQ(burst[2], kY + 25);
        EXPECT_EQ(burst[4], 5);
    }
}

TEST_F(BarcaTest, DamageSmokeBelow75AndSinkingOnceBelowZero) {
    struct Case {
        double life;
        size_t damageParticles;
        bool explodes;
        double lifeAfter;
        float vspeed;
    };
    // Smoke needs a life below 75, and sinking one below 0, so 0 smokes without sinking. At -1 the
    // boat explodes and 10000 is taken off, giving -10001; that far down it keeps sinking at 0.01
    // but does not explode again.
    const Case cases[] = {{75, 0, false, 75, 0},          {74, 1, false, 74, 0},
                          {0, 1, false, 0, 0},            {-1, 1, true, -10001, 0.01f},
                          {-10010, 1, false, -10010, 0.01f}};
    // The smoke may be any of these types, so the test counts bursts of the whole set. Funnel
    // smoke and bow spray are not in it and do not disturb the count.
    const double damageTypes[] = {TypeOf(slot::balazo), TypeOf(slot::humoTrail), TypeOf(slot::minaLed),
                                  TypeOf(slot::mecha),  TypeOf(slot::roce),      TypeOf(slot::chispa2),
                                  TypeOfCarrier(slot::simpleHumo), TypeOf(slot::simpleExplo)};
    for (const Case& test : cases) {
        g_StandIns.calls.clear();
        CLiveInstance* boat = Boat();
        Slot(boat, slot::vida) = test.life;
        Run(fwl_Object_Barca_Step_0, boat);
        size_t damage = 0;
        for (const std::vector<double>& burst : Bursts()) {
            for (double type : damageTypes) {
                if (burst[3] == type) {
                    ++damage;
                    EXPECT_EQ(burst[0], kSystemFront);
                    EXPECT_GE(burst[1], kX - 50);
                    EXPECT_LE(burst[1], kX + 150);
                }
            }
        }
        EXPECT_EQ(damage, test.damageParticles) << test.life;
        EXPECT_EQ(SoundsPlayed(sound::bigexplo_SFX), test.explodes ? 1u : 0u) << test.life;
        EXPECT_EQ(Real(boat, slot::vida), test.lifeAfter) << test.life;
        EXPECT_NEAR(boat->vspeed, test.vspeed, 1e-6) << test.life;
        // The guns lose their permiso in the exploding step alone. In the -10010 case the life was
        // set by hand on a fresh boat, so that step never ran and its guns still read 1.
        EXPECT_EQ(Real(FrontGun(boat), slot::permiso), test.explodes ? 0 : 1) << test.life;
        EXPECT_EQ(Real(RearGun(boat), slot::permiso), test.explodes ? 0 : 1) << test.life;
    }
}

TEST_F(BarcaTest, LeavingTheViewRemovesItAndItsGunsWithPointsBelowOne) {
    struct Case {
        double life;
        double points;
    };
    // Points need a life below 1, so a boat that leaves with 0 pays 200 even though it had not
    // begun to sink.
    for (const Case& test : {Case{200, 0}, Case{0, 200}, Case{-10001, 200}}) {
        SetScore(0);
        CLiveInstance* boat = Boat(-400, kY);
        // Ids are taken first, because the boat's Step removes the guns and their pointers must
        // not be used after it.
        const int32_t front = FrontGun(boat)->id;
        const int32_t rear = RearGun(boat)->id;
        Slot(boat, slot::vida) = test.life;
        Run(fwl_Object_Barca_Step_0, boat);
        EXPECT_TRUE(boat->marked) << test.life;
        EXPECT_EQ(Score(), test.points) << test.life;
        EXPECT_FALSE(Alive(front));
        EXPECT_FALSE(Alive(rear));
    }
}

TEST_F(BarcaTest, TheDrawShowsHullFourWheelCopiesAndCoverWithTheTint) {
    CLiveInstance* boat = Boat();
    Slot(boat, slot::vaiven) = 3;
    Slot(boat, slot::rotaAspas) = 20;
    Slot(boat, slot::tocado) = 1;
    g_StandIns.calls.clear();
    Run(fwl_Object_Barca_Draw_0, boat);
    // Draw consumes the tint mark, so one hit colours one drawing.
    EXPECT_EQ(Real(boat, slot::tocado), 0);
    const std::vector<StandInCall> draws = CallsOf("draw_sprite_ext");
    ASSERT_EQ(draws.size(), 6u);
    EXPECT_EQ(draws[0].numbers, (std::vector<double>{sprite::barco_SPR, 0, kX, kY, 1, 1, 3, kHitTint, 1}));
    // The four copies lie 3 pixels apart, at kX - 3, kX, kX + 3 and kX + 6. They turn by the
    // negated wheel angle and ignore the rocking, unlike the hull and the cover.
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(draws[1 + i].numbers,
                  (std::vector<double>{sprite::aspasBarco_SPR, 0, kX - 3 + 3 * i, kY, 1, 1, -20, kHitTint, 1}));
    }
    EXPECT_EQ(draws[5].numbers, (std::vector<double>{sprite::capaBarco_SPR, 0, kX, kY, 1, 1, 3, kHitTint, 1}));
}

}  // namespace
