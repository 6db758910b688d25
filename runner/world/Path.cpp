// The path record: editing, the followed polyline and position lookup.
#include "world/Path.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace {

constexpr double kPi = 3.1415927410125732;  // single-precision pi, widened
// A square of 4 units, so the split test needs no root.
constexpr double kSplitDistanceSquared = 16.0;

// Works in double so that the sum of two floats is rounded once, at the end. The length stays 0
// until ComputeLengths fills it.
PathComputedPoint Mid(const PathComputedPoint& a, const PathComputedPoint& b) {
    return {static_cast<float>((static_cast<double>(a.x) + b.x) / 2), static_cast<float>((static_cast<double>(a.y) + b.y) / 2),
            static_cast<float>((static_cast<double>(a.speed) + b.speed) / 2), 0};
}

PathComputedPoint FromControl(const PathPoint& p) { return {p.x, p.y, p.speed, 0}; }

double DistanceSquared(const PathComputedPoint& a, const PathComputedPoint& b) {
    const double dx = static_cast<double>(b.x) - a.x, dy = static_cast<double>(b.y) - a.y;
    return dx * dx + dy * dy;
}

}  // namespace

// Every edit of the points, kind, closing or precision must end here, since positions are read
// from m_computed alone. Lengths come last because they add up the finished polyline.
void CMotionPath::Rebuild() {
    m_computed.clear();
    if (m_kind == kPathKindSmooth) {
        RebuildSmooth();
    } else {
        RebuildStraight();
    }
    ComputeLengths();
}

void CMotionPath::RebuildStraight() {
    for (const PathPoint& p : m_points) m_computed.push_back(FromControl(p));
    // Repeating the first point gives the closing segment a length like any other. A single point
    // becomes two equal ones, with a total length of 0.
    if (m_closed && !m_points.empty()) m_computed.push_back(FromControl(m_points.front()));
}

// Each piece bends around one control point and runs between the midpoints of its two neighbouring
// legs, so pieces meet without a corner. The curve passes near the inner control points, not
// through them.
void CMotionPath::RebuildSmooth() {
    const int32_t n = GetCount();
    if (n == 0) return;
    auto point = [&](int32_t k) { return FromControl(m_points[static_cast<size_t>(k % n)]); };
    if (!m_closed) m_computed.push_back(point(0));
    // With 4 points, an open path has pieces around points 1 and 2 and adds points 0 and 3 as its
    // ends. A closed one has pieces around 1, 2, 3 and 4, where 4 wraps to point 0.
    const int32_t last = m_closed ? n : n - 2;
    for (int32_t i = 1; i <= last; ++i) {
        Subdivide(Mid(point(i - 1), point(i)), point(i), Mid(point(i), point(i + 1)), m_precision);
    }
    if (m_closed) {
        // At precision 0 Subdivide adds nothing, so a closed path may have no first point to
        // repeat.
        if (!m_computed.empty()) m_computed.push_back(m_computed.front());
    } else {
        m_computed.push_back(point(n - 1));
    }
}

// Halves a quadratic curve from s to e with control q. The left half, the middle point and the
// right half are added in that order, which keeps m_computed in travel order. The ends s and e are
// never added here. Depth d gives at most 2^d - 1 points: 15 at depth 4.
void CMotionPath::Subdivide(const PathComputedPoint& s, const PathComputedPoint& q, const PathComputedPoint& e,
                            int32_t depth) {
    if (depth == 0) return;
    auto quarter = [](float a, float b, float c) {
        return static_cast<float>((static_cast<double>(a) + 2.0 * b + c) / 4.0);
    };
    // The curve's point at one half: s (0,0), q (8,0) and e (8,8) give (6,2). Speed is blended in
    // the same way.
    const PathComputedPoint m{quarter(s.x, q.x, e.x), quarter(s.y, q.y, e.y), quarter(s.speed, q.speed, e.speed), 0};
    if (DistanceSquared(s, q) > kSplitDistanceSquared) Subdivide(s, Mid(s, q), m, depth - 1);
    m_computed.push_back(m);
    if (DistanceSquared(q, e) > kSplitDistanceSquared) Subdivide(m, Mid(q, e), e, depth - 1);
}

void CMotionPath::ComputeLengths() {
    m_length = 0;
    for (size_t i = 0; i < m_computed.size(); ++i) {
        if (i == 0) {
            m_computed[i].length = 0;
            continue;
        }
        // Square, step and running sum are each rounded to single precision. Keeping more digits
        // would change the lengths slightly, and with them the positions found along the path.
        const float squared = static_cast<float>(DistanceSquared(m_computed[i - 1], m_computed[i]));
        const float step = static_cast<float>(std::sqrt(static_cast<double>(squared)));
        m_computed[i].length = static_cast<float>(static_cast<double>(m_computed[i - 1].length) + step);
    }
    if (!m_computed.empty()) m_length = m_computed.back().length;
}

// Copies only the control data and derives the rest again. The path's name is not part of this
// class and is not touched.
void CMotionPath::Assign(const CMotionPath& other) {
    if (&other == this) return;
    m_kind = other.m_kind;
    m_closed = other.m_closed;
    m_precision = other.m_precision;
    m_points = other.m_points;
    Rebuild();
}

// Kind, closing and precision survive, so points added later follow the same settings. No rebuild
// is needed, as no points means no polyline.
void CMotionPath::Clear() {
    m_points = {};
    m_computed = {};
    m_length = 0;
}

int32_t CMotionPath::AddPoint(float x, float y, float speed) {
    m_points.push_back({x, y, speed});
    Rebuild();
    return GetCount() - 1;
}

void CMotionPath::SetPoints(std::vector<PathPoint> points) {
    m_points = std::move(points);
    Rebuild();
}

