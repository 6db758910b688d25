// The drawing built-ins through the built-in table: their rows, argument
// conversions, results and messages, on the recording device of an open display.
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "code/BuiltinFunctions.h"
#include "code/ErrorState.h"
#include "core/ContainerView.h"
#include "core/GameFiles.h"
#include "core/SaveArea.h"
#include "graphics/DrawState.h"
#include "graphics/DisplayTestSupport.h"
#include "files/ServiceState.h"
#include "graphics/GraphicsFunctions.h"
#include "graphics/Transforms.h"
#include "graphics/PngDecode.h"
#include "graphics/Primitives.h"
#include "graphics/Surfaces.h"
#include "graphics/TextureRegionDraw.h"
#include "graphics/Textures.h"
#include "input/ViewTransform.h"
#include "resources/Font.h"
#include "resources/FontFixture.h"
#include "resources/Sprite.h"
#include "resources/TextLayout.h"
#include "support/BuiltinCallByName.h"
#include "support/RegisteredRows.h"
#include "support/TempFolder.h"
#include "world/DrawingFunctionGroups.h"
#include "world/LiveInstance.h"
#include "world/Room.h"
#include "world/RoomDraw.h"
#include "world/WorldTestSupport.h"

namespace {

// Every row of the graphics family, in registration order, with its argument count.
constexpr RegisteredRow kGraphicsRows[] = {
    {"display_get_width", 0},
    {"display_get_height", 0},
    {"display_get_colordepth", 0},
    {"display_get_frequency", 0},
    {"display_get_orientation", 0},
    {"display_set_size", 2},
    {"display_set_colordepth", 1},
    {"display_set_frequency", 1},
    {"display_set_all", 4},
    {"display_test_all", 4},
    {"display_reset", 2},
    {"display_mouse_get_x", 0},
    {"display_mouse_get_y", 0},
    {"display_mouse_set", 2},
    {"draw_enable_drawevent", 1},
    {"window_set_visible", 1},
    {"window_get_visible", 0},
    {"window_set_fullscreen", 1},
    {"window_get_fullscreen", 0},
    {"window_set_showborder", 1},
    {"window_get_showborder", 0},
    {"window_set_showicons", 1},
    {"window_get_showicons", 0},
    {"window_set_stayontop", 1},
    {"window_get_stayontop", 0},
    {"window_set_sizeable", 1},
    {"window_get_sizeable", 0},
    {"window_set_caption", 1},
    {"window_get_caption", 0},
    {"window_set_cursor", 1},
    {"window_get_cursor", 0},
    {"window_set_color", 1},
    {"window_set_colour", 1},
    {"window_get_color", 0},
    {"window_get_colour", 0},
    {"window_set_min_width", 1},
    {"window_set_max_width", 1},
    {"window_set_min_height", 1},
    {"window_set_max_height", 1},
    {"window_set_position", 2},
    {"window_set_size", 2},
    {"window_set_rectangle", 4},
    {"window_center", 0},
    {"window_default", 0},
    {"window_get_x", 0},
    {"window_get_y", 0},
    {"window_get_width", 0},
    {"window_get_height", 0},
    {"window_get_visible_rects", 4},
    {"window_mouse_get_x", 0},
    {"window_mouse_get_y", 0},
    {"window_mouse_set", 2},
    {"window_view_mouse_get_x", 1},
    {"window_view_mouse_get_y", 1},
    {"window_view_mouse_set", 3},
    {"window_views_mouse_get_x", 0},
    {"window_views_mouse_get_y", 0},
    {"window_views_mouse_set", 2},
    {"screen_save", 1},
    {"screen_save_part", 5},
    {"draw_getpixel", 2},
    {"draw_getpixel_ext", 2},
    {"draw_set_color", 1},
    {"draw_set_colour", 1},
    {"draw_set_alpha", 1},
    {"draw_get_color", 0},
    {"draw_get_colour", 0},
    {"draw_get_alpha", 0},
    {"make_color", 3},
    {"make_colour", 3},
    {"make_color_rgb", 3},
    {"make_colour_rgb", 3},
    {"make_color_hsv", 3},
    {"make_colour_hsv", 3},
    {"color_get_red", 1},
    {"colour_get_red", 1},
    {"color_get_green", 1},
    {"colour_get_green", 1},
    {"color_get_blue", 1},
    {"colour_get_blue", 1},
    {"color_get_hue", 1},
    {"colour_get_hue", 1},
    {"color_get_saturation", 1},
    {"colour_get_saturation", 1},
    {"color_get_value", 1},
    {"colour_get_value", 1},
    {"merge_color", 3},
    {"merge_colour", 3},
    {"draw_set_blend_mode", 1},
    {"draw_set_blend_mode_ext", 2},
    {"draw_set_color_write_enable", 4},
    {"draw_set_colour_write_enable", 4},
    {"draw_set_alpha_test", 1},
    {"draw_get_alpha_test", 0},
    {"draw_set_alpha_test_ref_value", 1},
    {"draw_get_alpha_test_ref_value", 0},
    {"draw_clear", 1},
    {"draw_clear_alpha", 2},
    {"draw_point", 2},
    {"draw_point_color", 3},
    {"draw_point_colour", 3},
    {"draw_line", 4},
    {"draw_line_width", 5},
    {"draw_line_color", 6},
    {"draw_line_colour", 6},
    {"draw_line_width_color", 7},
    {"draw_line_width_colour", 7},
    {"draw_rectangle", 5},
    {"draw_rectangle_color", 9},
    {"draw_rectangle_colour", 9},
    {"draw_roundrect", 5},
    {"draw_roundrect_ext", 7},
    {"draw_roundrect_color", 7},
    {"draw_roundrect_colour", 7},
    {"draw_roundrect_color_ext", 9},
    {"draw_roundrect_colour_ext", 9},
    {"draw_triangle", 7},
    {"draw_triangle_color", 10},
    {"draw_triangle_colour", 10},
    {"draw_circle", 4},
    {"draw_circle_color", 6},
    {"draw_circle_colour", 6},
    {"draw_ellipse", 5},
    {"draw_ellipse_color", 7},
    {"draw_ellipse_colour", 7},
    {"draw_arrow", 5},
    {"draw_button", 5},
    {"draw_healthbar", 11},
    {"draw_path", 4},
    {"draw_set_circle_precision", 1},
    {"draw_primitive_begin", 1},
    {"draw_primitive_begin_texture", 2},
    {"draw_primitive_end", 0},
    {"draw_vertex", 2},
    {"draw_vertex_color", 4},
    {"draw_vertex_colour", 4},
    {"draw_vertex_texture", 4},
    {"draw_vertex_texture_color", 6},
    {"draw_vertex_texture_colour", 6},
    {"sprite_get_uvs", 2},
    {"background_get_uvs", 2},
    {"font_get_uvs", 2},
    {"sprite_get_texture", 2},
    {"background_get_texture", 1},
    {"font_get_texture", 1},
    {"texture_exists", 1},
    {"texture_set_interpolation", 1},
    {"texture_set_interpolation_ext", 2},
    {"texture_set_blending", 1},
    {"texture_set_repeat", 1},
    {"texture_set_repeat_ext", 2},
    {"texture_get_width", 1},
    {"texture_get_height", 1},
    {"texture_preload", 1},
    {"texture_set_priority", 2},
    {"draw_set_font", 1},
    {"draw_set_halign", 1},
    {"draw_set_valign", 1},
    {"string_width", 1},
    {"string_height", 1},
    {"string_width_ext", 3},
    {"string_height_ext", 3},
    {"draw_text", 3},
    {"draw_text_ext", 5},
    {"draw_text_transformed", 6},
    {"draw_text_ext_transformed", 8},
    {"draw_text_color", 8},
    {"draw_text_colour", 8},
    {"draw_text_transformed_color", 11},
    {"draw_text_transformed_colour", 11},
    {"draw_text_ext_color", 10},
    {"draw_text_ext_colour", 10},
    {"draw_text_ext_transformed_color", 13},
    {"draw_text_ext_transformed_colour", 13},
    {"draw_self", 0},
    {"draw_sprite", 4},
    {"draw_sprite_ext", 9},
    {"draw_sprite_pos", 11},
    {"draw_sprite_stretched", 6},
    {"draw_sprite_stretched_ext", 8},
    {"draw_sprite_part", 8},
    {"draw_sprite_part_ext", 12},
    {"draw_sprite_general", 16},
    {"draw_sprite_tiled", 4},
    {"draw_sprite_tiled_ext", 8},
    {"draw_background", 3},
    {"draw_background_ext", 8},
    {"draw_background_stretched", 5},
    {"draw_background_stretched_ext", 7},
    {"draw_background_part", 7},
    {"draw_background_part_ext", 11},
    {"draw_background_general", 15},
    {"draw_background_tiled", 3},
    {"draw_background_tiled_ext", 7},
    {"shader_enable_corner_id", 1},
    {"tile_get_x", 1},
    {"tile_get_y", 1},
    {"tile_get_left", 1},
    {"tile_get_top", 1},
    {"tile_get_width", 1},
    {"tile_get_height", 1},
    {"tile_get_depth", 1},
    {"tile_get_visible", 1},
    {"tile_get_xscale", 1},
    {"tile_get_yscale", 1},
    {"tile_get_blend", 1},
    {"tile_get_alpha", 1},
    {"tile_get_background", 1},
    {"tile_set_visible", 2},
    {"tile_set_background", 2},
    {"tile_set_region", 5},
    {"tile_set_position", 3},
    {"tile_set_depth", 2},
    {"tile_set_scale", 3},
    {"tile_set_blend", 2},
    {"tile_set_alpha", 2},
    {"tile_get_count", 0},
    {"tile_get_id", 1},
    {"tile_get_ids", 0},
    {"tile_get_ids_at_depth", 1},
    {"tile_add", 8},
    {"tile_exists", 1},
    {"tile_delete", 1},
    {"tile_layer_hide", 1},
    {"tile_layer_show", 1},
    {"tile_layer_delete", 1},
    {"tile_layer_shift", 3},
    {"tile_layer_find", 3},
    {"tile_layer_delete_at", 3},
    {"tile_layer_depth", 2},
    {"surface_create", 2},
    {"surface_create_ext", 3},
    {"surface_resize", 3},
    {"surface_free", 1},
    {"surface_exists", 1},
    {"surface_get_width", 1},
    {"surface_get_height", 1},
    {"surface_get_texture", 1},
    {"surface_set_target", 1},
    {"surface_set_target_ext", 2},
    {"surface_reset_target", 0},
    {"draw_surface", 3},
    {"draw_surface_ext", 8},
    {"draw_surface_stretched", 5},
    {"draw_surface_stretched_ext", 7},
    {"draw_surface_part", 7},
    {"draw_surface_part_ext", 11},
    {"draw_surface_general", 15},
    {"draw_surface_tiled", 3},
    {"draw_surface_tiled_ext", 7},
    {"surface_save", 2},
    {"surface_save_part", 6},
    {"surface_getpixel", 3},
    {"surface_getpixel_ext", 3},
    {"surface_copy", 4},
    {"surface_copy_part", 8},
    {"skeleton_animation_set", 1},
    {"skeleton_animation_get", 0},
    {"skeleton_animation_mix", 3},
    {"skeleton_animation_set_ext", 2},
    {"skeleton_animation_get_ext", 1},
    {"skeleton_animation_get_duration", 1},
    {"skeleton_animation_clear", 1},
    {"skeleton_skin_set", 1},
    {"skeleton_skin_get", 2},
    {"skeleton_attachment_set", 2},
    {"skeleton_attachment_get", 2},
    {"skeleton_attachment_create", 8},
    {"skeleton_collision_draw_set", 1},
    {"skeleton_bone_data_get", 2},
    {"skeleton_bone_data_set", 2},
    {"skeleton_bone_state_get", 2},
    {"skeleton_bone_state_set", 2},
    {"draw_skeleton", 11},
    {"draw_skeleton_time", 11},
    {"draw_skeleton_collision", 9},
    {"skeleton_animation_list", 2},
    {"skeleton_skin_list", 2},
    {"skeleton_slot_data", 2},
    {"draw_enable_swf_aa", 1},
    {"draw_set_swf_aa_level", 1},
    {"draw_get_swf_aa_level", 0},
};
// Pins the length of the list above, so a row dropped or added there stops the build until this
// number is changed with it.
static_assert(std::size(kGraphicsRows) == 282);

// The table is emptied first so that rows left by an earlier test cannot stand in front of the
// family and shift its order.
void RegisterGraphicsFamily() {
    Code_Function_FreeTable();
    InitGraphicsFunctions();
}

void ForgetGraphicsFamily() { Code_Function_FreeTable(); }

// The comparison covers order as well as names and counts, so moving a registration fails here
// even when the same rows exist. The table is emptied again so that the next suite does not
// inherit it.
TEST(DrawingFunctionTable, TheFamilyRegistersEveryRowInOrderWithItsCount) {
    RegisterGraphicsFamily();
    ExpectRegisteredRows(kGraphicsRows);
    ForgetGraphicsFamily();
}

// A font of the letters and of the digits '0'..'9' (each 8 wide, advancing 9).
packer::GameDescription DigitFontGame() {
    packer::GameDescription game = fonttest::FontGame();
    // The digits start at x 265, past the 26 letters at ten pixels each. Each digit then takes the
    // next 8 pixels, so '0' is at 265, '1' at 273 and '9' ends at 345, well within the 512-pixel
    // page that LoadDigitFont makes.
    int16_t x = 5 + 26 * 10;
    auto& glyphs = game.fonts[0]->glyphs;
    for (uint16_t c = '0'; c <= '9'; ++c, x += 8) {
        // Index 0 is the space, so '0' goes in at 1 and '3' at 4. Every insertion lands directly
        // behind the previous digit and pushes the letters back, which keeps the glyphs ascending
        // by character code.
        glyphs.insert(glyphs.begin() + 1 + (c - '0'), {c, x, 20, 8, 12, 9, 0});  // after the space, in order
    }
    return game;
}

// The fixture for the tests below: an open 64 x 48 display that records device calls, the graphics
// rows in the table, and a room of the display's size. Built-ins are run by name through Call;
// what they did is then read from its return value, from result, from watch or from the recorded
// draws.
class DrawingBuiltins : public DisplayTest {
protected:
    void SetUp() override {
        DisplayTest::SetUp();
        // The application surface is off by default in these tests. The two tests about it switch
        // it on themselves before their first DrawRoom.
        AppSurface_Reset();
        AppSurface_SetEnabled(false);
        // A fatal assertion in SetUp makes the framework skip the test body but still run
        // TearDown, so TearDown has to cope with a setup that stopped here.
        ASSERT_TRUE(Open(64, 48));
        RegisterGraphicsFamily();
        ASSERT_TRUE(Start_Frame());  // clears need the frame's scene
        // The room has the display's size, so a room position and a pixel position are the same
        // numbers. Run_Room borrows the fixture's member and is cleared again in TearDown, before
        // that member is destroyed.
        room.width = 64;
        room.height = 48;
        Run_Room = &room;
        // Colour and alpha live outside the fixture and would carry over from one test to the
        // next, so both get a known start: black and opaque.
        Draw_SetColour(0);
        Draw_SetAlpha(1);
    }
    void TearDown() override {
        // The last result may hold a string or an array, so it is released rather than simply
        // dropped.
        TaggedValue_Release(&result);
        ForgetGraphicsFamily();
        Run_Room = nullptr;
        // Fonts and sprites are let go here, while the members they were built from, fontBytes and
        // frame, still exist. Those are destroyed only after TearDown has returned.
        Text_Reset();
        Font_ResetList();
        Sprite_FreeAll();
        AppSurface_Reset();
        ViewTransform_ClearAll();
        DisplayTest::TearDown();
        Surfaces_Reset();
    }

