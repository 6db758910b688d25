/*
 * Answers the high-score built-ins by passing script arguments to the score table's functions or
 * by storing them in one shared set of window settings. The handlers take their arguments apart
 * with the WorldArg helpers, and the rows in kRows tie script names to them once
 * RegisterHighScoreFunctions has run. Settings persist between calls until another setter or
 * HighScore_ResetWindowSettings replaces them. HighScore_Draw lists the table as text and can be
 * called from C++ as well as through draw_highscore.
 */
#include "world/HighScoreFunctions.h"

#include "code/BuiltinFunctions.h"
#include "core/Console.h"
#include "core/NumberConversion.h"
#include "core/TaggedValue.h"
#include "files/HighScoreTable.h"
#include "input/InputState.h"
#include "resources/TextLayout.h"
#include "world/GameGlobals.h"
#include "resources/TextDraw.h"
#include "world/WorldBuiltinArgs.h"

#include <cmath>
#include <cstdio>

namespace {

// Places count from 1 to this number. HighScore_Draw divides the box height by a literal 10.0, so
// the two must change together.
constexpr int32_t kPlaces = 10;

HighScoreWindowSettings g_Window;

// Copies the text, so the settings do not depend on the lifetime of the arguments. A missing,
// non-string or null argument gives no value, which stays distinct from an empty string.
std::optional<std::string> TextOrNothing(int32_t argc, const CTaggedValue* args, int32_t index) {
    if (index < argc && args[index].Kind() == KIND_STRING && args[index].str != nullptr) return std::string(args[index].str);
    return std::nullopt;
}

// The platform's high-score window: nothing to show here.
RUNNER_BUILTIN(F_HighscoreShow) {
    (void)result, (void)argc, (void)args;
    Input_ClearAll();
}

RUNNER_BUILTIN(F_HighscoreSetBackground) {
    (void)result;
    g_Window.background = WorldArg_Number(argc, args, 0);
}

RUNNER_BUILTIN(F_HighscoreSetBorder) {
    (void)result;
    g_Window.border = WorldArg_FlagFromHalf(argc, args, 0);
}

RUNNER_BUILTIN(F_HighscoreSetFont) {
    (void)result;
    g_Window.fontName = TextOrNothing(argc, args, 0);
    g_Window.fontSize = WorldArg_Number(argc, args, 1);
    g_NormalConsole->Output("Function F_HighscoreSetFont has no implementation.\n\n");
}

RUNNER_BUILTIN(F_HighscoreSetStrings) {
    (void)result;
    // Each text is replaced on its own: the arguments "A", 5, "C" set caption and escape but leave
    // nobody without a value, whatever it held before.
    g_Window.caption = TextOrNothing(argc, args, 0);
    g_Window.nobody = TextOrNothing(argc, args, 1);
    g_Window.escape = TextOrNothing(argc, args, 2);
}

RUNNER_BUILTIN(F_HighscoreSetColors) {
    (void)result;
    g_Window.background = WorldArg_Number(argc, args, 0);
    g_Window.newColour = WorldArg_Number(argc, args, 1);
    g_Window.otherColour = WorldArg_Number(argc, args, 2);
}

// Argument 0 is not read, so the settings start at index 1. The texts stored by
// highscore_set_strings are kept.
RUNNER_BUILTIN(F_HighscoreShowExt) {
    g_Window.background = WorldArg_Number(argc, args, 1);
    g_Window.border = WorldArg_FlagFromHalf(argc, args, 2);
    g_Window.newColour = WorldArg_Number(argc, args, 3);
    g_Window.otherColour = WorldArg_Number(argc, args, 4);
    g_Window.fontName = TextOrNothing(argc, args, 5);
    g_Window.fontSize = WorldArg_Number(argc, args, 6);
    // Null instances are fine here because F_HighscoreShow uses neither; the call clears the input
    // as highscore_show does.
    F_HighscoreShow(result, nullptr, nullptr, argc, args);
}

RUNNER_BUILTIN(F_HighscoreClear) {
    (void)result, (void)argc, (void)args;
    HighScore_Clear();
}

RUNNER_BUILTIN(F_HighscoreAdd) {
    (void)result;
    const std::optional<std::string> name = TextOrNothing(argc, args, 0);
    // The local string must outlive the call, since only its pointer is passed. An unusable name
    // goes on as null.
    HighScore_Add(name ? name->c_str() : nullptr, WorldArg_Rounded(argc, args, 1));
}

RUNNER_BUILTIN(F_HighscoreAddCurrent) {
    (void)result, (void)argc, (void)args;
    HighScore_Add("DEFAULT", g_Score);
    Input_ClearAll();
}

RUNNER_BUILTIN(F_HighscoreValue) {
    TaggedValue_SetReal(&result, HighScore_Value(WorldArg_Rounded(argc, args, 0)));
}

RUNNER_BUILTIN(F_HighscoreName) {
    const char* name = HighScore_Name(WorldArg_Rounded(argc, args, 0));
    TaggedValue_SetString(&result, name != nullptr ? name : "");
}

RUNNER_BUILTIN(F_DrawHighscore) {
    (void)result;
    HighScore_Draw(WorldArg_Rounded(argc, args, 0), WorldArg_Rounded(argc, args, 1), WorldArg_Rounded(argc, args, 2),
                   WorldArg_Rounded(argc, args, 3));
}

constexpr BuiltinRow kRows[] = {
    {"highscore_show", &F_HighscoreShow, 1},
    {"highscore_set_background", &F_HighscoreSetBackground, 1},
    {"highscore_set_border", &F_HighscoreSetBorder, 1},
    {"highscore_set_font", &F_HighscoreSetFont, 3},
    {"highscore_set_strings", &F_HighscoreSetStrings, 3},
    {"highscore_set_colors", &F_HighscoreSetColors, 3},
    {"highscore_show_ext", &F_HighscoreShowExt, 7},
    {"highscore_clear", &F_HighscoreClear, 0},
    {"highscore_add", &F_HighscoreAdd, 2},
    {"highscore_add_current", &F_HighscoreAddCurrent, 0},
    {"highscore_value", &F_HighscoreValue, 1},
    {"highscore_name", &F_HighscoreName, 1},
    {"draw_highscore", &F_DrawHighscore, 4},
};

}  // namespace

