// The final boss: its body and two hit parts, the damage they hand over, the
// attack cycle and the series of six cycles (flames, beak guns, shells), the
// pace it keeps, its smoke, the victory (score, music, achievements, the fade
// into the ending scene) and its drawing with the victory text.
#include "CarrierFixture.h"
#include "ContentIndexReader.h"

#include <cmath>
#include <set>

namespace {

using namespace carrier_test;

// An arbitrary type number put into the craft's powerup slot. Finding it again in the recorded
// bursts shows that the muzzle effects take their type from the craft.
constexpr double kPowerupType = 31;
constexpr int32_t kBossDepth = 0;

inline const TestSprite kBossSprites[] = {
    {sprite::ChickenBody_SPR, "ChickenBody_SPR", 275, 236, 137, 118, 1, {17, 19, 274, 220}},
    {sprite::ChickenHead, "ChickenHead", 151, 163, 75, 81, 1, {0, 3, 145, 153}},
    {sprite::ChickenTorret, "ChickenTorret", 76, 28, 13, 21, 1, {1, 2, 74, 26}},
    {sprite::llama_SPR, "llama_SPR", 32, 32, 18, 18, 2, {7, 2, 28, 29}},
};
inline constexpr TestObject kBossObjects[] = {
    {object::IronChicken, "IronChicken", object::Objetivos, sprite::ChickenBody_SPR, -1, kBossDepth},
    {object::IronHead, "IronHead", object::Enemigo, sprite::ChickenHead, -1, 0},
    {object::IronTorret, "IronTorret", object::Enemigo, sprite::ChickenTorret, -1, 0},
    {object::Llama, "Llama", object::Enemigo, sprite::llama_SPR, -1, -110},
};

// The achievements already unlocked, answered to dedov_get_achievement by name.
std::set<std::string> s_unlocked;
// Records the call first and then overwrites the result, so tests can check both that the question
// was asked and how the boss reacts to the answer. A call without arguments answers 0, as does a
// name that is not in s_unlocked.
void GetAchievement(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    RecordStandInCall("dedov_get_achievement", result, argc, args);
    TaggedValue_SetReal(&result, argc > 0 && s_unlocked.count(fwl::Cell(&args[0]).Text()) ? 1 : 0);
}
// Named arrays rather than plain literals because they serve as template arguments of Recorded,
// and a string literal cannot be one.
constexpr char kValign[] = "draw_set_valign";
constexpr char kHalignName[] = "draw_set_halign";

// Base fixture for the boss. Most tests create a boss, overwrite the slots that decide its next
// action, run its step code once by hand and compare slots, new instances, bursts and sounds. In
// that mode nothing else moves: alarms do not count down and shots stay where they were made,
// which keeps the counts exact. The tests that use Step() run the whole world instead, where
// alarms and the order between instances matter.
class IronChickenTest : public CarrierTest {
protected:
    static constexpr float kX = 900, kY = 360;

    void SetUp() override {
        CarrierTest::SetUp();
        for (const TestSprite& entry : kBossSprites) AddSprite(entry);
        for (const TestObject& entry : kBossObjects) AddWeaponObject(entry);
        // Only the boss and its two parts get their code bound here; the flame is added as an
        // object but is not in this list.
        for (int32_t index : {object::IronChicken, object::IronHead, object::IronTorret}) {
            BindUnits(Object_FindByIndex(index));
        }
        // Has to follow the additions above, so that the new objects are linked to their parents
        // before the event lists are rebuilt from them.
        Object_LinkParents();
        RebuildEventLists();
        Slot(craft, slot::powerup) = kPowerupType;
        // The set lives outside the fixture, because the replacement is a plain function without
        // access to it, and would otherwise carry names over from an earlier test.
        s_unlocked.clear();
        Code_Function_Replace("dedov_get_achievement", &GetAchievement);
        Code_Function_Register(kValign, &frontend::Recorded<kValign>, -1);
        Code_Function_Register(kHalignName, &frontend::Recorded<kHalignName>, -1);
    }

