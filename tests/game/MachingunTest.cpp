// The aiming machine gun: its start, the quiet and burst cycle counted in
// armed steps, the bullets it fires, silencing and resuming, the choice of the
// nearer craft and its drawing.
#include "CarrierFixture.h"

#include <cmath>

namespace {

using namespace carrier_test;

// Runs the gun's Step event by hand and reads its two counters, its angle and the Disparo1
// instances it leaves behind. The first counter carries the gun through the quiet time into the
// burst, the second spaces the shots within a burst, and the permission slot stops both. Tests
// place the craft around the gun at right angles, which gives aims of 180, 90 or 0 degrees.
class MachingunTest : public CarrierTest {
protected:
    static constexpr float kX = 600, kY = 400;
    CLiveInstance* Gun(float x = kX, float y = kY) { return Create(object::Machingun, x, y); }
    // Instances already marked for removal are not counted, which the flight test relies on to
    // discard old bullets.
    size_t Bullets() const { return InstancesOf(object::Disparo1).size(); }
};

TEST_F(MachingunTest, CreateAimsAtPlayerOneWithBothCountersAtZero) {
    craft->SetPosition(kX - 300, kY);
    CLiveInstance* gun = Gun();
    EXPECT_EQ(Real(gun, slot::contador1), 0);
    EXPECT_EQ(Real(gun, slot::contador2), 0);
    EXPECT_EQ(Real(gun, slot::permiso), 1);
    EXPECT_NEAR(gun->image_angle, 180, 1e-4);
}

// The first 180 steps are quiet. From step 181 the second counter runs and every sixth count
// fires, so the first shot comes at 186 and the fifth at 210. The second burst repeats this 210
// steps later: 186 + 210 = 396.
TEST_F(MachingunTest, BurstsOfFiveLeaveOnTheirCountingStepsEvery211) {
    craft->SetPosition(kX - 300, kY);
    CLiveInstance* gun = Gun();
    std::vector<int> shotSteps;
    for (int step = 1; step <= 425; ++step) {
        const size_t before = Bullets();
        Run(fwl_Object_Machingun_Step_0, gun);
        if (Bullets() > before) shotSteps.push_back(step);
    }
    EXPECT_EQ(shotSteps, (std::vector<int>{186, 192, 198, 204, 210, 396, 402, 408, 414, 420}));
}

TEST_F(MachingunTest, TheFrameIsHeldAtZeroOnlyWhileQuietOrIdle) {
    craft->SetPosition(kX - 300, kY);
    CLiveInstance* gun = Gun();
    for (int step = 1; step <= 180; ++step) {
        // Set anew before each step, so a 0 afterwards can only come from the event.
        gun->image_index = 2;
        Run(fwl_Object_Machingun_Step_0, gun);
        ASSERT_EQ(gun->image_index, 0) << step;
    }
    gun->image_index = 2;
    Run(fwl_Object_Machingun_Step_0, gun);
    EXPECT_EQ(gun->image_index, 2) << "left to the animation during a burst";
}

TEST_F(MachingunTest, ABulletFliesAlongTheAimPlusSixToTheRight) {
    struct Case {
        float craftX, craftY;
        double hspeed, vspeed, muzzleX, muzzleY;
    };
    // The muzzle is 100 pixels from the gun along the aim. The bullet flies at 10 along the aim
    // with 6 added to the horizontal part: left gives -10 + 6 = -4, right 10 + 6 = 16, and up
    // leaves 6 across and -10 upwards.
    const Case cases[] = {{kX - 300, kY, -4, 0, kX - 100, kY}, {kX + 300, kY, 16, 0, kX + 100, kY},
                          {kX, kY - 300, 6, -10, kX, kY - 100}};
    for (const Case& test : cases) {
        for (CLiveInstance* old : InstancesOf(object::Disparo1)) old->marked = true;
        craft->SetPosition(test.craftX, test.craftY);
        CLiveInstance* gun = Gun();
        // Puts the gun inside a burst one count short of a shot, so a single step takes the second
        // counter from 5 to 6, fires and resets it to 0.
        Slot(gun, slot::contador1) = 190;
        Slot(gun, slot::contador2) = 5;
        Run(fwl_Object_Machingun_Step_0, gun);
        const std::vector<CLiveInstance*> bullets = InstancesOf(object::Disparo1);
        ASSERT_EQ(bullets.size(), 1u) << test.craftX;
        EXPECT_NEAR(bullets[0]->x, test.muzzleX, 1e-3);
        EXPECT_NEAR(bullets[0]->y, test.muzzleY, 1e-3);
        EXPECT_NEAR(bullets[0]->hspeed, test.hspeed, 1e-4) << test.craftX;
        EXPECT_NEAR(bullets[0]->vspeed, test.vspeed, 1e-4) << test.craftX;
        // Mirroring both axes equals a half turn of the picture, while the angle itself stays that
        // of the gun.
        EXPECT_EQ(bullets[0]->image_xscale, -1);
        EXPECT_EQ(bullets[0]->image_yscale, -1);
        EXPECT_NEAR(bullets[0]->image_angle, gun->image_angle, 1e-4);
        EXPECT_EQ(Real(gun, slot::contador2), 0);
    }
}

TEST_F(MachingunTest, ASilencedGunKeepsItsCountersAndResumesTheBurst) {
    craft->SetPosition(kX - 300, kY);
    CLiveInstance* gun = Gun();
    // Step 186 fires the first shot, and steps 187 to 190 leave the second counter at 4.
    for (int step = 1; step <= 190; ++step) Run(fwl_Object_Machingun_Step_0, gun);
    ASSERT_EQ(Bullets(), 1u);
    Slot(gun, slot::permiso) = 0;
    // Moved from the left to straight above, so any turning while silenced would show as an angle
    // other than 180.
    craft->SetPosition(kX, kY - 300);
    gun->image_index = 2;
    for (int step = 0; step < 50; ++step) Run(fwl_Object_Machingun_Step_0, gun);
    EXPECT_EQ(Real(gun, slot::contador1), 190);
    EXPECT_EQ(Real(gun, slot::contador2), 4);
    EXPECT_EQ(gun->image_index, 0);
    EXPECT_NEAR(gun->image_angle, 180, 1e-4) << "keeps its last aim";
    EXPECT_EQ(Bullets(), 1u);
    Slot(gun, slot::permiso) = 1;
    // This step takes the second counter from 4 to 5; the next one makes it 6 and fires.
    Run(fwl_Object_Machingun_Step_0, gun);
    EXPECT_EQ(Bullets(), 1u);
    Run(fwl_Object_Machingun_Step_0, gun);
    EXPECT_EQ(Bullets(), 2u) << "the burst goes on where it stopped";
    EXPECT_NEAR(gun->image_angle, 90, 1e-4);
}

TEST_F(MachingunTest, OutsideTheViewHorizontallyItNeitherTurnsNorCounts) {
    craft->SetPosition(kX, kY - 300);
    // Both edges, 0 and 1080, already count as outside.
    for (const float x : {0.0f, 1080.0f, -50.0f, 1200.0f}) {
        CLiveInstance* gun = Gun(x, kY);
        const double angle = gun->image_angle;
        // The craft moves after Create has aimed, so a gun that still turned would change its
        // angle.
        craft->SetPosition(kX + 300, kY + 300);
        Run(fwl_Object_Machingun_Step_0, gun);
        EXPECT_EQ(Real(gun, slot::contador1), 0) << x;
        EXPECT_EQ(gun->image_angle, angle) << x;
        craft->SetPosition(kX, kY - 300);
    }
}

TEST_F(MachingunTest, ItAimsAtTheNearerCraftAndAtPlayerOneOnATie) {
    craft->SetPosition(kX, kY - 300);  // straight above
    struct Case {
        float twoX, twoY;
        double angle;
    };
    // Player one is 300 away. A second craft 100 to the left is nearer and draws the aim to 180;
    // one 1000 to the right is farther, so the aim stays at 90.
    const Case cases[] = {{kX - 100, kY, 180}, {kX, kY - 300, 90}, {kX + 1000, kY, 90}};
    for (const Case& test : cases) {
        PlayerTwoAt(test.twoX, test.twoY);
        CLiveInstance* gun = Gun();
        Run(fwl_Object_Machingun_Step_0, gun);
        EXPECT_NEAR(gun->image_angle, test.angle, 1e-4) << test.twoX;
    }
}

TEST_F(MachingunTest, TheDrawShowsItsOwnSpriteAlongTheAim) {
    craft->SetPosition(kX, kY - 300);
    CLiveInstance* gun = Gun();
    g_StandIns.calls.clear();
    Run(fwl_Object_Machingun_Draw_0, gun);
    const std::vector<StandInCall> draws = CallsOf("draw_sprite_ext");
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].numbers[0], sprite::machingun_SPR);
    EXPECT_EQ(draws[0].numbers[2], kX);
    EXPECT_EQ(draws[0].numbers[3], kY);
    EXPECT_NEAR(draws[0].numbers[6], 90, 1e-4);
    EXPECT_EQ(draws[0].numbers[7], kWhite);
}

}  // namespace
