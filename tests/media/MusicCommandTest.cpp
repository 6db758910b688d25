/*
 * Checks the music command from score text to decoded Ogg file, and tests two parts of the score
 * reader directly: note names and the splitting of lines into words. The command tests write a
 * score to a temporary folder, run the program and decode its output to check length, loudness and
 * silence. Bad scores must end with status 1, a message that points at the fault and no output
 * file.
 */
#include "DecodedSound.h"
#include "MediaProgram.h"
#include "media/MusicScore.h"
#include "media/ParamText.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

namespace {


// The tracks differ in length on purpose: lead and bass fill 8 beats and kick only 6, so the piece
// must last as long as its longest track. The second lead line has to follow the first in time; if
// both began together, lead would be 4 beats long.
std::string Score(int tempo) {
    return "tempo " + std::to_string(tempo) +
           "\n"
           "instrument lead square level 0.3 attack 0.01 decay 0.1 sustain 0.6 release 0.05 duty 0.25\n"
           "instrument bass triangle level 0.4\n"
           "instrument kick sine pitch 150 drop 0.3 decay 0.15 sustain 0\n"
           "track lead c5:1 e5:1/2 g5:1/2 | c5+e5+g5:2\n"   // 4 beats
           "track lead r:2 a4:2\n"                          // continues: 8 beats
           "track bass *2 c3:2 g2:2\n"                      // 8 beats
           "track kick *6 x:1\n";                           // 6 beats
}

TEST(MusicCommand, LengthFollowsTheTempo) {
    // Eight beats: 4 s at 120, 2 s at 240, 8 s at 60.
    const std::pair<int, int64_t> table[] = {{120, 176400}, {240, 88200}, {60, 352800}};
    for (auto [tempo, frames] : table) {
        TempFolder folder("media");
        const std::string source = folder.Write("score.txt", Score(tempo));
        const std::string out = folder.PathOf("music.ogg");
        MediaOutput output;
        ASSERT_EQ(RunMedia({"music", out, source}, &output), 0) << output.error;
        const DecodedSound sound = DecodeOggFile(out);
        ASSERT_TRUE(sound.opened) << tempo;
        // The announced length and the decoded samples are checked apart, since a stream can
        // announce one length and decode to another. The output is mono, so samples and frames are
        // the same count.
        EXPECT_EQ(sound.announcedFrames, frames) << tempo;
        EXPECT_EQ(static_cast<int64_t>(sound.samples.size()), frames) << tempo;
        EXPECT_GT(sound.Peak(), 4000) << tempo;
    }
}

// At tempo 60 a beat is one second, or 44100 samples. The note windows run from 0.1 to 0.9 s and
// from 2.1 to 2.9 s, clear of the fades at the ends. The rest spans samples 44100 to 88200, and
// its window of 46000 to 84000 keeps a margin on both sides.
TEST(MusicCommand, RestsAreSilentAndNotesSound) {
    TempFolder folder("media");
    const std::string source =
        folder.Write("rest.txt", std::string("tempo 60\ninstrument tone sine level 0.5\ntrack tone a4:1 r:1 a4:1\n"));
    const std::string out = folder.PathOf("rest.ogg");
    MediaOutput output;
    ASSERT_EQ(RunMedia({"music", out, source}, &output), 0) << output.error;
    const DecodedSound sound = DecodeOggFile(out);
    ASSERT_EQ(sound.samples.size(), 3u * 44100);
    EXPECT_GT(sound.Peak(4410, 39690), 10000);
    // Vorbis is lossy, so silence need not decode to exact zeros; a small limit is used instead.
    EXPECT_LT(sound.Peak(46000, 84000), 300);
    EXPECT_GT(sound.Peak(92610, 127890), 10000);
}

// Each semitone multiplies the pitch by the twelfth root of two, counted from a4 at 440 Hz. c4
// lies nine semitones lower, so it is 440 * 2^(-9/12), or 261.6256 Hz. c#4 and db4 are two names
// for one pitch.
TEST(MusicCommand, NoteNamesGiveEqualTemperedPitches) {
    const std::pair<const char*, double> table[] = {
        {"a4", 440.0}, {"a3", 220.0}, {"c4", 261.6256}, {"c#4", 277.1826}, {"db4", 277.1826},
        {"b3", 246.9417}, {"e2", 82.4069}, {"c8", 4186.009}};
    for (auto [name, hz] : table) {
        double got = 0;
        ASSERT_TRUE(media::NoteName_Hz(name, &got)) << name;
        EXPECT_NEAR(got, hz, 0.001) << name;
    }
    // Refused are an unknown letter, a missing octave, an octave too high, a doubled letter, a
    // capital and an extra digit.
    for (const char* bad : {"h4", "c", "c9", "c#", "cc4", "A4", "c44"}) {
        double got = 0;
        EXPECT_FALSE(media::NoteName_Hz(bad, &got)) << bad;
    }
}

// Comment lines give no entry but still count, so the tempo line is number 4 although it comes
// second in the result. This keeps error messages in step with the file, and the word rule lets a
// sharp such as c#4 survive.
TEST(MusicCommand, HashStartsACommentOnlyAtTheStartOfAWord) {
    const auto lines = media::ParamText_SplitLines("# heading\ntrack a c#4:1 f#3 # the rest\n  #indented\ntempo 90#x\n");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].number, 2);
    EXPECT_EQ(lines[0].words, (std::vector<std::string>{"track", "a", "c#4:1", "f#3"}));
    EXPECT_EQ(lines[1].number, 4);
    EXPECT_EQ(lines[1].words, (std::vector<std::string>{"tempo", "90#x"}));
}

