// The head-up display: hidden while paused, the touch controls only when
// switched on, the weapon counters, the panels' tints with one and two
// players, the needles, the gear and the score drums.
#include "FrontEndFixture.h"

namespace {

using namespace fwl;

class HudTest : public FrontEndTest {
protected:
    void SetUp() override {
        FrontEndTest::SetUp();
        AddGameObject(object::ShowControls, "ShowControls");
        control = Spawn(0, 0, object::Control);
        Slot(control, slot::pausa) = 0;
        Global(global::Kontrol) = control->id;
        player = Spawn(200, 360, object::VoreVevazo);
        Slot(player, slot::color) = 16777215;
        Slot(player, slot::vida) = 100;
        Slot(player, slot::rotaOpcion) = 0;
        // -4 is the engine's "no instance" value, so every test starts with one player until it
        // puts a real id here.
        Slot(player, slot::deduRodi) = -4;
        Global(global::JugadorId) = player->id;
        Global(global::controles) = 0;
        // Relies on the weapon globals having consecutive indices from the first name to the last;
        // one placed outside that range would keep its value from an earlier test.
        for (int32_t weapon = global::superDisparo1; weapon <= global::teslaDrone22; ++weapon) Global(weapon) = 0;
    }
    CLiveInstance* MakeHud() {
        CLiveInstance* hud = Spawn(0, 0, object::ShowControls);
        fwl_Object_ShowControls_Create_0(hud, hud);
        return hud;
    }
    void Draw(CLiveInstance* hud) {
        // Cleared before each frame, so an assertion after a second Draw counts that frame alone.
        g_StandIns.calls.clear();
        fwl_Object_ShowControls_Draw_64(hud, hud);
    }
    // The counters drawn: x, y and text.
    struct Counter {
        double x, y;
        std::string text;
        bool operator==(const Counter&) const = default;
    };
    static std::vector<Counter> Counters() {
        std::vector<Counter> found;
        for (const StandInCall& call : g_StandIns.Named("draw_text_ext_transformed")) {
            // The text argument is recorded as a string or as a number, depending on what was
            // passed. Number cuts off decimals, so a counter that arrived as 2.6 would read "2"
            // here; the "3" expected for that level shows the rounding happens before the draw
            // call.
            found.push_back({call.numbers[0], call.numbers[1], call.texts[2].empty() ? Number(call.numbers[2]) : call.texts[2]});
        }
        return found;
    }
    static std::string Number(double value) { return std::to_string(static_cast<long long>(value)); }

