/*
 * Checks the sound command, which builds an effect from a parameter file, and the tone command,
 * which makes a placeholder of a given length. Sources are written to a temporary folder, the
 * program is run and its Ogg file is decoded to measure length and loudness in chosen time
 * windows. The envelope is tested by calling Voice_Gain directly, because exact gains could not be
 * read back from a lossy file. Failures must give status 1, a clear message and no output.
 */
#include "DecodedSound.h"
#include "MediaProgram.h"
#include "media/MusicScore.h"
#include "media/ParamText.h"
#include "media/SoundEffect.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {


// The windows below are written as fractions of this rate. They multiply before dividing, because
// 32 / 100 alone would be 0 in whole numbers.
constexpr long kRate = 44100;

// A rising square blip, then (from 0.3 s) a falling noise burst; silent from 0.5 s.
constexpr const char* kBlip = R"(# a test blip
length 0.75
gain 0.9
voice square
  pitch 440 880
  duration 0.25
  attack 0.005
  release 0.02
  level 0.5
voice noise
  pitch 8000 500
  slide linear
  start 0.3
  duration 0.2
  decay 0.1
  sustain 0.2
  lowpass 4000
)";

TEST(SoundCommand, EffectDecodesAtItsLengthWithSoundWhereVoicesPlay) {
    TempFolder folder("media");
    const std::string source = folder.Write("blip.txt", std::string(kBlip));
    const std::string out = folder.PathOf("blip.ogg");
    MediaOutput output;
    ASSERT_EQ(RunMedia({"sound", out, source}, &output), 0) << output.error;
    EXPECT_EQ(output.out, "");
    const DecodedSound sound = DecodeOggFile(out);
    ASSERT_TRUE(sound.opened);
    EXPECT_EQ(sound.channels, 1);
    EXPECT_EQ(sound.rate, kRate);
    EXPECT_EQ(sound.announcedFrames, 33075);  // 0.75 s
    EXPECT_EQ(sound.samples.size(), 33075u);
    EXPECT_GT(sound.Peak(kRate / 20, kRate / 5), 8000);              // the square at level 0.5
    EXPECT_GT(sound.Peak(kRate * 32 / 100, kRate * 48 / 100), 1000);  // the noise
    EXPECT_LT(sound.Peak(kRate * 55 / 100, sound.samples.size()), 300);  // silence after both
}

// The files are compared byte for byte. The effect has a noise voice, so the noise must come out
// the same on each run, and nothing that varies, such as the time or the output name, may enter
// the stream.
TEST(SoundCommand, SameSourceGivesTheSameFile) {
    TempFolder folder("media");
    const std::string source = folder.Write("blip.txt", std::string(kBlip));
    MediaOutput output;
    ASSERT_EQ(RunMedia({"sound", folder.PathOf("a.ogg"), source}, &output), 0);
    ASSERT_EQ(RunMedia({"sound", folder.PathOf("b.ogg"), source}, &output), 0);
    std::vector<uint8_t> a, b;
    ASSERT_TRUE(media::WholeFile_Read(folder.PathOf("a.ogg"), &a));
    ASSERT_TRUE(media::WholeFile_Read(folder.PathOf("b.ogg"), &b));
    EXPECT_EQ(a, b);
}

TEST(SoundCommand, EnvelopeRisesDecaysToSustainAndReleasesInsideTheDuration) {
    media::Voice voice;
    voice.level = 1.0;
    voice.duration = 1.0;
    voice.attack = 0.1;
    voice.decay = 0.2;
    voice.sustain = 0.5;
    voice.release = 0.2;
    // At 0.05 the attack is half done, giving 0.5. At 0.2 the decay from 1 to 0.5 is half done,
    // giving 0.75. The release lies inside the duration, so it starts at 1.0 - 0.2 = 0.8, and at
    // 0.9 half of the sustain level is left, 0.25. Before the start the gain is 0.
    const std::pair<double, double> table[] = {{0.0, 0.0}, {0.05, 0.5}, {0.1, 1.0}, {0.2, 0.75},
                                               {0.5, 0.5}, {0.9, 0.25}, {1.0, 0.0}, {-0.1, 0.0}};
    for (auto [t, gain] : table) EXPECT_NEAR(media::Voice_Gain(voice, t), gain, 1e-9) << "t = " << t;
}

