// Voices: ids, allocation and stealing, soft and immediate stops, the channel
// count, and what a played sound sounds like through the loopback device.
#include "AudioTestSupport.h"

namespace {

// Plays sounds through the audio engine and checks which voice each play gets, what the queries
// say of it and what the rendered output contains. Start loads a pack, plays hand out voice ids,
// Render produces output without a tick, and Step also lets the engine finish stops and free ended
// voices. Stop, pause and the queries take either a sound index, meaning that sound's voices, or a
// voice id from 400001 up. A play that fails answers 0 when the sound does not exist and -1 when
// it gets no voice.
class Voices : public AudioEngineTest {};

// Reads the gain back from the OpenAL source itself. A source gain cannot be negative, so -1 means
// the id has no voice, which stays distinct from a silenced voice at 0.
ALfloat SourceGain(int32_t voiceId) {
    const AudioVoice* voice = Audio_FindVoice(voiceId);
    ALfloat gain = -1.0f;
    if (voice != nullptr) alGetSourcef(Audio_VoiceSource(*voice), AL_GAIN, &gain);
    return gain;
}

TEST_F(Voices, IdsStartAt400001AndAreNeverReused) {
    Start();
    EXPECT_EQ(Audio_PlaySimpleSound(0, 1.0, 0), 400001);
    Audio_StopAll(true);
    EXPECT_EQ(Audio_PlaySimpleSound(0, 1.0, 0), 400002) << "the freed voice is reused with a new id";
    EXPECT_EQ(Audio_Voices().size(), 1u);
    // The single voice entry now carries 400002, so a caller still holding the old id cannot reach
    // the sound that took its place.
    EXPECT_EQ(Audio_FindVoice(400001), nullptr);
}

TEST_F(Voices, AMissingSoundAnswers0AndSaysSo) {
    Start(PackSounds({std::nullopt, Sound("tone", 103, 0)}, {ReadSoundFixture("mono.ogg")}));
    EXPECT_EQ(Audio_PlaySimpleSound(0, 1.0, 0), 0) << "a hole at index 0";
    EXPECT_EQ(Audio_PlaySimpleSound(77, 1.0, 0), 0);
    EXPECT_EQ(Count(normal.text, "Error: no sound exists for soundid 0\n"), 1u);
    EXPECT_EQ(Count(normal.text, "Error: no sound exists for soundid 77\n"), 1u);
    EXPECT_EQ(Audio_PlaySimpleSound(1, 1.0, 0), 400001) << "ids are spent only on plays that get a voice";
}

// A play may steal only from a voice of strictly lower priority, and among equal candidates the
// first in the list loses its source.
TEST_F(Voices, WithEverySourceBusyOnlyAHigherPriorityStealsTheFirstLowest) {
    Start();
    std::vector<int32_t> ids;
    for (int32_t i = 0; i < kAudioDefaultSourceCount; ++i) ids.push_back(Audio_PlaySimpleSound(0, 1.0, 1));
    ASSERT_EQ(Audio_SourceCount(), kAudioDefaultSourceCount);
    ASSERT_TRUE(std::all_of(ids.begin(), ids.end(), [](int32_t id) { return id > kAudioFirstVoiceId; }));
    EXPECT_EQ(Audio_PlaySimpleSound(0, 1.0, 1), -1) << "equal priority steals nothing";
    // 2.0 beats the 1.0 held by every voice. All of them tie as lowest, so source 0 is taken.
    const int32_t high = Audio_PlaySimpleSound(0, 2.0, 1);
    ASSERT_GT(high, kAudioFirstVoiceId);
    EXPECT_EQ(Audio_FindVoice(high)->sourceIndex, 0);
    EXPECT_FALSE(Audio_IsPlaying(ids[0]));
    Audio_FindVoice(ids[5])->priority = 0.5f;  // a lower one further down the list
    Audio_FindVoice(ids[9])->priority = 0.5f;
    // The lowest priority is now 0.5, on sources 5 and 9, and a request at 0.5 does not exceed it.
    EXPECT_EQ(Audio_PlaySimpleSound(0, 0.5, 1), -1) << "equal priority steals nothing";
    const int32_t stealer = Audio_PlaySimpleSound(0, 1.0, 1);
    ASSERT_GT(stealer, kAudioFirstVoiceId);
    EXPECT_EQ(Audio_FindVoice(stealer)->sourceIndex, 5) << "the first voice of the lowest priority";
    EXPECT_FALSE(Audio_IsPlaying(ids[5]));
    EXPECT_TRUE(Audio_IsPlaying(ids[9]));
    const int32_t next = Audio_PlaySimpleSound(0, 1.0, 1);
    ASSERT_GT(next, kAudioFirstVoiceId);
    EXPECT_EQ(Audio_FindVoice(next)->sourceIndex, 9);
    // Source 0 holds 2.0 and the others 1.0, so a request at 1.0 finds nothing lower.
    EXPECT_EQ(Audio_PlaySimpleSound(0, 1.0, 1), -1) << "every voice is at 1.0 again";
}

// A soft stop sets the gain to 0 at once but leaves the voice active until a tick runs its
// countdown out.
TEST_F(Voices, ASoftStopIsSilentAtOnceAndEndsAtTheNextTick) {
    Start();
    const int32_t voice = Audio_PlaySimpleSound(0, 1.0, 1);
    Step();
    Audio_StopSound(voice);
    EXPECT_FLOAT_EQ(SourceGain(voice), 0.0f);
    EXPECT_TRUE(Audio_IsPlaying(voice)) << "still playing until the stop completes";
    EXPECT_FLOAT_EQ(Audio_FindVoice(voice)->priority, kAudioSoftStopPriority);
    // The first render may still carry the ramp down from the old gain, so it is checked for a
    // fade and only the next one for full silence.
    EXPECT_TRUE(FadesToSilence(Render()));
    EXPECT_TRUE(Silent(Render())) << "silent without a tick";
    Audio_StopSound(voice);  // a second soft stop changes nothing
    // The countdown is neither restarted nor shortened by the repeated stop.
    EXPECT_EQ(Audio_FindVoice(voice)->stopCountdown, 1);
    Step();
    EXPECT_FALSE(Audio_IsPlaying(voice));
    // The entry can still be found by its id after it ends, because no later play has taken it
    // over.
    EXPECT_FALSE(Audio_FindVoice(voice)->active);
}

TEST_F(Voices, ASoftStoppedVoiceIsTheFirstToBeStolen) {
    Start();
    Audio_SetChannelCount(2);
    const int32_t first = Audio_PlaySimpleSound(0, 1.0, 1);
    const int32_t second = Audio_PlaySimpleSound(0, 1.0, 1);
    // No tick follows, so the voice still occupies its source. The next play gets in by stealing,
    // even at priority 0.0, because the soft stop lowered this voice's priority below that.
    Audio_StopSound(second);
    const int32_t third = Audio_PlaySimpleSound(0, 0.0, 1);
    ASSERT_GT(third, kAudioFirstVoiceId);
    EXPECT_EQ(Audio_FindVoice(third)->sourceIndex, 1);
    EXPECT_TRUE(Audio_IsPlaying(first));
}

TEST_F(Voices, StoppingASoundStopsItsVoicesAndAVoiceIdOnlyThatVoice) {
    Start(PackSounds({Sound("a", 103, 0), Sound("b", 103, 0)}, {ReadSoundFixture("stereo.ogg")}));
    const int32_t a1 = Audio_PlaySimpleSound(0, 1.0, 1);
    const int32_t a2 = Audio_PlaySimpleSound(0, 1.0, 1);
    const int32_t b1 = Audio_PlaySimpleSound(1, 1.0, 1);
    const int32_t b2 = Audio_PlaySimpleSound(1, 1.0, 1);
    // 0 is a sound index and stops both a1 and a2, while b1 is a voice id and leaves b2 of the
    // same sound running.
    Audio_StopSound(0);
    Audio_StopSound(b1);
    Step();
    struct Row {
        int32_t id;
        bool playing;
    };
    for (const Row& row : {Row{a1, false}, Row{a2, false}, Row{b1, false}, Row{b2, true}}) {
        EXPECT_EQ(Audio_IsPlaying(row.id), row.playing) << row.id;
    }
    // Asked with a sound index, the query answers whether a voice of that sound still plays; b2
    // alone keeps sound 1 playing.
    EXPECT_FALSE(Audio_IsPlaying(0));
    EXPECT_TRUE(Audio_IsPlaying(1));
}

TEST_F(Voices, TheChannelCountIsAtLeastTwoAndAtMostWhatTheDeviceGives) {
    Start();
    Audio_SetChannelCount(1);
    EXPECT_EQ(Audio_SourceCount(), 2);
    // The message gives the count after it was raised to the minimum, not the 1 that was asked
    // for.
    EXPECT_EQ(Count(normal.text, "Audio setting channel count to 2\n"), 1u);
    Audio_SetChannelCount(2);
    EXPECT_EQ(Count(normal.text, "Audio setting channel count to"), 1u) << "an unchanged count does nothing";
    Audio_SetChannelCount(1000000);
    ALCint mono = 0, stereo = 0;
    alcGetIntegerv(SoundHardware_Device(), ALC_MONO_SOURCES, 1, &mono);
    alcGetIntegerv(SoundHardware_Device(), ALC_STEREO_SOURCES, 1, &stereo);
    // The upper limit is the sum of the mono and stereo sources the device reports.
    EXPECT_EQ(Audio_SourceCount(), mono + stereo);
    EXPECT_EQ(Count(normal.text, "OpenAL error"), 0u) << normal.text;
    EXPECT_EQ(Count(normal.text, "Error creating audio sources"), 0u);
}

TEST_F(Voices, ALowerChannelCountStopsEveryVoiceAndDropsTheVoicesPastIt) {
    Start();
    for (int i = 0; i < 5; ++i) Audio_PlaySimpleSound(0, 1.0, 1);
    Audio_SetChannelCount(3);
    EXPECT_EQ(Audio_Voices().size(), 3u);
    EXPECT_FALSE(Audio_IsPlaying(0));
    // The three remaining entries were freed by the change, so they serve these plays without the
    // list growing.
    for (int i = 0; i < 3; ++i) EXPECT_GT(Audio_PlaySimpleSound(0, 1.0, 1), 0);
    EXPECT_EQ(Audio_PlaySimpleSound(0, 1.0, 1), -1) << "three sources, all busy";
    EXPECT_EQ(Audio_Voices().size(), 3u);
}

TEST_F(Voices, APlayedSoundIsHeardAndFreesItsVoiceAfterItsLength) {
    Start();
    EXPECT_TRUE(Silent(Step()));
    const int32_t voice = Audio_PlaySimpleSound(0, 1.0, 0);
    EXPECT_FALSE(Silent(Step()));
    // 0.5 s at 60 frames a second: 30 frames.
    int frames = 1;
    // The bound of 100 makes a voice that is never freed fail the test instead of hanging it. The
    // Step above already counted as frame 1.
    while (Audio_IsPlaying(voice) && frames < 100) {
        Step();
        ++frames;
    }
    // 0.5 s times 60 is 30 frames; one more is allowed for the tick that notices the end.
    EXPECT_GE(frames, 30);
    EXPECT_LE(frames, 31);
    EXPECT_TRUE(Silent(Step()));
    EXPECT_EQ(Audio_PlaySimpleSound(0, 1.0, 0), voice + 1);
    EXPECT_EQ(Audio_Voices().size(), 1u) << "the finished voice was taken again";
}

TEST_F(Voices, PauseAndResumeKeepTheVoice) {
    Start();
    const int32_t voice = Audio_PlaySimpleSound(0, 1.0, 1);
    // Pausing by sound index reaches the voice playing that sound.
    Audio_Pause(0);
    EXPECT_TRUE(Audio_IsPaused(voice));
    EXPECT_TRUE(Audio_IsPlaying(voice)) << "a paused voice counts as playing";
    EXPECT_TRUE(FadesToSilence(Step()));
    EXPECT_TRUE(Silent(Step()));
    Audio_ResumeAll();
    EXPECT_FALSE(Audio_IsPaused(voice));
    EXPECT_FALSE(Silent(Step()));
}

TEST_F(Voices, QueriesOfSoundsAndVoices) {
    Start(PackSounds({Sound("tone"), std::nullopt}, {ReadSoundFixture("mono.ogg")}));
    EXPECT_TRUE(Audio_Exists(0));
    EXPECT_FALSE(Audio_Exists(1));
    // 400001 is the id the next play will give, but it does not exist until that play has
    // happened.
    EXPECT_FALSE(Audio_Exists(400001));
    const int32_t voice = Audio_PlaySimpleSound(0, 1.0, 1);
    EXPECT_TRUE(Audio_Exists(voice));
    EXPECT_STREQ(Audio_GetName(voice), "tone");
    EXPECT_STREQ(Audio_GetName(0), "tone");
    EXPECT_STREQ(Audio_GetName(1), "<undefined>");
    EXPECT_EQ(Audio_GetType(0), 0);
    EXPECT_EQ(Audio_GetType(1), -1);
}

}  // namespace

namespace {

// Covers a sound that exists but whose audio group has not been loaded: the play answers -1, not
// the 0 of a missing sound, and spends no id, so the next play still gets 400001.
class GroupVoices : public AudioEngineTest {};

TEST_F(GroupVoices, ASoundOfAGroupNotLoadedIsRefused) {
    Start(PackSounds({Sound("click", 103, 0, 1.0f, 0), Sound("music", 103, 1, 1.0f, 1)},
                     {ReadSoundFixture("mono.ogg"), ReadSoundFixture("stereo.ogg")},
                     std::vector<packer::OptionalText>{"audiogroup_default", "music"}));
    EXPECT_EQ(Audio_PlaySimpleSound(1, 1.0, 0), -1);
    EXPECT_EQ(Count(normal.text, "music: Audio Group 1 is not loaded\n"), 1u) << normal.text;
    EXPECT_FALSE(Audio_FindSound(1)->HasBuffer()) << "only group 0 is prepared at start-up";
    EXPECT_EQ(Audio_PlaySimpleSound(0, 1.0, 0), 400001) << "group 0 is always loaded";
}

}  // namespace
