// A game on the legacy sound path plays its MP3 music: the music game (the
// fixture game whose step loops its music sound, then stops it at step 90) runs
// as a process of its own on OpenAL Soft's wave backend, which writes what the
// runner plays to a WAVE file; the capture sounds for the music's stretch,
// without a gap where the one-second file starts over, and is silent after the
// stop until the game ends.
#include "AudioTestSupport.h"
#include "Mp3TestFiles.h"

#include "packer/ContainerPacker.h"
#include "packer/Manifest.h"
#include "startup/StartupTestSupport.h"
#include "support/TempFolder.h"

#include <cstring>

#include <unistd.h>

namespace {

constexpr int32_t kCaptureRate = 44100;
constexpr int32_t kStopStep = 90;
constexpr int32_t kFrames = 150;

// The fixture game's container on the legacy path with one music sound.
ByteList PackMusicGame() {
    packer::Manifest manifest;
    std::string error;
    EXPECT_TRUE(packer::Manifest_Load(std::string(TRV2_FIXTURE_GAME_DIR) + "/manifest.json", "", &manifest, &error))
        << error;
    manifest.game.options->flags &= ~kOptionNewAudioEngine;
    packer::SoundRecord theme = Sound("theme", 1, -1);
    theme.extension = ".mp3";
    theme.fileName = "theme.mid";
    manifest.game.sounds = {theme};
    manifest.game.soundData = {};
    manifest.game.audioGroups = std::vector<packer::OptionalText>{};
    ByteList container;
    EXPECT_TRUE(packer::Packer_Build(manifest.game, &container, &error)) << error;
    return container;
}

// The 16-bit stereo samples of a WAVE file, both channels mixed as magnitudes.
std::vector<int32_t> CapturedMagnitudes(const ByteList& wave) {
    std::vector<int32_t> magnitudes;
    size_t at = 12;
    while (at + 8 <= wave.size()) {
        const uint32_t size = static_cast<uint32_t>(wave[at + 4]) | static_cast<uint32_t>(wave[at + 5]) << 8 |
                              static_cast<uint32_t>(wave[at + 6]) << 16 | static_cast<uint32_t>(wave[at + 7]) << 24;
        if (std::memcmp(&wave[at], "data", 4) == 0) {
            // The size is written at close; a capture cut short runs to the end.
            const size_t end = std::min(wave.size(), at + 8 + static_cast<size_t>(size));
            for (size_t s = at + 8; s + 4 <= end; s += 4) {
                const auto left = static_cast<int16_t>(wave[s] | wave[s + 1] << 8);
                const auto right = static_cast<int16_t>(wave[s + 2] | wave[s + 3] << 8);
                magnitudes.push_back(std::max(std::abs(static_cast<int32_t>(left)), std::abs(static_cast<int32_t>(right))));
            }
            break;
        }
        at += 8 + size + (size & 1);
    }
    return magnitudes;
}

ByteList ReadWhole(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    EXPECT_TRUE(file.good()) << path;
    return ByteList(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

TEST(MusicCapture, TheLegacyGamePlaysItsMp3MusicAndIsSilentAfterTheStop) {
    TempFolder work("music-capture");
    const std::string game = work.Write("data.win", PackMusicGame());
    MakeToneMp3(work, "theme.mp3", 1.0, 440.0, 0.5);
    const std::string capture = work.PathOf("capture.wav");
    const std::string config = work.PathOf("alsoft.conf");
    {
        std::ofstream out(config);
        // Undithered, so that silence is written as zeros.
        out << "[general]\nchannels = stereo\nsample-type = int16\ndither = false\nfrequency = " << kCaptureRate
            << "\n[wave]\nfile = " << capture << "\n";
    }
    const std::string command = "cd " + ShellQuoted(work.Path()) + " && TRV2_FRAME_LIMIT=" + std::to_string(kFrames) +
                                " ALSOFT_DRIVERS=wave ALSOFT_CONF=" + ShellQuoted(config) + " " +
                                ShellQuoted(TRV2_MUSIC_GAME_RUNNER) + " -game " + ShellQuoted(game);
    const SubprocessResult result = RunCommand(command);
    ASSERT_EQ(result.status, 0) << result.output;
    EXPECT_EQ(result.output.find("error opening mp3"), std::string::npos) << result.output;
    EXPECT_EQ(result.output.find("OpenAL error"), std::string::npos) << result.output;

    const std::vector<int32_t> samples = CapturedMagnitudes(ReadWhole(capture));
    ASSERT_GT(samples.size(), static_cast<size_t>(kCaptureRate)) << "the capture holds the run";
    constexpr int32_t kAudible = 1000;  // the tone, panned to the middle, peaks near 9000
    const auto first = std::find_if(samples.begin(), samples.end(), [](int32_t m) { return m > kAudible; });
    ASSERT_NE(first, samples.end()) << "the music is heard";
    const auto last = std::find_if(samples.rbegin(), samples.rend(), [](int32_t m) { return m > kAudible; }).base();
    const double heard = static_cast<double>(last - first) / kCaptureRate;
    EXPECT_GT(heard, 1.1) << "it goes on past the end of its one-second file";
    // Frames run at the room speed in real time, but a loaded machine makes them
    // late, so the stop is placed by its share of the run rather than by seconds:
    // it comes at step 90 of 150, and the capture also holds the start-up.
    const double captured = static_cast<double>(samples.size()) / kCaptureRate;
    EXPECT_LT(heard, captured * (kStopStep + 30.0) / kFrames) << "it sounds from the first step until the stop";

    // Every 20 ms window of the music's stretch holds the tone: no gap at the loop.
    constexpr int32_t kWindow = kCaptureRate / 50;
    for (auto window = first; window + kWindow < last; window += kWindow) {
        const int32_t peak = *std::max_element(window, window + kWindow);
        ASSERT_GT(peak, 4000) << "at " << static_cast<double>(window - samples.begin()) / kCaptureRate << " s";
    }
    // After the stop (and OpenAL's short fade-out) the capture is silent to the end.
    const auto afterStop = last + kCaptureRate / 100;
    ASSERT_LT(afterStop, samples.end());
    EXPECT_GT(samples.end() - afterStop, kCaptureRate / 2) << "half a second at least after the stop";
    EXPECT_TRUE(std::all_of(afterStop, samples.end(), [](int32_t m) { return m == 0; }));
}

// The MPEG audio library comes with the first MP3 the game plays; when it
// cannot be loaded the music is not opened, the line says why, and the game
// goes on.
TEST(MusicCapture, TheMpegAudioLibraryComesWithTheFirstMp3) {
    TempFolder work("music-library");
    const std::string game = work.Write("data.win", PackMusicGame());
    MakeToneMp3(work, "theme.mp3", 1.0, 440.0, 0.5);
    TempFolder libraries("music-library-other");
    ASSERT_EQ(symlink(TRV2_OTHER_LIBRARY, libraries.PathOf("libmpg123.so.0").c_str()), 0);
    struct Row {
        const char* what;
        std::string environment;
        bool loaded;
        const char* says;
    };
    const Row rows[] = {
        {"installed", "LD_DEBUG=libs", true, nullptr},
        {"not the library", "LD_LIBRARY_PATH=" + ShellQuoted(libraries.Path()), false,
         " - The MPEG audio decoder could not be started (the MPEG audio decoder cannot be loaded: "
         "libmpg123.so.0 has no mpg123_close)."},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const std::string command = "cd " + ShellQuoted(work.Path()) + " && " + row.environment +
                                    " TRV2_FRAME_LIMIT=10 TRV2_VIRTUAL_CLOCK=1 ALSOFT_DRIVERS=null " +
                                    ShellQuoted(TRV2_MUSIC_GAME_RUNNER) + " -game " + ShellQuoted(game);
        const SubprocessResult result = RunCommand(command);
        EXPECT_EQ(result.status, 0) << result.output.substr(0, 4000);
        if (row.loaded) {
            EXPECT_TRUE(LoaderStarted(result.output, "libmpg123.so")) << result.output.substr(0, 4000);
            EXPECT_EQ(result.output.find("error opening mp3"), std::string::npos);
        } else {
            EXPECT_NE(result.output.find("error opening mp3 file "), std::string::npos) << result.output;
            EXPECT_NE(result.output.find(row.says), std::string::npos) << result.output;
        }
    }
}

}  // namespace
