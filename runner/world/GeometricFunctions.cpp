// The six geometric tests: points and rectangles against rectangles,
// triangles and circles. Arguments become 32-bit floats; arithmetic runs in
// double with the named intermediates stored as floats.
#include "world/internal/MotionFunctionRows.h"

#include "core/TaggedValue.h"
#include "world/WorldBuiltinArgs.h"

#include <algorithm>
#include <cmath>

namespace {

using Args = CTaggedValue*;

// These values go back to game code as the result of the rectangle tests.
constexpr double kApart = 0, kInside = 1, kOverlap = 2;

struct Point {
    float x, y;
};

// Two opposite corners as given by the caller; x1 may exceed x2 until Normalised has ordered them.
struct Rect {
    float x1, y1, x2, y2;
    Rect Normalised() const { return {std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)}; }
    // Edges count as inside. With x1 > x2 or y1 > y2 no point can pass, so unordered corners need
    // Normalised first.
    bool Contains(Point p) const { return p.x >= x1 && p.x <= x2 && p.y >= y1 && p.y <= y2; }
};

// Rounds to float at each named step; dropping a rounding could change results for points right on
// an edge.
float F(double value) { return static_cast<float>(value); }

float Dot(Point a, Point b) { return F(static_cast<double>(a.x) * b.x + static_cast<double>(a.y) * b.y); }

// Writes p - v1 as u * e3 + v * e2 and checks the two weights. For v1 (0,0), v2 (4,0), v3 (0,4)
// and p (1,1), d22 and d33 are 16, d23 is 0, dq2 and dq3 are 4, so u and v are 0.25 and p is
// inside.
bool InTriangle(Point p, Point v1, Point v2, Point v3) {
    const Point e3{F(static_cast<double>(v3.x) - v1.x), F(static_cast<double>(v3.y) - v1.y)};
    const Point e2{F(static_cast<double>(v2.x) - v1.x), F(static_cast<double>(v2.y) - v1.y)};
    const Point q{F(static_cast<double>(p.x) - v1.x), F(static_cast<double>(p.y) - v1.y)};
    const float d23 = Dot(e2, e3), d22 = Dot(e2, e2), d33 = Dot(e3, e3), dq2 = Dot(q, e2), dq3 = Dot(q, e3);
    // If all three corners coincide, this divides by zero and gives infinity; u and v then become
    // 0 times infinity, which is NaN, and the comparisons below fail.
    const float inv = F(1.0 / (static_cast<double>(d22) * d33 - static_cast<double>(d23) * d23));
    const float u = F((static_cast<double>(d22) * dq3 - static_cast<double>(dq2) * d23) * inv);
    const float v = F((static_cast<double>(dq2) * d33 - static_cast<double>(dq3) * d23) * inv);
    // The edges through v1 count as inside, the edge from v2 to v3 does not: in the example above
    // (2,2) gives 0.5 + 0.5, which is not below 1.
    return u >= 0.0f && v >= 0.0f && static_cast<double>(u) + v < 1.0;
}

// Left squared so that callers can compare with a squared radius and skip the root.
float DistanceSquared(Point a, Point b) {
    const double dx = static_cast<double>(a.x) - b.x, dy = static_cast<double>(a.y) - b.y;
    return F(dx * dx + dy * dy);
}

// Counts how many of the four corners pass `test`: 4 inside, some overlap, none apart.
template <class Test>
double ByCorners(const Point (&corners)[4], Test test) {
    int passed = 0;
    for (const Point& corner : corners) passed += test(corner) ? 1 : 0;
    return passed == 4 ? kInside : (passed > 0 ? kOverlap : kApart);
}

double RectangleInRectangle(Rect source, Rect destination) {
    // Ordering both first lets callers give opposite corners in either order.
    const Rect s = source.Normalised(), d = destination.Normalised();
    const Point sourceCorners[4] = {{s.x1, s.y1}, {s.x2, s.y1}, {s.x2, s.y2}, {s.x1, s.y2}};
    const double bySource = ByCorners(sourceCorners, [&](Point p) { return d.Contains(p); });
    if (bySource != kApart) return bySource;
    const Point destinationCorners[4] = {{d.x1, d.y1}, {d.x2, d.y1}, {d.x2, d.y2}, {d.x1, d.y2}};
    // Even with all four destination corners inside the source the answer is overlap, since the
    // source is then the larger one: source (0,0,10,10) with destination (2,2,4,4) gives 2.
    if (ByCorners(destinationCorners, [&](Point p) { return s.Contains(p); }) != kApart) return kOverlap;
    // Catches rectangles that cross without either holding a corner of the other, such as source
    // (0,4,10,6) and destination (4,0,6,10).
    const bool sourceSpansX = s.x1 <= d.x1 && s.x2 >= d.x2 && d.y1 <= s.y1 && d.y2 >= s.y2;
    const bool destinationSpansX = d.x1 <= s.x1 && d.x2 >= s.x2 && s.y1 <= d.y1 && s.y2 >= d.y2;
    return sourceSpansX || destinationSpansX ? kOverlap : kApart;
}

