// The sea level's wave and cloud strips: their set-up, the wrap-around ahead
// of the view, how far each strip rises or sinks against the craft, and what
// each one draws (strip copies, glint, sun, horizon band, blend mode).
#include "SceneryFixture.h"

#include <cmath>

namespace {

using namespace fwl;
using namespace scenery;

// Each row of the table built from this struct names a wave layer's object, sprite and event
// functions, followed by the values its Create and Draw must produce. The tests place a layer,
// which runs Create, then call Step or Draw directly and compare the instance's variables or the
// recorded drawing calls. Heights depend on the craft: Create stores its height, and the strip
// shifts as the craft leaves the middle of the view, so a test that moves the craft must put it
// back before placing the next layer.
struct Wave {
    const char* name;
    int32_t object;
    int32_t sprite;
    EventUnit create;
    EventUnit step;
    EventUnit draw;
    double imageSpeed;
    double capaY;
    double speed;
    double colour;
    double verticalFactor;  // strip pixels per pixel the craft moves down
};

// Fills the first six members from the object's name and sprite, so their order in Wave must stay
// as it is. The name is also pasted into the three event functions' names.
#define WAVE(n, s) #n, object::n, sprite::s, fwl_Object_##n##_Create_0, fwl_Object_##n##_Step_0, fwl_Object_##n##_Draw_0
// The rows run from the nearest strip to the farthest: the vertical factor shrinks from -0.6 to 0
// while the speed climbs from -6 to 5.5. Tests pick rows by index, such as 0 and 3 for the glints
// and 9 for the horizon band, so a row put in between would shift them. The last two colours are
// the greys 0xC0C0C0 and 0x808080, the others are white.
const Wave kWaves[] = {
    {WAVE(Waves0, waves1_SPR), 0.3, 250, -6, 16777215, -0.6},
    {WAVE(Waves1, waves1_SPR), 0.27, 190, -2, 16777215, -0.5},
    {WAVE(Waves2, waves1_SPR), 0.25, 180, 0, 16777215, -0.4},
    {WAVE(Waves3, waves2_SPR), 0.25, 175, 1, 16777215, -0.3},
    {WAVE(Waves33, waves2_SPR), 0.28, 205, 2, 16777215, -0.25},
    {WAVE(Waves4, waves3_SPR), 0.25, 305, 3, 16777215, -0.2},
    {WAVE(Waves44, waves3_SPR), 0.25, 315, 4, 16777215, -0.15},
    {WAVE(Waves5, waves4_SPR), 0.15, 327, 4.5, 16777215, -0.1},
    {WAVE(Waves6, waves4_SPR), 0.1, 350, 5, 12632256, -0.05},
    {WAVE(Waves7, waves4_SPR), 0.05, 375, 5.5, 8421504, 0},
};
#undef WAVE

class SeaLayersTest : public SceneryTest {
protected:
    // Runs Create as part of placing, so the craft must already be at the height the layer is to
    // take.
    CLiveInstance* PlaceWave(const Wave& wave, float x = 0, float y = 300) {
        return Place(wave.object, wave.sprite, x, y, wave.create);
    }
    // The y of the strip's copies (all copies share it).
    double StripTop(const Wave& wave, CLiveInstance* layer) {
        const std::vector<StandInCall> copies = Only(Drawn(wave.draw, layer), "draw_sprite_ext");
        // At least six, not exactly six, because a strip with a glint draws that through the same
        // function, after its copies. Entry 0 is thus a copy of the strip, and its number 3 is the
        // y.
        EXPECT_GE(copies.size(), 6u);
        return copies.at(0).numbers.at(3);
    }
    Value Get(CLiveInstance* layer, int32_t variable) { return Unit(layer, layer).Get(variable); }
};

TEST_F(SeaLayersTest, EveryWaveStartsWithItsOwnPaceOffsetAndDriftTakingTheCraftsHeight) {
    for (const Wave& wave : kWaves) {
        SCOPED_TRACE(wave.name);
        CLiveInstance* layer = PlaceWave(wave);
        EXPECT_NEAR(Get(layer, var::image_speed).Real(), wave.imageSpeed, 1e-6);
        EXPECT_EQ(Slot(layer, slot::capaY).Real(), wave.capaY);
        // The craft starts at 360, and Create copies that height.
        EXPECT_EQ(Slot(layer, slot::desfaseY).Real(), 360);
        EXPECT_EQ(Get(layer, var::direction).Real(), 0);
        EXPECT_NEAR(Get(layer, var::speed).Real(), wave.speed, 1e-6);
        // With direction 0 the whole speed is horizontal, so a negative one moves the strip to the
        // left.
        EXPECT_NEAR(Get(layer, var::hspeed).Real(), wave.speed, 1e-6);
    }
}

TEST_F(SeaLayersTest, TheCloudStripsDriftAlmostWithTheScrollAndKeepTheirPace) {
    const struct {
        int32_t object;
        EventUnit create;
        double speed;
    } clouds[] = {{object::FondoMar1, fwl_Object_FondoMar1_Create_0, 5.8},
                  {object::FondoMar2, fwl_Object_FondoMar2_Create_0, 5.7}};
    for (const auto& cloud : clouds) {
        CLiveInstance* layer = Place(cloud.object, sprite::nubesMar_SPR, 0, 416, cloud.create);
        EXPECT_NEAR(Get(layer, var::speed).Real(), cloud.speed, 1e-6);
        EXPECT_EQ(Get(layer, var::direction).Real(), 0);
        EXPECT_EQ(Get(layer, var::image_speed).Real(), 1);
    }
}

// Waves jump when they are more than 545 behind the view's left edge, and land at 1080 + 545 =
// 1625. Clouds use 1080 and land at 1080 + 1080 = 2160. Exactly 545 or 1080 behind is not yet
// enough. The new place is counted from the view, not from the old x: -900 lands on 1625 just as
// -545.5 does.
TEST_F(SeaLayersTest, AStripFallenBehindTheViewJumpsPastItsRightEdgeAndOnlyThen) {
    const struct {
        int32_t object;
        int32_t sprite;
        EventUnit create;
        EventUnit step;
        double behind;  // x relative to the view's left edge at the start of the step
        double after;   // the same after the step
    } cases[] = {
        {object::Waves2, sprite::waves1_SPR, fwl_Object_Waves2_Create_0, fwl_Object_Waves2_Step_0, -545.5, 1625},
        {object::Waves2, sprite::waves1_SPR, fwl_Object_Waves2_Create_0, fwl_Object_Waves2_Step_0, -545, -545},
        {object::Waves2, sprite::waves1_SPR, fwl_Object_Waves2_Create_0, fwl_Object_Waves2_Step_0, -900, 1625},
        {object::Waves7, sprite::waves4_SPR, fwl_Object_Waves7_Create_0, fwl_Object_Waves7_Step_0, 3000, 3000},
        {object::FondoMar1, sprite::nubesMar_SPR, fwl_Object_FondoMar1_Create_0, fwl_Object_FondoMar1_Step_0, -1081,
         2160},
        {object::FondoMar2, sprite::nubesMar_SPR, fwl_Object_FondoMar2_Create_0, fwl_Object_FondoMar2_Step_0, -1080,
         -1080},
    };
    // A view away from 0 shows that both the limit and the landing place follow the view: -545.5
    // is x 3454.5 and becomes 5625.
    ScrollTo(4000);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.behind);
        CLiveInstance* layer = Place(c.object, c.sprite, static_cast<float>(4000 + c.behind), 500, c.create);
        c.step(layer, layer);
        EXPECT_EQ(layer->x, 4000 + c.after);
    }
}