    // A boss at (x, y) with its parts where the drawing puts them at rest
    // (rotacog 0): turret at (x - 50, y + 135), head at (x - 160, y - 90).
    CLiveInstance* Boss(float x = kX, float y = kY) {
        // The create code moves the boss to y = -200 and makes both parts there, so the body and
        // the parts all have to be put back by hand. Without this, muzzle positions, which are
        // measured from the parts, would be wrong until the first drawing.
        CLiveInstance* boss = Create(object::IronChicken, x, y);
        boss->SetPosition(x, y);
        Head(boss)->SetPosition(x - 160, y - 90);
        Turret(boss)->SetPosition(x - 50, y + 135);
        return boss;
    }
    // A boss between attacks: no flames, the cycle counter as given.
    CLiveInstance* QuietBoss(double cycleStep, float x = kX, float y = kY) {
        CLiveInstance* boss = Boss(x, y);
        // A new boss starts with disparo4 at 1, which makes it breathe flames; 0 keeps them out of
        // tests that count bursts, shots or sounds.
        Slot(boss, slot::disparo4) = 0;
        Slot(boss, slot::contadisparo) = cycleStep;
        return boss;
    }
    static CLiveInstance* Head(CLiveInstance* boss) { return Held(boss, slot::cabeza); }
    static CLiveInstance* Turret(CLiveInstance* boss) { return Held(boss, slot::torreta); }
    size_t Count(int32_t objectIndex) const { return InstancesOf(objectIndex).size(); }
    // Empties the room of projectiles between table rows. Marking alone does not remove an
    // instance; the sweep does. Bosses from earlier rows are left standing, which is harmless as
    // long as a test runs the step code for its own boss alone.
    void ClearShots() {
        for (int32_t kind : {object::Disparo2, object::Canonazo, object::Llama}) {
            for (CLiveInstance* old : InstancesOf(kind)) old->marked = true;
        }
        Room_SweepMarkedInstances();
    }
    static std::vector<std::string> AchievementsSet() {
        std::vector<std::string> names;
        for (const StandInCall& call : CallsOf("dedov_set_achievement")) names.push_back(call.texts.at(0));
        return names;
    }
    // Angle of a vector in the engine's convention: counter-clockwise from the right, in 0 to 360.
    // Screen y grows downwards, hence the minus: (0, -1) points up and gives 90, while (0, 1)
    // gives -90, which becomes 270.
    static double Degrees(double dx, double dy) {
        const double a = std::atan2(-dy, dx) * 180 / M_PI;
        return a < 0 ? a + 360 : a;
    }
};

TEST_F(IronChickenTest, CreateSetsItsStateAboveTheViewAndMakesItsTwoParts) {
    // The craft's height, 410, differs from the boss's own 352, so the check on desfaseY below can
    // tell which of the two was stored.
    craft->SetPosition(300, 410);
    CLiveInstance* boss = Create(object::IronChicken, 64480, 352);
    EXPECT_EQ(Real(boss, slot::tocado), 0);
    EXPECT_EQ(Real(boss, slot::color), kWhite);
    EXPECT_EQ(Real(boss, slot::color_tocado), kHitTint);
    EXPECT_STREQ(Slot(boss, slot::nombre).Text(), "enemigo");
    EXPECT_EQ(Real(boss, slot::vida), 2000);
    EXPECT_EQ(Real(boss, slot::desfaseY), 410);
    EXPECT_EQ(Global(global::jefeID).Real(), boss->id);
    // The y passed to Create is discarded: the boss waits above the view whatever height it was
    // placed at.
    EXPECT_EQ(boss->y, -200);
    EXPECT_FLOAT_EQ(boss->speed, 6);
    EXPECT_EQ(boss->direction, 0);
    EXPECT_FLOAT_EQ(boss->hspeed, 6);
    // disparo4 is the one flag that starts at 1, which is why the very first cycle has flames.
    const std::pair<int32_t, double> flags[] = {{slot::rotacog, 0},      {slot::disparo1, 0}, {slot::disparo2, 0},
                                                {slot::disparo3, 0},     {slot::disparo4, 1}, {slot::contadisparo, 0},
                                                {slot::contacannon, 0}, {slot::victoria, 0}};
    for (const auto& [slotIndex, value] : flags) EXPECT_EQ(Real(boss, slotIndex), value) << slotIndex;
    const std::pair<CLiveInstance*, int32_t> parts[] = {{Head(boss), object::IronHead},
                                                        {Turret(boss), object::IronTorret}};
    for (const auto& [part, objectIndex] : parts) {
        ASSERT_NE(part, nullptr);
        EXPECT_EQ(part->object_index, objectIndex);
        EXPECT_STREQ(Slot(part, slot::nombre).Text(), "enemigo");
        // A part's life is no health of its own but a tally of damage: it starts at 0, hits drive
        // it negative, and the body collects it.
        EXPECT_EQ(Real(part, slot::vida), 0);
        EXPECT_EQ(part->x, 64480);
        EXPECT_EQ(part->y, -200) << "made where the body stands after its move up";
    }
    // The body's draw code draws the head and turret itself; if the parts drew too, they would
    // appear twice.
    g_StandIns.calls.clear();
    Run(fwl_Object_IronHead_Draw_0, Head(boss));
    Run(fwl_Object_IronTorret_Draw_0, Turret(boss));
    EXPECT_TRUE(g_StandIns.calls.empty()) << "the parts draw nothing";
}

TEST_F(IronChickenTest, HitsOnTheHeadAndTurretCountOnceAgainstTheBody) {
    CLiveInstance* boss = QuietBoss(0);
    Slot(Head(boss), slot::vida) = -30;
    Slot(Turret(boss), slot::vida) = -20.5;
    Run(fwl_Object_IronChicken_Step_0, boss);
    // 2000 - 30 - 20.5 = 1949.5. Both tallies are then set back to 0; left as they were, the same
    // hits would be subtracted again on every step.
    EXPECT_EQ(Real(boss, slot::vida), 1949.5);
    EXPECT_EQ(Real(boss, slot::tocado), 1);
    EXPECT_EQ(Real(Head(boss), slot::vida), 0);
    EXPECT_EQ(Real(Turret(boss), slot::vida), 0);
    // Cleared by hand because the draw code, which normally ends the flash, does not run here.
    Slot(boss, slot::tocado) = 0;
    Run(fwl_Object_IronChicken_Step_0, boss);
    EXPECT_EQ(Real(boss, slot::vida), 1949.5);
    EXPECT_EQ(Real(boss, slot::tocado), 0) << "no new damage, no flash";
}

TEST_F(IronChickenTest, EachCycleStepFiresItsBeakGunOrEndsTheCycle) {
    struct Case {
        double cycleStep;
        int gun;  // 0 none, 1 outer, 2 inner
        bool endsCycle;
    };
    // The outer gun fires on multiples of 10 from 10 to 60 and the inner one halfway between, from
    // 15 to 65. The counter's whole part decides: 10.7 still fires, although rounding would make
    // it 11. From 66 to 119 the boss rests, and 120 closes the cycle.
    const Case cases[] = {{9, 0, false},  {10, 1, false}, {10.7, 1, false}, {15, 2, false}, {20, 1, false},
                          {60, 1, false}, {65, 2, false}, {66, 0, false},   {70, 0, false}, {119, 0, false},
                          {120, 0, true}};
    for (const Case& test : cases) {
        SCOPED_TRACE(test.cycleStep);
        ClearShots();
        g_StandIns.calls.clear();
        CLiveInstance* boss = QuietBoss(test.cycleStep);
        // One finished cycle, so that the boss is neither at the start of a series nor in its
        // shelling cycle, and the 2 expected at the end can be told from a fresh start.
        Slot(boss, slot::contacannon) = 1;
        Run(fwl_Object_IronChicken_Step_0, boss);
        const std::vector<CLiveInstance*> shots = InstancesOf(object::Disparo2);
        ASSERT_EQ(shots.size(), test.gun == 0 ? 0u : 1u);
        EXPECT_EQ(Real(boss, slot::disparo1), test.gun == 1 ? 1 : 0);
        EXPECT_EQ(Real(boss, slot::disparo2), test.gun == 2 ? 1 : 0);
        // Alarm 0 is set to 4 by a shot and later ends the muzzle flash; -1 means it is not
        // running.
        EXPECT_EQ(boss->alarm[0], test.gun == 0 ? -1 : 4);
        if (test.gun != 0) {
            // The muzzles are offsets from the head, which rests at (740, 270): the outer one is
            // at (676, 291) and the inner one at (748, 291).
            const double mx = kX - 160 + (test.gun == 1 ? -64 : 8), my = kY - 90 + 21;
            EXPECT_EQ(shots[0]->x, mx);
            EXPECT_EQ(shots[0]->y, my);
            EXPECT_EQ(BurstsOfType(kPowerupType), (std::vector<std::vector<double>>{{kSystemFront, mx, my,
                                                                                    kPowerupType, 5}}));
        }
        EXPECT_EQ(Count(object::Canonazo), 0u) << "no shells outside the shelling cycle";
        EXPECT_EQ(Real(boss, slot::contacannon), test.endsCycle ? 2 : 1);
        // At the end of a cycle the counter goes to 0 and is then advanced in the same step, so it
        // leaves as 1. Later cycles therefore run from 1 to 120, one step shorter than the first,
        // which began at 0.
        EXPECT_NEAR(Real(boss, slot::contadisparo), test.endsCycle ? 1 : test.cycleStep + 1, 1e-9);
    }
}

TEST_F(IronChickenTest, BeakShotsAreAimedAtTheirCraftAndCarriedByTheViewsPace) {
    struct Case {
        const char* what;
        double cycleStep;
        bool playerTwo;
        bool playerTwoAsleep;
        bool expectsPlayerTwo;
    };
    // From the outer muzzle at (676, 291), player 2 at (700, 150) is far nearer than player 1 at
    // (200, 600). The last row keeps the same positions to show that the inner gun ignores
    // distance.
    const Case cases[] = {{"outer, player 1 alone", 10, false, false, false},
                          {"outer, player 2 nearer", 10, true, false, true},
                          {"outer, player 2 nearer but deactivated", 10, true, true, false},
                          {"inner, always player 1", 15, true, false, false}};
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        ClearShots();
        craft->SetPosition(200, 600);
        Slot(craft, slot::deduRodi) = -4;
        CLiveInstance* two = test.playerTwo ? PlayerTwoAt(700, 150) : nullptr;
        if (test.playerTwoAsleep) {
            // The craft still exists but is asleep, so being able to find its id is not enough:
            // the outer gun must fall back to player 1.
            Instance_DeactivateObject(two, two, two->id);
            UpdateActiveLists();
        }
        CLiveInstance* boss = QuietBoss(test.cycleStep);
        Run(fwl_Object_IronChicken_Step_0, boss);
        const std::vector<CLiveInstance*> shots = InstancesOf(object::Disparo2);
        ASSERT_EQ(shots.size(), 1u);
        const CLiveInstance* target = test.expectsPlayerTwo ? two : craft;
        const double direction = Degrees(target->x - shots[0]->x, target->y - shots[0]->y);
        // The shot leaves at speed 10 towards its target and then gains 6 horizontally. Its final
        // direction is therefore not the aimed one, and the two components have to be compared
        // separately.
        EXPECT_NEAR(shots[0]->hspeed, 10 * std::cos(direction * M_PI / 180) + 6, 1e-3);
        EXPECT_NEAR(shots[0]->vspeed, -10 * std::sin(direction * M_PI / 180), 1e-3);
        if (two != nullptr) {
            if (test.playerTwoAsleep) {
                Instance_ActivateObject(two, two, two->id);
                UpdateActiveLists();
            }
            // Player 2 is removed at the end of its row, so that the next one starts with player 1
            // alone or with a fresh second craft.
            two->marked = true;
            Room_SweepMarkedInstances();
        }
    }
}

