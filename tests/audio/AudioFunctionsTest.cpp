// The audio built-ins: their rows in order, and their results through the table.
#include "AudioTestSupport.h"

#include "audio/AudioFunctions.h"
#include "code/ErrorState.h"
#include "core/TaggedValue.h"
#include "support/BuiltinCallByName.h"
#include "support/RegisteredRows.h"
#include "AudioEventMaps.h"
#include "audio/CdAudio.h"
#include "audio/MciDevice.h"
#include "audio/internal/MediaCommandDevice.h"
#include "core/GameFiles.h"
#include "support/TempFolder.h"

namespace {

// Calls audio built-ins by name, as game code would, and checks both the table they are registered
// in and what they answer or print. The fixture registers the family into an emptied table for
// every test; each test then starts the engine if it needs one, goes through Call, and reads the
// result, the engine's state or the captured console text. The array is the expected table: each
// row pairs a name with its argument count, and the order matters as well. A built-in added, moved
// or given another count must be changed here too.
constexpr RegisteredRow kAudioRows[] = {
    {"audio_system", 0},
    {"audio_play_sound", 3},
    {"audio_stop_sound", 1},
    {"audio_pause_sound", 1},
    {"audio_resume_sound", 1},
    {"audio_pause_all", 0},
    {"audio_resume_all", 0},
    {"audio_stop_all", 0},
    {"audio_is_playing", 1},
    {"audio_is_paused", 1},
    {"audio_exists", 1},
    {"audio_get_type", 1},
    {"audio_get_name", 1},
    {"audio_channel_num", 1},
    {"audio_sound_gain", 3},
    {"audio_sound_pitch", 2},
    {"audio_sound_get_gain", 1},
    {"audio_sound_get_pitch", 1},
    {"audio_sound_length", 1},
    {"audio_sound_set_track_position", 2},
    {"audio_sound_get_track_position", 1},
    {"audio_emitter_create", 0},
    {"audio_emitter_free", 1},
    {"audio_emitter_exists", 1},
    {"audio_emitter_position", 4},
    {"audio_emitter_velocity", 4},
    {"audio_emitter_gain", 2},
    {"audio_emitter_pitch", 2},
    {"audio_emitter_falloff", 4},
    {"audio_emitter_get_gain", 1},
    {"audio_emitter_get_pitch", 1},
    {"audio_emitter_get_x", 1},
    {"audio_emitter_get_y", 1},
    {"audio_emitter_get_z", 1},
    {"audio_emitter_get_vx", 1},
    {"audio_emitter_get_vy", 1},
    {"audio_emitter_get_vz", 1},
    {"audio_play_sound_on", 4},
    {"audio_play_sound_at", 9},
    {"audio_falloff_set_model", 1},
    {"audio_listener_position", 3},
    {"audio_listener_velocity", 3},
    {"audio_listener_orientation", 6},
    {"audio_listener_set_position", 4},
    {"audio_listener_set_velocity", 4},
    {"audio_listener_set_orientation", 7},
    {"audio_listener_get_data", 1},
    {"audio_master_gain", 1},
    {"audio_set_master_gain", 2},
    {"audio_get_master_gain", 1},
    {"audio_get_listener_count", 0},
    {"audio_get_listener_info", 1},
    {"audio_get_listener_mask", 0},
    {"audio_set_listener_mask", 1},
    {"audio_sound_get_listener_mask", 1},
    {"audio_sound_set_listener_mask", 2},
    {"audio_emitter_get_listener_mask", 1},
    {"audio_emitter_set_listener_mask", 2},
    {"audio_group_load", 1},
    {"audio_group_unload", 1},
    {"audio_group_is_loaded", 1},
    {"audio_group_load_progress", 1},
    {"audio_group_name", 1},
    {"audio_group_stop_all", 1},
    {"audio_group_set_gain", 3},
    {"audio_create_buffer_sound", 6},
    {"audio_free_buffer_sound", 1},
    {"audio_create_play_queue", 3},
    {"audio_free_play_queue", 1},
    {"audio_queue_sound", 4},
    {"audio_get_recorder_count", 0},
    {"audio_get_recorder_info", 1},
    {"audio_start_recording", 1},
    {"audio_stop_recording", 1},
    {"audio_create_sync_group", 1},
    {"audio_destroy_sync_group", 1},
    {"audio_play_in_sync_group", 2},
    {"audio_start_sync_group", 1},
    {"audio_stop_sync_group", 1},
    {"audio_pause_sync_group", 1},
    {"audio_resume_sync_group", 1},
    {"audio_sync_group_is_playing", 1},
    {"audio_sync_group_get_track_pos", 1},
    {"audio_sync_group_debug", 1},
    {"audio_create_stream", 1},
    {"audio_destroy_stream", 1},
    {"audio_debug", 1},
    {"audio_play_music", 2},
    {"audio_stop_music", 0},
    {"audio_pause_music", 0},
    {"audio_resume_music", 0},
    {"audio_music_gain", 2},
    {"audio_music_is_playing", 0},
    {"sound_play", 1},
    {"sound_loop", 1},
    {"sound_stop", 1},
    {"sound_stop_all", 0},
    {"sound_isplaying", 1},
    {"sound_volume", 2},
    {"sound_fade", 3},
    {"sound_global_volume", 1},
    {"sound_pan", 2},
    {"sound_background_tempo", 1},
    {"sound_set_search_directory", 1},
    {"sound_effect_set", 2},
    {"sound_effect_chorus", 8},
    {"sound_effect_compressor", 7},
    {"sound_effect_echo", 6},
    {"sound_effect_flanger", 8},
    {"sound_effect_gargle", 3},
    {"sound_effect_equalizer", 4},
    {"sound_effect_reverb", 5},
    {"sound_3d_set_sound_position", 4},
    {"sound_3d_set_sound_velocity", 4},
    {"sound_3d_set_sound_distance", 3},
    {"sound_3d_set_sound_cone", 7},
    {"cd_init", 0},
    {"cd_present", 0},
    {"cd_number", 0},
    {"cd_playing", 0},
    {"cd_paused", 0},
    {"cd_track", 0},
    {"cd_length", 0},
    {"cd_track_length", 1},
    {"cd_position", 0},
    {"cd_track_position", 0},
    {"cd_play", 2},
    {"cd_stop", 0},
    {"cd_pause", 0},
    {"cd_resume", 0},
    {"cd_set_position", 1},
    {"cd_set_track_position", 1},
    {"cd_open_door", 0},
    {"cd_close_door", 0},
    {"MCI_command", 1},
};
// Catches a row lost or doubled while editing the list at compile time, before the order test
// runs.
static_assert(std::size(kAudioRows) == 135);

// The result of one call: a real, or the text of a string result.
struct CallResult {
    double real = 0.0;
    std::string text;
};

// Runs one built-in and copies its answer into plain C++ values. A result of another kind than
// string or real leaves both members at their defaults, so it looks the same as a real 0.
CallResult Call(const char* name, std::initializer_list<CallArg> arguments) {
    // Starting from a real 0 means that a built-in which leaves its result alone also reads as 0.
    CTaggedValue result = TaggedValue_Real(0.0);
    CallBuiltinByName(name, arguments, result);
    CallResult out;
    if (result.Kind() == KIND_STRING && result.str != nullptr) out.text = result.str;
    if (result.Kind() == KIND_REAL) out.real = result.real;
    // Released only after the text has been copied into out, which therefore stays valid for the
    // caller.
    TaggedValue_Release(&result);
    return out;
}

class AudioFunctions : public AudioEngineTest {
protected:
    void SetUp() override {
        AudioEngineTest::SetUp();
        // Rows left by an earlier registration would shift the order that the row test compares,
        // so the table is emptied before the family is entered.
        Code_Function_FreeTable();
        RegisterAudioFunctions();
    }
    void TearDown() override {
        // The table goes first and the engine after it, the reverse of SetUp.
        Code_Function_FreeTable();
        AudioEngineTest::TearDown();
    }
};

TEST_F(AudioFunctions, TheFamilyRegistersItsRowsInOrder) { ExpectRegisteredRows(kAudioRows); }

TEST_F(AudioFunctions, TheGamesCallsWorkThroughTheTable) {
    Start();
    EXPECT_EQ(Call("audio_system", {}).real, 1.0);
    const double voice = Call("audio_play_sound", {0, 10, 0}).real;
    // The first voice of a freshly set up engine has this exact id, so no other sound may be
    // played before it in this test.
    EXPECT_EQ(voice, 400001.0);
    EXPECT_EQ(Call("audio_is_playing", {voice}).real, 1.0);
    Call("audio_sound_gain", {0, 0.5, 0});
    // The gain was set on sound 0, not on the voice, and a time of 0 makes it readable at once.
    EXPECT_EQ(Call("audio_sound_get_gain", {0}).real, 0.5);
    Call("audio_sound_pitch", {voice, 1000});
    // A pitch of 1000 is cut to the upper bound, 256.
    EXPECT_EQ(Call("audio_sound_get_pitch", {voice}).real, 256.0);
    Call("audio_channel_num", {32});
    EXPECT_EQ(Audio_SourceCount(), 32);
    const double next = Call("audio_play_sound", {0, 10, 1}).real;
    Call("audio_stop_sound", {next});
    // The stopped voice is checked after an engine step, so the test does not demand that it is
    // gone as soon as the stop call returns.
    Step();
    EXPECT_EQ(Call("audio_is_playing", {next}).real, 0.0);
    EXPECT_EQ(Call("audio_exists", {0}).real, 1.0);
    EXPECT_STREQ(Call("audio_get_name", {0}).text.c_str(), "tone");
    EXPECT_NEAR(Call("audio_sound_length", {0.4}).real, 0.5, 0.001) << "ids round to nearest";
}

TEST_F(AudioFunctions, APlayWithAStringPriorityIsAnIllegalArgumentType) {
    Start();
    CapturingConsole errors{g_ErrorConsole};
    const CallResult result = Call("audio_play_sound", {0, "loud", 0});
    EXPECT_EQ(result.real, -1.0);
    // Both consoles are searched together, so the test does not depend on which of them receives
    // the message.
    EXPECT_NE((normal.text + errors.text).find("Illegal argument type"), std::string::npos);
    // The refused call must not have started a voice before its arguments were checked.
    EXPECT_TRUE(Audio_Voices().empty());
}

TEST_F(AudioFunctions, CheckedRowsRefuseOtherArguments) {
    Start();
    CapturingConsole errors{g_ErrorConsole};
    // The row takes one argument and gets two. Refused calls do not share one answer: this one
    // gives 0, while the buffer sound below gives -1.
    EXPECT_EQ(Call("audio_free_play_queue", {200000, 1}).real, 0.0);
    EXPECT_NE((normal.text + errors.text).find("Illegal argument count"), std::string::npos);
    EXPECT_EQ(Call("audio_create_buffer_sound", {0, "u8", 44100, 0, 0, 0}).real, -1.0);
    EXPECT_NE((normal.text + errors.text).find("Illegal argument type"), std::string::npos);
    // A number where the file name belongs gives 0, unlike the -1 that a missing file gives in the
    // stream test.
    EXPECT_EQ(Call("audio_create_stream", {5}).real, 0.0);
    EXPECT_EQ(Call("audio_play_in_sync_group", {3, 0}).real, -1.0) << "no such group";
}

TEST_F(AudioFunctions, ListenerAndEmitterRows) {
    Start();
    const double info = Call("audio_get_listener_info", {0}).real;
    EXPECT_EQ(MapText(static_cast<int32_t>(info), "name"), "default");
    // The info map was made for the caller, who has to destroy it; otherwise it would stay behind
    // after the test.
    DsMap_DestroyIndex(static_cast<int32_t>(info));
    // No sound 12 was set up, yet the answer is mask 1, not an error value.
    EXPECT_EQ(Call("audio_sound_get_listener_mask", {12}).real, 1.0);
    EXPECT_EQ(Call("audio_get_listener_count", {}).real, 1.0);
    const double emitter = Call("audio_emitter_create", {}).real;
    Call("audio_emitter_position", {emitter, 1, 2, 3});
    EXPECT_EQ(Call("audio_emitter_get_y", {emitter}).real, 2.0);
    EXPECT_EQ(Call("audio_emitter_get_vz", {emitter}).real, 0.0);
    EXPECT_GT(Call("audio_play_sound_on", {emitter, 0, 0, 1}).real, 400000.0);
    Call("audio_master_gain", {0.5});
    EXPECT_EQ(Call("audio_get_master_gain", {0}).real, 0.5);
}

TEST_F(AudioFunctions, SyncGroupsKeepTheirSounds) {
    Start(PackSounds({Sound("tone"), Sound("music", kSoundKindStreamedFromMemory)}, {ReadSoundFixture("stereo.ogg")}));
    const double group = Call("audio_create_sync_group", {1}).real;
    EXPECT_EQ(Call("audio_play_in_sync_group", {group, 0}).real, -1.0) << "a decoded sound";
    EXPECT_NE(normal.text.find("Error: cannot play uncompressed sounds in a sync group\n"), std::string::npos);
    // A group takes 32 sounds. The 33rd call also answers 0, so only the console message, expected
    // once, shows that its sound was left out.
    for (int i = 0; i < 33; ++i) EXPECT_EQ(Call("audio_play_in_sync_group", {group, 1}).real, 0.0);
    EXPECT_EQ(Count(normal.text, "Too many sounds added to sync group, not adding this one.\n"), 1u);
    EXPECT_EQ(Call("audio_sync_group_is_playing", {group}).real, 0.0);
    Call("audio_start_sync_group", {group});
    EXPECT_EQ(Call("audio_sync_group_is_playing", {group}).real, 1.0);
    Call("audio_stop_sync_group", {group});
    EXPECT_EQ(Call("audio_sync_group_is_playing", {group}).real, 0.0);
    Call("audio_destroy_sync_group", {group});
    EXPECT_EQ(Call("audio_sync_group_get_track_pos", {group}).real, -1.0);
    // The answer equals the destroyed group's id, so an id kept by a game after destroying its
    // group may later name a different one.
    EXPECT_EQ(Call("audio_create_sync_group", {0}).real, group) << "the slot is reused";
}

TEST_F(AudioFunctions, StreamsComeFromFiles) {
    Start();
    TempFolder folder{"audio-streams"};
    folder.Write("theme.ogg", ReadSoundFixture("stereo.ogg"));
    // Both game folders point at the temporary one, so the names below are found there and nothing
    // outside it is read.
    GameFiles_SetFolders(folder.Path().c_str(), folder.Path().c_str());
    EXPECT_EQ(Call("audio_create_stream", {"missing.ogg"}).real, -1.0);
    EXPECT_NE(normal.text.find("audio_create_stream : could not file file 'missing.ogg'\n"), std::string::npos);
    const double stream = Call("audio_create_stream", {"theme.ogg"}).real;
    EXPECT_EQ(stream, 300000.0);
    EXPECT_EQ(Call("audio_get_type", {stream}).real, 1.0);
    // 5 is no stream id: the first stream got 300000. The same -1 comes back below when a stream
    // is destroyed a second time.
    EXPECT_EQ(Call("audio_destroy_stream", {5}).real, -1.0);
    EXPECT_NE(normal.text.find("audio_destroy_stream : Invalid stream id: 5\n"), std::string::npos);
    EXPECT_EQ(Call("audio_destroy_stream", {stream}).real, 1.0);
    EXPECT_EQ(Call("audio_destroy_stream", {stream}).real, -1.0);
    // Runs before the temporary folder goes out of scope, so later tests do not look for files in
    // a folder that belonged to this one.
    GameFiles_Reset();
}

TEST_F(AudioFunctions, DeprecatedMusicAndLegacySounds) {
    Start();
    EXPECT_EQ(Call("audio_music_is_playing", {}).real, 0.0);
    EXPECT_NE(normal.text.find("audio_music_is_playing :: deprecated function\n"), std::string::npos);
    Call("audio_play_music", {0, 1});
    EXPECT_NE(normal.text.find("audio_play_music :: deprecated function\n"), std::string::npos);
    CapturingConsole errors{g_ErrorConsole};
    Call("sound_play", {0});
    // The counts in this test are running totals over both consoles: 0 after sound_play, 1 after
    // the 3D row, 2 once the engine is switched off. A call added in between may shift the later
    // ones.
    EXPECT_EQ(Count(normal.text + errors.text, "Sound does not exist."), 0u) << "the engine is in use";
    Call("sound_3d_set_sound_cone", {0, 0, 0, 0, 0, 0, 0});
    EXPECT_EQ(Count(normal.text + errors.text, "Sound does not exist."), 1u) << "the 3D rows test no switch";
    // With the switch off, sound_volume reports the missing sound, which sound_play did not do
    // while it was on.
    Audio_SetEngineSwitch(false);
    Call("sound_volume", {3, 0.5});
    EXPECT_EQ(Count(normal.text + errors.text, "Sound does not exist."), 2u);
    EXPECT_EQ(Call("sound_isplaying", {3}).real, 0.0);
    // Turned on again because the switch was changed by hand and later tests expect the engine in
    // use.
    Audio_SetEngineSwitch(true);
}

TEST_F(AudioFunctions, CdRowsGiveNoMediaValuesWithoutADevice) {
    // Without a sender there is no device at all, a different case from the next test, where a
    // device answers but holds no disc.
    Mci_SetSender(nullptr);
    EXPECT_EQ(Call("cd_present", {}).real, 0.0);
    EXPECT_EQ(Call("cd_number", {}).real, 0.0);
    EXPECT_EQ(Call("cd_track_length", {1}).real, 0.0);
    Call("cd_play", {1, 5});
    EXPECT_EQ(Call("MCI_command", {"status cdaudio mode"}).text, "");
    // Exactly one message is allowed, so the cd_ calls above must not print one that contains this
    // name.
    EXPECT_EQ(Count(normal.text, "MCI_command"), 1u);
    // Puts the usual sender back; the next test asserts that a device is present and would stop at
    // once without it.
    Mci_SetSender(&MediaDevice_Send);
}

TEST_F(AudioFunctions, CdRowsGiveNoMediaValuesOnTheWiredDeviceWhichHasNoDisc) {
    // Stops the test early if no sender is installed, because many of the values below would be
    // the same without a device and would prove nothing.
    ASSERT_TRUE(Mci_HasDevice());
    EXPECT_EQ(Call("cd_present", {}).real, 0.0);
    EXPECT_EQ(Call("cd_number", {}).real, 0.0);
    EXPECT_EQ(Call("cd_track_length", {1}).real, 0.0);
    Call("cd_play", {1, 5});
    EXPECT_EQ(Call("cd_playing", {}).real, 0.0);
    // The device answers this question with the text false, whereas the mode question below gets
    // an empty text. The empty text alone therefore does not tell whether a device is there; the
    // missing console message does.
    EXPECT_EQ(Call("MCI_command", {"status cdaudio media present"}).text, "false");
    EXPECT_EQ(Call("MCI_command", {"status cdaudio mode"}).text, "");
    EXPECT_EQ(Count(normal.text, "MCI_command"), 0u) << "the device answers; nothing to say";
}

}  // namespace