    // Runs a built-in by name and reduces its answer to a number. -99 means that it wrote no
    // result and -1000 that it wrote something other than a real, such as a string or an array.
    // The full value stays in result until the next Call.
    double Call(const char* name, std::initializer_list<CallArg> args) {
        TaggedValue_Release(&result);
        // Set beforehand so that a built-in which leaves its result alone can be told from one
        // that answers 0 or -1. Tests that expect -99 rely on this.
        result = TaggedValue_Real(-99);
        CallBuiltinByName(name, args, result);
        return result.Kind() == KIND_REAL ? result.real : -1000;
    }

    // Copies the array held in result into numbers. A result of any other kind gives an empty
    // vector, because the loop condition already fails at index 0.
    std::vector<double> ArrayResult() {
        std::vector<double> values;
        for (int32_t i = 0; result.Kind() == KIND_ARRAY; ++i) {
            CTaggedValue cell = TaggedValue_Real(0);
            // The array's length is not asked for: the first index that cannot be read ends the
            // loop.
            if (!TaggedValue_ReadIndexed(&cell, &result, i)) break;
            values.push_back(cell.real);
        }
        return values;
    }

    // Joins the vertices of the recorded draw calls in drawing order. Nothing is cleared, so a
    // second call returns the earlier vertices too; a test that wants just the later ones calls
    // Device().ClearCalls() in between.
    std::vector<Vertex24> DrawnVertices() {
        // Primitives may still be waiting in a batch. Without the flush they would not yet be
        // among the device's recorded calls.
        GraphicsFlush();
        std::vector<Vertex24> all;
        for (const DeviceCall& draw : Device().CallsOf(DeviceCallKind::Draw)) {
            const size_t count = draw.bytes.size() / sizeof(Vertex24);
            const size_t at = all.size();
            // The bytes of a call are copied behind the vertices gathered so far. Copying, rather
            // than casting the byte buffer, avoids any question of alignment or aliasing.
            all.resize(at + count);
            std::memcpy(all.data() + at, draw.bytes.data(), count * sizeof(Vertex24));
        }
        return all;
    }