TEST_F(IronChickenTest, TheShellingCycleLobsAShellWithEveryOuterShot) {
    for (const double cycleStep : {10.0, 15.0}) {
        SCOPED_TRACE(cycleStep);
        ClearShots();
        g_StandIns.calls.clear();
        CLiveInstance* boss = QuietBoss(cycleStep);
        // Shelling needs the flag as well as the count: disparo3 at 1 together with three finished
        // cycles, which makes this the fourth.
        Slot(boss, slot::disparo3) = 1;
        Slot(boss, slot::contacannon) = 3;
        Run(fwl_Object_IronChicken_Step_0, boss);
        const std::vector<CLiveInstance*> shells = InstancesOf(object::Canonazo);
        if (cycleStep == 15) {
            EXPECT_TRUE(shells.empty()) << "the inner gun lobs nothing";
            continue;
        }
        ASSERT_EQ(shells.size(), 1u);
        EXPECT_EQ(shells[0]->x, kX - 25);
        EXPECT_EQ(shells[0]->y, kY - 110);
        // Launched at 100..130 degrees and 6..9, then pushed by 6.
        const double hs = shells[0]->hspeed - 6, vs = shells[0]->vspeed;
        const double launched = Degrees(hs, vs);
        EXPECT_GE(launched, 100 - 1e-3);
        // The launch is random, so the test can only bound it. The small margins absorb the single
        // precision in which the instance keeps its speeds.
        EXPECT_LE(launched, 130 + 1e-3);
        EXPECT_GE(std::hypot(hs, vs), 6 - 1e-3);
        EXPECT_LE(std::hypot(hs, vs), 9 + 1e-3);
        EXPECT_EQ(BurstsOfType(TypeOfCarrier(slot::simpleHumo)),
                  (std::vector<std::vector<double>>{{kSystemFront, kX - 25, kY - 110, 21, 3}}));
        // The flash sits 5 to the left of the shell and its smoke, at kX - 30 instead of kX - 25.
        EXPECT_EQ(BurstsOfType(TypeOfCarrier(slot::blendExplo)),
                  (std::vector<std::vector<double>>{{kSystemFront, kX - 30, kY - 110, 22, 1}}));
    }
}

// A whole series and the start of the next: flames through the first cycle
// (121 steps, then 120), shells in the fourth, twelve beak shots a cycle.
TEST_F(IronChickenTest, ASeriesOfSixCyclesBreathesFlamesFirstAndShellsFourth) {
    CLiveInstance* boss = Boss();
    std::vector<int> flameSteps, soundSteps;
    // Indexed by cycle number from 1 to 7, so entry 0 stays unused.
    std::vector<size_t> shotsPerCycle(8, 0), shellsPerCycle(8, 0);
    // Steps 1 to 121 are cycle 1, 122 to 241 are cycle 2, and so on in blocks of 120. Step 722
    // gives 1 + 600 / 120 + 1 = 7, the first cycle of the second series, and 841 = 121 + 6 x 120
    // is its last step.
    const auto cycleOf = [](int step) { return step <= 121 ? 1 : 1 + (step - 122) / 120 + 1; };
    for (int step = 1; step <= 841; ++step) {
        g_StandIns.calls.clear();
        const size_t flames = Count(object::Llama), shots = Count(object::Disparo2), shells = Count(object::Canonazo);
        // Just the boss is stepped, so no projectile moves or dies and the growth in each count is
        // exactly what this step created.
        Run(fwl_Object_IronChicken_Step_0, boss);
        if (Count(object::Llama) > flames) flameSteps.push_back(step);
        if (SoundsPlayed(sound::flama_SFX) > 0) soundSteps.push_back(step);
        shotsPerCycle[cycleOf(step)] += Count(object::Disparo2) - shots;
        shellsPerCycle[cycleOf(step)] += Count(object::Canonazo) - shells;
    }
    // 121 flames in the first cycle and 120 in the seventh. Index 120 is thus the last flame of
    // the first series and index 121 the first of the second.
    ASSERT_EQ(flameSteps.size(), 241u);
    EXPECT_EQ(flameSteps[120], 121);
    EXPECT_EQ(flameSteps[121], 722);
    EXPECT_EQ(flameSteps.back(), 841);
    // The sound starts when the cycle counter reads 1. The first cycle begins at 0 and so reaches
    // that on step 2; the seventh begins at 1 and plays it at once.
    EXPECT_EQ(soundSteps, (std::vector<int>{2, 722}));
    for (int cycle = 1; cycle <= 7; ++cycle) {
        EXPECT_EQ(shotsPerCycle[static_cast<size_t>(cycle)], 12u) << cycle;
        EXPECT_EQ(shellsPerCycle[static_cast<size_t>(cycle)], cycle == 4 ? 6u : 0u) << cycle;
    }
    // The sixth cycle set the count back to 0 and the seventh raised it to 1, which also switched
    // the flames off again.
    EXPECT_EQ(Real(boss, slot::contacannon), 1);
    EXPECT_EQ(Real(boss, slot::disparo4), 0);
}

