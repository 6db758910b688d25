// The jungle's river (rio) and light rays (GodRay): their set-up, the glints'
// and rays' movement and recycling, the reflection drawn through the wave
// shader with its uniforms, and the flickering draws.
#include "SceneryFixture.h"

namespace {

using namespace fwl;
using namespace scenery;

// The order matters: a name's index is also its handle's offset from 70, so "time" gets 70 and
// "alpha" gets 74.
const char* const kUniformNames[] = {"time", "wave_amount", "wave_distortion", "wave_speed", "alpha"};

// Create looks up the uniforms, so SetUp installs the handle answer before a test places the
// river. The later draw test can then tell from the handle alone which uniform each value was sent
// to.
class RiverTest : public SceneryTest {
protected:
    void SetUp() override {
        SceneryTest::SetUp();
        // Each uniform gets its own handle: 70 plus the order it was asked in.
        g_StandIns.answers["shader_get_uniform"] = [](CTaggedValue& result, const std::vector<double>&) {
            TaggedValue_SetReal(&result, 70 + static_cast<double>(g_StandIns.Named("shader_get_uniform").size()));
        };
    }
    CLiveInstance* PlaceRiver() { return Place(object::rio, -1, 64, 0, fwl_Object_rio_Create_0); }
    // A glint row holds its x in column 0 and its height above the river line in column 1. Draw
    // subtracts that height from the river's y.
    static void SetGlint(CLiveInstance* river, int row, double x, double height) {
        Slot(river, slot::brillo).Element(row, 0) = x;
        Slot(river, slot::brillo).Element(row, 1) = height;
    }
    static double Glint(CLiveInstance* river, int row, int column) { return Slot(river, slot::brillo).At(row, column); }
};

TEST_F(RiverTest, CreateSetsTheRiverLineTheShadersUniformsAndTwentyWholeGlints) {
    // The fraction has to be set before the river is placed, because Create rolls the glints'
    // positions.
    g_RandomFraction = 0.3;
    CLiveInstance* river = PlaceRiver();
    EXPECT_EQ(river->y, 830);
    EXPECT_EQ(Slot(river, slot::desfaseY).Real(), 360);
    const std::vector<StandInCall> asked = g_StandIns.Named("shader_get_uniform");
    ASSERT_EQ(asked.size(), 5u);
    const int32_t handles[] = {slot::uni_time, slot::uni_wave_amount, slot::uni_wave_distortion, slot::uni_wave_speed,
                               slot::wave_alpha};
    const int32_t values[] = {slot::var_time_var, slot::var_wave_amount, slot::var_wave_distortion,
                              slot::var_wave_speed, slot::var_alpha};
    const double expected[] = {0, 40, 100, 1, 0.8};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(asked[i].numbers.at(0), shader::shd_wave);
        EXPECT_EQ(asked[i].texts.at(1), kUniformNames[i]);
        EXPECT_EQ(Slot(river, handles[i]).Real(), 70 + i);
        EXPECT_EQ(Slot(river, values[i]).Real(), expected[i]);
    }
    for (int row = 0; row < 20; ++row) {
        EXPECT_EQ(Glint(river, row, 0), 300);  // round(0.3 of 0..1000)
        EXPECT_EQ(Glint(river, row, 1), 30);
    }
    // Two rolls, x and height, for each of the 20 glints.
    EXPECT_EQ(g_StandIns.Named(kRandomRange).size(), 40u);
}

TEST_F(RiverTest, GlintsStreamLeftSlowerTheHigherTheyAreAndComeBackAtTheRightEdge) {
    const struct {
        double x;
        double height;
        double scroll;
        double x2;
        double height2;
    } cases[] = {
        {500, 0, 6, 481, 0},      {500, 100, 6, 491, 100}, {500, 50, 0, 492, 50},
        {-11, 0, 6, -30, 0},      {-12, 0, 6, 1110, 50},   {-28, 100, 0, 1110, 50},
    };
    CLiveInstance* river = PlaceRiver();
    // The river follows the view to 777, yet the glints keep the same limits, so their x is
    // measured from the screen's left edge.
    ScrollTo(777);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.x);
        Global(global::Velocidad) = c.scroll;
        SetGlint(river, 7, c.x, c.height);
        fwl_Object_rio_Step_0(river, river);
        EXPECT_EQ(Glint(river, 7, 0), c.x2);
        EXPECT_EQ(Glint(river, 7, 1), c.height2);
        EXPECT_EQ(river->x, 777);
    }
}