    // Loads the digit font as font 0, on a white page created here. Tests must still select it
    // with draw_set_font before drawing or measuring.
    void LoadDigitFont() {
        fontPage = Texture_CreateFromPixels(512, 64, std::vector<uint8_t>(512 * 64 * 4, 0xFF).data());
        packer::GameDescription game = DigitFontGame();
        // The page's id is known only now, at run time. It has to be put into the description
        // before packing, since the font is loaded from the packed bytes.
        game.textureRegions[0]->page = static_cast<int16_t>(fontPage);
        // Kept in a member because the view made from it does not own the bytes, so they have to
        // outlast this function for as long as the font may refer to them.
        fontBytes = fonttest::Pack(game);
        const ContainerView view(fontBytes.data(), static_cast<uint32_t>(fontBytes.size()));
        ASSERT_TRUE(Font_LoadChunk(view, fonttest::FindChunk(view, kTagFONT)));
    }

    // A sprite of one 64 x 64 frame at (128, 0) on a 1024 x 1024 page.
    void PlaceSprite() {
        // The page is opaque white. With a width of 1024, the frame's left and right edges fall at
        // u 128/1024 = 0.125 and 192/1024 = 0.1875, both exact in floating point, so tests can
        // compare them without a tolerance.
        spritePage = Texture_CreateFromPixels(1024, 1024, std::vector<uint8_t>(1024 * 1024 * 4, 0xFF).data());
        frame = CTextureRegion{128, 0, 64, 64, 0, 0, 64, 64, 64, 64, static_cast<int16_t>(spritePage)};
        // The sprite is handed to slot 0 and is freed by Sprite_FreeAll in TearDown. Its frame
        // entry is just a pointer to the fixture's member, which is why frame is not a local.
        auto* sprite = new CSprite();
        sprite->frameCount = 1;
        sprite->width = sprite->height = 64;
        sprite->pageEntries.push_back(&frame);
        sprite->ComputeBoundsRadius();
        Sprite_SetSlot(0, sprite, "spr_block");
    }

