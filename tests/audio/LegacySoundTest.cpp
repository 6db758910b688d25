// The legacy sound path on the loopback device: sounds added from files, the
// four sources of a sample taken in turn, fades, and music files with no media
// device.
#include "AudioTestSupport.h"

#include "audio/AudioFunctions.h"
#include "audio/internal/LegacyMusic.h"
#include "audio/LegacySounds.h"
#include "audio/MciDevice.h"
#include "audio/internal/MediaCommandDevice.h"
#include "audio/SoundChunks.h"
#include "audio/SoundResourceFunctions.h"
#include "code/BuiltinFunctions.h"
#include "code/RuntimeError.h"
#include "support/BuiltinCallByName.h"
#include "core/GameFiles.h"
#include "core/MemoryManager.h"

#include <filesystem>

#include <unistd.h>

namespace {

// Drives the legacy sound list with real files in a temporary folder and with sounds packed in a
// container, on a loopback device and at a fixed room speed of 30. Samples are watched through the
// index of their next source and their current volume, which moves only in SoundTick. Music goes
// another way, as text commands to a media device; LegacyMusicTest swaps in a recording one and
// compares the exact sequence. Some cases call the same operations through the built-in function
// table, which they fill and free themselves.
int32_t g_RoomSpeed = 30;
int32_t RoomSpeed() { return g_RoomSpeed; }

class LegacySoundTest : public AudioStateTest {
protected:
    void SetUp() override {
        AudioStateTest::SetUp();
        // One folder per process and case: the cases may run side by side.
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        folder = std::filesystem::path(::testing::TempDir()) /
                 ("legacy_sounds_" + std::to_string(::getpid()) + "_" + test->name());
        std::filesystem::create_directories(folder);
        WriteFile("tone.wav", ReadSoundFixture("tone.wav"));
        // Four header bytes are enough: the file only has to exist for LegacySound_Add to accept
        // it, since playing a .mid name opens the .mp3 of the same name.
        WriteFile("theme.mid", ByteList{'M', 'T', 'h', 'd'});
        GameFiles_SetFolders((folder.string() + "/").c_str(), (folder.string() + "/").c_str());
        // The opener has to be set before Sound_Prepare starts the sound system, so that it runs
        // on the loopback device.
        SoundHardware_SetDeviceOpener(&OpenLoopbackDevice, kLoopbackAttributes);
        g_RoomSpeed = 30;
        Audio_SetRoomSpeedSource(&RoomSpeed);
        Sound_Prepare();
    }
    void TearDown() override {
        // The base fixture tears down first, while the folder and the game's folder settings are
        // still in place.
        AudioStateTest::TearDown();
        GameFiles_Reset();
        std::filesystem::remove_all(folder);
    }
    void WriteFile(const std::string& name, const ByteList& bytes) {
        // The stream is a temporary, closed at the end of the statement, so the file is complete
        // when the method returns.
        std::ofstream(folder / name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                              static_cast<std::streamsize>(bytes.size()));
    }
    // The name arrives in a block that the caller owns; it is copied and freed here.
    static std::string Name(int32_t index) {
        char* name = LegacySound_Name(index);
        std::string copy = name;
        MemoryManager_FreeBlock(name);
        return copy;
    }
    std::filesystem::path folder;
};

TEST_F(LegacySoundTest, AddKeepsTheListEntryEvenWhenTheFileIsRefused) {
    EXPECT_EQ(LegacySound_Add("missing.wav", 0, false), -1);
    EXPECT_EQ(LegacySound_Add("to\"ne.wav", 0, false), -1);  // a quote would change the media command
    const int32_t tone = LegacySound_Add("tone.wav", 0, true);
    // The two refused files used up entries 0 and 1 although they returned -1.
    EXPECT_EQ(tone, 2);
    EXPECT_FALSE(LegacySound_Exists(0));
    EXPECT_TRUE(LegacySound_Exists(tone));
    EXPECT_EQ(Name(tone), "tone.wav");
    EXPECT_EQ(Name(7), "<undefined>");
    EXPECT_EQ(LegacySound_Find("tone.wav"), tone);
    EXPECT_EQ(LegacySound_Find("missing.wav"), -1);
    ASSERT_NE(LegacySound_Get(tone), nullptr);
    EXPECT_STREQ(LegacySound_Get(tone)->extension, ".wav");
    EXPECT_EQ(LegacySound_Get(tone)->preload, 1);
    EXPECT_TRUE(LegacySound_Delete(tone));
    EXPECT_FALSE(LegacySound_Delete(tone));
    EXPECT_FALSE(LegacySound_Exists(tone));
}

TEST_F(LegacySoundTest, FivePlaysTakeTheFourSourcesInTurn) {
    const int32_t tone = LegacySound_Add("tone.wav", 0, false);
    EXPECT_EQ(LegacySound_NextSource(tone), -1);  // not loaded until first use
    // The first play loads the sample and uses source 0, so the next is 1; the fourth play wraps
    // to 0, and the fifth takes source 0 again.
    const int32_t expected[] = {1, 2, 3, 0, 1};
    for (int32_t next : expected) {
        LegacySound_Play(tone, true);
        EXPECT_EQ(LegacySound_NextSource(tone), next);
    }
    EXPECT_TRUE(LegacySound_IsPlaying(tone));
    LegacySound_Stop(tone);
    EXPECT_FALSE(LegacySound_IsPlaying(tone));
    LegacySound_Play(tone, true);
    LegacySound_StopAll();
    EXPECT_FALSE(LegacySound_IsPlaying(tone));
}

TEST_F(LegacySoundTest, FadesStepOncePerTick) {
    const int32_t tone = LegacySound_Add("tone.wav", 0, true);
    SoundTick();
    LegacySound_SetVolume(tone, 0.0, 1000);  // 30 frames at room speed 30
    for (int32_t i = 0; i < 15; ++i) SoundTick();
    // Each tick takes off 1/30, so 15 of the 30 steps leave 1 - 15/30 = 0.5.
    EXPECT_NEAR(LegacySound_SampleVolume(tone), 0.5, 1e-4);
    for (int32_t i = 0; i < 15; ++i) SoundTick();
    EXPECT_NEAR(LegacySound_SampleVolume(tone), 0.0, 1e-6);
    LegacySound_SetVolume(tone, 0.5, 0);
    EXPECT_NEAR(LegacySound_SampleVolume(tone), 0.0, 1e-6);  // reached on the next tick
    SoundTick();
    EXPECT_NEAR(LegacySound_SampleVolume(tone), 0.5, 1e-6);
}

TEST_F(LegacySoundTest, MusicFilesLogTheirOpenErrorWithoutAMediaDevice) {
    Mci_SetSender(nullptr);
    const int32_t theme = LegacySound_Add("theme.mid", 1, false);
    ASSERT_GE(theme, 0);
    LegacySound_Play(theme, true);
    // The log names the .mp3 that was to be opened, not the .mid that was added.
    EXPECT_NE(normal.text.find("theme.mp3 - no media device is available"), std::string::npos) << normal.text;
    // The music counts as current even though its open failed, until it is stopped.
    EXPECT_STREQ(LegacySound_CurrentMusic(), "theme.mid");
    EXPECT_FALSE(LegacySound_IsPlaying(theme));
    LegacySound_Stop(theme);
    EXPECT_STREQ(LegacySound_CurrentMusic(), "");
    Mci_SetSender(&MediaDevice_Send);
}

// The result starts at -99, and a result that is not a real also reads as -99, so a call that sets
// nothing cannot pass for 0 or 1.
double CallReal(const char* name, std::initializer_list<CallArg> arguments) {
    CTaggedValue result = TaggedValue_Real(-99.0);
    CallBuiltinByName(name, arguments, result);
    const double value = result.Kind() == KIND_REAL ? result.real : -99.0;
    TaggedValue_Release(&result);
    return value;
}

TEST_F(LegacySoundTest, TheSoundRowsWorkOnTheLegacyList) {
    // The table is emptied first so that it holds only the rows registered here, and freed again
    // at the end for the cases that follow.
    Code_Function_FreeTable();
    RegisterAudioFunctions();
    Function_Sound_Register();
    CapturingConsole errors{g_ErrorConsole};
    const double tone = CallReal("sound_add", {"tone.wav", 0, 0});
    ASSERT_EQ(tone, 0.0);
    EXPECT_EQ(CallReal("sound_exists", {tone}), 1.0);
    EXPECT_EQ(CallReal("sound_get_kind", {tone}), 0.0);
    EXPECT_EQ(CallReal("sound_get_preload", {tone}), 0.0);
    CallReal("sound_loop", {tone});
    EXPECT_EQ(CallReal("sound_isplaying", {tone}), 1.0);
    CallReal("sound_volume", {tone, 0.25});
    // Without a time the new volume still waits for the next tick.
    SoundTick();
    EXPECT_NEAR(LegacySound_SampleVolume(0), 0.25, 1e-6);
    CallReal("sound_stop", {tone});
    EXPECT_EQ(CallReal("sound_isplaying", {tone}), 0.0);
    // The captured text accumulates, so this check has to come before the call on missing sound 5
    // below.
    EXPECT_EQ(errors.text.find("Sound does not exist."), std::string::npos) << errors.text;
    CallReal("sound_play", {5});
    EXPECT_NE(errors.text.find("Sound does not exist."), std::string::npos);
    // A failed replace returns 0 and leaves the sound in the list, as the successful delete after
    // it shows.
    EXPECT_EQ(CallReal("sound_replace", {tone, "missing.wav", 0, 0}), 0.0);
    EXPECT_EQ(CallReal("sound_delete", {tone}), 1.0);
    Code_Function_FreeTable();
}

TEST(LegacyMusicText, NamesAndCommands) {
    EXPECT_EQ(LegacyMusic_FileFor("theme.mid"), "theme.mp3");
    EXPECT_EQ(LegacyMusic_FileFor("song.mp3"), "song.mp3");
    EXPECT_EQ(LegacyMusic_OpenCommand("C:\\game\\song.mp3", 1), "open \"C:\\game\\song.mp3\" type mpegvideo alias MediaFile1");
    EXPECT_EQ(LegacyMusic_PlayCommand(3, true), "play MediaFile3 repeat");
    EXPECT_EQ(LegacyMusic_PlayCommand(3, false), "play MediaFile3");
    // Volumes are sent in thousandths and rounded: 499.6 becomes 500, where cutting off would give
    // 499.
    EXPECT_EQ(LegacyMusic_VolumeCommand(2, 0.4996), "setaudio MediaFile2 volume to 500");
}

// A media device standing in for the command interface: it records every
// command and answers the status query with the mode it holds.
struct FakeMediaDevice {
    std::vector<std::string> sent;
    std::string mode = "playing";
};
// DeviceAnswer has no context argument, so it finds the running test's device here.
FakeMediaDevice* g_Device = nullptr;

bool DeviceAnswer(const std::string& command, std::string* reply) {
    g_Device->sent.push_back(command);
    // Only queries starting with "status " get a reply; other commands succeed with the reply
    // untouched.
    if (command.rfind("status ", 0) == 0) *reply = g_Device->mode;
    return true;
}

class LegacyMusicTest : public LegacySoundTest {
protected:
    void SetUp() override {
        LegacySoundTest::SetUp();
        // DeviceAnswer follows this pointer without a check, so it is set before the sender goes
        // in.
        g_Device = &device;
        Mci_SetSender(&DeviceAnswer);
    }
    void TearDown() override {
        // The reverse order of SetUp: the sender is changed back before the pointer is cleared, so
        // nothing sent by the base TearDown can reach a null device.
        Mci_SetSender(&MediaDevice_Send);
        g_Device = nullptr;
        LegacySoundTest::TearDown();
    }
    FakeMediaDevice device;
};

TEST_F(LegacyMusicTest, AMidiNamePlaysItsMp3FromTheGameFolderAndStoppingFreesTheAlias) {
    const int32_t theme = LegacySound_Add("theme.mid", 1, false);
    ASSERT_GE(theme, 0);
    LegacySound_Play(theme, true);
    const std::string path = (folder / "theme.mp3").string();
    // The order matters as well as the texts: the alias exists only after the open, and the volume
    // goes out last, with 1.0 sent as 1000.
    const std::vector<std::string> opened = {
        "open \"" + path + "\" type mpegvideo alias MediaFile1", "set MediaFile1 time format milliseconds",
        "set MediaFile1 seek exactly on", "play MediaFile1 repeat", "setaudio MediaFile1 volume to 1000"};
    EXPECT_EQ(device.sent, opened);
    EXPECT_TRUE(LegacySound_IsPlaying(theme));
    // Clearing the record leaves only the commands of the stop to compare.
    device.sent.clear();
    LegacySound_Stop(theme);
    // The mode is asked first, and as the device answers "playing" the music is rewound and
    // stopped before its alias is closed.
    const std::vector<std::string> closed = {"status MediaFile1 mode", "seek MediaFile1 to start", "stop MediaFile1",
                                             "close MediaFile1"};
    EXPECT_EQ(device.sent, closed);
    EXPECT_EQ(LegacyMusic_Alias(), 0);
    EXPECT_STREQ(LegacySound_CurrentMusic(), "");
    device.sent.clear();
    LegacySound_Play(theme, false);
    ASSERT_GE(device.sent.size(), 4u);
    // Index 3 follows the open and the two set commands; without looping the text has no "repeat".
    EXPECT_EQ(device.sent[3], "play MediaFile1") << "the next music opens alias 1 again";
}

TEST_F(LegacyMusicTest, MusicThatEndedKeepsItsAliasAndANewFileTakesTheNext) {
    const int32_t theme = LegacySound_Add("theme.mid", 1, false);
    LegacySound_Play(theme, false);
    // Nothing closes the alias when music ends by itself, so alias 1 stays taken and the next play
    // opens alias 2.
    device.mode = "stopped";  // it played to its end
    EXPECT_FALSE(LegacySound_IsPlaying(theme));
    LegacySound_Play(theme, false);
    EXPECT_EQ(LegacyMusic_Alias(), 2);
}

TEST_F(LegacyMusicTest, AMusicFadeSetsTheDeviceVolumeEachTick) {
    const int32_t theme = LegacySound_Add("theme.mid", 1, false);
    LegacySound_Play(theme, true);
    device.sent.clear();
    LegacySound_SetVolume(theme, 0.0, 100);  // three frames at room speed 30
    // The volume goes 1 - 1/3, 1 - 2/3, 0, sent as 667, 333 and 0. The fourth tick shows that a
    // finished fade sends nothing more.
    for (int32_t i = 0; i < 4; ++i) SoundTick();
    const std::vector<std::string> fade = {"setaudio MediaFile1 volume to 667", "setaudio MediaFile1 volume to 333",
                                           "setaudio MediaFile1 volume to 0"};
    EXPECT_EQ(device.sent, fade);
}

TEST_F(LegacySoundTest, ContainerSoundsLoadOnTheLegacyPathAndPreloadAtPreparation) {
    packer::SoundRecord tone = Sound("tone", 0, 0, 0.5f, 1);
    tone.extension = ".wav";
    tone.fileName = "tone.wav";
    tone.pan = -0.25f;
    packer::SoundRecord later = Sound("later", 0, 0, 1.0f, 0);
    later.extension = ".wav";
    // The empty record keeps its place: the count is 3, index 1 does not exist and "later" stays
    // at index 2. Both sounds use the one packed wave.
    SoundContainer c = PackSounds({tone, std::nullopt, later}, {ReadSoundFixture("tone.wav")});
    const ContainerView view(c.bytes.data(), static_cast<uint32_t>(c.bytes.size()));
    ASSERT_TRUE(Sound_Init(view, *packer::FindChunk(c.bytes, kTagSOND)));
    ASSERT_TRUE(Wave_Init(view, *packer::FindChunk(c.bytes, kTagAUDO)));
    EXPECT_NE(normal.text.find("Sound_Init()\n"), std::string::npos);
    EXPECT_NE(normal.text.find("Wave_Init()\n"), std::string::npos);
    ASSERT_EQ(LegacySound_Count(), 3);
    EXPECT_FALSE(LegacySound_Exists(1));
    EXPECT_EQ(Name(0), "tone");
    const CSound* first = LegacySound_Get(0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->kind, 0);
    EXPECT_STREQ(first->extension, ".wav");
    EXPECT_STREQ(first->fileName, "tone.wav");
    EXPECT_DOUBLE_EQ(first->volume, 0.5);
    EXPECT_DOUBLE_EQ(first->pan, -0.25);
    EXPECT_EQ(first->preload, 1);
    EXPECT_EQ(LegacySound_Get(2)->preload, 0);
    EXPECT_NE(first->audioEntry, nullptr);

    EXPECT_EQ(LegacySound_NextSource(0), -1);
    // Only sounds marked for preload are loaded here. A next source of 0 means loaded and not yet
    // played, -1 means not loaded.
    EXPECT_TRUE(Sound_PrepareAll());
    EXPECT_EQ(LegacySound_NextSource(0), 0) << "preloaded into a slot from its container bytes";
    EXPECT_EQ(LegacySound_NextSource(2), -1) << "loaded on first use";
    // The container's volume of 0.5 reaches the sample on a tick.
    SoundTick();
    EXPECT_NEAR(LegacySound_SampleVolume(0), 0.5, 1e-6);
    LegacySound_Play(2, false);
    EXPECT_TRUE(LegacySound_IsPlaying(2));
}

TEST_F(LegacySoundTest, DiscardGivesUpTheSampleAndRestoreLoadsItAgain) {
    Code_Function_FreeTable();
    Function_Sound_Register();
    const int32_t tone = LegacySound_Add("tone.wav", 0, true);
    EXPECT_EQ(LegacySound_NextSource(tone), 0);
    CTaggedValue result = TaggedValue_Real(0);
    // Discarding drops the sample but keeps the list entry, so the sound still exists and can be
    // restored by its index.
    CallBuiltinByName("sound_discard", {tone}, result);
    EXPECT_EQ(LegacySound_NextSource(tone), -1);
    EXPECT_TRUE(LegacySound_Exists(tone));
    CallBuiltinByName("sound_restore", {tone}, result);
    EXPECT_EQ(LegacySound_NextSource(tone), 0);
    CallBuiltinByName("sound_discard", {tone + 4}, result);  // no such sound: nothing happens
    Code_Function_FreeTable();
}

}  // namespace

namespace {

TEST_F(LegacySoundTest, ReplacingByActionKeepsKindAndPreload) {
    const int32_t tone = LegacySound_Add("tone.wav", 3, false);
    ASSERT_GE(tone, 0);
    // The bytes are the same as in tone.wav, so only the file name can show that the sound was
    // replaced.
    WriteFile("other.wav", ReadSoundFixture("tone.wav"));
    // The index after the last entry names no sound, so the replace is refused even though the
    // file exists.
    EXPECT_FALSE(LegacySound_ReplaceKeepingKind(tone + 1, "other.wav"));
    ASSERT_TRUE(LegacySound_ReplaceKeepingKind(tone, "other.wav"));
    // The call takes no kind or preload, so the 3 and the false given to LegacySound_Add must
    // survive it.
    EXPECT_EQ(LegacySound_Get(tone)->kind, 3);
    EXPECT_EQ(LegacySound_Get(tone)->preload, 0);
    EXPECT_STREQ(LegacySound_Get(tone)->fileName, "other.wav");
}

}  // namespace