TEST_F(SeaLayersTest, TheStripsRiseAgainstTheCraftTheMoreTheNearerTheyAre) {
    for (const Wave& wave : kWaves) {
        SCOPED_TRACE(wave.name);
        CLiveInstance* layer = PlaceWave(wave);
        const double before = StripTop(wave, layer);
        // With the craft at 360 the strip stands at its own y plus capaY plus (factor + 0.4) times
        // 360. For Waves0 that is 300 + 250 - 72 = 478, for Waves7 300 + 375 + 144 = 819.
        EXPECT_EQ(before, 300 + wave.capaY + (wave.verticalFactor + 0.4) * 360);
        craft->SetPosition(200, 460);
        // The craft's move reaches the strip through Step. 100 pixels down lift Waves0 by 60 and
        // leave Waves7, with factor 0, where it was.
        wave.step(layer, layer);
        EXPECT_NEAR(StripTop(wave, layer) - before, 100 * wave.verticalFactor, 1e-4);
        // Back to the start height, since the next layer's Create reads it and the formula above
        // counts on 360.
        craft->SetPosition(200, 360);
    }
}

TEST_F(SeaLayersTest, WithoutACraftALayerHoldsItsPlace) {
    // -4 is the id that means no instance. Create then falls back to 360, and Step must leave y
    // alone without raising an error.
    Global(global::JugadorId) = -4;
    CLiveInstance* layer = PlaceWave(kWaves[0], 0, 640);
    EXPECT_EQ(Slot(layer, slot::desfaseY).Real(), 360);  // the view's middle, where the craft starts
    fwl_Object_Waves0_Step_0(layer, layer);
    EXPECT_EQ(layer->y, 640);
    EXPECT_TRUE(errors.Quiet()) << errors.Text();
}