TEST_F(RiverTest, TheRiverRisesWhenTheCraftFliesLow) {
    CLiveInstance* river = PlaceRiver();
    craft->SetPosition(200, 460);
    fwl_Object_rio_Step_0(river, river);
    // The craft went from 360 to 460, and 0.4 of those 100 pixels takes the river from 830 to 790.
    // Saving 460 in desfaseY keeps the next Step from applying the same shift again.
    EXPECT_EQ(river->y, 790);
    EXPECT_EQ(Slot(river, slot::desfaseY).Real(), 460);
}

TEST_F(RiverTest, TheReflectionIsTheBandUnderTheSceneUpsideDownThroughTheWaveShader) {
    Global(global::escalaX) = 0.5;  // a 2160 x 1440 application surface
    Global(global::escalaY) = 0.5;
    g_StandIns.AnswerReal("surface_get_width", 2160);
    CLiveInstance* river = PlaceRiver();
    const double surface = Unit(river, river).Get(var::application_surface);
    const std::vector<StandInCall> calls = Drawn(fwl_Object_rio_Draw_74, river);
    std::vector<std::string> order;
    for (const StandInCall& call : calls) {
        // Size queries and random rolls draw nothing, so they are left out of the order being
        // checked.
        if (call.name != "surface_get_width" && call.name != kRandom) order.push_back(call.name);
    }
    // Eight calls make the reflection and 20 draw the glints. The shader is reset before the first
    // glint, so the waves affect the reflection alone.
    ASSERT_EQ(order.size(), 28u);
    EXPECT_EQ(std::vector<std::string>(order.begin(), order.begin() + 8),
              (std::vector<std::string>{"shader_set", "shader_set_uniform_f", "shader_set_uniform_f",
                                        "shader_set_uniform_f", "shader_set_uniform_f", "shader_set_uniform_f",
                                        kSurfacePart, "shader_reset"}));
    EXPECT_EQ(Only(calls, "shader_set").at(0).numbers.at(0), shader::shd_wave);
    const std::vector<StandInCall> uniforms = Only(calls, "shader_set_uniform_f");
    // The time starts at 0 and grows by 0.25 before it is sent, so the first draw sends 0.25 and
    // the second 0.5.
    const std::vector<std::vector<double>> sent = {{70, 0.25}, {71, 40}, {72, 100}, {73, 1}, {74, 0.8}};
    for (std::size_t i = 0; i < sent.size(); ++i) EXPECT_EQ(uniforms.at(i).numbers, sent[i]);
    const StandInCall part = Only(calls, kSurfacePart).at(0);
    ASSERT_EQ(part.numbers.size(), 11u);
    // Source sizes are in surface pixels, so a scale of 0.5 doubles them: 300 rows are 150 on
    // screen. The negative y scale flips the band, which reaches up from 830 by 300 * 0.375 =
    // 112.5 pixels. The width, 2160 * 0.505 = 1090.8, is slightly more than the 1080 of the plain
    // scale.
    EXPECT_EQ(part.numbers, (std::vector<double>{surface, 0, 960, 2160, 300, 0, 830, 0.505, -0.375, c_white, 1}));
    EXPECT_DOUBLE_EQ(part.numbers[4] * -part.numbers[8], 112.5);  // on screen, whatever the resolution

    Drawn(fwl_Object_rio_Draw_74, river);
    EXPECT_EQ(Only(g_StandIns.calls, "shader_set_uniform_f").at(0).numbers, (std::vector<double>{70, 0.5}));
}

TEST_F(RiverTest, TheGlintsTwinkleOverTheRiverLine) {
    g_RandomFraction = 0.25;
    CLiveInstance* river = PlaceRiver();
    SetGlint(river, 0, 123, 45);
    const std::vector<StandInCall> glints = Only(Drawn(fwl_Object_rio_Draw_74, river), "draw_sprite_ext");
    ASSERT_EQ(glints.size(), 20u);
    // The y is 830 - 45 = 785, and the alpha is a fresh roll up to 0.8, here 0.25 * 0.8 = 0.2.
    EXPECT_EQ(glints[0].numbers, (std::vector<double>{sprite::brillo_SPR, -1, 123, 785, 1, 1, 0, c_white, 0.2}));
    const std::vector<StandInCall> picks = g_StandIns.Named(kRandom);
    ASSERT_EQ(picks.size(), 20u);
    EXPECT_EQ(picks[0].numbers, (std::vector<double>{0.8}));
}

