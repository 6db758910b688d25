// Emitters, sounds played at a point, the falloff model, the listener and the
// listener masks, over the loopback device.
#include "AudioEventMaps.h"
#include "AudioTestSupport.h"

#include "audio/internal/AudioEmitters.h"
#include "audio/internal/AudioGain.h"
#include "audio/internal/AudioListener.h"

namespace {

// Plays sounds on emitters and at fixed points, then reads the result back from OpenAL itself,
// through the source behind each voice, as well as from the engine's getters. Settings reach a
// source in two ways, which the cases tell apart: a moved emitter waits for the next Step, while
// an emitter's pitch arrives at once. Later cases cover the reuse of freed emitters, the falloff
// model, the listener's maps and the order in which listener masks apply.
class Emitters : public AudioEngineTest {
protected:
    void TearDown() override {
        RequestList_FreeAll();
        AudioEngineTest::TearDown();
    }
    // A voice that is not found reads as -1, a value no case expects, so a lost voice shows up as
    // a failed comparison.
    static float SourceFloat(int32_t voiceId, ALenum parameter) {
        float value = -1.0f;
        if (const AudioVoice* voice = Audio_FindVoice(voiceId)) alGetSourcef(Audio_VoiceSource(*voice), parameter, &value);
        return value;
    }
    static std::array<float, 3> SourcePosition(int32_t voiceId) {
        std::array<float, 3> position{-1.0f, -1.0f, -1.0f};
        if (const AudioVoice* voice = Audio_FindVoice(voiceId)) {
            alGetSource3f(Audio_VoiceSource(*voice), AL_POSITION, &position[0], &position[1], &position[2]);
        }
        return position;
    }
};

TEST_F(Emitters, ASoundOnAMovingEmitterFollowsItFromTheNextFrame) {
    Start();
    const int32_t emitter = AudioEmitter_Create();
    ASSERT_EQ(emitter, 0);
    AudioEmitter_SetPosition(emitter, 10.0f, 20.0f, 0.0f);
    const int32_t voice = Audio_PlaySound(emitter, 0, 1, 1.0);
    ASSERT_GT(voice, kAudioFirstVoiceId);
    EXPECT_EQ(SourcePosition(voice), (std::array<float, 3>{10.0f, 20.0f, 0.0f}));
    AudioEmitter_SetPosition(emitter, 30.0f, 40.0f, 5.0f);
    EXPECT_EQ(SourcePosition(voice), (std::array<float, 3>{10.0f, 20.0f, 0.0f})) << "not before the tick";
    Step();
    EXPECT_EQ(SourcePosition(voice), (std::array<float, 3>{30.0f, 40.0f, 5.0f}));
}

TEST_F(Emitters, GainAndPitchCombineWithTheSounds) {
    Start();
    const int32_t emitter = AudioEmitter_Create();
    Audio_SetPitch(0, 1.5f);
    const int32_t voice = Audio_PlaySound(emitter, 0, 1, 1.0);
    AudioEmitter_SetPitch(emitter, 2.0f);
    // Sound pitch 1.5 x emitter pitch 2.0, read without a Step in between.
    EXPECT_FLOAT_EQ(SourceFloat(voice, AL_PITCH), 3.0f);
    AudioEmitter_SetGain(emitter, -1.0f);
    EXPECT_EQ(AudioEmitter_GetGain(emitter), 1.0f) << "a negative gain changes nothing";
    AudioEmitter_SetGain(emitter, 0.0f);
    Step();
    EXPECT_EQ(SourceFloat(voice, AL_GAIN), 0.0f);
    EXPECT_TRUE(Silent(Step()));
}

TEST_F(Emitters, AFreedEmitterIsReusedWithItsSettings) {
    Start();
    const int32_t first = AudioEmitter_Create();
    AudioEmitter_SetFalloff(first, 5.0f, 50.0f, 2.0f);
    AudioEmitter_SetGain(first, 0.25f);
    const int32_t voice = Audio_PlaySound(first, 0, 1, 1.0);
    // Freeing soft-stops the voices on the emitter but keeps its slot and its settings. The next
    // create hands the same index back with gain 0.25 and reference distance 5 still set, so code
    // that creates an emitter cannot count on default values.
    AudioEmitter_Free(first);
    EXPECT_FALSE(AudioEmitter_Exists(first));
    EXPECT_TRUE(Audio_FindVoice(voice)->IsStopping()) << "its voices are soft-stopped";
    EXPECT_EQ(Audio_PlaySound(first, 0, 0, 1.0), -1);
    EXPECT_NE(normal.text.find("Attempting to play sound on inactive emitter 0"), std::string::npos);
    EXPECT_EQ(AudioEmitter_Create(), first);
    EXPECT_EQ(AudioEmitter_GetGain(first), 0.25f);
    EXPECT_EQ(AudioEmitter_Get(first)->referenceDistance, 5.0f);
    // Slot 0 is in use again by now, so a second create takes a new index.
    EXPECT_EQ(AudioEmitter_Create(), 1);
}

TEST_F(Emitters, ASoundAtAPointGetsItsFalloff) {
    Start();
    // After the position come the reference distance 7, the maximum distance 70 and the rolloff
    // factor 0.5.
    const int32_t voice = Audio_PlaySoundAt(0, 1.0f, 2.0f, 3.0f, 7.0f, 70.0f, 0.5f, 0, 1.0);
    ASSERT_GT(voice, kAudioFirstVoiceId);
    EXPECT_EQ(SourcePosition(voice), (std::array<float, 3>{1.0f, 2.0f, 3.0f}));
    EXPECT_EQ(SourceFloat(voice, AL_REFERENCE_DISTANCE), 7.0f);
    EXPECT_EQ(SourceFloat(voice, AL_MAX_DISTANCE), 70.0f);
    EXPECT_EQ(SourceFloat(voice, AL_ROLLOFF_FACTOR), 0.5f);
    // A missing sound gives 0 here, unlike the -1 that Audio_PlaySound returns for an inactive
    // emitter.
    EXPECT_EQ(Audio_PlaySoundAt(9, 0, 0, 0, 1, 1, 1, 0, 1.0), 0) << "a missing sound";
}

TEST_F(Emitters, FalloffModelsAndTheMasterGain) {
    Start();
    Audio_SetFalloffModel(3);
    EXPECT_EQ(alGetInteger(AL_DISTANCE_MODEL), AL_LINEAR_DISTANCE);
    // An unknown model is logged and the linear model set before stays in force.
    Audio_SetFalloffModel(7);
    EXPECT_NE(normal.text.find("Attempting to set audio falloff to unknown model\n"), std::string::npos);
    EXPECT_EQ(alGetInteger(AL_DISTANCE_MODEL), AL_LINEAR_DISTANCE);
    // A negative master gain is stored as 0 and reaches the OpenAL listener at once.
    Audio_SetMasterGain(0, -0.5f);
    EXPECT_EQ(Audio_GetMasterGain(0), 0.0);
    float gain = -1.0f;
    alGetListenerf(AL_GAIN, &gain);
    EXPECT_EQ(gain, 0.0f);
    EXPECT_EQ(Audio_GetMasterGain(1), 0.0);
}

TEST_F(Emitters, TheListenerAndItsMaps) {
    Start();
    AudioListener_SetPosition(0, 1.0f, 2.0f, 3.0f);
    // Only listener 0 exists: this write must not disturb the values read back below, and asking
    // for listener 1 gives -1 instead of a map.
    AudioListener_SetPosition(1, 9.0f, 9.0f, 9.0f);
    // The look-at vector comes first, then the up vector, as OpenAL orders them.
    const float orientation[6] = {0.0f, 0.0f, -1.0f, 0.0f, 1.0f, 0.0f};
    AudioListener_SetOrientation(0, orientation);
    EXPECT_EQ(AudioListener_GetData(1), -1);
    const int32_t data = AudioListener_GetData(0);
    EXPECT_EQ(MapNumber(data, "x"), 1.0);
    EXPECT_EQ(MapNumber(data, "z"), 3.0);
    EXPECT_EQ(MapNumber(data, "lookat_z"), -1.0);
    EXPECT_EQ(MapNumber(data, "up_y"), 1.0);
    const int32_t info = AudioListener_GetInfo(0);
    EXPECT_EQ(MapText(info, "name"), "default");
    EXPECT_EQ(MapNumber(info, "mask"), 1.0);
    EXPECT_EQ(MapNumber(info, "index"), 0.0);
    EXPECT_EQ(AudioListener_GetInfo(1), -1);
    // Each call that succeeds makes a new map, which the caller has to destroy.
    DsMap_DestroyIndex(data);
    DsMap_DestroyIndex(info);
}

TEST_F(Emitters, ListenerMasks) {
    Start();
    EXPECT_EQ(Audio_GetVoiceListenerMask(5), 1u) << "below 400000";
    Audio_SetDefaultListenerMask(6);
    const int32_t plain = Audio_PlaySimpleSound(0, 1.0, 0);
    EXPECT_EQ(Audio_GetVoiceListenerMask(plain), 6u);
    const int32_t emitter = AudioEmitter_Create();
    // The most specific mask wins: the emitter's 3 replaces the default 6 for voices played on it,
    // and a mask set on the voice itself, 9 below, replaces both.
    AudioEmitter_SetListenerMask(emitter, 3);
    const int32_t onEmitter = Audio_PlaySound(emitter, 0, 0, 1.0);
    EXPECT_EQ(Audio_GetVoiceListenerMask(onEmitter), 3u);
    Audio_SetVoiceListenerMask(onEmitter, 9);
    EXPECT_EQ(Audio_GetVoiceListenerMask(onEmitter), 9u);
    // An unknown emitter reads as mask 1, not as the default of 6 set above.
    EXPECT_EQ(AudioEmitter_GetListenerMask(42), 1u);
}

TEST_F(Emitters, NothingWithTheEngineSwitchClear) {
    // The engine is not started here; each call has to return its neutral value, -1, false or a
    // pitch of 1.
    Audio_SetEngineSwitch(false);
    EXPECT_EQ(AudioEmitter_Create(), -1);
    EXPECT_FALSE(AudioEmitter_Exists(0));
    EXPECT_EQ(AudioEmitter_GetPitch(0), 1.0f);
    EXPECT_EQ(Audio_PlaySound(0, 0, 0, 1.0), -1);
    EXPECT_EQ(AudioListener_GetData(0), -1);
}

}  // namespace
