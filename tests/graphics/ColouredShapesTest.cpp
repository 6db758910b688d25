// The colour forms of the shapes on the recording device: which vertex takes
// which colour (at the draw alpha), and the bevelled button.
#include "graphics/DrawingTestSupport.h"

namespace {

using ColouredShapesTest = DrawingTest;

// Each shape is drawn on the recording device, and the colour words are pulled out of the raw
// vertex bytes and compared in order. Inputs are game colours with red in the low byte, and the
// expected words are device colours with alpha on top and red below it. The call log is cleared
// before each drawing in a loop, because the checks expect exactly one draw.
constexpr uint32_t kRed = 0x0000FF, kBlue = 0xFF0000;  // game colours
constexpr uint32_t kDeviceRed = 0xFFFF0000u, kDeviceBlue = 0xFF0000FFu;

// The colour word of every vertex of a draw, whichever its stride.
std::vector<uint32_t> Colours(const DeviceCall& draw) {
    // Both layouts start with three floats, so the colour sits at byte 12 in either; the 24-byte
    // one has texture coordinates after it.
    const uint32_t stride = draw.b == kVertexFormatColour ? 16 : 24;
    std::vector<uint32_t> out;
    for (size_t at = 0; at + stride <= draw.bytes.size(); at += stride) {
        uint32_t colour = 0;
        // The bytes are copied out because the buffer promises no alignment for a 32-bit read.
        std::memcpy(&colour, draw.bytes.data() + at + 12, sizeof colour);
        out.push_back(colour);
    }
    return out;
}

TEST_F(ColouredShapesTest, EachShapeGivesItsColoursToItsVertices) {
    // Filled ellipses and round rectangles take the first colour at the centre and the second at
    // the edge. The outline repeats its first vertex to close the strip, and a third colour of 0
    // becomes opaque black, 0xFF000000.
    const struct {
        const char* shape;
        void (*draw)();
        PrimitiveKind kind;
        std::vector<uint32_t> colours;  // the first vertices of the draw
    } cases[] = {
        {"point", [] { Draw_PointColour(1, 2, kRed); }, PrimitiveKind::PointList, {kDeviceRed}},
        {"wide line", [] { Draw_LineWidthColour(0, 0, 10, 0, 2, kRed, kBlue); }, PrimitiveKind::TriangleFan,
         {kDeviceRed, kDeviceBlue, kDeviceBlue, kDeviceRed}},
        {"filled triangle", [] { Draw_TriangleColour(0, 0, 5, 0, 0, 5, kRed, kBlue, 0, false); },
         PrimitiveKind::TriangleList, {kDeviceRed, kDeviceBlue, 0xFF000000u}},
        {"triangle outline", [] { Draw_TriangleColour(0, 0, 5, 0, 0, 5, kRed, kBlue, 0, true); },
         PrimitiveKind::LineStrip, {kDeviceRed, kDeviceBlue, 0xFF000000u, kDeviceRed}},
        {"ellipse", [] { Draw_EllipseColour(0, 0, 10, 6, kRed, kBlue, false); }, PrimitiveKind::TriangleList,
         {kDeviceRed, kDeviceBlue, kDeviceBlue, kDeviceRed}},
        {"round rectangle", [] { Draw_RoundRectColour(0, 0, 20, 20, 10, 10, kRed, kBlue, false); },
         PrimitiveKind::TriangleFan, {kDeviceRed, kDeviceBlue, kDeviceBlue}},
    };
    for (const auto& c : cases) {
        device.ClearCalls();
        c.draw();
        const auto draws = Draws();
        ASSERT_EQ(draws.size(), 1u) << c.shape;
        EXPECT_EQ(draws[0].a, static_cast<uint32_t>(c.kind)) << c.shape;
        const std::vector<uint32_t> colours = Colours(draws[0]);
        // Curved shapes have more vertices than the row lists, so the count is a lower bound.
        ASSERT_GE(colours.size(), c.colours.size()) << c.shape;
        for (size_t i = 0; i < c.colours.size(); ++i) EXPECT_EQ(colours[i], c.colours[i]) << c.shape << " vertex " << i;
    }
}

TEST_F(ColouredShapesTest, TheColourFormsTakeTheDrawAlpha) {
    Draw_SetAlpha(0.5f);
    Draw_PointColour(1, 2, kRed);
    const auto draws = Draws();
    ASSERT_EQ(draws.size(), 1u);
    // 0.5 * 255 = 127.5 is cut to 127, or 0x7F.
    EXPECT_EQ(Colours(draws[0]), std::vector<uint32_t>{0x7FFF0000u});
}

TEST_F(ColouredShapesTest, AButtonIsTwoBevelTrianglesAndItsFaceInTheDrawColour) {
    // Blue differs from the white and grey of the bevel, so a face drawn in a bevel colour would
    // be noticed.
    Draw_SetColour(kBlue);
    for (const bool up : {true, false}) {
        device.ClearCalls();
        Draw_Button(0, 0, 20, 10, up);
        const auto draws = Draws();
        ASSERT_EQ(draws.size(), 1u) << "one triangle list of 24-byte vertices";
        const std::vector<uint32_t> colours = Colours(draws[0]);
        // Vertices 0 to 5 are the two bevel triangles and 6 to 11 the face. A pressed button swaps
        // the two bevel colours.
        ASSERT_EQ(colours.size(), 12u);
        EXPECT_EQ(colours[0], up ? 0xFFFFFFFFu : 0xFF808080u);
        EXPECT_EQ(colours[3], up ? 0xFF808080u : 0xFFFFFFFFu);
        EXPECT_EQ(colours[6], kDeviceBlue) << "the face";
        const auto v = VerticesOf(draws[0]);
        EXPECT_FLOAT_EQ(v[6].x, 2) << "the face is the box shrunk by 2";
        EXPECT_FLOAT_EQ(v[6].y, 2);
        // The box ends at 20, so the shrunk face ends at 20 - 2 = 18, and the filled-rectangle
        // offset makes it 19.
        EXPECT_FLOAT_EQ(v[8].x, 18 + 1) << "its far corner offset as a filled rectangle's";
    }
}

}  // namespace
