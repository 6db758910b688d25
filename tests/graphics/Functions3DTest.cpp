// The 3D built-ins: mode switches, projections, world transforms and their
// stack, the matrix built-ins against hand-computed matrices, the frustum,
// the checked built-ins' errors, and the registration order.
#include "Builtin3DTestSupport.h"

#include <cmath>

#include "graphics/internal/TransformStack.h"
#include "support/RegisteredRows.h"

namespace {

using Functions3DTest = Builtin3DTest;

// Sixteen numbers, row by row. Points are row vectors, so a translation stands in elements 12, 13
// and 14, which the tests below overwrite.
std::vector<double> Identity() { return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}; }

// The size is asserted first so the loop can't index past the shorter list. A failed ASSERT leaves
// only this helper, and the calling test goes on.
void ExpectMatrixNear(const std::vector<double>& got, const std::vector<double>& want, const char* what) {
    ASSERT_EQ(got.size(), want.size()) << what;
    for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-6) << what << " element " << i;
}

TEST_F(Functions3DTest, TheFamilyIsRegisteredInItsOrderWithBothColourSpellings) {
    // Starting at -1, which is no valid row, keeps an index that was never filled in from passing
    // for row 0.
    int32_t start = -1, colour = -1, color = -1, frustum = -1, ambient = -1, modelFloor = -1, blend = -1, flush = -1;
    ASSERT_TRUE(Code_Function_Lookup("d3d_start", &start));
    ASSERT_TRUE(Code_Function_Lookup("d3d_vertex_color", &color));
    ASSERT_TRUE(Code_Function_Lookup("d3d_vertex_colour", &colour));
    ASSERT_TRUE(Code_Function_Lookup("frustum_test_sphere", &frustum));
    ASSERT_TRUE(Code_Function_Lookup("d3d_light_define_ambient", &ambient));
    ASSERT_TRUE(Code_Function_Lookup("d3d_model_floor", &modelFloor));
    ASSERT_TRUE(Code_Function_Lookup("Quilo_EnableAlphaBlend", &blend));
    ASSERT_TRUE(Code_Function_Lookup("draw_texture_flush", &flush));
    EXPECT_EQ(start, 0);
    // Both spellings are separate neighbouring rows, color first, that share one routine.
    EXPECT_EQ(colour, color + 1);
    EXPECT_EQ(Code_Function_Row(color)->routine, Code_Function_Row(colour)->routine);
    EXPECT_EQ(ambient, frustum + 1);
    EXPECT_EQ(blend, modelFloor + 1);
    // These checks pin the end of the table: the flush is the last row, and the row before it
    // shares its routine with Quilo_EnableAlphaBlend. Adding, removing or moving a built-in means
    // updating the total and perhaps the neighbour checks too.
    EXPECT_EQ(flush, Code_Function_Count() - 1);
    EXPECT_EQ(Code_Function_Row(flush - 1)->routine, Code_Function_Row(blend)->routine) << "draw_enable_alphablend";
    EXPECT_EQ(Code_Function_Row(frustum)->argCount, 4);
    EXPECT_EQ(Code_Function_Count(), 94);
}

TEST_F(Functions3DTest, StartAndEndSwitchModePerspectiveAndDepthTestTogether) {
    EXPECT_EQ(Call("d3d_start"), 1.0);
    // A reference to the live flags, so the checks after d3d_end see the new values without
    // fetching them again.
    const DrawingFlags& flags = Graphics_DrawingFlags();
    EXPECT_TRUE(flags.mode3D);
    EXPECT_TRUE(flags.perspective);
    EXPECT_TRUE(flags.hidden);
    // Depth is held between 0 and 16000: 20000 comes back as 16000, and below, -50 comes back as
    // 0.
    Call("d3d_set_depth", {20000});
    EXPECT_EQ(Draw_State().depth, 16000.0f);
    EXPECT_EQ(Call("d3d_end"), 1.0);
    EXPECT_FALSE(flags.mode3D);
    EXPECT_FALSE(flags.perspective);
    EXPECT_FALSE(flags.hidden);
    Call("d3d_set_depth", {-50});
    EXPECT_EQ(Draw_State().depth, 0.0f);
}

