// The sound hardware opened on a worker thread while the window is made: the
// sound system's start takes it and sounds play on it; what failed there is
// reported by the start, once, as an open made by the start itself is; a start
// that never reaches the sound system closes what was opened. At the sound
// system's end the hardware is closed on a worker: the next start waits for it.
#include "AudioTestSupport.h"

#include <AL/alut.h>

#include <chrono>
#include <thread>

namespace {

int s_opened = 0;
std::thread::id s_openedOn;

ALCdevice* OpenLoopbackNoting() {
    ++s_opened;
    s_openedOn = std::this_thread::get_id();
    return OpenLoopbackDevice();
}

ALCdevice* OpenNoDeviceNoting() {
    ++s_opened;
    s_openedOn = std::this_thread::get_id();
    return nullptr;
}

class HardwareOpenedAhead : public AudioEngineTest {
protected:
    void SetUp() override {
        AudioEngineTest::SetUp();
        s_opened = 0;
        s_openedOn = {};
    }
};

TEST_F(HardwareOpenedAhead, TheStartTakesTheDeviceOpenedOnTheWorkerAndSoundsPlayOnIt) {
    SoundHardware_SetDeviceOpener(&OpenLoopbackNoting, kLoopbackAttributes);
    SoundHardware_OpenAhead();
    Start();
    EXPECT_EQ(s_opened, 1) << "the start opened a device of its own";
    EXPECT_NE(s_openedOn, std::this_thread::get_id()) << "the device was opened on the main thread";
    ASSERT_NE(SoundHardware_Device(), nullptr);
    EXPECT_FALSE(Audio_IsOff());
    EXPECT_GE(Audio_PlaySimpleSound(0, 1.0, 1), 0);
    EXPECT_FALSE(Silent(Step())) << "the sound does not play on the device opened ahead";
    EXPECT_EQ(Count(normal.text, "ALUT Error"), 0u) << normal.text;
    EXPECT_EQ(Count(normal.text, "OpenAL error"), 0u) << normal.text;
}

TEST_F(HardwareOpenedAhead, AFailedOpenIsReportedOnceByTheStartAndAudioIsOff) {
    SoundHardware_SetDeviceOpener(&OpenNoDeviceNoting, nullptr);
    SoundHardware_OpenAhead();
    // The worker logs nothing: the failure is the start's to report, in its place among the start's lines.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(Count(normal.text, "ALUT Error"), 0u) << normal.text;
    Start();
    EXPECT_EQ(s_opened, 1);
    EXPECT_EQ(Count(normal.text, std::string("ALUT Error : ") + alutGetErrorString(ALUT_ERROR_OPEN_DEVICE) + "\n"), 1u)
        << normal.text;
    EXPECT_TRUE(Audio_IsOff());
    EXPECT_EQ(SoundHardware_Device(), nullptr);
    EXPECT_EQ(Audio_PlaySimpleSound(0, 1.0, 0), -1);
}

TEST_F(HardwareOpenedAhead, AStartEndedBeforeTheSoundSystemClosesWhatWasOpened) {
    SoundHardware_SetDeviceOpener(&OpenLoopbackNoting, kLoopbackAttributes);
    SoundHardware_OpenAhead();
    EXPECT_TRUE(Sound_Quit());
    EXPECT_EQ(s_opened, 1);
    Start();
    EXPECT_EQ(s_opened, 2) << "the next start took hardware left from the ended one";
    EXPECT_EQ(s_openedOn, std::this_thread::get_id());
    EXPECT_NE(SoundHardware_Device(), nullptr);
}

TEST_F(HardwareOpenedAhead, TheNextStartWaitsUntilTheEndedSystemsHardwareIsClosed) {
    SoundHardware_SetDeviceOpener(&OpenLoopbackNoting, kLoopbackAttributes);
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        SoundHardware_OpenAhead();
        Start();
        ASSERT_NE(SoundHardware_Device(), nullptr);
        EXPECT_TRUE(Sound_Quit());
        EXPECT_EQ(SoundHardware_Device(), nullptr);
        EXPECT_EQ(alcGetCurrentContext(), nullptr) << "the ended system's context is still current";
    }
    // At once, without waiting: a start while ALUT was still started would fail.
    Start();
    EXPECT_EQ(s_opened, 4);
    EXPECT_FALSE(Audio_IsOff());
    EXPECT_EQ(Count(normal.text, "ALUT Error"), 0u) << normal.text;
    EXPECT_GE(Audio_PlaySimpleSound(0, 1.0, 1), 0);
    EXPECT_FALSE(Silent(Step()));
    EXPECT_TRUE(Sound_Quit());
    SoundHardware_WaitForClose();
}

TEST_F(HardwareOpenedAhead, NothingIsOpenedAheadWithAudioOff) {
    SoundHardware_SetDeviceOpener(&OpenLoopbackNoting, kLoopbackAttributes);
    Audio_SetOff(true);
    SoundHardware_OpenAhead();
    Start();
    EXPECT_EQ(s_opened, 0);
    EXPECT_EQ(SoundHardware_Device(), nullptr);
}

}  // namespace
