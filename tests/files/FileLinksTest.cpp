// What the file built-ins do when something other than a file lies where a
// file is expected: a link to a file outside, a folder of the save area or of
// the game folder that links outside, a named pipe, a device or a folder.
// Each is refused with a console line naming the place, nothing outside is
// read or written, and nothing waits on a pipe.
#include "FilesTestSupport.h"
#include "support/NotAFilePlaces.h"

#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr char kOutsideText[] = "the player's other file\n";
// A call that waits on a pipe ends the test process instead of hanging it.
constexpr unsigned kHangSeconds = 20;

// Puts a single file outside the allowed folders, for links to point at. Tests then check that the
// built-ins neither changed its text nor left a second entry beside it.
class FileLinksTest : public FilesTest {
protected:
    void SetUp() override {
        FilesTest::SetUp();
        WriteFile(Outside("elsewhere.txt"), kOutsideText);
    }
    // Looks through the console text gathered since it was last cleared, so a loop must clear it
    // in each pass or an earlier message could satisfy the check.
    bool Says(const std::string& part) const { return normal.text.find(part) != std::string::npos; }
    // The count of 1 relies on SetUp having made just elsewhere.txt there. A test that puts
    // something else directly in that folder, as the pipe test does, cannot use this check.
    void ExpectOutsideUntouched() const {
        EXPECT_EQ(ReadFile(Outside("elsewhere.txt")), std::string(kOutsideText));
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(root.PathOf("outside")),
                                std::filesystem::directory_iterator()),
                  1)
            << "nothing new appears outside";
    }
    // Writes a text file through the built-ins, as the game saves trv2.dat.
    void WriteThroughBuiltins(const char* name, const char* text) {
        const FileResult id = Call("file_text_open_write", {name});
        Call("file_text_write_string", {id.Real(), text});
        Call("file_text_close", {id.Real()});
    }
};

TEST_F(FileLinksTest, InTheSaveAreaNeitherReadNorWrittenAndNamed) {
    for (const NotAFilePlace& entry : kNotAFilePlaces) {
        SCOPED_TRACE(entry.what);
        // Clears what the previous pass left. remove_all deletes a link itself rather than what it
        // points to, so the outside file survives.
        std::filesystem::remove_all(Save("trv2.dat"));
        entry.make(Save("trv2.dat"), Outside("elsewhere.txt"));
        // symlink_status looks at the link and not at its target; status would report a link to a
        // file as a regular file.
        const auto kindBefore = std::filesystem::symlink_status(Save("trv2.dat")).type();
        normal.text.clear();
        // The default action of SIGALRM ends the process. The alarm spans just the built-in calls
        // and is cancelled with alarm(0) so that it cannot strike later code.
        alarm(kHangSeconds);
        EXPECT_EQ(Call("file_exists", {"trv2.dat"}).Real(), 0.0);
        EXPECT_EQ(Call("file_text_open_read", {"trv2.dat"}).Real(), -1.0);
        WriteThroughBuiltins("trv2.dat", "overwritten");
        EXPECT_EQ(Call("file_copy", {"trv2.dat", "copy.dat"}).Real(), -1.0);
        alarm(0);
        // No closing quote is added after the path, so entry.says has to start with whatever
        // follows the path in the message.
        EXPECT_TRUE(Says("'" + Save("trv2.dat") + entry.says)) << normal.text;
        // The refused write must not have replaced the link, pipe or folder with a new regular
        // file.
        EXPECT_EQ(std::filesystem::symlink_status(Save("trv2.dat")).type(), kindBefore) << "left as it was";
        EXPECT_FALSE(std::filesystem::exists(Save("copy.dat")));
        ExpectOutsideUntouched();
    }
}

TEST_F(FileLinksTest, InTheGameFolderNeverRead) {
    for (const NotAFilePlace& entry : kNotAFilePlaces) {
        SCOPED_TRACE(entry.what);
        // The odd entry now lies in the game folder with no copy in the save area, so every lookup
        // has to reach it there. Writing is not tried, since writes go to the save area.
        std::filesystem::remove_all(Game("level.txt"));
        entry.make(Game("level.txt"), Outside("elsewhere.txt"));
        normal.text.clear();
        alarm(kHangSeconds);
        EXPECT_EQ(Call("file_exists", {"level.txt"}).Real(), 0.0);
        EXPECT_EQ(Call("file_text_open_read", {"level.txt"}).Real(), -1.0);
        EXPECT_EQ(Call("file_copy", {"level.txt", "copy.txt"}).Real(), -1.0);
        alarm(0);
        EXPECT_TRUE(Says("'" + Game("level.txt") + entry.says)) << normal.text;
        EXPECT_FALSE(std::filesystem::exists(Save("copy.txt")));
    }
}

TEST_F(FileLinksTest, AFolderLinkedOutOfTheSaveAreaTakesNoWrites) {
    // Here the last part of the path can be an ordinary file or a new name; it is the folder above
    // it that leads outside. Checking just the final entry would miss this.
    std::filesystem::create_directory_symlink(root.PathOf("outside"), Save("linked"));
    WriteThroughBuiltins("linked/new.txt", "written");
    EXPECT_EQ(Call("file_copy", {"missing-or-not", "linked/copy.txt"}).Real(), -1.0);
    // The copy above would fail for its missing source alone. With a source that exists, the
    // refusal has to come from the destination.
    WriteFile(Game("src.txt"), "source");
    EXPECT_EQ(Call("file_copy", {"src.txt", "linked/elsewhere.txt"}).Real(), -1.0);
    EXPECT_EQ(Call("directory_create", {"linked/made"}).Real(), 0.0);
    EXPECT_EQ(Call("file_exists", {"linked/elsewhere.txt"}).Real(), 0.0);
    // The message gives the resolved target, so the expected path is made canonical too; the test
    // root may itself be reached through a link.
    EXPECT_TRUE(Says("Error! '" + Save("linked/elsewhere.txt") + "' leads out of the save area through a link (to '" +
                     std::filesystem::canonical(root.PathOf("outside")).string() + "')"))
        << normal.text;
    ExpectOutsideUntouched();
}

