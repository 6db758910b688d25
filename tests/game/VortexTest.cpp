// The vortex shield: it keeps its life and tag for the hit handler, does
// nothing in its Step, and draws fading with its life, flickering by random
// blend mode, mirroring and rotation, leaving the blend mode normal.
#include "EmptyUnits.h"
#include "PlayerWeaponsFixture.h"

#include <set>

namespace {

using namespace weapons_test;

// Checks the vortex on its own, from Create through Step to Draw, and then in contact with an
// enemy. The drawing tests set its life, call Draw and read the recorded draw calls, since the
// fading and the flicker exist only in the arguments of those calls. The last test depends on the
// players' hit handler and is skipped while that is empty.
class VortexTest : public PlayerWeaponsTest {};

TEST_F(VortexTest, CreateGivesItTheDronesTagAndAThousandLife) {
    CLiveInstance* vortex = Create(object::Vortex, -5000, -5000);
    EXPECT_TRUE(Slot(vortex, slot::nombre).Is("TeslaDrone"));
    EXPECT_EQ(Slot(vortex, slot::vida).Real(), 1000);
    // A lower depth is drawn later, so a negative one puts the shield in front of things at depth
    // 0.
    EXPECT_EQ(vortex->depth, -100);
    EXPECT_EQ(vortex->sprite_index, sprite::vortex_SPR);
}

TEST_F(VortexTest, ItsStepLeavesItWhereItsOwnerPutsIt) {
    CLiveInstance* vortex = Create(object::Vortex, 640, 360);
    Slot(vortex, slot::vida) = 700;
    Steps(3);
    EXPECT_EQ(vortex->x, 640);
    EXPECT_EQ(vortex->y, 360);
    EXPECT_EQ(Slot(vortex, slot::vida).Real(), 700);
    EXPECT_TRUE(g_StandIns.calls.empty());
}

TEST_F(VortexTest, ItFadesAsItsLifeRunsDown) {
    struct Case {
        double life, alpha;
    };
    CLiveInstance* vortex = Create(object::Vortex, 640, 360);
    // Opacity is 0.9 less the lost life divided by 1300. A life of 850 gives 0.9 - 150 / 1300,
    // about 0.785; at 1 it is still about 0.13, so the shield never fades out completely while it
    // lives.
    for (const Case& test : {Case{1000, 0.9}, Case{850, 0.9 - 150.0 / 1300}, Case{1, 0.9 - 999.0 / 1300}}) {
        SCOPED_TRACE(test.life);
        g_StandIns.calls.clear();
        Slot(vortex, slot::vida) = test.life;
        Draw();
        const std::vector<StandInCall> draws = CallsOf("draw_sprite_ext");
        ASSERT_EQ(draws.size(), 1u);
        // Argument 8 of draw_sprite_ext is the alpha.
        EXPECT_NEAR(draws[0].numbers[8], test.alpha, 1e-9);
    }
}

TEST_F(VortexTest, EachFrameFlickersAndLeavesTheBlendModeNormal) {
    CLiveInstance* vortex = Create(object::Vortex, 640, 360);
    vortex->image_index = 0;
    // Sets keep one copy of each value, so a size of 2 at the end means that both choices came up.
    // With 200 random frames, missing one by chance is practically impossible.
    std::set<double> modes, xscales, yscales;
    for (int frame = 0; frame < 200; ++frame) {
        g_StandIns.calls.clear();
        Draw();
        const std::vector<StandInCall> blends = CallsOf(frontend::kBlendMode);
        ASSERT_EQ(blends.size(), 2u);
        // 0 is normal blending and 1 is additive.
        EXPECT_TRUE(blends[0].numbers[0] == 0 || blends[0].numbers[0] == 1);
        EXPECT_EQ(blends[1].numbers[0], 0) << "normal again for whatever draws next";
        modes.insert(blends[0].numbers[0]);
        const std::vector<StandInCall> draws = CallsOf("draw_sprite_ext");
        ASSERT_EQ(draws.size(), 1u);
        const std::vector<double>& d = draws[0].numbers;
        EXPECT_EQ(d[0], sprite::vortex_SPR);
        EXPECT_EQ(d[1], 0);
        EXPECT_EQ(d[2], 640);
        EXPECT_EQ(d[3], 360);
        EXPECT_TRUE(d[4] == -1 || d[4] == 1);
        EXPECT_TRUE(d[5] == -1 || d[5] == 1);
        // The rotation is drawn anew from 0 up to, but not including, 360.
        EXPECT_GE(d[6], 0);
        EXPECT_LT(d[6], 360);
        EXPECT_EQ(d[7], c_white);
        xscales.insert(d[4]);
        yscales.insert(d[5]);
    }
    EXPECT_EQ(modes.size(), 2u) << "normal and additive both come up";
    EXPECT_EQ(xscales.size(), 2u);
    EXPECT_EQ(yscales.size(), 2u);
}

TEST_F(VortexTest, RestingOnAnEnemyCostsFivePerStepAndTakesOne) {
    if (UnitIsStillEmpty("fwl_Object_Jugador_Collision_53")) GTEST_SKIP() << "the players' hit handler is not written yet";
    // The collision code belongs to Jugador, so it must be bound and the event lists rebuilt
    // before Steps can run it.
    BindUnits(Object_FindByIndex(object::Jugador));
    RebuildEventLists();
    CLiveInstance* enemy = Create(kEnemy, 700, 360);
    // The handler works with the name tag, so this enemy needs the tag that enemies carry.
    Slot(enemy, slot::nombre) = "enemigo";
    Slot(enemy, slot::vida) = 100;
    CLiveInstance* vortex = Create(object::Vortex, 640, 360);
    const double score = Unit(vortex, vortex).Get(var::score);
    Steps(4);
    // Four steps at 5 each: 1000 - 20 = 980, while the enemy loses 1 per step.
    EXPECT_EQ(Slot(vortex, slot::vida).Real(), 980);
    EXPECT_EQ(Slot(enemy, slot::vida).Real(), 96);
    EXPECT_EQ(Unit(vortex, vortex).Get(var::score).Real(), score) << "a vortex earns no score";
}

}  // namespace
