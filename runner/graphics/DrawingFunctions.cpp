// The colour, render-state and free-primitive built-ins, the corner-id switch
// and the texture flush: conversions onto the drawing state of the graphics area.
#include "graphics/DrawingFunctions.h"

#include "code/RuntimeError.h"
#include "graphics/Colour.h"
#include "graphics/DrawState.h"
#include "graphics/DrawingArgs.h"
#include "graphics/GraphicsDevice.h"
#include "graphics/GraphicsFunctions.h"
#include "graphics/Primitives.h"
#include "graphics/RenderStateCache.h"
#include "graphics/TextureHandles.h"
#include "graphics/VertexBatch.h"

namespace {

// Colour --------------------------------------------------------------------------

// The low 32 bits of the real truncated toward zero.
RUNNER_BUILTIN(F_DrawSetColour) {
    // Going through 64 bits keeps the whole unsigned range: 4294967295 and -1 both end up as
    // 0xFFFFFFFF.
    Draw_SetColour(static_cast<uint32_t>(static_cast<uint64_t>(DoubleToInt64(Arg_ReadReal(args, 0)))));
}
RUNNER_BUILTIN(F_DrawSetAlpha) { Draw_SetAlpha(DrawArg_Float(args, 0)); }
// The mask drops the top byte, so scripts see a plain colour from 0 to 16777215.
RUNNER_BUILTIN(F_DrawGetColour) { DrawResult_Real(result, Draw_GetColour() & 0xFFFFFFu); }
RUNNER_BUILTIN(F_DrawGetAlpha) { DrawResult_Real(result, Draw_GetAlpha()); }

// No clamping: a red of 256 carries into green (32-bit arithmetic).
RUNNER_BUILTIN(F_MakeColourRgb) {
    // Each part is truncated on its own and made unsigned, so that the sums below wrap in a
    // defined way when a part is negative or too large.
    const auto red = static_cast<uint32_t>(DrawArg_Truncated(args, 0));
    const auto green = static_cast<uint32_t>(DrawArg_Truncated(args, 1));
    const auto blue = static_cast<uint32_t>(DrawArg_Truncated(args, 2));
    // Red sits in the low byte: 255, 128, 0 gives (0 * 256 + 128) * 256 + 255 = 33023. The cast
    // back to signed lets a result with the top bit set come out negative: -1, 0, 0 gives -1.
    DrawResult_Real(result, static_cast<int32_t>((blue * 256u + green) * 256u + red));
}

RUNNER_BUILTIN(F_MakeColourHsv) {
    // Parts outside 0 to 255 wrap and are not clamped: 256 becomes 0, 300 becomes 44 and -1
    // becomes 255.
    const auto byte = [&](int32_t i) { return static_cast<uint8_t>(DrawArg_Rounded(args, i)); };
    DrawResult_Real(result, ColourHSV_ToColour(ColourHSV_Make(byte(0), byte(1), byte(2))));
}

// The remainders keep the sign of a negative colour.
RUNNER_BUILTIN(F_ColourGetRed) { DrawResult_Real(result, DrawArg_Rounded(args, 0) % 256); }
// The division drops the lower bytes and the remainder the higher ones: 33023 / 256 is 128, and
// 128 % 256 stays 128. The argument passes through single precision, which is exact up to
// 16777216, so ordinary 24-bit colours lose nothing.
RUNNER_BUILTIN(F_ColourGetGreen) { DrawResult_Real(result, (DrawArg_Rounded(args, 0) / 256) % 256); }
RUNNER_BUILTIN(F_ColourGetBlue) { DrawResult_Real(result, (DrawArg_Rounded(args, 0) / 65536) % 256); }
RUNNER_BUILTIN(F_ColourGetHue) { DrawResult_Real(result, Colour_ToHSV(DrawArg_Colour(args, 0)).hue); }
RUNNER_BUILTIN(F_ColourGetSaturation) { DrawResult_Real(result, Colour_ToHSV(DrawArg_Colour(args, 0)).saturation); }
RUNNER_BUILTIN(F_ColourGetValue) { DrawResult_Real(result, Colour_ToHSV(DrawArg_Colour(args, 0)).value); }

// The third argument is the blend amount. It is handed on as read, so a value outside 0 to 1
// reaches Colour_Lerp unchanged.
RUNNER_BUILTIN(F_MergeColour) {
    DrawResult_Real(result, Colour_Lerp(DrawArg_Colour(args, 0), DrawArg_Colour(args, 1), DrawArg_Float(args, 2)));
}

// Render state ----------------------------------------------------------------------

RUNNER_BUILTIN(F_DrawSetBlendMode) { Graphics_SetBlendMode(DrawArg_Rounded(args, 0)); }
// DrawArg_Colour is used here only for its conversion to a rounded unsigned integer; the two
// arguments are blend factors, not colours.
RUNNER_BUILTIN(F_DrawSetBlendModeExt) {
    Graphics_SetBlendFactors(DrawArg_Colour(args, 0), DrawArg_Colour(args, 1));
}
RUNNER_BUILTIN(F_DrawSetColourWriteEnable) {
    // Strictly above 0.5, so exactly 0.5 switches a channel off, whereas DrawArg_Flag would count
    // it as on.
    const auto on = [&](int32_t i) { return Arg_ReadReal(args, i) > 0.5; };
    Graphics_SetColourWriteEnable(on(0), on(1), on(2), on(3));
}
RUNNER_BUILTIN(F_DrawSetAlphaTest) {
    // The argument is read before the device is looked at, so a wrong kind is reported even when
    // there is no device. Without a device the request is dropped and not remembered here.
    const bool on = Arg_ReadReal(args, 0) > 0.5;
    if (Graphics_Device() != nullptr) Graphics_SetAlphaTestEnable(on);
}
RUNNER_BUILTIN(F_DrawGetAlphaTest) { DrawResult_Real(result, Graphics_GetAlphaTestEnable() ? 1.0 : 0.0); }
RUNNER_BUILTIN(F_DrawSetAlphaTestRefValue) { Graphics_SetAlphaTestRef(DrawArg_Colour(args, 0)); }
RUNNER_BUILTIN(F_DrawGetAlphaTestRefValue) { DrawResult_Real(result, Graphics_GetAlphaTestRef()); }

// Free primitives -------------------------------------------------------------------

RUNNER_BUILTIN(F_DrawPrimitiveBegin) { Draw_PrimitiveBegin(DrawArg_Rounded(args, 0), -1); }

// Accepts three kinds of texture value: -1 for none, a handle that decodes to an entry, or one
// that decodes to a texture number. The reader takes pointer values as well as numbers, since
// DrawResult_Handle hands texture handles to scripts as pointers.
RUNNER_BUILTIN(F_DrawPrimitiveBeginTexture) {
    const int32_t kind = DrawArg_Rounded(args, 0);
    const int64_t value = Arg_ReadIntOrPointer(args, 1);
    // Handled before decoding because -1 is a valid request for an untextured primitive and must
    // not end in the error below.
    if (value == -1) {
        Draw_PrimitiveBegin(kind, -1);
        return;
    }
    const TextureHandleTarget target = TextureHandle_Decode(static_cast<double>(value));
    // An entry takes precedence over the number. A negative number fails at once, without
    // Draw_PrimitiveBegin being called, which matters because -1 there would start an untextured
    // primitive.
    const bool begun = target.entry != nullptr ? Draw_PrimitiveBeginEntry(kind, target.entry)
                                               : target.texture >= 0 && Draw_PrimitiveBegin(kind, target.texture);
    // Reached both when the handle does not decode and when the begin call itself answers false,
    // so the message does not always mean a bad handle.
    if (!begun) Code_Error_Report("Illegal texture supplied.", true);
}

RUNNER_BUILTIN(F_DrawPrimitiveEnd) { Draw_PrimitiveEnd(); }
RUNNER_BUILTIN(F_DrawVertex) { Draw_Vertex(DrawArg_Float(args, 0), DrawArg_Float(args, 1)); }
RUNNER_BUILTIN(F_DrawVertexColour) {
    Draw_VertexColour(DrawArg_Float(args, 0), DrawArg_Float(args, 1), DrawArg_Colour(args, 2), DrawArg_Float(args, 3));
}
RUNNER_BUILTIN(F_DrawVertexTexture) {
    Draw_VertexTexture(DrawArg_Float(args, 0), DrawArg_Float(args, 1), DrawArg_Float(args, 2), DrawArg_Float(args, 3));
}
// The first four arguments are single-precision coordinates, the fifth is rounded to an integer
// colour and the sixth stays fractional as the alpha.
RUNNER_BUILTIN(F_DrawVertexTextureColour) {
    Draw_VertexTextureColour(DrawArg_Float(args, 0), DrawArg_Float(args, 1), DrawArg_Float(args, 2),
                             DrawArg_Float(args, 3), DrawArg_Colour(args, 4), DrawArg_Float(args, 5));
}

// The corner-id switch and the texture flush -----------------------------------------

// Result -1 whatever happens; the flag is on only above 0.5.
RUNNER_BUILTIN(F_ShaderEnableCornerId) {
    // Set before the checks, so the early returns answer -1 as well.
    DrawResult_Real(result, -1.0);
    if (argc != 1) {
        Code_Error_Report("draw_enable_corner_id: Illegal argument count", false);
        return;
    }
    if (args[0].Kind() != KIND_REAL) {
        Code_Error_Report("draw_enable_corner_id: Illegal argument type", false);
        return;
    }
    const bool on = args[0].real > 0.5;
    // What was batched under the old setting is drawn before the flag changes. Setting the value
    // it already has skips the flush, so repeated calls do not break up the batch.
    if (Draw_State().cornerIds != on) GraphicsFlush();
    Draw_State().cornerIds = on;
}

// Draws the pending batch and answers 0; no texture is touched directly here.
RUNNER_BUILTIN(F_DrawTextureFlush) {
    GraphicsFlush();
    DrawResult_Real(result, 0.0);
}

// The two spellings of each name share one function, so a new colour built-in needs two rows with
// the same argument count.
constexpr BuiltinRow kColourRows[] = {
    {"draw_set_color", &F_DrawSetColour, 1},
    {"draw_set_colour", &F_DrawSetColour, 1},
    {"draw_set_alpha", &F_DrawSetAlpha, 1},
    {"draw_get_color", &F_DrawGetColour, 0},
    {"draw_get_colour", &F_DrawGetColour, 0},
    {"draw_get_alpha", &F_DrawGetAlpha, 0},
    {"make_color", &F_MakeColourRgb, 3},
    {"make_colour", &F_MakeColourRgb, 3},
    {"make_color_rgb", &F_MakeColourRgb, 3},
    {"make_colour_rgb", &F_MakeColourRgb, 3},
    {"make_color_hsv", &F_MakeColourHsv, 3},
    {"make_colour_hsv", &F_MakeColourHsv, 3},
    {"color_get_red", &F_ColourGetRed, 1},
    {"colour_get_red", &F_ColourGetRed, 1},
    {"color_get_green", &F_ColourGetGreen, 1},
    {"colour_get_green", &F_ColourGetGreen, 1},
    {"color_get_blue", &F_ColourGetBlue, 1},
    {"colour_get_blue", &F_ColourGetBlue, 1},
    {"color_get_hue", &F_ColourGetHue, 1},
    {"colour_get_hue", &F_ColourGetHue, 1},
    {"color_get_saturation", &F_ColourGetSaturation, 1},
    {"colour_get_saturation", &F_ColourGetSaturation, 1},
    {"color_get_value", &F_ColourGetValue, 1},
    {"colour_get_value", &F_ColourGetValue, 1},
    {"merge_color", &F_MergeColour, 3},
    {"merge_colour", &F_MergeColour, 3},
};

constexpr BuiltinRow kRenderStateRows[] = {
    {"draw_set_blend_mode", &F_DrawSetBlendMode, 1},
    {"draw_set_blend_mode_ext", &F_DrawSetBlendModeExt, 2},
    {"draw_set_color_write_enable", &F_DrawSetColourWriteEnable, 4},
    {"draw_set_colour_write_enable", &F_DrawSetColourWriteEnable, 4},
    {"draw_set_alpha_test", &F_DrawSetAlphaTest, 1},
    {"draw_get_alpha_test", &F_DrawGetAlphaTest, 0},
    {"draw_set_alpha_test_ref_value", &F_DrawSetAlphaTestRefValue, 1},
    {"draw_get_alpha_test_ref_value", &F_DrawGetAlphaTestRefValue, 0},
};

// The count must match what the function reads: the coloured textured vertex reads index 5 and
// therefore has 6.
constexpr BuiltinRow kPrimitiveRows[] = {
    {"draw_primitive_begin", &F_DrawPrimitiveBegin, 1},
    {"draw_primitive_begin_texture", &F_DrawPrimitiveBeginTexture, 2},
    {"draw_primitive_end", &F_DrawPrimitiveEnd, 0},
    {"draw_vertex", &F_DrawVertex, 2},
    {"draw_vertex_color", &F_DrawVertexColour, 4},
    {"draw_vertex_colour", &F_DrawVertexColour, 4},
    {"draw_vertex_texture", &F_DrawVertexTexture, 4},
    {"draw_vertex_texture_color", &F_DrawVertexTextureColour, 6},
    {"draw_vertex_texture_colour", &F_DrawVertexTextureColour, 6},
};

// Tables of a single row, so that each of these switches can be registered apart from the larger
// groups.
constexpr BuiltinRow kShaderCornerIdRows[] = {{"shader_enable_corner_id", &F_ShaderEnableCornerId, 1}};
constexpr BuiltinRow kTextureFlushRows[] = {{"draw_texture_flush", &F_DrawTextureFlush, 0}};

}  // namespace

// Each group has its own entry point, so a caller can register one without the others.
void RegisterColourFunctions() { Code_Function_RegisterRows(kColourRows); }
void RegisterRenderStateFunctions() { Code_Function_RegisterRows(kRenderStateRows); }
void RegisterPrimitiveFunctions() { Code_Function_RegisterRows(kPrimitiveRows); }
void RegisterShaderCornerIdFunction() { Code_Function_RegisterRows(kShaderCornerIdRows); }
void RegisterTextureFlushFunction() { Code_Function_RegisterRows(kTextureFlushRows); }