    CLiveInstance* control = nullptr;
    CLiveInstance* player = nullptr;
};

TEST_F(HudTest, CreateRemembersBothCrafts) {
    // No craft is spawned with this id: the create code has to copy the value as it stands.
    Slot(player, slot::deduRodi) = 12345;
    CLiveInstance* hud = MakeHud();
    EXPECT_EQ(Slot(hud, slot::jugador).Real(), player->id);
    EXPECT_EQ(Slot(hud, slot::jugador2).Real(), 12345);
    Unit(hud, hud).Set(var::x, 0);
    fwl_Object_ShowControls_Step_0(hud, hud);
    EXPECT_EQ(hud->x, 1) << "it travels with the view";
}

TEST_F(HudTest, NothingIsDrawnWhilePaused) {
    CLiveInstance* hud = MakeHud();
    // The touch controls are switched on so that a paused frame has as much as possible to
    // suppress.
    Global(global::controles) = 1;
    Slot(control, slot::pausa) = 1;
    Draw(hud);
    EXPECT_TRUE(g_StandIns.calls.empty());
    Slot(control, slot::pausa) = 0;
    Draw(hud);
    EXPECT_FALSE(g_StandIns.Named("draw_sprite_ext").empty());
}

TEST_F(HudTest, TheTouchControlsShowOnlyWhenSwitchedOn) {
    CLiveInstance* hud = MakeHud();
    Slot(player, slot::limiteBomba1) = 875;
    Slot(player, slot::limiteDisparo1) = 900;
    Slot(player, slot::dirJoy) = 30;
    Slot(player, slot::firstPressX) = 120;
    Slot(player, slot::firstPressY) = 630;
    Slot(player, slot::joyX) = 140;
    Slot(player, slot::joyY) = 600;
    Draw(hud);
    EXPECT_TRUE(SpriteDraws(sprite::joystick_SPR).empty());
    EXPECT_EQ(SpriteDraws(sprite::boton_SPR).size(), 1u) << "only the gear";
    Global(global::controles) = 1;
    Draw(hud);
    const std::vector<StandInCall> sticks = SpriteDraws(sprite::joystick_SPR);
    ASSERT_EQ(sticks.size(), 2u);
    // Arguments follow draw_sprite_ext: sprite, image, x, y, two scales, angle, colour, alpha. The
    // base sits at the first press and takes the stick's direction as its angle; the knob sits at
    // the current position, unturned.
    EXPECT_EQ(sticks[0].numbers, (std::vector<double>{sprite::joystick_SPR, -1, 120, 630, 1, 1, 30, c_white, 0.3}));
    EXPECT_EQ(sticks[1].numbers, (std::vector<double>{sprite::joystick_SPR, -1, 140, 600, 1, 1, 0, c_white, 0.3}));
    const std::vector<StandInCall> buttons = SpriteDraws(sprite::boton_SPR);
    // Three touch buttons plus the gear, which is drawn after them and so is the fourth.
    ASSERT_EQ(buttons.size(), 4u);
    EXPECT_EQ(buttons[0].numbers, (std::vector<double>{sprite::boton_SPR, -1, 925, 650, 1, 1, 30, c_white, 0.6}));
    EXPECT_EQ(buttons[1].numbers, (std::vector<double>{sprite::boton_SPR, -1, 975, 701, 1, 1, -15, c_white, 0.6}));
    EXPECT_EQ(buttons[2].numbers, (std::vector<double>{sprite::boton_SPR, -1, 1025, 650, 1, 1, 30, c_white, 0.6}));
}

TEST_F(HudTest, WeaponCountersShowOnlyTheLevelsThePlayerHas) {
    CLiveInstance* hud = MakeHud();
    CLiveInstance* vortex = Spawn(300, 300, object::Vortex);
    // The counter shows a tenth of the life, rounded: 456 gives 45.6 and so "46%".
    Slot(vortex, slot::vida) = 456;
    Slot(player, slot::teslaVortex) = vortex->id;
    struct Case {
        int32_t weapon;
        double level;
        std::vector<Counter> expected;
    };
    // The vortex and the drone are shown at level 1 exactly; their level 2 rows expect nothing,
    // whereas the other weapons print their level.
    const Case cases[] = {
        {global::superDisparo1, 2.6, {{625, 52, "3"}}},
        {global::triShoot1, 0, {}},
        {global::minas1, 4, {{705, 52, "4"}}},
        {global::vortex1, 1, {{745, 52, "46%"}}},
        {global::vortex1, 2, {}},
        {global::cobete1, 1, {{785, 52, "1"}}},
        {global::sbombas1, 5, {{825, 52, "5"}}},
        {global::teslaRay1, 3, {{865, 52, "3"}}},
        {global::teslaDrone11, 1, {{903, 52, "1/2"}}},
        {global::teslaDrone11, 2, {}},
    };
    for (const Case& test : cases) {
        Global(test.weapon) = test.level;
        Draw(hud);
        EXPECT_EQ(Counters(), test.expected) << test.weapon << " at " << test.level;
        // Back to zero so that the next row sees its own weapon alone.
        Global(test.weapon) = 0;
    }
    // Both drones share a single counter, so two of them give one "2/2" and not two entries.
    Global(global::teslaDrone11) = 1;
    Global(global::teslaDrone21) = 1;
    Draw(hud);
    EXPECT_EQ(Counters(), (std::vector<Counter>{{903, 52, "2/2"}}));
}

TEST_F(HudTest, OnePlayerTintsTheLeftPanelWithTheCraftsColour) {
    Slot(player, slot::color) = 255;
    CLiveInstance* hud = MakeHud();
    Draw(hud);
    const std::vector<StandInCall> left = SpriteDraws(sprite::hud_iz_SPR);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].numbers, (std::vector<double>{sprite::hud_iz_SPR, -1, 0, -2, 1, 1, 0, 255, 0.5}));
    EXPECT_TRUE(SpriteDraws(sprite::hud_de2_SPR).empty());
    EXPECT_TRUE(SpriteDraws(sprite::aguja2_SPR).empty());
    const std::vector<StandInCall> needle = SpriteDraws(sprite::aguja_SPR);
    ASSERT_EQ(needle.size(), 1u);
    // The needle's angle falls as health rises: 475 - 100, the health given in SetUp, is 375.
    EXPECT_EQ(needle[0].numbers[6], 375) << "475 - health";
}

