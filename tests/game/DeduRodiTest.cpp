// Player 2's craft DeduRodi through its events in a small room beside player
// 1's craft: what its creation makes and sets, the one-player removal, the
// steering and the speed law, the floor, the cavern rock and the parallax; its
// weapons by player 2's levels (main gun, rockets, tesla ray, drones, mines,
// bombs, vortex); the smoke, the death and the wreck; and what it draws.
#include "VoreVevazoFixture.h"

#include <algorithm>
#include <cmath>

namespace {

using namespace fwl;
using namespace craft_test;

// Player 2's keys (the start screen's defaults).
constexpr double kUp2 = 82, kDown2 = 70, kLeft2 = 68, kRight2 = 71, kFire2 = 81, kBomb2 = 87;
constexpr double kHitTint = 6579455;  // (255, 100, 100)

// Drives player 2's craft by calling its events directly, with player 1's craft beside it. Both
// are needed: player 2's Step and Draw use particle types and the front particle system kept in
// player 1's slots, and follow player 1's vertical moves. Time does not pass by itself here;
// alarms, scrolling and motion happen where a test makes them happen.
class DeduRodiTest : public VoreVevazoTest {
protected:
    void SetUp() override {
        VoreVevazoTest::SetUp();
        // The controls must be in the globals before any Step reads them. A joystick value of 0
        // selects the keys, and two players keep the craft from arming the alarm that removes it.
        Global(global::teclaArriba2) = kUp2;
        Global(global::teclaAbajo2) = kDown2;
        Global(global::teclaIzquierda2) = kLeft2;
        Global(global::teclaDerecha2) = kRight2;
        Global(global::teclaDisparo2) = kFire2;
        Global(global::teclaBomba2) = kBomb2;
        Global(global::joystick2) = 0;
        Global(global::port_num2) = 1;
        Global(global::jugadores) = 2;
        Global(global::muerte2P) = 0;
    }

    // Player 1's craft at (x, y) and player 2's, 100 pixels below it, made by
    // its Create event with its shipped 160 x 97 sprite centred at (80, 48).
    CLiveInstance* MakePlayers(float x = 300, float y = 320) {
        player1 = MakeCraft(x, y);
        Slot(player1, slot::velocidad) = 0;
        // Player 1's slot already names a DeduRodi at this point. It is marked as destroyed and
        // replaced by one with a known sprite size, so that a single player 2 craft remains and
        // its measures are fixed.
        Find(Slot(player1, slot::deduRodi).Real())->marked = 1;
        player2 = SpawnSized(x, y + 100, object::DeduRodi, 160, 97, 80, 48);
        // Player 1 must name the new craft, since its Step looks to player 2's craft when it
        // decides whether the game is over.
        Slot(player1, slot::deduRodi) = player2->id;
        fwl_Object_DeduRodi_Create_0(player2, player2);
        // Drops the calls made by both creations. A test that wants to see what Create itself
        // calls has to build the craft by hand, as the one on the rings does.
        g_StandIns.calls.clear();
        return player2;
    }
    // Player 2's craft at (x, y), past its alarm 1 (level name copied), holding
    // its place, its muzzles written by one Draw, no sound playing.
    CLiveInstance* ReadyCraft(const char* level = "city", float x = 300, float y = 320) {
        // The level must be set before the craft is made, as Alarm 1 below copies it into the
        // craft's slot. MakePlayers puts player 2 100 pixels under player 1, hence y - 100, which
        // leaves player 2 at the y asked for.
        Global(global::fase) = level;
        CLiveInstance* craft = MakePlayers(x, y - 100);
        fwl_Object_DeduRodi_Alarm_1(craft, craft);
        craft->alarm[1] = -1;
        // With no scroll speed of its own the craft moves in x just by what a test does to it. The
        // scrolling test sets this back to 6.
        Slot(craft, slot::velocidad) = 0;
        // The strengths the vortex's and the drones' Create events give them.
        Slot(Find(Slot(craft, slot::teslaVortex).Real()), slot::vida) = 1000;
        // Lives this high keep a Step from taking the vortex or a drone as spent, as it does when
        // one is down to 0.5.
        for (int32_t drone : {slot::drone1, slot::drone2}) Slot(Find(Slot(craft, drone).Real()), slot::vida) = 300;
        // The Step fires from muzzle positions that the Draw stores in the craft, so one Draw must
        // come before the first Step. The calls it records are cleared again right after.
        Draw(craft);
        g_StandIns.calls.clear();
        playingSounds.clear();
        return craft;
    }
    void Step2(CLiveInstance* craft) { fwl_Object_DeduRodi_Step_0(craft, craft); }
    // A step and the Draw after it (which clears the fire flag).
    void Frame2(CLiveInstance* craft) {
        Step2(craft);
        Draw(craft);
    }
    static void Draw(CLiveInstance* craft) { fwl_Object_DeduRodi_Draw_0(craft, craft); }
    // Pooled shots and bombs sleep deactivated until they are used, so the ids activated during a
    // Step tell which weapons it took from the pools. The ids come in the order taken, which the
    // tests on side shots rely on.
    static std::vector<double> Activated() {
        std::vector<double> ids;
        for (const StandInCall& call : g_StandIns.Named("instance_activate_object")) ids.push_back(call.numbers[0]);
        return ids;
    }
    // Bursts of one of player 1's particle types.
    std::vector<StandInCall> BurstsOf(int32_t typeSlot) const { return Bursts(player1, typeSlot); }

