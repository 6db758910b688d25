/*
 * Runs the icon command on a small SVG written to a temporary folder and checks the PNG or the
 * error that comes back. The first test cuts square windows out of the drawing and probes single
 * pixels of the 64 x 64 result. The second gives windows and sizes that must be refused, and
 * expects exit status 1, a telling message and no output file.
 */
#include "MediaProgram.h"
#include "media/RgbaImage.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using media::Rgba;
using media::RgbaImage;

// A 40 x 20 drawing: red on the left half, a blue 10 x 10 square at 25,5 on
// the right half, the rest transparent.
constexpr const char* kDrawingSvg =
    "<svg xmlns='http://www.w3.org/2000/svg' width='40' height='20' viewBox='0 0 40 20'>"
    "<rect x='0' y='0' width='20' height='20' fill='#ff0000'/>"
    "<rect x='25' y='5' width='10' height='10' fill='#0000ff'/>"
    "</svg>";

// A pixel of the finished icon, not a point of the drawing, with the colour expected there. With
// an expected alpha of 0 only the alpha is compared.
struct Probe {
    int x, y;
    Rgba colour;
};

// A window 20 units wide becomes 64 pixels, so one unit is 3.2 pixels. In the first case the blue
// square starts 5 units into the window and ends at 15, which is pixels 16 to 48 both ways: 32,32
// lies inside it, 2,2 and 61,61 outside. In the third case red ends at pixel 32 and blue starts at
// 48, so 40,2 falls in the gap.
TEST(IconCommand, RendersTheSquareWindowAtTheAskedSize) {
    TempFolder folder("media");
    const std::string svg = folder.Write("drawing.svg", std::string(kDrawingSvg));
    struct Case {
        const char* x;
        const char* y;
        const char* side;
        std::vector<Probe> probes;
    } cases[] = {
        // The right half's middle: the blue square fills the middle of the icon.
        {"20", "0", "20", {{32, 32, {0, 0, 255, 255}}, {2, 2, {0, 0, 0, 0}}, {61, 61, {0, 0, 0, 0}}}},
        // The left half: red everywhere.
        {"0", "0", "20", {{0, 0, {255, 0, 0, 255}}, {63, 63, {255, 0, 0, 255}}}},
        // Straddling both: red left of the middle, transparent to the right.
        {"10", "0", "20", {{10, 32, {255, 0, 0, 255}}, {40, 2, {0, 0, 0, 0}}}},
    };
    for (const Case& c : cases) {
        const std::string out = folder.PathOf("icon.png");
        MediaOutput output;
        ASSERT_EQ(RunMedia({"icon", out, "64", svg, c.x, c.y, c.side}, &output), 0) << output.error;
        RgbaImage image;
        ASSERT_TRUE(media::RgbaImage_ReadPng(out, &image));
        ASSERT_EQ(image.width, 64);
        ASSERT_EQ(image.height, 64);
        for (const Probe& probe : c.probes) {
            const Rgba got = image.At(probe.x, probe.y);
            EXPECT_EQ(got.a, probe.colour.a) << "square at " << c.x << "," << c.y << " probe " << probe.x << ","
                                             << probe.y;
            if (probe.colour.a != 0) {
                EXPECT_EQ(got.r, probe.colour.r);
                EXPECT_EQ(got.b, probe.colour.b);
            }
        }
    }
}

// The first two windows miss by their far edge: 30 + 20 is 50 in a drawing 40 wide, and 1 + 20 is
// 21 in one 20 high.
TEST(IconCommand, RefusesASquareOutsideTheDrawingAndBadSizes) {
    TempFolder folder("media");
    const std::string svg = folder.Write("drawing.svg", std::string(kDrawingSvg));
    const std::string out = folder.PathOf("icon.png");
    struct Case {
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {{"icon", out, "64", svg, "30", "0", "20"}, "leaves the 40 x 20 drawing"},
        {{"icon", out, "64", svg, "0", "1", "20"}, "leaves the 40 x 20 drawing"},
        {{"icon", out, "8", svg, "0", "0", "20"}, "size must be a whole number from 16 to 1024"},
        {{"icon", out, "64", svg, "0", "0", "0"}, "whole numbers"},
        {{"icon", out, "64", folder.PathOf("missing.svg"), "0", "0", "10"}, "cannot read the SVG"},
    };
    for (const Case& c : cases) {
        MediaOutput output;
        EXPECT_EQ(RunMedia(c.args, &output), 1) << c.message;
        EXPECT_NE(output.error.find(c.message), std::string::npos) << output.error;
        // The cases share one output path, so a file left by an earlier case would fail the later
        // ones as well.
        EXPECT_FALSE(std::filesystem::exists(out)) << c.message;
    }
}

}  // namespace