struct BadSource {
    const char* label;
    const char* text;
    const char* message;
};

// The number that opens most messages is the line in the source. A missing length or voice has no
// line to point at, so those messages carry none.
TEST(SoundCommand, BadParameterFilesNameTheLineAndWriteNothing) {
    const BadSource cases[] = {
        {"no length", "voice sine\n", "no \"length\" line"},
        {"no voice", "length 1\n", "no \"voice\" block"},
        {"unknown wave", "length 1\nvoice kazoo\n", "2: \"voice\" expects sine"},
        {"key before voice", "length 1\npitch 440\n", "2: unknown key \"pitch\""},
        {"unknown key", "length 1\nvoice sine\n  warble 3\n", "3: unknown key \"warble\""},
        {"not a number", "length 1\nvoice sine\n  pitch high\n", "3: \"pitch\": \"high\" is not a number"},
        {"length zero", "length 0\nvoice sine\n", "1: \"length\""},
        {"sustain above one", "length 1\nvoice sine\n  sustain 2\n", "3: \"sustain\" expects a number"},
        {"too many values", "length 1\nvoice sine\n  attack 1 2\n", "3: \"attack\" takes one value"},
        {"bad slide", "length 1\nvoice sine\n  slide wobbly\n", "3: \"slide\" expects linear or exp"},
    };
    for (const BadSource& c : cases) {
        TempFolder folder("media");
        const std::string source = folder.Write("bad.txt", std::string(c.text));
        const std::string out = folder.PathOf("bad.ogg");
        MediaOutput output;
        EXPECT_EQ(RunMedia({"sound", out, source}, &output), 1) << c.label;
        EXPECT_NE(output.error.find(c.message), std::string::npos) << c.label << ": " << output.error;
        // The source's name must appear too, so that a message can be traced when many files are
        // built.
        EXPECT_NE(output.error.find("bad.txt"), std::string::npos) << c.label;
        EXPECT_FALSE(std::filesystem::exists(out)) << c.label;
    }
}

TEST(SoundCommand, MissingSourceIsAnError) {
    TempFolder folder("media");
    MediaOutput output;
    EXPECT_EQ(RunMedia({"sound", folder.PathOf("x.ogg"), folder.PathOf("absent.txt")}, &output), 1);
    EXPECT_NE(output.error.find("cannot read"), std::string::npos) << output.error;
}

// 1.5 s at 44100 frames a second is 66150 frames. The name is reported on standard output, as it
// is for placeholder images.
TEST(ToneCommand, PlaceholderToneHasTheGivenLengthAndSays) {
    TempFolder folder("media");
    const std::string out = folder.PathOf("tone.ogg");
    MediaOutput output;
    ASSERT_EQ(RunMedia({"tone", out, "1.5", "snd_whistle"}, &output), 0) << output.error;
    EXPECT_EQ(output.out, "placeholder: snd_whistle\n");
    const DecodedSound sound = DecodeOggFile(out);
    ASSERT_TRUE(sound.opened);
    EXPECT_EQ(sound.announcedFrames, 66150);
    EXPECT_EQ(sound.samples.size(), 66150u);
    // Measured from 0.5 to 1 s, well away from both ends of the tone.
    EXPECT_GT(sound.Peak(kRate / 2, kRate), 5000);
    // Faded in: the very first samples are near silence.
    EXPECT_LT(sound.Peak(0, 20), 1000);
}

// "1e9" is a valid number but far too long. "nan" needs care, because each ordered comparison with
// it is false, so a test for values outside the limits would let it through.
TEST(ToneCommand, BadLengthsAreRefused) {
    TempFolder folder("media");
    for (const char* seconds : {"0", "-1", "abc", "1e9", "nan", ""}) {
        MediaOutput output;
        EXPECT_EQ(RunMedia({"tone", folder.PathOf("t.ogg"), seconds, "snd"}, &output), 1) << seconds;
        EXPECT_NE(output.error.find("seconds must be"), std::string::npos) << output.error;
    }
    // One check after the loop is enough, because the cases all share this path.
    EXPECT_FALSE(std::filesystem::exists(folder.PathOf("t.ogg")));
}

}  // namespace
