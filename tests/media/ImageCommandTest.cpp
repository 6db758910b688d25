/*
 * Runs the image command both ways: with an SVG, which is rendered as one horizontal strip and cut
 * into frames, and without one, which draws a labelled placeholder. Each run writes numbered PNG
 * files into a temporary folder, and ReadFrame loads them back so that single pixels can be
 * compared. The last tests cover failures, where status 1 means that the arguments or files were
 * refused and status 2 that the command line had the wrong shape.
 */
#include "MediaProgram.h"
#include "media/PlaceholderImage.h"
#include "media/RgbaImage.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using media::Rgba;
using media::RgbaImage;

// A strip three frames of 8 x 6 wide, each frame one solid colour: red, green, blue.
constexpr const char* kStripSvg =
    "<svg xmlns='http://www.w3.org/2000/svg' width='24' height='6' viewBox='0 0 24 6'>"
    "<rect x='0' y='0' width='8' height='6' fill='#ff0000'/>"
    "<rect x='8' y='0' width='8' height='6' fill='#00ff00'/>"
    "<rect x='16' y='0' width='8' height='6' fill='#0000ff'/>"
    "</svg>";

// A fatal assertion needs a function that returns void, so a failed read is recorded and the test
// goes on with the image as it is.
RgbaImage ReadFrame(const TempFolder& folder, const std::string& name, int frame) {
    RgbaImage image;
    EXPECT_TRUE(media::RgbaImage_ReadPng(folder.PathOf(name + "_" + std::to_string(frame) + ".png"), &image))
        << name << " frame " << frame;
    return image;
}

// Compares exactly, without tolerance, which suits solid fills and probes that lie away from
// blended edges.
bool SameColour(Rgba a, Rgba b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }

TEST(ImageCommand, SvgStripIsCutIntoFramesOfTheIndexedSize) {
    TempFolder folder("media");
    const std::string svg = folder.Write("strip.svg", std::string(kStripSvg));
    MediaOutput output;
    ASSERT_EQ(RunMedia({"image", folder.Path(), "spr_strip", "8", "6", "3", svg}, &output), 0) << output.error;
    EXPECT_EQ(output.out, "");  // drawn art is no placeholder
    const Rgba expected[3] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}};
    for (int frame = 0; frame < 3; ++frame) {
        const RgbaImage image = ReadFrame(folder, "spr_strip", frame);
        ASSERT_EQ(image.width, 8);
        ASSERT_EQ(image.height, 6);
        // The corners catch a cut that is off by a column. If the green frame started too far
        // left, 0,0 would show red; too far right, and 7,5 would show blue.
        for (auto [x, y] : {std::pair{0, 0}, {7, 5}, {4, 3}}) {
            const Rgba got = image.At(x, y);
            EXPECT_TRUE(SameColour(got, expected[frame]))
                << "frame " << frame << " at " << x << "," << y << ": " << int{got.r} << " " << int{got.g} << " "
                << int{got.b} << " " << int{got.a};
        }
    }
    // Frames count from 0, so three frames end at number 2.
    EXPECT_FALSE(std::filesystem::exists(folder.PathOf("spr_strip_3.png")));
}

// Two frames of 10 x 5 make a strip of 20 x 5, so a unit of the 4 x 2 view box becomes 5 pixels
// across and 2.5 down. The 2 x 2 rectangle then covers 10 x 5 pixels, which is exactly frame 0.
// The two scales can differ only because preserveAspectRatio is none; otherwise the picture would
// keep its shape and sit centred in the strip.
TEST(ImageCommand, SvgOfAnotherSizeIsScaledToTheStrip) {
    TempFolder folder("media");
    // Drawn at 4 x 1 (two frames of 2 x 1), rendered at two frames of 10 x 5:
    // the left half is red, the right half transparent.
    const std::string svg = folder.Write(
        "half.svg", std::string("<svg xmlns='http://www.w3.org/2000/svg' width='4' height='2' viewBox='0 0 4 2' "
                                "preserveAspectRatio='none'><rect width='2' height='2' fill='red'/></svg>"));
    MediaOutput output;
    ASSERT_EQ(RunMedia({"image", folder.Path(), "half", "10", "5", "2", svg}, &output), 0) << output.error;
    const RgbaImage first = ReadFrame(folder, "half", 0);
    const RgbaImage second = ReadFrame(folder, "half", 1);
    ASSERT_EQ(first.width, 10);
    ASSERT_EQ(first.height, 5);
    // The last pixel of frame 0 touches the edge of the red half, so a strip scaled too narrow
    // would show here.
    EXPECT_TRUE(SameColour(first.At(9, 4), Rgba{255, 0, 0, 255}));
    EXPECT_EQ(second.At(0, 0).a, 0);
    EXPECT_EQ(second.At(9, 4).a, 0);
}

