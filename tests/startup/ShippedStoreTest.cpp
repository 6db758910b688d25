// The shipped trv2 with the store's library built beside it: the store starts
// with the game's own application id, and the library keeps its state in the
// game's save folder, never beside the program.
#include "StartupTestSupport.h"

#include "gtest/gtest.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(ShippedStore, TrvStartsTheStoreBesideItAndKeepsItsStateInTheSaveFolder) {
    const std::filesystem::path program(TRV2_EXECUTABLE);
    ASSERT_TRUE(std::filesystem::exists(program.parent_path() / "dedov_api.so"))
        << "the store's library is built beside trv2";
    TempFolder work;
    const std::string home = ShellQuoted(work.Path());
    const SubprocessResult result =
        RunCommand("cd " + home + " && HOME=" + home + " XDG_DATA_HOME=" + home + "/data ALSOFT_DRIVERS=null" +
                   " TRV2_FRAME_LIMIT=20 TRV2_VIRTUAL_CLOCK=1 " + ShellQuoted(program.string()));
    EXPECT_EQ(result.status, 0) << result.output;
    EXPECT_NE(result.output.find("Dedov_Init\n"), std::string::npos) << result.output;
    EXPECT_EQ(result.output.find("DedovInit failed"), std::string::npos) << result.output;
    EXPECT_NE(result.output.find("Dedov_Shutdown\n"), std::string::npos) << result.output;
    EXPECT_EQ(ReadFile((program.parent_path() / "dedov_appid.txt").string()), "61729");
    const std::string state = ReadFile(work.Path() + "/data/trv2/dedov_local.json");
    EXPECT_NE(state.find("\"trvscores\""), std::string::npos) << "the store's state in the save folder: " << state;
    EXPECT_FALSE(std::filesystem::exists(program.parent_path() / "dedov_local.json"));
}

}  // namespace