TEST_F(Functions3DTest, FogRangeWrapsToSixteenBitsAndSwitchesReachTheCache) {
    // The fog distances lose their fraction and wrap as signed 16-bit numbers: 10.7 becomes 10,
    // and 40000 becomes 40000 - 65536 = -25536.
    Call("d3d_set_fog", {1, 0x0000FF, 10.7, 40000});
    const DrawingFlags& flags = Graphics_DrawingFlags();
    EXPECT_TRUE(flags.fogEnabled);
    EXPECT_EQ(flags.fogStart, 10.0f);
    EXPECT_EQ(flags.fogEnd, -25536.0f);
    Call("d3d_set_culling", {1});
    // Together with the lighting call below this brackets the point where a number counts as true:
    // 0.4 switches off and 0.5 switches on.
    Call("d3d_set_zwriteenable", {0.4});
    Call("d3d_set_shading", {0});
    Call("d3d_set_lighting", {0.5});
    EXPECT_EQ(RenderStateCache_GetState(kStateCullMode), 2u);
    EXPECT_EQ(RenderStateCache_GetState(kStateZWriteEnable), 0u);
    EXPECT_EQ(RenderStateCache_GetState(kStateShadeMode), 1u);
    EXPECT_EQ(RenderStateCache_GetState(kStateLighting), 1u);
    EXPECT_TRUE(Light_LightingEnabled());
    // The two names drive the same cached state: one switches blending off, the other switches it
    // on again.
    EXPECT_EQ(Call("draw_enable_alphablend", {0}), 0.0);
    EXPECT_EQ(RenderStateCache_GetState(kStateAlphaBlendEnable), 0u);
    Call("Quilo_EnableAlphaBlend", {1});
    EXPECT_EQ(RenderStateCache_GetState(kStateAlphaBlendEnable), 1u);
}

