// The runner's media-command device on the loopback device: MP3 files made
// with lame play, loop, stop, pause and change volume as the command texts
// ask; status answers the mode; unknown commands, aliases not open, missing
// and damaged files fail with their sentences; the CD has no disc.
#include "AudioTestSupport.h"
#include "Mp3TestFiles.h"

#include "audio/CdAudio.h"
#include "audio/internal/LegacyMusic.h"
#include "audio/LegacySounds.h"
#include "audio/MciDevice.h"
#include "audio/internal/MediaCommandDevice.h"
#include "core/GameFiles.h"

#include <chrono>
#include <thread>

namespace {

// Listen counts its chunks as seconds * 20, so this divisor and that factor have to change
// together.
constexpr int32_t kChunkFrames = kLoopbackRate / 20;  // 50 ms

// Each test sends command texts through Send and then pulls sound out with Listen. A loopback
// device mixes only when it is asked to render, so the tests measure time in rendered chunks, not
// by the clock. The peaks Listen returns, one for each 50 ms, go to AllSilent or AllSounding,
// usually with the first chunks skipped while a command takes effect.
class MediaDeviceTest : public AudioStateTest {
protected:
    void SetUp() override {
        AudioStateTest::SetUp();
        // The opener is set before Sound_Prepare so that preparing the sound system yields the
        // loopback device, which Listen later renders from.
        SoundHardware_SetDeviceOpener(&OpenLoopbackDevice, kLoopbackAttributes);
        Sound_Prepare();
        // A fatal failure here ends SetUp before the tone is encoded, and gtest then skips the
        // test body.
        ASSERT_NE(SoundHardware_Device(), nullptr);
        tone = MakeToneMp3(folder, "tone.mp3", 1.0);
    }
    void TearDown() override {
        LegacyMusic_Reset();
        GameFiles_Reset();
        AudioStateTest::TearDown();
        // Counted only after the base class has torn down, since several tests end with MediaFile1
        // still open and rely on that step to close it.
        EXPECT_EQ(MediaDevice_OpenCount(), 0u) << "the sound system's end closes every alias";
    }

    // The device's answer; a failure gives "error: " and its text.
    static std::string Send(const std::string& command) {
        // The reply carries either the answer or the failure text, so one string comparison checks
        // both outcome and wording; a command that succeeds with nothing to say gives "".
        std::string reply;
        const bool sent = Mci_SendChecked(command, &reply);
        return sent ? reply : "error: " + reply;
    }
    // A failed ASSERT here returns from Open only. The test is marked as failed but goes on with
    // its next command.
    void Open(const std::string& path, const char* alias = "MediaFile1") {
        ASSERT_EQ(Send("open \"" + path + "\" type mpegvideo alias " + alias), "");
        ASSERT_EQ(Send(std::string("set ") + alias + " time format milliseconds"), "");
        ASSERT_EQ(Send(std::string("set ") + alias + " seek exactly on"), "");
    }

    // Renders `seconds` in 50 ms chunks, once the streams' workers have carried
    // out the commands given and with time to refill between chunks; the
    // largest sample magnitude of each chunk.
    static std::vector<float> Listen(double seconds) {
        // The render call belongs to an OpenAL Soft extension, so it is looked up by name, once
        // for all tests.
        static const auto render =
            reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
        std::vector<float> peaks;
        // Two floats per frame, left and right interleaved; each render overwrites the whole
        // buffer.
        std::vector<float> samples(kChunkFrames * 2);
        // A part chunk is dropped by the cast. Listen(1.6) renders 32 chunks, and peak n covers
        // the 50 ms from n * 50 ms.
        for (int32_t chunk = 0; chunk < static_cast<int32_t>(seconds * 20); ++chunk) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            // Waits at most 200 * 10 ms, about two seconds, and then renders anyway, so a stuck
            // worker shows up as wrong peaks instead of a hung test.
            for (int32_t wait = 0; wait < 200 && !MediaDevice_CommandsCarriedOut(); ++wait) {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            render(SoundHardware_Device(), samples.data(), kChunkFrames);
            float peak = 0.0f;
            for (float s : samples) peak = std::max(peak, std::abs(s));
            peaks.push_back(peak);
        }
        return peaks;
    }
    static bool AllSilent(const std::vector<float>& peaks, size_t from = 0) {
        // Silence means exact zeros, so even the tail of a fade counts as sound; callers pass
        // `from` to skip it. `from` must not exceed the number of peaks, and when equal to it the
        // answer is true.
        return std::all_of(peaks.begin() + static_cast<std::ptrdiff_t>(from), peaks.end(), [](float p) { return p == 0.0f; });
    }
    static bool AllSounding(const std::vector<float>& peaks, size_t from = 0) {
        // A 50 ms chunk holds 22 cycles of the 440 Hz tone, so every chunk it fills reaches the
        // tone's full peak, and a partial gap can go unnoticed.
        return std::all_of(peaks.begin() + static_cast<std::ptrdiff_t>(from), peaks.end(), [](float p) { return p > 0.1f; });
    }