    CLiveInstance* player1 = nullptr;
    CLiveInstance* player2 = nullptr;
};

// --- Creation and alarms ---

TEST_F(DeduRodiTest, CreationSetsTheCraftsStartingState) {
    Global(global::Velocidad) = 3;
    CLiveInstance* craft = MakePlayers(300, 320);
    const Unit me(craft, craft);
    // Targets of -1 mean that nothing is aimed at, and the muzzles begin at 0 because no Draw has
    // stored them yet.
    const std::pair<int32_t, double> numbers[] = {
        {slot::vida, 145},          {slot::velocidad, 6},      {slot::desfaseY, 320},      {slot::distJoyMax, 75},
        {slot::maxDisparos, 29},    {slot::maxBombas, 5},      {slot::contaTabDis, 0},     {slot::contaTabBom, 0},
        {slot::contaDisparo, 0},    {slot::objetivoX, -1},     {slot::objetivoY, 0},       {slot::rayoAlfa, 1},
        {slot::contaRayo, 0},       {slot::objetivoDrone1, -1}, {slot::objetivoDrone2, -1}, {slot::spin, 0},
        {slot::origenTeslaX, 0},    {slot::origenDisY, 0},     {slot::origenRocketX, 0},   {slot::tocado, 0},
        {slot::anguloDeg, 0},       {slot::color, c_white},    {slot::color_tocado, kHitTint},
    };
    for (const auto& [variable, value] : numbers) EXPECT_EQ(Slot(craft, variable).Real(), value) << variable;
    EXPECT_TRUE(Slot(craft, slot::nombre) == "DeduRodi");
    EXPECT_TRUE(Slot(craft, slot::fase) == "");
    EXPECT_EQ(Global(global::Velocidad).Real(), 6);
    EXPECT_EQ(Global(global::JugadorId2).Real(), craft->id);
    EXPECT_NEAR(Var(craft, var::image_speed), 0.25, 1e-6);
    EXPECT_EQ(craft->alarm[1], 1) << "the level name is copied a step later";
    EXPECT_EQ(craft->alarm[0], -1) << "two players: the craft stays";
    for (int32_t table : {slot::rayoTabla1, slot::rayoTabla2, slot::rayoTabla3}) {
        // The bolt tables exist from the start with one row, so the Draw can ask for their height
        // before any ray was fired.
        EXPECT_EQ(me.Call(fn::array_height_2d, me[table]).Real(), 1) << table;
    }
}

TEST_F(DeduRodiTest, CreationFillsTheRingsFromTheLastCellAndParksEveryPooledWeapon) {
    Global(global::fase) = "city";
    player1 = MakeCraft(300, 320);
    // Built by hand and not by MakePlayers, which would throw away the calls recorded during
    // Create. They are cleared just before it runs, so the counts below belong to player 2's craft
    // alone.
    player2 = SpawnSized(300, 420, object::DeduRodi, 160, 97, 80, 48);
    g_StandIns.calls.clear();
    fwl_Object_DeduRodi_Create_0(player2, player2);
    std::vector<double> shots;
    for (int i = 0; i < 30; ++i) shots.push_back(Slot(player2, slot::disparos).At(i).Real());
    EXPECT_EQ(std::set<double>(shots.begin(), shots.end()).size(), 30u);
    // Ids rise as instances are made. Read backwards, the ring must therefore be in rising order,
    // which shows that cell 29 was filled first.
    EXPECT_TRUE(std::is_sorted(shots.rbegin(), shots.rend())) << "cell 29 made first, cell 0 last";
    for (double id : shots) {
        ASSERT_NE(Find(id), nullptr);
        EXPECT_EQ(Find(id)->object_index, object::Disparo);
        EXPECT_EQ(Find(id)->x, -10000);
    }
    for (int i = 0; i < 6; ++i) EXPECT_EQ(PoolEntry(player2, slot::bombas, i)->object_index, object::Bomba);
    EXPECT_EQ(Find(Slot(player2, slot::teslaVortex).Real())->x, -5000);
    EXPECT_EQ(Find(Slot(player2, slot::drone1).Real())->x, -1000);
    EXPECT_EQ(Find(Slot(player2, slot::drone2).Real())->object_index, object::TeslaDrone);
    // One deactivation per parked instance: 30 shots, 6 bombs, the vortex and two drones, 39 in
    // all.
    EXPECT_EQ(g_StandIns.Named("instance_deactivate_object").size(), 30u + 6u + 1u + 2u);
    const std::vector<StandInCall> shifts = g_StandIns.Named("tile_layer_shift");
    ASSERT_EQ(shifts.size(), 1u);
    EXPECT_EQ(shifts[0].numbers, (std::vector<double>{1000000, 0, 142}));
}

TEST_F(DeduRodiTest, AOnePlayerGameRemovesTheCraftBeforeItsFirstStep) {
    Global(global::jugadores) = 1;
    CLiveInstance* craft = MakePlayers();
    EXPECT_EQ(craft->alarm[0], 1);
    // The id is read before the alarm destroys the craft, to look the shot up afterwards.
    const double shot = Slot(craft, slot::disparos).At(0).Real();
    fwl_Object_DeduRodi_Alarm_0(craft, craft);
    EXPECT_TRUE(craft->marked) << "destroyed";
    EXPECT_EQ(Global(global::JugadorId2).Real(), craft->id) << "the global names the removed craft";
    EXPECT_EQ(InstancesOf(object::DeduRodi).size(), 0u);
    EXPECT_NE(Find(shot), nullptr) << "its pooled shots stay in the room";
}

// An icon is made for each weapon held, with two special rules: the vortex counts at exactly 1, so
// a level of 2 gives none, and the two drones share one icon of kind 16 whether one or both are
// held. Levels of player 1 and negative levels add nothing.
TEST_F(DeduRodiTest, IconsAreMadeForTheWeaponsPlayerTwoBringsIntoTheLevel) {
    struct Case {
        std::vector<std::pair<int32_t, double>> levels;
        std::vector<double> kinds;
    };
    const Case cases[] = {
        {{}, {}},
        {{{global::superDisparo2, 3}, {global::cobete2, 1}}, {9, 13}},
        {{{global::vortex2, 2}, {global::teslaRay2, 0.5}}, {15}},
        {{{global::vortex2, 1}}, {12}},
        {{{global::teslaDrone12, 1}, {global::teslaDrone22, 1}}, {16}},
        {{{global::teslaDrone22, 1}, {global::minas2, 50}, {global::sbombas2, 2}, {global::triShoot2, 1}}, {10, 11, 14, 16}},
        {{{global::superDisparo1, 9}, {global::triShoot2, -0.5}}, {}},
    };
    for (const Case& c : cases) {
        // Walks the weapon globals by number from player 1's first to player 2's last, so this
        // relies on their being numbered in one run. It clears what the case before left behind.
        for (int32_t weapon = global::superDisparo1; weapon <= global::teslaDrone22; ++weapon) Global(weapon) = 0;
        for (const auto& [level, value] : c.levels) Global(level) = value;
        MakePlayers();
        std::vector<double> kinds;
        for (CLiveInstance* icon : InstancesOf(object::PowerUps)) {
            // Kinds below 9 are not player 2's and are left out. The last case depends on this, as
            // it gives player 1 a weapon.
            if (Slot(icon, slot::tipo).Real() < 9) continue;
            kinds.push_back(Slot(icon, slot::tipo).Real());
            EXPECT_EQ(icon->x, 10000);
            EXPECT_EQ(icon->y, 30);
            EXPECT_EQ(Slot(icon, slot::inicial).Real(), -4);
            EXPECT_EQ(Var(icon, var::mask_index), sprite::explo_SPR);
        }
        EXPECT_EQ(kinds, c.kinds) << c.kinds.size();
        // Old icons are marked as destroyed, or the next case would count them too.
        for (CLiveInstance* icon : InstancesOf(object::PowerUps)) icon->marked = 1;
    }
}

TEST_F(DeduRodiTest, AlarmsCopyTheLevelNameAndEndTheHitTint) {
    Global(global::fase) = "jungla";
    CLiveInstance* craft = MakePlayers();
    fwl_Object_DeduRodi_Alarm_1(craft, craft);
    EXPECT_TRUE(Slot(craft, slot::fase) == "jungla");
    Slot(craft, slot::tocado) = 1;
    fwl_Object_DeduRodi_Alarm_3(craft, craft);
    EXPECT_EQ(Slot(craft, slot::tocado).Real(), 0);
}

// --- Input and movement ---

TEST_F(DeduRodiTest, KeysPushTheCraftWithLeftAndUpWinningAndTheSpeedLawDampsIt) {
    struct Case {
        std::set<double> keys;
        double hspeed, vspeed;
    };
    // A held key adds 0.5 and friction takes 0.2 in the same step, which leaves 0.3. Holding both
    // keys of an axis does not cancel out: left and up win. The last row holds player 1's keys,
    // which must not move this craft.
    const Case cases[] = {
        {{}, 0, 0},
        {{kRight2}, 0.3, 0},
        {{kLeft2}, -0.3, 0},
        {{kLeft2, kRight2}, -0.3, 0},
        {{kUp2, kDown2}, 0, -0.3},
        {{kDown2}, 0, 0.3},
        {{kRight, kUp, kFire}, 0, 0},  // player 1's keys
    };
    for (const Case& c : cases) {
        CLiveInstance* craft = ReadyCraft();
        heldKeys = c.keys;
        Step2(craft);
        EXPECT_NEAR(Var(craft, var::hspeed), c.hspeed, 1e-4) << c.keys.size();
        EXPECT_NEAR(Var(craft, var::vspeed), c.vspeed, 1e-4) << c.keys.size();
        // Both crafts are marked as destroyed at the end of a case, so that the next ReadyCraft
        // starts with its own pair.
        craft->marked = 1;
        player1->marked = 1;
    }
}

TEST_F(DeduRodiTest, HoldingRightTakesTheCraftAheadOfTheScrollingViewAtSevenPointEight) {
    CLiveInstance* craft = ReadyCraft("city", 300, 320);
    Slot(craft, slot::velocidad) = 6;
    heldKeys = {kRight2};
    for (int step = 0; step < 40; ++step) {
        // Player 1's Step, which scrolls the view, is not run here, so the view is moved by hand
        // at the same 6 pixels that the craft keeps up by itself.
        Run_Room->views[0].xview += 6;  // player 1's scroll
        Step2(craft);
        craft->x += static_cast<float>(Var(craft, var::hspeed));  // the runner's motion stage
    }
    // The gain over the view is 0.3 * (1 + ... + 26) = 105.3 pixels while speeding up, then 14 *
    // 7.8 = 109.2 at full speed. The sum, 214.5, lies within the 6 pixels allowed around 210.
    EXPECT_NEAR(Var(craft, var::hspeed), 7.8, 1e-3);
    // 0.3 more per step up to 7.8 (26 steps), then 7.8 per step: about 210 pixels ahead.
    EXPECT_NEAR(craft->x - ViewX(), 300 + 210, 6) << "ahead of the view, not drifting back";
    heldKeys = {};
    // Friction of 0.2 needs 7.8 / 0.2 = 39 steps to stop the craft, so 40 are enough, and the
    // speed must not swing past zero.
    for (int step = 0; step < 40; ++step) Step2(craft);
    EXPECT_NEAR(Var(craft, var::hspeed), 0, 1e-4) << "friction stops it";
}

TEST_F(DeduRodiTest, SpeedAboveEightIsCutToEightThenDamped) {
    CLiveInstance* craft = ReadyCraft();
    SetVar(craft, var::hspeed, 7.8);
    heldKeys = {kRight2};
    Step2(craft);
    EXPECT_NEAR(Var(craft, var::hspeed), 7.8, 1e-4) << "8.3 -> 8 -> 7.8";
}

TEST_F(DeduRodiTest, TheGamepadSteersInsteadOfTheKeys) {
    struct Case {
        double joystick;
        std::set<double> buttons;
        double stickH, stickV;
        double hspeed, vspeed, analog, fire, bomb;
    };
    // The stick (0.6, 0.8) has length 1. Friction of 0.2 shortens that to 0.8 in the same
    // direction, which gives 0.48 and 0.64. The d-pad moves the craft by the same 0.3 as the keys
    // and raises the analog flag; the stick leaves that flag at 0.
    const Case cases[] = {
        {1, {kPadRight, kPadLeft}, 0, 0, 0.3, 0, 1, 0, 0},
        {1, {kPadUp, kPadDown}, 0, 0, 0, -0.3, 1, 0, 0},
        {1, {}, 0.6, 0, 0, 0, 0, 0, 0},                    // no axes: the stick is not read
        {2, {}, 0.6, 0.8, 0.48, 0.64, 0, 0, 0},            // the stick's deflection (1), less friction
        {2, {kPadLeft}, 0.6, 0.8, -0.3, 0, 1, 0, 0},       // the d-pad wins over the stick
        {2, {kPadFace1}, 0, 0, 0, 0, 0, 1, 0},
        {1, {kPadFace3, kPadFace4}, 0, 0, 0, 0, 0, 1, 0},  // the Draw is not run: the fire flag stays
        {1, {kPadFace2}, 0, 0, 0, 0, 0, 0, 0},             // the bomb flag is consumed in the same step
    };
    for (const Case& c : cases) {
        Global(global::joystick2) = c.joystick;
        CLiveInstance* craft = ReadyCraft();
        // The keys are held on purpose: with a gamepad chosen they must have no effect, and any
        // push to the right or down would show up in the speeds.
        heldKeys = {kRight2, kDown2};
        heldPadButtons = c.buttons;
        padAxes = {{kAxisH, c.stickH}, {kAxisV, c.stickV}};
        Step2(craft);
        EXPECT_NEAR(Var(craft, var::hspeed), c.hspeed, 1e-4) << c.joystick << " " << c.buttons.size();
        EXPECT_NEAR(Var(craft, var::vspeed), c.vspeed, 1e-4) << c.joystick << " " << c.buttons.size();
        EXPECT_EQ(Slot(craft, slot::analog).Real(), c.analog);
        EXPECT_EQ(Slot(craft, slot::disparando).Real(), c.fire);
        EXPECT_EQ(Slot(craft, slot::pulsabombas).Real(), c.bomb);
        if (c.buttons.count(kPadFace2)) { EXPECT_EQ(Slot(craft, slot::bombeando).Real(), 1) << "a drop started"; }
        // Buttons must be asked of the pad in port_num2, which SetUp made 1, and of no other pad.
        for (const StandInCall& call : g_StandIns.Named("gamepad_button_check")) EXPECT_EQ(call.numbers.at(0), 1);
        craft->marked = 1;
        player1->marked = 1;
    }
}

TEST_F(DeduRodiTest, TheFloorClampsTheCraftAfterTheDronesWerePlaced) {
    CLiveInstance* craft = ReadyCraft();
    Global(global::teslaDrone12) = 1;
    Slot(craft, slot::vida) = -150;  // a wreck is not held on screen
    // The craft starts well under the floor at 605. The drone ends near 700 + 100 * sin(4°) = 707;
    // had the clamp come first, it would be near 612.
    craft->y = 700;
    Step2(craft);
    EXPECT_EQ(craft->y, 605);
    CLiveInstance* drone = Find(Slot(craft, slot::drone1).Real());
    EXPECT_NEAR(drone->y, 700 + 100 * std::sin(4 * M_PI / 180), 1e-3) << "around the old y";
}

TEST_F(DeduRodiTest, CavernRockPushesTheCraftAwayAndHurtsIt) {
    struct Case {
        const char* level;
        std::map<double, double> tiles;  // by the y asked for
        double vspeed, life, sparks;
    };
    const double below = 320 + 44, above = 320 - 44;
    // The rock is looked for 44 pixels below and above the craft. Rock below throws it up at 4,
    // rock above throws it down, and with both the one below wins and the damage of 2 is taken
    // once. The row for "mar" has rock in place but is not a cavern, so nothing happens.
    const Case cases[] = {
        {"cavernas", {{below, 7}}, -4, 143, 1},
        {"cavernas", {{above, 7}}, 4, 143, 1},
        {"cavernas", {{below, 7}, {above, 8}}, -4, 143, 1},
        {"cavernas", {}, 0, 145, 0},
        {"mar", {{below, 7}}, 0, 145, 0},
    };
    for (const Case& c : cases) {
        CLiveInstance* craft = ReadyCraft(c.level, 300, 320);
        tilesBelowOrAbove = c.tiles;
        Step2(craft);
        EXPECT_NEAR(Var(craft, var::vspeed), c.vspeed, 1e-4) << c.level << c.tiles.size();
        EXPECT_NEAR(Slot(craft, slot::vida).Real(), c.life, 1e-9);
        EXPECT_EQ(BurstsOf(slot::chispa2).size(), c.sparks);
        if (c.sparks > 0) {
            EXPECT_EQ(BurstsOf(slot::chispa2)[0].numbers.at(4), 4);
            EXPECT_EQ(Slot(craft, slot::tocado).Real(), 1);
            // Alarm 3 is the event that clears the hit tint, here 10 steps after the touch.
            EXPECT_EQ(craft->alarm[3], 10);
        }
        craft->marked = 1;
        player1->marked = 1;
    }
}

TEST_F(DeduRodiTest, TheCraftFollowsPlayerOnesParallaxOnlyWhilePlayerOneLives) {
    struct Case {
        double player1Life;
        double y;
    };
    // Player 1 moves down by 10 and player 2's craft shifts by 0.4 of that the other way, to 316.
    // At exactly -90 player 1 already counts as lost and the craft stays at 320.
    for (const Case c : {Case{100, 320 - 0.4 * 10}, Case{-90, 320}}) {
        CLiveInstance* craft = ReadyCraft("city", 300, 320);
        Slot(player1, slot::vida) = c.player1Life;
        player1->y += 10;
        Step2(craft);
        EXPECT_NEAR(craft->y, c.y, 1e-4) << c.player1Life;
        EXPECT_EQ(BurstsOf(slot::plasmaLily).size(), 1u) << "the exhaust, always";
        craft->marked = 1;
        player1->marked = 1;
    }
}

// --- Weapons ---

TEST_F(DeduRodiTest, FireHeldShootsEverySixthStepFromTheGunMuzzleAndAnimatesTheGun) {
    CLiveInstance* craft = ReadyCraft("city", 300, 320);
    heldKeys = {kFire2};
    std::vector<int> shotSteps;
    std::vector<double> gunFrames;
    for (int step = 1; step <= 13; ++step) {
        // Cleared per step, so that an activation can be tied to the step that caused it.
        g_StandIns.calls.clear();
        Step2(craft);
        gunFrames.push_back(Slot(craft, slot::contaDis).Real());
        if (!Activated().empty()) shotSteps.push_back(step);
        // The Draw lowers the fire flag, as it would in the game between two steps.
        Draw(craft);
    }
    EXPECT_EQ(shotSteps, (std::vector<int>{1, 7, 13}));
    // The gun's counter climbs by 0.5 up to 3 and then restarts at 0, a cycle of seven steps. The
    // shots come every six, so the two counters run independently.
    EXPECT_EQ(gunFrames, (std::vector<double>{0.5, 1, 1.5, 2, 2.5, 3, 0, 0.5, 1, 1.5, 2, 2.5, 3}));
    CLiveInstance* shot = PoolEntry(craft, slot::disparos, 0);
    EXPECT_EQ(shot->x, 300 + 53);
    EXPECT_EQ(shot->y, 320 + 12);
    EXPECT_NEAR(Var(shot, var::speed), 35, 1e-4);
    // The direction may be stored as, say, 359.5. std::remainder folds that to -0.5, so the spread
    // of one degree either way can be compared around 0.
    EXPECT_LE(std::abs(std::remainder(Var(shot, var::direction), 360)), 1.0001);
    // Three shots took cells 0, 1 and 2, so the ring's next cell is 3.
    EXPECT_EQ(Slot(craft, slot::contaTabDis).Real(), 3);
    heldKeys = {};
    Step2(craft);
    EXPECT_EQ(Slot(craft, slot::contaDis).Real(), 0) << "released: the gun rests";
    EXPECT_EQ(Slot(craft, slot::contaDisparo).Real(), 1) << "the cadence counter keeps its count";
}

TEST_F(DeduRodiTest, TheLevelsAfterTheBurstChooseSuperShotsSideShotsAndTheSound) {
    struct Case {
        double superLevel, tripleLevel;
        size_t shots;
        double super;
        double sound;
    };
    // Both levels lose 0.5 before they are looked at, and what is left must be above 0. A super
    // level of 0.5 thus falls to 0 and fires a plain shot, while 1 leaves 0.5 and fires a super
    // one. The loss is taken even from 0, so a level can end at -0.5.
    const Case cases[] = {
        {0, 0, 1, 0, sound::platgun_SFX},    {0.5, 0, 1, 0, sound::platgun_SFX},  {1, 0, 1, 1, sound::platgun2_SFX},
        {0, 0.4, 1, 0, sound::platgun_SFX},  {0, 999, 3, 0, sound::platgun3_SFX}, {999, 999, 3, 1, sound::platgun4_SFX},
    };
    for (const Case& c : cases) {
        Global(global::superDisparo2) = c.superLevel;
        Global(global::triShoot2) = c.tripleLevel;
        CLiveInstance* craft = ReadyCraft("city", 300, 320);
        heldKeys = {kFire2};
        Step2(craft);
        const std::vector<double> taken = Activated();
        ASSERT_EQ(taken.size(), c.shots) << c.superLevel << " " << c.tripleLevel;
        for (double id : taken) EXPECT_EQ(Slot(Find(id), slot::super).Real(), c.super);
        EXPECT_NEAR(Global(global::superDisparo2).Real(), c.superLevel - 0.5, 1e-9);
        EXPECT_NEAR(Global(global::triShoot2).Real(), c.tripleLevel - 0.5, 1e-9);
        EXPECT_EQ(SoundsStarted(), (std::vector<double>{c.sound}));
        if (c.shots == 3) {
            // The middle shot has its own random spread, so the side shots are measured from its
            // real direction and not from 0.
            const double aim = Var(Find(taken[0]), var::direction);
            EXPECT_EQ(Find(taken[1])->x, 300 + 53 + 3);
            EXPECT_NEAR(std::remainder(Var(Find(taken[1]), var::direction) - (aim + 40), 360), 0, 1e-3);
            EXPECT_NEAR(std::remainder(Var(Find(taken[1]), var::image_angle) - (aim + 45), 360), 0, 1e-3);
            EXPECT_NEAR(std::remainder(Var(Find(taken[2]), var::direction) - (aim - 40), 360), 0, 1e-3);
        }
        craft->marked = 1;
        player1->marked = 1;
    }
}

TEST_F(DeduRodiTest, ARocketLeavesTheLauncherOnEvery101stFiringStep) {
    Global(global::cobete2) = 2;
    CLiveInstance* craft = ReadyCraft("city", 300, 320);
    heldKeys = {kFire2};
    std::vector<int> launches;
    // 202 steps of held fire cover two full counts of 101, enough to use up the two rockets.
    for (int step = 1; step <= 202; ++step) {
        const size_t before = InstancesOf(object::Cobete).size();
        // The Draw after each Step clears the fire flag, so that every step counts as one new
        // firing step.
        Frame2(craft);
        if (InstancesOf(object::Cobete).size() > before) launches.push_back(step);
    }
    EXPECT_EQ(launches, (std::vector<int>{101, 202}));
    EXPECT_EQ(Global(global::cobete2).Real(), 0);
    EXPECT_EQ(InstancesOf(object::Cobete)[0]->x, 300);
    EXPECT_EQ(InstancesOf(object::Cobete)[0]->y, 320 + 23);
}

TEST_F(DeduRodiTest, TheTeslaRayStrikesTheNearestTargetOnlyInsideTheView) {
    struct Case {
        float targetX, targetY;
        double charge;
        bool strikes;
    };
    // Targets on the view's left or top edge, at x 0 or y 0, do not count as inside, nor does one
    // at 1200, past the right edge. The last row has a good target but no charge.
    const Case cases[] = {
        {600, 300, 5, true}, {0, 300, 5, false}, {600, 0, 5, false}, {1200, 300, 5, false}, {600, 300, 0, false},
    };
    for (const Case& c : cases) {
        Global(global::teslaRay2) = c.charge;
        CLiveInstance* craft = ReadyCraft("city", 300, 320);
        CLiveInstance* target = Made(c.targetX, c.targetY, object::Objetivos);
        Slot(target, slot::vida) = 10;
        // The fixture hands this id to the craft as the nearest target, whatever the distance, so
        // that the test alone decides what the ray finds.
        nearestTarget = target->id;
        heldKeys = {kFire2};
        Step2(craft);
        // A strike takes 4 from the target, 10 - 4 = 6, and costs one unit of charge. A ray held
        // back costs nothing.
        EXPECT_EQ(Slot(target, slot::vida).Real(), c.strikes ? 6 : 10) << c.targetX << " " << c.targetY;
        EXPECT_EQ(Global(global::teslaRay2).Real(), c.strikes ? c.charge - 1 : c.charge);
        EXPECT_EQ(Slot(craft, slot::objetivoX).Real(), c.strikes ? c.targetX : -1);
        // A charged ray that finds no target puts its alpha to 0, so the Draw has no bolt to show.
        // The alpha is not checked when there is no charge.
        if (c.charge > 0) { EXPECT_EQ(Slot(craft, slot::rayoAlfa).Real(), c.strikes ? 1 : 0); }
        EXPECT_EQ(SoundsStarted().size(), c.strikes ? 2u : 1u) << "and the gun";
        EXPECT_EQ(Slot(craft, slot::contaRayo).Real(), 1);
        target->marked = 1;
        craft->marked = 1;
        player1->marked = 1;
    }
}

TEST_F(DeduRodiTest, EachOwnedDroneBurnsTheFirstEnemyOnItsRowAndOrbitsTheCraft) {
    Global(global::teslaDrone22) = 1;
    CLiveInstance* craft = ReadyCraft("city", 300, 320);
    CLiveInstance* drone2 = Find(Slot(craft, slot::drone2).Real());
    drone2->SetPosition(350, 320);
    CLiveInstance* enemy = Made(400, 320, object::Enemigo);
    Slot(enemy, slot::vida) = 1;
    // Enemies are answered by the x that is asked for. The scan goes 350, 375, 400 and must stop
    // there; the one at 425 names no real instance and would be reached if it went on.
    enemyAt = {{400, enemy->id}, {425, enemy->id + 1000}};
    heldKeys = {kFire2};
    Step2(craft);
    EXPECT_EQ(Slot(craft, slot::objetivoDrone2).Real(), 400) << "scanned in steps of 25 from the drone";
    EXPECT_NEAR(Slot(enemy, slot::vida).Real(), 0.9, 1e-9);
    EXPECT_EQ(Slot(craft, slot::objetivoDrone1).Real(), -1) << "drone 1 not owned";
    EXPECT_EQ(BurstsOf(slot::plasmaDrone).size(), 1u);
    EXPECT_EQ(SoundsStarted().front(), sound::drone_SFX);
    // The orbit turns by 4 degrees per step, with drone 2 half a turn from drone 1. The scan above
    // began at the drone's old place, 350, so firing comes before the orbit moves the drone.
    EXPECT_EQ(Slot(craft, slot::spin).Real(), -4);
    EXPECT_NEAR(drone2->x, 300 + 100 * std::cos((-4 + 180) * M_PI / 180), 1e-3);
    EXPECT_NEAR(drone2->y, 320 - 100 * std::sin((-4 + 180) * M_PI / 180), 1e-3);
    enemyAt.clear();
    Step2(craft);
    EXPECT_EQ(Slot(craft, slot::objetivoDrone2).Real(), 1080 + 100) << "nothing hit: beyond the view";
}

// Drone 1 has 0.5 life left, which the Step takes as spent. Its level and the craft's own flag go
// to 0, its life is refilled to 300 and it is parked. Drone 2 must keep its level through all
// this.
TEST_F(DeduRodiTest, ASpentDroneLeavesAWreckAndIsParkedReadyForTheNextPickup) {
    Global(global::teslaDrone12) = 1;
    Global(global::teslaDrone22) = 1;
    CLiveInstance* craft = ReadyCraft();
    Slot(craft, slot::teslaDrone1) = 1;
    CLiveInstance* drone1 = Find(Slot(craft, slot::drone1).Real());
    Slot(drone1, slot::vida) = 0.5;
    Step2(craft);
    EXPECT_EQ(Global(global::teslaDrone12).Real(), 0);
    EXPECT_EQ(Slot(craft, slot::teslaDrone1).Real(), 0);
    EXPECT_EQ(Global(global::teslaDrone22).Real(), 1);
    EXPECT_EQ(Slot(drone1, slot::vida).Real(), 300);
    EXPECT_EQ(drone1->x, -1000);
    ASSERT_EQ(InstancesOf(object::TeslaDroneDead).size(), 1u);
    // The wreck appears on the orbit, at about x 399.8 after the first turn of 4 degrees. So the
    // drone is placed first, leaves its wreck there, and is parked last.
    EXPECT_NEAR(InstancesOf(object::TeslaDroneDead)[0]->x, 300 + 100 * std::cos(-4 * M_PI / 180), 1e-3);
    EXPECT_EQ(CallsWith("instance_deactivate_object", drone1->id).size(), 1u);
}

TEST_F(DeduRodiTest, TheBombButtonStartsADropAndLaysMinesBehindTheCraft) {
    Global(global::minas2) = 2;
    Global(global::sbombas2) = 1;
    CLiveInstance* craft = ReadyCraft("city", 300, 320);
    heldKeys = {kBomb2};
    std::vector<int> mineSteps, bombSteps;
    // Holding the button for 160 steps covers two drops, at 30 and 30 + 76 = 106; a third would
    // come at 182. The two mines are gone by step 10, after which the drops go on without any.
    for (int step = 1; step <= 160; ++step) {
        const size_t mines = InstancesOf(object::AirMine).size();
        // The activations are cleared each step, so a bomb is counted just in the step that takes
        // it from the ring.
        g_StandIns.calls.clear();
        Step2(craft);
        if (InstancesOf(object::AirMine).size() > mines) mineSteps.push_back(step);
        if (!Activated().empty()) bombSteps.push_back(step);
    }
    EXPECT_EQ(mineSteps, (std::vector<int>{5, 10}));
    EXPECT_EQ(Global(global::minas2).Real(), 0);
    EXPECT_EQ(bombSteps, (std::vector<int>{30, 106})) << "a drop every 76 steps";
    CLiveInstance* mine = InstancesOf(object::AirMine)[0];
    // Mines and bombs start 10 pixels behind the craft, 300 - 10. A mine's speed is random between
    // 3 and 8, while a bomb leaves at 8.
    EXPECT_EQ(mine->x, 290);
    EXPECT_EQ(mine->y, 320);
    EXPECT_GE(Var(mine, var::hspeed), 3);
    EXPECT_LE(Var(mine, var::hspeed), 8);
    CLiveInstance* first = PoolEntry(craft, slot::bombas, 0);
    EXPECT_EQ(first->x, 290);
    EXPECT_EQ(first->y, 320);
    EXPECT_NEAR(Var(first, var::hspeed), 8, 1e-4);
    EXPECT_EQ(Slot(first, slot::tipo).Real(), 1) << "the last super bomb spent: 0 after the decrement";
    EXPECT_EQ(Global(global::sbombas2).Real(), -1) << "spent even when gone";
    EXPECT_EQ(Slot(craft, slot::contaTabBom).Real(), 2);
}

TEST_F(DeduRodiTest, TheVortexSitsBesideTheTeslaGunUntilItIsUsedUp) {
    Global(global::vortex2) = 1;
    CLiveInstance* craft = ReadyCraft("city", 300, 320);
    CLiveInstance* vortex = Find(Slot(craft, slot::teslaVortex).Real());
    Slot(vortex, slot::vida) = 5;
    Step2(craft);
    // The tesla muzzle lies 45 right of and 35 below the craft, and the vortex hangs 5 further
    // right: (350, 355).
    EXPECT_EQ(vortex->x, 300 + 45 + 5);
    EXPECT_EQ(vortex->y, 320 + 35);
    // With less than one unit of life the vortex is spent: it is parked and its life goes back to
    // 1000, ready for another pickup.
    Slot(vortex, slot::vida) = 0.5;
    Step2(craft);
    EXPECT_EQ(Global(global::vortex2).Real(), 0);
    EXPECT_EQ(vortex->x, -1000);
    EXPECT_EQ(Slot(vortex, slot::vida).Real(), 1000);
    EXPECT_EQ(CallsWith("instance_deactivate_object", vortex->id).size(), 1u);
}

// --- Damage and death ---

TEST_F(DeduRodiTest, ADamagedCraftSmokesInPlayerOnesFrontSystem) {
    struct Case {
        double life;
        int least, most;  // bursts in 100 steps
    };
    // Down to -10 there is no smoke. Below that it comes at random, and below -50 in every step.
    // The range of 5 to 40 bursts is wide so that chance does not fail the test.
    const Case cases[] = {{-10, 0, 0}, {-10.5, 5, 40}, {-50, 5, 40}, {-50.5, 100, 100}, {-89, 100, 100}};
    for (const Case& c : cases) {
        CLiveInstance* craft = ReadyCraft();
        int bursts = 0;
        for (int step = 0; step < 100; ++step) {
            // The life is written again before each Step, so that all 100 steps run at the same
            // damage.
            Slot(craft, slot::vida) = c.life;
            g_StandIns.calls.clear();
            Step2(craft);
            for (const StandInCall& call : CallsWith("part_particles_create", Slot(player1, slot::ParticulasSobre).Real())) {
                // The exhaust goes into the same front system in each step. It is told apart by
                // its particle type, or it would be counted as smoke.
                if (call.numbers.at(3) != Slot(player1, slot::plasmaLily).Real()) ++bursts;
            }
        }
        EXPECT_GE(bursts, c.least) << c.life;
        EXPECT_LE(bursts, c.most) << c.life;
        craft->marked = 1;
        player1->marked = 1;
    }
}

TEST_F(DeduRodiTest, TheFirstDyingStepLosesEveryWeaponAndTheWreckDriftsBack) {
    struct Case {
        double life;
        bool loses;
    };
    // At -90 and -95 the craft is just dying: it loses its weapons, raises muerte2P and drops to
    // -150. A life of -155 is already past that mark, so the death is not reported again and the
    // rocket and drone levels stay, while the life comes back up to -150.
    for (const Case c : {Case{-90, true}, Case{-95, true}, Case{-155, false}}) {
        for (int32_t level : {global::superDisparo2, global::triShoot2, global::minas2, global::vortex2, global::cobete2,
                              global::sbombas2, global::teslaRay2, global::teslaDrone12, global::teslaDrone22}) {
            Global(level) = 1;
        }
        Global(global::muerte2P) = 0;
        CLiveInstance* craft = ReadyCraft();
        Slot(craft, slot::contaDis) = 2;
        Slot(craft, slot::vida) = c.life;
        // Fire and right are held to show that a dying craft obeys neither: it shoots nothing and
        // its speed goes backwards.
        heldKeys = {kFire2, kRight2};
        SetVar(craft, var::hspeed, 0);
        Step2(craft);
        EXPECT_EQ(Slot(craft, slot::vida).Real(), -150) << c.life;
        EXPECT_EQ(Global(global::muerte2P).Real(), c.loses ? 1 : 0) << c.life;
        EXPECT_EQ(Global(global::cobete2).Real(), c.loses ? 0 : 1) << c.life;
        EXPECT_EQ(Global(global::teslaDrone22).Real(), c.loses ? 0 : 1) << c.life;
        EXPECT_EQ(Global(global::vortex2).Real(), 0) << "held vortex parked either way";
        EXPECT_TRUE(Activated().empty()) << "a dying craft fires nothing";
        EXPECT_NEAR(Var(craft, var::hspeed), -0.25, 1e-4) << "friction, then the wreck's slowing";
        EXPECT_EQ(Find(Slot(craft, slot::teslaVortex).Real())->x, c.loses ? -1000 : -5000);
        craft->marked = 1;
        player1->marked = 1;
    }
}

TEST_F(DeduRodiTest, TheWreckIsNotHeldOnScreenAndKeepsDrifting) {
    CLiveInstance* craft = ReadyCraft("city", 300, 320);
    Slot(craft, slot::vida) = -150;
    // The speed is -0.25 after the first step and reaches -4 at step 76. That covers about 161.5
    // pixels, and the last 24 steps add 96, so the wreck ends near x 42.5, left of the 80 that
    // would hold a living craft.
    for (int step = 0; step < 100; ++step) {
        Step2(craft);
        craft->x += static_cast<float>(Var(craft, var::hspeed));
    }
    EXPECT_NEAR(Var(craft, var::hspeed), -4, 1e-3) << "0.05 more per step (0.25 less the friction) down to -4";
    EXPECT_LT(craft->x, ViewX() + 80) << "past where the view's left edge would hold it";
    EXPECT_EQ(Slot(craft, slot::vida).Real(), -150);
    EXPECT_FALSE(craft->marked) << "never removed";
}

// A two-player game goes on while one craft flies and ends when both are lost.
TEST_F(DeduRodiTest, TheGameEndsOnlyWhenBothCraftsAreLost) {
    // Player 1 is lost first and its timer must stay off while player 2 flies. In the second round
    // player 2's Step runs before player 1's, so that its death is settled by the time player 1
    // looks. The timer is then set to 180 steps.
    CLiveInstance* craft = ReadyCraft();
    Slot(player1, slot::vida) = -100;
    Step(player1);
    EXPECT_EQ(player1->alarm[2], -1) << "player 2 plays on";
    Slot(craft, slot::vida) = -100;
    Step2(craft);
    Step(player1);
    EXPECT_EQ(player1->alarm[2], 180) << "the game-over timer runs";
    EXPECT_EQ(Global(global::continua1P).Real(), 0);
}

// --- Drawing ---

TEST_F(DeduRodiTest, TheDrawWritesTheMuzzlesAndDrawsBodyAndGunsInTheHitTint) {
    struct Case {
        double tocado, teslaRay, vortex, rockets, gunCount;
        std::vector<double> sprites;
        double colour, gunFrame;
    };
    const double body = 0;  // filled below with the craft's own sprite
    // The tesla gun shows with any charge or a vortex of exactly 1, the launcher with any positive
    // rocket level, and the main gun always. The gun's frame is its counter without the fraction:
    // 2.5 gives 2. The spark in the last row belongs to the ray, whose alpha is still above 0.
    const Case cases[] = {
        {0, 0, 0, 0, 0, {body, sprite::lilyGun_SPR}, c_white, 0},
        {1, 0, 1, 0, 2.5, {body, sprite::liliyTesla_SPR, sprite::lilyGun_SPR}, kHitTint, 2},
        {0, 0, 2, 3, 3, {body, sprite::lilyRocket_SPR, sprite::lilyGun_SPR}, c_white, 3},
        {1, 0.5, 0, 0.5, 1.5, {body, sprite::liliyTesla_SPR, sprite::lilyRocket_SPR, sprite::lilyGun_SPR, sprite::electro_SPR},
         kHitTint, 1},
    };
    for (const Case& c : cases) {
        CLiveInstance* craft = ReadyCraft("city", 300, 320);
        Global(global::teslaRay2) = c.teslaRay;
        Global(global::vortex2) = c.vortex;
        Global(global::cobete2) = c.rockets;
        Slot(craft, slot::tocado) = c.tocado;
        Slot(craft, slot::contaDis) = c.gunCount;
        // ReadyCraft's own Draw stored the muzzles for x 300. Moving the craft shows that this
        // Draw writes them anew: 310 + 45 = 355 for the tesla gun and 310 + 53 = 363 for the main
        // gun.
        craft->x = 310;
        g_StandIns.calls.clear();
        Draw(craft);
        EXPECT_EQ(Slot(craft, slot::origenTeslaX).Real(), 355);
        EXPECT_EQ(Slot(craft, slot::origenTeslaY).Real(), 355);
        EXPECT_EQ(Slot(craft, slot::origenDisX).Real(), 363);
        EXPECT_EQ(Slot(craft, slot::origenRocketY).Real(), 343);
        std::vector<double> sprites;
        for (const StandInCall& call : g_StandIns.Named("draw_sprite_ext")) sprites.push_back(call.numbers.at(0));
        std::vector<double> expected = c.sprites;
        // The body's sprite is known just once the craft exists, so the placeholder 0 at the front
        // of the list is replaced here.
        expected[0] = Var(craft, var::sprite_index);
        EXPECT_EQ(sprites, expected) << c.tocado << c.teslaRay << c.vortex << c.rockets;
        for (const StandInCall& call : g_StandIns.Named("draw_sprite_ext")) {
            if (call.numbers[0] == sprite::electro_SPR) continue;
            EXPECT_EQ(call.numbers.at(7), c.colour) << call.numbers[0];
            if (call.numbers[0] != expected[0]) { EXPECT_EQ(call.numbers.at(6), 0); }
        }
        const std::vector<StandInCall> gun = SpriteDraws(sprite::lilyGun_SPR);
        EXPECT_EQ(gun.at(0).numbers, (std::vector<double>{sprite::lilyGun_SPR, c.gunFrame, 363, 332, 1, 1, 0, c.colour, 1}));
        craft->marked = 1;
        player1->marked = 1;
    }
}

TEST_F(DeduRodiTest, AFlameAndTheDyingBlastAreDrawnUntintedNearTheCraft) {
    CLiveInstance* craft = ReadyCraft("city", 300, 320);
    Slot(craft, slot::tocado) = 1;
    Slot(craft, slot::enllamas) = 1;
    Slot(craft, slot::vida) = -90.5;
    Draw(craft);
    std::vector<double> sprites;
    for (const StandInCall& call : g_StandIns.Named("draw_sprite_ext")) sprites.push_back(call.numbers.at(0));
    // In order: the body, the main gun, the flame and the blast.
    ASSERT_EQ(sprites.size(), 4u);
    EXPECT_EQ(sprites[2], sprite::llama_SPR);
    EXPECT_EQ(sprites[3], sprite::explo_SPR);
    const std::vector<double> flame = SpriteDraws(sprite::llama_SPR)[0].numbers;
    EXPECT_LE(std::abs(flame[2] - 300), 20);
    EXPECT_LE(std::abs(flame[3] - 320), 20);
    EXPECT_EQ((std::vector<double>{flame[4], flame[5], flame[7], flame[8]}), (std::vector<double>{3, 3, c_white, 0.75}));
    EXPECT_EQ(Slot(craft, slot::enllamas).Real(), 0) << "the flag is consumed";
    g_StandIns.calls.clear();
    // Exactly -90 is the edge at which no blast shows. The flame is missing too, because the first
    // Draw used up its flag.
    Slot(craft, slot::vida) = -90;
    Draw(craft);
    EXPECT_TRUE(SpriteDraws(sprite::explo_SPR).empty()) << "exactly -90: no blast";
    EXPECT_TRUE(SpriteDraws(sprite::llama_SPR).empty());
}

TEST_F(DeduRodiTest, DroneRaysShowOnlyOnFiringFramesAndTheFlagIsCleared) {
    struct Case {
        double fire, drone1, drone2;
        size_t lines;
    };
    // A beam is two lines, so two drones give four. Both the fire flag and the drone's own level
    // are needed.
    const Case cases[] = {{1, 1, 1, 4}, {1, 0, 1, 2}, {1, 0, 0, 0}, {0, 1, 1, 0}};
    for (const Case& c : cases) {
        CLiveInstance* craft = ReadyCraft("city", 300, 320);
        Global(global::teslaDrone12) = c.drone1;
        Global(global::teslaDrone22) = c.drone2;
        Find(Slot(craft, slot::drone2).Real())->SetPosition(250, 400);
        // A miss is stored as 1080 + 100, so 1179 is the last whole number that still counts as a
        // hit and makes a spark.
        Slot(craft, slot::objetivoDrone2) = 1080 + 99;
        Slot(craft, slot::disparando) = c.fire;
        g_StandIns.calls.clear();
        Draw(craft);
        const std::vector<StandInCall> lines = g_StandIns.Named("draw_line_width");
        EXPECT_EQ(lines.size(), c.lines) << c.fire << c.drone1 << c.drone2;
        EXPECT_EQ(Slot(craft, slot::disparando).Real(), 0);
        if (c.lines == 2) {
            EXPECT_EQ(lines[0].numbers, (std::vector<double>{250, 400, 1179, 400, 6}));
            EXPECT_EQ(BurstsOf(slot::chispazo).size(), 1u) << "99 beyond the edge: a hit";
        }
        craft->marked = 1;
        player1->marked = 1;
    }
}

TEST_F(DeduRodiTest, TheLightningIsBuiltTowardsTheTargetAndFadesOverTenFramesDriftingRight) {
    struct Case {
        double dx;
        int rows;
    };
    // The number of points is the distance over 10, rounded up: 5 gives 1, 20 gives 2, 25 gives 3
    // and 100 gives 10.
    for (const Case c : {Case{5, 1}, Case{20, 2}, Case{25, 3}, Case{100, 10}}) {
        Global(global::teslaRay2) = 5;
        CLiveInstance* craft = ReadyCraft("city", 300, 320);
        const double fromX = 345, fromY = 355;
        Slot(craft, slot::objetivoX) = fromX + c.dx;
        Slot(craft, slot::objetivoY) = fromY;
        // ReadyCraft has already run one Draw with this charge, so the alpha is put back to full,
        // the value a fresh strike would leave.
        Slot(craft, slot::rayoAlfa) = 1;
        g_StandIns.calls.clear();
        Draw(craft);
        const Unit me(craft, craft);
        for (int32_t strand : {slot::rayoTabla1, slot::rayoTabla2, slot::rayoTabla3}) {
            ASSERT_EQ(me.Call(fn::array_height_2d, me[strand]).Int(), c.rows) << c.dx;
            EXPECT_EQ(me[strand].At(c.rows - 1, 0).Real(), fromX + c.dx + 6) << "the target, drifted";
            EXPECT_EQ(me[strand].At(0, 1).Real(), c.rows == 1 ? fromY : fromY);
        }
        // One point fewer in segments and six strokes for each, so the four cases give 0, 6, 12
        // and 54 lines.
        EXPECT_EQ(g_StandIns.Named("draw_line_width").size(), static_cast<size_t>(6 * (c.rows - 1)));
        EXPECT_EQ(BurstsOf(slot::plasmaDrone).size(), 3u);
        ASSERT_EQ(BurstsOf(slot::chispa).size(), 1u);
        EXPECT_EQ(BurstsOf(slot::chispa)[0].numbers.at(4), 12);
        EXPECT_EQ(SpriteDraws(sprite::electro_SPR).size(), 1u);
        craft->marked = 1;
        player1->marked = 1;
    }
    // Fired once: drawn on ten frames, then no more.
    Global(global::teslaRay2) = 5;
    CLiveInstance* craft = ReadyCraft("city", 300, 320);
    Slot(craft, slot::objetivoX) = 445;
    Slot(craft, slot::objetivoY) = 355;
    Slot(craft, slot::rayoAlfa) = 1;  // as the step sets it when the ray fires
    int drawn = 0;
    std::vector<double> alphas;
    for (int frame = 0; frame < 14; ++frame) {
        g_StandIns.calls.clear();
        Draw(craft);
        // Clearing the target after the first frame stops the bolts from being rebuilt, so the
        // later frames show the stored ones fading and drifting.
        Slot(craft, slot::objetivoX) = -1;
        if (!SpriteDraws(sprite::electro_SPR).empty()) {
            ++drawn;
            alphas.push_back(g_StandIns.Named("draw_set_alpha").at(0).numbers.at(0));
        }
    }
    // The alpha goes from 1 down to 0.1 in steps of 0.1, which makes ten frames. The loop runs 14
    // so that a frame too many would be seen.
    EXPECT_EQ(drawn, 10);
    EXPECT_NEAR(alphas.front(), 1, 1e-9);
    EXPECT_NEAR(alphas.back(), 0.1, 1e-9);
    // Ten drawn frames at 6 pixels each add 60 to the muzzle's 345. The four frames after them
    // must not move the bolt.
    EXPECT_EQ(Slot(craft, slot::rayoTabla1).At(0, 0).Real(), 345 + 60) << "six pixels per drawn frame";
}

}  // namespace