TEST_F(IronChickenTest, AFlameLeavesTheTurretDownwardsAtTheViewsPace) {
    CLiveInstance* boss = Boss();
    // At 1 the flame's sound is started too, so its gain call can be checked in the same step.
    Slot(boss, slot::contadisparo) = 1;
    Run(fwl_Object_IronChicken_Step_0, boss);
    const std::vector<CLiveInstance*> flames = InstancesOf(object::Llama);
    ASSERT_EQ(flames.size(), 1u);
    // The flame starts 5 left of and 5 above the turret, which rests at (850, 495).
    EXPECT_EQ(flames[0]->x, kX - 55);
    EXPECT_EQ(flames[0]->y, kY + 130);
    // The extra 6 goes to the speed along the flame's own direction, not to the horizontal part as
    // with the beak shots, so the direction stays between 230 and 250.
    EXPECT_FLOAT_EQ(flames[0]->speed, 9) << "3 to the right, then 6 more";
    EXPECT_GE(flames[0]->direction, 230);
    EXPECT_LE(flames[0]->direction, 250);
    const std::vector<StandInCall> gains = CallsOf("audio_sound_gain");
    ASSERT_EQ(gains.size(), 1u);
    EXPECT_EQ(gains[0].numbers, (std::vector<double>{55, 0.7, 0}));
}

TEST_F(IronChickenTest, ExhaustEveryStepAndDamageSmokeBelow500) {
    struct Case {
        double life;
        size_t smoke;
    };
    const std::set<double> damageTypes = {TypeOf(slot::balazo), TypeOf(slot::humoTrail), TypeOf(slot::minaLed),
                                          TypeOf(slot::mecha),  TypeOf(slot::roce),      TypeOf(slot::chispa2),
                                          TypeOfCarrier(slot::simpleHumo)};
    // The limit is strict: 500 gives no smoke and 499.5 does. The lowest row stays above 0,
    // because a life of 0 would start the victory and its own effects.
    for (const Case& test : {Case{500, 0}, Case{499.5, 1}, Case{2, 1}}) {
        SCOPED_TRACE(test.life);
        g_StandIns.calls.clear();
        CLiveInstance* boss = QuietBoss(0);
        Slot(boss, slot::vida) = test.life;
        Run(fwl_Object_IronChicken_Step_0, boss);
        const std::vector<std::vector<double>> bursts = Bursts();
        // With the cycle counter at 0 no gun fires, so the list holds two exhaust puffs from the
        // head and, below the limit, one puff of damage.
        ASSERT_EQ(bursts.size(), 2 + test.smoke);
        const double hx = kX - 160, hy = kY - 90;
        EXPECT_EQ(bursts[0], (std::vector<double>{kSystemFront, hx - 5, hy - 80, TypeOf(slot::humoTrail), 1}));
        EXPECT_EQ(bursts[1], (std::vector<double>{kSystemFront, hx + 50, hy - 80, TypeOf(slot::humoTrail), 1}));
        if (test.smoke == 0) continue;
        // Type and place of the damage smoke are random, so they are checked against the allowed
        // types and a box of 100 by 50 around the body.
        EXPECT_EQ(damageTypes.count(bursts[2][3]), 1u);
        EXPECT_LE(std::abs(bursts[2][1] - kX), 100);
        EXPECT_LE(std::abs(bursts[2][2] - kY), 50);
    }
}

TEST_F(IronChickenTest, ItSlowsTowardsFourAndSpeedsUpWhenTheViewCatchesUp) {
    struct Case {
        float x;
        double speed, life, speedAfter;
    };
    // Two separate rules add up: above 4 the boss loses 0.01 a step, and behind the view's mark it
    // gains 0.02 as long as its life is above 1. At 700 and speed 6 that makes 6 - 0.01 + 0.02 =
    // 6.01.
    const Case cases[] = {
        {900, 6, 2000, 5.99},   // ahead of the view's left 800: slowing only
        {700, 6, 2000, 6.01},   // caught up: -0.01 + 0.02
        {700, 4, 2000, 4.02},   // at 4 no slowing
        {900, 4, 2000, 4},
        {700, 4, 1, 4},         // life 1: no catching up
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.x);
        // The half shows that the counter keeps its fraction: it is advanced by 1 to 31.5 and not
        // rounded.
        CLiveInstance* boss = QuietBoss(30.5, test.x, kY);
        boss->speed = static_cast<float>(test.speed);
        boss->hspeed = static_cast<float>(test.speed);
        Slot(boss, slot::vida) = test.life;
        Run(fwl_Object_IronChicken_Step_0, boss);
        EXPECT_NEAR(boss->hspeed, test.speedAfter, 1e-5);
        EXPECT_NEAR(Real(boss, slot::contadisparo), 31.5, 1e-9);
    }
}

TEST_F(IronChickenTest, ItDropsIntoTheViewAndRaisesTheBossFlagInsideIt) {
    struct Case {
        float x;
        double flag;
    };
    // The edge is strict: at 1080 the boss still counts as outside and at 1079 it raises the flag.
    // That happens while it is still at y = -200, so height plays no part in it.
    for (const Case& test : {Case{1500, 0}, Case{1080, 0}, Case{1079, 1}}) {
        SCOPED_TRACE(test.x);
        // The flag is global and would stay raised for the next row.
        Global(global::jefeactivado) = 0;
        CLiveInstance* boss = QuietBoss(0, test.x, -200);
        Run(fwl_Object_IronChicken_Step_0, boss);
        EXPECT_EQ(Global(global::jefeactivado).Real(), test.flag);
        EXPECT_NEAR(boss->vspeed, 0.1, 1e-6) << "above the view it sinks";
    }
}

