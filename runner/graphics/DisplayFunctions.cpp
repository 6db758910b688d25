// The display and window built-ins: thin conversions onto the display layer
// and the window layer.
#include <algorithm>
#include <cmath>

#include "code/ArgReaders.h"
#include "code/BuiltinFunctions.h"
#include "core/MemoryManager.h"
#include "core/NumberConversion.h"
#include "code/RuntimeError.h"
#include "core/TaggedValue.h"
#include "graphics/Display.h"
#include "graphics/DrawSwitches.h"
#include "graphics/GraphicsFunctions.h"
#include "platform/PlatformWindow.h"
#include "platform/WindowState.h"

bool g_DrawEventEnabled = true;
bool g_VectorAntiAliasing = false;
float g_VectorAntiAliasingLevel = 0.0f;

namespace {

// This platform has one orientation: landscape.
constexpr double kLandscape = 0.0;

// Rounded serves positions, sizes, modes and colours, Truncated the window's size limits and
// display_reset. The choice shows in scripts: 99.7 gives a window width of 100 but a minimum width
// of 99.
int32_t Rounded(const CTaggedValue* args, int32_t index) { return DoubleToInt32Round(Arg_ReadReal(args, index)); }

int32_t Truncated(const CTaggedValue* args, int32_t index) { return DoubleToInt32(Arg_ReadReal(args, index)); }

void SetReal(CTaggedValue& result, double value) { TaggedValue_SetReal(&result, value); }

// The checks of the drawing switches: one real argument.
bool OneRealArgument(int32_t argc, const CTaggedValue* args) {
    // The count is tested first, so args[0] is looked at only when it exists. On false the error
    // has been reported already and the callers simply leave their switch as it was.
    if (argc != 1) {
        Code_Error_Report("Illegal argument count", false);
        return false;
    }
    if (args[0].kind != KIND_REAL) {
        Code_Error_Report("Illegal argument type", false);
        return false;
    }
    return true;
}

RUNNER_BUILTIN(F_DisplayGetWidth) { SetReal(result, Display_GetWidth()); }
RUNNER_BUILTIN(F_DisplayGetHeight) { SetReal(result, Display_GetHeight()); }
RUNNER_BUILTIN(F_DisplayGetColourDepth) { SetReal(result, Display_GetColourDepth()); }
RUNNER_BUILTIN(F_DisplayGetFrequency) { SetReal(result, Display_GetFrequency()); }
RUNNER_BUILTIN(F_DisplayGetOrientation) { SetReal(result, kLandscape); }

// The answer tells whether the mode change worked, but the device is restored in either case. The
// other display setters that change the mode follow the same pattern: result first, then
// Graphics_RestoreDevice.
RUNNER_BUILTIN(F_DisplaySetSize) {
    SetReal(result, Display_ChangeSize(Rounded(args, 0), Rounded(args, 1)) ? 1.0 : 0.0);
    Graphics_RestoreDevice();
}

RUNNER_BUILTIN(F_DisplaySetColourDepth) {
    SetReal(result, Display_ChangeColourDepth(Rounded(args, 0)) ? 1.0 : 0.0);
    Graphics_RestoreDevice();
}

RUNNER_BUILTIN(F_DisplaySetFrequency) {
    SetReal(result, Display_ChangeFrequency(Rounded(args, 0)) ? 1.0 : 0.0);
    Graphics_RestoreDevice();
}

// The script's order is width, height, frequency, colour depth, passed straight through to
// Display_ChangeMode. Frequency comes before depth, which is easy to swap by mistake since the
// four are plain integers.
RUNNER_BUILTIN(F_DisplaySetAll) {
    SetReal(result, Display_ChangeMode(Rounded(args, 0), Rounded(args, 1), Rounded(args, 2), Rounded(args, 3)) ? 1.0 : 0.0);
    Graphics_RestoreDevice();
}

// Takes the same four values in the same order as display_set_all, but only asks: no mode is
// changed here, so the device needs no restoring.
RUNNER_BUILTIN(F_DisplayTestAll) {
    SetReal(result, Display_TestMode(Rounded(args, 0), Rounded(args, 1), Rounded(args, 2), Rounded(args, 3)) ? 1.0 : 0.0);
}

// Stores the new multisample level and vsync, then arms g_ResizeCountdown instead of resetting the
// device on the spot. Both settings are written before the countdown starts, so whatever acts on
// it finds them in place.
RUNNER_BUILTIN(F_DisplayReset) {
    // Only the low byte of the level is kept: 260 becomes 4 and -1 becomes 255.
    Display_SetMultisample(Truncated(args, 0) & 0xFF);
    // The value is truncated before the comparison, so 0.9 leaves vsync off and 1 turns it on,
    // unlike the switches below that use 0.5 as their limit.
    Display_SetVSync(Truncated(args, 1) > 0);
    g_ResizeCountdown = 1;
}

RUNNER_BUILTIN(F_DisplayMouseGetX) { SetReal(result, Display_GetMouseX()); }
RUNNER_BUILTIN(F_DisplayMouseGetY) { SetReal(result, Display_GetMouseY()); }
RUNNER_BUILTIN(F_DisplayMouseSet) { Display_SetMouse(Rounded(args, 0), Rounded(args, 1)); }

// Exactly 0.5 counts as on. A call with the wrong count or kind reports its error and keeps the
// previous setting.
RUNNER_BUILTIN(F_DrawEnableDrawEvent) {
    if (OneRealArgument(argc, args)) g_DrawEventEnabled = args[0].real >= 0.5;
}

RUNNER_BUILTIN(F_DrawEnableSwfAa) {
    if (OneRealArgument(argc, args)) g_VectorAntiAliasing = args[0].real >= 0.5;
}

RUNNER_BUILTIN(F_DrawSetSwfAaLevel) {
    // Out-of-range levels are pulled in and not refused: 1.7 is stored as 1 and -0.2 as 0.
    if (OneRealArgument(argc, args)) g_VectorAntiAliasingLevel = std::clamp(static_cast<float>(args[0].real), 0.0f, 1.0f);
}

RUNNER_BUILTIN(F_DrawGetSwfAaLevel) {
    if (argc != 0) {
        Code_Error_Report("Illegal argument count", false);
        return;
    }
    // The level is held in single precision, so a script that sets 0.3 reads back about 0.30000001
    // and should not compare for equality.
    SetReal(result, g_VectorAntiAliasingLevel);
}

// Stands in for settings that have no effect here. It touches neither the arguments nor the
// result, which is why rows with zero to three arguments can share it.
RUNNER_BUILTIN(F_WindowIgnoredSetting) {}
// Fixed answers for the getters whose setters are ignored: window_get_visible stays 1 even after
// window_set_visible(0), while the border, icon, stay-on-top and sizeable getters stay 0.
RUNNER_BUILTIN(F_WindowAnswerOne) { SetReal(result, 1.0); }
RUNNER_BUILTIN(F_WindowAnswerZero) { SetReal(result, 0.0); }

RUNNER_BUILTIN(F_WindowSetFullscreen) { Window_SetFullscreen(Arg_ReadReal(args, 0) >= 0.5); }
RUNNER_BUILTIN(F_WindowGetFullscreen) { SetReal(result, Window_GetFullscreen() ? 1.0 : 0.0); }

RUNNER_BUILTIN(F_WindowSetCaption) {
    // The str member is meaningful only for a string value, so the kind is checked before it is
    // read. Another kind leaves the caption unchanged.
    if (args[0].kind != KIND_STRING) {
        Code_Error_Report("Illegal argument type, expected a string", false);
        return;
    }
    Window_SetCaption(args[0].str);
}

RUNNER_BUILTIN(F_WindowGetCaption) { TaggedValue_SetString(&result, Window_GetCaption()); }
RUNNER_BUILTIN(F_WindowSetCursor) { Window_SetCursor(Rounded(args, 0)); }
RUNNER_BUILTIN(F_WindowGetCursor) { SetReal(result, Window_GetCursor()); }
RUNNER_BUILTIN(F_WindowSetColour) { Window_SetColour(static_cast<uint32_t>(Rounded(args, 0))); }
RUNNER_BUILTIN(F_WindowGetColour) { SetReal(result, static_cast<double>(Window_GetColour())); }
RUNNER_BUILTIN(F_WindowSetMinWidth) { Window_SetMinWidth(Truncated(args, 0)); }
RUNNER_BUILTIN(F_WindowSetMaxWidth) { Window_SetMaxWidth(Truncated(args, 0)); }
RUNNER_BUILTIN(F_WindowSetMinHeight) { Window_SetMinHeight(Truncated(args, 0)); }
RUNNER_BUILTIN(F_WindowSetMaxHeight) { Window_SetMaxHeight(Truncated(args, 0)); }
RUNNER_BUILTIN(F_WindowSetPosition) { Window_SetPosition(Rounded(args, 0), Rounded(args, 1)); }
RUNNER_BUILTIN(F_WindowSetSize) { Window_SetSize(Rounded(args, 0), Rounded(args, 1)); }
RUNNER_BUILTIN(F_WindowSetRectangle) { Window_SetRectangle(Rounded(args, 0), Rounded(args, 1), Rounded(args, 2), Rounded(args, 3)); }
RUNNER_BUILTIN(F_WindowCenter) { Window_Center(); }
RUNNER_BUILTIN(F_WindowGetX) { SetReal(result, Window_GetX()); }
RUNNER_BUILTIN(F_WindowGetY) { SetReal(result, Window_GetY()); }
RUNNER_BUILTIN(F_WindowGetWidth) { SetReal(result, Window_GetWidth()); }
RUNNER_BUILTIN(F_WindowGetHeight) { SetReal(result, Window_GetHeight()); }

// Turns the window layer's flat block of doubles into a script array. Each record is eight numbers
// in a row, so two records fill cells 0 to 15 and record n starts at cell n * 8.
RUNNER_BUILTIN(F_WindowGetVisibleRects) {
    double* records = nullptr;
    const int32_t count = Window_GetVisibleRects(Arg_ReadReal(args, 0), Arg_ReadReal(args, 1), Arg_ReadReal(args, 2),
                                                 Arg_ReadReal(args, 3), &records);
    // The old value has to be released before kind and arr are overwritten, as its reference could
    // not be reached afterwards.
    TaggedValue_Release(&result);
    result.kind = KIND_ARRAY;
    result.arr = SharedArray_Create(&result);
    // With no records the loop does not run, and the script still gets an array, just one with no
    // cells written.
    for (int32_t i = 0; i < count * 8; ++i) {
        CTaggedValue cell{};
        TaggedValue_SetReal(&cell, records[i]);
        SharedArray_SetCell(&result, &cell, i);
    }
    // The block belongs to this function once the call returns, and it goes back to the memory
    // manager that supplied it. The pointer can still be null when there was nothing to report.
    if (records != nullptr) MemoryManager_FreeBlock(records);
}

RUNNER_BUILTIN(F_WindowMouseGetX) { SetReal(result, Window_MouseX()); }
RUNNER_BUILTIN(F_WindowMouseGetY) { SetReal(result, Window_MouseY()); }
RUNNER_BUILTIN(F_WindowMouseSet) { Window_SetMousePos(Rounded(args, 0), Rounded(args, 1)); }

// Until the view transforms exist every view maps the window one to one.
RUNNER_BUILTIN(F_WindowViewMouseGetX) { SetReal(result, Window_MouseX()); }
// The view number is not read, so the same pair serves both the window_view names, which take one
// argument, and the window_views names, which take none.
RUNNER_BUILTIN(F_WindowViewMouseGetY) { SetReal(result, Window_MouseY()); }

// Each row gives the script name, its function and the number of arguments. Most functions index
// args without looking at argc, so that number must cover the highest index the function reads.
// Names with two spellings need a row for each.
constexpr BuiltinRow kDisplayRows[] = {
    {"display_get_width", &F_DisplayGetWidth, 0},
    {"display_get_height", &F_DisplayGetHeight, 0},
    {"display_get_colordepth", &F_DisplayGetColourDepth, 0},
    {"display_get_frequency", &F_DisplayGetFrequency, 0},
    {"display_get_orientation", &F_DisplayGetOrientation, 0},
    {"display_set_size", &F_DisplaySetSize, 2},
    {"display_set_colordepth", &F_DisplaySetColourDepth, 1},
    {"display_set_frequency", &F_DisplaySetFrequency, 1},
    {"display_set_all", &F_DisplaySetAll, 4},
    {"display_test_all", &F_DisplayTestAll, 4},
    {"display_reset", &F_DisplayReset, 2},
    {"display_mouse_get_x", &F_DisplayMouseGetX, 0},
    {"display_mouse_get_y", &F_DisplayMouseGetY, 0},
    {"display_mouse_set", &F_DisplayMouseSet, 2},
    {"draw_enable_drawevent", &F_DrawEnableDrawEvent, 1},
    {"window_set_visible", &F_WindowIgnoredSetting, 1},
    {"window_get_visible", &F_WindowAnswerOne, 0},
    {"window_set_fullscreen", &F_WindowSetFullscreen, 1},
    {"window_get_fullscreen", &F_WindowGetFullscreen, 0},
    {"window_set_showborder", &F_WindowIgnoredSetting, 1},
    {"window_get_showborder", &F_WindowAnswerZero, 0},
    {"window_set_showicons", &F_WindowIgnoredSetting, 1},
    {"window_get_showicons", &F_WindowAnswerZero, 0},
    {"window_set_stayontop", &F_WindowIgnoredSetting, 1},
    {"window_get_stayontop", &F_WindowAnswerZero, 0},
    {"window_set_sizeable", &F_WindowIgnoredSetting, 1},
    {"window_get_sizeable", &F_WindowAnswerZero, 0},
    {"window_set_caption", &F_WindowSetCaption, 1},
    {"window_get_caption", &F_WindowGetCaption, 0},
    {"window_set_cursor", &F_WindowSetCursor, 1},
    {"window_get_cursor", &F_WindowGetCursor, 0},
    {"window_set_color", &F_WindowSetColour, 1},
    {"window_set_colour", &F_WindowSetColour, 1},
    {"window_get_color", &F_WindowGetColour, 0},
    {"window_get_colour", &F_WindowGetColour, 0},
    {"window_set_min_width", &F_WindowSetMinWidth, 1},
    {"window_set_max_width", &F_WindowSetMaxWidth, 1},
    {"window_set_min_height", &F_WindowSetMinHeight, 1},
    {"window_set_max_height", &F_WindowSetMaxHeight, 1},
    {"window_set_position", &F_WindowSetPosition, 2},
    {"window_set_size", &F_WindowSetSize, 2},
    {"window_set_rectangle", &F_WindowSetRectangle, 4},
    {"window_center", &F_WindowCenter, 0},
    {"window_default", &F_WindowIgnoredSetting, 0},
    {"window_get_x", &F_WindowGetX, 0},
    {"window_get_y", &F_WindowGetY, 0},
    {"window_get_width", &F_WindowGetWidth, 0},
    {"window_get_height", &F_WindowGetHeight, 0},
    {"window_get_visible_rects", &F_WindowGetVisibleRects, 4},
    {"window_mouse_get_x", &F_WindowMouseGetX, 0},
    {"window_mouse_get_y", &F_WindowMouseGetY, 0},
    {"window_mouse_set", &F_WindowMouseSet, 2},
    {"window_view_mouse_get_x", &F_WindowViewMouseGetX, 1},
    {"window_view_mouse_get_y", &F_WindowViewMouseGetY, 1},
    {"window_view_mouse_set", &F_WindowIgnoredSetting, 3},
    {"window_views_mouse_get_x", &F_WindowViewMouseGetX, 0},
    {"window_views_mouse_get_y", &F_WindowViewMouseGetY, 0},
    {"window_views_mouse_set", &F_WindowIgnoredSetting, 2},
};

// Kept apart from the display rows so that the vector sprite settings can be registered on their
// own.
constexpr BuiltinRow kVectorSpriteRows[] = {
    {"draw_enable_swf_aa", &F_DrawEnableSwfAa, 1},
    {"draw_set_swf_aa_level", &F_DrawSetSwfAaLevel, 1},
    {"draw_get_swf_aa_level", &F_DrawGetSwfAaLevel, 0},
};

// Taking the table by reference to an array keeps its length in the type; passed as a plain
// pointer, the row count would be lost.
template <size_t N>
void RegisterRows(const BuiltinRow (&rows)[N]) {
    Code_Function_RegisterRows(rows);
}

}  // namespace

void RegisterDisplayFunctions() { RegisterRows(kDisplayRows); }

void RegisterVectorSpriteSettingFunctions() { RegisterRows(kVectorSpriteRows); }

// Writes the fourth byte of each four-byte pixel in place and leaves the colour bytes alone: a 2
// by 1 image has bytes 3 and 7 set. The rows must lie back to back, without padding.
void Pixels_SetOpaque(uint8_t* pixels, int32_t width, int32_t height) {
    // Tested before the casts below, since a negative size turned into size_t would become an
    // enormous count.
    if (height < 1 || width < 1) return;
    // Widened before multiplying: 50000 by 50000 is 2500000000, more than an int32_t can hold.
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    for (size_t i = 0; i < count; ++i) pixels[i * 4 + 3] = 255;
}

// Exchanges bytes 0 and 2 of each pixel in place; green and alpha stay. The swap is its own
// inverse, so a second call on the same pixels restores them.
void Pixels_SwapRedBlue(uint8_t* pixels, int32_t width, int32_t height) {
    if (height < 1 || width < 1) return;
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    for (size_t i = 0; i < count; ++i) std::swap(pixels[i * 4], pixels[i * 4 + 2]);
}