TEST_F(SeaLayersTest, SixCopiesOfTheStripAroundItsXInTheStripsColour) {
    ScrollTo(2000);
    for (const Wave& wave : kWaves) {
        SCOPED_TRACE(wave.name);
        CLiveInstance* layer = PlaceWave(wave, 2500, 300);
        const std::vector<StandInCall> copies = Only(Drawn(wave.draw, layer), "draw_sprite_ext");
        std::vector<double> xs;
        for (const StandInCall& copy : copies) {
            // Skips the glint, which comes through the same call with another sprite.
            if (copy.numbers.at(0) != wave.sprite) continue;
            xs.push_back(copy.numbers.at(2));
            // Image -1 draws the instance's current frame, so the copies animate together.
            EXPECT_EQ(copy.numbers.at(1), -1);
            EXPECT_EQ(std::vector<double>(copy.numbers.begin() + 4, copy.numbers.end()),
                      (std::vector<double>{1, 1, 0, wave.colour, 1}));
        }
        // The copies are 545 apart, three to the left of the layer's x and two to the right: 2500
        // - 3 * 545 = 865 up to 2500 + 2 * 545 = 3590.
        EXPECT_EQ(xs, (std::vector<double>{865, 1410, 1955, 2500, 3045, 3590}));
    }
}

TEST_F(SeaLayersTest, TheGlintsSitAtTheSunsScreenXInAddedLightAndTheBlendIsNormalAfter) {
    ScrollTo(3000);
    const struct {
        const Wave& wave;
        double y;
        std::vector<double> rest;  // x scale, y scale, angle, colour, alpha
    } glints[] = {
        {kWaves[0], 640 - 140 + 250, {1.5, 2, 0, 16777215, 0.65}},
        {kWaves[3], 480 + 94 + 0.4 * 360, {1, 1, 0, 16777215, 0.8}},
    };
    for (const auto& glint : glints) {
        SCOPED_TRACE(glint.wave.name);
        CLiveInstance* layer = PlaceWave(glint.wave, 3100, static_cast<float>(glint.wave.capaY == 250 ? 640 : 480));
        const std::vector<StandInCall> calls = Drawn(glint.wave.draw, layer);
        ASSERT_GE(calls.size(), 3u);
        // The draw ends with the light and then the return to normal blending, so the light is the
        // last call but one. Without that return, whatever is drawn next would be added to the
        // picture too.
        const StandInCall& light = calls[calls.size() - 2];
        EXPECT_EQ(light.numbers.at(0), sprite::luzWave_SPR);
        // 3520 is the view's left edge plus 520, the same offset the sun has in the cloud test.
        // The layer's own x, 3100, plays no part.
        EXPECT_EQ(light.numbers.at(2), 3520);
        EXPECT_NEAR(light.numbers.at(3), glint.y, 1e-6);
        EXPECT_EQ(std::vector<double>(light.numbers.begin() + 4, light.numbers.end()), glint.rest);
        const std::vector<StandInCall> blends = Only(calls, kBlendMode);
        ASSERT_EQ(blends.size(), 2u);
        EXPECT_EQ(blends[0].numbers.at(0), bm_add);
        EXPECT_EQ(blends[1].numbers.at(0), bm_normal);
        EXPECT_EQ(calls.back().name, kBlendMode);
    }
    for (const Wave& plain : {kWaves[1], kWaves[2], kWaves[9]}) {
        EXPECT_TRUE(Only(Drawn(plain.draw, PlaceWave(plain)), kBlendMode).empty()) << plain.name;
    }
}