void RegisterHighScoreFunctions() {
    Code_Function_RegisterRows(kRows);
}

void HighScore_Draw(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    const int32_t width = x2 - x1;
    // Rounded once and then added per row, so the error grows downwards: a box from 0 to 204 gives
    // 20, and the tenth row starts at 180 instead of 183.6.
    const int32_t rowHeight = DoubleToInt32Round((y2 - y1) / 10.0);
    int32_t y = y1;
    for (int32_t place = 1; place <= kPlaces; ++place) {
        const char* name = HighScore_Name(place);
        Text_Draw(static_cast<float>(x1), static_cast<float>(y), name != nullptr ? name : "", -1, -1);
        // The longest value, -2147483648, takes 11 characters and a terminator, so 16 bytes are
        // enough.
        char value[16];
        std::snprintf(value, sizeof value, "%d", HighScore_Value(place));
        const int32_t valueWidth = Text_Width(value, -1, -1);
        // With x1 = 10, x2 = 210 and a text 30 wide, the value starts at 180 and ends at the right
        // edge.
        Text_Draw(static_cast<float>(x1 + width - valueWidth), static_cast<float>(y), value, -1, -1);
        y += rowHeight;
    }
}

// Returns a reference to the live settings, so later setter calls show through it.
const HighScoreWindowSettings& HighScore_WindowSettings() { return g_Window; }
void HighScore_ResetWindowSettings() { g_Window = HighScoreWindowSettings{}; }
