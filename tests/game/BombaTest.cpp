// The bombs and the fragments of a super bomb: the fall, the fuse trail, the
// explosions (sound, burst, fragments), parking and removal at the view's
// edges and below the room, the cave walls, the fragments' arming and what is
// drawn.
#include "EmptyUnits.h"
#include "PlayerWeaponsFixture.h"

#include <cmath>

namespace {

using namespace weapons_test;

// Exercises two objects that share most of their behaviour but end differently: a Bomba is reused,
// so it is deactivated when done, while a Bomba2 fragment is destroyed. A bomb is made inactive,
// then dropped by setting its motion, life and type and waking it; from there the room's steps
// move it until an edge, a wall or a life of 0 ends the flight. An explosion sends the bomb to x
// -5000, whereas a bomb that merely leaves the view stays where it was. A fragment starts with its
// own tag and a tiny mask and takes the bomb's tag and mask after thirty steps.
class BombaTest : public PlayerWeaponsTest {
protected:
    CLiveInstance* PooledBomb() {
        CLiveInstance* bomb = Create(object::Bomba, -10000, -10000);
        Unit(bomb, bomb).Call(fn::instance_deactivate_object, bomb->id);
        // Activation changes reach the lists the room steps through with this call, so it has to
        // follow each activate or deactivate.
        UpdateActiveLists();
        return bomb;
    }
    // What the owner does to drop it.
    static void Drop(CLiveInstance* bomb, double x, double y, double hspeed = 8, double type = 1) {
        // Everything is written by id while the bomb is still inactive, and waking it comes last,
        // so its first Step already sees the full state. vspeed is not set: a drop relies on it
        // being 0, as parking leaves it.
        SetVarOf(bomb->id, var::x, x);
        SetVarOf(bomb->id, var::y, y);
        SetVarOf(bomb->id, var::hspeed, hspeed);
        SetSlotOf(bomb->id, slot::vida, 1);
        SetSlotOf(bomb->id, slot::tipo, type);
        Unit(bomb, bomb).Call(fn::instance_activate_object, bomb->id);
        UpdateActiveLists();
    }
    std::vector<CLiveInstance*> Fragments() const { return InstancesOf(object::Bomba2); }
    static double BoxLeft(CLiveInstance* i) { return Unit(i, i).Get(var::bbox_left); }
    static double BoxTop(CLiveInstance* i) { return Unit(i, i).Get(var::bbox_top); }
};

TEST_F(BombaTest, CreateSetsTheTagLifeAndTimers) {
    struct Case {
        int32_t object;
        const char* tag;
        int alarm1;
    };
    // Alarm 1 is the fragment's arming timer; -1 means that the bomb's is off.
    for (const Case& test : {Case{object::Bomba, "Bomba", -1}, Case{object::Bomba2, "Bomba2", 30}}) {
        CLiveInstance* bomb = Create(test.object, 100, 100);
        SCOPED_TRACE(test.tag);
        EXPECT_TRUE(Slot(bomb, slot::nombre).Is(test.tag));
        EXPECT_EQ(Slot(bomb, slot::vida).Real(), 1);
        EXPECT_TRUE(Slot(bomb, slot::fase).Is(""));
        EXPECT_EQ(Slot(bomb, slot::tile).Real(), -1);
        EXPECT_FLOAT_EQ(bomb->image_speed, 0.2f);
        EXPECT_EQ(bomb->alarm[0], 1);
        EXPECT_EQ(bomb->alarm[1], test.alarm1);
        EXPECT_EQ(bomb->depth, -100);
    }
    EXPECT_EQ(Slot(InstancesOf(object::Bomba)[0], slot::tipo).Real(), 1);
}

TEST_F(BombaTest, ADroppedBombFallsUnderItsOwnGravityAndTrailsItsFuse) {
    CLiveInstance* bomb = PooledBomb();
    Drop(bomb, 500, 300);
    for (int step = 1; step <= 10; ++step) {
        // Taken before the Step, because the fuse trail is emitted from the position before the
        // move, 16 pixels above it.
        const double x = bomb->x, y = bomb->y;
        g_StandIns.calls.clear();
        Step();
        EXPECT_NEAR(bomb->vspeed, 0.15 * step, 1e-5) << step;
        // Speed grows by 0.15 before each move, so after n steps the fall is 0.15 * n * (n + 1) /
        // 2. Ten steps give 8.25, which puts the bomb at 308.25.
        EXPECT_NEAR(bomb->y, 300 + 0.15 * step * (step + 1) / 2, 1e-3) << step;
        EXPECT_EQ(bomb->x, 500 + 8 * step);
        const auto trail = BurstsOfType(TypeOf(slot::mecha));
        ASSERT_EQ(trail.size(), 1u);
        EXPECT_EQ(trail[0], (std::vector<double>{kSystemBehind, x, y - 16, TypeOf(slot::mecha), 1}));
    }
    EXPECT_TRUE(CallsOf("audio_play_sound").empty());
}

TEST_F(BombaTest, ABombFallingPastTheBottomIsParkedSilentlyWhereItIs) {
    CLiveInstance* bomb = PooledBomb();
    Drop(bomb, 500, 795);
    Step();  // at 795: falls on (to about 795.15)
    EXPECT_FALSE(Deactivated(bomb));
    SetVarOf(bomb->id, var::y, 801);
    Step();
    EXPECT_TRUE(Deactivated(bomb));
    EXPECT_EQ(bomb->hspeed, 0);
    EXPECT_EQ(bomb->vspeed, 0);
    // One move of 8 from the first Step. The parking Step zeroes both speeds before the move, so
    // neither 516 nor a y beyond 801 may appear.
    EXPECT_EQ(bomb->x, 508) << "parked where it was";
    EXPECT_EQ(SoundsPlayed(sound::explo1_SFX), 0u);
    EXPECT_TRUE(BurstsOfType(TypeOf(slot::simpleExplo)).empty());
    EXPECT_EQ(BurstsOfType(TypeOf(slot::mecha)).size(), 2u) << "the trail also in the parking step";

    // The level controller may wake it: it parks again in its next Step.
    Unit(bomb, bomb).Call(fn::instance_activate_object, bomb->id);
    UpdateActiveLists();
    Step();
    EXPECT_TRUE(Deactivated(bomb));
    EXPECT_EQ(bomb->y, 801);
}

TEST_F(BombaTest, OnlyTheLeftEdgeOfTheViewParksAFallingBomb) {
    room.views[0].xview = 1000;
    struct Case {
        const char* what;
        double x, y, hspeed;
        bool parked;
    };
    // The margin is 32 pixels, so the limit lies at 968 and x must be below it. Past the right
    // edge or over the top the bomb is still in flight and keeps its speed.
    const Case cases[] = {
        {"behind the left edge", 962, 300, -8, true},   // 962 < 1000 - 32
        {"at the left edge", 968, 300, 0, false},       // not beyond it
        {"right of the view", 2300, 300, 8, false},
        {"over the top", 1500, -200, 0, false},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        CLiveInstance* bomb = PooledBomb();
        Drop(bomb, test.x, test.y, test.hspeed);
        Step();
        EXPECT_EQ(Deactivated(bomb), test.parked);
        if (test.parked) {
            EXPECT_EQ(bomb->hspeed, 0);
            EXPECT_EQ(bomb->vspeed, 0);
        } else {
            EXPECT_NEAR(bomb->vspeed, 0.15, 1e-6) << "keeps falling";
        }
    }
}

TEST_F(BombaTest, ABombWithoutLifeExplodesAndParksFarLeft) {
    for (double type : {1.0, 2.0}) {
        SCOPED_TRACE(type);
        g_StandIns.calls.clear();
        CLiveInstance* bomb = PooledBomb();
        Drop(bomb, 600, 400, 8, type);
        // One ordinary step first, so the explosion happens at a place the bomb flew to, (608,
        // 400.15), and not at the drop point.
        Step();
        const double x = bomb->x, y = bomb->y;
        Slot(bomb, slot::vida) = 0;  // as the hit handler leaves it
        Step();
        EXPECT_TRUE(Deactivated(bomb));
        // Moved far left, unlike the bomb that falls past the bottom. The burst must still be at
        // the old place, which is why x and y were saved.
        EXPECT_EQ(bomb->x, -5000);
        EXPECT_EQ(bomb->hspeed, 0);
        EXPECT_EQ(bomb->vspeed, 0);
        EXPECT_EQ(SoundsPlayed(sound::explo1_SFX), 1u);
        const std::vector<StandInCall> sounds = CallsOf("audio_play_sound");
        ASSERT_EQ(sounds.size(), 1u);
        // The numbers are the sound, its priority 10 and no looping.
        EXPECT_EQ(sounds[0].numbers, (std::vector<double>{sound::explo1_SFX, 10, 0}));
        EXPECT_TRUE(CallsOf("audio_sound_gain").empty()) << "no gain is set for it";
        const auto bursts = BurstsOfType(TypeOf(slot::simpleExplo));
        ASSERT_EQ(bursts.size(), 1u);
        EXPECT_EQ(bursts[0], (std::vector<double>{kSystemFront, x, y, TypeOf(slot::simpleExplo), 1}));
        const std::vector<CLiveInstance*> fragments = Fragments();
        // The type decides this: a bomb of type 1 leaves nothing, and one of type 2 leaves two
        // fragments.
        EXPECT_EQ(fragments.size(), type == 1 ? 0u : 2u);
        for (CLiveInstance* fragment : fragments) {
            // Made at the bomb's position in the Step, moved once by the motion that follows.
            EXPECT_NEAR(fragment->x, x + fragment->hspeed, 1e-3);
            EXPECT_NEAR(fragment->y, y + fragment->vspeed, 1e-3);
            EXPECT_GE(fragment->vspeed, -5);
            EXPECT_LE(fragment->vspeed, -2);
            EXPECT_GE(fragment->hspeed, 3);
            EXPECT_LE(fragment->hspeed, 9);
            // Fragments are removed by hand so that those of one type cannot be counted for the
            // next.
            instance_destroy_direct(fragment);
        }
        Room_SweepMarkedInstances();
    }
}

TEST_F(BombaTest, InTheCavernsAWallAheadSetsTheBombOff) {
    Global(global::fase) = "cavernas";
    AddWallTile(700, 0, 100, 720);  // x 700 .. 800
    CLiveInstance* bomb = PooledBomb();
    Drop(bomb, 640, 300);
    // Probes at x + 16: 656, 664, ..., in the wall once x >= 684.
    int steps = 0;
    // The bound of 20 ends the loop if the wall is missed, and the check on the step count then
    // fails instead of the test hanging.
    while (!Deactivated(bomb) && steps < 20) {
        Step();
        ++steps;
    }
    // The probe uses the position before the move: the sixth Step tests 680 + 16 = 696, still
    // short of 700, and the seventh tests 688 + 16 = 704.
    EXPECT_EQ(steps, 7) << "x 640, 648, ..., 688 in the seventh Step";
    EXPECT_EQ(bomb->x, -5000);
    EXPECT_EQ(SoundsPlayed(sound::explo1_SFX), 1u);

    Global(global::fase) = "mar";
    CLiveInstance* other = PooledBomb();
    Drop(other, 640, 300);
    // Ten steps carry the bomb to x 720, into the same wall, so a probe outside the caverns would
    // have shown.
    Steps(10);
    EXPECT_FALSE(Deactivated(other)) << "walls count only in the caverns";
}

TEST_F(BombaTest, AFragmentArmsItselfAfterThirtySteps) {
    CLiveInstance* fragment = Create(object::Bomba2, 500, 300);
    EXPECT_EQ(fragment->mask_index, sprite::explo_SPR);
    const double x = fragment->x, y = fragment->y;
    EXPECT_EQ(BoxLeft(fragment), x - 32) << "a single pixel 32 left of and above its position";
    EXPECT_EQ(BoxTop(fragment), y - 32);
    // The thirtieth step fires the alarm, so after 29 the tag and the mask must still be the
    // unarmed ones.
    Steps(29);
    EXPECT_TRUE(Slot(fragment, slot::nombre).Is("Bomba2"));
    EXPECT_EQ(fragment->mask_index, sprite::explo_SPR);
    Step();
    EXPECT_TRUE(Slot(fragment, slot::nombre).Is("Bomba"));
    EXPECT_EQ(fragment->mask_index, sprite::bomba1_SPR);
    // Its speed is a fraction, so x is rounded down before comparing. The left column 10 lies 6
    // pixels left of the sprite's origin at 16.
    EXPECT_EQ(BoxLeft(fragment), std::floor(fragment->x) - 6) << "the bomb's box, columns 10 .. 22";
}

TEST_F(BombaTest, AFragmentIsDestroyedWhenSpentOrGone) {
    struct Case {
        const char* what;
        double life, y;
        size_t sounds;
    };
    // The last number serves both the sound and the burst: an explosion gives one of each, a fall
    // below the room neither. Either way the fragment is destroyed, not parked.
    for (const Case& test : {Case{"hit", 0, 300, 1}, Case{"fallen", 1, 801, 0}}) {
        SCOPED_TRACE(test.what);
        g_StandIns.calls.clear();
        CLiveInstance* fragment = Create(object::Bomba2, 500, test.y);
        const int32_t id = fragment->id;
        Slot(fragment, slot::vida) = test.life;
        Step();
        EXPECT_FALSE(Alive(id));
        EXPECT_EQ(SoundsPlayed(sound::explo1_SFX), test.sounds);
        EXPECT_EQ(BurstsOfType(TypeOf(slot::simpleExplo)).size(), test.sounds);
        EXPECT_EQ(BurstsOfType(TypeOf(slot::mecha)).size(), 1u) << "the rest of the step still runs";
    }
    EXPECT_TRUE(errors.Quiet()) << errors.Text();
}

TEST_F(BombaTest, DrawShowsTheBombOfItsKind) {
    struct Case {
        int32_t object;
        double type;
        int32_t sprite;
    };
    for (const Case& test : {Case{object::Bomba, 1, sprite::bomba1_SPR}, Case{object::Bomba, 2, sprite::bomba2_SPR},
                             Case{object::Bomba2, 0, sprite::bomba1_SPR}}) {
        SCOPED_TRACE(test.sprite);
        g_StandIns.calls.clear();
        CLiveInstance* bomb = Create(test.object, 321, 123);
        // The slot is set on bombs alone; a fragment is drawn with the first bomb's sprite
        // regardless, so the 0 in its case is not used.
        if (test.object == object::Bomba) Slot(bomb, slot::tipo) = test.type;
        // A frame other than the first shows that the drawing follows image_index.
        bomb->image_index = 2;
        Draw();
        const std::vector<StandInCall> draws = CallsOf("draw_sprite_ext");
        ASSERT_EQ(draws.size(), 1u);
        EXPECT_EQ(draws[0].numbers, (std::vector<double>{double(test.sprite), 2, 321, 123, 1, 1, 0, c_white, 1}));
        instance_destroy_direct(bomb);
        Room_SweepMarkedInstances();
    }
}

TEST_F(BombaTest, AnUnarmedFragmentOnlyTintsThenAnArmedOneHitsLikeABomb) {
    if (UnitIsStillEmpty("fwl_Object_Jugador_Collision_53")) GTEST_SKIP() << "the players' hit handler is not written yet";
    // The hit logic belongs to the players' object, so its handlers are bound here, and the event
    // lists are rebuilt afterwards so that the collisions reach them.
    BindUnits(Object_FindByIndex(object::Jugador));
    RebuildEventLists();
    CLiveInstance* enemy = Create(kEnemy, 520, 320);  // box 470 .. 569, 270 .. 369
    Slot(enemy, slot::nombre) = "enemigo";
    Slot(enemy, slot::vida) = 100;
    CLiveInstance* fragment = Create(object::Bomba2, 520, 320);  // its pixel at (488, 288)
    const int32_t id = fragment->id;
    // The pixel lies inside the enemy's box, so contact is certain. The handler tells fragment
    // from bomb by its tag: with "Bomba2" it sets the tint mark and takes no life from either
    // side.
    Step();
    EXPECT_EQ(Slot(enemy, slot::tocado).Real(), 1);
    EXPECT_EQ(Slot(enemy, slot::vida).Real(), 100) << "an unarmed fragment costs nothing";
    EXPECT_EQ(Slot(fragment, slot::vida).Real(), 1);
    // With the Step above this makes thirty, the arming point.
    Steps(29);
    ASSERT_TRUE(Slot(fragment, slot::nombre).Is("Bomba"));
    EXPECT_EQ(Slot(enemy, slot::vida).Real(), 100);
    // The fragment has flown on for thirty steps, so the enemy is brought to it. Its box reaches
    // about 50 pixels each way, enough to still touch after the next move.
    SetVarOf(enemy->id, var::x, fragment->x);
    SetVarOf(enemy->id, var::y, fragment->y);
    Step();
    EXPECT_EQ(Slot(enemy, slot::vida).Real(), 50);
    // The hit comes after the fragment's own Step, so its life of 0 is noticed one step later.
    EXPECT_EQ(Slot(fragment, slot::vida).Real(), 0);
    g_StandIns.calls.clear();
    Step();
    EXPECT_FALSE(Alive(id)) << "it explodes in its next Step";
    EXPECT_EQ(SoundsPlayed(sound::explo1_SFX), 1u);
}

}  // namespace