struct BadScore {
    const char* label;
    const char* text;
    const char* message;
};

// Messages start with the line number where one line is to blame; a missing tempo, a score without
// notes and excess length belong to the whole score and have none. In "too long" a beat lasts 6 s
// at tempo 10, and 200 repeats of 1024 beats come to 1228800 s, far above the limit of 900.
TEST(MusicCommand, BadScoresNameTheLineAndWriteNothing) {
    const BadScore cases[] = {
        {"no tempo", "instrument a sine\ntrack a c4\n", "no \"tempo\" line"},
        {"no notes", "tempo 100\ninstrument a sine\n", "the score has no notes"},
        {"tempo zero", "tempo 0\n", "1: \"tempo\" expects beats per minute"},
        {"undefined instrument", "tempo 100\ntrack lead c4\n", "2: no instrument \"lead\""},
        {"bad note", "tempo 100\ninstrument a sine\ntrack a c4 h4:1\n", "3: \"h4:1\": \"h4\" is not a note"},
        {"bad length", "tempo 100\ninstrument a sine\ntrack a c4:0\n", "3: \"c4:0\": the length"},
        {"bad fraction", "tempo 100\ninstrument a sine\ntrack a c4:1/0\n", "3: \"c4:1/0\": the length"},
        {"bad wave", "tempo 100\ninstrument a kazoo\n", "2: instrument \"a\": \"kazoo\" is not"},
        {"odd pairs", "tempo 100\ninstrument a sine level\n", "2: expected \"instrument <name> <wave>\""},
        {"unknown key", "tempo 100\ninstrument a sine warble 2\n", "2: unknown instrument key \"warble\""},
        {"twice", "tempo 100\ninstrument a sine\ninstrument a saw\n", "3: instrument \"a\" is defined twice"},
        {"bad repeat", "tempo 100\ninstrument a sine\ntrack a *0 c4\n", "3: \"*0\": a repeat"},
        {"too long", "tempo 10\ninstrument a sine\ntrack a *200 c4:1024\n", "longer than 900 seconds"},
        {"unknown line", "tempo 100\nvolume 3\n", "2: unknown key \"volume\""},
    };
    for (const BadScore& c : cases) {
        TempFolder folder("media");
        const std::string source = folder.Write("bad.txt", std::string(c.text));
        const std::string out = folder.PathOf("bad.ogg");
        MediaOutput output;
        EXPECT_EQ(RunMedia({"music", out, source}, &output), 1) << c.label;
        EXPECT_NE(output.error.find(c.message), std::string::npos) << c.label << ": " << output.error;
        EXPECT_FALSE(std::filesystem::exists(out)) << c.label;
    }
}

}  // namespace