TEST_F(FileLinksTest, AFolderLinkThatLeadsNowhereTakesNothing) {
    // The link's target does not exist yet. Making the folders needed for a write could create it
    // outside, which the exists check below rules out.
    std::filesystem::create_directory_symlink(root.PathOf("outside/not-yet"), Save("dangling"));
    WriteThroughBuiltins("dangling/new.txt", "written");
    EXPECT_EQ(Call("directory_create", {"dangling/made"}).Real(), 0.0);
    EXPECT_FALSE(std::filesystem::exists(root.PathOf("outside/not-yet")));
    EXPECT_TRUE(Says("Error! '" + Save("dangling/new.txt") + "' lies behind a link that leads nowhere")) << normal.text;
    ExpectOutsideUntouched();
}

TEST_F(FileLinksTest, AFolderLinkedOutOfTheGameFolderIsNotRead) {
    // The file behind this link is an ordinary readable one, so the path alone is the reason for
    // the refusal.
    std::filesystem::create_directory_symlink(root.PathOf("outside"), Game("linked"));
    EXPECT_EQ(Call("file_exists", {"linked/elsewhere.txt"}).Real(), 0.0);
    EXPECT_EQ(Call("file_text_open_read", {"linked/elsewhere.txt"}).Real(), -1.0);
    EXPECT_TRUE(Says("Error! '" + Game("linked/elsewhere.txt") + "' leads out of the game folder through a link"))
        << normal.text;
}

TEST_F(FileLinksTest, LinksThatStayInsideAndALinkedSaveAreaStillWork) {
    std::filesystem::create_directories(Save("real"));
    // The target lies inside the save area, so this link is allowed and the text lands in the real
    // folder.
    std::filesystem::create_directory_symlink(Save("real"), Save("alias"));
    WriteThroughBuiltins("alias/kept.txt", "kept");
    EXPECT_EQ(ReadFile(Save("real/kept.txt")), std::string("kept"));
    // The player may keep the whole save area elsewhere through a link.
    std::filesystem::create_directory_symlink(Save(""), root.PathOf("save-link"));
    // From here the save area is named by the link, while Save() still gives the real folder.
    // Reading through Save() shows that the write went through the link to the same place.
    SaveArea_Reset();
    SaveArea_UseFolder(root.PathOf("save-link"));
    SavePrePend();
    WriteThroughBuiltins("through.txt", "through");
    EXPECT_EQ(ReadFile(Save("through.txt")), std::string("through"));
    EXPECT_EQ(Call("file_exists", {"through.txt"}).Real(), 1.0);
    // The console was not cleared in between, so this covers both the inner link and the linked
    // save area.
    EXPECT_FALSE(Says("Error!")) << normal.text;
}

TEST_F(FileLinksTest, APipeOrADeviceIsNeverWaitedOn) {
    // Without the pipe the test would prove nothing, so a failure here stops it.
    ASSERT_EQ(mkfifo(Outside("pipe").c_str(), 0600), 0);
    struct Place {
        std::string path;
        const char* says;
    };
    // Opening a pipe for reading normally blocks until a writer appears, and /dev/zero never
    // reaches an end, so both must be turned down before any read.
    const Place places[] = {{Outside("pipe"), "is a named pipe, not a file"}, {"/dev/zero", "is a device, not a file"}};
    for (const Place& place : places) {
        normal.text.clear();
        alarm(kHangSeconds);
        FILE* file = GameFiles_OpenRegularFile(place.path.c_str());
        // The size starts at -1 and must still be -1 after the refused load, so a caller does not
        // see a length without a block.
        int32_t size = -1;
        uint8_t* block = LoadFile(place.path.c_str(), &size);
        alarm(0);
        EXPECT_EQ(file, nullptr) << place.path;
        // The expectation above does not stop the test, so a file opened by mistake is still
        // closed.
        if (file != nullptr) std::fclose(file);
        EXPECT_EQ(block, nullptr) << place.path;
        EXPECT_EQ(size, -1);
        EXPECT_TRUE(Says("'" + place.path + "' " + place.says)) << normal.text;
    }
}

TEST_F(FileLinksTest, CopyMessagesNameThePlaceTried) {
    WriteFile(Save("trv2.dat"), "damaged");
    // A folder already holds the destination's name, so the name is allowed but the file cannot be
    // opened for writing.
    std::filesystem::create_directory(Save("trv2.dat.damaged"));
    // These are game folder paths with a backslash, yet they lead to the save area copy. The
    // destination message names the resolved save area path, while the source message further down
    // repeats the path as it was passed.
    EXPECT_EQ(Call("file_copy", {Game("\\trv2.dat"), Game("\\trv2.dat.damaged")}).Real(), -1.0);
    EXPECT_TRUE(Says("Unable to open destination file " + Save("trv2.dat.damaged") + "\n")) << normal.text;
    EXPECT_EQ(ReadFile(Save("trv2.dat")), std::string("damaged"));
    std::filesystem::remove(Save("trv2.dat"));
    ASSERT_EQ(symlink(Outside("elsewhere.txt").c_str(), Save("trv2.dat").c_str()), 0);
    normal.text.clear();
    EXPECT_EQ(Call("file_copy", {Game("\\trv2.dat"), "copy.dat"}).Real(), -1.0);
    EXPECT_TRUE(Says("Unable to open source file " + Game("\\trv2.dat") + "\n")) << normal.text;
}

}  // namespace
