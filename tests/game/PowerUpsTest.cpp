// The pickup: its floating drift, its flight into the status bar once taken,
// the icons a craft makes for weapons carried into a level, when an icon goes,
// and what is drawn (nothing while paused).
#include "PlayerSideFixture.h"

namespace {

using namespace fwl;
using namespace playerside;

// Each test calls the Create, Step and Draw functions directly, so one Step means one run of that
// event and nothing else. The engine's own motion is not applied: a pickup with speed 4 still has
// x 900 after a Step.
class PowerUpsTest : public PlayerSideTest {
protected:
    void SetUp() override {
        PlayerSideTest::SetUp();
        control = Spawn(0, 0, object::Control);
        // Draw shows nothing once pausa is 1, so the fixture starts unpaused and publishes the
        // Control's id for the pickup code to find.
        Slot(control, slot::pausa) = 0;
        Global(global::Kontrol) = control->id;
    }
    // Create samples the view and the craft's height, so a test that cares about posXrel or
    // desfaseY must set both before calling this.
    CLiveInstance* Make(float x, float y) {
        CLiveInstance* pickup = Spawn(x, y, object::PowerUps);
        fwl_Object_PowerUps_Create_0(pickup, pickup);
        return pickup;
    }
    // An icon as a craft's Create event makes it for a weapon it carries.
    CLiveInstance* Icon(double tipo) {
        CLiveInstance* icon = Make(10000, 30);
        // Create leaves tipo at -1 and inicial at 0, so these overrides have to come after Make.
        Slot(icon, slot::tipo) = tipo;
        icon->SetMaskIndex(sprite::explo_SPR);
        Slot(icon, slot::inicial) = -4;
        return icon;
    }
    void Step(CLiveInstance* pickup) { fwl_Object_PowerUps_Step_0(pickup, pickup); }
    bool Gone(CLiveInstance* pickup) const { return pickup->marked; }