TEST_F(HudTest, TwoPlayersAddTheSecondRowPanelAndNeedle) {
    CLiveInstance* player2 = Spawn(200, 500, object::VoreVevazo);
    Slot(player2, slot::color) = 65280;
    Slot(player2, slot::vida) = 50;
    Slot(player, slot::color) = 16711680;
    // Must be set before MakeHud, since the display takes over the second craft's id when it is
    // created.
    Slot(player, slot::deduRodi) = player2->id;
    Global(global::superDisparo2) = 1;
    Global(global::minas2) = 2;
    CLiveInstance* hud = MakeHud();
    Draw(hud);
    EXPECT_EQ(Counters(), (std::vector<Counter>{{625, 118, "1"}, {705, 115, "2"}}));
    ASSERT_EQ(SpriteDraws(sprite::hud_de2_SPR).size(), 1u);
    EXPECT_EQ(SpriteDraws(sprite::hud_de2_SPR)[0].numbers[7], 65280);
    // With two crafts the left panel takes min(16711680, 65280) = 65280, here player 2's colour,
    // while the right panel uses player 2's colour directly.
    EXPECT_EQ(SpriteDraws(sprite::hud_iz_SPR)[0].numbers[7], 65280) << "the smaller colour number";
    ASSERT_EQ(SpriteDraws(sprite::aguja2_SPR).size(), 1u);
    EXPECT_EQ(SpriteDraws(sprite::aguja2_SPR)[0].numbers[6], 425);
    // The display still holds the destroyed craft's id, so drawing has to check that the instance
    // exists before it reads from it.
    instance_destroy_direct(player2);
    Draw(hud);
    EXPECT_TRUE(SpriteDraws(sprite::aguja2_SPR).empty()) << "a destroyed second craft leaves the HUD";
}

TEST_F(HudTest, TheGearTurnsHalfADegreeAFrameAndWraps) {
    CLiveInstance* hud = MakeHud();
    Draw(hud);
    EXPECT_EQ(Slot(player, slot::rotaOpcion).Real(), 0.5);
    Slot(player, slot::rotaOpcion) = 359.5;
    Draw(hud);
    EXPECT_EQ(Slot(player, slot::rotaOpcion).Real(), 0);
    // The gear is drawn at the angle it had before turning: 359.5 on screen while the slot has
    // already wrapped to 0.
    EXPECT_EQ(SpriteDraws(sprite::boton_SPR)[0].numbers[6], 359.5);
}

TEST_F(HudTest, TheScoreFillsSixDrumsRightAligned) {
    CLiveInstance* hud = MakeHud();
    struct Case {
        double score;
        const char* digits;
    };
    // Short scores are padded with zeros on the left, and a seventh digit is dropped from the
    // left: 1234567 shows as 234567.
    for (const Case& test : {Case{1234, "001234"}, Case{0, "000000"}, Case{999999, "999999"}, Case{1234567, "234567"}}) {
        Unit(hud, hud).Set(var::score, test.score);
        Draw(hud);
        const std::vector<StandInCall> cells = g_StandIns.Named("draw_text");
        ASSERT_EQ(cells.size(), 6u);
        for (size_t cell = 0; cell < cells.size(); ++cell) {
            // The drums are 20 apart, from x = 207 for the highest digit to 307 for the units.
            EXPECT_EQ(cells[cell].numbers[0], 207 + 20.0 * cell);
            EXPECT_EQ(cells[cell].numbers[1], 15);
            EXPECT_EQ(cells[cell].texts[2], std::string(1, test.digits[cell])) << test.score << " cell " << cell;
        }
    }
}

TEST_F(HudTest, TheGlassIsAddedWithAdditiveBlendingThenNormalAgain) {
    CLiveInstance* hud = MakeHud();
    Draw(hud);
    const std::vector<StandInCall> blends = g_StandIns.Named("draw_set_blend_mode");
    // Mode 1 is additive and 0 is normal. Without the second call everything drawn afterwards
    // would be added to the picture as well.
    ASSERT_EQ(blends.size(), 2u);
    EXPECT_EQ(blends[0].numbers[0], 1);
    EXPECT_EQ(blends[1].numbers[0], 0);
    EXPECT_EQ(SpriteDraws(sprite::brilloEsfera_SPR).size(), 2u);
}

}  // namespace
