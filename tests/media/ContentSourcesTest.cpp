// The game's own media sources: every sound, score and drawing in content/
// builds with the media tool and gives usable output.
#include "DecodedSound.h"
#include "MediaProgram.h"
#include "media/MusicScore.h"
#include "media/ParamText.h"
#include "media/RgbaImage.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace {

namespace fs = std::filesystem;

// Looks only at the folder itself, not at subfolders. The extension includes its dot and must
// match exactly. A missing folder makes the iterator throw. Directory order is unspecified, so the
// sort gives each run the same order and the same first failure.
std::vector<fs::path> SourcesIn(const std::string& folder, const std::string& extension) {
    std::vector<fs::path> paths;
    for (const auto& entry : fs::directory_iterator(std::string(TRV2_CONTENT_DIR) + "/" + folder)) {
        if (entry.path().extension() == extension) paths.push_back(entry.path());
    }
    std::sort(paths.begin(), paths.end());
    return paths;
}

// Audible, and not crushed against full scale.
void ExpectUsableSound(const DecodedSound& sound, const std::string& label) {
    // A fatal assertion leaves only this helper, so the calling loop still goes on to its next
    // source. It stands first because the other measures mean nothing for a stream that did not
    // open.
    ASSERT_TRUE(sound.opened) << label;
    EXPECT_EQ(sound.channels, 1) << label;
    // 3000 is about nine percent of the 16-bit full scale. A sound with no samples has a peak of 0
    // and fails here.
    EXPECT_GT(sound.Peak(), 3000) << label;
    size_t clipped = 0;
    // Widening to int before abs keeps -32768 usable, since its magnitude does not fit in 16 bits.
    for (int16_t sample : sound.samples) clipped += std::abs(int{sample}) >= 32700 ? 1 : 0;
    // At most one sample in a thousand may be near full scale. The product keeps this in whole
    // numbers: 44100 samples allow 44, since 44 * 1000 is below 44100 and 45 * 1000 is not.
    EXPECT_LE(clipped * 1000, sound.samples.size()) << label << ": " << clipped << " samples at full scale";
}

TEST(ContentSources, EverySoundEffectBuildsAndSounds) {
    const auto sources = SourcesIn("sounds", ".txt");
    // Without this an empty folder would pass, because the loop would check nothing.
    ASSERT_FALSE(sources.empty());
    TempFolder folder("media");
    for (const fs::path& source : sources) {
        const std::string out = folder.PathOf(source.stem().string() + ".ogg");
        MediaOutput output;
        ASSERT_EQ(RunMedia({"sound", out, source.string()}, &output), 0) << output.error;
        ExpectUsableSound(DecodeOggFile(out), source.filename().string());
    }
}

TEST(ContentSources, EveryScoreBuildsAtItsLength) {
    const auto sources = SourcesIn("music", ".txt");
    ASSERT_FALSE(sources.empty());
    TempFolder folder("media");
    for (const fs::path& source : sources) {
        std::vector<media::TextLine> lines;
        std::string error;
        media::MusicScore score;
        // The test parses the score itself to learn its length, apart from the program run below,
        // which reads the same file.
        ASSERT_TRUE(media::ParamText_ReadLines(source.string(), &lines, &error)) << error;
        ASSERT_TRUE(media::MusicScore_Parse(lines, source.string(), &score, &error)) << error;
        const std::string out = folder.PathOf(source.stem().string() + ".ogg");
        MediaOutput output;
        ASSERT_EQ(RunMedia({"music", out, source.string()}, &output), 0) << output.error;
        const DecodedSound sound = DecodeOggFile(out);
        ExpectUsableSound(sound, source.filename().string());
        // Compares the length the stream announces, rounded to a whole frame: a score of 4 s must
        // announce 176400 frames.
        EXPECT_EQ(sound.announcedFrames, std::llround(media::MusicScore_Seconds(score) * 44100)) << source;
    }
}

// One line of the size list. A line with no "frames=" word means a single frame. A line with no
// "size=" word leaves 0 x 0, which the image command refuses.
struct DrawnSize {
    std::string name;
    int width = 0, height = 0, frames = 1;
};

std::vector<DrawnSize> ReadDrawnSizes() {
    std::vector<media::TextLine> lines;
    std::string error;
    // A fatal assertion needs a function that returns void, so a failed read is only recorded
    // here.
    EXPECT_TRUE(media::ParamText_ReadLines(std::string(TRV2_CONTENT_DIR) + "/art/drawn-sizes.txt", &lines, &error))
        << error;
    std::vector<DrawnSize> sizes;
    for (const media::TextLine& line : lines) {
        DrawnSize size;
        // Word 0 is skipped and word 1 is the name. The at() call throws on a line with fewer than
        // two words.
        size.name = line.words.at(1);
        for (const std::string& word : line.words) {
            // Searching backwards from position 0 can match only at the start, so this is a prefix
            // test. "size=32x16" gives width 32 and height 16.
            if (word.rfind("size=", 0) == 0) std::sscanf(word.c_str(), "size=%dx%d", &size.width, &size.height);
            if (word.rfind("frames=", 0) == 0) size.frames = std::atoi(word.c_str() + 7);
        }
        sizes.push_back(size);
    }
    return sizes;
}

TEST(ContentSources, EveryDrawingIsListedAndRendersEveryFrame) {
    const std::vector<DrawnSize> sizes = ReadDrawnSizes();
    const auto drawings = SourcesIn("art", ".svg");
    ASSERT_FALSE(drawings.empty());
    TempFolder folder("media");
    for (const fs::path& drawing : drawings) {
        const std::string name = drawing.stem().string();
        // The check runs from drawings to the list: a drawing without an entry fails, while an
        // entry without a drawing goes unnoticed.
        const auto size = std::find_if(sizes.begin(), sizes.end(), [&](const DrawnSize& s) { return s.name == name; });
        ASSERT_NE(size, sizes.end()) << name << " is not in drawn-sizes.txt";
        MediaOutput output;
        ASSERT_EQ(RunMedia({"image", folder.Path(), name, std::to_string(size->width), std::to_string(size->height),
                            std::to_string(size->frames), drawing.string()},
                           &output),
                  0)
            << output.error;
        std::vector<uint8_t> previous;
        for (int frame = 0; frame < size->frames; ++frame) {
            media::RgbaImage image;
            ASSERT_TRUE(media::RgbaImage_ReadPng(folder.PathOf(name + "_" + std::to_string(frame) + ".png"), &image));
            ASSERT_EQ(image.width, size->width) << name;
            ASSERT_EQ(image.height, size->height) << name;
            size_t visible = 0;
            // Pixels are four bytes with alpha last, so the alphas sit at 3, 7, 11 and so on.
            for (size_t i = 3; i < image.pixels.size(); i += 4) visible += image.pixels[i] != 0 ? 1 : 0;
            // More than a tenth of the pixels must show: a 32 x 32 frame has 1024, so 103 pass and
            // 102 do not.
            EXPECT_GT(visible * 10, image.pixels.size() / 4) << name << " frame " << frame << " is mostly empty";
            // An animation moves from frame to frame.
            if (frame > 0) {
                // Only neighbouring frames are compared, so an animation may come back to an
                // earlier picture.
                EXPECT_NE(image.pixels, previous) << name << " frame " << frame;
            }
            previous = image.pixels;
        }
    }
}

}  // namespace
