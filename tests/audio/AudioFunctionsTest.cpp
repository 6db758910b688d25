// The audio built-ins: their rows in order, and their results through the table.
#include "AudioTestSupport.h"

#include "audio/AudioFunctions.h"
#include "code/ErrorState.h"
#include "core/TaggedValue.h"
#include "support/BuiltinCallByName.h"
#include "support/RegisteredRows.h"

namespace {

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
};

// The result of one call: a real, or the text of a string result.
struct CallResult {
    double real = 0.0;
    std::string text;
};

CallResult Call(const char* name, std::initializer_list<CallArg> arguments) {
    CTaggedValue result = TaggedValue_Real(0.0);
    CallBuiltinByName(name, arguments, result);
    CallResult out;
    if (result.Kind() == KIND_STRING && result.str != nullptr) out.text = result.str;
    if (result.Kind() == KIND_REAL) out.real = result.real;
    TaggedValue_Release(&result);
    return out;
}

class AudioFunctions : public AudioEngineTest {
protected:
    void SetUp() override {
        AudioEngineTest::SetUp();
        Code_Function_FreeTable();
        RegisterAudioFunctions();
    }
    void TearDown() override {
        Code_Function_FreeTable();
        AudioEngineTest::TearDown();
    }
};

TEST_F(AudioFunctions, TheFamilyRegistersItsRowsInOrder) { ExpectRegisteredRows(kAudioRows); }

TEST_F(AudioFunctions, TheGamesCallsWorkThroughTheTable) {
    Start();
    EXPECT_EQ(Call("audio_system", {}).real, 1.0);
    const double voice = Call("audio_play_sound", {0, 10, 0}).real;
    EXPECT_EQ(voice, 400001.0);
    EXPECT_EQ(Call("audio_is_playing", {voice}).real, 1.0);
    Call("audio_sound_gain", {0, 0.5, 0});
    EXPECT_EQ(Call("audio_sound_get_gain", {0}).real, 0.5);
    Call("audio_sound_pitch", {voice, 1000});
    EXPECT_EQ(Call("audio_sound_get_pitch", {voice}).real, 256.0);
    Call("audio_channel_num", {32});
    EXPECT_EQ(Audio_SourceCount(), 32);
    const double next = Call("audio_play_sound", {0, 10, 1}).real;
    Call("audio_stop_sound", {next});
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
    EXPECT_NE((normal.text + errors.text).find("Illegal argument type"), std::string::npos);
    EXPECT_TRUE(Audio_Voices().empty());
}

}  // namespace