    TempFolder folder{"media-device"};
    std::string tone;
};

TEST_F(MediaDeviceTest, PlaysPausesAndStopsAndStatusFollows) {
    Open(tone);
    EXPECT_EQ(Send("status MediaFile1 mode"), "stopped");
    const int32_t length = std::stoi(Send("status MediaFile1 length"));
    // An MP3 holds whole frames of 1152 samples, about 26 ms at 44100 Hz, so the encoded length is
    // not exactly one second.
    EXPECT_NEAR(length, 1000, 60);
    EXPECT_TRUE(AllSilent(Listen(0.2)));

    EXPECT_EQ(Send("play MediaFile1"), "");
    EXPECT_EQ(Send("status MediaFile1 mode"), "playing");
    const std::vector<float> playing = Listen(0.4);
    EXPECT_TRUE(AllSounding(playing, 1)) << "a 440 Hz tone at half scale, panned to the middle";

    EXPECT_EQ(Send("pause MediaFile1"), "");
    EXPECT_EQ(Send("status MediaFile1 mode"), "paused");
    // Six chunks are rendered and the first two, 100 ms, are left for the pause to take effect.
    EXPECT_TRUE(AllSilent(Listen(0.3), 2));
    EXPECT_EQ(Send("resume MediaFile1"), "");
    EXPECT_EQ(Send("status MediaFile1 mode"), "playing");
    EXPECT_TRUE(AllSounding(Listen(0.2), 1));

    EXPECT_EQ(Send("seek MediaFile1 to start"), "");
    EXPECT_EQ(Send("stop MediaFile1"), "");
    EXPECT_EQ(Send("status MediaFile1 mode"), "stopped");
    EXPECT_TRUE(AllSilent(Listen(0.3), 2));
    EXPECT_EQ(Send("close MediaFile1"), "");
    EXPECT_EQ(Send("status MediaFile1 mode"), "error: The named device is not open.");
    EXPECT_EQ(MediaDevice_OpenCount(), 0u);
}

TEST_F(MediaDeviceTest, PlayedOnceItEndsStoppedAndRepeatGoesRoundAgain) {
    Open(tone);
    EXPECT_EQ(Send("play MediaFile1"), "");
    const std::vector<float> once = Listen(1.6);
    // Chunks 1 to 17 span 50 to 900 ms, clear of both the start and the end of the tone. The
    // silence check begins at chunk 24, 1.2 s, which leaves room for encoder padding.
    EXPECT_TRUE(AllSounding(std::vector<float>(once.begin() + 1, once.begin() + 18)));
    EXPECT_TRUE(AllSilent(once, 24)) << "one second of tone, then nothing";
    EXPECT_EQ(Send("status MediaFile1 mode"), "stopped");

    // No seek is sent first: after a natural end, play starts from the beginning again. The 2.6 s
    // rendered cross the file's end at least twice.
    EXPECT_EQ(Send("play MediaFile1 repeat"), "");
    const std::vector<float> looped = Listen(2.6);
    EXPECT_TRUE(AllSounding(looped, 1)) << "the tone goes on across its end";
    EXPECT_EQ(Send("status MediaFile1 mode"), "playing");
    EXPECT_EQ(Send("pause MediaFile1"), "");
    // These peaks are ignored; rendering lets the pause be carried out before the resume. The 1.4
    // s that follow outlast the file, so they pass only if the repeat survived the pause.
    Listen(0.1);
    EXPECT_EQ(Send("resume MediaFile1"), "");
    EXPECT_TRUE(AllSounding(Listen(1.4), 1)) << "a resumed stream loops as before";
}

TEST_F(MediaDeviceTest, StopKeepsThePlaceAndPlayGoesOnFromIt) {
    Open(tone);
    EXPECT_EQ(Send("play MediaFile1"), "");
    EXPECT_TRUE(AllSounding(Listen(0.5), 1));
    EXPECT_EQ(Send("stop MediaFile1"), "");
    EXPECT_TRUE(AllSilent(Listen(0.3), 2));
    EXPECT_EQ(Send("play MediaFile1"), "");
    const std::vector<float> rest = Listen(1.2);
    // Chunks 1 to 6 end at 350 ms, within the half second left. Had stop rewound the file, the
    // tone would last until about chunk 20 and break the silence check from chunk 14, 700 ms.
    EXPECT_TRUE(AllSounding(std::vector<float>(rest.begin() + 1, rest.begin() + 7)));
    EXPECT_TRUE(AllSilent(rest, 14)) << "about half a second was left to play, not the whole second";
    EXPECT_EQ(Send("status MediaFile1 mode"), "stopped");
}

TEST_F(MediaDeviceTest, VolumeScalesTheOutputAndRefusesValuesOutOfRange) {
    Open(tone);
    EXPECT_EQ(Send("play MediaFile1 repeat"), "");
    const std::vector<float> full = Listen(0.3);
    EXPECT_EQ(Send("setaudio MediaFile1 volume to 250"), "");
    const std::vector<float> quarter = Listen(0.3);
    // The last chunk of each stretch is compared, when the new volume has settled: 250 of 1000
    // should give a quarter of the peak.
    EXPECT_NEAR(quarter.back() / full.back(), 0.25f, 0.03f);
    EXPECT_EQ(Send("setaudio MediaFile1 volume to 0"), "");
    EXPECT_TRUE(AllSilent(Listen(0.2), 1));
    EXPECT_EQ(Send("status MediaFile1 volume"), "0");
    EXPECT_EQ(Send("setaudio MediaFile1 volume to 1001"), "error: The volume is outside the range 0 to 1000.");
    EXPECT_EQ(Send("setaudio MediaFile1 volume to -1"), "error: The volume is outside the range 0 to 1000.");
    EXPECT_EQ(Send("setaudio MediaFile1 volume to loud"), "error: The command's parameters are not recognised.");
    // The three refused commands must leave the earlier volume of 0 in place.
    EXPECT_EQ(Send("status MediaFile1 volume"), "0");
}

TEST_F(MediaDeviceTest, CommandsThatCannotBeCarriedOutSaySo) {
    const std::string noise = folder.Write("noise.mp3", NoiseBytes(20000));
    const std::string text = folder.Write("notes.mp3", std::vector<uint8_t>{'n', 'o', 't', ' ', 'm', 'u', 's', 'i', 'c'});
    const std::string empty = folder.Write("empty.mp3", std::vector<uint8_t>{});
    constexpr const char* kUndecodable = "error: The file cannot be played: it is not MPEG audio or it is damaged.";
    struct Row {
        std::string command;
        std::string answer;
    };
    // The rows run in order against one open MediaFile1. Each open of MediaFile2 must fail, or the
    // next row using that alias would meet an alias in use. The last row shows that case matters
    // neither in command words nor in aliases.
    const Row rows[] = {
        {"frobnicate MediaFile1", "error: The command is not recognised by the media device."},
        {"", "error: The command is not recognised by the media device."},
        {"play MediaFile7", "error: The named device is not open."},
        {"open \"" + folder.PathOf("missing.mp3") + "\" type mpegvideo alias MediaFile2",
         "error: The specified file was not found."},
        {"open \"" + noise + "\" type mpegvideo alias MediaFile2", kUndecodable},
        {"open \"" + text + "\" type mpegvideo alias MediaFile2", kUndecodable},
        {"open \"" + empty + "\" type mpegvideo alias MediaFile2", kUndecodable},
        {"open \"" + tone + "\" type waveaudio alias MediaFile2",
         "error: The device type is not supported; music files open as mpegvideo."},
        {"open \"" + tone + " type mpegvideo alias MediaFile2", "error: The command's parameters are not recognised."},
        {"open \"" + tone + "\" type mpegvideo alias MediaFile1", "error: The alias is already in use by an open device."},
        {"play MediaFile1 twice", "error: The command's parameters are not recognised."},
        {"set MediaFile1 time format frames", "error: The command's parameters are not recognised."},
        {"status MediaFile1 colour", "error: The command's parameters are not recognised."},
        {"STATUS mediafile1 MODE", "stopped"},
    };
    Open(tone);
    for (const Row& row : rows) EXPECT_EQ(Send(row.command), row.answer) << row.command;
    EXPECT_EQ(MediaDevice_OpenCount(), 1u) << "failed opens leave nothing open";
}

TEST_F(MediaDeviceTest, TheCdHasNoDisc) {
    ASSERT_TRUE(Mci_HasDevice()) << "the audio wiring installs the device";
    EXPECT_EQ(Send("open cdaudio"), "");
    EXPECT_EQ(Send("status cdaudio media present"), "false");
    EXPECT_EQ(Send("status cdaudio mode"), "error: There is no disc in the drive.");
    EXPECT_EQ(Send("play cdaudio from 1"), "error: There is no disc in the drive.");
    EXPECT_FALSE(Cd_Present());
    EXPECT_EQ(Cd_Number(), 0);
    EXPECT_EQ(Cd_Length(), 0);
    EXPECT_EQ(Mci_Command("status cdaudio media present"), "false");
    // Mci_Command returns an empty string for this play, whereas the checked send above reports
    // the absent disc as an error.
    EXPECT_EQ(Mci_Command("play cdaudio"), "");
}

// The legacy sound path through the device: a ".mid" music name plays the MP3
// beside it, stopping it frees the alias; a damaged file logs its open error.
TEST_F(MediaDeviceTest, LegacyMusicPlaysAndStopsThroughTheDevice) {
    GameFiles_SetFolders((folder.Path() + "/").c_str(), (folder.Path() + "/").c_str());
    MakeToneMp3(folder, "theme.mp3", 1.0);
    // The file holds four header bytes and no notes, so the tone heard below can only come from
    // theme.mp3.
    folder.Write("theme.mid", std::vector<uint8_t>{'M', 'T', 'h', 'd'});
    const int32_t theme = LegacySound_Add("theme.mid", 1, false);
    ASSERT_GE(theme, 0);
    LegacySound_Play(theme, true);
    EXPECT_TRUE(LegacySound_IsPlaying(theme)) << normal.text;
    EXPECT_TRUE(AllSounding(Listen(1.4), 1)) << "looping past its one second";
    LegacySound_Stop(theme);
    EXPECT_EQ(LegacyMusic_Alias(), 0);
    EXPECT_EQ(MediaDevice_OpenCount(), 0u);
    EXPECT_TRUE(AllSilent(Listen(0.3), 2));

    folder.Write("broken.mp3", NoiseBytes(4096));
    const int32_t broken = LegacySound_Add("broken.mp3", 1, false);
    LegacySound_Play(broken, false);
    // Searched for within the log, which may hold other lines. The sentence is the one the device
    // gives for undecodable files, here after the file's full path.
    EXPECT_NE(normal.text.find("error opening mp3 file " + folder.PathOf("broken.mp3") +
                               " - The file cannot be played: it is not MPEG audio or it is damaged.\n"),
              std::string::npos)
        << normal.text;
    EXPECT_FALSE(LegacySound_IsPlaying(broken));
}

}  // namespace