class LightRaysTest : public SceneryTest {
protected:
    CLiveInstance* PlaceRays() { return Place(object::GodRay, -1, 128, 0, fwl_Object_GodRay_Create_0); }
    // Column 0 is a ray's x in the room, and column 1 is how far above the object's y it is drawn.
    static double Ray(CLiveInstance* rays, int row, int column) { return Slot(rays, slot::ray).At(row, column); }
};

TEST_F(LightRaysTest, CreateHangsFiveRaysAboveTheScreen) {
    CLiveInstance* rays = PlaceRays();
    EXPECT_EQ(rays->y, -100);
    EXPECT_EQ(Slot(rays, slot::desfaseY).Real(), 360);
    const double rows[5][2] = {{200, 64}, {300, 32}, {1000, 128}, {1200, 128}, {1800, 128}};
    for (int row = 0; row < 5; ++row) {
        EXPECT_EQ(Ray(rays, row, 0), rows[row][0]);
        EXPECT_EQ(Ray(rays, row, 1), rows[row][1]);
    }
}

TEST_F(LightRaysTest, RaysMoveAgainstTheScrollAndComeBackFarAheadAtANewHeight) {
    CLiveInstance* rays = PlaceRays();
    g_RandomFraction = 0;  // the nearest comeback, the lowest height
    const struct {
        double viewLeft;
        double scroll;
        double x;
        double x2;
        double rise2;
    } cases[] = {
        {0, 6, 200, 194, 64},      {0, 0, 200, 200, 64},  {1000, 6, 606, 600, 64},
        {1000, 6, 605, 2000, 64},  {1000, 0, 599, 2000, 64},
    };
    for (const auto& c : cases) {
        // A ray comes back once its new x is more than 400 pixels left of the view. With the view
        // at 1000, 606 moves to 600 and stays, but 605 moves to 599 and returns at 2000, which is
        // the view plus 1000.
        SCOPED_TRACE(c.x);
        ScrollTo(static_cast<float>(c.viewLeft));
        Global(global::Velocidad) = c.scroll;
        Slot(rays, slot::ray).Element(0, 0) = c.x;
        Slot(rays, slot::ray).Element(0, 1) = 64;
        fwl_Object_GodRay_Step_0(rays, rays);
        EXPECT_EQ(Ray(rays, 0, 0), c.x2);
        EXPECT_EQ(Ray(rays, 0, 1), c.rise2);
        EXPECT_EQ(rays->x, c.viewLeft + 1);
    }
    // The highest roll gives the other end of both ranges: 5000 pixels ahead of the view and a
    // height of 300. The last case left the scroll at 0, so -401 is already past the limit of
    // -400.
    g_RandomFraction = 1;
    ScrollTo(0);
    Slot(rays, slot::ray).Element(1, 0) = -401;
    fwl_Object_GodRay_Step_0(rays, rays);
    EXPECT_EQ(Ray(rays, 1, 0), 5000);
    EXPECT_EQ(Ray(rays, 1, 1), 300);
}

TEST_F(LightRaysTest, RaysAreDrawnFromTheirHeightWithAFlickeringAlpha) {
    g_RandomFraction = 0.5;
    CLiveInstance* rays = PlaceRays();
    craft->SetPosition(200, 410);
    fwl_Object_GodRay_Step_0(rays, rays);  // the rays sink 20 pixels with the scene
    const std::vector<StandInCall> draws = Only(Drawn(fwl_Object_GodRay_Draw_0, rays), "draw_sprite_ext");
    ASSERT_EQ(draws.size(), 5u);
    // The x is 300 less one step of scroll, 6. The object's y went from -100 to -120, and this
    // ray's height of 32 puts it at -152. The alpha 0.7 is halfway between 0.6 and 0.8.
    EXPECT_EQ(draws[1].numbers, (std::vector<double>{sprite::godray_SPR, -1, 294, -120 - 32, 1, 1, 0, c_white, 0.7}));
    const std::vector<StandInCall> flicker = g_StandIns.Named(kRandomRange);
    // One roll for each ray, so the five flicker independently.
    ASSERT_EQ(flicker.size(), 5u);
    EXPECT_EQ(flicker[0].numbers, (std::vector<double>{0.6, 0.8}));
}

}  // namespace