double RectangleInCircle(Rect r, Point centre, float radius) {
    // Clamping the centre to the rectangle gives its closest point, provided x1 <= x2 and y1 <=
    // y2, as nothing orders them here. For (0,0,10,10) and centre (13,14) that is (10,10), at
    // squared distance 25; radius 5 just touches, which counts as overlap.
    const Point nearest{std::min(std::max(r.x1, centre.x), r.x2), std::min(std::max(r.y1, centre.y), r.y2)};
    const float r2 = F(static_cast<double>(radius) * radius);
    if (DistanceSquared(nearest, centre) > r2) return kApart;
    const Point corners[4] = {{r.x1, r.y1}, {r.x2, r.y1}, {r.x2, r.y2}, {r.x1, r.y2}};
    // The rectangle's farthest point from the centre is a corner, so four corners within the
    // radius prove that all of it is inside.
    return std::all_of(std::begin(corners), std::end(corners),
                       [&](Point p) { return DistanceSquared(p, centre) <= r2; })
               ? kInside
               : kOverlap;
}

// Reads arguments as floats by position; points take two consecutive indices and rectangles four.
// It only borrows `args`, so it must not outlive the call.
struct Reader {
    int32_t argc;
    const CTaggedValue* args;
    float operator()(int32_t index) const { return WorldArg_Float(argc, args, index); }
    Point At(int32_t index) const { return {(*this)(index), (*this)(index + 1)}; }
    Rect RectAt(int32_t index) const { return {(*this)(index), (*this)(index + 1), (*this)(index + 2), (*this)(index + 3)}; }
};

void SetReal(CTaggedValue& result, double value) { TaggedValue_SetReal(&result, value); }

void F_PointInRectangle(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, Args args) {
    const Reader a{argc, args};
    SetReal(result, a.RectAt(2).Contains(a.At(0)) ? 1 : 0);
}

void F_PointInTriangle(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, Args args) {
    const Reader a{argc, args};
    SetReal(result, InTriangle(a.At(0), a.At(2), a.At(4), a.At(6)) ? 1 : 0);
}

void F_PointInCircle(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, Args args) {
    const Reader a{argc, args};
    const float distance = F(std::sqrt(static_cast<double>(DistanceSquared(a.At(0), a.At(2)))));
    // Compares against the radius itself, not its square, so a negative radius contains nothing; a
    // point exactly on the circle is inside.
    SetReal(result, a(4) >= distance ? 1 : 0);
}

void F_RectangleInRectangle(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, Args args) {
    const Reader a{argc, args};
    SetReal(result, RectangleInRectangle(a.RectAt(0), a.RectAt(4)));
}

void F_RectangleInTriangle(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, Args args) {
    const Reader a{argc, args};
    const Rect r = a.RectAt(0);
    // Swapped rectangle corners still yield the same four points, so no ordering is needed.
    const Point corners[4] = {{r.x1, r.y1}, {r.x2, r.y1}, {r.x2, r.y2}, {r.x1, r.y2}};
    SetReal(result, ByCorners(corners, [&](Point p) { return InTriangle(p, a.At(4), a.At(6), a.At(8)); }));
}

void F_RectangleInCircle(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, Args args) {
    const Reader a{argc, args};
    SetReal(result, RectangleInCircle(a.RectAt(0), a.At(4), a(6)));
}

// The number in each row matches the arguments its handler reads: F_RectangleInTriangle uses
// indices 0 to 9, hence 10. Change both together.
constexpr BuiltinRow kGeometricRows[] = {
    {"point_in_rectangle", F_PointInRectangle, 6},
    {"point_in_triangle", F_PointInTriangle, 8},
    {"point_in_circle", F_PointInCircle, 5},
    {"rectangle_in_rectangle", F_RectangleInRectangle, 8},
    {"rectangle_in_triangle", F_RectangleInTriangle, 10},
    {"rectangle_in_circle", F_RectangleInCircle, 7},
};

}  // namespace

// The span refers to a static array, so it stays valid for the whole run.
std::span<const BuiltinRow> GeometricTestFunctionRows() { return kGeometricRows; }
