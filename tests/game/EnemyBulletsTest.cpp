// The enemies' bullets: what each of the three sets up and plays at its
// creation, the cave walls, the removal outside the view, the spark of a used
// up bullet, the parallax, and the drawing.
#include "EnemyFixture.h"

namespace {

using namespace fwl;

// Runs the creation, step and drawing of the enemy bullets against one table, so that what the
// kinds share is tested by the same loops and what sets them apart stands in the rows. A test
// makes a bullet, which runs its Create, may then change a slot or the craft, calls Step by hand,
// and reads the instance and the calls recorded in g_StandIns. The rows of a loop share one
// fixture, so loops that count calls clear the record first. The level must be set before a bullet
// is made, because the bullet keeps its own copy.
struct Kind {
    const char* name;
    int32_t object;
    EventUnit create, step, draw;
    double imageSpeed;  // after Create
    int32_t sound;
    // Also tells whether Create is expected to fill the fase slot.
    bool stopsAtWalls;
    double sparkType;
    double outsideMargin;  // beyond the view widened by the sprite size
};

// The first row must be a kind that stops at walls, since the test of the remembered level takes
// kKinds[0] and would prove nothing with one that never looks for a tile.
const Kind kKinds[] = {
    {"Disparo1", object::Disparo1, fwl_Object_Disparo1_Create_0, fwl_Object_Disparo1_Step_0,
     fwl_Object_Disparo1_Draw_0, 1, sound::mediumgun_SFX, true, EnemyTest::kBalazo, 100},
    {"Disparo2", object::Disparo2, fwl_Object_Disparo2_Create_0, fwl_Object_Disparo2_Step_0,
     fwl_Object_Disparo2_Draw_0, 0.6, sound::zap1_SFX, true, EnemyTest::kPlasmaDrone, 0},
    {"Disparo3", object::Disparo3, fwl_Object_Disparo3_Create_0, fwl_Object_Disparo3_Step_0,
     fwl_Object_Disparo3_Draw_0, 0.5, sound::smallgun_SFX, false, EnemyTest::kBalazo, 0},
};

class EnemyBulletsTest : public EnemyTest {
protected:
    CLiveInstance* Bullet(const Kind& kind, float x, float y) { return Make(kind.object, x, y, kind.create); }
    static void Step(const Kind& kind, CLiveInstance* bullet) { kind.step(bullet, bullet); }
};

TEST_F(EnemyBulletsTest, CreateSetsTheSharedTagAndPlaysTheReportAtTheEffectsVolume) {
    Global(global::fase) = "jungla";
    for (const Kind& kind : kKinds) {
        g_StandIns.calls.clear();
        CLiveInstance* bullet = Bullet(kind, 500, 300);
        // All the kinds carry the tag Disparo1, so the comparison is with the literal and not with
        // kind.name.
        EXPECT_STREQ(Slot(bullet, slot::nombre).Text(), "Disparo1") << kind.name;
        EXPECT_EQ(Real(bullet, slot::vida), 1);
        EXPECT_EQ(Real(bullet, slot::desfaseY), kCraftY);
        EXPECT_FLOAT_EQ(bullet->image_speed, static_cast<float>(kind.imageSpeed)) << kind.name;
        if (kind.stopsAtWalls) {
            EXPECT_STREQ(Slot(bullet, slot::fase).Text(), "jungla") << kind.name;
            EXPECT_EQ(Real(bullet, slot::tile), -1);
        } else {
            EXPECT_FALSE(Slot(bullet, slot::fase).IsText()) << kind.name;
        }
        const std::vector<StandInCall> plays = g_StandIns.Named("audio_play_sound");
        ASSERT_EQ(plays.size(), 1u);
        EXPECT_EQ(plays[0].numbers, (std::vector<double>{static_cast<double>(kind.sound), 10, 0}));
        const std::vector<StandInCall> gains = g_StandIns.Named("audio_sound_gain");
        ASSERT_EQ(gains.size(), 1u);
        // The gain goes to 12, the handle the fixture answers for audio_play_sound, and not to the
        // sound's index; 0.7 is the fixture's volSonido.
        EXPECT_EQ(gains[0].numbers, (std::vector<double>{12, 0.7, 0}));
    }
}

TEST_F(EnemyBulletsTest, InTheCavesABulletInsideAWallBurstsThirtyTwoPixelsToTheLeft) {
    Global(global::fase) = "cavernas";
    g_StandIns.AnswerReal("tile_layer_find", 5123);
    for (const Kind& kind : kKinds) {
        g_StandIns.calls.clear();
        CLiveInstance* bullet = Bullet(kind, 500, 300);
        Step(kind, bullet);
        const std::vector<StandInCall> lookups = g_StandIns.Named("tile_layer_find");
        if (!kind.stopsAtWalls) {
            EXPECT_TRUE(lookups.empty()) << kind.name << " flies through walls";
            EXPECT_FALSE(Gone(bullet));
            continue;
        }
        ASSERT_EQ(lookups.size(), 1u);
        EXPECT_EQ(lookups[0].numbers, (std::vector<double>{1000000, 500, 300}));
        EXPECT_TRUE(Gone(bullet)) << kind.name;
        // The bullet is moved left before it bursts, 500 - 32 = 468, so the spark appears there,
        // while the tile was looked up at the unmoved 500.
        EXPECT_EQ(bullet->x, 468);
        EXPECT_EQ(Bursts(), (std::vector<std::vector<double>>{{468, 300, kind.sparkType, 1}})) << kind.name;
    }
}

TEST_F(EnemyBulletsTest, TheLevelIsTheOneTheBulletWasMadeIn) {
    g_StandIns.AnswerReal("tile_layer_find", 5123);
    Global(global::fase) = "jungla";
    CLiveInstance* bullet = Bullet(kKinds[0], 500, 300);
    // Changed only after Create: a Step that read the global would find tile 5123 and burst the
    // bullet.
    Global(global::fase) = "cavernas";
    Step(kKinds[0], bullet);
    EXPECT_FALSE(Gone(bullet));
    EXPECT_TRUE(g_StandIns.Named("tile_layer_find").empty());
}

TEST_F(EnemyBulletsTest, OutsideTheViewABulletGoesWithoutASpark) {
    ScrollViewTo(1000);
    // The view spans x 1000..2080 and y 0..720; the sprites are 32 x 32.
    struct Place {
        float x, y;
        double beyond;  // how far outside the widened view
    };
    // A distance of 101 removes every kind and 0 none; 50 and 1 remove the kinds with margin 0 but
    // leave Disparo1, whose margin is 100.
    const Place places[] = {
        {1000 - 32 - 50, 300, 50},  {1000 - 32 - 101, 300, 101}, {2080 + 32 + 101, 300, 101},
        {1500, -32 - 101, 101},     {1500, 720 + 32 + 1, 1},     {1500, 720 + 32 + 101, 101},
        {1000 - 32, 300, 0},
    };
    for (const Kind& kind : kKinds) {
        for (const Place& place : places) {
            g_StandIns.calls.clear();
            CLiveInstance* bullet = Bullet(kind, place.x, place.y);
            Step(kind, bullet);
            const bool gone = place.beyond > kind.outsideMargin;
            EXPECT_EQ(Gone(bullet), gone) << kind.name << " at " << place.x << "," << place.y;
            EXPECT_TRUE(Bursts().empty());
        }
    }
}

TEST_F(EnemyBulletsTest, AUsedUpBulletBurstsIntoOneSparkOfItsType) {
    for (const Kind& kind : kKinds) {
        g_StandIns.calls.clear();
        CLiveInstance* bullet = Bullet(kind, 500, 300);
        Slot(bullet, slot::vida) = 0;
        Step(kind, bullet);
        EXPECT_TRUE(Gone(bullet)) << kind.name;
        EXPECT_EQ(Bursts(), (std::vector<std::vector<double>>{{500, 300, kind.sparkType, 1}})) << kind.name;
    }
}

TEST_F(EnemyBulletsTest, ALiveBulletDriftsWithTheParallaxOnly) {
    for (const Kind& kind : kKinds) {
        // The craft goes back first, as the last round left it 50 lower and Create takes its
        // height as the start of the drift.
        MoveCraftTo(kCraftY);
        CLiveInstance* bullet = Bullet(kind, 500, 300);
        bullet->hspeed = -2;
        MoveCraftTo(kCraftY + 50);
        Step(kind, bullet);
        EXPECT_FALSE(Gone(bullet));
        // Bullets shift against the craft by 0.4 of its move: 300 - 0.4 * 50 = 280.
        EXPECT_NEAR(bullet->y, 280, 1e-4) << kind.name;
        EXPECT_EQ(bullet->x, 500) << "the runner moves it, not its Step";
        EXPECT_EQ(bullet->hspeed, -2);
    }
}

TEST_F(EnemyBulletsTest, WithoutThePlayerOneCraftAUsedUpBulletStillGoes) {
    // -4 names no instance, so the Step cannot reach the craft for the particle system, the spark
    // type or its height: the bullet still goes, but with no spark and no drift.
    Global(global::JugadorId) = -4;
    for (const Kind& kind : kKinds) {
        g_StandIns.calls.clear();
        CLiveInstance* bullet = Bullet(kind, 500, 300);
        Slot(bullet, slot::vida) = 0;
        Step(kind, bullet);
        EXPECT_TRUE(Gone(bullet));
        EXPECT_TRUE(Bursts().empty());
        EXPECT_EQ(bullet->y, 300);
    }
    EXPECT_TRUE(errors.Quiet()) << errors.Text();
}

TEST_F(EnemyBulletsTest, ABulletDrawsItself) {
    for (const Kind& kind : kKinds) {
        g_StandIns.calls.clear();
        CLiveInstance* bullet = Bullet(kind, 500, 300);
        kind.draw(bullet, bullet);
        EXPECT_EQ(g_StandIns.Named("draw_self").size(), 1u) << kind.name;
    }
}

}  // namespace
