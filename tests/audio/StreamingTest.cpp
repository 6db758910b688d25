// Streamed sounds: decoded while they play by the pools' worker threads, heard
// through the loopback device. The threads run on their own clock, so every
// step waits until the worker has had its turn.
#include "AudioTestSupport.h"

#include "audio/internal/AudioGain.h"
#include "audio/internal/AudioStreams.h"
#include "audio/internal/OggStreaming.h"
#include "core/GameFiles.h"

#include <filesystem>
#include <unistd.h>

#include <chrono>
#include <thread>

namespace {

constexpr auto kPoll = std::chrono::milliseconds(2);
// 1500 polls of 2 ms make a wait of about three seconds before a condition counts as failed.
constexpr int kPollLimit = 1500;
// Two service periods and a margin: one full pass of every worker.
constexpr auto kWorkerPass = std::chrono::milliseconds(40);

// Returns what the condition gives in one more call after the loop, not the value that ended it. A
// condition that runs a sound tick therefore ticks once more, and one that holds only for a moment
// may still give false.
template <typename Condition>
bool WaitFor(Condition condition) {
    for (int i = 0; i < kPollLimit && !condition(); ++i) std::this_thread::sleep_for(kPoll);
    return condition();
}

class Streaming : public AudioEngineTest {
protected:
    // A kind-102 sound of the given fixture (decoded from memory while it plays).
    void StartStreamed(const std::string& fixture) {
        Start(PackSounds({Sound("music", kSoundKindStreamedFromMemory)}, {ReadSoundFixture(fixture)}));
    }

    static int32_t SourceState(int32_t voiceId) {
        // The voice is looked up again at each poll, since it can be freed in between. A voice
        // that is gone counts as AL_INITIAL, so waiting for AL_PLAYING runs into the time limit
        // and does not use a null pointer.
        const AudioVoice* voice = Audio_FindVoice(voiceId);
        return voice != nullptr ? Audio_VoiceSourceState(*voice) : AL_INITIAL;
    }

    // Plays and waits until the worker has queued the first buffers.
    int32_t PlayAndWait(int32_t loop) {
        const int32_t voice = Audio_PlaySimpleSound(0, 1.0, loop);
        EXPECT_GT(voice, kAudioFirstVoiceId);
        EXPECT_TRUE(WaitFor([&] { return SourceState(voice) == AL_PLAYING; }));
        return voice;
    }

