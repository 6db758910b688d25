// The achievement cache: its file bytes, whole-entry reading, the sending steps;
// a file that already holds the list's bytes is not replaced.
#include "FilesTestSupport.h"
#include "files/AchievementCache.h"

#include <sys/stat.h>

#include <vector>

namespace {

// The cache is global, so it is emptied on both sides of each test. The base fixture is set up
// first and torn down last, which keeps its folders in place while the cache is cleared.
class AchievementCacheTest : public FilesTest {
protected:
    void SetUp() override {
        FilesTest::SetUp();
        AchievementCache_Clear();
    }
    void TearDown() override {
        AchievementCache_Clear();
        FilesTest::TearDown();
    }
    // The optional keeps a missing file apart from one of 0 bytes, which is what an empty list
    // leaves.
    std::optional<std::string> SavedFile() const { return ReadFile(Save(AchievementCache_FileName())); }
    // The saved file's inode: a replaced file (written beside it, then renamed) has another.
    ino_t SavedInode() const {
        // The structure starts zeroed, so a failed stat returns inode 0 besides reporting the
        // failure.
        struct stat info {};
        EXPECT_EQ(stat(Save(AchievementCache_FileName()).c_str(), &info), 0);
        return info.st_ino;
    }
};

TEST_F(AchievementCacheTest, AFileThatHoldsTheListAlreadyIsLeftAsItIs) {
    AchievementCache_Write();
    const ino_t empty = SavedInode();
    AchievementCache_Write();
    EXPECT_EQ(SavedInode(), empty) << "the empty list again";
    AchievementCache_Add(kAchievementPostInteger, "a", 5);
    // No write is asked for here: adding an entry saves the list by itself.
    const ino_t one = SavedInode();
    EXPECT_NE(one, empty) << "a changed list replaces the file";
    AchievementCache_Write();
    EXPECT_EQ(SavedInode(), one) << "the same entry again";
    // The list has not changed since the last write, so the rewrite below shows that the
    // comparison is made with the bytes on disk.
    WriteFile(Save(AchievementCache_FileName()), "changed elsewhere");
    AchievementCache_Write();
    EXPECT_EQ(SavedFile(), std::string("\x01\x00\x00\x00\x61\x00\x05\x00\x00\x00", 10))
        << "a file whose bytes differ from the list is written";
}

TEST_F(AchievementCacheTest, OneEntryIsTenBytesAndAnEmptyListWritesNone) {
    AchievementCache_Write();
    EXPECT_EQ(SavedFile(), std::string()) << "an empty list writes 0 bytes";
    AchievementCache_Add(kAchievementPostInteger, "a", 5);
    // An entry is the kind in 4 bytes, the name with its zero, and the value in 4 bytes, low byte
    // first: 4 + 2 + 4 = 10. The length is passed to std::string because the bytes contain zeros.
    EXPECT_EQ(SavedFile(), std::string("\x01\x00\x00\x00\x61\x00\x05\x00\x00\x00", 10));
}

TEST_F(AchievementCacheTest, LoadingReadsWholeEntriesOnly) {
    // The first entry takes 4 + 5 + 4 = 13 bytes. The second has its kind and name but 1 of its 4
    // value bytes, 9 in total, so it is dropped.
    const std::string bytes("\x02\x00\x00\x00" "best\x00" "\x00\x00\x80\x3f" "\x01\x00\x00\x00" "cut\x00" "\x07", 22);
    WriteFile(Save(AchievementCache_FileName()), bytes);
    AchievementCache_Load();
    ASSERT_EQ(AchievementCache_Entries().size(), 1u);
    EXPECT_EQ(AchievementCache_Entries()[0].name, "best");
    // The value is kept as raw bits; these are the bits of the float 1.0.
    EXPECT_EQ(AchievementCache_Entries()[0].value, 0x3f800000u);
    AchievementCache_Load();
    EXPECT_EQ(AchievementCache_Entries().size(), 1u) << "a list that holds entries is not loaded again";
}

TEST_F(AchievementCacheTest, TheListTakesUpTo2049Entries) {
    // The last 51 of the 2100 calls leave the size as it is: a full list does not grow and reports
    // no error here.
    for (int i = 0; i < 2100; ++i) AchievementCache_Add(1, "x", static_cast<uint32_t>(i));
    EXPECT_EQ(AchievementCache_Entries().size(), 2049u);
}

TEST_F(AchievementCacheTest, SendingStepsWhileLoggedIn) {
    AchievementCache_Add(7, "odd", 0);
    AchievementCache_Add(1, "first", 1);
    AchievementCache_Add(1, "second", 2);
    AchievementCache_Send(false);
    EXPECT_EQ(AchievementCache_State(), AchievementSendState::Idle) << "nothing while logged out";
    // The entry of kind 7 stands at the front, so this call removes it and starts the pause
    // without posting anything.
    AchievementCache_Send(true);
    EXPECT_EQ(AchievementCache_Entries().size(), 2u) << "an unknown kind is dropped";
    EXPECT_EQ(AchievementCache_State(), AchievementSendState::Pausing);
    EXPECT_EQ(AchievementCache_PauseFrames(), 600);
    // These 600 calls use up the pause, and it takes one more to return to Idle. The call after
    // that posts the front entry and waits.
    for (int i = 0; i < 600; ++i) AchievementCache_Send(true);
    EXPECT_EQ(AchievementCache_State(), AchievementSendState::Pausing);
    AchievementCache_Send(true);
    EXPECT_EQ(AchievementCache_State(), AchievementSendState::Idle);
    AchievementCache_Send(true);
    EXPECT_EQ(AchievementCache_State(), AchievementSendState::Waiting);
    // The test sets the state that an answer to the post would bring; the next Send acts on it.
    AchievementCache_SetState(AchievementSendState::Refused);
    AchievementCache_Send(true);
    EXPECT_EQ(AchievementCache_Entries().front().name, "second");
    EXPECT_EQ(AchievementCache_Entries().back().name, "first") << "a refused post goes to the end";
    // Going straight to Idle lets the next call post "second" without counting frames.
    AchievementCache_SetState(AchievementSendState::Idle);
    AchievementCache_Send(true);
    AchievementCache_SetState(AchievementSendState::Delivered);
    AchievementCache_Send(true);
    ASSERT_EQ(AchievementCache_Entries().size(), 1u);
    EXPECT_EQ(AchievementCache_Entries().front().name, "first");
    // What remains is "first": 4 bytes of kind, 6 of name with its zero, 4 of value. The file was
    // rewritten on delivery without a call to write it.
    EXPECT_EQ(SavedFile()->size(), 4u + 6 + 4);
}

}  // namespace