TEST_F(SeaLayersTest, TheFarthestWaveDrawsADarkHorizonBandAcrossTheViewThenWhiteAgain) {
    ScrollTo(1234);
    CLiveInstance* layer = PlaceWave(kWaves[9], 1300, 160);
    const std::vector<StandInCall> calls = Drawn(fwl_Object_Waves7_Draw_0, layer);
    ASSERT_GE(calls.size(), 3u);
    // The top comes to 160 + 375 + 144 = 679, so the band runs from 721 to 724. Across, it spans
    // the view's 1080 pixels, 1234 to 2314, wherever the layer stands.
    const double top = 160 + 375 + 0.4 * 360;
    EXPECT_EQ(calls[0].name, "draw_set_colour");
    EXPECT_EQ(calls[0].numbers.at(0), MakeColourRgb(31, 37, 45));
    EXPECT_EQ(calls[1].name, "draw_rectangle");
    EXPECT_EQ(calls[1].numbers, (std::vector<double>{1234, top + 42, 2314, top + 45, 0}));
    // The drawing colour is shared state, so it must be white again before anything else is drawn.
    EXPECT_EQ(calls[2].name, "draw_set_colour");
    EXPECT_EQ(calls[2].numbers.at(0), c_white);
    EXPECT_TRUE(Only(Drawn(fwl_Object_Waves6_Draw_0, PlaceWave(kWaves[8])), "draw_rectangle").empty());
}

TEST_F(SeaLayersTest, TheCloudsShineAddedFourTimesAndTheNearerOnesAtHalfLightTheSunStaysOnScreen) {
    const struct {
        int32_t object;
        EventUnit create;
        EventUnit draw;
        double alpha;
        bool sun;
    } clouds[] = {
        {object::FondoMar1, fwl_Object_FondoMar1_Create_0, fwl_Object_FondoMar1_Draw_0, 1, true},
        {object::FondoMar2, fwl_Object_FondoMar2_Create_0, fwl_Object_FondoMar2_Draw_0, 0.5, false},
    };
    // Two view positions tell the sun, fixed at 520 from the view's left edge, from the clouds,
    // which follow their layer's x.
    for (const float viewLeft : {0.0f, 5555.0f}) {
        ScrollTo(viewLeft);
        for (const auto& cloud : clouds) {
            CLiveInstance* layer = Place(cloud.object, sprite::nubesMar_SPR, viewLeft + 100, 416, cloud.create);
            const std::vector<StandInCall> calls = Drawn(cloud.draw, layer);
            // Four cloud copies, the sun for the first layer only, and the two blend changes
            // around them: seven or six calls.
            ASSERT_EQ(calls.size(), (cloud.sun ? 5u : 4u) + 2u);
            EXPECT_EQ(calls.front().name, kBlendMode);
            EXPECT_EQ(calls.front().numbers.at(0), bm_add);
            EXPECT_EQ(calls.back().name, kBlendMode);
            EXPECT_EQ(calls.back().numbers.at(0), bm_normal);
            std::size_t first = 1;
            if (cloud.sun) {
                EXPECT_EQ(calls[1].numbers,
                          (std::vector<double>{sprite::sol_SPR, -1, viewLeft + 520, 416, 1, 1, 0, c_white, 0.6}));
                first = 2;
            }
            for (int i = -2; i <= 1; ++i) {
                // Copies run from two cloud widths left of the layer to one width right. The index
                // shifts i = -2 to the first cloud call, which comes after the sun if there is
                // one.
                EXPECT_EQ(calls[first + i + 2].numbers,
                          (std::vector<double>{sprite::nubesMar_SPR, -1, viewLeft + 100 + i * 1080.0, 416, 1, 1, 0,
                                               c_white, cloud.alpha}));
            }
        }
    }
}

TEST_F(SeaLayersTest, AWaveWithoutAnImageDrawsNoStripAndDoesNotHang) {
    CLiveInstance* layer = PlaceWave(kWaves[2]);
    // The image is taken away only after Create, so the layer is otherwise set up normally.
    // Reaching the check at all shows that Draw returns.
    layer->SetSpriteIndex(-1);
    EXPECT_TRUE(Only(Drawn(fwl_Object_Waves2_Draw_0, layer), "draw_sprite_ext").empty());
}

}  // namespace