TEST_F(IronChickenTest, TheVictoryRunsOnceOnTheFirstDestroyedStep) {
    SetScore(1000);
    // Every attack is armed at once: step 10 for the outer gun, the fourth cycle for shells and
    // disparo4 for flames. All three appearing on the step where life is 0 shows the order of the
    // step code.
    CLiveInstance* boss = QuietBoss(10);  // the outer gun's turn
    Slot(boss, slot::contacannon) = 3;
    Slot(boss, slot::disparo3) = 1;
    Slot(boss, slot::disparo4) = 1;
    Slot(boss, slot::vida) = 0;
    boss->hspeed = 4;
    Run(fwl_Object_IronChicken_Step_0, boss);
    EXPECT_EQ(Count(object::Disparo2), 1u) << "the attacks come before the life test";
    EXPECT_EQ(Count(object::Llama), 1u);
    EXPECT_EQ(Count(object::Canonazo), 1u);
    EXPECT_EQ(SoundsPlayed(sound::bigexplo_SFX), 1u);
    const std::vector<StandInCall> pitches = CallsOf("audio_sound_pitch");
    ASSERT_EQ(pitches.size(), 1u);
    EXPECT_GE(pitches[0].numbers[1], 0.7);
    EXPECT_LE(pitches[0].numbers[1], 1.3);
    // 3000 points on top of the 1000 set above.
    EXPECT_EQ(Score(), 4000);
    EXPECT_EQ(Global(global::musicaSiguiente).Real(), sound::victoria_SND);
    EXPECT_STREQ(Global(global::fadeMusicaIN).Text(), "rapido");
    EXPECT_STREQ(Global(global::fadeMusicaOUT).Text(), "rapido");
    EXPECT_EQ(boss->alarm[1], 420);
    EXPECT_EQ(Real(boss, slot::victoria), 1);
    // The life is pushed down by 15000 when the victory is handled. It stays far below zero from
    // then on, so it must not be read as a fresh defeat on the next step.
    EXPECT_EQ(Real(boss, slot::vida), -15000);
    // These reset the attack cycle, so a flame or shelling cycle under way does not carry on
    // through the ending.
    for (int32_t zeroed : {slot::contadisparo, slot::contacannon, slot::disparo3, slot::disparo4}) {
        EXPECT_EQ(Real(boss, zeroed), 0) << zeroed;
    }
    // A living boss stops slowing at 4; a beaten one goes on losing 0.01 a step below that and so
    // falls behind the view.
    EXPECT_NEAR(boss->hspeed, 3.99, 1e-5) << "drifting back";
    size_t dyingSmoke = 0;
    for (const std::vector<double>& burst : Bursts()) {
        const bool dyingType = burst[3] == TypeOf(slot::simpleExplo) || burst[3] == TypeOfCarrier(slot::simpleHumo);
        // The count of 1 and the box keep out the shell's smoke, which shares a type with the
        // dying smoke but comes in threes and starts 110 above the body's centre. The exhaust is
        // of another type.
        if (dyingType && burst[4] == 1 && std::abs(burst[1] - kX) <= 60 && burst[2] >= kY - 100 && burst[2] <= kY) {
            ++dyingSmoke;
        }
    }
    EXPECT_EQ(dyingSmoke, 1u);

    // More damage through the parts later changes nothing but the life.
    g_StandIns.calls.clear();
    for (int step = 0; step < 30; ++step) {
        // Thirty hits of 50 take the life from -15000 to -16500, proof that the parts are still
        // emptied after the victory, while the 30 steps cost 0.3 of speed.
        Slot(Head(boss), slot::vida) = -50;
        Run(fwl_Object_IronChicken_Step_0, boss);
    }
    EXPECT_EQ(SoundsPlayed(sound::bigexplo_SFX), 0u);
    EXPECT_EQ(Score(), 4000);
    EXPECT_EQ(Real(boss, slot::vida), -16500);
    EXPECT_EQ(Real(Head(boss), slot::vida), 0) << "the parts keep taking hits";
    EXPECT_EQ(Count(object::Disparo2), 1u) << "no more attacks";
    EXPECT_EQ(Count(object::Llama), 1u);
    EXPECT_EQ(boss->alarm[1], 420) << "not started again";
    EXPECT_NEAR(boss->hspeed, 3.99 - 0.3, 1e-4);
}

TEST_F(IronChickenTest, OneBlowPastTheHandledMarkStillEndsTheGame) {
    CLiveInstance* boss = QuietBoss(0);
    // A single blow takes the life from 2000 to -10500, already deep below zero before the victory
    // has run. It must still count as a new defeat, and the 15000 is subtracted on top of it.
    Slot(Head(boss), slot::vida) = -12500;
    Run(fwl_Object_IronChicken_Step_0, boss);
    EXPECT_EQ(SoundsPlayed(sound::bigexplo_SFX), 1u);
    EXPECT_EQ(Real(boss, slot::victoria), 1);
    EXPECT_EQ(boss->alarm[1], 420);
    EXPECT_EQ(Real(boss, slot::vida), 2000 - 12500 - 15000);
}

TEST_F(IronChickenTest, TheVictoryUnlocksTheHatOrMoustacheAndOneMedal) {
    struct Case {
        const char* what;
        double ready, players, powerUp, continued, lost;
        bool everyWeapon;
        std::set<std::string> unlocked;
        std::vector<std::string> expected;
    };
    // Two independent awards. With no power-ups taken, one player gets the hat and two get the
    // moustache, even after a continue. For the medal, one player gets bronze after a continue,
    // otherwise gold with every weapon and silver without; two players get gold if no craft was
    // lost, otherwise silver. An award that is already unlocked is skipped and nothing replaces
    // it.
    const Case cases[] = {
        {"statistics not ready", 0, 1, 0, 0, 0, true, {}, {}},
        {"1P flawless and fully armed", 1, 1, 0, 0, 0, true, {}, {"GOLD_TOP_HAT", "1P_GOLD"}},
        {"1P hat already unlocked", 1, 1, 0, 0, 0, true, {"GOLD_TOP_HAT"}, {"1P_GOLD"}},
        {"1P with power-ups, no continue", 1, 1, 1, 0, 0, true, {}, {"1P_GOLD"}},
        {"1P missing a weapon", 1, 1, 1, 0, 0, false, {}, {"1P_SILVER"}},
        {"1P after a continue", 1, 1, 0, 1, 1, true, {}, {"GOLD_TOP_HAT", "1P_BRONZE"}},
        {"1P bronze already unlocked", 1, 1, 1, 1, 1, false, {"1P_BRONZE"}, {}},
        {"2P without power-ups or losses", 1, 2, 0, 0, 0, false, {}, {"GOLD_MOUSTACHE", "2P_GOLD"}},
        {"2P with a craft lost", 1, 2, 1, 0, 1, true, {}, {"2P_SILVER"}},
    };
    // The weapon test has two forms: these six need a level above 0, while the three below have to
    // be exactly 1.
    constexpr int32_t kAboveZero[] = {global::superDisparo, global::triShoot, global::minas,
                                      global::cobete,       global::sbombas,  global::teslaRay};
    constexpr int32_t kOne[] = {global::vortex, global::teslaDrone1, global::teslaDrone2};
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        g_StandIns.calls.clear();
        g_StandIns.AnswerReal("dedov_stats_ready", test.ready);
        s_unlocked = test.unlocked;
        Global(global::jugadores) = test.players;
        Global(global::powerUp) = test.powerUp;
        Global(global::continua1P) = test.continued;
        Global(global::muerte2P) = test.lost;
        for (int32_t weapon : kAboveZero) Global(weapon) = 3;
        for (int32_t weapon : kOne) Global(weapon) = 1;
        // Raising the vortex to 2 is enough to fail the weapon test, since its level must equal 1.
        if (!test.everyWeapon) Global(global::vortex) = 2;
        CLiveInstance* boss = QuietBoss(0);
        Slot(boss, slot::vida) = -5;
        Run(fwl_Object_IronChicken_Step_0, boss);
        EXPECT_EQ(AchievementsSet(), test.expected);
        if (test.ready == 0) {
            // While the statistics are not ready the boss does not even ask which achievements
            // exist.
            EXPECT_TRUE(CallsOf("dedov_get_achievement").empty());
        }
        EXPECT_TRUE(CallsOf("dedov_set_stat_int").empty()) << "no statistic is written";
        Run(fwl_Object_IronChicken_Step_0, boss);
        // The calls are not cleared between the two steps, so an unchanged list means that the
        // second step added none.
        EXPECT_EQ(AchievementsSet(), test.expected) << "only once";
    }
}

