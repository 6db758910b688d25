// The parachuting soldier: his start, the jump and free fall, the canopy and
// glide, the swing on the rig's tween row, stray shots, dying with one
// scream, points on leaving, and his drawing.
#include "FlyingEnemyFixture.h"

#include <algorithm>
#include <cmath>

namespace {

using namespace fwl;

// The event functions are called by hand, so a test decides which events run, in what order and on
// which step. Most tests go through Frame; the shot, death and drawing tests call Step or Draw
// directly and put the slots they depend on in place first.
class ParachuterTest : public FlyingEnemyTest {
protected:
    CLiveInstance* Soldier(float x = 600, float y = 200) {
        return Make(object::Parachuter, x, y, fwl_Object_Parachuter_Create_0);
    }
    // Alarm (on its step), Step, motion, End Step; the soldier is held in place.
    static void Frame(CLiveInstance* soldier, int step) {
        // Nothing here counts alarm[0] down, so the caller numbers its steps from 1 and the alarm
        // fires on step 60, the value Create sets. It runs before Step, so that same frame already
        // sees activado as 1.
        if (step == 60) fwl_Object_Parachuter_Alarm_0(soldier, soldier);
        const float x = soldier->x, y = soldier->y;
        fwl_Object_Parachuter_Step_0(soldier, soldier);
        fwl_Object_Parachuter_Step_2(soldier, soldier);
        // Only the position is put back; speeds and slots carry over, so long runs build up
        // without him reaching the height at which Step removes him.
        soldier->SetPosition(x, y);
    }
    // Summing the three sounds lets a test count screams without knowing which one was played.
    size_t Screams() const {
        return Played(sound::wilhem1) + Played(sound::wilhem2) + Played(sound::wilhem3);
    }
};

TEST_F(ParachuterTest, CreateHopsUpAndSetsTheRigForTheSwing) {
    CLiveInstance* soldier = Soldier();
    const Unit me(soldier, soldier);
    EXPECT_EQ(Real(soldier, slot::vida), 3);
    EXPECT_STREQ(Slot(soldier, slot::nombre).Text(), "enemigo");
    EXPECT_FLOAT_EQ(soldier->hspeed, 5);
    EXPECT_FLOAT_EQ(soldier->vspeed, -2);
    EXPECT_FLOAT_EQ(soldier->image_speed, 0.25f);
    EXPECT_EQ(soldier->alarm[0], 60);
    EXPECT_EQ(Real(soldier, slot::activado), 0);
    EXPECT_EQ(me[slot::capa].At(0, 0).Real(), -35);
    EXPECT_EQ(me[slot::capa].At(0, 1).Real(), 110);
    EXPECT_EQ(Real(soldier, slot::inicio), 0);
    EXPECT_EQ(Real(soldier, slot::fin), 20);
    EXPECT_EQ(me[slot::tweens].At(0, 0).Real(), 0);
    EXPECT_EQ(Real(soldier, slot::color_tocado), kHitTint);
}

TEST_F(ParachuterTest, HeFallsFreelyThenOpensTheCanopyAndGlides) {
    CLiveInstance* soldier = Soldier();
    Slot(soldier, slot::vida) = 3;
    // 59 steps at 0.12 each take vspeed from -2 to 5.08; the alarm has not fired yet.
    for (int step = 1; step <= 59; ++step) Frame(soldier, step);
    EXPECT_NEAR(soldier->vspeed, -2 + 59 * 0.12, 1e-4);
    EXPECT_EQ(Real(soldier, slot::anguloDeg), 0) << "the swing waits for the canopy";
    Frame(soldier, 60);
    EXPECT_EQ(Real(soldier, slot::activado), 1);
    // Step 60 already advanced the animation, so steps 60 to 66 make seven advances of 0.25,
    // giving 1.75. Step 67 reaches 2, and by step 68 the fall has dropped to 0.5.
    for (int step = 61; step <= 66; ++step) Frame(soldier, step);
    EXPECT_EQ(Real(soldier, slot::contaAnim), 1.75);
    EXPECT_NEAR(soldier->vspeed, -2 + 59 * 0.12, 1e-4) << "unchanged while the canopy opens";
    Frame(soldier, 67);
    Frame(soldier, 68);
    EXPECT_EQ(Real(soldier, slot::contaAnim), 2);
    EXPECT_FLOAT_EQ(soldier->vspeed, 0.5);
}

TEST_F(ParachuterTest, HeSwingsBetweenAboutPlusAndMinusTwentyDegrees) {
    CLiveInstance* soldier = Soldier();
    double highest = -100, lowest = 100;
    // fin is the change over one swing, not the angle it ends at: 0 + 20 = 20, then 20 - 40 = -20,
    // then -20 + 40 = 20. Only changes of value are recorded.
    std::vector<double> swings = {Real(soldier, slot::fin)};
    for (int step = 1; step <= 400; ++step) {
        Frame(soldier, step);
        highest = std::max(highest, Real(soldier, slot::anguloDeg));
        lowest = std::min(lowest, Real(soldier, slot::anguloDeg));
        if (Real(soldier, slot::fin) != swings.back()) swings.push_back(Real(soldier, slot::fin));
    }
    EXPECT_NEAR(highest, 20, 0.5);
    EXPECT_NEAR(lowest, -20, 0.5);
    // Stops the test before begin() + 4 could run past the end of the vector.
    ASSERT_GE(swings.size(), 4u);
    EXPECT_EQ(std::vector<double>(swings.begin(), swings.begin() + 4), (std::vector<double>{20, -40, 40, -40}));
}

TEST_F(ParachuterTest, StrayShotsDriftBackTiltedByTwiceTheSwing) {
    CLiveInstance* soldier = Soldier(600, 200);
    Slot(soldier, slot::anguloDeg) = 20;
    Slot(soldier, slot::activado) = 1;
    int steps = 0;
    // The firing step is not known in advance; the limit turns a soldier who never fires into a
    // failed assertion instead of an endless loop.
    while (InstancesOf(object::Disparo3).empty() && steps < 5000) {
        fwl_Object_Parachuter_Step_0(soldier, soldier);
        soldier->SetPosition(600, 200);
        // Step may move the swing, so the angle is reset to 20 on each pass; the expected
        // direction is then 2 * 20 = 40.
        Slot(soldier, slot::anguloDeg) = 20;
        ++steps;
    }
    const std::vector<CLiveInstance*> shots = InstancesOf(object::Disparo3);
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_FLOAT_EQ(shots[0]->x, 585);
    EXPECT_FLOAT_EQ(shots[0]->y, 245);
    EXPECT_NEAR(shots[0]->direction, 40, 1e-4);
    // A negative speed moves the shot opposite to its direction, so 40 degrees means travel
    // towards 220.
    EXPECT_FLOAT_EQ(shots[0]->speed, -1);
}

TEST_F(ParachuterTest, ShotDownHeScreamsOnceTumblesAndScoresAgainOnLeaving) {
    SetScore(0);
    CLiveInstance* soldier = Soldier(600, 200);
    Slot(soldier, slot::activado) = 1;
    Slot(soldier, slot::contaAnim) = 2;
    // A life below zero starts the death. It is lowered by 1000 once, -47 to -1047, and 20 steps
    // must not repeat that, the scream or the 10 points.
    Slot(soldier, slot::vida) = -47;
    std::vector<double> frames;
    for (int step = 0; step < 20; ++step) {
        fwl_Object_Parachuter_Step_0(soldier, soldier);
        frames.push_back(Real(soldier, slot::contaAnim));
        soldier->SetPosition(600, 200);
    }
    EXPECT_EQ(Screams(), 1u);
    EXPECT_EQ(Score(), 10);
    EXPECT_EQ(Real(soldier, slot::vida), -1047);
    // The first eight frames are skipped because the animation starts from 2 and needs time to
    // reach the 3 to 5 range.
    EXPECT_GE(*std::min_element(frames.begin() + 8, frames.end()), 3);
    EXPECT_LE(*std::max_element(frames.begin(), frames.end()), 5 + 1e-9) << "returns to 3 once above 5";
    EXPECT_TRUE(InstancesOf(object::Disparo3).empty()) << "no shots while dying";
    soldier->SetPosition(600, 900);
    fwl_Object_Parachuter_Step_0(soldier, soldier);
    EXPECT_TRUE(Gone(soldier));
    // Leaving after being shot down adds 30 to the earlier 10.
    EXPECT_EQ(Score(), 40);
    CLiveInstance* alive = Soldier(600, 900);
    fwl_Object_Parachuter_Step_0(alive, alive);
    EXPECT_TRUE(Gone(alive));
    EXPECT_EQ(Score(), 40) << "no points for one who leaves alive";
}

TEST_F(ParachuterTest, DrawnAtTheSwingAngleWithTheCanopyFrame) {
    CLiveInstance* soldier = Soldier(600, 200);
    // The fraction is dropped when drawing: 3.7 shows frame 3.
    Slot(soldier, slot::contaAnim) = 3.7;
    Slot(soldier, slot::anguloDeg) = -12;
    Slot(soldier, slot::tocado) = 1;
    fwl_Object_Parachuter_Draw_0(soldier, soldier);
    EXPECT_EQ(Drawn().at(0), (std::vector<double>{sprite::parachuter_SPR, 3, 600, 200, 1, 1, -12, kHitTint, 1}));
}

}  // namespace
