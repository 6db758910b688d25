// The high-score table: ordering of added scores, and its file's layout, reading
// and writing in the save area.
#include "FilesTestSupport.h"
#include "files/HighScoreTable.h"

#include <vector>

namespace {

class HighScoreTableTest : public FilesTest {
protected:
    void SetUp() override {
        FilesTest::SetUp();
        HighScore_Reset();
        // Whatever the first Encode returns lives until the statement ends, so its data stays
        // valid during the decode. The second call gives the same size because nothing changes the
        // table in between.
        HighScore_Decode(HighScore_Encode().data(), HighScore_Encode().size());  // clears the changed flag
    }
    void TearDown() override {
        HighScore_Reset();
        FilesTest::TearDown();
    }

    static std::vector<int32_t> Values() {
        std::vector<int32_t> values;
        for (int32_t i = 1; i <= kHighScoreEntries; ++i) values.push_back(HighScore_Value(i));
        return values;
    }
    static std::string NameOf(int32_t index) {
        const char* name = HighScore_Name(index);
        return name != nullptr ? name : "<none>";
    }
};

TEST_F(HighScoreTableTest, AFreshTableTakesAScoreAtTheTop) {
    HighScore_Add("Ana", 100);
    EXPECT_EQ(NameOf(1), "Ana");
    EXPECT_EQ(Values(), (std::vector<int32_t>{100, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(NameOf(2), "<nobody>");
    // The current entry counts from 0 while names and values count from 1, so the top entry is 0
    // here.
    EXPECT_EQ(HighScore_CurrentEntry(), 0);
    EXPECT_TRUE(HighScore_Changed());
}

TEST_F(HighScoreTableTest, EqualScoresKeepTheOlderEntryAbove) {
    const int32_t start[] = {100, 90, 50, 40, 30, 20, 10, 5, 3, 1};
    for (int32_t i = 1; i <= 10; ++i) HighScore_Set(i, i == 3 ? "three" : "old", start[i - 1]);
    // The new 50 ties with entry 3 and goes below it, as entry 4. The scores 40 to 3 each move
    // down one place and the 1 drops out.
    HighScore_Add("new", 50);
    EXPECT_EQ(HighScore_CurrentEntry(), 3);
    EXPECT_EQ(NameOf(3), "three");
    EXPECT_EQ(NameOf(4), "new");
    EXPECT_EQ(Values(), (std::vector<int32_t>{100, 90, 50, 50, 40, 30, 20, 10, 5, 3})) << "the tenth fell off";
}

TEST_F(HighScoreTableTest, ANoScoreBelowZeroLeavesAFreshTableAlone) {
    // A 0 only ties with the ten zeros of a fresh table, and ties go below the older entries, so
    // no place is left for it.
    HighScore_Add("zero", 0);
    EXPECT_FALSE(HighScore_Changed());
    EXPECT_EQ(NameOf(1), "<nobody>");
    HighScore_Add(nullptr, 5);
    EXPECT_EQ(NameOf(1), "<none>") << "an entry without a name";
}

TEST_F(HighScoreTableTest, TheFileLaysOutNamesPaddedAndEntriesWithoutNamesAsZeros) {
    // Empty names take the place of "<nobody>", so an untouched entry is just a length word and a
    // score word.
    for (int32_t i = 1; i <= 10; ++i) HighScore_Set(i, "", 0);
    HighScore_Add(nullptr, 7);    // entry 1: no name, written as zero words
    HighScore_Set(2, "Bruno", -3);  // 5 bytes: 3 of padding
    const std::vector<uint8_t> bytes = HighScore_Encode();
    // After the tag and the size come 8 zero bytes for entry 1, whose score 7 is not stored. Entry
    // 2 follows: length 5, five letters, three bytes of 0xF0 up to a multiple of four, then -3
    // with its low byte first.
    const std::vector<uint8_t> head = {'H', 'I', 'S', 'C', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                       5, 0, 0, 0, 'B', 'r', 'u', 'n', 'o', 0xF0, 0xF0, 0xF0, 0xFD, 0xFF, 0xFF, 0xFF};
    ASSERT_GE(bytes.size(), head.size());
    std::vector<uint8_t> start(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(head.size()));
    const uint32_t total = static_cast<uint32_t>(bytes.size());
    std::vector<uint8_t> expected = head;
    // Bytes 4 to 7 hold the size of the whole file, low byte first. The sum checked below is 8 + 8
    // + 16 + 64 = 96 bytes.
    for (int i = 0; i < 4; ++i) expected[4 + static_cast<size_t>(i)] = static_cast<uint8_t>(total >> (8 * i));
    EXPECT_EQ(start, expected);
    EXPECT_EQ(bytes.size(), 8u + 8 + 16 + 8 * 8) << "eight empty names of 8 bytes each";
}

TEST_F(HighScoreTableTest, SavedAndLoadedThroughTheSaveAreaWhoseFolderIsMade) {
    SaveArea_UseFolder(Save("not/yet/there"));
    HighScore_Add("Carla", 300);
    HighScore_Add("Dan", 200);
    HighScore_SaveFile();
    EXPECT_FALSE(HighScore_Changed());
    ASSERT_TRUE(ReadFile(Save("not/yet/there/hiscore.dat")).has_value());
    // The table is emptied first, so the names checked below can only have come from the file.
    HighScore_Clear();
    HighScore_LoadFile();
    EXPECT_EQ(NameOf(1), "Carla");
    EXPECT_EQ(NameOf(2), "Dan");
    EXPECT_EQ(HighScore_Value(2), 200);
}

TEST_F(HighScoreTableTest, UnchangedTablesAndMissingSaveAreasWriteNothing) {
    // SetUp left the changed flag clear, so this save has nothing to write.
    HighScore_SaveFile();
    EXPECT_FALSE(ReadFile(Save("hiscore.dat")).has_value());
    // Now the table does change, but without a save area the save must not fall back on the
    // earlier folder.
    SaveArea_Reset();
    HighScore_Add("Eve", 1);
    HighScore_SaveFile();
    EXPECT_FALSE(ReadFile(Save("hiscore.dat")).has_value());
}

TEST_F(HighScoreTableTest, ForeignShortAndOversizeFilesAreIgnored) {
    HighScore_Add("Fay", 9);
    std::vector<uint8_t> good = HighScore_Encode();
    HighScore_Reset();
    std::vector<uint8_t> foreign = good;
    foreign[0] = 'X';
    EXPECT_FALSE(HighScore_Decode(foreign.data(), foreign.size()));
    std::vector<uint8_t> oversize = good;
    // The stored size becomes one more than the bytes given. The file is 8 + 12 + 9 * 16 = 164
    // bytes long, so 165 still fits in the one byte changed.
    oversize[4] = static_cast<uint8_t>(good.size() + 1);
    EXPECT_FALSE(HighScore_Decode(oversize.data(), oversize.size()));
    EXPECT_EQ(NameOf(1), "<nobody>");

    std::vector<uint8_t> longName = good;
    // Bytes 8 and 9 are the low half of the first name's length, so 3 turns into 0x0101. The
    // decode still returns true, since the tag and the size were right.
    longName[8] = 0x01;
    longName[9] = 0x01;  // 257: the reading stops, the entries keep what they had
    EXPECT_TRUE(HighScore_Decode(longName.data(), longName.size()));
    EXPECT_EQ(NameOf(1), "<nobody>");
    EXPECT_TRUE(HighScore_Decode(good.data(), good.size()));
    EXPECT_EQ(NameOf(1), "Fay");
    EXPECT_EQ(HighScore_Value(1), 9);
}

}  // namespace
