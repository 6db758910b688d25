// The city boss: its body and ten hit parts, the part rig and its damage, the
// passes (drift, re-entry, charge, reset), the claws, the volleys, smoke,
// death and the end of the level, the boss flag, and its drawing.
#include "CarrierFixture.h"
#include "ContentIndexReader.h"

#include <cmath>

namespace {

using namespace carrier_test;

class CoaLobsterTest : public CarrierTest {
protected:
    static constexpr float kX = 800, kY = 320;
    CLiveInstance* Boss(float x = kX, float y = kY) { return Create(object::CoaLobster, x, y); }
    // Past the first step's shift.
    CLiveInstance* StartedBoss(float x = kX, float y = kY) {
        CLiveInstance* boss = Boss(x, y);
        // The step adds 300 to x while iniciado is 0; setting it here keeps the boss at the x the
        // test asked for.
        Slot(boss, slot::iniciado) = 1;
        return boss;
    }
    // The tests rely on this order by index: 0 is morro, 1 pinzaUP, 2 pinzaDW and 3 to 9 the tail
    // from front to back.
    static std::vector<CLiveInstance*> Parts(CLiveInstance* boss) {
        std::vector<CLiveInstance*> parts = {Held(boss, slot::morro), Held(boss, slot::pinzaUP),
                                             Held(boss, slot::pinzaDW)};
        for (int i = 0; i < 7; ++i) {
            parts.push_back(Instance_FindById(static_cast<int32_t>(Slot(boss, slot::tail).At(i).Real())));
        }
        return parts;
    }
    static double ClawCell(CLiveInstance* boss, int cell) { return Slot(boss, slot::tweens).At(cell).Real(); }
    size_t Shots() const { return InstancesOf(object::Disparo2).size(); }
};

TEST_F(CoaLobsterTest, CreateMakesTheBodyAndItsTenHitParts) {
    CLiveInstance* boss = Boss();
    EXPECT_STREQ(Slot(boss, slot::nombre).Text(), "enemigo");
    EXPECT_EQ(Real(boss, slot::vida), 1200);
    EXPECT_EQ(Global(global::jefeID).Real(), boss->id);
    EXPECT_FLOAT_EQ(boss->hspeed, 5);
    EXPECT_EQ(Real(boss, slot::abriendo), 1);
    EXPECT_EQ(Real(boss, slot::iniciado), 0);
    const std::vector<CLiveInstance*> parts = Parts(boss);
    const int32_t objects[] = {object::CoalMorro, object::PinzaUP, object::PinzaDW};
    for (size_t i = 0; i < parts.size(); ++i) {
        ASSERT_NE(parts[i], nullptr) << i;
        EXPECT_EQ(parts[i]->object_index, i < 3 ? objects[i] : object::CoalCola) << i;
        EXPECT_STREQ(Slot(parts[i], slot::nombre).Text(), "enemigo");
        // A part starts at 0 because it has no life of its own: hits push it below zero, and that
        // amount is the damage owed to the body.
        EXPECT_EQ(Real(parts[i], slot::vida), 0);
        EXPECT_EQ(parts[i]->x, kX);
        EXPECT_EQ(parts[i]->y, kY);
    }
    for (int i = 0; i < 6; ++i) EXPECT_EQ(ClawCell(boss, i), 0);
}

TEST_F(CoaLobsterTest, TheFirstStepShiftsItAndPlacesThePartsAroundIt) {
    CLiveInstance* boss = Boss();
    Run(fwl_Object_CoaLobster_Step_0, boss);
    // 800 + 300 = 1100. The parts are placed after the shift, from the new x: the nose at 1210,
    // the claws at 1260, the tail from 1046 back to 776.
    EXPECT_FLOAT_EQ(boss->x, kX + 300);
    EXPECT_EQ(Real(boss, slot::iniciado), 1);
    const std::vector<CLiveInstance*> parts = Parts(boss);
    const double x = kX + 300;
    EXPECT_FLOAT_EQ(parts[0]->x, x + 110);
    EXPECT_FLOAT_EQ(parts[0]->y, kY + 17);
    EXPECT_FLOAT_EQ(parts[1]->x, x + 160);
    EXPECT_FLOAT_EQ(parts[1]->y, kY - 30);
    EXPECT_FLOAT_EQ(parts[2]->x, x + 160);
    EXPECT_FLOAT_EQ(parts[2]->y, kY + 65);
    for (int i = 0; i < 7; ++i) {
        EXPECT_FLOAT_EQ(parts[3 + i]->x, x - 54 - 45 * i) << i;
        EXPECT_NEAR(parts[3 + i]->y, kY + 40 + 20 * std::sin(i), 1e-4) << "the wave before this step's growth";
    }
    EXPECT_NEAR(Real(boss, slot::contaCola), 0.1, 1e-12);
    EXPECT_EQ(Real(boss, slot::framelix), 3);
}

TEST_F(CoaLobsterTest, DamageOnThePartsAddsUpInTheBodyWithOneTint) {
    CLiveInstance* boss = StartedBoss();
    const std::vector<CLiveInstance*> parts = Parts(boss);
    Slot(parts[0], slot::vida) = -30;
    Slot(parts[6], slot::vida) = -20;
    Run(fwl_Object_CoaLobster_Step_0, boss);
    EXPECT_EQ(Real(boss, slot::vida), 1150);
    EXPECT_EQ(Real(boss, slot::tocado), 1);
    // The step takes 1200 - 30 - 20 = 1150 and zeroes the parts; if they stayed negative, the next
    // step would take the same hits again.
    EXPECT_EQ(Real(parts[0], slot::vida), 0);
    EXPECT_EQ(Real(parts[6], slot::vida), 0);
    // The draw is what clears tocado and it does not run here, so the tint is cleared by hand
    // before a step without new damage.
    Slot(boss, slot::tocado) = 0;
    Run(fwl_Object_CoaLobster_Step_0, boss);
    EXPECT_EQ(Real(boss, slot::tocado), 0) << "no damage, no tint";
}

TEST_F(CoaLobsterTest, FarBehindTheViewItChargesInFromTheLeft) {
    // The limit lies 400 behind the view's left edge, at 4600. On it the boss keeps drifting,
    // losing 0.001 of its speed a step; half a pixel further back it re-enters.
    ScrollViewTo(5000);
    struct Case {
        float x;
        bool reenters;
    };
    for (const Case& test : {Case{4600, false}, Case{4599.5f, true}}) {
        g_StandIns.calls.clear();
        CLiveInstance* boss = StartedBoss(test.x, kY);
        boss->hspeed = 4;
        Run(fwl_Object_CoaLobster_Step_0, boss);
        EXPECT_EQ(SoundsPlayed(sound::boss1_SFX), test.reenters ? 1u : 0u) << test.x;
        if (!test.reenters) {
            EXPECT_FLOAT_EQ(boss->x, test.x);
            EXPECT_NEAR(boss->hspeed, 3.999, 1e-6);
            continue;
        }
        // 390 behind the view is 10 pixels inside the 400 limit, so the next step goes on with the
        // charge instead of re-entering again.
        EXPECT_FLOAT_EQ(boss->x, 5000 - 390);
        EXPECT_FLOAT_EQ(boss->hspeed, 6) << "the re-entry step charges with acelera still 0";
        EXPECT_NEAR(Real(boss, slot::acelera), 0.001, 1e-12);
        EXPECT_GE(boss->y, 100);
        EXPECT_LE(boss->y, 700);
        EXPECT_EQ(ClawCell(boss, 0), 1);
        EXPECT_EQ(Real(boss, slot::contaCola), 0);
        const std::vector<StandInCall> gains = CallsOf("audio_sound_gain");
        ASSERT_EQ(gains.size(), 1u);
        EXPECT_EQ(gains[0].numbers, (std::vector<double>{55, 0.7, 0}));
    }
}

TEST_F(CoaLobsterTest, AChargeAcceleratesEverFasterAndSteersTowardPlayerOne) {
    ScrollViewTo(5000);
    CLiveInstance* boss = StartedBoss(4500, kY);
    Run(fwl_Object_CoaLobster_Step_0, boss);  // re-entry: charging step 1
    // The re-entry step may already have steered, from a height that varies, so the vertical speed
    // is cleared to give the count a known start.
    boss->vspeed = 0;
    craft->SetPosition(craft->x, boss->y + 300);
    for (int k = 2; k <= 10; ++k) Run(fwl_Object_CoaLobster_Step_0, boss);
    // The speed takes acelera before acelera grows by 0.001, so step k adds 0.001 * (k - 1). Ten
    // steps add 0.001 * (0 + 1 + ... + 9) = 0.045, giving 6.045.
    EXPECT_NEAR(boss->hspeed, 6 + 0.001 * 10 * 9 / 2, 1e-5);
    EXPECT_NEAR(boss->vspeed, 0.9, 1e-5) << "nine steering steps down";
    craft->SetPosition(craft->x, boss->y - 300);
    Run(fwl_Object_CoaLobster_Step_0, boss);
    EXPECT_NEAR(boss->vspeed, 0.8, 1e-5);
    // Already at the limit, one more steering step of 0.1 would give 4.1; the result must stay 4.
    boss->vspeed = 4;
    craft->SetPosition(craft->x, boss->y + 300);
    Run(fwl_Object_CoaLobster_Step_0, boss);
    EXPECT_FLOAT_EQ(boss->vspeed, 4) << "limited to 4";
}

TEST_F(CoaLobsterTest, FarAheadOfTheViewItDropsBackToTheDrift) {
    ScrollViewTo(1000);
    // 2001 ahead of the view's left edge. The speed, acceleration, claw angle and claw cell set
    // below are leftovers of a charge that must not carry over into the drift.
    CLiveInstance* boss = StartedBoss(3001, kY);
    boss->hspeed = 9;
    boss->vspeed = 2;
    Slot(boss, slot::acelera) = 0.05;
    Slot(boss, slot::rot1) = 30;
    Slot(boss, slot::tweens).Element(0) = 12;
    Run(fwl_Object_CoaLobster_Step_0, boss);
    // The old 9 is replaced by 3, and the same step's drift takes off 0.001, hence 2.999.
    EXPECT_NEAR(boss->hspeed, 2.999, 1e-6);
    EXPECT_EQ(boss->vspeed, 0);
    EXPECT_EQ(Real(boss, slot::acelera), 0);
    EXPECT_EQ(Real(boss, slot::rot1), 0);
    EXPECT_EQ(ClawCell(boss, 0), 0);
    EXPECT_GE(boss->y, 100);
    EXPECT_LE(boss->y, 700);
}

TEST_F(CoaLobsterTest, TheClawsOpenAndCloseInCyclesOf48Steps) {
    CLiveInstance* boss = StartedBoss();
    boss->hspeed = 0;
    Slot(boss, slot::tweens).Element(0) = 1;
    std::vector<int> swaps;
    double widest = 0;
    for (int step = 1; step <= 96; ++step) {
        const double before = Real(boss, slot::abriendo);
        Run(fwl_Object_CoaLobster_Step_0, boss);
        widest = std::max(widest, Real(boss, slot::rot1));
        if (Real(boss, slot::abriendo) != before) swaps.push_back(step);
    }
    // Abriendo changes after 29 steps and changes back after 19 more, 48 in all. The second cycle
    // repeats this at 48 + 29 = 77 and 48 + 48 = 96.
    EXPECT_EQ(swaps, (std::vector<int>{29, 48, 77, 96}));
    EXPECT_GT(widest, 40);
    EXPECT_EQ(ClawCell(boss, 1), 23);
}

TEST_F(CoaLobsterTest, FourShotsEvery83StepsWhileSlowAndInView) {
    CLiveInstance* boss = StartedBoss(700, kY);
    craft->SetPosition(200, kY);
    std::vector<int> shotCounters;
    for (int step = 1; step <= 166; ++step) {
        // Set again before every call, since the drift would wear the speed down; volleys need the
        // boss in view and slower than the charge's 6.
        boss->x = 700;
        boss->hspeed = 4;
        const size_t before = Shots();
        Run(fwl_Object_CoaLobster_Step_0, boss);
        if (Shots() > before) shotCounters.push_back(step);
    }
    // Four shots, three steps apart, from step 73 to 82. The second volley is 83 later, 73 + 83 =
    // 156 to 82 + 83 = 165, so 166 steps cover exactly two periods.
    EXPECT_EQ(shotCounters, (std::vector<int>{73, 76, 79, 82, 156, 159, 162, 165}));
}

TEST_F(CoaLobsterTest, AShotIsAimedAheadOfTheNearerCraftFasterToTheRight) {
    struct Case {
        float craftX;
        double speed;
    };
    for (const Case& test : {Case{200, 8}, Case{1000, 14}}) {
        for (CLiveInstance* old : InstancesOf(object::Disparo2)) old->marked = true;
        craft->SetPosition(test.craftX, 500);
        CLiveInstance* boss = StartedBoss(700, kY);
        boss->hspeed = 4;
        // These two counters put the boss inside a volley and one step short of a shot, so the
        // single call below fires once.
        Slot(boss, slot::contaDisparo) = 75;
        Slot(boss, slot::contaDisparo1) = 2;
        Run(fwl_Object_CoaLobster_Step_0, boss);
        const std::vector<CLiveInstance*> shots = InstancesOf(object::Disparo2);
        ASSERT_EQ(shots.size(), 1u) << test.craftX;
        EXPECT_FLOAT_EQ(shots[0]->speed, static_cast<float>(test.speed));
        // The aim point is 200 right of the craft, and y is negated because screen y grows
        // downward while directions turn counter-clockwise. For the craft at 200 the offset is
        // -300 across and 180 down: atan2 gives -149.04, wrapped to 210.96. For 1000 it is 500 and
        // 180, giving 340.20.
        const double expected = std::atan2(-(500.0 - kY), test.craftX + 200.0 - 700.0) * 180 / M_PI;
        EXPECT_NEAR(shots[0]->direction, expected < 0 ? expected + 360 : expected, 1e-3);
    }
}

TEST_F(CoaLobsterTest, NoShotsWhileChargingOrOutsideTheView) {
    struct Case {
        float x, hspeed;
    };
    // The first case stands where a slow boss fires and is barred by its speed alone; the others
    // are slow but badly placed, x 0 and 1080 included.
    for (const Case& test : {Case{700, 6}, Case{0, 4}, Case{1080, 4}, Case{1500, 4}}) {
        CLiveInstance* boss = StartedBoss(test.x, kY);
        boss->hspeed = test.hspeed;
        Slot(boss, slot::contaDisparo) = 75;
        Slot(boss, slot::contaDisparo1) = 2;
        Run(fwl_Object_CoaLobster_Step_0, boss);
        EXPECT_EQ(Shots(), 0u) << test.x;
        EXPECT_EQ(Real(boss, slot::contaDisparo1), 2) << test.x;
    }
}

TEST_F(CoaLobsterTest, ItSmokesBelow300AndDiesOnceBelowOne) {
    struct Case {
        double life;
        size_t smoke;
        bool explodes;
        double lifeAfter;
    };
    // The limits are strict: 300 gives no smoke and 299 does, 1 still lives and 0 dies. Dying sets
    // the life to -10000, which keeps the explosion from repeating: the last case, at -10010,
    // smokes and falls without another one.
    const Case cases[] = {{300, 0, false, 300}, {299, 1, false, 299}, {1, 1, false, 1},
                          {0, 1, true, -10000}, {-10010, 1, false, -10010}};
    for (const Case& test : cases) {
        g_StandIns.calls.clear();
        CLiveInstance* boss = StartedBoss(700, kY);
        boss->hspeed = 4;
        Slot(boss, slot::vida) = test.life;
        Run(fwl_Object_CoaLobster_Step_0, boss);
        size_t smoke = 0;
        for (const std::vector<double>& burst : Bursts()) {
            if (burst[0] == kSystemFront) ++smoke;
        }
        EXPECT_EQ(smoke, test.smoke) << test.life;
        EXPECT_EQ(SoundsPlayed(sound::bigexplo_SFX), test.explodes ? 1u : 0u) << test.life;
        EXPECT_EQ(Real(boss, slot::vida), test.lifeAfter) << test.life;
        // From the dying step on, a step adds 0.05 to the downward speed, which in time carries
        // the boss out of the view.
        EXPECT_NEAR(boss->vspeed, test.life < 1 ? 0.05 : 0, 1e-6) << test.life;
    }
}

TEST_F(CoaLobsterTest, ADeadBossOutOfViewEndsTheLevelOnce) {
    SetScore(500);
    const double room = Unit(craft, craft).Get(var::room).Real();
    CLiveInstance* boss = StartedBoss(700, 1200);  // below the view widened by its height
    const std::vector<CLiveInstance*> parts = Parts(boss);
    // Just past the -10000 that dying writes, so the explosion is over and the step has to find
    // the boss out of view and end the level.
    Slot(boss, slot::vida) = -10001;
    Run(fwl_Object_CoaLobster_Step_0, boss);
    EXPECT_TRUE(boss->marked);
    EXPECT_EQ(Score(), 2500);
    EXPECT_EQ(Global(global::musicaSiguiente).Real(), sound::intermedio_SND);
    EXPECT_STREQ(Global(global::fadeMusicaIN).Text(), "rapido");
    EXPECT_STREQ(Global(global::fadeMusicaOUT).Text(), "rapido");
    const std::vector<CLiveInstance*> faders = InstancesOf(object::MaderFader);
    ASSERT_EQ(faders.size(), 1u);
    EXPECT_EQ(faders[0]->x, 0);
    EXPECT_EQ(faders[0]->y, 0);
    EXPECT_STREQ(Slot(faders[0], slot::fade).Text(), "in");
    EXPECT_EQ(Real(faders[0], slot::nextroom), room + 1);
    for (CLiveInstance* part : parts) EXPECT_FALSE(part->marked) << "the parts stay";
    Global(global::jefeactivado) = 0;
    CLiveInstance* alive = StartedBoss(700, 1200);
    Run(fwl_Object_CoaLobster_Step_0, alive);
    EXPECT_FALSE(alive->marked) << "a living boss out of view goes on";
    EXPECT_EQ(InstancesOf(object::MaderFader).size(), 1u);
}

TEST_F(CoaLobsterTest, TheBossFlagRisesOnceItIsLeftOfTheViewsRightEdge) {
    struct Case {
        float x;
        double flag;
    };
    // 1080 itself leaves the flag down and 1070 raises it. The flag is global, so a case has to
    // clear it first.
    for (const Case& test : {Case{1500, 0}, Case{1080, 0}, Case{1070, 1}}) {
        Global(global::jefeactivado) = 0;
        CLiveInstance* boss = StartedBoss(test.x, kY);
        Run(fwl_Object_CoaLobster_Step_0, boss);
        EXPECT_EQ(Global(global::jefeactivado).Real(), test.flag) << test.x;
    }
}

// The level ends through its boss: hits as the players' handler deals them
// (on the body and on its parts) wear it down in the running world; dying, it
// falls out of the view and the fade to the next room begins.
TEST_F(CoaLobsterTest, HitsWearTheBossDownAndItsFallStartsTheLevelsEnd) {
    SetScore(0);
    const double room = Unit(craft, craft).Get(var::room).Real();
    CLiveInstance* boss = Boss(500, kY);
    const int32_t bossId = boss->id;  // the instance is swept once it is gone
    const std::vector<CLiveInstance*> parts = Parts(boss);
    int step = 0;
    double viewX = 0;
    for (; step < 2000 && InstancesOf(object::MaderFader).empty(); ++step) {
        // Hits stop once the life is used up, so the test does not disturb the value that dying
        // writes.
        if (Real(boss, slot::vida) > 0) {
            // One part in turn loses 2 and the body loses 2 directly, so a step costs 4 and the
            // 1200 last about 300 steps.
            Slot(parts[step % parts.size()], slot::vida) = Real(parts[step % parts.size()], slot::vida) - 2;
            Slot(boss, slot::vida) = Real(boss, slot::vida) - 2;
        }
        Step();
        ScrollViewTo(viewX += 6);
    }
    ASSERT_EQ(InstancesOf(object::MaderFader).size(), 1u) << "after " << step << " steps";
    EXPECT_FALSE(Alive(bossId));
    EXPECT_GE(Score(), 2000);
    EXPECT_EQ(Real(InstancesOf(object::MaderFader)[0], slot::nextroom), room + 1);
    EXPECT_EQ(SoundsPlayed(sound::bigexplo_SFX), 1u);
}

// The same through the players' own hit handler: super shots on the nose
// reach the body at its next step until it dies, falls and ends the level.
TEST_F(CoaLobsterTest, SuperShotsOnTheNoseThroughTheHitHandlerEndTheLevel) {
    if (!UseTheHitHandler()) GTEST_SKIP() << "the players' hit handler is not written yet";
    const double room = Unit(craft, craft).Get(var::room).Real();
    CLiveInstance* boss = Boss(500, kY);
    const int32_t bossId = boss->id;  // the instance is swept once it is gone
    // A small life keeps the run short: at 2 a hit it goes 7, 5, 3, 1, -1, so the fourth hit
    // kills.
    Slot(boss, slot::vida) = 7;
    CLiveInstance* nose = Parts(boss)[0];
    Step();  // the parts take their places
    // Low on the nose's front, clear of the body and of both claws.
    CLiveInstance* shot = ShotAt(nose->x + 12, nose->y + 50, 1);
    Step();  // the collision stage lowers the nose's life by 2
    // Collisions come after the boss's own step within a world step, so the nose holds the damage
    // while the body still has its 7.
    EXPECT_EQ(Real(nose, slot::vida), -2);
    EXPECT_EQ(Real(boss, slot::vida), 7);
    EXPECT_EQ(Real(shot, slot::vida), 0) << "the shot is spent";
    Step();
    EXPECT_EQ(Real(boss, slot::vida), 5) << "taken into the body at its next step";
    int step = 0;
    double viewX = 0;
    for (; step < 2000 && InstancesOf(object::MaderFader).empty(); ++step) {
        // A shot every second step leaves one step for the collision and one for the body to take
        // the damage over.
        if (Real(boss, slot::vida) > 0 && step % 2 == 0) ShotAt(nose->x, nose->y, 1);
        Step();
        ScrollViewTo(viewX += 6);
    }
    ASSERT_EQ(InstancesOf(object::MaderFader).size(), 1u) << "after " << step << " steps";
    EXPECT_FALSE(Alive(bossId));
    EXPECT_EQ(Real(InstancesOf(object::MaderFader)[0], slot::nextroom), room + 1);
    EXPECT_EQ(SoundsPlayed(sound::bigexplo_SFX), 1u);
}

TEST_F(CoaLobsterTest, TheDrawShowsThirteenPiecesTintedTogether) {
    CLiveInstance* boss = StartedBoss();
    Run(fwl_Object_CoaLobster_Step_0, boss);
    boss->SetPosition(kX, kY);
    Slot(boss, slot::framelix) = 27;
    Slot(boss, slot::rot1) = 30;
    for (const double touched : {1.0, 0.0}) {
        g_StandIns.calls.clear();
        Slot(boss, slot::tocado) = touched;
        Run(fwl_Object_CoaLobster_Draw_0, boss);
        // Drawing uses up the tint, so the expected colour below is chosen from the local value
        // and not from the slot.
        EXPECT_EQ(Real(boss, slot::tocado), 0);
        const double c = touched == 1 ? kHitTint : kWhite;
        const std::vector<StandInCall> draws = CallsOf("draw_sprite_ext");
        // Six pieces of body and claws, then seven of tail. The order is checked too, since later
        // pieces cover earlier ones.
        ASSERT_EQ(draws.size(), 13u);
        EXPECT_EQ(draws[0].numbers, (std::vector<double>{sprite::pinzaUP_SPR, -1, kX + 160, kY - 30, 1, 1, 30, c, 1}));
        EXPECT_EQ(draws[1].numbers, (std::vector<double>{sprite::pinzaDW_SPR, -1, kX + 160, kY + 65, 1, 1, -30, c, 1}));
        EXPECT_EQ(draws[2].numbers, (std::vector<double>{sprite::noseCoal_SPR, -1, kX + 110, kY + 17, 1, 1, 0, c, 1}));
        EXPECT_EQ(draws[3].numbers, (std::vector<double>{sprite::heliceCoal_SPR, 2, kX + 80, kY + 25, 1, 1, 0, c, 1}));
        EXPECT_EQ(draws[4].numbers, (std::vector<double>{sprite::engineCoal_SPR, -1, kX, kY, 1, 1, 0, c, 1}));
        EXPECT_EQ(draws[5].numbers, (std::vector<double>{sprite::electro_SPR, 2, kX - 5, kY, 1, 1, 0, c, 0.5}));
        const std::vector<CLiveInstance*> parts = Parts(boss);
        for (int i = 0; i < 7; ++i) {
            // The tail is drawn where its parts stand, as the step above left them.
            EXPECT_EQ(draws[6 + i].numbers, (std::vector<double>{sprite::tailCoal_SPR, -1, parts[3 + i]->x,
                                                                  parts[3 + i]->y, 1, 1, 0, c, 1}));
        }
    }
}

// The city room holds one boss, beyond every other placed enemy, and no turret
// without a carrier.
TEST(CityRoom, EndsWithItsOneBossAndHasNoLoneTurrets) {
    ContentIndexReader index{TRV2_CONTENT_DIR};
    const std::vector<IndexEntry>& rooms = index.Of("room");
    const auto city = std::find_if(rooms.begin(), rooms.end(), [](const IndexEntry& r) { return r.name == "city"; });
    ASSERT_NE(city, rooms.end());
    const IndexRoom room = index.Room(*city);
    int bosses = 0, bossX = 0, farthestOther = 0;
    for (const IndexRoomInstance& placed : room.instances) {
        EXPECT_NE(placed.object, "Torreta");
        if (placed.object == "CoaLobster") {
            ++bosses;
            bossX = placed.x;
        } else {
            // The farthest x of the others is kept, and the boss must lie strictly beyond it.
            farthestOther = std::max(farthestOther, placed.x);
        }
    }
    EXPECT_EQ(bosses, 1);
    EXPECT_GT(bossX, farthestOther);
}

}  // namespace
