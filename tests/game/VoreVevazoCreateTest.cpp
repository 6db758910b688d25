// Player 1's craft coming into a level: what its Create event makes (pools,
// fade and music, second craft, weapon icons, shield and drones, touch layout,
// particle systems and types) and the state it starts in; then its small
// events: the level set-up of alarm 1, the game over of alarm 2, the end of
// the hit flash, the rig in End Step, and the freeing of the particle systems.
#include "VoreVevazoFixture.h"

#include <algorithm>

namespace {

using namespace fwl;
using namespace craft_test;

// Gives the ids in the order of the instances, as doubles so that they compare directly with the
// logged call arguments.
std::vector<double> Ids(const std::vector<CLiveInstance*>& instances) {
    std::vector<double> ids;
    for (const CLiveInstance* instance : instances) ids.push_back(instance->id);
    return ids;
}

// Runs Create directly and checks the three pools through one table of slots: the array of ids,
// the index of the next entry to use and the last valid index.
TEST_F(VoreVevazoTest, PoolsAreCreatedParkedAndOnlyShotsBombsShieldAndDronesAreDeactivated) {
    CLiveInstance* craft = Spawn(160, 320, object::VoreVevazo);
    fwl_Object_VoreVevazo_Create_0(craft, craft);
    struct Pool {
        int32_t object, table, next, last;
        size_t count;
    };
    for (const Pool& pool : {Pool{object::Disparo, slot::disparos, slot::contaTabDis, slot::maxDisparos, 30},
                             Pool{object::Bomba, slot::bombas, slot::contaTabBom, slot::maxBombas, 6},
                             Pool{object::Humo, slot::humos, slot::contaTabHum, slot::maxHumo, 7}}) {
        const std::vector<CLiveInstance*> made = InstancesOf(pool.object);
        ASSERT_EQ(made.size(), pool.count) << pool.object;
        // The slot holds the highest index, not the size: 29 for the shots, 5 for the bombs and 6
        // for the puffs.
        EXPECT_EQ(Slot(craft, pool.last).Real(), static_cast<double>(pool.count - 1));
        EXPECT_EQ(Slot(craft, pool.next).Real(), 0);
        // The table is filled from its last index down: the first instance made sits there.
        for (size_t i = 0; i < pool.count; ++i) {
            // For the six bombs, entry 0 holds the sixth one made and entry 5 the first.
            EXPECT_EQ(Slot(craft, pool.table).At(static_cast<int32_t>(i)).Real(), made[pool.count - 1 - i]->id);
            EXPECT_EQ(made[i]->x, -10000);
            EXPECT_EQ(made[i]->y, -10000);
        }
    }
    for (CLiveInstance* puff : InstancesOf(object::Humo)) EXPECT_FLOAT_EQ(Var(puff, var::image_speed), 0.2);

    // Builds the full list of ids that must have been deactivated, 30 + 6 + 1 + 2 = 39. Both lists
    // are sorted because the order of the calls does not matter; a missing, extra or repeated call
    // still makes them differ.
    std::vector<double> expected = Ids(InstancesOf(object::Disparo));
    for (double id : Ids(InstancesOf(object::Bomba))) expected.push_back(id);
    for (double id : Ids(InstancesOf(object::Vortex))) expected.push_back(id);
    for (double id : Ids(InstancesOf(object::TeslaDrone))) expected.push_back(id);
    std::vector<double> deactivated;
    for (const StandInCall& call : g_StandIns.Named("instance_deactivate_object")) deactivated.push_back(call.numbers[0]);
    std::sort(expected.begin(), expected.end());
    std::sort(deactivated.begin(), deactivated.end());
    EXPECT_EQ(deactivated, expected) << "30 shots, 6 bombs, the vortex and two drones; the puffs stay active";
}

TEST_F(VoreVevazoTest, CreateMakesTheLevelsSharedInstancesAndPublishesItselfFirst) {
    CLiveInstance* craft = Spawn(160, 320, object::VoreVevazo);
    fwl_Object_VoreVevazo_Create_0(craft, craft);
    // Other instances find the craft through this global.
    EXPECT_EQ(Global(global::JugadorId).Real(), craft->id);
    ASSERT_EQ(InstancesOf(object::ControlMusica).size(), 1u);
    const std::vector<CLiveInstance*> faders = InstancesOf(object::MaderFader);
    ASSERT_EQ(faders.size(), 1u);
    EXPECT_EQ(Slot(faders[0], slot::fade), "out") << "the level fades in from black";

    const std::vector<CLiveInstance*> player2 = InstancesOf(object::DeduRodi);
    ASSERT_EQ(player2.size(), 1u) << "made in every game; a one-player game's removes itself";
    EXPECT_EQ(Slot(craft, slot::deduRodi).Real(), player2[0]->id);
    // The second craft is placed 100 below the first: 320 + 100 = 420.
    EXPECT_EQ(player2[0]->x, 160);
    EXPECT_EQ(player2[0]->y, 420);
    ASSERT_EQ(InstancesOf(object::ShowControls).size(), 1u);
    // Ids grow in order of creation, so the larger id proves that the controls were made after the
    // second craft. The other way round they would have no id to read.
    EXPECT_GT(InstancesOf(object::ShowControls)[0]->id, player2[0]->id) << "the controls read the second craft's id";

    const std::vector<CLiveInstance*> shield = InstancesOf(object::Vortex);
    ASSERT_EQ(shield.size(), 1u);
    EXPECT_EQ(Slot(craft, slot::teslaVortex).Real(), shield[0]->id);
    // Shield and drones start far outside the room, and the craft keeps their ids in slots to
    // reach them later, also while they are deactivated.
    EXPECT_EQ(shield[0]->x, -5000);
    const std::vector<CLiveInstance*> drones = InstancesOf(object::TeslaDrone);
    ASSERT_EQ(drones.size(), 2u);
    EXPECT_EQ(Slot(craft, slot::drone1).Real(), drones[0]->id);
    EXPECT_EQ(Slot(craft, slot::drone2).Real(), drones[1]->id);
    EXPECT_EQ(drones[1]->x, -1000);
    EXPECT_TRUE(InstancesOf(object::PowerUps).empty()) << "no weapons carried, no icons";
}

TEST_F(VoreVevazoTest, TheCraftStartsWithItsOwnStateAndAlarmOneSet) {
    // Set before Create, which copies the value into the craft's own slot.
    Global(global::puntIni) = 666;
    CLiveInstance* craft = Spawn(160, 320, object::VoreVevazo);
    fwl_Object_VoreVevazo_Create_0(craft, craft);
    EXPECT_EQ(Slot(craft, slot::nombre), "VoreVevazo");
    EXPECT_EQ(Slot(craft, slot::vida).Real(), 145);
    EXPECT_EQ(Global(global::Velocidad).Real(), 6);
    EXPECT_EQ(Slot(craft, slot::velocidad).Real(), 6);
    EXPECT_EQ(Slot(craft, slot::puntIni).Real(), 666);
    EXPECT_EQ(Slot(craft, slot::tilesX).Real(), 15000);
    EXPECT_EQ(Slot(craft, slot::tilesY).Real(), 320);
    EXPECT_EQ(Slot(craft, slot::objetivoX).Real(), -1);
    EXPECT_EQ(Slot(craft, slot::objetivoDrone1).Real(), -1);
    EXPECT_EQ(Slot(craft, slot::rayoAlfa).Real(), 1);
    // The three tables must be arrays from the start, with 0 in their first entry.
    for (int32_t table : {slot::rayoTabla1, slot::rayoTabla2, slot::rayoTabla3}) {
        EXPECT_TRUE(Slot(craft, table).IsArray());
        EXPECT_EQ(Slot(craft, table).At(0).Real(), 0);
    }
    EXPECT_FLOAT_EQ(Var(craft, var::image_speed), 0.5);
    // Alarm 1 counts down from 1, so the level set-up runs right after creation rather than inside
    // Create. Until then fase is an empty text and the background bases are 0, as checked below.
    EXPECT_EQ(craft->alarm[1], 1);
    EXPECT_EQ(Slot(craft, slot::fase), "");
    for (int32_t layer = 0; layer < 5; ++layer) EXPECT_EQ(Slot(craft, slot::bkg_y).At(layer).Real(), 0);
    EXPECT_EQ(Slot(craft, slot::color).Real(), 16777215) << "the rig was reset last";

    // The x and y offsets of the rig's six parts from the craft, one row for each part. They fill
    // columns 0 and 1 of capa; the rig later writes room positions into columns 4 and 5.
    const double parts[6][2] = {{50, -20}, {3, -52}, {-6, -58}, {-60, -40}, {-9, 3}, {44, 10}};
    const Unit me(craft, craft);
    // The array functions are asked for the shape as well as the values: 6 rows and 7 columns, so
    // column 6 is the last one and has to exist with 0 in it.
    EXPECT_EQ(me.Call(fn::array_height_2d, me[slot::capa]).Real(), 6);
    for (int32_t row = 0; row < 6; ++row) {
        EXPECT_EQ(me.Call(fn::array_length_1d, Slot(craft, slot::capa)).Real(), 7);
        EXPECT_EQ(Slot(craft, slot::capa).At(row, 0).Real(), parts[row][0]) << row;
        EXPECT_EQ(Slot(craft, slot::capa).At(row, 1).Real(), parts[row][1]) << row;
        EXPECT_EQ(Slot(craft, slot::capa).At(row, 6).Real(), 0);
    }
    // One entry for each of the six animation frames, the second half repeating the first.
    const double pace[] = {8, 5, 4, 8, 5, 4};
    for (int32_t frame = 0; frame < 6; ++frame) EXPECT_EQ(Slot(craft, slot::animacion).At(frame).Real(), pace[frame]);

    const std::vector<StandInCall> shifts = g_StandIns.Named("tile_layer_shift");
    ASSERT_EQ(shifts.size(), 1u);
    // The arguments are depth, x and y: the tile layer at depth 1000000 is shifted by 142
    // downwards, once.
    EXPECT_EQ(shifts[0].numbers, (std::vector<double>{1000000, 0, 142}));
}

// An icon appears for any holding above 0, even 0.5, except for the shield, where 2 gives none.
// The two drones share kind 8 whether one or both are carried. The kinds are compared in the order
// of creation, which rises from 1 to 8.
TEST_F(VoreVevazoTest, WeaponIconsFollowTheHoldingsPlayerOneBrings) {
    struct Case {
        std::vector<std::pair<int32_t, double>> holdings;
        std::vector<double> kinds;
    };
    const Case cases[] = {
        {{}, {}},
        {{{global::superDisparo1, 3}, {global::sbombas1, 1}}, {1, 6}},
        {{{global::triShoot1, 0.5}}, {2}},  // an odd number of shots left a half
        {{{global::vortex1, 2}}, {}},       // the shield counts only at exactly 1
        {{{global::vortex1, 1}, {global::minas1, 4}}, {3, 4}},
        {{{global::cobete1, 2}, {global::teslaRay1, 9}}, {5, 7}},
        {{{global::teslaDrone11, 1}, {global::teslaDrone21, 1}}, {8}},  // one icon for both drones
        {{{global::teslaDrone21, 1}}, {8}},
    };
    for (const Case& c : cases) {
        // Walks the weapon globals as one unbroken range of indices, so superDisparo1 must stay
        // the first and teslaDrone21 the last of them. A weapon placed outside that range would
        // keep its level from the case before.
        for (int32_t weapon = global::superDisparo1; weapon <= global::teslaDrone21; ++weapon) Global(weapon) = 0;
        for (const auto& [weapon, level] : c.holdings) Global(weapon) = level;
        // Retires the icons of the case before; otherwise they would be counted together with the
        // new ones.
        for (CLiveInstance* icon : InstancesOf(object::PowerUps)) icon->marked = 1;
        // The holdings have to be in place by now, because the icons are made while the craft is
        // created.
        CLiveInstance* craft = MakeCraft();
        (void)craft;
        std::vector<double> kinds;
        for (CLiveInstance* icon : InstancesOf(object::PowerUps)) {
            kinds.push_back(Slot(icon, slot::tipo).Real());
            EXPECT_EQ(icon->x, 10000);
            EXPECT_EQ(icon->y, 30);
            EXPECT_EQ(Var(icon, var::mask_index), sprite::explo_SPR);
            EXPECT_EQ(Slot(icon, slot::inicial).Real(), -4);
        }
        EXPECT_EQ(kinds, c.kinds) << c.kinds.size();
    }
}

// The mirrored layout is 1080 minus the plain one, with the two ends of each zone swapped so that
// the lower limit stays first: the fire button's 1005..1075 becomes 5..75 and the home 120 becomes
// 960. The height of 630 is the same in both.
TEST_F(VoreVevazoTest, TheTouchLayoutMirrorsForAnySwitchValueButZero) {
    struct Case {
        double switchValue;
        std::array<double, 7> layout;  // joyIniX, joystick zone, bomb button, fire button
    };
    const Case cases[] = {
        {0, {120, 0, 350, 875, 965, 1005, 1075}},
        {1, {960, 730, 1080, 115, 205, 5, 75}},
        {-1, {960, 730, 1080, 115, 205, 5, 75}},
        {1e-12, {120, 0, 350, 875, 965, 1005, 1075}},  // 0 within the epsilon
    };
    for (const Case& c : cases) {
        Global(global::switchControles) = c.switchValue;
        CLiveInstance* craft = MakeCraft();
        // The order must match the seven numbers of the layout, since both are walked with the
        // same index.
        const int32_t slots[] = {slot::joyIniX,      slot::limiteJoy1,     slot::limiteJoy2,    slot::limiteBomba1,
                                 slot::limiteBomba2, slot::limiteDisparo1, slot::limiteDisparo2};
        for (size_t i = 0; i < 7; ++i) EXPECT_EQ(Slot(craft, slots[i]).Real(), c.layout[i]) << c.switchValue << " " << i;
        EXPECT_EQ(Slot(craft, slot::joyIniY).Real(), 630);
        // Knob and centre both start at the home, so the joystick is at rest before the first
        // touch.
        EXPECT_EQ(Slot(craft, slot::joyX).Real(), c.layout[0]);
        EXPECT_EQ(Slot(craft, slot::firstPressY).Real(), 630);
        EXPECT_EQ(Slot(craft, slot::distJoyMax).Real(), 75);
    }
}

TEST_F(VoreVevazoTest, TwoParticleSystemsAndTwentyOneTypesAreSetUp) {
    CLiveInstance* craft = Spawn(160, 320, object::VoreVevazo);
    fwl_Object_VoreVevazo_Create_0(craft, craft);
    EXPECT_EQ(Slot(craft, slot::ParticulasSobre).Real(), kFirstSystem);
    EXPECT_EQ(Slot(craft, slot::ParticulasBajo).Real(), kFirstSystem + 1);
    const std::vector<StandInCall> depths = g_StandIns.Named("part_system_depth");
    // A lower depth is drawn nearer to the viewer in GameMaker, so the system at -1000 appears in
    // front of the craft and the one at 1000 behind it.
    ASSERT_EQ(depths.size(), 2u);
    EXPECT_EQ(depths[0].numbers, (std::vector<double>{kFirstSystem, -1000}));
    EXPECT_EQ(depths[1].numbers, (std::vector<double>{kFirstSystem + 1, 1000}));
    EXPECT_EQ(g_StandIns.Named("part_type_create").size(), 21u);

    // Listed in the order of creation: the loop below expects the slot at position i to hold the
    // first type id plus i. A type inserted in the middle of the set-up shifts all that follow,
    // and this list must change with it.
    const int32_t typeSlots[] = {slot::humoTrail,   slot::chispazo,    slot::chispa,    slot::chispa2,  slot::chispa3,
                                 slot::plasmaDrone, slot::plasmaLily,  slot::mecha,     slot::roce,     slot::simpleExplo,
                                 slot::blendExplo,  slot::simpleHumo,  slot::humaco,    slot::balazo,   slot::minaLed,
                                 slot::minaLed2,    slot::splash,      slot::niebla,    slot::humaco1,  slot::humaco2,
                                 slot::powerup};
    for (size_t i = 0; i < 21; ++i) {
        EXPECT_EQ(Slot(craft, typeSlots[i]).Real(), kFirstType + static_cast<double>(i)) << "made in the table's order";
    }
    // Every setter call of one type, by name and arguments after the type.
    const auto setup = [&](int32_t typeSlot) {
        // Keeps the calls in the order they were made and drops the type id in front, so an
        // expected list states the complete set-up of a type. An extra, missing or reordered
        // setter makes the comparison fail.
        std::vector<std::pair<std::string, std::vector<double>>> calls;
        for (const StandInCall& call : g_StandIns.calls) {
            // The create call is left out because it has no type argument yet, and the check for
            // an empty argument list must come before the first argument is read.
            if (call.name.rfind("part_type_", 0) == 0 && call.name != "part_type_create" && !call.numbers.empty() &&
                call.numbers[0] == Slot(craft, typeSlot).Real()) {
                calls.emplace_back(call.name, std::vector<double>(call.numbers.begin() + 1, call.numbers.end()));
            }
        }
        return calls;
    };
    using Calls = std::vector<std::pair<std::string, std::vector<double>>>;
    // The shortest of the set-ups compared here: it has no size, alpha or blend call, so those
    // stay at the engine's defaults. Minimum and maximum life are both 30, which gives a fixed
    // lifetime.
    EXPECT_EQ(setup(slot::balazo), (Calls{{"part_type_sprite", {sprite::balazo_SPR, 1, 1, 0}},
                                          {"part_type_speed", {4, 6, 0, 0}},
                                          {"part_type_direction", {0, 0, 0, 0}},
                                          {"part_type_life", {30, 30}}}));
    // Gravity is given as amount and direction, and 270 points down. Colours are packed with blue
    // in the high byte, so 8388608 is 128 shifted up by 16 bits, a dark blue, and the drops go
    // from white to that.
    EXPECT_EQ(setup(slot::splash), (Calls{{"part_type_shape", {10}},
                                          {"part_type_size", {0.1, 0.2, -0.01, 0}},
                                          {"part_type_speed", {3, 8, 0, 0}},
                                          {"part_type_direction", {0, 70, 0, 0}},
                                          {"part_type_orientation", {0, 359, 0, 0, 0}},
                                          {"part_type_color2", {16777215, 8388608}},
                                          {"part_type_alpha3", {1, 1, 0}},
                                          {"part_type_scale", {1, 1}},
                                          {"part_type_gravity", {0.1, 270}},
                                          {"part_type_life", {60, 100}},
                                          {"part_type_blend", {0}}}));
    // A single colour and a single alpha, so these particles do not fade: they keep 0.4 for all of
    // their 400 steps. A minimum speed of -1 lets some of them move against their direction.
    EXPECT_EQ(setup(slot::humaco1), (Calls{{"part_type_shape", {11}},
                                           {"part_type_size", {8, 16, 0, 0}},
                                           {"part_type_speed", {-1, 1, 0, 0}},
                                           {"part_type_direction", {0, 359, 0, 0}},
                                           {"part_type_orientation", {0, 359, 2, 0, 0}},
                                           {"part_type_color1", {128}},
                                           {"part_type_alpha1", {0.4}},
                                           {"part_type_life", {400, 400}},
                                           {"part_type_blend", {0}}}));
    // The colours run from 33023, red 255 with green 128, to 255, pure red. The final 1 in the
    // orientation call turns the particles along their direction of travel, and the direction
    // range of -20 to 20 spreads them around the right.
    EXPECT_EQ(setup(slot::roce), (Calls{{"part_type_shape", {9}},
                                        {"part_type_size", {0.2, 0.3, 0, 0}},
                                        {"part_type_speed", {4, 7, 0, 0}},
                                        {"part_type_direction", {-20, 20, 0, 0}},
                                        {"part_type_orientation", {0, 360, 0, 0, 1}},
                                        {"part_type_color2", {33023, 255}},
                                        {"part_type_alpha2", {1, 0}},
                                        {"part_type_scale", {1, 2}},
                                        {"part_type_gravity", {0.1, 270}},
                                        {"part_type_life", {30, 30}},
                                        {"part_type_blend", {1}}}));
    // Has no blend call at all, unlike splash and humaco1, which set it to 0 explicitly. Neither
    // form counts as additive further down.
    EXPECT_EQ(setup(slot::simpleExplo), (Calls{{"part_type_sprite", {sprite::explo_SPR, 1, 1, 0}},
                                               {"part_type_size", {0.8, 1, 0.01, 0}},
                                               {"part_type_speed", {4, 7, 0, 0}},
                                               {"part_type_direction", {-10, 10, 0, 0}},
                                               {"part_type_orientation", {0, 359, 0, 0, 1}},
                                               {"part_type_alpha3", {1, 1, 0}},
                                               {"part_type_life", {30, 40}}}));
    // The first colour of the trail may be either of two values, so this type is not compared as a
    // whole; its colour call is looked up by name instead.
    const Calls trail = setup(slot::humoTrail);
    const auto colour = std::find_if(trail.begin(), trail.end(), [](const auto& c) { return c.first == "part_type_color2"; });
    // Has to stop the test here, because the lines below read through the iterator.
    ASSERT_NE(colour, trail.end());
    EXPECT_TRUE(colour->second[0] == 16777215 || colour->second[0] == 12632256) << "white or silver";
    EXPECT_EQ(colour->second[1], 3881787);
    // Additive blending is set on exactly the types that have it.
    size_t additive = 0;
    // Looks at the second argument, since a blend call with 0 is logged too. Of the 21 types, 13
    // must be additive.
    for (const StandInCall& call : g_StandIns.Named("part_type_blend")) additive += call.numbers[1] == 1 ? 1 : 0;
    EXPECT_EQ(additive, 13u);
}

// The level name is compared as a whole and with its case: "City" and "calidad" get neither a
// gradient nor bases. The levels "mar" and "jungla" do get a gradient, but their five bases stay
// 0.
TEST_F(VoreVevazoTest, AlarmOneSetsTheGradientAndBackgroundBasesByLevel) {
    struct Case {
        const char* level;
        double gradient;  // -1: none
        std::array<double, 5> bases;
    };
    const Case cases[] = {
        {"city", background::degCity, {534, 340, 336, 100, 2}},
        {"mar", background::degMar, {0, 0, 0, 0, 0}},
        {"jungla", background::degJungle, {0, 0, 0, 0, 0}},
        {"cavernas", background::degCave, {250, 50, 500, 25, 650}},
        {"final", background::degFin, {0, 360, 400, 450, 490}},
        {"City", -1, {0, 0, 0, 0, 0}},
        {"calidad", -1, {0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        // Retires the gradients of earlier cases, so that the one found afterwards belongs to this
        // level.
        for (CLiveInstance* gradient : InstancesOf(object::degradado)) gradient->marked = 1;
        // The craft is made under a name that is no level, and the real one is set just before the
        // alarm. The level found in the slot afterwards was therefore read by the alarm and not by
        // Create.
        Global(global::fase) = "nada";
        CLiveInstance* craft = MakeCraft(160, 320);
        Global(global::fase) = c.level;
        fwl_Object_VoreVevazo_Alarm_1(craft, craft);
        EXPECT_EQ(Slot(craft, slot::fase), c.level);
        const std::vector<CLiveInstance*> gradients = InstancesOf(object::degradado);
        if (c.gradient < 0) {
            EXPECT_TRUE(gradients.empty()) << c.level;
        } else {
            ASSERT_EQ(gradients.size(), 1u) << c.level;
            EXPECT_EQ(Slot(gradients[0], slot::deg).Real(), c.gradient) << c.level;
            EXPECT_EQ(gradients[0]->x, 160);
        }
        // All five bases are checked even where no level matched, because they must then still
        // hold the zeros from Create.
        for (int32_t layer = 0; layer < 5; ++layer) {
            EXPECT_EQ(Slot(craft, slot::bkg_y).At(layer).Real(), c.bases[static_cast<size_t>(layer)]) << c.level;
        }
    }
    Global(global::fase) = 3;  // not a text: nothing, nothing reported
    CLiveInstance* craft = MakeCraft();
    // Done after the craft is made and before the alarm, so that a gradient found below could come
    // from the alarm alone.
    for (CLiveInstance* gradient : InstancesOf(object::degradado)) gradient->marked = 1;
    fwl_Object_VoreVevazo_Alarm_1(craft, craft);
    EXPECT_TRUE(InstancesOf(object::degradado).empty());
}

// The two cases that must write nothing come first, because the flags would stay at 1 after the
// valid one and hide a wrong write.
TEST_F(VoreVevazoTest, AlarmTwoShowsTheGameOverOnTheLevelController) {
    CLiveInstance* craft = MakeCraft();
    CLiveInstance* control = Spawn(0, 0, object::Control);
    // The controller exists, but the global names an id one above it, so the alarm has to cope
    // with an id that finds no instance.
    Global(global::Kontrol) = control->id + 1;  // no such instance: nothing written
    fwl_Object_VoreVevazo_Alarm_2(craft, craft);
    EXPECT_EQ(Slot(control, slot::gameover).Real(), 0);
    Global(global::Kontrol) = 0;  // never a controller: not every instance of object 0
    fwl_Object_VoreVevazo_Alarm_2(craft, craft);
    EXPECT_EQ(Slot(control, slot::pausa).Real(), 0);
    Global(global::Kontrol) = control->id;
    fwl_Object_VoreVevazo_Alarm_2(craft, craft);
    EXPECT_EQ(Slot(control, slot::gameover).Real(), 1);
    EXPECT_EQ(Slot(control, slot::pausa).Real(), 1);
}

// The craft stands at 200, 300, which makes the rig's results easy to follow: row 0 has the offset
// 50, -20 and gives a room x of 200 + 50 = 250, and row 3 has -60, -40 and gives a room y of 300 -
// 40 = 260.
TEST_F(VoreVevazoTest, AlarmThreeEndsTheHitFlashAndEndStepRunsTheRig) {
    CLiveInstance* craft = MakeCraft(200, 300);
    Slot(craft, slot::tocado) = 1;
    fwl_Object_VoreVevazo_Alarm_3(craft, craft);
    EXPECT_EQ(Slot(craft, slot::tocado).Real(), 0);
    // Called once, so the frame counter goes from 0 to 1 and the room positions are those of the
    // first frame.
    fwl_Object_VoreVevazo_Step_2(craft, craft);
    EXPECT_EQ(Slot(craft, slot::contaFrame).Real(), 1) << "the rig's frame counter advanced";
    EXPECT_EQ(Slot(craft, slot::capa).At(0, 4).Real(), 250) << "the muzzle's room x";
    EXPECT_EQ(Slot(craft, slot::capa).At(3, 5).Real(), 260) << "the chimney's room y";
}

// Several events can end the same craft, for example Destroy and after it the end of the room and
// of the game. Whichever comes first must free both systems, and the later ones must not free them
// again.
TEST_F(VoreVevazoTest, ParticleSystemsAreFreedOnceWhateverEndsTheCraft) {
    using Event = void (*)(CLiveInstance*, CLiveInstance*);
    const std::vector<std::vector<Event>> sequences = {
        {fwl_Object_VoreVevazo_Destroy_0},
        {fwl_Object_VoreVevazo_Other_5, fwl_Object_VoreVevazo_Other_3},  // the game ends from a level
        {fwl_Object_VoreVevazo_Other_3},
        {fwl_Object_VoreVevazo_Destroy_0, fwl_Object_VoreVevazo_Other_5, fwl_Object_VoreVevazo_Other_3},
    };
    for (const std::vector<Event>& sequence : sequences) {
        CLiveInstance* craft = MakeCraft();
        for (Event event : sequence) event(craft, craft);
        const std::vector<StandInCall> destroyed = g_StandIns.Named("part_system_destroy");
        // Two calls for each sequence, whether it has one event or three. The count relies on the
        // log holding no destroy calls from the sequence before once the new craft is made.
        ASSERT_EQ(destroyed.size(), 2u);
        // The slots still hold the ids after the systems are gone, so these values alone do not
        // tell whether a system is alive; the set of live systems below does.
        EXPECT_EQ(destroyed[0].numbers[0], Slot(craft, slot::ParticulasSobre).Real());
        EXPECT_EQ(destroyed[1].numbers[0], Slot(craft, slot::ParticulasBajo).Real());
        EXPECT_EQ(liveSystems.count(Slot(craft, slot::ParticulasSobre).Real()), 0u);
        EXPECT_TRUE(g_StandIns.Named("part_type_destroy").empty()) << "the types stay";
    }
}

}  // namespace
