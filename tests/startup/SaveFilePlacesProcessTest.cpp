// trv2 itself, started with something other than a file where its save file
// trv2.dat belongs: a link to a file outside, a named pipe or a folder. The
// start goes on (a pipe is never waited on), a console line names the place in
// the save area, and the thing itself and the outside file stay as they were.
// And a damaged save file on a full disk: the start cannot copy it aside, so
// the title menu's save leaves it byte for byte as it was.
#include "StartupTestSupport.h"
#include "support/NotAFilePlaces.h"
#include "support/MountedTmpfs.h"
#include "support/PlaybackScript.h"

#include <filesystem>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Frames enough for the start screen, whose Create event loads the save file.
constexpr int kFrames = 60;

TEST(SaveFilePlacesProcess, TheGameStartsPastALinkAPipeOrAFolderInPlaceOfItsSaveFile) {
    for (const NotAFilePlace& entry : kNotAFilePlaces) {
        SCOPED_TRACE(entry.what);
        TempFolder home;
        TempFolder outside;
        const std::string outsideFile = outside.Write("scores.txt", std::string("someone else's file\n"));
        const std::string saveArea = home.PathOf("data") + "/trv2";
        std::filesystem::create_directories(saveArea);
        const std::string place = saveArea + "/trv2.dat";
        entry.make(place, outsideFile);
        const auto kind = std::filesystem::symlink_status(place).type();
        const std::string quotedHome = ShellQuoted(home.Path());
        // A start that waited on the pipe would be stopped by timeout (status 124).
        const SubprocessResult result =
            RunCommand("cd " + quotedHome + " && HOME=" + quotedHome + " XDG_DATA_HOME=" + ShellQuoted(home.PathOf("data")) +
                       " XDG_CONFIG_HOME=" + ShellQuoted(home.PathOf("config")) +
                       " SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null TRV2_VIRTUAL_CLOCK=1 TRV2_FRAME_LIMIT=" +
                       std::to_string(kFrames) + " timeout 60 " + ShellQuoted(TRV2_EXECUTABLE));
        EXPECT_EQ(result.status, 0) << result.output;
        EXPECT_NE(result.output.find("'" + place + entry.says), std::string::npos) << result.output;
        EXPECT_EQ(std::filesystem::symlink_status(place).type(), kind) << "left as it was";
        std::ifstream in(outsideFile, std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()),
                  "someone else's file\n");
    }
}

std::string BytesOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(SaveFilePlacesProcess, ADamagedSaveFileOnAFullDiskOutlivesTheStartAndTheTitleSave) {
    constexpr int32_t kEnter = 13, kDown = 40;
    constexpr int32_t kToTitle = 700;  // the quality screen's choice, then the title menu, which saves
    TempFolder home;
    const std::string saveArea = home.PathOf("data") + "/trv2";
    std::filesystem::create_directories(saveArea);
    // Room for the input file (3 kB a frame) and the damaged file, then filled.
    MountedTmpfs disk(saveArea, 4 * 1024 * 1024);
    if (!disk.Mounted()) GTEST_SKIP() << "no tmpfs can be mounted here";
    PlaybackScript script;
    script.Tap(kDown, 400).Tap(kEnter, 420);
    const std::vector<uint8_t> input = script.Bytes(kToTitle);
    std::ofstream(saveArea + "/input.rec", std::ios::binary)
        .write(reinterpret_cast<const char*>(input.data()), static_cast<std::streamsize>(input.size()));
    std::string damaged;
    for (int line = 0; line < 100; ++line) damaged += std::to_string(1000 + line * 7) + " \r\n";
    std::ofstream(saveArea + "/trv2.dat", std::ios::binary) << damaged;
    ASSERT_TRUE(disk.Fill());
    const std::string quotedHome = ShellQuoted(home.Path());
    const SubprocessResult result =
        RunCommand("cd " + quotedHome + " && HOME=" + quotedHome + " XDG_DATA_HOME=" + ShellQuoted(home.PathOf("data")) +
                   " XDG_CONFIG_HOME=" + ShellQuoted(home.PathOf("config")) +
                   " SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null TRV2_VIRTUAL_CLOCK=1 TRV2_FRAME_LIMIT=" +
                   std::to_string(kToTitle) + " timeout 120 " + ShellQuoted(TRV2_EXECUTABLE) + " -playback input.rec");
    EXPECT_EQ(result.status, 0) << result.output;
    EXPECT_NE(result.output.find("trv2.dat is damaged or incomplete"), std::string::npos) << result.output;
    EXPECT_NE(result.output.find("it cannot be copied aside, so it is left as it is"), std::string::npos)
        << result.output;
    EXPECT_EQ(BytesOf(saveArea + "/trv2.dat"), damaged) << "byte for byte as it was";
}

}  // namespace