    // Renders a frame, gives the workers a pass, then ticks.
    std::vector<float> StepWithWorkers() {
        // The order matters: rendering uses up queued samples, the pause lets the workers refill
        // the queue or notice the end, and only then can the tick see the new state and free a
        // finished voice.
        std::vector<float> samples = Render();
        std::this_thread::sleep_for(kWorkerPass);
        SoundTick();
        return samples;
    }
};

// The count starts at 1 for the step already made above the loop. At 60 frames a second half a
// sound second is 30 frames; up to 32 are allowed for the end to be noticed, and the limit of 100
// stops a voice that never ends.
TEST_F(Streaming, ANonLoopingStreamIsHeardAndFreesItsVoiceWithinATickOfItsEnd) {
    StartStreamed("mono.ogg");
    const int32_t voice = PlayAndWait(0);
    EXPECT_TRUE(Audio_IsPlaying(voice));
    EXPECT_FALSE(Silent(StepWithWorkers()));
    // 0.5 s at 60 frames a second: the data ends in frame 30.
    int frames = 1;
    while (Audio_IsPlaying(voice) && frames < 100) {
        StepWithWorkers();
        ++frames;
    }
    EXPECT_GE(frames, 30);
    EXPECT_LE(frames, 32);
    EXPECT_TRUE(Silent(Render()));
    // The new play gets the next id, yet the list still has one voice: the place is used again
    // under a new id, so an old id does not match the new play.
    EXPECT_EQ(Audio_PlaySimpleSound(0, 1.0, 0), voice + 1);
    EXPECT_EQ(Audio_Voices().size(), 1u) << "the finished voice was taken again";
}

TEST_F(Streaming, ALoopingStreamContinuesAcrossItsEndAndItsPositionWraps) {
    StartStreamed("mono.ogg");
    const int32_t voice = PlayAndWait(1);
    // 1.5 s of a 0.5 s sound, never a silent frame.
    for (int frame = 0; frame < 90; ++frame) {
        ASSERT_FALSE(Silent(StepWithWorkers())) << "frame " << frame;
        ASSERT_TRUE(Audio_IsPlaying(voice)) << "frame " << frame;
        const float position = Audio_GetTrackPos(voice);
        ASSERT_GE(position, 0.0f);
        ASSERT_LE(position, 0.5f);
    }
    EXPECT_NEAR(Audio_SoundLength(0), 0.5f, 0.001f);
}

TEST_F(Streaming, AStopRightAfterPlayStillFreesTheVoice) {
    StartStreamed("stereo.ogg");
    // The sound loops, so it cannot end by itself and hide a stop that was lost. There is no wait
    // for the worker either, which lets the stop arrive before the first buffers are queued.
    const int32_t voice = Audio_PlaySimpleSound(0, 1.0, 1);
    Audio_StopVoice(Audio_FindVoice(voice), true);
    // The tick belongs inside the condition: waiting alone gives the worker time, but it is the
    // tick that frees the voice.
    EXPECT_TRUE(WaitFor([&] {
        SoundTick();
        return !Audio_IsPlaying(voice);
    }));
    EXPECT_EQ(Audio_GetTrackPos(voice), 0.0f);
    // A worker that picked up the play late would have started the source by now, and the next
    // frame would be heard.
    std::this_thread::sleep_for(kWorkerPass);
    EXPECT_TRUE(Silent(Render())) << "the worker never started the stopped channel";
}

TEST_F(Streaming, ASeekWhilePausedStaysPausedAtTheNewPosition) {
    StartStreamed("minute.ogg");
    const int32_t voice = PlayAndWait(0);
    Audio_Pause(voice);
    EXPECT_TRUE(Audio_IsPaused(voice));
    Audio_SetTrackPosition(voice, 30.0f);
    // The new position is not in place as soon as the call returns, so the test waits for it. The
    // pass after that gives the worker time to restart the source, which it must not do while the
    // voice is paused.
    ASSERT_TRUE(WaitFor([&] { return std::abs(Audio_GetTrackPos(voice) - 30.0f) < 0.01f; }));
    std::this_thread::sleep_for(kWorkerPass);
    EXPECT_EQ(SourceState(voice), AL_PAUSED);
    Render();
    EXPECT_TRUE(Silent(Render()));
    Audio_Resume(voice);
    EXPECT_FALSE(Silent(StepWithWorkers()));
    // One frame adds about 0.017 s, so the position has moved on from 30 but stays well below
    // 30.1.
    EXPECT_GT(Audio_GetTrackPos(voice), 30.0f);
    EXPECT_LT(Audio_GetTrackPos(voice), 30.1f);
}

TEST_F(Streaming, ASoundStreamedFromAMissingFileGetsAVoiceIdButNeverPlays) {
    // The container holds a playable Ogg for this sound, but kind 100 reads from a file, and the
    // packed bytes are not used in its place.
    Start(PackSounds({Sound("absent", 100)}, {ReadSoundFixture("mono.ogg")}));
    const int32_t voice = Audio_PlaySimpleSound(0, 1.0, 0);
    EXPECT_GT(voice, kAudioFirstVoiceId);
    EXPECT_FALSE(Audio_IsPlaying(voice));
    EXPECT_EQ(Count(normal.text, "COggAudio::PlaySound- could not find audio file for sound absent.ogg\n"), 1u);
    std::this_thread::sleep_for(kWorkerPass);
    EXPECT_TRUE(Silent(Step()));
}

// Sounds streamed from files beside the game: the game folder is a folder of
// this case holding one Ogg file.
class FileStreaming : public Streaming {
protected:
    void SetUp() override {
        Streaming::SetUp();
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        // Process id and test name make the folder unique, so test runs at the same time do not
        // remove each other's file.
        folder = std::filesystem::path(::testing::TempDir()) /
                 ("file_streams_" + std::to_string(::getpid()) + "_" + test->name());
        std::filesystem::create_directories(folder);
        std::filesystem::copy_file(std::filesystem::path(TRV2_SOUND_FIXTURES) / "mono.ogg", folder / "present.ogg");
        GameFiles_SetFolders((folder.string() + "/").c_str(), (folder.string() + "/").c_str());
    }
    void TearDown() override {
        // The engine is stopped first, so no stream still reads from the folder when it is
        // removed.
        Streaming::TearDown();
        GameFiles_Reset();
        std::filesystem::remove_all(folder);
    }
    std::filesystem::path folder;
};

TEST_F(FileStreaming, AContainerSoundStreamedFromAnExistingFileIsHeardAndEnds) {
    // The container's bytes cannot be decoded: what is heard comes from the file.
    Start(PackSounds({Sound("present", 100)}, {ByteList{1, 2, 3, 4}}));
    const int32_t voice = PlayAndWait(0);
    EXPECT_FALSE(Silent(StepWithWorkers()));
    int frames = 1;
    while (Audio_IsPlaying(voice) && frames < 100) {
        StepWithWorkers();
        ++frames;
    }
    EXPECT_GE(frames, 30) << "the file lasts 0.5 s";
    EXPECT_LE(frames, 32);
    EXPECT_EQ(Count(normal.text, "could not find audio file"), 0u) << normal.text;
}

TEST_F(FileStreaming, ACreatedStreamLoopsWithoutASilentFrame) {
    Start(PackSounds({Sound("unused")}, {ReadSoundFixture("stereo.ogg")}));
    // A file that does not exist gives -1. A created stream gets an id from 300000 up, far from
    // the ids of the container's sounds, and is played through the same call as they are.
    EXPECT_EQ(Audio_CreateStream("missing.ogg"), -1);
    const int32_t stream = Audio_CreateStream("present.ogg");
    ASSERT_GE(stream, 300000);
    const int32_t voice = Audio_PlaySimpleSound(stream, 1.0, 1);
    ASSERT_GT(voice, kAudioFirstVoiceId);
    ASSERT_TRUE(WaitFor([&] { return SourceState(voice) == AL_PLAYING; }));
    // 75 frames are 1.25 s, which takes the half-second file across its end twice.
    for (int frame = 0; frame < 75; ++frame) {
        ASSERT_FALSE(Silent(StepWithWorkers())) << "frame " << frame;
        ASSERT_TRUE(Audio_IsPlaying(voice)) << "frame " << frame;
    }
    // The stream is destroyed while its voice is still looping. The first call answers 1, the
    // second -1 because the id is no longer known.
    EXPECT_EQ(Audio_DestroyStream(stream), 1);
    EXPECT_EQ(Audio_DestroyStream(stream), -1);
}

TEST_F(Streaming, WithASourceCountThatIsNoMultipleOfFourEverySourceStreams) {
    StartStreamed("mono.ogg");
    // Six is one group of four and two left over. If the sources were shared out by a division
    // that drops the remainder, the last two would have no worker and their plays would never
    // reach AL_PLAYING.
    Audio_SetChannelCount(6);
    ASSERT_EQ(Audio_SourceCount(), 6);
    std::vector<int32_t> voices;
    for (int i = 0; i < 6; ++i) voices.push_back(PlayAndWait(1));
    // With no free source the play answers -1 and leaves the six looping voices alone.
    EXPECT_EQ(Audio_PlaySimpleSound(0, 1.0, 1), -1) << "six sources, all busy";
    EXPECT_FALSE(Silent(StepWithWorkers()));
    for (int32_t voice : voices) EXPECT_TRUE(Audio_IsPlaying(voice));
    Audio_StopAll(true);
    // The stop takes effect through the workers and the ticks, so the voices are polled until none
    // of them plays.
    EXPECT_TRUE(WaitFor([&] {
        SoundTick();
        return std::none_of(voices.begin(), voices.end(), [](int32_t id) { return Audio_IsPlaying(id); });
    }));
    EXPECT_EQ(Count(normal.text, "OpenAL error"), 0u) << normal.text;
}

TEST_F(Streaming, AStreamThatCannotBeDecodedEndsAndItsMessageReachesTheConsole) {
    ByteList garbage(4096, 0x5A);
    Start(PackSounds({Sound("noise", kSoundKindStreamedFromMemory)}, {garbage}));
    // The play still gives a voice id for bytes that are no Ogg stream. The failure shows later,
    // when the voice is freed by a tick and the decoder's line stands in the console once.
    const int32_t voice = Audio_PlaySimpleSound(0, 1.0, 0);
    EXPECT_GT(voice, kAudioFirstVoiceId);
    EXPECT_TRUE(WaitFor([&] {
        SoundTick();
        return !Audio_IsPlaying(voice);
    }));
    EXPECT_EQ(Count(normal.text, "ov_open_callbacks error"), 1u) << normal.text;
}

}  // namespace
