// The store's files on a full disk: the application id file the runner writes
// beside the game at every start, and the stand-in library's state file. Both
// keep their last good contents when the disk is full, and say why.
#include "StoreTestSupport.h"
#include "support/FullDisk.h"

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace {

class StoreReplacementWrites : public StoreTest {
protected:
    void SetUp() override {
        std::filesystem::create_directory(Disk());
        StoreTest::SetUp();
    }
    void TearDown() override {
        FileReplacement_SetFault(nullptr);
        StoreTest::TearDown();
    }
    std::string Disk() const { return folder.Path() + "/disk"; }

    // One start of the store (no client library) on the given program folder.
    void StartIn(const std::string& programFolder) {
        s_folder = programFolder + "/";
        Dedov_ResetForTests();
        Dedov_Init();
        Dedov_ResetForTests();
    }
};

TEST_F(StoreReplacementWrites, TheApplicationIdFileKeepsItsLastContentsOnAFullDisk) {
    FullDiskCase c{"dedov_appid.txt", Disk() + "/dedov_appid.txt",
                   [&] {
                       s_appId = 480;
                       StartIn(Disk());
                   },
                   [&] {
                       s_appId = 2000;
                       StartIn(Disk());
                   },
                   [&] {
                       std::string text = normal->text;
                       normal->text.clear();
                       return text;
                   }};
    FullDisk_Run(c, Disk());
}

TEST_F(StoreReplacementWrites, TheStandInStateFileKeepsTheLastStoredStatsOnAFullDisk) {
    MountedTmpfs disk(Disk());
    // The library's writer is its own copy, out of reach of the runner's seam.
    if (!disk.Mounted()) GTEST_SKIP() << "no tmpfs here (" << disk.Refusal() << ")";
    const std::string state = Disk() + "/state.json";
    setenv("DEDOV_LOCAL_FILE", state.c_str(), 1);
    StartWithLibrary();
    auto storeStat = [&](int32_t value) {
        EXPECT_EQ(Call("dedov_set_stat_int", {"partidas", value}).Real(), 1.0);
        Dedov_Update();
        Dedov_Update();
    };
    storeStat(3);
    const std::optional<std::string> good = FullDisk_ReadFile(state);
    ASSERT_TRUE(good.has_value() && good->find("\"partidas\"") != std::string::npos) << "the stats were stored";
    disk.Fill();
    testing::internal::CaptureStderr();
    storeStat(4);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(FullDisk_ReadFile(state), good) << "the state file is byte for byte the last good one";
    EXPECT_EQ(FullDisk_Leftovers(Disk()), std::vector<std::string>{});
    EXPECT_NE(said.find("dedov-local: cannot save the state: " + state + ": writing failed: " + std::strerror(ENOSPC)),
              std::string::npos)
        << said;
    disk.Empty();
    storeStat(5);
    EXPECT_NE(FullDisk_ReadFile(state), good) << "with room the new state is stored";
}

}  // namespace
