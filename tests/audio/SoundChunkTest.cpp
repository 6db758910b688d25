// The SOND, AUDO and AGRP chunks: written by the packer, read back by the audio
// engine's readers; damaged chunks give no record and one console line.
#include "AudioTestSupport.h"

#include <cstring>

namespace {

// The tests on this fixture pack a container in memory, read it and look the records up; no sound
// is decoded or played, so the payloads can be a few arbitrary bytes.
class SoundChunks : public AudioStateTest {};

ByteList Data(std::initializer_list<uint8_t> bytes) { return ByteList(bytes); }

// The two audio indices are crossed on purpose of the check: sound 0 takes data 1 and sound 2
// takes data 0, so a reader that paired sounds and data by position would fail. The hole keeps id
// 1, which is why the third sound is found at 2 and the list has three places.
TEST_F(SoundChunks, RecordsComeBackWithHolesFieldsAndTheirData) {
    SoundContainer c = PackSounds({Sound("first", 103, 1, 0.5f), std::nullopt, Sound("third", 0, 0, 0.25f)},
                                        {Data({1, 2, 3}), Data({9, 8, 7, 6, 5})});
    c.Read();
    ASSERT_EQ(Audio_ContainerSounds().size(), 3u);
    const AudioSound* first = Audio_FindSound(0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->fileName, "first.ogg");
    EXPECT_FLOAT_EQ(first->gain, 0.5f);
    EXPECT_FLOAT_EQ(first->pitch, 1.0f);
    // Reading the chunks decodes nothing, so the length is still the -1 of a sound that has not
    // been measured.
    EXPECT_FLOAT_EQ(first->length, -1.0f);
    EXPECT_EQ(first->channels, 1);
    EXPECT_EQ(first->audioIndex, 1);
    // The size is asserted before the bytes are compared, because memcmp reads five bytes whatever
    // the record holds.
    ASSERT_EQ(first->dataSize, 5u);
    EXPECT_EQ(std::memcmp(first->data, "\x09\x08\x07\x06\x05", 5), 0);
    EXPECT_EQ(Audio_FindSound(1), nullptr) << "a hole has no record";
    EXPECT_EQ(Audio_SoundName(1), nullptr);
    const AudioSound* third = Audio_FindSound(2);
    ASSERT_NE(third, nullptr);
    ASSERT_EQ(third->dataSize, 3u);
    EXPECT_EQ(third->data[2], 3);
    EXPECT_STREQ(Audio_SoundName(2), "third");
    EXPECT_EQ(Count(normal.text, "Audio_Load()\n"), 1u);
    EXPECT_EQ(Count(normal.text, "Audio_WAVs()\n"), 1u);
}

// The first payload is a single byte, so without padding after it the second entry would start off
// a word boundary.
TEST_F(SoundChunks, DataEntriesStartOnWordBoundaries) {
    SoundContainer c = PackSounds({Sound("a", 0, 0), Sound("b", 0, 1)}, {Data({1}), Data({2, 3})});
    c.Read();
    for (int32_t id : {0, 1}) {
        const AudioSound* sound = Audio_FindSound(id);
        ASSERT_NE(sound, nullptr);
        // A record's data points into the container's own bytes, just behind the entry's size
        // field. Subtracting the start of the bytes gives the offset of the data, and taking off
        // the size field gives the offset of the entry. The container therefore has to stay alive
        // as long as its records are used.
        const auto entry = static_cast<size_t>(sound->data - c.bytes.data()) - kAudioEntrySizeBytes;
        EXPECT_EQ(entry % kAudioEntryAlignment, 0u) << id;
    }
}

// Kinds 1 and 100 set both stream flags, 102 sets the memory flag alone and 103 is the one kind
// here that asks for decoding. An unknown kind such as 7000 is still accepted as a record and gets
// no flag.
TEST_F(SoundChunks, TheKindTableSetsTheStreamFlags) {
    struct Row {
        uint32_t kind;
        bool fromFile, fromMemory, decode;
    };
    const Row rows[] = {{0, false, false, false},  {1, true, true, false},    {100, true, true, false},
                        {101, false, false, false}, {102, false, true, false}, {103, false, false, true},
                        {104, false, false, false}, {7000, false, false, false}};
    std::vector<std::optional<packer::SoundRecord>> sounds;
    // Sounds are added in row order, so the row's index is also the sound's id when the rows are
    // checked below.
    for (const Row& row : rows) sounds.push_back(Sound("k" + std::to_string(row.kind), row.kind));
    SoundContainer c = PackSounds(sounds, {Data({0})});
    c.Read();
    for (size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(rows[i].kind);
        const AudioSound* sound = Audio_FindSound(static_cast<int32_t>(i));
        ASSERT_NE(sound, nullptr);
        EXPECT_EQ(sound->streamFromFile, rows[i].fromFile);
        EXPECT_EQ(sound->streamFromMemory, rows[i].fromMemory);
        EXPECT_EQ(sound->decodeOnLoad, rows[i].decode);
    }
}

// Ids 0 and 2 share the name and the search answers 2; a name that no record has gives -1, which
// cannot be mistaken for an id.
TEST_F(SoundChunks, TheLastOfTwoSoundsWithOneNameIsFound) {
    SoundContainer c = PackSounds({Sound("boom"), Sound("other"), Sound("boom")}, {Data({0})});
    c.Read();
    EXPECT_EQ(Audio_FindByName("boom"), 2);
    EXPECT_EQ(Audio_FindByName("other"), 1);
    EXPECT_EQ(Audio_FindByName("missing"), -1);
}

TEST_F(SoundChunks, AnEmptyGroupTablePutsEverySoundInGroupZero) {
    // The records ask for groups 3 and 1, but no group list is packed. Both are moved to group 0
    // and so keep their data, where a group that is not loaded would have left the pointer null.
    SoundContainer c = PackSounds({Sound("a", 103, 0, 1.0f, 3), Sound("b", 103, 1, 1.0f, 1)},
                                        {Data({1}), Data({2})});
    c.Read();
    EXPECT_EQ(AudioGroup_Count(), 0);
    for (int32_t id : {0, 1}) {
        const AudioSound* sound = Audio_FindSound(id);
        ASSERT_NE(sound, nullptr);
        EXPECT_EQ(sound->group, 0);
        EXPECT_NE(sound->data, nullptr) << "group 0's data is the container's";
    }
    // Group 0 counts as loaded even though the group count is 0.
    EXPECT_TRUE(AudioGroup_IsLoaded(0));
}

TEST_F(SoundChunks, GroupsAreReadWithTheirNamesAndOnlyGroupZeroIsLoaded) {
    // The music sound has audio index 0, and this container does hold a data entry 0. It must stay
    // without data all the same, because its group is 1; a reader that ignored the group would
    // hand it the byte 1.
    SoundContainer c = PackSounds({Sound("music", 103, 0, 1.0f, 1), Sound("click", 103, 1, 1.0f, 0)},
                                        {Data({1}), Data({2})}, std::vector<packer::OptionalText>{"audiogroup_default", "music"});
    c.Read();
    ASSERT_EQ(AudioGroup_Count(), 2);
    EXPECT_STREQ(AudioGroup_Name(0), "audiogroup_default");
    EXPECT_STREQ(AudioGroup_Name(1), "music");
    // An id past the list gives this text and not a null pointer, and the loaded check below takes
    // -1 as well.
    EXPECT_STREQ(AudioGroup_Name(2), "<undefined>");
    EXPECT_TRUE(AudioGroup_IsLoaded(0));
    EXPECT_FALSE(AudioGroup_IsLoaded(1));
    EXPECT_FALSE(AudioGroup_IsLoaded(-1));
    EXPECT_EQ(Audio_FindSound(0)->group, 1);
    EXPECT_EQ(Audio_FindSound(0)->data, nullptr) << "group 1's data lives in its own file";
    EXPECT_NE(Audio_FindSound(1)->data, nullptr);
}

// A damaged chunk: which chunk, which word of its body (or of the entry its
// first reference points at) gets which value, and what is left readable.
struct Damage {
    const char* what;
    uint32_t tag;
    // Word index in the body, or in the first entry when `inEntry`.
    uint32_t word;
    bool inEntry;
    // Written over the chosen word as it is, after the container was packed correctly.
    uint32_t value;
    // Null means that the console is not checked for this row, not that it has to stay silent.
    const char* line;
    bool firstRecord;  // sound 0 still has a record
    bool firstData;    // sound 0 still has data
    bool secondIntact; // sound 1 keeps its record and data
};

// Damage to a list's count costs both sounds, damage to one entry costs sound 0 alone. In the SOND
// chunk it takes the record away, in AUDO only the data; a bad audio index also leaves a record
// without data. Some values catch 32-bit sums: 0xFFFFFFF0 plus 16 wraps to 0, and 0x40000000 times
// four bytes is 0 as well, so a bounds check that overflows would let them through.
const Damage kDamages[] = {
    {"sound count past the chunk", kTagSOND, 0, false, 1000, "Audio_Load: the sound list does not fit its chunk",
     false, false, false},
    {"sound entry outside the chunk", kTagSOND, 1, false, 8, "Audio_Load: sound 0 lies outside its chunk", false,
     false, true},
    {"sound entry past the container", kTagSOND, 1, false, 0xFFFFFFF0u,
     "Audio_Load: sound 0 lies outside its chunk", false, false, true},
    {"name outside the container", kTagSOND, kSoundEntryWordName, true, 0x7FFFFFF0u,
     "Audio_Load: sound 0 names a text outside the game data", false, false, true},
    {"file name not a string", kTagSOND, kSoundEntryWordFileName, true, 12,
     "Audio_Load: sound 0 names a text outside the game data", false, false, true},
    {"data count past the chunk", kTagAUDO, 0, false, 0x40000000u,
     "Audio_WAVs: the sound data list does not fit its chunk", true, false, false},
    {"data entry outside the chunk", kTagAUDO, 1, false, 16, "Audio_WAVs: sound data 0 lies outside its chunk", true,
     false, true},
    {"data size past the chunk", kTagAUDO, 0, true, 0x10000, "Audio_WAVs: sound data 0 lies outside its chunk", true,
     false, true},
    {"audio index past the list", kTagSOND, kSoundEntryWordAudioIndex, true, 5, nullptr, true, false, true},
    {"negative audio index", kTagSOND, kSoundEntryWordAudioIndex, true, 0xFFFFFFFFu, nullptr, true, false, true},
};

TEST_F(SoundChunks, DamagedChunksGiveNoRecordAndOneLine) {
    for (const Damage& damage : kDamages) {
        SCOPED_TRACE(damage.what);
        // Each row starts without records and with an empty console text, otherwise the counts of
        // one line would add up over rows that expect the same message.
        ResetAudio();
        normal.text.clear();
        SoundContainer c = PackSounds({Sound("a", 103, 0), Sound("b", 103, 1)}, {Data({1, 2}), Data({3})});
        const uint32_t body = c.BodyOffset(damage.tag);
        // With an offset of 0 the write below would land in the first bytes of the container and
        // damage something else.
        ASSERT_NE(body, 0u);
        // The body starts with the count and the first reference follows it. That reference is an
        // offset from the start of the container, so it can serve directly as the base. For
        // example, word 1 outside the entry overwrites the first reference itself, while word 0
        // inside the AUDO entry overwrites the data size.
        const uint32_t base = damage.inEntry ? packer::ReadWord(c.bytes, body + kListCountBytes) : body;
        packer::WriteWord(c.bytes, base + damage.word * kWordBytes, damage.value);
        c.Read();
        if (damage.line != nullptr) {
            EXPECT_EQ(Count(normal.text, damage.line), 1u) << normal.text;
        }
        const AudioSound* first = Audio_FindSound(0);
        EXPECT_EQ(first != nullptr, damage.firstRecord);
        EXPECT_EQ(first != nullptr && first->data != nullptr, damage.firstData);
        if (damage.secondIntact) {
            const AudioSound* second = Audio_FindSound(1);
            ASSERT_NE(second, nullptr) << "the other entry is read";
            // Sound 1 was packed with one byte and sound 0 with two, so the size also shows that
            // the data was not swapped.
            EXPECT_EQ(second->dataSize, 1u);
        }
    }
}

TEST_F(SoundChunks, ADamagedGroupKeepsItsPlaceWithoutAName) {
    SoundContainer c = PackSounds({Sound("a")}, {Data({1})}, std::vector<packer::OptionalText>{"zero", "one"});
    const uint32_t body = c.BodyOffset(kTagAGRP);
    // Skipping the count and one reference gives the reference of group 1. The first word of that
    // entry refers to its name, and this is the word overwritten next.
    const uint32_t second = packer::ReadWord(c.bytes, body + kListCountBytes + kReferenceBytes);
    packer::WriteWord(c.bytes, second, 0x7FFFFFF0u);
    c.Read();
    ASSERT_EQ(AudioGroup_Count(), 2);
    EXPECT_STREQ(AudioGroup_Name(0), "zero");
    EXPECT_STREQ(AudioGroup_Name(1), "");
    EXPECT_EQ(Count(normal.text, "AudioGroup_Load: audio group 1 lies outside the game data"), 1u);

    // The same container is read again with a count of 99. The list is refused as a whole and the
    // two groups of the first read do not survive it.
    packer::WriteWord(c.bytes, body, 99);
    c.Read();
    EXPECT_EQ(AudioGroup_Count(), 0);
    EXPECT_EQ(Count(normal.text, "AudioGroup_Load: the group list does not fit its chunk"), 1u);
}

// Nothing is reset between the reads: the second one has to drop the old records itself, both from
// the list and from the search by name.
TEST_F(SoundChunks, ASecondReadReplacesTheFirstRecords) {
    SoundContainer one = PackSounds({Sound("a"), Sound("b")}, {Data({1})});
    one.Read();
    SoundContainer two = PackSounds({Sound("c")}, {Data({1})});
    two.Read();
    ASSERT_EQ(Audio_ContainerSounds().size(), 1u);
    EXPECT_STREQ(Audio_SoundName(0), "c");
    EXPECT_EQ(Audio_FindByName("a"), -1);
}

}  // namespace