    CLiveInstance* control = nullptr;
};

TEST_F(PowerUpsTest, CreateSetsAFloatingPickup) {
    SetView(400);
    craft->SetPosition(200, 250);
    CLiveInstance* pickup = Make(900, 300);
    EXPECT_TRUE(Slot(pickup, slot::nombre).Is("PowerUp"));
    EXPECT_EQ(Slot(pickup, slot::desfaseY).Real(), 250);
    EXPECT_EQ(Slot(pickup, slot::tipo).Real(), -1);
    EXPECT_EQ(Slot(pickup, slot::vida).Real(), 0);
    EXPECT_EQ(pickup->speed, 4);
    EXPECT_EQ(pickup->hspeed, 4) << "drifting right";
    // The stored x is relative to the view's left edge: 900 - 400 = 500.
    EXPECT_EQ(Slot(pickup, slot::posXrel).Real(), 500);
    EXPECT_EQ(pickup->image_speed, 0.5f);
    EXPECT_EQ(Slot(pickup, slot::inicial).Real(), 0);
}

TEST_F(PowerUpsTest, AFloatingPickupMovesAgainstTheCraftAndSparkles) {
    CLiveInstance* pickup = Make(900, 300);
    craft->SetPosition(200, 380);  // 20 pixels down since the pickup was made
    Step(pickup);
    // The pickup moves by 0.4 of the craft's movement, in the opposite direction: 20 * 0.4 = 8, so
    // 300 becomes 292.
    EXPECT_FLOAT_EQ(pickup->y, 292);
    ExpectOneBurst(kRearSystem, kPowerup, 900, 292);
    EXPECT_FALSE(Gone(pickup)) << "a floating pickup never goes by itself";
}

TEST_F(PowerUpsTest, ACarriedWeaponsIconSitsInItsSlotFromItsSecondStep) {
    // Kind 3 is backed by minas1. With less than one in stock, the Step would mark the icon for
    // removal.
    Global(global::minas1) = 4;
    CLiveInstance* icon = Icon(3);
    SetView(600);
    Step(icon);
    // Step places x from the old posXrel and only then updates posXrel. The icon was made with the
    // view at 0, so the first Step gives 600 + 10000, and the slot offset 712 shows one Step
    // later.
    EXPECT_EQ(icon->x, 10600) << "off screen in its first step";
    EXPECT_EQ(icon->y, 30);
    EXPECT_TRUE(ParticlesMade().empty()) << "already past its slot";
    Step(icon);
    EXPECT_EQ(icon->x, 600 + 712);
    EXPECT_EQ(icon->y, 30);
    g_StandIns.calls.clear();
    fwl_Object_PowerUps_Draw_0(icon, icon);
    const std::vector<StandInCall> draws = SpriteDraws(sprite::powerups_SPR);
    ASSERT_EQ(draws.size(), 1u);
    // The frame is tipo - 1, here 2. The icon stands at 1312 but is drawn at 1308, which matches
    // its inicial of -4; pickups whose inicial is 0 are drawn at their own x.
    EXPECT_EQ(draws[0].numbers, (std::vector<double>{sprite::powerups_SPR, 2, 1308, 30, 1, 1, 0, c_white, 1}));
}

TEST_F(PowerUpsTest, ATakenPickupFliesToItsSlotAndRow) {
    struct Case {
        double tipo;
        float startY;
        double slotX, rowY;
    };
    // Slots are 40 pixels apart: kind 2 at 672, kind 3 at 712. Kinds from 9 up use the second row
    // at y 91 and repeat the columns, so 11 shares 712 with 3.
    const Case cases[] = {{11, 600, 712, 91}, {2, 300, 672, 30}, {16, 120, 912, 91}};
    for (const Case& test : cases) {
        SCOPED_TRACE("tipo " + std::to_string(test.tipo));
        // Each kind under test needs stock, or the used-up check would remove it during the
        // flight.
        Global(global::minas2) = 1;
        Global(global::triShoot1) = 1;
        Global(global::teslaDrone22) = 1;
        SetView(0);
        CLiveInstance* pickup = Make(300, test.startY);
        Slot(pickup, slot::tipo) = test.tipo;
        pickup->SetSpeed(0);
        double posXrel = 300;
        float y = test.startY;
        // The longest flight is from 300 to 912 at 5 pixels a step, 123 steps plus one to settle,
        // so 200 steps leave time to prove that the icon then stays put.
        for (int step = 0; step < 200; ++step) {
            g_StandIns.calls.clear();
            // The view moves 6 pixels a step, which shows that the flight is measured on the
            // screen and not in the room.
            SetView(step * 6.0);
            Step(pickup);
            EXPECT_EQ(pickup->x, step * 6.0 + posXrel) << "step " << step;
            const bool flying = posXrel < test.slotX;
            // The last stride may overshoot before the snap: 300 + 83 * 5 = 715, then 712.
            posXrel = flying ? posXrel + 5 : test.slotX;
            EXPECT_EQ(Slot(pickup, slot::posXrel).Real(), posXrel);
            // The sparkle depends on the sideways flight alone. Kind 11 reaches its column first
            // and finishes its climb without particles.
            EXPECT_EQ(ParticlesMade().size(), flying ? 1u : 0u);
            // A player-2 icon may step one pixel past its row before it settles on it.
            if (test.tipo >= 9) {
                // From 600 the height runs 95, 90, and then back to 91.
                y = y <= test.rowY ? static_cast<float>(test.rowY) : y - 5;
            } else {
                y = y > test.rowY ? y - 5 : static_cast<float>(test.rowY);
            }
            EXPECT_EQ(pickup->y, y) << "step " << step;
            EXPECT_EQ(Slot(pickup, slot::tipo).Real(), test.tipo);
        }
        EXPECT_EQ(pickup->y, test.rowY);
        EXPECT_FALSE(Gone(pickup));
    }
}

TEST_F(PowerUpsTest, AnIconAboveItsRowSnapsDownToIt) {
    Global(global::superDisparo1) = 5;
    Global(global::superDisparo2) = 5;
    CLiveInstance* player1 = Icon(1);
    // Twenty pixels above the row is closed in one Step; only the climb from below is gradual.
    player1->SetPosition(10000, 10);
    Step(player1);
    EXPECT_EQ(player1->y, 30);
    CLiveInstance* player2 = Icon(9);
    player2->SetPosition(10000, 50);
    Step(player2);
    EXPECT_EQ(player2->y, 91);
}

TEST_F(PowerUpsTest, AnIconGoesOnceItsWeaponIsUsedUp) {
    struct Case {
        double tipo;
        std::vector<std::pair<int32_t, double>> holdings;
        bool gone;
    };
    // Half a unit counts as used up, while 1 keeps the icon. Kinds 8 and 16 draw on two holdings
    // and go only when both are empty. Kind 11 ignores player 1's nine mines, and 0 and 17,
    // outside the range of kinds, stay without any stock.
    const Case cases[] = {
        {3, {{global::minas1, 0.5}}, true},
        {3, {{global::minas1, 1}}, false},
        {1, {{global::superDisparo1, 0}}, true},
        {7, {{global::teslaRay1, 2}}, false},
        {4, {{global::vortex1, 2}}, false},
        {4, {{global::vortex1, 0}}, true},
        {8, {{global::teslaDrone11, 0}, {global::teslaDrone21, 1}}, false},
        {8, {{global::teslaDrone11, 0}, {global::teslaDrone21, 0}}, true},
        {11, {{global::minas2, 0}, {global::minas1, 9}}, true},
        {13, {{global::cobete2, 3}}, false},
        {16, {{global::teslaDrone12, 0}, {global::teslaDrone22, 0}}, true},
        {16, {{global::teslaDrone12, 1}, {global::teslaDrone22, 0}}, false},
        {0, {}, false},
        {17, {}, false},
    };
    for (const Case& test : cases) {
        // This clears stock left by the previous case. It walks the ids from superDisparo1 to
        // teslaDrone22, so it relies on the weapon globals being numbered in one run.
        for (int32_t weapon = global::superDisparo1; weapon <= global::teslaDrone22; ++weapon) Global(weapon) = 0;
        for (const auto& [holding, value] : test.holdings) Global(holding) = value;
        CLiveInstance* icon = Icon(test.tipo);
        Step(icon);
        EXPECT_EQ(Gone(icon), test.gone) << "tipo " << test.tipo;
    }
}

TEST_F(PowerUpsTest, DrawingShowsTheKindsIconOrTheAnimationAndNothingWhilePaused) {
    CLiveInstance* floating = Make(500, 300);
    // The frame index is set to 5 to show that Draw does not pass it on: the floating pickup sends
    // tipo - 1, which is -2.
    floating->image_index = 5;
    CLiveInstance* taken = Make(700, 91);
    Slot(taken, slot::tipo) = 11;
    fwl_Object_PowerUps_Draw_0(floating, floating);
    fwl_Object_PowerUps_Draw_0(taken, taken);
    const std::vector<StandInCall> draws = SpriteDraws(sprite::powerups_SPR);
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[0].numbers, (std::vector<double>{sprite::powerups_SPR, -2, 500, 300, 1, 1, 0, c_white, 1}))
        << "a negative frame: the pickup's own animation";
    EXPECT_EQ(draws[1].numbers, (std::vector<double>{sprite::powerups_SPR, 10, 700, 91, 1, 1, 0, c_white, 1}));

    g_StandIns.calls.clear();
    Slot(control, slot::pausa) = 1;
    fwl_Object_PowerUps_Draw_0(floating, floating);
    fwl_Object_PowerUps_Draw_0(taken, taken);
    EXPECT_TRUE(g_StandIns.calls.empty());
    EXPECT_EQ(Slot(taken, slot::tipo).Real(), 11);
}

}  // namespace
