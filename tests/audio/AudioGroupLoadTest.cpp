// Loading and unloading audio groups from their "audiogroup%d.dat" files (made
// with the packer's writer), and event 72.
#include "AudioEventMaps.h"
#include "AudioTestSupport.h"

#include "audio/internal/AudioBuiltinTable.h"
#include "core/ContainerFormat.h"
#include "core/GameFiles.h"
#include "packer/ContainerWriter.h"
#include "packer/SoundChunks.h"
#include "support/TempFolder.h"

#include <chrono>
#include <thread>

namespace {

// A group file: the container head, then one AUDO chunk holding `data`.
ByteList GroupFile(std::vector<std::optional<ByteList>> data) {
    packer::ContainerWriter writer;
    writer.SetChunk(kTagAUDO, [&](packer::ChunkOut& out) { packer::WriteAudioDataChunk(out, data); });
    ByteList bytes;
    std::string error;
    // The order list names the one chunk to write; GroupZero's own data travels in the main
    // container instead.
    const uint32_t order[] = {kTagAUDO};
    // An ASSERT macro returns void and would not compile in a function that returns a value, so a
    // failed Finish is only recorded here and the test goes on.
    EXPECT_TRUE(writer.Finish(order, &bytes, &error)) << error;
    return bytes;
}

// Overwrites four bytes in little-endian order, so 0x0102 becomes 02 01 00 00. The index is
// unchecked: at + 3 must lie inside the list.
void PutWord(ByteList& bytes, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + static_cast<size_t>(i)] = static_cast<uint8_t>(value >> (8 * i));
}