// Every weapon at zero, as the retry option leaves them: a flawless solo game
// without continues ends in silver.
TEST_F(IronChickenTest, WeaponGlobalsLeftAtZeroGiveSilver) {
    g_StandIns.AnswerReal("dedov_stats_ready", 1);
    Global(global::jugadores) = 1;
    // Power-ups were used, which rules out the hat and leaves the medal as the single award.
    Global(global::powerUp) = 1;
    Global(global::continua1P) = 0;
    for (int32_t weapon : {global::superDisparo, global::triShoot, global::minas, global::vortex, global::cobete,
                           global::sbombas, global::teslaRay, global::teslaDrone1, global::teslaDrone2}) {
        Global(weapon) = 0;
    }
    CLiveInstance* boss = QuietBoss(0);
    Slot(boss, slot::vida) = 0;
    Run(fwl_Object_IronChicken_Step_0, boss);
    EXPECT_EQ(AchievementsSet(), std::vector<std::string>{"1P_SILVER"});
}

TEST_F(IronChickenTest, AlarmsEndTheFlashesAndLeadIntoTheEndingScene) {
    CLiveInstance* boss = QuietBoss(0);
    // Both flashes are set together, although the guns take turns, to show that one alarm ends
    // either of them.
    Slot(boss, slot::disparo1) = 1;
    Slot(boss, slot::disparo2) = 1;
    Run(fwl_Object_IronChicken_Alarm_0, boss);
    EXPECT_EQ(Real(boss, slot::disparo1), 0);
    EXPECT_EQ(Real(boss, slot::disparo2), 0);

    ScrollViewTo(63500);
    room.views[0].yview = 0;
    const double thisRoom = Unit(boss, boss).Get(var::room).Real();
    Run(fwl_Object_IronChicken_Alarm_1, boss);
    const std::vector<CLiveInstance*> faders = InstancesOf(object::MaderFader);
    ASSERT_EQ(faders.size(), 1u);
    // The fader is placed at the view's top left corner, not at the boss, so it has to read the
    // scrolled view position.
    EXPECT_EQ(faders[0]->x, 63500);
    EXPECT_EQ(faders[0]->y, 0);
    EXPECT_STREQ(Slot(faders[0], slot::fade).Text(), "in");
    // The ending scene is whatever room follows this one in the room order; inserting a room in
    // between would change where the fade leads.
    EXPECT_EQ(Real(faders[0], slot::nextroom), thisRoom + 1);
    EXPECT_EQ(Global(global::musicaSiguiente).Real(), sound::escenaFinal_SND);
    EXPECT_STREQ(Global(global::fadeMusicaIN).Text(), "rapido");
    EXPECT_STREQ(Global(global::fadeMusicaOUT).Text(), "rapido");
    EXPECT_FALSE(boss->marked) << "the boss stays to the end of the room";
}

// In the running world: hits on the parts and the body wear it down; the
// victory comes once and 420 steps later the fade into the next room starts.
TEST_F(IronChickenTest, HitsWearItDownAndTheFadeFollowsTheVictory) {
    SetScore(0);
    const double thisRoom = Unit(craft, craft).Get(var::room).Real();
    CLiveInstance* boss = Boss(900, 360);
    int step = 0;
    for (; step < 3000 && Real(boss, slot::victoria) == 0; ++step) {
        // The tallies are written afresh before each step, because the body empties them every
        // time: 5 a step brings 2000 to 0 on step 400.
        Slot(Head(boss), slot::vida) = -3;
        Slot(Turret(boss), slot::vida) = -2;
        Step();
        Draw();
        // The view moves 4 a step, the speed towards which the boss slows, so the two stay
        // together during the fight.
        ScrollViewTo(step * 4.0);
    }
    ASSERT_EQ(Real(boss, slot::victoria), 1) << "after " << step << " steps";
    EXPECT_EQ(step, 400) << "5 a step from 2000";
    EXPECT_EQ(Score(), 3000);
    // 419 steps without a fader and then one more: the alarm of 420 must fire on the 420th step
    // after the victory, not before.
    for (int wait = 1; wait < 420; ++wait) Step();
    EXPECT_TRUE(InstancesOf(object::MaderFader).empty());
    Step();
    const std::vector<CLiveInstance*> faders = InstancesOf(object::MaderFader);
    ASSERT_EQ(faders.size(), 1u);
    EXPECT_EQ(Real(faders[0], slot::nextroom), thisRoom + 1);
    EXPECT_EQ(SoundsPlayed(sound::bigexplo_SFX), 1u);
}

// Through the players' own hit handler: a super shot on the head lowers the
// head's life, and the body takes it over at its next step.
TEST_F(IronChickenTest, AShotOnTheHeadReachesTheBodyThroughTheHitHandler) {
    if (!UseTheHitHandler()) GTEST_SKIP() << "the players' hit handler is not written yet";
    CLiveInstance* boss = QuietBoss(0);
    CLiveInstance* head = Head(boss);
    CLiveInstance* shot = ShotAt(head->x, head->y, 1);
    Step();
    EXPECT_EQ(Real(head, slot::vida), -2);
    EXPECT_EQ(Real(head, slot::tocado), 1);
    // The boss had already taken its step when the hit was handled, so the damage waits in the
    // head for one step. The second Step moves it to the body and empties the head again.
    EXPECT_EQ(Real(boss, slot::vida), 2000);
    EXPECT_EQ(Real(shot, slot::vida), 0) << "the shot is spent";
    Step();
    EXPECT_EQ(Real(boss, slot::vida), 1998);
    EXPECT_EQ(Real(boss, slot::tocado), 1);
    EXPECT_EQ(Real(head, slot::vida), 0);
}

// Checks the order, place, angle and tint of the sprites that make up the boss. The draw code also
// changes state: it turns rotacog, bobs the body, moves both parts and clears the hit flag, so
// every frame compared has to start from known slots.
class IronChickenDrawTest : public IronChickenTest {
protected:
    static std::vector<std::vector<double>> Sprites() {
        std::vector<std::vector<double>> drawn;
        for (const StandInCall& call : CallsOf("draw_sprite_ext")) drawn.push_back(call.numbers);
        return drawn;
    }
    static std::vector<std::vector<double>> SpritesOf(double spriteIndex) {
        std::vector<std::vector<double>> drawn;
        for (const std::vector<double>& d : Sprites()) {
            if (d[0] == spriteIndex) drawn.push_back(d);
        }
        return drawn;
    }
    static std::vector<double> Row(double s, double x, double y, double scale, double angle, double colour) {
        // Arguments of draw_sprite_ext for an opaque sprite with equal scales; a scale of -1
        // mirrors it in both directions.
        return {s, -1, x, y, scale, scale, angle, colour, 1};
    }
    // The same row, positions within the single precision the parts keep.
    static void ExpectRow(const std::vector<double>& drawn, const std::vector<double>& expected) {
        ASSERT_EQ(drawn.size(), expected.size());
        for (size_t i = 0; i < drawn.size(); ++i) EXPECT_NEAR(drawn[i], expected[i], 1e-3) << i;
    }
};

