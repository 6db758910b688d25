// The dragon: its flame pool, the swings, the breathing cycle and the flames it
// launches, its death burst, what its Destroy leaves to the flames, and its
// drawing.
#include "EnemyFixture.h"

#include <cmath>

namespace {

using namespace fwl;

// The tests call the dragon's event units directly and read the results from its slots and from
// the calls g_StandIns has recorded. Step gives a full frame, while a test that must see a launch
// before the motion changes anything calls Step_0 alone.
class DragonTest : public EnemyTest {
protected:
    CLiveInstance* Dragon(float x = 600, float y = 300) {
        return Make(object::Dragon, x, y, fwl_Object_Dragon_Create_0);
    }
    // The motion runs between the two units, so Step_2 works from the position the dragon has
    // already moved to. Swapping the calls would give it the place of the frame before.
    static void Step(CLiveInstance* dragon) {
        fwl_Object_Dragon_Step_0(dragon, dragon);
        Move(dragon);
        fwl_Object_Dragon_Step_2(dragon, dragon);
    }
    // The pool keeps instance ids as numbers, which Instance turns back into instances, so a test
    // can follow one flame by its pool index.
    static double Pool(CLiveInstance* dragon, int i) { return Slot(dragon, slot::llamas).At(i); }
    static CLiveInstance* Instance(double id) { return Instance_FindById(static_cast<int32_t>(id)); }
    // Returns the first argument of each recorded call, in call order, so a result can be compared
    // with a list of ids for both order and count. A call recorded without numbers makes at(0)
    // throw.
    std::vector<double> Calls(const char* name) const {
        std::vector<double> ids;
        for (const StandInCall& call : g_StandIns.Named(name)) ids.push_back(call.numbers.at(0));
        return ids;
    }
};

TEST_F(DragonTest, CreateMakesAPoolOfTwentyOneParkedFlames) {
    CLiveInstance* dragon = Dragon();
    EXPECT_STREQ(Slot(dragon, slot::nombre).Text(), "enemigo");
    EXPECT_EQ(Real(dragon, slot::vida), 20);
    EXPECT_EQ(Real(dragon, slot::desfaseY), kCraftY);
    EXPECT_EQ(Real(dragon, slot::contaDisparo), 300);
    // This is the last pool index, not the pool size: indices 0 to 20 make 21 flames.
    EXPECT_EQ(Real(dragon, slot::maxLlamas), 20);
    EXPECT_EQ(Real(dragon, slot::contaLlamas), 0);
    EXPECT_EQ(Real(dragon, slot::inicio), -10);
    // This is the change over a swing, not its final angle: starting from -10, the first swing
    // ends near 20.
    EXPECT_EQ(Real(dragon, slot::fin), 30);
    EXPECT_EQ(dragon->hspeed, 5);
    // Columns 0 and 1 of a row hold fixed offsets. Later tests read columns 4 and 5 of the same
    // rows as room points: row 0 for the mouth, row 1 for the head.
    EXPECT_EQ(Slot(dragon, slot::capa).At(0, 0).Real(), -35);
    EXPECT_EQ(Slot(dragon, slot::capa).At(0, 1).Real(), 110);
    EXPECT_EQ(Slot(dragon, slot::capa).At(1, 0).Real(), -40);
    EXPECT_EQ(Slot(dragon, slot::capa).At(1, 1).Real(), -3);
    EXPECT_EQ(Slot(dragon, slot::tweens).At(0, 0).Real(), 0) << "the swing row starts idle";

    const std::vector<CLiveInstance*> flames = InstancesOf(object::Llama);
    ASSERT_EQ(flames.size(), 21u);
    std::vector<double> pool;
    // Walking down from 20 builds the list in the order the flames are parked, which the
    // comparison below depends on.
    for (int i = 20; i >= 0; --i) {
        CLiveInstance* flame = Instance(Pool(dragon, i));
        ASSERT_NE(flame, nullptr) << i;
        EXPECT_EQ(flame->object_index, object::Llama);
        EXPECT_EQ(flame->x, -10000);
        EXPECT_EQ(flame->y, -10000);
        pool.push_back(Pool(dragon, i));
    }
    EXPECT_EQ(Calls("instance_deactivate_object"), pool) << "each flame is parked as soon as it is made, 20 first";
}

TEST_F(DragonTest, AFlameThatCannotBeMadeIsKeptAsNooneNeverAsSelf) {
    // With the object type gone, each of the 21 creations fails. The parking call still runs 21
    // times, but on -4, which names no instance.
    ASSERT_TRUE(Object_Delete(object::Llama));
    CLiveInstance* dragon = Dragon();
    for (int i = 0; i <= 20; ++i) EXPECT_EQ(Pool(dragon, i), -4) << i;
    EXPECT_EQ(Calls("instance_deactivate_object"), std::vector<double>(21, -4)) << "-1 would park the dragon";
}

TEST_F(DragonTest, TheBodySwingsByThirtyDegreesEachWayInFiftyStepEasedSwings) {
    CLiveInstance* dragon = Dragon();
    std::vector<double> turningAngles;
    for (int step = 1; step <= 120; ++step) {
        Step(dragon);
        // A value of -1 marks the step in which a swing has ended. The angle read here is the last
        // eased one, before the next swing changes it. The 120 steps leave room for two complete
        // swings of about 50 steps, but not for a third.
        if (Slot(dragon, slot::tweens).At(0, 0) == -1) turningAngles.push_back(Real(dragon, slot::anguloDeg));
    }
    ASSERT_GE(turningAngles.size(), 2u);
    // Quadratic ease-in-out: the last eased value is at time 49 of 50, the
    // share g of the change; the second swing starts where the first ended.
    const double u = 49.0 / 25.0;
    // With u = 1.96 this gives -0.5 * (0.96 * -1.04 - 1) = 0.9992, so the first swing stops at -10
    // + 29.976 = 19.976, a little short of 20.
    const double g = -0.5 * ((u - 1) * (u - 3) - 1);
    ASSERT_EQ(turningAngles.size(), 2u);
    EXPECT_NEAR(turningAngles[0], -10 + 30 * g, 1e-4);
    // The way back covers the same 29.976 degrees from where the first swing stopped, so the
    // shortfall cancels out and the body returns to -10 without drifting.
    EXPECT_NEAR(turningAngles[1], -10 + 30 * g - 30 * g, 1e-3);
    EXPECT_LT(turningAngles[1], turningAngles[0]) << "the second swing goes back";
    EXPECT_EQ(Real(dragon, slot::fin), 30) << "flipped twice";
}

TEST_F(DragonTest, TheSpeedFallsToFourAndAHalfWhileCruising) {
    CLiveInstance* dragon = Dragon();
    for (int step = 1; step <= 100; ++step) Step(dragon);
    // Losing 0.01 a step, the speed goes from 5 to 4.5 in 50 steps and then holds. The tolerance
    // allows for one extra braking step through rounding. The 100 steps end well before the first
    // breath, whose launches also change the speed.
    EXPECT_NEAR(dragon->hspeed, 4.5, 0.011);
}

TEST_F(DragonTest, TheFirstBreathStartsOnStepTwoHundredAndOneAndLastsOneHundredNinetyNineSteps) {
    CLiveInstance* dragon = Dragon();
    std::vector<int> launchSteps;
    std::vector<int> soundSteps;
    for (int step = 1; step <= 900; ++step) {
        const size_t launched = g_StandIns.Named("instance_activate_object").size();
        const size_t sounds = g_StandIns.Named("audio_play_sound").size();
        Step(dragon);
        // Comparing the call counts before and after a step records that step once, however many
        // calls it made.
        if (g_StandIns.Named("instance_activate_object").size() > launched) launchSteps.push_back(step);
        if (g_StandIns.Named("audio_play_sound").size() > sounds) soundSteps.push_back(step);
    }
    ASSERT_EQ(launchSteps.size(), 199u);
    EXPECT_EQ(launchSteps.front(), 201);
    EXPECT_EQ(launchSteps.back(), 399);
    EXPECT_EQ(soundSteps, (std::vector<int>{201}));
    // The counter starts at 300 and rises by one a step: 501 on step 201, 699 on step 399. On step
    // 400 it reaches 700 and returns to 0, and 500 more steps bring it to 500, one short of the
    // next breath.
    EXPECT_EQ(Real(dragon, slot::contaDisparo), 900 - 400);
    const std::vector<StandInCall> plays = g_StandIns.Named("audio_play_sound");
    EXPECT_EQ(plays[0].numbers, (std::vector<double>{sound::flama_SFX, 10, 0}));
    EXPECT_EQ(g_StandIns.Named("audio_sound_gain")[0].numbers, (std::vector<double>{12, 0.7, 0}));
}

TEST_F(DragonTest, FlamesLeaveTheMouthInTurnAtFourTimesTheBodyAngle) {
    CLiveInstance* dragon = Dragon();
    // After 200 steps the counter stands at 500, so the next Step_0 launches the first flame.
    for (int step = 1; step <= 200; ++step) Step(dragon);
    std::vector<double> expectedOrder;
    for (int launch = 0; launch < 23; ++launch) {
        // Launches 0 to 20 use each flame once, then launches 21 and 22 take flames 0 and 1 again,
        // which leaves the index at 2.
        expectedOrder.push_back(Pool(dragon, launch % 21));
        // Mouth, angle and speed are read before Step_0 because the launch uses the values left by
        // the previous frame.
        const double mouthX = Slot(dragon, slot::capa).At(0, 4);
        const double mouthY = Slot(dragon, slot::capa).At(0, 5);
        const double angle = Real(dragon, slot::anguloDeg);
        const double speedBefore = dragon->hspeed;
        fwl_Object_Dragon_Step_0(dragon, dragon);
        CLiveInstance* flame = Instance(expectedOrder.back());
        EXPECT_FLOAT_EQ(flame->x, static_cast<float>(mouthX)) << launch;
        EXPECT_FLOAT_EQ(flame->y, static_cast<float>(mouthY));
        EXPECT_FLOAT_EQ(flame->speed, -4);
        // The speed is negative, so a flame flies opposite to its direction: with the body level
        // it goes left. Adding 360 keeps a negative angle in range, as in -10 * 4 + 360 = 320.
        EXPECT_NEAR(flame->direction, std::fmod(4 * angle + 360, 360), 1e-3);
        EXPECT_EQ(Real(flame, slot::vida), 1);
        // Braking stops at 4.5, but each launch still pushes the dragon forward by 0.025. From
        // 4.6, one step gives 4.6 - 0.01 + 0.025 = 4.615.
        const double braking = speedBefore > 4.5 + 1e-10 ? 0.01 : 0;
        EXPECT_NEAR(dragon->hspeed, speedBefore - braking + 0.025, 1e-5);
        Move(dragon);
        fwl_Object_Dragon_Step_2(dragon, dragon);
    }
    EXPECT_EQ(Calls("instance_activate_object"), expectedOrder);
    EXPECT_EQ(Real(dragon, slot::contaLlamas), 2);
}

TEST_F(DragonTest, DyingItThrowsTwentyBurstFlamesTwoExplosionsAndGivesAHundredFiftyPoints) {
    SetScore(10);
    CLiveInstance* dragon = Dragon(600, 300);
    Slot(dragon, slot::vida) = 0;
    fwl_Object_Dragon_Step_0(dragon, dragon);
    EXPECT_TRUE(Gone(dragon));
    EXPECT_EQ(Score(), 160);
    std::vector<CLiveInstance*> bursts;
    for (CLiveInstance* flame : InstancesOf(object::Llama)) {
        // The 21 pool flames are of the same object, so the status text is what tells the burst
        // flames apart.
        if (Slot(flame, slot::status) == "raruno") bursts.push_back(flame);
    }
    ASSERT_EQ(bursts.size(), 20u);
    for (CLiveInstance* flame : bursts) {
        EXPECT_EQ(flame->x, 600);
        EXPECT_EQ(flame->y, 300);
        EXPECT_EQ(flame->image_alpha, 1);
        EXPECT_EQ(Real(flame, slot::escala), 1);
        EXPECT_GE(flame->hspeed, 2);
        EXPECT_LE(flame->hspeed, 4);
        // Negative vertical speeds point up, since y grows downwards, so each burst flame starts
        // by rising.
        EXPECT_GE(flame->vspeed, -8);
        EXPECT_LE(flame->vspeed, -2);
    }
    const std::vector<CLiveInstance*> explosions = InstancesOf(object::Explosion);
    ASSERT_EQ(explosions.size(), 2u);
    for (CLiveInstance* explosion : explosions) {
        EXPECT_LE(std::abs(explosion->x - 600), 30);
        EXPECT_LE(std::abs(explosion->y - 300), 30);
    }
}

TEST_F(DragonTest, DestroyRaisesEveryPoolFlamesLifeToAHundredAndKeepsThem) {
    CLiveInstance* dragon = Dragon();
    fwl_Object_Dragon_Destroy_0(dragon, dragon);
    // Only the Destroy unit has run, so the dragon's slots can still be read to find its flames.
    for (int i = 0; i <= 20; ++i) {
        CLiveInstance* flame = Instance(Pool(dragon, i));
        EXPECT_EQ(Real(flame, slot::vida), 100) << i;
        EXPECT_FALSE(Gone(flame));
    }
}

TEST_F(DragonTest, LeavingTheViewOnTheLeftRemovesItWithoutPoints) {
    SetScore(0);
    ScrollViewTo(3000);
    // The dragon stands 129 pixels left of the view's edge. Unchanged points and no explosion tell
    // this exit from a death.
    CLiveInstance* dragon = Dragon(3000 - 129, 300);
    fwl_Object_Dragon_Step_0(dragon, dragon);
    EXPECT_TRUE(Gone(dragon));
    EXPECT_EQ(Score(), 0);
    EXPECT_TRUE(InstancesOf(object::Explosion).empty());
}

TEST_F(DragonTest, TheDrawShowsTheBodyAtScaleOneAndTheHeadOnlyWhileBreathing) {
    CLiveInstance* dragon = Dragon(600, 300);
    // A scale other than 1 on the instance shows that the drawing does not take it over.
    dragon->image_xscale = 3;
    Step(dragon);
    struct Case {
        double counter, touched;
        bool head;
        double colour;
    };
    // Both ends are exclusive: the head is missing at 500 and 700 but shown at 501 and 699, the
    // same counter values between which flames are launched. The tint covers body and head alike.
    const Case cases[] = {{300, 0, false, kWhite}, {500, 1, false, kHitTint}, {501, 1, true, kHitTint},
                          {699, 0, true, kWhite},  {700, 0, false, kWhite}};
    for (const Case& test : cases) {
        g_StandIns.calls.clear();
        Slot(dragon, slot::contaDisparo) = test.counter;
        Slot(dragon, slot::tocado) = test.touched;
        fwl_Object_Dragon_Draw_0(dragon, dragon);
        EXPECT_EQ(Real(dragon, slot::tocado), 0);
        const std::vector<StandInCall> draws = g_StandIns.Named("draw_sprite_ext");
        ASSERT_EQ(draws.size(), test.head ? 2u : 1u) << test.counter;
        const double angle = Real(dragon, slot::anguloDeg);
        // Subimage -1 draws the instance's current frame, while the head below takes its frame
        // from a slot.
        EXPECT_EQ(draws[0].numbers,
                  (std::vector<double>{sprite::dragon_SPR, -1, dragon->x, dragon->y, 1, 1, angle, test.colour, 1}));
        if (test.head) {
            EXPECT_EQ(draws[1].numbers,
                      (std::vector<double>{sprite::dragonDisp_SPR, Real(dragon, slot::frameActual),
                                           Slot(dragon, slot::capa).At(1, 4), Slot(dragon, slot::capa).At(1, 5), 1, 1,
                                           angle, test.colour, 1}));
        }
    }
}

}  // namespace