TEST_F(Functions3DTest, MatrixBuildRotatesBeforeItScalesAndTranslatesLast) {
    Call("matrix_build", {10, 20, 30, 0, 0, 0, 1, 1, 1});
    std::vector<double> translated = Identity();
    translated[12] = 10;
    translated[13] = 20;
    translated[14] = 30;
    ExpectMatrixNear(Row(), translated, "translation only");
    // The expected matrix tells the two orders apart. Rotating first gives rows (0, -1) and (1,
    // 0), and the x scale then doubles the first column, giving (0, -1) and (2, 0). Scaling first
    // would double the first row instead, giving (0, -2) and (1, 0).
    Call("matrix_build", {0, 0, 0, 0, 0, 90, 2, 1, 1});
    ExpectMatrixNear(Row(), {0, -1, 0, 0, 2, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, "z rotation then x scale");
    Call("matrix_build", {0, 0, 0, 90, 0, 0, 1, 1, 1});
    ExpectMatrixNear(Row(), {1, 0, 0, 0, 0, 0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1}, "x rotation");
}

TEST_F(Functions3DTest, MatrixMultiplyAppliesTheFirstMatrixFirst) {
    std::vector<double> translate = Identity();
    translate[12] = 1;
    translate[13] = 2;
    translate[14] = 3;
    std::vector<double> scale = Identity();
    scale[0] = 2;
    scale[5] = 3;
    scale[10] = 4;
    // With the translation applied first, its offsets are scaled too: (1, 2, 3) by (2, 3, 4) gives
    // (2, 6, 12). In the opposite order the last row would still read 1, 2, 3.
    Call("matrix_multiply", {Array(translate), Array(scale)});
    ExpectMatrixNear(Row(), {2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 2, 6, 12, 1}, "the translation is scaled");
}

TEST_F(Functions3DTest, MatrixSetAndGetGoThroughTheSlots) {
    std::vector<double> m = Identity();
    m[12] = 5;
    Call("matrix_set", {2, Array(m)});
    Call("matrix_get", {2});
    ExpectMatrixNear(Row(), m, "world");
    // Reading the matrix back is not enough; the last transform the device was given must also be
    // the world one, which ties slot 2 to World.
    const auto transforms = device.CallsOf(DeviceCallKind::Transform);
    ASSERT_FALSE(transforms.empty());
    EXPECT_EQ(transforms.back().a, static_cast<uint32_t>(TransformSlot::World));
}

TEST_F(Functions3DTest, WorldTransformsSetOrAppendAndTransformVertexUsesTheWorld) {
    Call("d3d_transform_set_rotation_z", {90});
    Call("d3d_transform_vertex", {1, 0, 0});
    ExpectMatrixNear(Row(), {0, -1, 0}, "rotated by z");
    Call("d3d_transform_set_rotation_axis", {0, 0, 1, 90});
    Call("d3d_transform_vertex", {1, 0, 0});
    ExpectMatrixNear(Row(), {0, -1, 0}, "the axis form turns the same way");
    // A set call replaces the world, so the rotation above is gone; an add call appends a step
    // after those already there. Here (1, 1, 1) moves to (2, 1, 1) and is then scaled to (4, 3,
    // 4).
    Call("d3d_transform_set_translation", {1, 0, 0});
    Call("d3d_transform_add_scaling", {2, 3, 4});
    Call("d3d_transform_vertex", {1, 1, 1});
    ExpectMatrixNear(Row(), {4, 3, 4}, "translated, then scaled");
    // The third step follows the first two: (0, 1, 0) moves to (1, 1, 0), scales to (2, 3, 0), and
    // the quarter turn about x carries y = 3 to z = -3.
    Call("d3d_transform_add_rotation_x", {90});
    Call("d3d_transform_vertex", {0, 1, 0});
    ExpectMatrixNear(Row(), {2, 0, -3}, "then turned about x");
    Call("d3d_transform_set_identity");
    Call("d3d_transform_vertex", {7, 8, 9});
    ExpectMatrixNear(Row(), {7, 8, 9}, "identity");
}

TEST_F(Functions3DTest, TheStackHoldsFiftyOneWorldsAndAnEmptyPopChangesNothing) {
    // Clearing first makes the checks on an empty stack independent of what it held before. Pop,
    // top and discard must each answer 0 on it.
    Call("d3d_transform_stack_clear");
    EXPECT_EQ(Call("d3d_transform_stack_empty"), 1.0);
    EXPECT_EQ(Call("d3d_transform_stack_pop"), 0.0);
    EXPECT_EQ(Call("d3d_transform_stack_top"), 0.0);
    EXPECT_EQ(Call("d3d_transform_stack_discard"), 0.0);
    Call("d3d_transform_set_translation", {1, 2, 3});
    for (int i = 0; i < 51; ++i) ASSERT_EQ(Call("d3d_transform_stack_push"), 1.0) << i;
    EXPECT_EQ(Call("d3d_transform_stack_push"), 0.0) << "the 52nd";
    // The world is changed before top is called; otherwise the check below would pass even if top
    // restored nothing.
    Call("d3d_transform_set_identity");
    EXPECT_EQ(Call("d3d_transform_stack_top"), 1.0);
    Call("d3d_transform_vertex", {0, 0, 0});
    ExpectMatrixNear(Row(), {1, 2, 3}, "top restores the pushed world");
    // Discard takes off a single entry, so after 51 pushes the stack is still not empty, and it
    // takes the clear to empty it.
    EXPECT_EQ(Call("d3d_transform_stack_discard"), 1.0);
    EXPECT_EQ(Call("d3d_transform_stack_empty"), 0.0);
    Call("d3d_transform_stack_clear");
    EXPECT_EQ(Call("d3d_transform_stack_empty"), 1.0);
}

TEST_F(Functions3DTest, TheFrustumOfAPerspectiveProjectionCullsSpheresOutsideIt) {
    // The eye is at the origin looking along +z with y up, a 60 degree field of view, aspect 1,
    // near plane 1 and far plane 1000.
    Call("d3d_set_projection_ext", {0, 0, 0, 0, 0, 1, 0, 1, 0, 60, 1, 1, 1000});
    EXPECT_FALSE(Graphics_DrawingFlags().orthographic);
    EXPECT_FALSE(Graphics_IsCustomProjection());
    // The build takes no arguments and works from the current projection, so it has to come after
    // the call that sets it and before the sphere tests.
    EXPECT_EQ(Call("frustum_build"), 0.0);
    struct Case {
        double x, y, z, radius, inside;
    };
    // At z = 100 the half width is 100 x tan 30 = 57.7. The last sphere's centre, at x = 60, is
    // therefore just outside, but its radius of 10 reaches across the plane: a sphere that is
    // partly in counts as inside.
    const Case cases[] = {
        {0, 0, 0, 0, 0},       // at the eye: before the near plane
        {0, 0, -100, 5, 0},    // behind the eye
        {0, 0, 100, 1, 1},     // on the axis
        {0, 0, 2000, 1, 0},    // beyond the far plane
        {500, 0, 100, 1, 0},   // far off to the side
        {60, 0, 100, 10, 1},   // just inside the 60 degree cone
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Call("frustum_test_sphere", {c.x, c.y, c.z, c.radius}), c.inside) << c.x << ", " << c.z;
    }
}

