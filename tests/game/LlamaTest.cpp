// Flames: a breath flame's launch, fade and return to the pool, a burst
// flame's fall and end, what a contact does to each, and the flicker.
#include "EnemyFixture.h"

#include <set>

namespace {

using namespace fwl;

// Drives one flame at a time through its Create, Step and Draw events and checks speed, size,
// opacity and life in between. Two helpers prepare the two kinds: a breath flame keeps what Create
// gave it and is parked for reuse, while a burst flame gets another status and ends destroyed. A
// contact is imitated by writing the life slot between two steps.
class LlamaTest : public EnemyTest {
protected:
    CLiveInstance* Flame(float x = 500, float y = 300) { return Make(object::Llama, x, y, fwl_Object_Llama_Create_0); }
    // Launched as the dragon does it.
    CLiveInstance* BreathFlame(double speed, double direction) {
        // A negative speed along direction 0 sends the flame left, so the tests pass -4 and 0.
        CLiveInstance* flame = Flame();
        SetVarOf(flame->id, var::speed, speed);
        SetVarOf(flame->id, var::direction, direction);
        return flame;
    }
    // Made as a dying dragon does it.
    CLiveInstance* BurstFlame() {
        CLiveInstance* flame = Flame();
        flame->image_alpha = 1;
        Slot(flame, slot::escala) = 1;
        flame->SetHSpeed(3);
        flame->SetVSpeed(-5);
        Slot(flame, slot::status) = "raruno";
        return flame;
    }
    // The event runs before the movement, so a speed change made in a step already counts in that
    // step's travel.
    static void Step(CLiveInstance* flame) {
        fwl_Object_Llama_Step_0(flame, flame);
        Move(flame);
    }
    // Counts since the call log was last cleared, and only calls whose first argument is this
    // flame's id.
    size_t Parkings(CLiveInstance* flame) const {
        size_t count = 0;
        for (const StandInCall& call : g_StandIns.Named("instance_deactivate_object")) {
            if (call.numbers.at(0) == flame->id) ++count;
        }
        return count;
    }
};

TEST_F(LlamaTest, CreateMakesABreathFlame) {
    CLiveInstance* flame = Flame();
    EXPECT_STREQ(Slot(flame, slot::nombre).Text(), "Llama");
    EXPECT_STREQ(Slot(flame, slot::status).Text(), "normal");
    EXPECT_EQ(Real(flame, slot::vida), 1);
    EXPECT_EQ(Real(flame, slot::escala), 0.5);
}

TEST_F(LlamaTest, ABreathFlameRushesLeftGrowsAndFadesThenParksInItsSixteenthStep) {
    CLiveInstance* flame = BreathFlame(-4, 0);
    double travelled = 0;
    for (int step = 1; step <= 15; ++step) {
        const float before = flame->x;
        Step(flame);
        travelled += before - flame->x;
        if (step == 1) {
            EXPECT_NEAR(before - flame->x, 5.5, 1e-4);
        }
        EXPECT_EQ(Parkings(flame), 0u) << step;
    }
    // Step n covers 4 + 1.5n pixels: 5.5 in the first, and 60 + 180 = 240 over all fifteen.
    EXPECT_NEAR(travelled, 15 * 4 + 1.5 * 15 * 16 / 2, 1e-2);
    EXPECT_NEAR(Real(flame, slot::escala), 3.5, 1e-9);
    EXPECT_NEAR(flame->image_alpha, 0.25, 1e-6);
    // The event is called without the movement, so x can be compared with the exact parking place.
    fwl_Object_Llama_Step_0(flame, flame);
    EXPECT_EQ(Parkings(flame), 1u);
    EXPECT_EQ(flame->x, -10000);
    // Parking restores opacity, scale and life, because a launch through BreathFlame sets only
    // speed and direction.
    EXPECT_EQ(flame->image_alpha, 1);
    EXPECT_EQ(Real(flame, slot::escala), 0.5);
    EXPECT_EQ(Real(flame, slot::vida), 1);
    EXPECT_FALSE(Gone(flame)) << "a breath flame is kept for the next launch";
}

TEST_F(LlamaTest, ATouchedBreathFlameGoesDarkAndParksInItsNextStep) {
    CLiveInstance* flame = BreathFlame(-4, 0);
    Step(flame);
    Slot(flame, slot::vida) = 0;
    Step(flame);
    EXPECT_EQ(flame->image_alpha, 0);
    EXPECT_EQ(Parkings(flame), 0u);
    Step(flame);
    EXPECT_EQ(Parkings(flame), 1u);
    EXPECT_EQ(Real(flame, slot::vida), 1);
}

// Fifteen contacts take the life from 100 to 85, so it never reaches the 0 that darkens a flame.
// The 0.2 bound lies just under the 0.25 that the normal fade leaves after fifteen steps.
TEST_F(LlamaTest, ABreathFlameWithAHundredLifeBurnsOnThroughContacts) {
    CLiveInstance* flame = BreathFlame(-4, 0);
    Slot(flame, slot::vida) = 100;
    for (int step = 1; step <= 15; ++step) {
        Slot(flame, slot::vida) -= 1;
        Step(flame);
        EXPECT_GT(flame->image_alpha, 0.2f) << step;
    }
    Step(flame);
    EXPECT_EQ(Parkings(flame), 1u);
}

TEST_F(LlamaTest, ABurstFlameFallsTumblesShrinksAndIsDestroyedInItsSeventySeventhStep) {
    CLiveInstance* flame = BurstFlame();
    for (int step = 1; step <= 76; ++step) {
        const float angleBefore = flame->image_angle;
        Step(flame);
        // Must stop the test here, since the lines below go on reading the flame.
        ASSERT_FALSE(Gone(flame)) << step;
        const float turn = flame->image_angle - angleBefore;
        EXPECT_GE(turn, 0);
        EXPECT_LT(turn, 45);
    }
    // Gaining 0.2 a step, the flame rises until step 25 (-5 + 25 * 0.2 = 0) and then falls,
    // reaching 10.2 after step 76.
    EXPECT_NEAR(flame->vspeed, -5 + 76 * 0.2, 1e-3);
    EXPECT_NEAR(Real(flame, slot::escala), 1 - 76 * 0.01, 1e-9);
    Step(flame);
    EXPECT_TRUE(Gone(flame));
    EXPECT_EQ(Parkings(flame), 0u);
}

TEST_F(LlamaTest, ATouchedBurstFlameIsDestroyedInItsNextStep) {
    CLiveInstance* flame = BurstFlame();
    Step(flame);
    Slot(flame, slot::vida) = 0;
    Step(flame);
    EXPECT_TRUE(Gone(flame));
}

TEST_F(LlamaTest, TheDrawShowsARandomFrameAtTheFlamesScaleUntinted) {
    CLiveInstance* flame = Flame(500, 300);
    Slot(flame, slot::escala) = 2.5;
    flame->image_angle = 30;
    flame->image_alpha = 0.5f;
    std::set<double> frames;
    // Repeated so that both frames turn up; the log is cleared each time so that exactly one draw
    // is found.
    for (int draw = 0; draw < 64; ++draw) {
        g_StandIns.calls.clear();
        fwl_Object_Llama_Draw_0(flame, flame);
        const std::vector<StandInCall> draws = g_StandIns.Named("draw_sprite_ext");
        ASSERT_EQ(draws.size(), 1u);
        std::vector<double> numbers = draws[0].numbers;
        frames.insert(numbers.at(1));
        // The frame is random, so it is collected first and then zeroed to let the rest be
        // compared exactly.
        numbers[1] = 0;
        EXPECT_EQ(numbers, (std::vector<double>{sprite::llama_SPR, 0, 500, 300, 2.5, 2.5, 30, kWhite, 0.5}));
    }
    EXPECT_EQ(frames, (std::set<double>{0, 1}));
}

}  // namespace