    // The complete answer of the last built-in, kept for tests that need its kind, string or array
    // as well as Call's number. It is released before each reuse and in TearDown.
    CTaggedValue result = TaggedValue_Real(0);
    // Collects the reported messages. They add up until Clear, so a test that expects the same
    // message twice clears in between to prove that the second call reported it too.
    FatalErrorWatch watch;
    CRoomData room;
    std::vector<uint8_t> fontBytes;
    int32_t fontPage = -1, spritePage = -1;
    CTextureRegion frame{};
};

// The table shows that the rows differ in how they treat fractions. make_color_rgb truncates: 1.9,
// 2.9 and -0.5 become 1, 2 and 0, giving 1 + 2 * 256 = 513, where rounding would give 770.
// color_get_red rounds instead, with 2.5 going to 2 and 3.5 to 4. Components are not clamped, so a
// red of 300 is 44 in the red byte plus 1 in green.
TEST_F(DrawingBuiltins, ColourArgumentsAreConvertedAsTheRowsSay) {
    const struct {
        const char* name;
        std::vector<double> args;
        double expected;
    } cases[] = {
        {"make_colour", {300, 0, 0}, 300},             // red 256 carries into green
        {"make_color_rgb", {1.9, 2.9, -0.5}, 513},     // each truncated toward zero
        {"make_colour", {255, 255, 255}, 16777215},
        {"colour_get_red", {-1}, -1},                  // the remainder keeps the sign
        {"color_get_red", {2.5}, 2},                   // halves round to even
        {"colour_get_red", {3.5}, 4},
        {"colour_get_green", {0x00FF00}, 255},
        {"colour_get_blue", {0x7F0000}, 127},
        {"colour_get_value", {0xFFFFFF}, 255},
        {"colour_get_saturation", {0xFFFFFF}, 0},
        {"merge_colour", {0, 0xFFFFFF, 1}, 16777215},
    };
    for (const auto& c : cases) {
        // Call takes a braced list, while these arguments come from a table at run time, so its
        // steps are repeated here: release, preset -99, call.
        std::vector<CallArg> args(c.args.begin(), c.args.end());
        TaggedValue_Release(&result);
        result = TaggedValue_Real(-99);
        CallBuiltinByName(c.name, args, result);
        EXPECT_EQ(result.real, c.expected) << c.name;
    }
    // The low 32 bits are 0xFF0000FF. Their top byte is where the alpha sits, and the getter
    // leaves it out, so 0x0000FF = 255 comes back.
    Call("draw_set_colour", {static_cast<double>(0x1FF0000FFll)});  // the low 32 bits are kept
    EXPECT_EQ(Call("draw_get_colour", {}), 255) << "never the alpha";
    Call("draw_set_alpha", {0.5});
    // Alpha is kept as a byte: 0.5 * 255 = 127.5 is truncated to 127, so reading it back gives
    // about 0.498 and not 0.5.
    EXPECT_FLOAT_EQ(static_cast<float>(Call("draw_get_alpha", {})), 127.0f / 255.0f);
    // 300 does not fit in a byte, so this shows that the reference value is neither clamped nor
    // wrapped on its way in and out.
    Call("draw_set_alpha_test_ref_value", {300});
    EXPECT_EQ(Call("draw_get_alpha_test_ref_value", {}), 300) << "stored unchanged";
    Call("draw_set_alpha_test", {0.5});
    EXPECT_EQ(Call("draw_get_alpha_test", {}), 0) << "the test is for greater than 0.5";
    Call("draw_set_alpha_test", {0.51});
    EXPECT_EQ(Call("draw_get_alpha_test", {}), 1);
    // The directly callable form lets red carry into green just as the row does.
    EXPECT_EQ(make_colour_rgb_direct(300, 0, 0), 300);
}

TEST_F(DrawingBuiltins, PixelsReadBackWithAndWithoutTheirAlpha) {
    // Both rectangles are 64 x 48 at the origin, so the view neither moves nor scales anything and
    // (5, 5) names the same pixel in the room and on the display.
    ViewTransform_Set(0, 0, 0, 64, 48, 0, 0, 64, 48, 0, -1);
    Call("draw_clear", {16777215});
    // draw_clear writes full alpha, so the pixel is 0xFFFFFFFF. The answer is the unsigned value
    // 4294967295; read as a signed number it would be -1.
    EXPECT_EQ(Call("draw_getpixel_ext", {5, 5}), 4294967295.0);
    EXPECT_EQ(Call("draw_getpixel", {5, 5}), 16777215);
    Call("draw_clear_alpha", {0x0000FF, 0});
    EXPECT_EQ(Call("draw_getpixel_ext", {5, 5}), 0x0000FF) << "red in the low byte, alpha 0";
}

// Draws the same digits once from a string and once from a number and compares the vertices, so
// the conversion is checked down to the glyphs chosen (u) and their positions (x).
TEST_F(DrawingBuiltins, ATextArgumentThatIsNotAStringIsDrawnInItsTextForm) {
    LoadDigitFont();
    Call("draw_set_font", {0});
    Call("draw_text", {4, 8, "42"});
    const std::vector<Vertex24> asText = DrawnVertices();
    // DrawnVertices returns everything recorded since the last clearing. Without this the second
    // list would hold both drawings, 24 vertices in place of 12.
    Device().ClearCalls();
    Call("draw_text", {4, 8, 42});
    const std::vector<Vertex24> asNumber = DrawnVertices();
    ASSERT_EQ(asNumber.size(), 12u) << "two glyphs";
    ASSERT_EQ(asText.size(), asNumber.size());
    for (size_t i = 0; i < asText.size(); ++i) {
        EXPECT_EQ(asNumber[i].x, asText[i].x);
        EXPECT_EQ(asNumber[i].u, asText[i].u);
    }
    EXPECT_EQ(Call("string_width", {42}), 18) << "two digits of advance 9";
}

// Colours are given with red in the low byte, so 0x0000FF is red and 0xFF0000 blue, while vertices
// carry them as alpha, red, green, blue from the top byte down. The first and fourth colours
// belong to the left corners, the second and third to the right ones, which makes the line run
// from red to blue.
TEST_F(DrawingBuiltins, TheColourTextFormsShadeAcrossTheLine) {
    LoadDigitFont();
    Call("draw_set_font", {0});
    Call("draw_text_colour", {0, 0, "11", 0x0000FF, 0xFF0000, 0xFF0000, 0x0000FF, 1});
    const std::vector<Vertex24> v = DrawnVertices();
    // Each glyph is two triangles of three vertices. Index 2 therefore lies in the first glyph and
    // index 8 is the same corner of the second, both on the glyph's right edge.
    ASSERT_EQ(v.size(), 12u);
    EXPECT_EQ(v[0].colour, 0xFFFF0000u) << "the left edge in the first colour (red)";
    // Glyphs span their advances: the first ends at 9 of the line's 18 (half way
    // from red to blue), the second at the line's end (blue).
    EXPECT_NEAR(static_cast<double>(v[2].colour & 0xFF), 255.0 / 2, 1.0);
    // Bits 16 to 23 hold red. At 9 of 18 both channels are 255 * 9 / 18 = 127.5, and the tolerance
    // of 1 allows for either way of rounding.
    EXPECT_NEAR(static_cast<double>((v[2].colour >> 16) & 0xFF), 255.0 / 2, 1.0);
    EXPECT_EQ(v[8].colour, 0xFF0000FFu);
}

// The answer is -1 whether the call is accepted or refused, so success has to be read from the
// draw state and from the messages. Those messages speak of draw_enable_corner_id, although the
// row is called shader_enable_corner_id.
TEST_F(DrawingBuiltins, CornerIdsAreOnAboveHalfAndTheArgumentIsChecked) {
    EXPECT_EQ(Call("shader_enable_corner_id", {0.5}), -1);
    EXPECT_FALSE(Draw_State().cornerIds) << "0.5 is not above a half";
    EXPECT_EQ(Call("shader_enable_corner_id", {0.51}), -1);
    EXPECT_TRUE(Draw_State().cornerIds);
    EXPECT_FALSE(watch.Reported("draw_enable_corner_id"));
    // A string is refused even when it spells a number. The switch is on at this point, so had the
    // "0" been converted, the check of the state below would find it off.
    EXPECT_EQ(Call("shader_enable_corner_id", {"0"}), -1);
    EXPECT_TRUE(watch.Reported("draw_enable_corner_id: Illegal argument type"));
    EXPECT_TRUE(Draw_State().cornerIds) << "unchanged";
    // The row is registered with one argument; the built-in itself reports the second one and
    // leaves the switch as it was.
    EXPECT_EQ(Call("shader_enable_corner_id", {0, 1}), -1);
    EXPECT_TRUE(watch.Reported("draw_enable_corner_id: Illegal argument count"));
    EXPECT_TRUE(Draw_State().cornerIds);
    EXPECT_FALSE(watch.FatalReported());
    Call("shader_enable_corner_id", {0});
    EXPECT_FALSE(Draw_State().cornerIds);
}

// A refused size or id is reported without being fatal and leaves result untouched, which Call
// shows as -99. A successful resize answers 1.
TEST_F(DrawingBuiltins, SurfacesWithBadSizesWriteNoResult) {
    EXPECT_EQ(Call("surface_create", {0, 10}), -99) << "no result written";
    EXPECT_TRUE(watch.Reported("Invalid surface dimensions"));
    const double id = Call("surface_create", {16, 8});
    ASSERT_GE(id, 0);
    // The resize below reports the same text as the failed creation above, so the earlier report
    // has to go first.
    watch.Clear();
    EXPECT_EQ(Call("surface_resize", {id, 0, 10}), -99);
    EXPECT_TRUE(watch.Reported("Invalid surface dimensions"));
    EXPECT_EQ(Call("surface_get_width", {id}), 16) << "left as it was";
    watch.Clear();
    // Sizes must be real numbers here: the string "32" is not converted, unlike the number that
    // draw_text turns into text.
    EXPECT_EQ(Call("surface_resize", {id, "32", 10}), -99);
    EXPECT_TRUE(watch.Reported("Invalid arguments"));
    EXPECT_EQ(Call("surface_resize", {id, 32, 12}), 1);
    EXPECT_EQ(Call("surface_get_height", {id}), 12);
    // An id well beyond the one surface created in this test. Resizing it writes nothing, whereas
    // asking for its width does write an answer, -1.
    EXPECT_EQ(Call("surface_resize", {id + 50, 32, 12}), -99);
    EXPECT_TRUE(watch.Reported("Surface does not exist"));
    EXPECT_EQ(Call("surface_get_width", {id + 50}), -1);
    EXPECT_FALSE(watch.FatalReported());
}

// Resizing the application surface is a request that the next DrawRoom carries out. Until then the
// width getter still gives the old 64, although the resize has already answered 1.
TEST_F(DrawingBuiltins, TheApplicationSurfaceTakesItsNewSizeAtTheNextFrame) {
    AppSurface_SetEnabled(true);
    DrawRoom();
    const int32_t app = Surface_ApplicationSurface();
    ASSERT_TRUE(Surface_Exists(app));
    EXPECT_EQ(Call("surface_resize", {app, 40, 20}), 1) << "answered at once";
    EXPECT_EQ(Call("surface_get_width", {app}), 64) << "the frame drawn keeps its size";
    DrawRoom();
    // The id is asked for again because the surface at the new size need not have the old one's
    // id.
    const int32_t next = Surface_ApplicationSurface();
    EXPECT_EQ(Call("surface_get_width", {next}), 40);
    EXPECT_EQ(Call("surface_get_height", {next}), 20);
}

// With no frame drawn there is no application surface yet, but its placeholder id is accepted by
// surface_resize, unlike other ids without a surface. The size is remembered, and DrawRoom then
// creates the surface at 40 x 20 instead of the display's 64 x 48.
TEST_F(DrawingBuiltins, AResizeBeforeTheFirstFrameSizesTheApplicationSurfaceItMakes) {
    AppSurface_SetEnabled(true);
    ASSERT_EQ(Surface_ApplicationSurface(), kNoApplicationSurface);
    EXPECT_EQ(Call("surface_resize", {static_cast<double>(kNoApplicationSurface), 40, 20}), 1);
    EXPECT_FALSE(watch.Reported("Surface does not exist"));
    DrawRoom();
    const int32_t app = Surface_ApplicationSurface();
    ASSERT_TRUE(Surface_Exists(app));
    EXPECT_EQ(Call("surface_get_width", {app}), 40);
    EXPECT_EQ(Call("surface_get_height", {app}), 20);
}

TEST_F(DrawingBuiltins, MissingSurfacesAreReportedByTheDrawersAndSavers) {
    // Both rows take three arguments with the surface id first, so one argument list serves for
    // both. No surface has been created at this point, so 7 names none.
    for (const char* name : {"draw_surface", "surface_getpixel"}) {
        watch.Clear();
        EXPECT_EQ(Call(name, {7, 0, 0}), -99) << name;
        EXPECT_TRUE(watch.Reported("Trying to use non-existing surface.")) << name;
    }
    watch.Clear();
    // Unlike the calls above, this one does write a result: -1 rather than the preset -99.
    Call("surface_create_ext", {1, 2, 3});
    EXPECT_EQ(result.real, -1);
    EXPECT_TRUE(watch.Reported("surface_create_ext() not supported"));
    // The surface exists, so the complaint that follows can only concern the file name.
    const double id = Call("surface_create", {4, 4});
    watch.Clear();
    Call("surface_save", {id, ""});
    EXPECT_TRUE(watch.Reported("Trying to save surface to empty image file name."));
    Call("screen_save", {""});
    EXPECT_TRUE(watch.Reported("Trying to save screen to empty image file name."));
}

// Reads a whole file byte for byte; binary mode prevents any newline translation of the image
// data. A file that cannot be opened gives an empty vector.
std::vector<uint8_t> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A surface and the screen are both cleared with alpha 0 and then saved. The surface's file keeps
// that 0, while the screen's file has 255, so the difference comes from the savers and not from
// what was drawn.
TEST_F(DrawingBuiltins, TheScreenIsSavedOpaqueAndASurfaceWithItsAlpha) {
    TempFolder folder("drawing-save");
    // Sends the saved files into the temporary folder. The redirection is undone right after the
    // last save, before the assertions that could leave the test early.
    SaveArea_UseFolder(folder.Path());
    const double id = Call("surface_create", {4, 4});
    ASSERT_EQ(Call("surface_set_target", {id}), 1);
    Call("draw_clear_alpha", {0x0000FF, 0});
    // The target must be set back before the second clear, which is meant for the screen and would
    // otherwise overwrite the surface.
    ASSERT_EQ(Call("surface_reset_target", {}), 1);
    EXPECT_EQ(Call("surface_getpixel", {id, 1, 1}), 0x0000FF);
    Call("surface_save", {id, "surface.png"});
    Call("draw_clear_alpha", {0xFF0000, 0});
    Call("screen_save", {"screen.png"});
    SaveArea_Reset();
    // The expected widths, 4 for the surface and 64 for the display, also prove that each file
    // holds the right image. Byte 3 is the first pixel's alpha.
    for (const auto& [name, width, alpha] : {std::tuple{"surface.png", 4, 0}, std::tuple{"screen.png", 64, 255}}) {
        const std::vector<uint8_t> bytes = ReadFile(folder.PathOf(name));
        DecodedImage image;
        ASSERT_TRUE(Png_Decode(bytes.data(), static_cast<uint32_t>(bytes.size()), &image)) << name;
        EXPECT_EQ(image.width, width) << name;
        EXPECT_EQ(image.pixels[3], alpha) << name;
    }
    // Decoded once more for its colour: the clear was red, so byte 2 must be 255 and byte 0, blue,
    // must be 0. Swapped channels in the saver would exchange the two.
    DecodedImage surface;
    const std::vector<uint8_t> bytes = ReadFile(folder.PathOf("surface.png"));
    ASSERT_TRUE(Png_Decode(bytes.data(), static_cast<uint32_t>(bytes.size()), &surface));
    EXPECT_EQ(surface.pixels[2], 255) << "red (B, G, R, A decoded)";
    EXPECT_EQ(surface.pixels[0], 0);
}

TEST_F(DrawingBuiltins, TextureHandlesAndCoordinatesOfAFrame) {
    PlaceSprite();
    Call("sprite_get_uvs", {0, 0});
    // Left, top, right and bottom as fractions of the page: 128/1024, 0, (128 + 64)/1024 and
    // 64/1024.
    EXPECT_EQ(ArrayResult(), (std::vector<double>{0.125, 0, 0.1875, 0.0625}));
    TaggedValue_Release(&result);
    result = TaggedValue_Real(-99);
    CallBuiltinByName("sprite_get_texture", {CallArg(0), CallArg(0)}, result);
    ASSERT_EQ(result.Kind(), KIND_POINTER);
    // Taken out of result now, because the next Call releases and overwrites it.
    const CallArg handle = CallArg::Of(result);
    EXPECT_EQ(Call("texture_exists", {handle}), 0) << "an entry is not a texture of the table";
    // The width is 1 and not 64 or 1024, which agrees with the coordinates used below: for such a
    // handle they run from 0 to 1 across the frame.
    EXPECT_EQ(Call("texture_get_width", {handle}), 1);
    Call("draw_primitive_begin_texture", {4, handle});
    Call("draw_vertex_texture", {0, 0, 1, 1});
    Call("draw_vertex_texture", {10, 0, 0, 0});
    Call("draw_vertex_texture", {0, 10, 0, 0});
    Call("draw_primitive_end", {});
    const std::vector<Vertex24> v = DrawnVertices();
    ASSERT_EQ(v.size(), 3u);
    // A coordinate is mapped into the frame's part of the page: 128 + 1 * 64 = 192 for u 1, and
    // 128 + 0 * 64 = 128 for u 0.
    EXPECT_FLOAT_EQ(v[0].u, 192.0f / 1024) << "u 1 is the frame's right edge on the page";
    EXPECT_FLOAT_EQ(v[1].u, 128.0f / 1024);
    EXPECT_FALSE(watch.FatalReported());
    // A plain number that is no texture raises a fatal error, in contrast to the missing sprite
    // further down, which is merely reported.
    Call("draw_primitive_begin_texture", {4, 12345});
    EXPECT_TRUE(watch.Reported("Illegal texture supplied."));
    EXPECT_TRUE(watch.FatalReported());
    // Clears the fatal state as well; the last check of this test depends on that.
    watch.Clear();
    Call("sprite_get_uvs", {3, 0});
    EXPECT_EQ(result.real, -99) << "no result for a missing sprite";
    EXPECT_TRUE(watch.Reported("Trying to get texture from non-existing sprite."));
    Call("texture_set_interpolation_ext", {8, 1});
    EXPECT_FALSE(watch.FatalReported()) << "stage 8 does nothing";
}

TEST_F(DrawingBuiltins, ANegativeFrameIsTheInstancesImageAndAMissingSpriteIsReported) {
    PlaceSprite();
    // One textured quad, six vertices, shows that a negative frame still draws something here,
    // where the sprite has a single frame.
    Call("draw_sprite", {0, -1, 10, 10});
    EXPECT_EQ(DrawnVertices().size(), 6u);
    Call("draw_sprite", {5, 0, 10, 10});
    EXPECT_TRUE(watch.Reported("Trying to draw non-existing sprite."));
    watch.Clear();
    // Drops the quad drawn above, so that the emptiness checked below speaks for the direct call
    // alone.
    Device().ClearCalls();
    // The same missing slot 5 through the directly callable form, with no instance. It draws
    // nothing and reports nothing; the message belongs to the row.
    draw_sprite_ext_direct(nullptr, 5, 0, 10, 10, 1, 1, 0, 0xFFFFFF, 1);
    EXPECT_FALSE(watch.Reported("Trying to draw non-existing sprite.")) << "the native entry is quiet";
    EXPECT_TRUE(DrawnVertices().empty());
    Call("draw_background", {0, 0, 0});
    EXPECT_TRUE(watch.Reported("Trying to draw non-existing background."));
    Call("draw_path", {0, 0, 0, 0});
    EXPECT_TRUE(watch.Reported("Trying to drawn non-existing path."));
}

// A corner size of ten is the full width of the corner's ellipse, so the arc's radius is 5.
TEST_F(DrawingBuiltins, TheRoundRectangleUsesCornersOfTen) {
    Call("draw_set_circle_precision", {24});
    Call("draw_roundrect", {0, 0, 40, 40, 0});
    const std::vector<Vertex24> v = DrawnVertices();
    ASSERT_EQ(v.size(), 24u + 6u);
    EXPECT_NEAR(v[1].x, 41.01f, 1e-3) << "the rim starts on the right edge (40 nudged by 0.01, offset 1)";
    // The circle has 24 steps, so a quarter turn is 6 of them, from vertex 1 to vertex 7. By then
    // x has moved in by the whole radius, from 41.01 to 36.01.
    EXPECT_NEAR(v[7].x, 41.01f - 5, 1e-3) << "a quarter on, the arc of radius 5 has turned to its centre's column";
}

// Without a skeleton these rows still write an answer of the kind a script expects: a string for
// the animation's name, -1 for the bone data and the drawing, 0 for the duration.
TEST_F(DrawingBuiltins, TheSkeletonRowsAnswerAsForAnInstanceWithoutASkeleton) {
    Call("skeleton_animation_get", {});
    // The kind is asserted first because reading str is meaningful only for a string.
    ASSERT_EQ(result.Kind(), KIND_STRING);
    EXPECT_STREQ(result.str, "");
    EXPECT_EQ(Call("skeleton_bone_data_get", {"bone", 0}), -1);
    EXPECT_EQ(Call("draw_skeleton", {0, "walk", "skin", 0, 0, 0, 1, 1, 0, 0xFFFFFF, 1}), -1);
    EXPECT_EQ(Call("skeleton_animation_get_duration", {"walk"}), 0);
}

TEST_F(DrawingBuiltins, TheNativeEntriesStoreOnlyKnownAlignmentsAndTruncateTheInstancesFrame) {
    // Pairs of the value given and the value stored. 0, 1 and 2 are kept; anything outside them,
    // tried here with 3 and -1, becomes 0 rather than leaving the previous alignment in place.
    const int32_t cases[][2] = {{0, 0}, {1, 1}, {2, 2}, {3, 0}, {-1, 0}};
    for (const auto& c : cases) {
        draw_set_halign_direct(c[0]);
        EXPECT_EQ(Text_GetHAlign(), c[1]) << c[0];
        draw_set_valign_direct(c[0]);
        EXPECT_EQ(Text_GetVAlign(), c[1]) << c[0];
    }
    PlaceSprite();
    CSprite* sprite = Sprite_Get(0);
    CTextureRegion second = frame;
    // The second frame sits elsewhere on the page so that u tells which one was drawn: 128/1024 =
    // 0.125 for frame 0 and 256/1024 = 0.25 for frame 1.
    second.sourceX = 256;
    sprite->pageEntries.push_back(&second);
    // Raised together with the entry list, so that the count matches the frames that can be looked
    // up.
    sprite->frameCount = 2;
    CLiveInstance instance(0, 0, 100000, -1, false);
    instance.image_index = -0.5f;  // truncated: frame 0; rounded down it would be -1, the last
    // The frame argument -1 asks for the instance's own image_index, so the truncation under test
    // is applied to -0.5.
    draw_sprite_ext_direct(&instance, 0, -1, 10, 10, 1, 1, 0, 0xFFFFFF, 1);
    const std::vector<Vertex24> v = DrawnVertices();
    ASSERT_EQ(v.size(), 6u);
    EXPECT_FLOAT_EQ(v[0].u, 128.0f / 1024) << "frame 0";
}

TEST_F(DrawingBuiltins, SurfacesCopyIntoEachOtherAndDrawInParts) {
    const double source = Call("surface_create", {4, 4});
    const double destination = Call("surface_create", {8, 8});
    ASSERT_EQ(Call("surface_set_target", {source}), 1);
    Call("draw_clear", {0x0000FF});
    Call("surface_reset_target", {});
    // Copies the 2 x 2 pixels at (1, 1) to (5, 6), which fills columns 5 and 6 of rows 6 and 7.
    // (6, 7) is the last pixel covered and (4, 6) lies just outside.
    Call("surface_copy_part", {destination, 5, 6, source, 1, 1, 2, 2});
    EXPECT_EQ(Call("surface_getpixel", {destination, 6, 7}), 0x0000FF);
    EXPECT_EQ(Call("surface_getpixel_ext", {destination, 4, 6}), 0) << "left of the copied part";
    // The whole 4 x 4 source at the origin covers 0 to 3 each way, so (3, 3) is its last pixel and
    // (4, 4) is still as it was.
    Call("surface_copy", {destination, 0, 0, source});
    EXPECT_EQ(Call("surface_getpixel", {destination, 3, 3}), 0x0000FF);
    EXPECT_EQ(Call("surface_getpixel", {destination, 4, 4}), 0);
    Device().ClearCalls();
    Call("draw_surface_part", {destination, 2, 0, 4, 8, 10, 20});
    Call("draw_surface_general", {destination, 0, 0, 8, 8, 30, 20, 1, 1, 0, 0xFF, 0xFF, 0xFF, 0xFF, 1});
    const std::vector<Vertex24> v = DrawnVertices();
    ASSERT_EQ(v.size(), 12u);
    // The part starts at column 2 of a surface 8 wide, so u is 0.25. Had the texture been made
    // larger than the surface, the fraction would be smaller.
    EXPECT_FLOAT_EQ(v[0].u, 2.0f / 8) << "surfaces keep their exact size";
    EXPECT_FLOAT_EQ(v[0].x, 10);
    // Vertex 6 is the first of the second quad. The colour 0xFF is red in the low byte, which
    // becomes 0xFFFF0000 in the vertex's order.
    EXPECT_EQ(v[6].colour, 0xFFFF0000u) << "the general form's corner colours";
    watch.Clear();
    Call("surface_copy", {destination, 0, 0, source + 10});
    EXPECT_TRUE(watch.Reported("Trying to use non-existing surface."));
}

// After DrawRoom the view that is still set is the GUI layer's, so its projection can be read back
// as left, top, width and height.
TEST_F(DrawingBuiltins, TheGuiLayerIsProjectedAtItsSetSizeOrMaximisedScale) {
    GuiLayerState& gui = Service_State().gui;
    // A reference to the shared service state, not a copy, so assignments reach the next DrawRoom.
    // Each part begins from a default value, which stops settings of the previous part from mixing
    // in.
    gui = GuiLayerState{};
    gui.width = 32;
    gui.height = 24;
    DrawRoom();
    float view[5] = {};
    View_GetView(view);
    EXPECT_EQ(std::vector<float>(view, view + 4), (std::vector<float>{0, 0, 32, 24})) << "stretched over 64 x 48";
    gui = GuiLayerState{};
    gui.maximise = true;
    gui.scaleX = gui.scaleY = 2;
    gui.offsetX = 10;
    gui.offsetY = 4;
    DrawRoom();
    View_GetView(view);
    // The scale divides both the offset and the window: -10 / 2 = -5 and -4 / 2 = -2 for the
    // corner, 64 / 2 = 32 and 48 / 2 = 24 for the size.
    EXPECT_EQ(std::vector<float>(view, view + 4), (std::vector<float>{-5, -2, 32, 24}));
    // Besides setting up the last case, this leaves the shared state at its defaults for the tests
    // that follow.
    gui = GuiLayerState{};
    DrawRoom();
    View_GetView(view);
    EXPECT_EQ(std::vector<float>(view, view + 4), (std::vector<float>{0, 0, 64, 48})) << "the window without a size";
}

}  // namespace