void CMotionPath::InsertPoint(int32_t index, float x, float y, float speed) {
    // An index equal to the count is allowed and appends. Any other index outside the points
    // leaves the path unchanged.
    if (index < 0 || index > GetCount()) return;
    m_points.insert(m_points.begin() + index, PathPoint{x, y, speed});
    Rebuild();
}

void CMotionPath::ChangePoint(int32_t index, float x, float y, float speed) {
    if (index < 0 || index >= GetCount()) return;
    m_points[static_cast<size_t>(index)] = {x, y, speed};
    Rebuild();
}

void CMotionPath::DeletePoint(int32_t index) {
    if (index < 0 || index >= GetCount()) return;
    m_points.erase(m_points.begin() + index);
    Rebuild();
}

const PathPoint& CMotionPath::GetPoint(int32_t index) const {
    // Static because the method returns a reference. A reference to a real point, by contrast, can
    // dangle after an edit that moves or removes points.
    static const PathPoint kOutside{0, 0, 1};
    return index >= 0 && index < GetCount() ? m_points[static_cast<size_t>(index)] : kOutside;
}

void CMotionPath::SetKind(int32_t kind) {
    m_kind = kind == kPathKindSmooth ? kPathKindSmooth : kPathKindStraight;
    Rebuild();
}

void CMotionPath::SetClosed(bool closed) {
    m_closed = closed;
    Rebuild();
}

void CMotionPath::SetPrecision(int32_t precision) {
    // The upper limit bounds the recursion: at 8, one piece adds at most 255 points.
    m_precision = std::clamp(precision, 0, kPathMaxPrecision);
    Rebuild();
}

PathPosition CMotionPath::GetPosition(float t) const {
    PathPosition out;
    if (m_computed.empty()) return out;
    auto at = [&out](const PathComputedPoint& p) {
        out = {p.x, p.y, p.speed};
        return out;
    };
    // Written as !(t > 0) so that a NaN also lands on the start.
    if (m_computed.size() == 1 || m_length == 0.0f || !(t > 0.0f)) return at(m_computed.front());
    if (t >= 1.0f) return at(m_computed.back());
    const float distance = static_cast<float>(static_cast<double>(m_length) * t);
    // Stopping at the last segment keeps i + 1 in range. With lengths 0, 5 and 11, t = 0.5 gives
    // distance 5.5: segment 0 ends at 5 and is passed, and the result lies 0.5 / 6 of the way
    // along segment 1.
    const size_t lastSegment = m_computed.size() - 2;
    size_t i = 0;
    while (i < lastSegment && !(m_computed[i + 1].length > distance)) ++i;
    const PathComputedPoint& a = m_computed[i];
    const PathComputedPoint& b = m_computed[i + 1];
    const double f = static_cast<double>(distance) - a.length, g = static_cast<double>(b.length) - a.length;
    // The search passes over empty segments, except that it must stop at the last one, which may
    // have no length to divide by.
    if (g == 0.0) return at(a);
    auto lerp = [&](float from, float to) { return static_cast<float>(from + (static_cast<double>(to) - from) * f / g); };
    return {lerp(a.x, b.x), lerp(a.y, b.y), lerp(a.speed, b.speed)};
}

// The middle of the control points' bounding box, not their average: x values 0, 0 and 10 give 5.
void CMotionPath::GetCentre(float* x, float* y) const {
    if (m_points.empty()) {
        *x = *y = 0;
        return;
    }
    float minX = m_points[0].x, maxX = minX, minY = m_points[0].y, maxY = minY;
    for (const PathPoint& p : m_points) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    *x = static_cast<float>((static_cast<double>(minX) + maxX) / 2);
    *y = static_cast<float>((static_cast<double>(minY) + maxY) / 2);
}

void CMotionPath::Shift(float dx, float dy) {
    for (PathPoint& p : m_points) {
        p.x += dx;
        p.y += dy;
    }
    Rebuild();
}

void CMotionPath::Reverse() {
    std::reverse(m_points.begin(), m_points.end());
    Rebuild();
}

void CMotionPath::Append(const CMotionPath& other) {
    const std::vector<PathPoint> points = other.m_points;  // a path may be appended to itself
    m_points.insert(m_points.end(), points.begin(), points.end());
    Rebuild();
}

// The centre is taken once, before any point moves. The transform changes coordinates relative to
// it in place.
template <class Transform>
void CMotionPath::AboutCentre(Transform transform) {
    float cx = 0, cy = 0;
    GetCentre(&cx, &cy);
    for (PathPoint& p : m_points) {
        float x = p.x - cx, y = p.y - cy;
        transform(x, y);
        p.x = x + cx;
        p.y = y + cy;
    }
    Rebuild();
}

void CMotionPath::Mirror() {
    AboutCentre([](float& x, float&) { x = -x; });
}

void CMotionPath::Flip() {
    AboutCentre([](float&, float& y) { y = -y; });
}

void CMotionPath::Rotate(float degrees) {
    const float r = static_cast<float>(static_cast<double>(degrees) * kPi / 180.0);
    const float k = static_cast<float>(std::cos(r)), s = static_cast<float>(std::sin(r));
    AboutCentre([k, s](float& x, float& y) {
        // The new x is held back because y still needs the old one. At 90 degrees (1,0) turns to
        // about (0,-1), which is counter-clockwise where y grows downwards.
        const float nx = k * x + s * y;
        y = k * y - s * x;
        x = nx;
    });
}

void CMotionPath::Scale(float xfactor, float yfactor) {
    AboutCentre([xfactor, yfactor](float& x, float& y) {
        x *= xfactor;
        y *= yfactor;
    });
}
