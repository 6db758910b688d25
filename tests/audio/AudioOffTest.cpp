// Audio off: with "-noaudio" nothing is started, without a device the start
// is logged and everything answers as refused; the legacy switch refuses too.
#include "AudioTestSupport.h"

#include "audio/internal/AudioEmitters.h"
#include "audio/internal/AudioGain.h"
#include "audio/internal/AudioSyncGroups.h"

#include <AL/alut.h>

namespace {

// Checks what the audio calls answer when nothing may play, and what the log says about it. Each
// test sets the off flag, the engine switch or the device opener before Start, then compares the
// answers with one shared list of refusals. The fixture's set-up turns the engine on, so a test
// has to undo that part itself. Tests that go through a table repeat the reset and set-up for each
// row, because this state is process-wide. The last two tests cover an engine that plays and a
// tick without any start.
class AudioOff : public AudioEngineTest {
protected:
    void ExpectRefused() {
        // Sound 0 is in the container that Start reads, so the refusal comes from the state of the
        // audio and not from an unknown index.
        EXPECT_EQ(Audio_PlaySimpleSound(0, 1.0, 0), -1);
        EXPECT_FALSE(Audio_IsPlaying(0));
        EXPECT_FALSE(Audio_Exists(0));
        EXPECT_EQ(Audio_GetType(0), -1);
        EXPECT_STREQ(Audio_GetName(0), "<undefined>");
        EXPECT_FLOAT_EQ(Audio_GetGain(0), 0.0f);
        EXPECT_FLOAT_EQ(Audio_GetPitch(0), 1.0f);
        EXPECT_FLOAT_EQ(Audio_SoundLength(0), -1.0f);
        Audio_SetChannelCount(8);
        EXPECT_TRUE(Audio_Voices().empty());
        Step();  // the tick does nothing
    }
};

TEST_F(AudioOff, NoAudioStartsNothing) {
    // A lambda passed as a plain function pointer cannot capture, so the counter is static; it is
    // set to 0 again because it survives a repeated run of the test.
    static int opened = 0;
    opened = 0;
    SoundHardware_SetDeviceOpener([]() -> ALCdevice* { ++opened; return OpenLoopbackDevice(); },
                                  kLoopbackAttributes);
    Audio_SetOff(true);
    Start();
    EXPECT_EQ(opened, 0) << "no library call";
    EXPECT_EQ(SoundHardware_Device(), nullptr);
    // The record itself exists, as the sound chunks are read even with audio off.
    EXPECT_FALSE(Audio_FindSound(0)->HasBuffer()) << "nothing decoded";
    EXPECT_FALSE(Audio_EngineSwitch()) << "start-up clears the engine switch";
    ExpectRefused();
    EXPECT_EQ(normal.text.find("ALUT Error"), std::string::npos);
}

TEST_F(AudioOff, NoDeviceOrNoContextIsLoggedAndAudioIsOff) {
    struct Row {
        const char* what;
        ALCdevice* (*open)();
        const ALCint* attributes;  // a loopback device makes no context without its format
        ALenum error;
    };
    // The first row fails at the device; the second opens one but, given no attributes, fails at
    // the context.
    const Row rows[] = {{"no device", &OpenNoDevice, nullptr, ALUT_ERROR_OPEN_DEVICE},
                        {"no context", &OpenLoopbackDevice, nullptr, ALUT_ERROR_CREATE_CONTEXT}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ResetAudio();
        SetUp();
        normal.text.clear();
        // Must follow SetUp, which installs the working loopback opener.
        SoundHardware_SetDeviceOpener(row.open, row.attributes);
        Start();
        EXPECT_EQ(Count(normal.text, std::string("ALUT Error : ") + alutGetErrorString(row.error) + "\n"), 1u)
            << normal.text;
        EXPECT_TRUE(Audio_IsOff());
        // In the second row a device was opened, and it must not remain after the failed context.
        EXPECT_EQ(SoundHardware_Device(), nullptr);
        ExpectRefused();
        EXPECT_TRUE(Sound_Quit());
    }
}

TEST_F(AudioOff, TheLegacySwitchRefusesTheEngine) {
    Audio_SetEngineSwitch(false);
    Start();
    // Off and a clear engine switch are separate states: here only the switch refuses.
    EXPECT_FALSE(Audio_IsOff());
    EXPECT_NE(SoundHardware_Device(), nullptr) << "the library starts for both paths";
    ExpectRefused();
}

// A game whose options never chose the engine, or a run with audio off, plays
// nothing; the first sound it asks for says so once, for every way of playing.
TEST_F(AudioOff, TheFirstRefusedSoundIsLoggedOnce) {
    struct Row {
        const char* what;
        bool off;
        const char* says;
    };
    const Row rows[] = {{"engine switch clear", false, "the game's options leave the audio engine off (options flag 0x4)"},
                        {"audio off", true, "while audio is off"}};
    using Play = int32_t (*)();
    // One entry for each way of playing, all with sound 0.
    const Play plays[] = {
        [] { return Audio_PlaySimpleSound(0, 1.0, 0); },
        [] { return Audio_PlaySound(0, 0, 0, 1.0); },
        [] { return Audio_PlaySoundAt(0, 0, 0, 0, 1, 100, 1, 0, 1.0); },
        [] { return Audio_PlayInSyncGroup(0, 0); },
    };
    for (const Row& row : rows) {
        // The refusal is logged once per start, so each of the 2 x 4 combinations needs a fresh
        // one; otherwise only the first way of playing would be seen to log.
        for (const Play play : plays) {
            SCOPED_TRACE(row.what);
            ResetAudio();
            SetUp();
            normal.text.clear();
            Audio_SetOff(row.off);
            // Clear in both rows, so the second row also shows that audio being off is the reason
            // named when both apply.
            Audio_SetEngineSwitch(false);
            Start();
            const std::string started = normal.text;
            EXPECT_EQ(started.find("no sound plays"), std::string::npos) << "start-up itself logs nothing of it";
            EXPECT_EQ(play(), -1);
            EXPECT_EQ(Count(normal.text, row.says), 1u) << normal.text;
            EXPECT_EQ(play(), -1);
            // A different way of playing must not log it again either.
            EXPECT_EQ(Audio_PlaySimpleSound(0, 1.0, 0), -1);
            EXPECT_EQ(Count(normal.text, "no sound plays"), 1u) << "only the first time: " << normal.text;
            EXPECT_TRUE(Sound_Quit());
        }
    }
}

TEST_F(AudioOff, AnEngineThatIsOnLogsNoRefusal) {
    Audio_SetEngineSwitch(true);
    Start();
    EXPECT_GT(Audio_PlaySimpleSound(0, 1.0, 0), 0);
    EXPECT_EQ(normal.text.find("no sound plays"), std::string::npos) << normal.text;
}

TEST_F(AudioOff, TheTickRunsBeforeTheSoundSystemStarts) {
    Audio_SetEngineSwitch(true);
    // No Start comes before this, so the tick meets neither sounds nor a device.
    SoundTick();
    EXPECT_TRUE(Audio_Voices().empty());
    EXPECT_EQ(normal.text, "");
}

}  // namespace
