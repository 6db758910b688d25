// Gain, pitch, fades, length and track position.
#include "AudioTestSupport.h"

#include "audio/internal/AudioEmitters.h"
#include "audio/internal/AudioGain.h"

namespace {

// Sets gain, pitch and track position on sounds and on voices, and compares the engine's getters
// with what the OpenAL source holds. A source's gain is the product of voice, sound and emitter
// gain, whereas a pitch set on a voice replaces the other factors. Changes with a time of 0 apply
// at once; timed ones advance by one step per Step, with the step count taken from the room speed.
class GainAndPitch : public AudioEngineTest {
protected:
    ALfloat SourceValue(int32_t voiceId, ALenum what) {
        const AudioVoice* voice = Audio_FindVoice(voiceId);
        ALfloat value = -1.0f;
        if (voice != nullptr) alGetSourcef(Audio_VoiceSource(*voice), what, &value);
        return value;
    }
};

TEST_F(GainAndPitch, FadeStepsFollowTheRoomSpeed) {
    struct Row {
        int32_t speed, timeMs, steps;
    };
    // The counts fit a frame time cut to whole milliseconds: at speed 60 it is 1000 / 60 = 16 ms,
    // and 1000 / 16 gives 62 steps, not 60. At 30 it is 33 ms, giving 30 steps. A fade has at
    // least one step, and at speed 2000 a frame counts as 1 ms, so 5 ms take 5 steps.
    const Row rows[] = {{60, 1000, 62}, {30, 1000, 30}, {60, 10, 1}, {60, 0, 1}, {2000, 5, 5}, {0, 1000, 1}};
    for (const Row& row : rows) {
        roomSpeed = row.speed;
        EXPECT_EQ(Audio_FadeSteps(row.timeMs), row.steps) << row.speed << " " << row.timeMs;
    }
    Audio_SetRoomSpeedSource(nullptr);
    EXPECT_EQ(Audio_FadeSteps(1000), 30) << "speed 30 without a room";
}

TEST_F(GainAndPitch, ASoundFadeAt60TakesSixtyTwoFramesAndStaysWithin0And1) {
    Start();
    const int32_t voice = Audio_PlaySimpleSound(0, 1.0, 1);
    Audio_SetGain(0, 0.0f, 1000);
    // One step short of the end, about 1/62 of the gain is left.
    for (int frame = 1; frame <= 61; ++frame) Step();
    EXPECT_GT(Audio_GetGain(0), 0.0f);
    Step();
    // 62 steps of -1/62 in single precision land within rounding of 0.
    EXPECT_NEAR(Audio_GetGain(0), 0.0f, 1e-5);
    EXPECT_NEAR(SourceValue(voice, AL_GAIN), 0.0f, 1e-5) << "the voice took the product in the same tick";
    Audio_SetGain(0, 2.0f, 500);
    // 500 ms are 500 / 16 = 31 steps, so 40 frames run past the end of the fade.
    for (int frame = 0; frame < 40; ++frame) Step();
    EXPECT_FLOAT_EQ(Audio_GetGain(0), 1.0f) << "a fade stops rising at 1";
}

TEST_F(GainAndPitch, AGainSetAtOnceIsNotClampedAndSilencesInTheSameFrame) {
    Start();
    const int32_t voice = Audio_PlaySimpleSound(0, 1.0, 1);
    EXPECT_FALSE(Silent(Step()));
    Audio_SetGain(0, 0.0f, 0);
    // Render mixes without advancing the fades. The first block may still ramp down from the old
    // gain, so only the second has to be fully silent.
    EXPECT_TRUE(FadesToSilence(Render())) << "no tick needed";
    EXPECT_TRUE(Silent(Render()));
    Audio_SetGain(0, 2.0f, 0);
    EXPECT_FLOAT_EQ(Audio_GetGain(0), 2.0f);
    EXPECT_FLOAT_EQ(SourceValue(voice, AL_GAIN), 2.0f);
    EXPECT_EQ(Count(normal.text, "OpenAL error"), 0u) << normal.text;
}

TEST_F(GainAndPitch, AVoiceHasItsOwnGainTimesTheSoundGain) {
    Start(PackSounds({Sound("half", 103, 0, 0.5f)}, {ReadSoundFixture("stereo.ogg")}));
    const int32_t voice = Audio_PlaySimpleSound(0, 1.0, 1);
    EXPECT_FLOAT_EQ(SourceValue(voice, AL_GAIN), 0.5f);
    Audio_SetGain(voice, 0.5f, 0);
    EXPECT_FLOAT_EQ(Audio_GetGain(voice), 0.5f);
    // Voice 0.5 x sound 0.5.
    EXPECT_FLOAT_EQ(SourceValue(voice, AL_GAIN), 0.25f);
    EXPECT_FLOAT_EQ(Audio_GetGain(0), 0.5f) << "the sound keeps its own gain";
    Audio_SetGain(voice, 1.0f, 1000);
    for (int frame = 0; frame < 62; ++frame) Step();
    EXPECT_NEAR(Audio_GetGain(voice), 1.0f, 1e-5);
    // The voice gain is back at 1, which leaves the sound's 0.5.
    EXPECT_NEAR(SourceValue(voice, AL_GAIN), 0.5f, 1e-5);
}

TEST_F(GainAndPitch, AFadeStartedDuringAnotherReplacesIt) {
    Start();
    Audio_SetGain(0, 0.0f, 1000);
    for (int frame = 0; frame < 31; ++frame) Step();
    const float middle = Audio_GetGain(0);
    // The new fade starts from the gain reached so far, not from where the old one began. Halfway,
    // at about 0.5, the first of its 100 / 16 = 6 steps gives about 0.5 + 0.5 / 6 = 0.583.
    Audio_SetGain(0, 1.0f, 100);  // 6 frames at 60
    Step();
    EXPECT_NEAR(Audio_GetGain(0), middle + (1.0f - middle) / 6.0f, 1e-6);
}

TEST_F(GainAndPitch, PitchIsClampedAndAVoicePitchLastsForThatVoice) {
    Start();
    struct Row {
        float asked, kept;
    };
    // Pitch is kept within 0.0039 and 256; zero and negative values end at the lower bound.
    for (const Row& row : {Row{0.0f, 0.0039f}, Row{1000.0f, 256.0f}, Row{-5.0f, 0.0039f}, Row{1.5f, 1.5f}}) {
        Audio_SetPitch(0, row.asked);
        EXPECT_FLOAT_EQ(Audio_GetPitch(0), row.kept) << row.asked;
    }
    const int32_t voice = Audio_PlaySimpleSound(0, 1.0, 1);
    EXPECT_FLOAT_EQ(SourceValue(voice, AL_PITCH), 1.5f) << "a new voice starts at the sound's pitch";
    Audio_SetPitch(voice, 2.0f);
    EXPECT_FLOAT_EQ(Audio_GetPitch(voice), 2.0f);
    // The voice's 2.0 replaces the sound's 1.5; a product would have been 3.0.
    EXPECT_FLOAT_EQ(SourceValue(voice, AL_PITCH), 2.0f);
    EXPECT_FLOAT_EQ(Audio_GetPitch(0), 1.5f);
    EXPECT_FLOAT_EQ(Audio_GetPitch(voice + 99), 1.0f) << "an unknown voice";
}

// A voice on an emitter takes the emitter's factor at once, with no frame
// between: a gain set now and a sound's new pitch.
TEST_F(GainAndPitch, GainAndPitchSetOnASoundIncludeTheEmitterAtOnce) {
    Start();
    const int32_t emitter = AudioEmitter_Create();
    AudioEmitter_SetGain(emitter, 0.25f);
    AudioEmitter_SetPitch(emitter, 2.0f);
    const int32_t voice = Audio_PlaySound(emitter, 0, 1, 1.0);
    ASSERT_GE(voice, kAudioFirstVoiceId);
    Step();
    EXPECT_FLOAT_EQ(SourceValue(voice, AL_GAIN), 0.25f);
    EXPECT_FLOAT_EQ(SourceValue(voice, AL_PITCH), 2.0f);
    Audio_SetGain(0, 0.8f, 0);
    EXPECT_FLOAT_EQ(SourceValue(voice, AL_GAIN), 0.2f) << "voice 1 x sound 0.8 x emitter 0.25";
    Audio_SetGain(voice, 0.5f, 0);
    EXPECT_FLOAT_EQ(SourceValue(voice, AL_GAIN), 0.1f) << "voice 0.5 x sound 0.8 x emitter 0.25";
    Audio_SetPitch(0, 1.5f);
    EXPECT_FLOAT_EQ(SourceValue(voice, AL_PITCH), 3.0f) << "sound 1.5 x emitter 2";
    Audio_SetPitch(voice, 0.5f);
    // Neither the sound's 1.5 nor the emitter's 2 is multiplied in.
    EXPECT_FLOAT_EQ(SourceValue(voice, AL_PITCH), 0.5f) << "a voice's own pitch stands alone";
}

TEST_F(GainAndPitch, TheLengthOfA16BitStereoBufferOf441000BytesIs2Point5) {
    Start();
    AudioSound* sound = Audio_FindSound(0);
    ASSERT_NE(sound, nullptr);
    // The sound's own buffer is deleted before alGenBuffers overwrites its name, which would
    // otherwise leak it.
    AudioSound_DeleteBuffer(*sound);
    std::vector<uint8_t> silence(441000, 0);
    alGenBuffers(1, &sound->alBuffer);
    alBufferData(sound->alBuffer, AL_FORMAT_STEREO16, silence.data(), static_cast<ALsizei>(silence.size()), 44100);
    // A length of -1 makes Audio_SoundLength work it out from the new buffer: 441000 bytes / 4
    // bytes per stereo frame = 110250 frames, and 110250 / 44100 = 2.5 s.
    sound->length = -1.0f;
    EXPECT_FLOAT_EQ(Audio_SoundLength(0), 2.5f);
    EXPECT_FLOAT_EQ(Audio_SoundLength(1), -1.0f);
}

TEST_F(GainAndPitch, ATrackPositionAtOrAfterTheLengthIsIgnored) {
    Start();
    const float length = Audio_SoundLength(0);
    ASSERT_NEAR(length, 0.5f, 0.001);
    struct Row {
        float asked, kept;
    };
    // The rows build on each other: the length itself and 3.0 are refused and leave the 0.25 of
    // the first row, while -1 is raised to 0.
    for (const Row& row : {Row{0.25f, 0.25f}, Row{length, 0.25f}, Row{3.0f, 0.25f}, Row{-1.0f, 0.0f}}) {
        Audio_SetTrackPosition(0, row.asked);
        EXPECT_FLOAT_EQ(Audio_GetTrackPos(0), row.kept) << row.asked;
    }
    Audio_SetTrackPosition(0, 0.25f);
    const int32_t voice = Audio_PlaySimpleSound(0, 1.0, 0);
    EXPECT_NEAR(Audio_GetTrackPos(voice), 0.25f, 0.01) << "a new voice starts at the sound's offset";
    Audio_SetTrackPosition(voice, 0.1f);
    EXPECT_NEAR(Audio_GetTrackPos(voice), 0.1f, 0.01);
    // A queue handle is refused with a log line.
    Audio_SetTrackPosition(kAudioPlayQueueBase, 0.1f);
    EXPECT_EQ(Count(normal.text, "Error: audio_sound_set_track_position not supported on sound queues.\n"), 1u);
}

}  // namespace
