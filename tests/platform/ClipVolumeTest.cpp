// Whether vertices under the fixed transforms can reach the viewport: a
// triangle of a list counts on its own, anything else as a whole, and only a
// primitive wholly beyond one side of the clip volume is known to draw nothing.
#include "platform/ClipVolume.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Under the identity a vertex keeps its own x, y and z with w = 1, so the sides lie at -1 and 1
// and the cases can be read straight from their coordinates.
constexpr float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// The position comes first and the stride is sizeof(Vertex): 12 bytes of position, 4 of colour and
// 8 of u and v make 24.
struct Vertex {
    float x, y, z;
    uint32_t colour = 0;
    float u = 0, v = 0;
};

bool Reaches(const std::vector<Vertex>& vertices, PrimitiveKind kind = PrimitiveKind::TriangleList,
             const float* projection = kIdentity) {
    return ClipVolume_MayReach({kIdentity, kIdentity, projection}, kind, sizeof(Vertex), vertices.data(),
                               static_cast<uint32_t>(vertices.size()));
}

// The corner (x, y) is the lowest on both axes and the legs run towards +x and +y. Triangle(-1.1f,
// 0) thus spans x from -1.1 to -0.9 and crosses the left side at -1.
std::vector<Vertex> Triangle(float x, float y, float size = 0.2f) {
    return {{x, y, 0, 0, 0, 0}, {x + size, y, 0, 0, 0, 0}, {x, y + size, 0, 0, 0, 0}};
}

std::vector<Vertex> Join(std::vector<Vertex> a, const std::vector<Vertex>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

struct Case {
    const char* name;
    std::vector<Vertex> vertices;
    PrimitiveKind kind;
    bool reaches;
};

TEST(ClipVolume, OnlyPrimitivesWhollyBeyondOneSideAreKnownToDrawNothing) {
    const Case cases[] = {
        {"inside", Triangle(0, 0), PrimitiveKind::TriangleList, true},
        {"left of the volume", Triangle(-3, 0), PrimitiveKind::TriangleList, false},
        {"right", Triangle(2, 0), PrimitiveKind::TriangleList, false},
        {"below", Triangle(0, -3), PrimitiveKind::TriangleList, false},
        {"above", Triangle(0, 1.5f), PrimitiveKind::TriangleList, false},
        {"across the left side", Triangle(-1.1f, 0), PrimitiveKind::TriangleList, true},
        {"beyond two sides at a corner, wholly beyond neither", {{-2, 0.5f, 0}, {0.5f, 2, 0}, {-2, 2, 0}},
         PrimitiveKind::TriangleList, true},
        {"around the volume, each corner outside", {{-5, -5, 0}, {5, -5, 0}, {0, 5, 0}}, PrimitiveKind::TriangleList,
         true},
        {"one of two triangles inside", Join(Triangle(-3, 0), Triangle(0, 0)), PrimitiveKind::TriangleList, true},
        {"two triangles outside on either side", Join(Triangle(-3, 0), Triangle(3, 0)), PrimitiveKind::TriangleList,
         false},
        {"a strip is judged whole", Join(Triangle(-3, 0), Triangle(3, 0)), PrimitiveKind::TriangleStrip, true},
        {"a strip wholly to the right", Join(Triangle(3, 0), Triangle(4, 0)), PrimitiveKind::TriangleStrip, false},
        {"a list with a vertex left over", Join(Triangle(-3, 0), {{-3, 0, 0}}), PrimitiveKind::TriangleList, true},
    };
    // The same six vertices give false as a list and true as a strip: each triangle of the list is
    // wholly beyond its own side, but no single side has all six beyond it. Four vertices are no
    // whole number of triangles, so that list counts as reaching although every x is below -1.
    for (const Case& c : cases) {
        EXPECT_EQ(Reaches(c.vertices, c.kind), c.reaches) << c.name;
    }
}

TEST(ClipVolume, TheTransformsPlaceTheVertices) {
    // A room of 640 x 480 mapped onto the volume, as an orthographic view does.
    const float room[16] = {2.0f / 640, 0, 0, 0, 0, -2.0f / 480, 0, 0, 0, 0, 1, 0, -1, 1, 0, 1};
    // x becomes 100 * 2 / 640 - 1 = -0.6875 and y becomes 1 - 100 * 2 / 480, about 0.58, both
    // inside. An x of 700 gives 1.1875, and a y of -100 gives about 1.42.
    EXPECT_TRUE(Reaches(Triangle(100, 100, 32), PrimitiveKind::TriangleList, room));
    EXPECT_FALSE(Reaches(Triangle(700, 100, 32), PrimitiveKind::TriangleList, room)) << "right of the room";
    EXPECT_FALSE(Reaches(Triangle(100, -100, 32), PrimitiveKind::TriangleList, room)) << "above the room";
    EXPECT_TRUE(Reaches(Triangle(630, 470, 32), PrimitiveKind::TriangleList, room)) << "over the corner";
}

TEST(ClipVolume, VerticesAtOrBehindTheEyeCountAsReaching) {
    const float flat[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0};  // w = 0 everywhere
    // Under the identity this triangle is ruled out as left of the volume; with w at 0 the answer
    // must turn to true.
    EXPECT_TRUE(Reaches(Triangle(-3, 0), PrimitiveKind::TriangleList, flat));
    // Without vertex data nothing can be ruled out, so the answer is again true.
    EXPECT_TRUE(ClipVolume_MayReach({kIdentity, kIdentity, kIdentity}, PrimitiveKind::TriangleList, 24, nullptr, 3));
}

}  // namespace