TEST_F(IronChickenDrawTest, AtRestTheHenIsSeventyFiveSpritesInOneTint) {
    CLiveInstance* boss = QuietBoss(0);
    for (const double touched : {1.0, 0.0}) {
        SCOPED_TRACE(touched);
        g_StandIns.calls.clear();
        // The previous pass turned rotacog and may have moved the body, so both are put back for
        // the positions below to hold.
        boss->SetPosition(kX, kY);
        Slot(boss, slot::rotacog) = 0;
        Slot(boss, slot::tocado) = touched;
        Run(fwl_Object_IronChicken_Draw_0, boss);
        // Drawing uses up the hit flag, so the tint lasts for one frame; the second pass, with 0,
        // returns to white.
        EXPECT_EQ(Real(boss, slot::tocado), 0);
        const double c = touched == 1 ? kHitTint : kWhite;
        EXPECT_EQ(Real(boss, slot::color), c);
        const std::vector<std::vector<double>> drawn = Sprites();
        // 27 feathers and 3 sprites for the far side, 8 cogs and the rod, the body, the turret, 2
        // leg sprites, 3 neck sprites, the near bar, 27 more feathers and the head. The sequence
        // is also the depth order, as later sprites cover earlier ones.
        ASSERT_EQ(drawn.size(), 75u);
        for (const std::vector<double>& d : drawn) EXPECT_EQ(d[7], c);
        EXPECT_EQ(boss->y, kY) << "no bob at rotacog 0";
        // The far wing's first pass, then its bar, hip and leg.
        EXPECT_EQ(drawn[0], Row(sprite::ChickenPluma, kX - 85, kY - 15, -1, 0, c));
        EXPECT_EQ(drawn[1], Row(sprite::ChickenPluma, kX - 145, kY - 15, -1, 0, c));
        EXPECT_EQ(drawn[2], Row(sprite::ChickenPluma, kX - 190, kY - 15, -1, 0, c));
        EXPECT_EQ(drawn[3], Row(sprite::ChickenPluma, kX - 95, kY - 15, -1, 0, c));
        EXPECT_EQ(drawn[27], Row(sprite::ChickenBar, kX - 120, kY - 15, 1, 0, c));
        EXPECT_EQ(drawn[28], Row(sprite::ChickenJunta1, kX - 105, kY + 70, 1, 0, c));
        EXPECT_EQ(drawn[29], Row(sprite::ChickenPataD, kX - 90, kY + 70, 1, 0, c));
        // Cogs at the turned angle (rotacog 2), the rod, the body and turret.
        EXPECT_EQ(drawn[30], Row(sprite::cog1_SPR, kX + 55, kY + 35, 1, 6, c));
        EXPECT_EQ(drawn[31], Row(sprite::cog2_SPR, kX + 60, kY + 95, 1, 4, c));
        EXPECT_EQ(drawn[36], Row(sprite::cog1_SPR, kX + 64, kY + 35, 1, 6, c));
        EXPECT_EQ(drawn[38][0], sprite::biela_SPR);
        EXPECT_NEAR(drawn[38][2], kX + 84, 1e-4);
        EXPECT_NEAR(drawn[38][3], kY + 95, 1e-4);
        EXPECT_EQ(drawn[38][4], -1);
        // The rod's angle is that of the vector (-84, -15), about 170 degrees. It is computed from
        // two points and not stored, hence the tolerance.
        EXPECT_NEAR(drawn[38][6], Degrees(-84, -15), 1e-3);
        EXPECT_EQ(drawn[39], Row(sprite::ChickenBody_SPR, kX, kY, 1, 0, c));
        EXPECT_EQ(drawn[40], Row(sprite::ChickenTorret, kX - 50, kY + 135, 1, 0, c));
        EXPECT_EQ(drawn[41], Row(sprite::ChickenPataI, kX - 15, kY + 70, 1, 0, c));
        EXPECT_EQ(drawn[42], Row(sprite::ChickenJunta2, kX - 13, kY + 70, 1, 0, c));
        EXPECT_EQ(drawn[43], Row(sprite::ChickenNeck, kX - 85, kY - 25, 1, 0, c));
        EXPECT_EQ(drawn[45], Row(sprite::ChickenNeck, kX - 125, kY - 65, 1, 0, c));
        EXPECT_EQ(drawn[46], Row(sprite::ChickenBar, kX + 120, kY - 15, 1, 0, c));
        EXPECT_EQ(drawn[47], Row(sprite::ChickenPluma, kX + 165, kY - 15, 1, 0, c));
        EXPECT_EQ(drawn[49], Row(sprite::ChickenPluma, kX + 270, kY - 15, 1, 0, c));
        EXPECT_EQ(drawn[74], Row(sprite::ChickenHead, kX - 160, kY - 90, 1, 0, c));
        EXPECT_EQ(SpritesOf(sprite::ChickenPluma).size(), 54u);
    }
}

TEST_F(IronChickenDrawTest, TheSwingBobsTheBodyFlapsTheWingsAndPlacesTheParts) {
    CLiveInstance* boss = QuietBoss(0);
    Slot(boss, slot::rotacog) = 45;  // 2 x 45 = 90 degrees: ly = -19, ly2 = 19
    // Both parts are moved to the corner first, so their positions below can only come from the
    // draw code.
    Head(boss)->SetPosition(0, 0);
    Turret(boss)->SetPosition(0, 0);
    Run(fwl_Object_IronChicken_Draw_0, boss);
    // The body moves by a tenth of the swing: -19 / 10 = -1.9. The other parts are measured from
    // this new height and not from kY.
    const double y = kY - 1.9;
    EXPECT_NEAR(boss->y, y, 1e-4);
    EXPECT_EQ(Real(boss, slot::rotacog), 47);
    EXPECT_NEAR(Head(boss)->x, kX - 160, 1e-4);
    // The head swings by twice the 19, against the body's movement, while the turret keeps a fixed
    // offset from the body.
    EXPECT_NEAR(Head(boss)->y, y - 90 + 38, 1e-3);
    EXPECT_NEAR(Turret(boss)->x, kX - 50, 1e-4);
    EXPECT_NEAR(Turret(boss)->y, y + 135, 1e-3);
    const std::vector<std::vector<double>> feathers = SpritesOf(sprite::ChickenPluma);
    ASSERT_EQ(feathers.size(), 54u);
    // Far wing, first pass: up by 1.8 x 19, angle 19; near wing mirrored.
    EXPECT_NEAR(feathers[0][2], kX - 85 + 9.5, 1e-3);
    EXPECT_NEAR(feathers[0][3], y - 15 + 1.8 * 19, 1e-3);
    EXPECT_NEAR(feathers[0][6], 19, 1e-4);
    // The third feather turns three times as far as the first, 3 x 19 = 57, so the wing bends
    // towards its tip.
    EXPECT_NEAR(feathers[2][6], 57, 1e-3);
    EXPECT_NEAR(feathers[27][2], kX + 165 - 9.5, 1e-3);
    EXPECT_NEAR(feathers[27][3], y - 15 + 1.8 * 19, 1e-3);
    EXPECT_NEAR(feathers[27][6], -19, 1e-4);
    const std::vector<std::vector<double>> legs = SpritesOf(sprite::ChickenPataI);
    ASSERT_EQ(legs.size(), 1u);
    EXPECT_NEAR(legs[0][6], -9.5, 1e-4);
    const std::vector<std::vector<double>> cogs = SpritesOf(sprite::cog1_SPR);
    ASSERT_EQ(cogs.size(), 4u);
    EXPECT_EQ(cogs[0][6], 141) << "3 x the turned 47";
}

