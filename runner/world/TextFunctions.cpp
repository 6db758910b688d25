// The text built-ins: font and alignments, measuring and drawing text. A value
// that is not a string is drawn in its text form.
#include "graphics/DrawingArgs.h"
#include "resources/Font.h"
#include "resources/TextLayout.h"
#include "world/DrawingFunctionGroups.h"
#include "world/internal/DrawingWorldArgs.h"
#include "resources/TextDraw.h"

namespace {

// Passed for the line spacing and wrap width by the built-ins that take neither.
constexpr int32_t kDefault = -1;

// Shorthands for a float and a rounded whole-number argument; both expect a parameter called args
// in scope.
#define F(i) DrawArg_Float(args, i)
#define N(i) DrawArg_Rounded(args, i)

// The four colours rounded from the doubles, and the alpha.
TextColours ColoursAt(const CTaggedValue* args, int32_t first) {
    // Reads five arguments in a row: with first = 3 the colours are args 3 to 6 and the alpha is
    // args[7].
    TextColours colours{};
    for (int32_t i = 0; i < 4; ++i) colours.colours[i] = static_cast<uint32_t>(DrawArg_RoundedDouble(args, first + i));
    colours.alpha = F(first + 4);
    return colours;
}

// The font and both alignments are floored, not rounded: 1.9 selects 1, and -0.5 selects -1.
RUNNER_BUILTIN(F_DrawSetFont) { Text_SetFont(DrawArg_Floor(args, 0)); }
RUNNER_BUILTIN(F_DrawSetHAlign) { Text_SetHAlign(DrawArg_Floor(args, 0)); }
RUNNER_BUILTIN(F_DrawSetVAlign) { Text_SetVAlign(DrawArg_Floor(args, 0)); }

RUNNER_BUILTIN(F_StringWidth) {
    // The text form lives in this local until the function ends, which keeps the c_str() pointer
    // good during the call. The other text built-ins rely on the same thing.
    const DrawnText text(args[0]);
    DrawResult_Real(result, Text_Width(text.c_str(), kDefault, kDefault));
}
RUNNER_BUILTIN(F_StringHeight) {
    const DrawnText text(args[0]);
    DrawResult_Real(result, Text_Height(text.c_str(), kDefault, kDefault));
}
RUNNER_BUILTIN(F_StringWidthExt) {
    const DrawnText text(args[0]);
    // Must be given the same spacing and wrap width as the drawing call it measures for, or the
    // sizes will not match.
    DrawResult_Real(result, Text_Width(text.c_str(), N(1), N(2)));
}
RUNNER_BUILTIN(F_StringHeightExt) {
    const DrawnText text(args[0]);
    DrawResult_Real(result, Text_Height(text.c_str(), N(1), N(2)));
}

RUNNER_BUILTIN(F_DrawText) {
    // The text comes third, after the position, in all the drawing built-ins; the measuring ones
    // have it first.
    const DrawnText text(args[2]);
    Text_Draw(F(0), F(1), text.c_str(), kDefault, kDefault);
}
RUNNER_BUILTIN(F_DrawTextExt) {
    const DrawnText text(args[2]);
    Text_Draw(F(0), F(1), text.c_str(), N(3), N(4));
}
RUNNER_BUILTIN(F_DrawTextTransformed) {
    const DrawnText text(args[2]);
    // Args 3 to 5 are the two scales and the angle.
    Text_DrawTransformed(F(0), F(1), text.c_str(), kDefault, kDefault, F(3), F(4), F(5));
}
RUNNER_BUILTIN(F_DrawTextExtTransformed) {
    const DrawnText text(args[2]);
    // Spacing and wrap width take args 3 and 4 here, which moves the scales and the angle to 5 to
    // 7.
    Text_DrawTransformed(F(0), F(1), text.c_str(), N(3), N(4), F(5), F(6), F(7));
}
RUNNER_BUILTIN(F_DrawTextColour) {
    const DrawnText text(args[2]);
    Text_DrawColour(F(0), F(1), text.c_str(), kDefault, kDefault, ColoursAt(args, 3));
}
RUNNER_BUILTIN(F_DrawTextTransformedColour) {
    const DrawnText text(args[2]);
    // The colours follow the transform: args 6 to 9, with the alpha in 10.
    Text_DrawTransformedColour(F(0), F(1), text.c_str(), kDefault, kDefault, F(3), F(4), F(5), ColoursAt(args, 6));
}
RUNNER_BUILTIN(F_DrawTextExtColour) {
    const DrawnText text(args[2]);
    Text_DrawColour(F(0), F(1), text.c_str(), N(3), N(4), ColoursAt(args, 5));
}
RUNNER_BUILTIN(F_DrawTextExtTransformedColour) {
    const DrawnText text(args[2]);
    // The longest form: colours in args 8 to 11 and alpha in 12, hence the count of 13 in its
    // rows.
    Text_DrawTransformedColour(F(0), F(1), text.c_str(), N(3), N(4), F(5), F(6), F(7), ColoursAt(args, 8));
}

#undef F
#undef N

// Both spellings of colour point to the same function, so their counts must be changed together.
constexpr BuiltinRow kTextRows[] = {
    {"draw_set_font", &F_DrawSetFont, 1},
    {"draw_set_halign", &F_DrawSetHAlign, 1},
    {"draw_set_valign", &F_DrawSetVAlign, 1},
    {"string_width", &F_StringWidth, 1},
    {"string_height", &F_StringHeight, 1},
    {"string_width_ext", &F_StringWidthExt, 3},
    {"string_height_ext", &F_StringHeightExt, 3},
    {"draw_text", &F_DrawText, 3},
    {"draw_text_ext", &F_DrawTextExt, 5},
    {"draw_text_transformed", &F_DrawTextTransformed, 6},
    {"draw_text_ext_transformed", &F_DrawTextExtTransformed, 8},
    {"draw_text_color", &F_DrawTextColour, 8},
    {"draw_text_colour", &F_DrawTextColour, 8},
    {"draw_text_transformed_color", &F_DrawTextTransformedColour, 11},
    {"draw_text_transformed_colour", &F_DrawTextTransformedColour, 11},
    {"draw_text_ext_color", &F_DrawTextExtColour, 10},
    {"draw_text_ext_colour", &F_DrawTextExtColour, 10},
    {"draw_text_ext_transformed_color", &F_DrawTextExtTransformedColour, 13},
    {"draw_text_ext_transformed_colour", &F_DrawTextExtTransformedColour, 13},
};

}  // namespace

void RegisterTextFunctions() { Code_Function_RegisterRows(kTextRows); }

// The direct setters take integers, so no flooring is needed; the font is passed on as given.
void draw_set_font_direct(int32_t font) { Text_SetFont(font); }
// Values outside 0 to 2 become 0, so 3 and -1 both give alignment 0. The built-in does no such
// check before its call.
void draw_set_halign_direct(int32_t align) { Text_SetHAlign(align >= 0 && align <= 2 ? align : 0); }
void draw_set_valign_direct(int32_t align) { Text_SetVAlign(align >= 0 && align <= 2 ? align : 0); }
