// The sound rows of the resource built-ins, and sound names as constants.
#include "AudioTestSupport.h"

#include "audio/SoundResourceFunctions.h"
#include "code/Constants.h"
#include "core/TaggedValue.h"
#include "support/BuiltinCallByName.h"
#include "support/RegisteredRows.h"

namespace {

// Name and argument count of each built-in, in the order in which they are registered.
constexpr RegisteredRow kSoundRows[] = {
    {"sound_name", 1},     {"sound_exists", 1},  {"sound_get_name", 1}, {"sound_get_kind", 1}, {"sound_get_preload", 1},
    {"sound_discard", 1},  {"sound_restore", 1}, {"sound_add", 3},      {"sound_replace", 4},  {"sound_delete", 1},
};

class SoundRows : public AudioStateTest {
protected:
    void SetUp() override {
        AudioStateTest::SetUp();
        // The table is emptied first, so that it holds only the sound rows when their order is
        // compared.
        Code_Function_FreeTable();
        Function_Sound_Register();
        // Id 0 is the sound boom and id 1 is a hole. The container is a member because the records
        // point into its bytes, and it is read only after the assignment, when the bytes are in
        // their final place.
        sounds = PackSounds({Sound("boom"), std::nullopt}, {ByteList{1}});
        sounds.Read();
    }
    void TearDown() override {
        Code_Function_FreeTable();
        AudioStateTest::TearDown();
    }

    // The result's kind and value after a call that started from undefined.
    CTaggedValue Call(const char* name, std::initializer_list<CallArg> arguments) {
        // A built-in that sets no result leaves this value untouched, so the tests can tell no
        // answer from an answer of 0.
        CTaggedValue result = TaggedValue_Undefined();
        CallBuiltinByName(name, arguments, result);
        return result;
    }
    std::string Text(const char* name, std::initializer_list<CallArg> arguments) {
        CTaggedValue result = Call(name, arguments);
        // The text is copied before the value that holds it is released. A result that is no
        // string gives an empty text, which differs from the names expected below.
        std::string text = result.Kind() == KIND_STRING && result.str != nullptr ? result.str : "";
        TaggedValue_Release(&result);
        return text;
    }

    SoundContainer sounds;
    CapturingConsole errors{g_ErrorConsole};
};

TEST_F(SoundRows, TheTenRowsAreRegisteredInOrder) { ExpectRegisteredRows(kSoundRows); }

TEST_F(SoundRows, WithTheEngineTheEngineSoundsAnswer) {
    // The switch decides which of two sound lists the built-ins ask. With it on, the names and
    // holes come from the container read in SetUp.
    Audio_SetEngineSwitch(true);
    EXPECT_EQ(Call("sound_exists", {0}).real, 1.0);
    EXPECT_EQ(Call("sound_exists", {1}).real, 0.0) << "a hole";
    EXPECT_EQ(Text("sound_get_name", {0}), "boom");
    EXPECT_EQ(Text("sound_name", {1}), "<undefined>");
    EXPECT_EQ(Call("sound_get_kind", {0}).real, -1.0) << "the legacy list only";
    EXPECT_EQ(Call("sound_add", {"x.wav", 0, 1}).Kind(), KIND_UNDEFINED) << "nothing happens, no result";
    EXPECT_EQ(Call("sound_delete", {0}).Kind(), KIND_UNDEFINED);
    EXPECT_EQ(errors.text, "");
}

TEST_F(SoundRows, WithTheLegacyPathTheEmptyListAnswers) {
    // The switch is left alone here. The container still has a sound 0, but the built-ins ask the
    // legacy list, which is empty, and answer that there is none.
    EXPECT_EQ(Call("sound_exists", {0}).real, 0.0);
    EXPECT_EQ(Text("sound_get_name", {0}), "<undefined>");
    EXPECT_EQ(Call("sound_get_preload", {0}).real, -1.0);
    EXPECT_EQ(Call("sound_add", {"x.wav", 0, 1}).real, -1.0);
    // Replacing and deleting both answer 0 and write an error line, while the add above reports
    // its failure with -1.
    EXPECT_EQ(Call("sound_replace", {0, "x.wav", 0, 1}).real, 0.0);
    EXPECT_EQ(Call("sound_delete", {0}).real, 0.0);
    EXPECT_NE(errors.text.find("Trying to replace non-existing sound."), std::string::npos) << errors.text;
    EXPECT_NE(errors.text.find("Trying to delete non-existing sound."), std::string::npos) << errors.text;
}

TEST_F(SoundRows, ASoundNameResolvesToItsIndex) {
    // The expected index is 0, so the value starts at -1 to show that the call really wrote it.
    CTaggedValue value = TaggedValue_Real(-1.0);
    ASSERT_TRUE(Code_Constant_Resolve("boom", &value));
    EXPECT_EQ(value.real, 0.0);
    TaggedValue_Release(&value);
}

}  // namespace