class AudioGroupLoading : public AudioEngineTest {
protected:
    void SetUp() override {
        AudioEngineTest::SetUp();
        GameFiles_SetFolders(folder.Path().c_str(), folder.Path().c_str());
        // Sound 0 is in group 0 and uses the main container's only data entry. Sounds 1 and 2 are
        // in group 1, and their audio indexes 0 and 1 count within audiogroup1.dat.
        Start(PackSounds({Sound("tone"), Sound("layer", kSoundKindDecodedOnLoad, 0, 1.0f, 1),
                          Sound("drum", kSoundKindDecodedOnLoad, 1, 1.0f, 1)},
                         {ReadSoundFixture("stereo.ogg")}, std::vector<packer::OptionalText>{"default", "music"}));
    }
    void TearDown() override {
        RequestList_FreeAll();
        AudioEngineTest::TearDown();
        // The folders are set outside the fixture, while the temporary folder is a member
        // destroyed after this method, so the setting must not outlive it.
        GameFiles_Reset();
    }
    void WriteGoodFile() {
        // The order matters: entry 0 serves "layer" and entry 1 serves "drum".
        folder.Write("audiogroup1.dat", GroupFile({ReadSoundFixture("stereo.ogg"), ReadSoundFixture("mono.ogg")}));
    }
    // Steps until the group is loaded (the loader runs on its own thread).
    void StepUntilLoaded() {
        // The limit of 500 rounds, at least a second of sleeping, turns a load that never ends
        // into a failure instead of a hang.
        for (int i = 0; i < 500 && !AudioGroup_IsLoaded(1); ++i) {
            Step();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        // A failed ASSERT leaves only this helper; the calling test still runs its next lines.
        ASSERT_TRUE(AudioGroup_IsLoaded(1));
    }
    static int32_t Events72() {
        int32_t count = 0;
        for (const PostedEvent& event : PostedEvents()) count += event.sub == kAudioGroupLoadEvent ? 1 : 0;
        return count;
    }
    TempFolder folder{"audio-groups"};
};

TEST_F(AudioGroupLoading, GroupZeroIsAlwaysLoaded) {
    EXPECT_FALSE(AudioGroup_StartLoad(0));
    EXPECT_TRUE(AudioGroup_IsLoaded(0));
    EXPECT_EQ(AudioGroup_LoadProgress(0), 100.0);
    EXPECT_STREQ(AudioGroup_Name(1), "music");
    // The table has two names, so 0 and 1 are its only valid indexes.
    EXPECT_FALSE(AudioGroup_StartLoad(2)) << "outside the table";
}

TEST_F(AudioGroupLoading, AMissingFileIsRefused) {
    EXPECT_FALSE(AudioGroup_StartLoad(1));
    EXPECT_NE(normal.text.find("Failed to load audiogroup1.dat\n"), std::string::npos);
    EXPECT_EQ(AudioGroup_LoadProgress(1), 0.0);
    EXPECT_FALSE(AudioGroup_IsLoaded(1));
}

TEST_F(AudioGroupLoading, DamagedFilesAreFormatErrors) {
    const ByteList good = GroupFile({ReadSoundFixture("stereo.ogg"), ReadSoundFixture("mono.ogg")});
    // The head takes bytes 0 to 7, the chunk's tag 8 to 11 and its length 12 to 15. Each copy
    // breaks one thing, so each check is met by itself.
    ByteList wrongTag = good;
    wrongTag[8] = 'X';
    ByteList chunkTooLong = good;
    // The body starts at byte 16, so a length equal to the whole file's size runs 16 bytes past
    // the end.
    PutWord(chunkTooLong, 12, static_cast<uint32_t>(good.size()));
    ByteList entryOutside = good;
    PutWord(entryOutside, 20, static_cast<uint32_t>(good.size() + 64));  // the first entry's offset
    // Ten bytes end in the middle of the chunk's tag.
    ByteList tooShort(good.begin(), good.begin() + 10);
    for (const ByteList& file : {wrongTag, chunkTooLong, entryOutside, tooShort}) {
        // Cleared for each file, or the first file's message would satisfy the later rows.
        normal.text.clear();
        folder.Write("audiogroup1.dat", file);
        EXPECT_FALSE(AudioGroup_StartLoad(1));
        EXPECT_NE(normal.text.find("Format error loading audiogroup1.dat\n"), std::string::npos) << normal.text;
        EXPECT_FALSE(AudioGroup_IsLoaded(1));
    }
    EXPECT_EQ(Audio_FindSound(1)->data, nullptr) << "nothing points into a refused file";
}

TEST_F(AudioGroupLoading, LoadingPostsEvent72OnceAndLetsTheSoundsPlay) {
    WriteGoodFile();
    EXPECT_EQ(Audio_PlaySimpleSound(1, 1.0, 0), -1) << "not loaded yet";
    ASSERT_TRUE(AudioGroup_StartLoad(1));
    EXPECT_FALSE(AudioGroup_StartLoad(1)) << "already loading";
    const double progress = AudioGroup_LoadProgress(1);
    // The loader thread may be at any stage by now, so each of the three progress values is
    // accepted.
    EXPECT_TRUE(progress == 0.0 || progress == 50.0 || progress == 100.0) << progress;
    StepUntilLoaded();
    EXPECT_EQ(AudioGroup_LoadProgress(1), 100.0);
    // An ASSERT, because back() on an empty list is undefined.
    ASSERT_EQ(Events72(), 1);
    const PostedEvent event = PostedEvents().back();
    EXPECT_EQ(MapText(event.map, "type"), "audiogroup_load");
    EXPECT_EQ(MapNumber(event.map, "group_id"), 1.0);
    Step();
    Step();
    EXPECT_EQ(Events72(), 1) << "exactly once";
    EXPECT_GT(Audio_PlaySimpleSound(1, 1.0, 0), kAudioFirstVoiceId);
    EXPECT_NE(normal.text.find("Audio group 1 -> Loading...\n"), std::string::npos);
    EXPECT_NE(normal.text.find("Audio group 1 -> Loaded\n"), std::string::npos);
}

TEST_F(AudioGroupLoading, UnloadWaitsForALoopingVoiceThenLoadsAgain) {
    WriteGoodFile();
    ASSERT_TRUE(AudioGroup_StartLoad(1));
    StepUntilLoaded();
    // A looping voice does not end by itself, so it is the unload that has to stop it.
    const int32_t voice = Audio_PlaySimpleSound(1, 1.0, 1);
    ASSERT_GT(voice, kAudioFirstVoiceId);
    EXPECT_FALSE(AudioGroup_Unload(0));
    ASSERT_TRUE(AudioGroup_Unload(1));
    // The group counts as unloaded at once, although its buffers wait for the voice.
    EXPECT_FALSE(AudioGroup_IsLoaded(1));
    EXPECT_TRUE(Audio_FindSound(1)->HasBuffer()) << "kept while its voice plays";
    Step();
    EXPECT_TRUE(Audio_FindSound(1)->HasBuffer()) << "the soft stop takes two frames";
    Step();
    Step();
    EXPECT_FALSE(Audio_FindSound(1)->HasBuffer());
    EXPECT_NE(normal.text.find("Audio group 1 -> Unloaded\n"), std::string::npos);
    ASSERT_TRUE(AudioGroup_StartLoad(1));
    StepUntilLoaded();
    EXPECT_TRUE(Audio_FindSound(2)->HasBuffer());
}

TEST_F(AudioGroupLoading, StopAllAndGainActOnTheGroupsVoices) {
    WriteGoodFile();
    ASSERT_TRUE(AudioGroup_StartLoad(1));
    StepUntilLoaded();
    const int32_t inGroup = Audio_PlaySimpleSound(2, 1.0, 1);
    const int32_t outside = Audio_PlaySimpleSound(0, 1.0, 1);
    AudioGroup_SetGain(1, 0.5f, 0);
    // Read without a Step in between: a change with 0 as its last argument takes effect at once.
    EXPECT_EQ(Audio_FindSound(2)->gain, 0.5f);
    EXPECT_EQ(Audio_FindSound(0)->gain, 1.0f);
    AudioGroup_StopAll(1);
    // StopAll is a soft stop, so the voice can still be found and is only marked as stopping.
    EXPECT_TRUE(Audio_FindVoice(inGroup)->IsStopping());
    EXPECT_FALSE(Audio_FindVoice(outside)->IsStopping());
}

}  // namespace