TEST_F(Functions3DTest, OrthographicAndPerspectiveRectanglesSetTheirFlags) {
    Call("d3d_set_projection_ortho", {0, 0, 640, 480, 0});
    EXPECT_TRUE(Graphics_DrawingFlags().orthographic);
    EXPECT_TRUE(Graphics_IsCustomProjection());
    Call("matrix_get", {1});
    const std::vector<double> ortho = Row();
    // Asserted before indexing, as a failed matrix_get might leave fewer than sixteen numbers.
    ASSERT_EQ(ortho.size(), 16u);
    // A width of 640 units covers the clip range from -1 to 1, hence 2 / 640. The y factor is
    // negative because y grows downwards in the rectangle.
    EXPECT_NEAR(ortho[0], 2.0 / 640, 1e-9);
    EXPECT_NEAR(ortho[5], -2.0 / 480, 1e-9);
    Call("d3d_set_projection_perspective", {0, 0, 640, 480, 0});
    EXPECT_FALSE(Graphics_DrawingFlags().orthographic);
    EXPECT_FALSE(Graphics_IsCustomProjection());
    Call("matrix_get", {0});
    const std::vector<double> view = Row();
    EXPECT_NEAR(view[14], 640, 1e-3) << "the eye stands back by the width";
}

TEST_F(Functions3DTest, CheckedBuiltinsReportTheirErrors) {
    struct Case {
        const char* name;
        std::vector<CallArg> args;
        const char* message;
    };
    // Count, type and matrix length are separate errors: an array of the wrong length is an
    // illegal matrix, while a number in place of an array is an illegal type. The wording differs
    // between built-ins and is part of what is checked.
    const Case cases[] = {
        {"matrix_get", {3}, "Illegal matrix type"},
        {"matrix_get", {"world"}, "Illegal argument type"},
        {"matrix_get", {}, "Illegal argument count"},
        {"matrix_set", {0, Array({1, 2, 3})}, "Illegal matrix"},
        {"matrix_set", {0, 5}, "Illegal argument type"},
        {"matrix_build", {1, 2, 3}, "Illegal argument count or type"},
        {"matrix_build", {0, 0, 0, 0, 0, "z", 1, 1, 1}, "Illegal argument type"},
        {"matrix_multiply", {Array(Identity()), Array({1})}, "Illegal matrix"},
        {"frustum_build", {1}, "Illegal argument count or type"},
        {"frustum_test_sphere", {"x", 0, 0, 0}, "Illegal argument type"},
        {"d3d_transform_vertex", {1, 2}, "Illegal argument count or type"},
        {"draw_enable_alphablend", {"yes"}, "Illegal argument type: true/false expected"},
    };
    for (const Case& c : cases) {
        // Each case starts clean: the error text is emptied so an earlier message can't satisfy
        // the check, the old result is released before it is overwritten, and the abort flag is
        // lowered so one case's error doesn't carry into the next.
        errors.text.clear();
        TaggedValue_Release(&result);
        result = TaggedValue_Real(-99);
        std::vector<CTaggedValue> values;
        for (const CallArg& arg : c.args) values.push_back(arg.value());
        Code_Aborting = false;
        CallBuiltinByName(c.name, values, result);
        EXPECT_TRUE(Said(c.message)) << c.name << ": " << errors.text;
    }
    Call("matrix_get", {2});
    ExpectMatrixNear(Row(), Identity(), "the failed matrix_set changed nothing");
}

}  // namespace
