// What the boss train and the escort trains share, for both kinds: the
// locomotive and its four cars at creation, the first step's shift, the cars
// following on the tunnel floor, the damage of the cars, the mines, and the
// drawing of the whole train.
#include "CavernsTrainFixture.h"

#include <cmath>

namespace {

using namespace train_test;

// One kind of train: its object, its units, life and hit tint.
struct Kind {
    // Printed with failed checks, since each test loops over both kinds in one body.
    const char* name;
    int32_t object;
    // The kind's event units, called directly with the train as both self and other. Such a call
    // runs the event's own code without the rest of a game step, so speeds it sets are not turned
    // into movement.
    void (*step)(CLiveInstance*, CLiveInstance*);
    void (*draw)(CLiveInstance*, CLiveInstance*);
    double life, tint;
    // Whether dropping a mine plays the rocketeer sound; the boss does, the escort lays its mines
    // silently.
    bool minesSound;
};
// The order matters: tests for a single kind pick the boss as kKinds[0] and the escort as
// kKinds[1].
const Kind kKinds[] = {
    {"boss", object::Molestenaut, fwl_Object_Molestenaut_Step_0, fwl_Object_Molestenaut_Draw_0, 1300, kBossTint,
     true},
    {"escort", object::MoleTemp, fwl_Object_MoleTemp_Step_0, fwl_Object_MoleTemp_Draw_0, 10000, kEscortTint, false},
};

// Holds the setup for both kinds of train. Creating the locomotive also creates its four cars,
// which it holds by id in its vagon slots, and its step and draw then work on the cars through
// those ids.
class TrainTest : public CavernsTrainTest {
protected:
    static constexpr float kX = 800, kY = 300;
    // In the band of the view, where neither kind changes its speed.
    CLiveInstance* Train(const Kind& kind, float x = kX, float y = kY) { return Create(kind.object, x, y); }
    // A train whose first step is already marked as done, so that a step leaves out the 300 pixel
    // shift and positions can be worked out from x directly.
    CLiveInstance* StartedTrain(const Kind& kind, float x = kX, float y = kY) {
        CLiveInstance* train = Train(kind, x, y);
        Slot(train, slot::iniciado) = 1;
        return train;
    }
};

TEST_F(TrainTest, CreateMakesTheLocomotiveAndItsFourCarsAtItsPosition) {
    for (const Kind& kind : kKinds) {
        // Reset for each kind, since the boss of the first round leaves its id here and the
        // escort's check needs to see the value untouched.
        Global(global::jefeID) = -4;
        CLiveInstance* train = Train(kind);
        EXPECT_EQ(Real(train, slot::vida), kind.life) << kind.name;
        EXPECT_STREQ(Slot(train, slot::nombre).Text(), "enemigo");
        EXPECT_EQ(Real(train, slot::tocado), 0);
        EXPECT_EQ(Real(train, slot::color), kWhite);
        EXPECT_EQ(Real(train, slot::color_tocado), kind.tint) << kind.name;
        EXPECT_EQ(Real(train, slot::desfaseY), craft->y);
        EXPECT_FLOAT_EQ(train->hspeed, 5);
        for (int32_t s : {slot::contaDisparo, slot::objetivo, slot::iniciado, slot::rotawheel}) {
            EXPECT_EQ(Real(train, s), 0) << kind.name << " " << s;
        }
        EXPECT_EQ(Real(train, slot::tile), -1);
        EXPECT_EQ(Global(global::jefeID).Real(), kind.object == object::Molestenaut ? train->id : -4)
            << "only the boss names itself";
        const std::vector<CLiveInstance*> cars = Cars(train);
        for (size_t i = 0; i < cars.size(); ++i) {
            ASSERT_NE(cars[i], nullptr) << kind.name << " " << i;
            EXPECT_EQ(cars[i]->object_index, kCarObjects[i]);
            // The cars start on top of the locomotive; it is the step that spreads them out behind
            // it.
            EXPECT_EQ(cars[i]->x, kX);
            EXPECT_EQ(cars[i]->y, kY);
            EXPECT_STREQ(Slot(cars[i], slot::nombre).Text(), "enemigo");
            // A car has no life of its own. Its slot starts at 0 and goes negative when hit, which
            // makes it a store of damage for the locomotive to collect.
            EXPECT_EQ(Real(cars[i], slot::vida), 0);
        }
    }
    // Checked for the escort alone, outside the loop over the kinds.
    EXPECT_EQ(Real(InstancesOf(object::MoleTemp)[0], slot::saldescene), 0);
}

TEST_F(TrainTest, OnlyTheFirstStepShiftsTheTrain300PixelsRight) {
    for (const Kind& kind : kKinds) {
        CLiveInstance* train = Train(kind);
        // Without horizontal speed, the shift is the only thing left that can change x.
        train->hspeed = 0;
        kind.step(train, train);
        EXPECT_FLOAT_EQ(train->x, kX + 300) << kind.name;
        EXPECT_EQ(Real(train, slot::iniciado), 1);
        kind.step(train, train);
        EXPECT_FLOAT_EQ(train->x, kX + 300) << kind.name;
        // 800 + 300 puts the locomotive at 1100, and the cargo car runs 100 behind it, at 1000.
        EXPECT_FLOAT_EQ(Cars(train)[0]->x, kX + 200) << "the cars follow the shifted locomotive";
    }
}

// Each car runs at its own distance behind and hops on the floor under it by
// itself; the locomotive probes 25 pixels ahead of its origin.
TEST_F(TrainTest, TheCarsFollowAtTheirDistancesAndHopAlongTheFloorEachOnItsOwn) {
    // With the locomotive at 1000 the cars run at 900, 840, 780 and 705, so this tile lies under
    // the last two only. The other tile lies under the probe at 1000 + 25 = 1025.
    FloorUnder(700, 800, 360);   // under the second wagon and the tail car
    FloorUnder(1020, 1030, 360);  // under the locomotive's probe
    for (const Kind& kind : kKinds) {
        CLiveInstance* train = StartedTrain(kind, 1000, kY);
        const std::vector<CLiveInstance*> cars = Cars(train);
        kind.step(train, train);
        // A car without floor gains 0.4 downwards in a step, while one on the floor has its speed
        // set to -3, a hop upwards.
        const double speeds[] = {0.4, 0.4, -3, -3};
        for (size_t i = 0; i < cars.size(); ++i) {
            EXPECT_FLOAT_EQ(cars[i]->x, 1000 - kCarsBehind[i]) << kind.name << " " << i;
            EXPECT_FLOAT_EQ(cars[i]->y, kY) << "a car keeps its own y";
            EXPECT_NEAR(cars[i]->vspeed, speeds[i], 1e-6) << kind.name << " " << i;
        }
        EXPECT_FLOAT_EQ(train->vspeed, -3) << kind.name;
        EXPECT_NE(Real(train, slot::tile), -1) << "the locomotive's own probe is the last";
        // The direct calls have not moved anything vertically, so the same cars are over the floor
        // again. The falling speed adds up, 0.4 + 0.4 = 0.8, whereas the hop is set anew and stays
        // at -3.
        kind.step(train, train);
        EXPECT_NEAR(cars[0]->vspeed, 0.8, 1e-6) << "falling ever faster";
        EXPECT_NEAR(cars[2]->vspeed, -3, 1e-6);
        // Takes the whole train off both tiles, as the cars follow to between 1705 and 1900. The
        // pull then works on the last hop: -3 + 0.4 = -2.6.
        train->x = 2000;
        kind.step(train, train);
        EXPECT_NEAR(train->vspeed, -2.6, 1e-6) << kind.name;
        EXPECT_NEAR(cars[3]->vspeed, -2.6, 1e-6) << "off the floor it rises on and then falls";
        EXPECT_EQ(Real(train, slot::tile), -1);
        // Removes this train before the next kind is made at the same place.
        for (CLiveInstance* car : cars) car->marked = true;
        train->marked = true;
    }
}

TEST_F(TrainTest, TheDamageOfTheCarsMovesIntoTheLocomotiveAtItsNextStep) {
    struct Case {
        double cars[4];
        double lost;
        double hit;
    };
    // Only negative values count as damage: -7 and -1 cost the locomotive 8 and mark it as hit,
    // while a car at 3 neither heals it nor counts as a hit.
    const Case cases[] = {{{0, 0, 0, 0}, 0, 0}, {{0, -50, 0, 0}, 50, 1}, {{-7, 0, 0, -1}, 8, 1}, {{3, 0, 0, 0}, 0, 0}};
    for (const Kind& kind : kKinds) {
        for (const Case& test : cases) {
            CLiveInstance* train = StartedTrain(kind);
            const std::vector<CLiveInstance*> cars = Cars(train);
            for (size_t i = 0; i < cars.size(); ++i) Slot(cars[i], slot::vida) = test.cars[i];
            kind.step(train, train);
            EXPECT_EQ(Real(train, slot::vida), kind.life - test.lost) << kind.name << " " << test.lost;
            EXPECT_EQ(Real(train, slot::tocado), test.hit) << kind.name << " " << test.lost;
            for (size_t i = 0; i < cars.size(); ++i) {
                // Collected damage is set back to 0, or the next step would take it off again; a
                // positive value is left as it was.
                EXPECT_EQ(Real(cars[i], slot::vida), std::max(test.cars[i], 0.0)) << kind.name << " " << i;
            }
        }
    }
}

// The first mine drops on the first step; each later one once the counter has
// passed the wait drawn after the last (its whole part plus one steps).
TEST_F(TrainTest, MinesDropAtTheCargoCarFirstAtOnceThenAfterTheDrawnWait) {
    for (const Kind& kind : kKinds) {
        // Sounds and mines of the previous kind must go first, since the counts below are meant
        // for this train alone.
        g_StandIns.calls.clear();
        for (CLiveInstance* old : InstancesOf(object::Mina1)) old->marked = true;
        CLiveInstance* train = Train(kind, kX, kY);
        train->hspeed = 0;
        kind.step(train, train);
        const std::vector<CLiveInstance*> mines = InstancesOf(object::Mina1);
        ASSERT_EQ(mines.size(), 1u) << kind.name;
        // The mine drops after the shift and after the cars have been placed in the same step: 800
        // + 300 - 100 = 1000.
        EXPECT_FLOAT_EQ(mines[0]->x, kX + 300 - 100) << "at the cargo car";
        EXPECT_FLOAT_EQ(mines[0]->y, kY);
        EXPECT_EQ(SoundsPlayed(sound::rocketeer_SFX), kind.minesSound ? 1u : 0u) << kind.name;
        EXPECT_EQ(Real(train, slot::contaDisparo), 0);
        for (int round = 0; round < 3; ++round) {
            // Read before the steps below, because the next drop replaces it with a newly drawn
            // wait.
            const double wait = Real(train, slot::objetivo);
            EXPECT_GE(wait, 50) << kind.name;
            EXPECT_LT(wait, 150) << kind.name;
            const size_t before = Mines();
            int steps = 0;
            // The cap of 200 ends the loop if no mine comes; a wait below 150 needs at most 150
            // steps.
            while (Mines() == before && steps < 200) {
                kind.step(train, train);
                ++steps;
            }
            // The counter grows by one a step and has to exceed the wait. A wait of 72.4 is passed
            // at 73, and a wait of exactly 72 also takes 73 steps.
            EXPECT_EQ(steps, static_cast<int>(std::floor(wait)) + 1) << kind.name << " " << wait;
        }
        // One mine from the first step and three from the rounds give four sounds.
        EXPECT_EQ(SoundsPlayed(sound::rocketeer_SFX), kind.minesSound ? 4u : 0u) << kind.name;
    }
}

TEST_F(TrainTest, AtrainWithoutLifeLaysNoMines) {
    struct Case {
        double life;
        size_t mines;
    };
    for (const Kind& kind : kKinds) {
        // The limit is life above 0, so even half a point still lays a mine. A fresh train drops
        // one on its first step, which is why a single step tells the cases apart.
        for (const Case& test : {Case{0.5, 1}, Case{0, 0}, Case{-20000, 0}}) {
            for (CLiveInstance* old : InstancesOf(object::Mina1)) old->marked = true;
            CLiveInstance* train = StartedTrain(kind);
            Slot(train, slot::vida) = test.life;
            kind.step(train, train);
            EXPECT_EQ(Mines(), test.mines) << kind.name << " " << test.life;
        }
    }
}

// The locomotive and its cars: sprite, subimage, position, scale, angle,
// colour and alpha of every one of the 45 images, the beams additive.
TEST_F(TrainTest, TheDrawShowsTheWholeTrainInOneTintWithTurningWheelsAndFlickeringBeams) {
    for (const Kind& kind : kKinds) {
        CLiveInstance* train = StartedTrain(kind);
        const double lx = kX, ly = kY;
        const std::vector<CLiveInstance*> cars = Cars(train);
        // Each car gets a place of its own, from (500, 280) to (200, 310), so an image drawn at
        // the wrong car shows up as a difference.
        for (size_t i = 0; i < cars.size(); ++i) cars[i]->SetPosition(static_cast<float>(500 - 100.0 * i), static_cast<float>(280 + 10.0 * i));
        // The draw adds 10 before it uses the angle. The hit pass therefore shows the wheels at
        // -30 and the pass after it at -40, which ties the angles below to the order of this loop.
        Slot(train, slot::rotawheel) = 20;
        for (const double touched : {1.0, 0.0}) {
            g_StandIns.calls.clear();
            Slot(train, slot::tocado) = touched;
            kind.draw(train, train);
            // The draw uses up the hit mark, so one hit tints the train for a single frame.
            EXPECT_EQ(Real(train, slot::tocado), 0);
            const double c = touched == 1 ? kind.tint : kWhite;
            EXPECT_EQ(Real(train, slot::color), c);
            const double angle = touched == 1 ? -30 : -40;
            std::vector<std::vector<double>> expected;
            // A wheel is three copies of its sprite, 2 pixels apart. The entries follow the
            // arguments of draw_sprite_ext: sprite, subimage, x, y, both scales, angle, colour and
            // alpha.
            const auto wheel = [&](double s, double x, double y, double scale) {
                for (double k : {0.0, 2.0, 4.0}) expected.push_back({s, -1, x + k, y, scale, scale, angle, c, 1});
            };
            const auto plain = [&](double s, double x, double y) {
                expected.push_back({s, -1, x, y, 1, 1, 0, c, 1});
            };
            // The list is in drawing order, which decides what covers what: the rueda2 wheels lie
            // behind the body and the rueda wheels in front of it.
            wheel(sprite::rueda2_SPR, lx - 60, ly + 30, 1.4);
            plain(sprite::cabeza_SPR, lx, ly);
            wheel(sprite::rueda_SPR, lx - 10, ly + 30, 1.4);
            // The alpha of -1 is a marker for a beam, whose strength is random and so is checked
            // by range instead of by value.
            expected.push_back({sprite::luz2mole_SPR, -1, lx, ly, 2, 1, 0, c, -1});
            plain(sprite::chapa2_SPR, lx - 49, ly - 17);
            const double bodies[] = {sprite::carga_SPR, sprite::vagon1_SPR, sprite::vagon1_SPR};
            for (size_t i = 0; i < 3; ++i) {
                const double cx = cars[i]->x, cy = cars[i]->y;
                plain(sprite::vagon0_SPR, cx - 70, cy - 20);
                wheel(sprite::rueda2_SPR, cx - 40, cy + 35, 1);
                plain(bodies[i], cx, cy);
                wheel(sprite::rueda_SPR, cx + 20, cy + 35, 1);
                plain(sprite::chapa_SPR, cx - 4, cy - 20);
            }
            const double tx = cars[3]->x, ty = cars[3]->y;
            wheel(sprite::rueda2_SPR, tx - 25, ty + 35, 1);
            plain(sprite::cola_SPR, tx, ty);
            wheel(sprite::rueda_SPR, tx + 35, ty + 35, 1);
            plain(sprite::chapa_SPR, tx + 11, ty - 20);
            expected.push_back({sprite::luz1mole_SPR, -1, tx - 10, ty + 20, 1, 1, 0, c, -1});

            const std::vector<StandInCall> draws = CallsOf("draw_sprite_ext");
            // Nine images each for the locomotive, the three middle cars and the tail: 9 + 3 * 9 +
            // 9 = 45.
            ASSERT_EQ(draws.size(), 45u) << kind.name;
            for (size_t i = 0; i < draws.size(); ++i) {
                std::vector<double> drawn = draws[i].numbers;
                // Once its range is checked, the drawn alpha is replaced by the marker, so the
                // other eight numbers can still be compared exactly.
                if (expected[i][8] == -1) {
                    EXPECT_GE(drawn[8], 0.2) << i;
                    EXPECT_LE(drawn[8], 0.6) << i;
                    drawn[8] = -1;
                }
                EXPECT_EQ(drawn, expected[i]) << kind.name << " image " << i;
            }
            // The blend mode is additive around exactly the two beams, normal at the end.
            std::vector<std::string> order;
            for (const StandInCall& call : g_StandIns.calls) {
                if (call.name == "draw_set_blend_mode") order.push_back(call.numbers[0] == bm_add ? "add" : "normal");
                else if (call.name == "draw_sprite_ext" && (call.numbers[0] == sprite::luz1mole_SPR ||
                                                            call.numbers[0] == sprite::luz2mole_SPR))
                    order.push_back("beam");
            }
            EXPECT_EQ(order, (std::vector<std::string>{"add", "beam", "normal", "add", "beam", "normal"}));
        }
    }
}

TEST_F(TrainTest, TheWheelsTurnTenDegreesPerDrawAndStartOverAfterForty) {
    CLiveInstance* train = StartedTrain(kKinds[1]);
    std::vector<double> angles;
    std::vector<double> beams;
    for (int frame = 0; frame < 6; ++frame) {
        g_StandIns.calls.clear();
        fwl_Object_MoleTemp_Draw_0(train, train);
        const std::vector<StandInCall> draws = CallsOf("draw_sprite_ext");
        angles.push_back(draws[0].numbers[6]);
        // Image 7 is the locomotive's beam, after three wheel copies, the body and three more
        // wheel copies.
        beams.push_back(draws[7].numbers[8]);
    }
    // The fifth draw would reach 50, which is past 40, so it starts again from 0.
    EXPECT_EQ(angles, (std::vector<double>{-10, -20, -30, -40, 0, -10}));
    EXPECT_NE(beams[0], beams[1]) << "a new strength every frame";
    fwl_Object_MoleTemp_Step_0(train, train);
    EXPECT_EQ(Real(train, slot::rotawheel), 10) << "steps do not turn the wheels";
}

TEST_F(TrainTest, ACarThatIsGoneIsLeftOutOfTheDrawing) {
    CLiveInstance* train = StartedTrain(kKinds[0]);
    Cars(train)[1]->marked = true;
    fwl_Object_Molestenaut_Draw_0(train, train);
    // The missing wagon takes its nine images with it: 45 - 9 = 36.
    EXPECT_EQ(CallsOf("draw_sprite_ext").size(), 36u);
    fwl_Object_Molestenaut_Step_0(train, train);
    EXPECT_EQ(errors.Text(), "") << "nor is it pulled";
}

// A car hit for 1 in the running world: -1 until its locomotive's next step,
// then 0 with the locomotive's life 1 lower. The cars are hit bodies of the
// enemies' family; only the locomotive is a target for homing weapons.
TEST_F(TrainTest, ACarHitInTheRunningWorldPassesItsDamageOnAtTheNextStep) {
    CLiveInstance* train = StartedTrain(kKinds[1], 1000, kY);
    CLiveInstance* wagon = Cars(train)[1];
    Step();
    // Written straight into the slot in place of a real hit. The locomotive still has its full
    // life until the next step collects it.
    Slot(wagon, slot::vida) = -1;
    EXPECT_EQ(Real(train, slot::vida), 10000);
    Step();
    EXPECT_EQ(Real(wagon, slot::vida), 0);
    EXPECT_EQ(Real(train, slot::vida), 9999);
    // Asked from the wagon's own position, the search still returns the locomotive, because the
    // wagon is a child of Enemigo and not of Objetivos.
    const Value nearest = Unit(craft, craft).CallNamed("instance_nearest", wagon->x, wagon->y, object::Objetivos);
    EXPECT_EQ(nearest.Real(), train->id);
    const Value anyEnemy = Unit(craft, craft).CallNamed("instance_nearest", wagon->x, wagon->y, object::Enemigo);
    EXPECT_EQ(anyEnemy.Real(), wagon->id);
}

}  // namespace