TEST(ImageCommand, PlaceholderHasTheNamesColourOutlineLabelAndFrameNumber) {
    TempFolder folder("media");
    MediaOutput output;
    // With no SVG after the frame count the command draws a placeholder, and it reports the name
    // on standard output.
    ASSERT_EQ(RunMedia({"image", folder.Path(), "spr_boiler", "64", "40", "2"}, &output), 0) << output.error;
    EXPECT_EQ(output.out, "placeholder: spr_boiler\n");
    const Rgba flat = media::Placeholder_Colour("spr_boiler");
    const RgbaImage first = ReadFrame(folder, "spr_boiler", 0);
    const RgbaImage second = ReadFrame(folder, "spr_boiler", 1);
    ASSERT_EQ(first.width, 64);
    ASSERT_EQ(first.height, 40);
    // The outline differs from the fill; the fill shows where no text is.
    EXPECT_FALSE(SameColour(first.At(0, 0), flat));
    EXPECT_FALSE(SameColour(first.At(63, 39), flat));
    EXPECT_TRUE(SameColour(first.At(20, 20), flat));
    // Some pixels of the label differ from the fill in the top rows.
    int labelled = 0;
    // Starts below the top row and two columns in from each side, to keep the outline out of the
    // count. That leaves 11 rows of 60 pixels, of which more than 10 must belong to text.
    for (int y = 1; y < 12; ++y) {
        for (int x = 2; x < 62; ++x) labelled += SameColour(first.At(x, y), flat) ? 0 : 1;
    }
    EXPECT_GT(labelled, 10);
    // The frames differ only by their number.
    EXPECT_NE(first.pixels, second.pixels);
    // Every pixel is opaque.
    for (size_t i = 3; i < first.pixels.size(); i += 4) ASSERT_EQ(first.pixels[i], 255);
}

// The same name must give the same colour on each call. Different names are tested with this one
// pair only.
TEST(ImageCommand, PlaceholderColoursFollowTheName) {
    EXPECT_TRUE(SameColour(media::Placeholder_Colour("spr_a"), media::Placeholder_Colour("spr_a")));
    EXPECT_FALSE(SameColour(media::Placeholder_Colour("spr_a"), media::Placeholder_Colour("spr_b")));
}

// One pixel has no room for an outline, a label or a number, yet the image must not grow to fit
// them.
TEST(ImageCommand, TinyPlaceholderKeepsItsExactSize) {
    TempFolder folder("media");
    MediaOutput output;
    ASSERT_EQ(RunMedia({"image", folder.Path(), "spr_dot", "1", "1", "1"}, &output), 0) << output.error;
    const RgbaImage image = ReadFrame(folder, "spr_dot", 0);
    EXPECT_EQ(image.width, 1);
    EXPECT_EQ(image.height, 1);
}

// The message is a part of the expected error text, so the wording around it can change freely.
struct BadImageCase {
    const char* label;
    std::vector<std::string> args;  // "<dir>" stands for the test's folder
    const char* message;
};

TEST(ImageCommand, BadArgumentsGiveClearErrorsAndWriteNothing) {
    const BadImageCase cases[] = {
        {"zero width", {"image", "<dir>", "spr", "0", "4", "1"}, "width and height"},
        {"text height", {"image", "<dir>", "spr", "4", "tall", "1"}, "width and height"},
        {"negative frames", {"image", "<dir>", "spr", "4", "4", "-1"}, "frames"},
        {"path in name", {"image", "<dir>", "../spr", "4", "4", "1"}, "not a usable resource name"},
        {"missing svg", {"image", "<dir>", "spr", "4", "4", "1", "<dir>/none.svg"}, "cannot read the SVG"},
        {"not an svg", {"image", "<dir>", "spr", "4", "4", "1", "<dir>/junk.svg"}, "cannot read the SVG"},
        {"missing folder", {"image", "<dir>/absent", "spr", "4", "4", "1"}, "cannot write"},
    };
    for (const BadImageCase& c : cases) {
        TempFolder folder("media");
        // Written for each case but named only by "not an svg". The none.svg of the case before it
        // is never created.
        folder.Write("junk.svg", std::string("this is not < svg"));
        std::vector<std::string> args;
        for (std::string arg : c.args) {
            // The marker is five characters long, so "<dir>/none.svg" becomes the folder's path
            // followed by "/none.svg". Only a marker at the start of an argument is replaced.
            if (arg.rfind("<dir>", 0) == 0) arg = folder.Path() + arg.substr(5);
            args.push_back(arg);
        }
        MediaOutput output;
        EXPECT_EQ(RunMedia(args, &output), 1) << c.label;
        EXPECT_NE(output.error.find(c.message), std::string::npos) << c.label << ": " << output.error;
        // Frame 0 is the first file a successful run would write for the name spr.
        EXPECT_FALSE(std::filesystem::exists(folder.PathOf("spr_0.png"))) << c.label;
    }
}

// After the empty line and the unknown command, the lines have a wrong count: image lacks its
// frame count, sound its source and tone its name, while music has one argument too many. The
// failure label is the number of arguments.
TEST(MediaCommandLine, UnknownCommandsAndWrongCountsPrintTheUsage) {
    const std::vector<std::vector<std::string>> lines = {
        {}, {"paint"}, {"image", "dir", "spr", "4", "4"}, {"sound", "out.ogg"}, {"tone", "out.ogg", "1"},
        {"music", "out.ogg", "a", "b"}};
    for (const auto& args : lines) {
        MediaOutput output;
        EXPECT_EQ(RunMedia(args, &output), 2) << args.size();
        EXPECT_NE(output.error.find("usage: trv2-media image"), std::string::npos);
    }
}

}  // namespace
