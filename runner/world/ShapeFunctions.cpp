// The clearing and shape built-ins, with the path drawing they include.
#include <cmath>

#include "code/RuntimeError.h"
#include "graphics/Colour.h"
#include "graphics/DrawingArgs.h"
#include "graphics/Primitives.h"
#include "world/DrawingFunctionGroups.h"
#include "world/Path.h"

namespace {

// Both corner sizes for draw_roundrect and its colour form, which have no corner arguments; the
// _ext forms read theirs from arguments 4 and 5 instead.
constexpr float kDefaultCorner = 10.0f;
// The primitive kind DrawPathCurve begins with, so each vertex after the first adds a segment
// joined to the one before it.
constexpr int32_t kLineStrip = 3;

// The path's curve as a line strip through n + 1 positions, n its length / 4;
// unless absolute, shifted so that its start lands on (x, y).
void DrawPathCurve(const CMotionPath& path, float x, float y, bool absolute) {
    // One segment for about every four units of length: a path of length 100 gives n = 25 and so
    // 26 vertices. A path of length 1 gives 0.25, which rounds to 0 and draws nothing; that return
    // also keeps the division by n in the loop from dividing by zero.
    const int32_t n = DoubleToInt32Round(path.GetLength() / 4.0);
    if (n <= 0) return;
    float dx = 0, dy = 0;
    if (!absolute) {
        // Position 0 is the start of the curve. With a start of (50, 20) and a wanted start of
        // (200, 100), the shift is (150, 80), and every vertex gets the same shift, so the shape
        // is unchanged.
        const PathPosition start = path.GetPosition(0);
        dx = x - start.x;
        dy = y - start.y;
    }
    Draw_PrimitiveBegin(kLineStrip, -1);
    // The bound is inclusive because n segments need n + 1 vertices; at i = n the fraction is
    // exactly 1, so the strip reaches the end of the path.
    for (int32_t i = 0; i <= n; ++i) {
        const PathPosition at = path.GetPosition(static_cast<float>(i) / static_cast<float>(n));
        Draw_Vertex(at.x + dx, at.y + dy);
    }
    Draw_PrimitiveEnd();
}

// These shorthands expect a parameter named args in the enclosing built-in. They are undefined
// after the last built-in so that such short names cannot rewrite later code.
#define F(i) DrawArg_Float(args, i)
#define C(i) DrawArg_Colour(args, i)
#define FLAG(i) DrawArg_Flag(args, i)

// Opaque: the alpha byte is set before the clear.
RUNNER_BUILTIN(F_DrawClear) { Draw_Clear(Colour_ToARGB(C(0), 0xFF)); }
RUNNER_BUILTIN(F_DrawClearAlpha) { Draw_ClearAlpha(C(0), F(1)); }
RUNNER_BUILTIN(F_DrawPoint) { Draw_Point(F(0), F(1)); }
// The colour truncated toward zero, its low 32 bits kept.
RUNNER_BUILTIN(F_DrawPointColour) {
    // The detour through 64 bits lets a value above the signed 32-bit range, such as 4294967295,
    // keep all its bits, while -1 becomes 0xFFFFFFFF.
    Draw_PointColour(F(0), F(1), static_cast<uint32_t>(static_cast<uint64_t>(DoubleToInt64(Arg_ReadReal(args, 2)))));
}
RUNNER_BUILTIN(F_DrawLine) { Draw_Line(F(0), F(1), F(2), F(3)); }
RUNNER_BUILTIN(F_DrawLineWidth) { Draw_LineWidth(F(0), F(1), F(2), F(3), F(4)); }
RUNNER_BUILTIN(F_DrawLineColour) { Draw_LineColour(F(0), F(1), F(2), F(3), C(4), C(5)); }
RUNNER_BUILTIN(F_DrawLineWidthColour) { Draw_LineWidthColour(F(0), F(1), F(2), F(3), F(4), C(5), C(6)); }
RUNNER_BUILTIN(F_DrawRectangle) { Draw_Rectangle(F(0), F(1), F(2), F(3), FLAG(4)); }
RUNNER_BUILTIN(F_DrawRectangleColour) {
    Draw_RectangleColour(F(0), F(1), F(2), F(3), C(4), C(5), C(6), C(7), FLAG(8));
}
RUNNER_BUILTIN(F_DrawRoundRect) { Draw_RoundRect(F(0), F(1), F(2), F(3), kDefaultCorner, kDefaultCorner, FLAG(4)); }
RUNNER_BUILTIN(F_DrawRoundRectExt) { Draw_RoundRect(F(0), F(1), F(2), F(3), F(4), F(5), FLAG(6)); }
RUNNER_BUILTIN(F_DrawRoundRectColour) {
    Draw_RoundRectColour(F(0), F(1), F(2), F(3), kDefaultCorner, kDefaultCorner, C(4), C(5), FLAG(6));
}
RUNNER_BUILTIN(F_DrawRoundRectColourExt) {
    Draw_RoundRectColour(F(0), F(1), F(2), F(3), F(4), F(5), C(6), C(7), FLAG(8));
}
RUNNER_BUILTIN(F_DrawTriangle) { Draw_Triangle(F(0), F(1), F(2), F(3), F(4), F(5), FLAG(6)); }
RUNNER_BUILTIN(F_DrawTriangleColour) {
    Draw_TriangleColour(F(0), F(1), F(2), F(3), F(4), F(5), C(6), C(7), C(8), FLAG(9));
}
RUNNER_BUILTIN(F_DrawCircle) { Draw_Circle(F(0), F(1), F(2), FLAG(3)); }
RUNNER_BUILTIN(F_DrawCircleColour) { Draw_CircleColour(F(0), F(1), F(2), C(3), C(4), FLAG(5)); }
RUNNER_BUILTIN(F_DrawEllipse) { Draw_Ellipse(F(0), F(1), F(2), F(3), FLAG(4)); }
RUNNER_BUILTIN(F_DrawEllipseColour) { Draw_EllipseColour(F(0), F(1), F(2), F(3), C(4), C(5), FLAG(6)); }
RUNNER_BUILTIN(F_DrawArrow) { Draw_Arrow(F(0), F(1), F(2), F(3), F(4)); }
RUNNER_BUILTIN(F_DrawButton) { Draw_Button(F(0), F(1), F(2), F(3), FLAG(4)); }
RUNNER_BUILTIN(F_DrawHealthbar) {
    // A script gives only the two end colours; the one between them is blended here at the halfway
    // point. Both ends are read once because each is used twice.
    const uint32_t low = C(6), high = C(7);
    Draw_Healthbar(F(0), F(1), F(2), F(3), F(4), C(5), low, Colour_Lerp(low, high, 0.5), high, DrawArg_Rounded(args, 8),
                   FLAG(9), FLAG(10));
}
RUNNER_BUILTIN(F_DrawPath) {
    const CMotionPath* path = Path_Get(DrawArg_Rounded(args, 0));
    if (path == nullptr) {
        Code_Error_Report("Trying to drawn non-existing path.", false);
        return;
    }
    // With the flag set, arguments 1 and 2 are not read; the zeros only fill parameters that
    // DrawPathCurve ignores when absolute.
    if (FLAG(3)) {
        DrawPathCurve(*path, 0, 0, true);
    } else {
        DrawPathCurve(*path, F(1), F(2), false);
    }
}
RUNNER_BUILTIN(F_DrawSetCirclePrecision) { Draw_SetCirclePrecision(DrawArg_Rounded(args, 0)); }

#undef F
#undef C
#undef FLAG

// Script name, function and argument count. The color and colour spellings share one function, so
// a change to either row belongs in both. The functions read arguments by index without looking at
// argc, so the count must cover the highest index read: draw_healthbar reads up to index 10 and is
// listed with 11.
constexpr BuiltinRow kShapeRows[] = {
    {"draw_clear", &F_DrawClear, 1},
    {"draw_clear_alpha", &F_DrawClearAlpha, 2},
    {"draw_point", &F_DrawPoint, 2},
    {"draw_point_color", &F_DrawPointColour, 3},
    {"draw_point_colour", &F_DrawPointColour, 3},
    {"draw_line", &F_DrawLine, 4},
    {"draw_line_width", &F_DrawLineWidth, 5},
    {"draw_line_color", &F_DrawLineColour, 6},
    {"draw_line_colour", &F_DrawLineColour, 6},
    {"draw_line_width_color", &F_DrawLineWidthColour, 7},
    {"draw_line_width_colour", &F_DrawLineWidthColour, 7},
    {"draw_rectangle", &F_DrawRectangle, 5},
    {"draw_rectangle_color", &F_DrawRectangleColour, 9},
    {"draw_rectangle_colour", &F_DrawRectangleColour, 9},
    {"draw_roundrect", &F_DrawRoundRect, 5},
    {"draw_roundrect_ext", &F_DrawRoundRectExt, 7},
    {"draw_roundrect_color", &F_DrawRoundRectColour, 7},
    {"draw_roundrect_colour", &F_DrawRoundRectColour, 7},
    {"draw_roundrect_color_ext", &F_DrawRoundRectColourExt, 9},
    {"draw_roundrect_colour_ext", &F_DrawRoundRectColourExt, 9},
    {"draw_triangle", &F_DrawTriangle, 7},
    {"draw_triangle_color", &F_DrawTriangleColour, 10},
    {"draw_triangle_colour", &F_DrawTriangleColour, 10},
    {"draw_circle", &F_DrawCircle, 4},
    {"draw_circle_color", &F_DrawCircleColour, 6},
    {"draw_circle_colour", &F_DrawCircleColour, 6},
    {"draw_ellipse", &F_DrawEllipse, 5},
    {"draw_ellipse_color", &F_DrawEllipseColour, 7},
    {"draw_ellipse_colour", &F_DrawEllipseColour, 7},
    {"draw_arrow", &F_DrawArrow, 5},
    {"draw_button", &F_DrawButton, 5},
    {"draw_healthbar", &F_DrawHealthbar, 11},
    {"draw_path", &F_DrawPath, 4},
    {"draw_set_circle_precision", &F_DrawSetCirclePrecision, 1},
};

}  // namespace

// The table and its functions are private to this file, so scripts can reach them only once this
// has run.
void RegisterShapeFunctions() { Code_Function_RegisterRows(kShapeRows); }
