// Player 1's craft as drawn: the tint while hit, the weapon layers, the drones'
// lightning, flames, the dying blasts, the tesla ray's bolts (built, faded,
// drifting with the scroll) and the headlights of the dark levels.
#include "PlayerSideFixture.h"

#include <algorithm>
#include <cmath>

namespace {

using namespace fwl;
using namespace playerside;

// GameMaker packs a colour with red in the lowest byte: 255 + 100 * 256 + 100 * 65536 = 6579455, a
// light red.
constexpr double kHitTint = 6579455;

class CraftDrawingTest : public PlayerSideTest {
protected:
    void SetUp() override {
        PlayerSideTest::SetUp();
        // The position, frame 3 and angle 10 come back in the expected draw calls. Life 145 and
        // the level "mar" keep the dying blast and the headlights out, so that an untouched craft
        // draws its body and nothing more.
        craft->SetPosition(300, 400);
        Slot(craft, slot::color_tocado) = kHitTint;
        Slot(craft, slot::frameActual) = 3;
        Slot(craft, slot::anguloDeg) = 10;
        Slot(craft, slot::vida) = 145;
        Slot(craft, slot::fase) = "mar";
        // The rig's parts in the room: gun, bomb bay, coil, ray muzzle.
        const double parts[][2] = {{0, 0}, {340, 410}, {290, 430}, {0, 0}, {280, 380}, {350, 395}};
        // Columns 4 and 5 of a row hold where that part stands in the room. Rows 1, 2, 4 and 5 are
        // the four parts used here; rows 0 and 3 stay at zero.
        for (int row = 0; row < 6; ++row) {
            Slot(craft, slot::capa).Element(row, 4) = parts[row][0];
            Slot(craft, slot::capa).Element(row, 5) = parts[row][1];
        }
    }
    void Draw() {
        // Clearing first makes the helpers below report a single Draw, so a test can call it
        // repeatedly and compare the results without counting earlier calls.
        g_StandIns.calls.clear();
        fwl_Object_VoreVevazo_Draw_0(craft, craft);
    }
    static std::vector<double> Frames(double sprite) {
        std::vector<double> frames;
        // The arguments of draw_sprite_ext are recorded in order: sprite, frame, x, y, x scale, y
        // scale, angle, colour, alpha. So index 1 is the frame, and the tests read the colour at 7
        // and the alpha at 8.
        for (const StandInCall& call : SpriteDraws(sprite)) frames.push_back(call.numbers.at(1));
        return frames;
    }
    // The sprites drawn, in order.
    static std::vector<double> SpritesDrawn() {
        std::vector<double> sprites;
        for (const StandInCall& call : g_StandIns.Named("draw_sprite_ext")) sprites.push_back(call.numbers.at(0));
        return sprites;
    }
    static std::vector<StandInCall> Lines() { return g_StandIns.Named("draw_line_width"); }
    CLiveInstance* DroneAt(float x, float y) { return Spawn(x, y, object::TeslaDrone); }
    double BoltPoint(int32_t table, int row, int column) const { return Slot(craft, table).At(row, column); }
    // Asks the runtime's own array function for the number of rows, that is, the number of points
    // in a bolt.
    int BoltRows(int32_t table) const {
        const Unit me(craft, craft);
        return me.Call(fn::array_height_2d, me[table]).Int();
    }
};

TEST_F(CraftDrawingTest, TheBodyComesFirstAfterCentredText) {
    Draw();
    const std::vector<StandInCall> aligns = g_StandIns.Named(frontend::kHalign);
    ASSERT_EQ(aligns.size(), 1u);
    EXPECT_EQ(aligns[0].numbers, std::vector<double>{1});
    const std::vector<StandInCall> draws = g_StandIns.Named("draw_sprite_ext");
    ASSERT_EQ(draws.size(), 1u) << "nothing else when idle";
    EXPECT_EQ(draws[0].numbers, (std::vector<double>{static_cast<double>(craft->sprite_index), 3, 300, 400, 1, 1, 10,
                                                     c_white, 1}));
    EXPECT_EQ(Slot(craft, slot::color).Real(), c_white);
}

// Switches on all the layers and effects in one Draw. The counter 10 opens the bomb bay, life -95
// brings the blast, "city" the headlights, and a vortex of 1 shows the coil without any tesla
// charge, so that no ray mixes into the list of sprites.
TEST_F(CraftDrawingTest, AHitTintsTheBodyAndLayersButNotFlamesBlastsOrLights) {
    Slot(craft, slot::tocado) = 1;
    Slot(craft, slot::disparando) = 1;
    Slot(craft, slot::contAnimBomb) = 10;
    Slot(craft, slot::enllamas) = 1;
    Slot(craft, slot::vida) = -95;
    Slot(craft, slot::fase) = "city";
    Global(global::vortex1) = 1;
    Draw();
    EXPECT_EQ(SpritesDrawn(),
              (std::vector<double>{static_cast<double>(craft->sprite_index), sprite::ST_capa_tesla_SPR,
                                   sprite::ST_capa_disparo_SPR, sprite::ST_capa_bomba_SPR, sprite::llama_SPR,
                                   sprite::explo_SPR, sprite::luces2_SPR, sprite::luces_SPR}));
    const std::vector<StandInCall> draws = g_StandIns.Named("draw_sprite_ext");
    for (size_t i = 0; i < draws.size(); ++i) {
        // Draws 0 to 3 are the body, coil, gun and bomb bay, which take the tint. The flame,
        // blast, lamp and cone after them stay white.
        EXPECT_EQ(draws[i].numbers.at(7), i < 4 ? kHitTint : c_white) << "draw " << i;
    }
    EXPECT_EQ(Slot(craft, slot::tocado).Real(), 1) << "the flash is cleared by the craft's alarm, not here";
    // The layers sit at their parts, turned with the body.
    EXPECT_EQ(draws[1].numbers, (std::vector<double>{sprite::ST_capa_tesla_SPR, 0, 280, 380, 1, 1, 10, kHitTint, 1}));
    // Frame -1 tells GameMaker to use the drawing instance's current image, so the gun layer has
    // no fixed frame, unlike the coil and the bomb bay beside it.
    EXPECT_EQ(draws[2].numbers, (std::vector<double>{sprite::ST_capa_disparo_SPR, -1, 340, 410, 1, 1, 10, kHitTint, 1}));
    EXPECT_EQ(draws[3].numbers, (std::vector<double>{sprite::ST_capa_bomba_SPR, 0, 290, 430, 1, 1, 10, kHitTint, 1}));
}

TEST_F(CraftDrawingTest, TheCoilShowsWithTeslaChargeOrAVortexOfExactlyOne) {
    struct Case {
        double charge, vortex;
        bool coil;
    };
    // Any positive charge is enough, but the vortex counts at exactly 1: {0, 2} shows nothing, and
    // {0.5, 2} shows the coil because of its charge.
    const Case cases[] = {{0, 0, false}, {0, 1, true}, {0, 2, false}, {5, 0, true}, {0.5, 2, true}};
    for (const Case& test : cases) {
        Global(global::teslaRay1) = test.charge;
        Global(global::vortex1) = test.vortex;
        // A target and an alpha of 0 leave the ray idle, so the charged cases exercise the coil
        // alone.
        Slot(craft, slot::objetivoX) = 0;
        Slot(craft, slot::rayoAlfa) = 0;
        Draw();
        EXPECT_EQ(SpriteDraws(sprite::ST_capa_tesla_SPR).size(), test.coil ? 1u : 0u)
            << test.charge << " / " << test.vortex;
    }
}

// The Draw itself clears the firing flag, so a second Draw without a new shot must leave the gun
// out.
TEST_F(CraftDrawingTest, FiringShowsTheGunOnceAndNoLightningWithoutDrones) {
    Slot(craft, slot::disparando) = 1;
    Draw();
    EXPECT_EQ(SpritesDrawn(),
              (std::vector<double>{static_cast<double>(craft->sprite_index), sprite::ST_capa_disparo_SPR}));
    EXPECT_EQ(Slot(craft, slot::disparando).Real(), 0);
    EXPECT_TRUE(Lines().empty());
    Draw();
    EXPECT_TRUE(SpriteDraws(sprite::ST_capa_disparo_SPR).empty());
}

TEST_F(CraftDrawingTest, TheBombBayOpensByItsCounter) {
    struct Case {
        double counter;
        std::vector<double> frames;
    };
    // Both sides of each limit are tried: 1 to 29 gives frame 0, 30 to 59 frame 1, while zero,
    // negative counts and 60 upwards draw nothing.
    const Case cases[] = {{0, {}}, {-3, {}}, {1, {0}}, {29, {0}}, {30, {1}}, {59, {1}}, {60, {}}, {75, {}}};
    for (const Case& test : cases) {
        Slot(craft, slot::contAnimBomb) = test.counter;
        Draw();
        EXPECT_EQ(Frames(sprite::ST_capa_bomba_SPR), test.frames) << "counter " << test.counter;
    }
}

TEST_F(CraftDrawingTest, EachDroneFiresLightningToItsEndAndSparksOnlyWhereItHit) {
    CLiveInstance* first = DroneAt(250, 300);
    CLiveInstance* second = DroneAt(260, 500);
    Slot(craft, slot::drone1) = first->id;
    Slot(craft, slot::drone2) = second->id;
    Slot(craft, slot::objetivoDrone1) = 700;
    SetView(40);
    // The view begins at 40 and is 1080 wide, so 40 + 1080 + 100 = 1220 is the value that stands
    // for a miss. The lightning is still drawn out to it, but no sparks are made there.
    Slot(craft, slot::objetivoDrone2) = 40 + 1080 + 100;  // ran off the view: hit nothing
    Global(global::teslaDrone11) = 1;
    Global(global::teslaDrone21) = 1;
    Slot(craft, slot::disparando) = 1;
    Draw();
    const std::vector<StandInCall> lines = Lines();
    ASSERT_EQ(lines.size(), 4u);
    // A beam is two strokes on the drone's own row, 6 wide and then 2 wide on top. The order
    // matters, since the thin one would vanish under the wide one.
    EXPECT_EQ(lines[0].numbers, (std::vector<double>{250, 300, 700, 300, 6}));
    EXPECT_EQ(lines[1].numbers, (std::vector<double>{250, 300, 700, 300, 2}));
    EXPECT_EQ(lines[2].numbers, (std::vector<double>{260, 500, 1220, 500, 6}));
    EXPECT_EQ(lines[3].numbers, (std::vector<double>{260, 500, 1220, 500, 2}));
    const std::vector<Particles> sparks = ParticlesMade();
    ASSERT_EQ(sparks.size(), 2u) << "only the first drone's beam hit something";
    EXPECT_EQ(sparks[0].type, kChispazo);
    EXPECT_EQ(sparks[1].type, kChispa);
    for (const Particles& spark : sparks) {
        EXPECT_EQ(spark.system, kFrontSystem);
        EXPECT_EQ(spark.x, 700);
        EXPECT_EQ(spark.y, 300);
        EXPECT_EQ(spark.count, 1);
    }
    // Purple or blue under red or white, then normal blending at full alpha again.
    const std::vector<StandInCall> colours = g_StandIns.Named("draw_set_colour");
    // Even entries belong to the wide strokes and odd ones to the thin strokes. The colours vary
    // between runs, so either of the two allowed values passes.
    ASSERT_EQ(colours.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        const double colour = colours[i].numbers.at(0);
        if (i % 2 == 0) EXPECT_TRUE(colour == 8388736 || colour == 16711680) << colour;
        else EXPECT_TRUE(colour == 255 || colour == c_white) << colour;
    }
    const std::vector<StandInCall> alphas = g_StandIns.Named("draw_set_alpha");
    ASSERT_EQ(alphas.size(), 4u);
    EXPECT_GE(alphas[0].numbers.at(0), 0.2);
    EXPECT_LE(alphas[0].numbers.at(0), 0.7);
    EXPECT_EQ(alphas.back().numbers.at(0), 1);
    EXPECT_EQ(g_StandIns.Named(frontend::kBlendMode).back().numbers.at(0), 0);

    Global(global::teslaDrone11) = 0;
    // The Draw above cleared the flag, so it must be raised again before the second drone can be
    // seen firing alone.
    Slot(craft, slot::disparando) = 1;
    Draw();
    EXPECT_EQ(Lines().size(), 2u) << "only the drone that is held";
    Draw();
    EXPECT_TRUE(Lines().empty()) << "no lightning when the craft did not fire";
}

TEST_F(CraftDrawingTest, FlamesAreDrawnOncePerContactAndBlastsWhileDying) {
    Slot(craft, slot::enllamas) = 1;
    Draw();
    const std::vector<StandInCall> flames = SpriteDraws(sprite::llama_SPR);
    ASSERT_EQ(flames.size(), 1u);
    // The flame is placed at random around the craft at (300, 400), so just its distance can be
    // held, at most 20 pixels on each axis.
    EXPECT_LE(std::fabs(flames[0].numbers.at(2) - 300), 20);
    EXPECT_LE(std::fabs(flames[0].numbers.at(3) - 400), 20);
    EXPECT_EQ(flames[0].numbers.at(4), 3);
    EXPECT_EQ(flames[0].numbers.at(8), 0.75);
    EXPECT_EQ(Slot(craft, slot::enllamas).Real(), 0);
    Draw();
    EXPECT_TRUE(SpriteDraws(sprite::llama_SPR).empty());

    struct Case {
        double life;
        size_t blasts;
    };
    // The limit is strict: at -90 there is no blast yet, at -90.5 there is one.
    for (const Case& test : {Case{-90, 0}, Case{-90.5, 1}, Case{-500, 1}, Case{10, 0}}) {
        Slot(craft, slot::vida) = test.life;
        Draw();
        const std::vector<StandInCall> blasts = SpriteDraws(sprite::explo_SPR);
        ASSERT_EQ(blasts.size(), test.blasts) << "life " << test.life;
        if (test.blasts == 0) continue;
        EXPECT_LE(std::fabs(blasts[0].numbers.at(2) - 300), 20);
        EXPECT_GE(blasts[0].numbers.at(6), 0);
        EXPECT_LT(blasts[0].numbers.at(6), 359);
    }
}

// With the muzzle at x 350 and the target at 400, the 50 pixels give 50 / 10 = 5 points. The first
// lies 6 pixels left of the muzzle, the middle three are jittered by up to 5 pixels on both axes,
// and the last is exactly the target.
TEST_F(CraftDrawingTest, TheTeslaRayBuildsThreeJaggedBoltsEndingOnTheTarget) {
    Global(global::teslaRay1) = 40;
    Slot(craft, slot::objetivoX) = 400;  // 50 pixels right of the muzzle at (350, 395)
    Slot(craft, slot::objetivoY) = 395;
    Slot(craft, slot::rayoAlfa) = 1;
    Draw();
    for (int32_t table : {slot::rayoTabla1, slot::rayoTabla2, slot::rayoTabla3}) {
        ASSERT_EQ(BoltRows(table), 5) << "a point every 10 pixels, the last on the target";
        // Drawn once, every point has drifted 6 pixels right.
        EXPECT_EQ(BoltPoint(table, 0, 0), 350 - 6 + 6);
        EXPECT_EQ(BoltPoint(table, 0, 1), 395);
        for (int row = 1; row < 4; ++row) {
            EXPECT_LE(std::fabs(BoltPoint(table, row, 0) - (350 + row * 10 + 6)), 5.0001) << row;
            EXPECT_LE(std::fabs(BoltPoint(table, row, 1) - 395), 5.0001) << row;
        }
        // The target's 400 plus the 6 pixels of drift that one Draw adds to the stored points.
        EXPECT_EQ(BoltPoint(table, 4, 0), 406);
        EXPECT_EQ(BoltPoint(table, 4, 1), 395);
    }
    EXPECT_NE(BoltPoint(slot::rayoTabla1, 1, 0), BoltPoint(slot::rayoTabla2, 1, 0)) << "each bolt its own jitter";
    // A drawn ray loses 0.1 of its alpha per Draw.
    EXPECT_NEAR(Slot(craft, slot::rayoAlfa).Real(), 0.9, 1e-9);

    const std::vector<StandInCall> lines = Lines();
    // Five points make four segments, and the six widths repeat for each, which gives 24 lines.
    ASSERT_EQ(lines.size(), 4u * 6u) << "six strokes per segment";
    const double widths[] = {6, 4, 4, 2, 1, 2};
    for (size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(lines[i].numbers.at(4), widths[i % 6]) << i;
    EXPECT_EQ(lines[0].numbers.at(0), 344) << "from the muzzle, before the drift";
    EXPECT_EQ(lines.back().numbers.at(2), 400) << "to the target, before the drift";
    const std::vector<StandInCall> sparks = SpriteDraws(sprite::electro_SPR);
    ASSERT_EQ(sparks.size(), 1u);
    EXPECT_EQ(sparks[0].numbers, (std::vector<double>{sprite::electro_SPR, -1, 344, 395, 2, 2, 0, c_white, 1}));
    const std::vector<Particles> made = ParticlesMade();
    ASSERT_EQ(made.size(), 4u);
    for (int plasma = 0; plasma < 3; ++plasma) {
        EXPECT_EQ(made[plasma].type, kPlasmaDrone);
        EXPECT_LE(std::fabs(made[plasma].x - 400), 10);
        EXPECT_LE(std::fabs(made[plasma].y - 395), 10);
    }
    EXPECT_EQ(made[3].type, kChispa);
    EXPECT_EQ(made[3].count, 12);
    // The spark burst is made 30 pixels beyond the target, 400 + 30.
    EXPECT_EQ(made[3].x, 430);
    EXPECT_EQ(g_StandIns.Named("draw_set_alpha").back().numbers.at(0), 1);
    EXPECT_EQ(g_StandIns.Named(frontend::kBlendMode).back().numbers.at(0), 0);
}

// The first Draw builds the bolts and shows them at 0.45. With the target then cleared, later
// Draws reuse the stored points, fading and moving them until the alpha runs out.
TEST_F(CraftDrawingTest, AFadingRayDriftsWithTheScrollForItsLastFrames) {
    Global(global::teslaRay1) = 40;
    Slot(craft, slot::objetivoX) = 400;
    Slot(craft, slot::objetivoY) = 395;
    Slot(craft, slot::rayoAlfa) = 0.45;
    Draw();
    Slot(craft, slot::objetivoX) = 0;  // the Step no longer renews it
    std::vector<double> alphas;
    for (int frame = 0; frame < 6; ++frame) {
        Draw();
        const std::vector<StandInCall> set = g_StandIns.Named("draw_set_alpha");
        // The first alpha set in a Draw is the ray's, as the last one puts full alpha back. Once
        // the ray is spent no alpha is set at all, and the frame is left out.
        if (!set.empty()) alphas.push_back(set.front().numbers.at(0));
        // The Draw before the loop has drifted the points once, so frame 0 finds two drifts, 412.
        // Frame 3 makes the fifth, 430, and there the points stay, because a ray that is not drawn
        // does not move.
        EXPECT_EQ(BoltPoint(slot::rayoTabla3, 4, 0), 400 + 6 * std::min(frame + 2, 5)) << "frame " << frame;
    }
    ASSERT_EQ(alphas.size(), 4u) << "drawn at 0.35, 0.25, 0.15 and 0.05, then no more";
    const double expected[] = {0.35, 0.25, 0.15, 0.05};
    for (size_t i = 0; i < 4; ++i) EXPECT_NEAR(alphas[i], expected[i], 1e-9);
}

// The target is 358 - 350 = 8 pixels away, so the single point is the target itself, at 358 + 6 =
// 364 after the drift. One point has no segment to stroke, yet the spark and the particles still
// appear.
TEST_F(CraftDrawingTest, ATargetCloserThanTenPixelsGivesOnePointBoltsWithoutStrokes) {
    Global(global::teslaRay1) = 40;
    Slot(craft, slot::objetivoX) = 358;
    Slot(craft, slot::objetivoY) = 395;
    Slot(craft, slot::rayoAlfa) = 1;
    Draw();
    EXPECT_TRUE(Lines().empty());
    EXPECT_EQ(SpriteDraws(sprite::electro_SPR).size(), 1u);
    EXPECT_EQ(ParticlesMade().size(), 4u);
    for (int32_t table : {slot::rayoTabla1, slot::rayoTabla2, slot::rayoTabla3}) {
        ASSERT_EQ(BoltRows(table), 1);
        EXPECT_EQ(BoltPoint(table, 0, 0), 364);
        EXPECT_EQ(BoltPoint(table, 0, 1), 395);
    }
}

// The target and the alpha are both set, so the missing charge alone must stop the ray. The alpha
// stays at 1 and no table is built, which shows that the whole ray step was passed over.
TEST_F(CraftDrawingTest, WithoutTeslaChargeNoRayIsBuiltOrDrawn) {
    Slot(craft, slot::objetivoX) = 400;
    Slot(craft, slot::rayoAlfa) = 1;
    Draw();
    EXPECT_TRUE(Lines().empty());
    EXPECT_TRUE(ParticlesMade().empty());
    EXPECT_EQ(Slot(craft, slot::rayoAlfa).Real(), 1);
    EXPECT_FALSE(Slot(craft, slot::rayoTabla1).IsArray());
}

TEST_F(CraftDrawingTest, HeadlightsShineOnlyInTheCityAndTheCaverns) {
    struct Case {
        const char* level;
        bool lights;
    };
    const Case cases[] = {{"city", true}, {"cavernas", true}, {"mar", false}, {"jungla", false}, {"final", false}};
    for (const Case& test : cases) {
        Slot(craft, slot::fase) = test.level;
        Draw();
        const std::vector<StandInCall> cones = SpriteDraws(sprite::luces_SPR);
        const std::vector<StandInCall> lamps = SpriteDraws(sprite::luces2_SPR);
        ASSERT_EQ(cones.size(), test.lights ? 1u : 0u) << test.level;
        ASSERT_EQ(lamps.size(), test.lights ? 1u : 0u) << test.level;
        if (!test.lights) continue;
        // The lamp sits 13 right of and 50 above the craft at (300, 400), and the cone below 15
        // right and 55 above. The cone's alpha flickers, so it is held between 0.3 and 0.8.
        EXPECT_EQ(lamps[0].numbers, (std::vector<double>{sprite::luces2_SPR, -1, 313, 350, 1, 1, 0, c_white, 1}));
        EXPECT_EQ(cones[0].numbers.at(2), 315);
        EXPECT_EQ(cones[0].numbers.at(3), 345);
        EXPECT_GE(cones[0].numbers.at(8), 0.3);
        EXPECT_LE(cones[0].numbers.at(8), 0.8);
    }
}

}  // namespace