TEST_F(IronChickenDrawTest, TheCogsWrapFrom358ToZeroAndTheFlashesShowAfterShots) {
    CLiveInstance* boss = QuietBoss(0);
    Slot(boss, slot::rotacog) = 358;
    Slot(boss, slot::disparo1) = 1;
    Slot(boss, slot::disparo2) = 1;
    Run(fwl_Object_IronChicken_Draw_0, boss);
    EXPECT_EQ(Real(boss, slot::rotacog), 0);
    const std::vector<std::vector<double>> drawn = Sprites();
    // The 75 sprites of the resting boss plus one for each flash, drawn last and so on top of the
    // head.
    ASSERT_EQ(drawn.size(), 77u);
    // Read after the drawing, because that is when the head is moved to its place; the flashes are
    // drawn at that new position, at the same offsets from the head as the muzzles.
    const double hx = Head(boss)->x, hy = Head(boss)->y;
    ExpectRow(drawn[75], Row(sprite::ChickenShootD, hx - 64, hy + 21, 1, 0, kWhite));
    ExpectRow(drawn[76], Row(sprite::ChickenShootI, hx + 8, hy + 21, 1, 0, kWhite));
    g_StandIns.calls.clear();
    Slot(boss, slot::disparo1) = 0;
    Run(fwl_Object_IronChicken_Draw_0, boss);
    EXPECT_EQ(SpritesOf(sprite::ChickenShootD).size(), 0u);
    // Each flash follows its own flag: clearing the outer one leaves the inner one on screen.
    EXPECT_EQ(SpritesOf(sprite::ChickenShootI).size(), 1u);
}

TEST_F(IronChickenDrawTest, TheVictoryTextGrowsInTheMiddleOfTheScreen) {
    struct Case {
        double language;
        const char* text;
    };
    ScrollViewTo(63000);
    for (const Case& test : {Case{1, "victoria!"}, Case{0, "victory!"}}) {
        SCOPED_TRACE(test.text);
        g_StandIns.calls.clear();
        Global(global::idioma) = test.language;
        CLiveInstance* boss = QuietBoss(0);
        Slot(boss, slot::victoria) = 1;
        Run(fwl_Object_IronChicken_Draw_73, boss);
        EXPECT_EQ(Real(boss, slot::victoria), 2);
        const std::vector<StandInCall> texts = CallsOf("draw_text_ext_transformed");
        ASSERT_EQ(texts.size(), 3u);
        // victoria doubles as the text's frame counter. It goes from 1 to 2 before the scale is
        // computed, so the first frame already has 2 / 500 + 1 = 1.004.
        const double s = 2.0 / 500 + 1;
        // The text is centred 540 right of the view's left edge, so it follows the scrolling. Two
        // copies, shifted by 2 up and left and by 2 down and right, make the outline, and the
        // centred one comes last to lie on top.
        const double at[3][2] = {{63538, 438}, {63542, 442}, {63540, 440}};
        for (size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(texts[i].texts[2], test.text);
            EXPECT_EQ(texts[i].numbers[0], at[i][0]);
            EXPECT_EQ(texts[i].numbers[1], at[i][1]);
            // Argument 2 is the text itself, checked above; the rest are line spacing, wrapping
            // width, both scales and the angle.
            EXPECT_EQ((std::vector<double>(texts[i].numbers.begin() + 3, texts[i].numbers.end())),
                      (std::vector<double>{100, 1500, s, s, 0}));
        }
        std::vector<double> colours;
        for (const StandInCall& call : CallsOf("draw_set_colour")) colours.push_back(call.numbers[0]);
        // Black is set once for both shifted copies and white once for the one on top.
        EXPECT_EQ(colours, (std::vector<double>{0, kWhite}));
        EXPECT_EQ(CallsOf("draw_set_font").at(0).numbers[0], font::menu_FNT);
        EXPECT_EQ(CallsOf("draw_set_halign").at(0).numbers[0], 1);
        std::vector<double> valigns;
        for (const StandInCall& call : CallsOf(kValign)) valigns.push_back(call.numbers[0]);
        // The middle alignment is set back to top afterwards, so text drawn later by other objects
        // is not shifted.
        EXPECT_EQ(valigns, (std::vector<double>{1, 0}));
    }
}

TEST_F(IronChickenDrawTest, BeforeTheVictoryTheDrawEndOnlyResetsTheVerticalAlignment) {
    CLiveInstance* boss = QuietBoss(0);
    g_StandIns.calls.clear();
    Run(fwl_Object_IronChicken_Draw_73, boss);
    ASSERT_EQ(g_StandIns.calls.size(), 1u);
    EXPECT_EQ(g_StandIns.calls[0].name, kValign);
    EXPECT_EQ(g_StandIns.calls[0].numbers, std::vector<double>{0});
    // The counter must stay at 0 here: if drawing advanced it before the victory, the text would
    // appear during the fight.
    EXPECT_EQ(Real(boss, slot::victoria), 0);
}

// The final room holds its one boss beyond every other placed instance.
TEST(FinalRoom, EndsWithItsOneBoss) {
    // Reads the game's real content index instead of the fixture's hand-made objects, so it fails
    // if the room's layout changes.
    ContentIndexReader index{TRV2_CONTENT_DIR};
    const std::vector<IndexEntry>& rooms = index.Of("room");
    const auto final = std::find_if(rooms.begin(), rooms.end(), [](const IndexEntry& r) { return r.name == "final"; });
    // Has to stop the test, since the iterator is dereferenced below.
    ASSERT_NE(final, rooms.end());
    int bosses = 0, bossX = 0, farthestOther = 0;
    for (const IndexRoomInstance& placed : index.Room(*final).instances) {
        if (placed.object == "IronChicken") {
            ++bosses;
            bossX = placed.x;
            EXPECT_EQ(placed.y, 352);
        } else {
            farthestOther = std::max(farthestOther, placed.x);
        }
    }
    EXPECT_EQ(bosses, 1);
    EXPECT_EQ(bossX, 64480);
    // The boss stands to the right of every other placed instance, so a view scrolling to the
    // right passes all of them before it gets there.
    EXPECT_GT(bossX, farthestOther);
}

}  // namespace
