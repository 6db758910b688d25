// File management built-ins: existence, delete, rename, copy, folders, search,
// attributes and the filename_ routines on Linux paths.
#include "FilesTestSupport.h"
#include "files/FileSupport.h"

#include <algorithm>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class FileManagementTest : public FilesTest {
protected:
    // Runs a whole search and returns the names in the order found. An empty name marks the end,
    // so a mask that matches nothing gives an empty list.
    std::vector<std::string> FindAll(const char* mask, int attributes) {
        std::vector<std::string> names;
        for (std::string name = Call("file_find_first", {mask, attributes}).Text(); !name.empty();
             name = Call("file_find_next", {}).Text()) {
            names.push_back(name);
        }
        // Ends the search even when nothing was found, so that a later file_find_next has no
        // search to continue.
        Call("file_find_close", {});
        return names;
    }
};

TEST_F(FileManagementTest, DeletionAndRenamingOnlyTouchTheSaveArea) {
    WriteFile(Game("own.txt"), "game");
    EXPECT_EQ(Call("file_exists", {"own.txt"}).Real(), 1.0);
    // The file is visible to file_exists through the game folder, but deletion looks only in the
    // save area and so reports 0.
    EXPECT_EQ(Call("file_delete", {"own.txt"}).Real(), 0.0);
    EXPECT_TRUE(std::filesystem::exists(Game("own.txt"))) << "the game folder is never changed";
    WriteFile(Save("mine.txt"), "saved");
    EXPECT_EQ(Call("file_rename", {"mine.txt", "renamed.txt"}).Real(), 1.0);
    EXPECT_EQ(ReadFile(Save("renamed.txt")), "saved");
    EXPECT_EQ(Call("file_delete", {"renamed.txt"}).Real(), 1.0);
    EXPECT_EQ(Call("file_exists", {"renamed.txt"}).Real(), 0.0);
    // The file still exists in the game folder, so the 0 shows that renaming does not fall back to
    // it.
    EXPECT_EQ(Call("file_rename", {"own.txt", "x.txt"}).Real(), 0.0);
}

TEST_F(FileManagementTest, CopiesLandInTheSaveArea) {
    WriteFile(Game("src.bin"), std::string(10000, 'q'));
    // file_copy gives 0 on success and -1 on failure, unlike delete and rename, which give 1 on
    // success. The folder "deep" does not exist beforehand and is made by the copy.
    EXPECT_EQ(Call("file_copy", {"src.bin", "deep/copy.bin"}).Real(), 0.0);
    EXPECT_EQ(ReadFile(Save("deep/copy.bin")), std::string(10000, 'q'));
    EXPECT_EQ(Call("file_copy", {"missing.bin", "c.bin"}).Real(), -1.0);
    EXPECT_NE(normal.text.find("Unable to open source file missing.bin\n"), std::string::npos);
    // The source exists, so the failure comes from the destination, which lies outside the allowed
    // folders.
    EXPECT_EQ(Call("file_copy", {"src.bin", Outside("c.bin")}).Real(), -1.0);
    EXPECT_NE(normal.text.find("Unable to open destination file " + Outside("c.bin") + "\n"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(Outside("c.bin")));
}

TEST_F(FileManagementTest, FoldersAreMadeFoundAndDestroyedInTheSaveArea) {
    // Backslashes separate folders here as slashes do, and the missing parents are made along the
    // way: a, then a/b, then a/b/c.
    EXPECT_EQ(Call("directory_create", {"a\\b\\c"}).Real(), 1.0);
    EXPECT_TRUE(std::filesystem::is_directory(Save("a/b/c")));
    EXPECT_EQ(Call("directory_exists", {"a/b"}).Real(), 1.0);
    std::filesystem::create_directories(Game("levels"));
    EXPECT_EQ(Call("directory_exists", {"levels"}).Real(), 1.0) << "the game's folders count too";
    EXPECT_EQ(Call("directory_exists", {"nothing"}).Real(), 0.0);
    WriteFile(Save("a/b/locked.txt"), "x");
    // On Linux, removing an entry needs write permission on the folder holding it, not on the
    // entry. The 0444 file and the empty 0555 folder both lie in a/b, which stays writable.
    chmod(Save("a/b/locked.txt").c_str(), 0444);
    chmod(Save("a/b/c").c_str(), 0555);
    Call("directory_destroy", {"a"});
    EXPECT_FALSE(std::filesystem::exists(Save("a"))) << "read-only entries are removed too";
}

TEST_F(FileManagementTest, DestroyingAFolderNeverFollowsALink) {
    WriteFile(Outside("keep.txt"), "keep");
    std::filesystem::create_directories(Save("tree"));
    // The link itself has to go with the tree, but the folder it points to must keep its contents.
    std::filesystem::create_directory_symlink(root.PathOf("outside"), Save("tree/link"));
    Call("directory_destroy", {"tree"});
    EXPECT_FALSE(std::filesystem::exists(Save("tree")));
    EXPECT_EQ(ReadFile(Outside("keep.txt")), "keep");
}

TEST_F(FileManagementTest, SearchListsEachNameOnceSaveAreaFirst) {
    WriteFile(Save("both.sav"), "s");
    WriteFile(Game("both.sav"), "g");
    WriteFile(Game("game.sav"), "g");
    WriteFile(Game("readme"), "no dot");
    std::filesystem::create_directories(Game("folder.sav"));
    // Compared without sorting: both.sav comes from the save area, which is searched first, and
    // game.sav from the game folder. The game's own both.sav is left out as a repeat.
    EXPECT_EQ(FindAll("*.sav", 0), (std::vector<std::string>{"both.sav", "game.sav"}));
    // The folder attribute adds folders to the files instead of selecting folders alone. The names
    // are sorted because the order of entries within one directory is not specified.
    std::vector<std::string> withFolders = FindAll("*.sav", kAttrFolder);
    std::sort(withFolders.begin(), withFolders.end());
    EXPECT_EQ(withFolders, (std::vector<std::string>{"both.sav", "folder.sav", "game.sav"}));
    std::vector<std::string> everything = FindAll("*.*", 0);
    std::sort(everything.begin(), everything.end());
    EXPECT_EQ(everything, (std::vector<std::string>{"both.sav", "game.sav", "readme"})) << "\"*.*\" takes names without a dot";
    EXPECT_EQ(Call("file_find_next", {}).Text(), "") << "no search active";
    EXPECT_EQ(FindAll("*.none", 0), std::vector<std::string>{});
}

TEST_F(FileManagementTest, AttributesComeFromTheFileItself) {
    WriteFile(Game("plain.txt"), "x");
    WriteFile(Save(".hidden"), "x");
    WriteFile(Save("locked.txt"), "x");
    chmod(Save("locked.txt").c_str(), 0444);
    std::filesystem::create_directories(Save("dir"));
    // An ordinary file carries the archive attribute, so its result differs from the 0 given for a
    // missing one. A leading dot adds hidden, and a mode without write permission adds read-only.
    EXPECT_EQ(Call("file_attributes", {"plain.txt", 0}).Real(), kAttrArchive);
    EXPECT_EQ(Call("file_attributes", {".hidden", 0}).Real(), kAttrArchive | kAttrHidden);
    EXPECT_EQ(Call("file_attributes", {"locked.txt", 0}).Real(), kAttrArchive | kAttrReadOnly);
    // Asks the helper directly with a full path; a folder has the folder attribute alone, without
    // archive.
    EXPECT_EQ(FileAttributes(Save("dir").c_str()), kAttrFolder);
    EXPECT_EQ(Call("file_attributes", {"missing", 0}).Real(), 0.0);
}

// One input with the expected result of each split: path keeps the trailing separator, dir drops
// it, and ext includes its dot.
struct NameCase {
    const char* name;
    const char* path;
    const char* dir;
    const char* file;
    const char* ext;
};

TEST_F(FileManagementTest, FileNamesSplitOnLinuxAndGamePaths) {
    const NameCase cases[] = {
        {"/home/u/a/b.txt", "/home/u/a/", "/home/u/a", "b.txt", ".txt"},
        {"D:\\a\\b.txt", "D:\\a\\", "D:\\a", "b.txt", ".txt"},
        {"a\\b/c.txt", "a\\", "a", "b/c.txt", ".txt"},
        {"/my.dir/file", "/my.dir/", "/my.dir", "file", ""},
        {"a\\\\b", "a\\\\", "a", "b", ""},
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Call("filename_path", {c.name}).Text(), c.path);
        EXPECT_EQ(Call("filename_dir", {c.name}).Text(), c.dir);
        EXPECT_EQ(Call("filename_name", {c.name}).Text(), c.file);
        EXPECT_EQ(Call("filename_ext", {c.name}).Text(), c.ext);
        // The drive is empty even for the D: path.
        EXPECT_EQ(Call("filename_drive", {c.name}).Text(), "");
    }
    // A bare name has no folder part of its own, so it is looked up, and the folder where it was
    // found is returned. A name found nowhere gives an empty string.
    WriteFile(Save("saved.txt"), "x");
    EXPECT_EQ(Call("filename_path", {"saved.txt"}).Text(), Save("") + "/") << "found in the save area";
    EXPECT_EQ(Call("filename_dir", {"nowhere.txt"}).Text(), "");
}

TEST_F(FileManagementTest, ExtensionsAreChangedAtTheLastDot) {
    // The new extension may come with or without its dot, and an empty one removes the old dot
    // too. The last dot of the whole string counts, even one in a folder name, so /x/my.dir/file
    // is cut after /x/my.
    const char* cases[][3] = {{"a.txt", "png", "a.png"},
                              {"a.txt", ".png", "a.png"},
                              {"a", "png", "a.png"},
                              {"a.txt", "", "a"},
                              {"/x/my.dir/file", ".txt", "/x/my.txt"}};
    for (const auto& c : cases) EXPECT_EQ(Call("filename_change_ext", {c[0], c[1]}).Text(), c[2]) << c[0];
    // A number in place of the name gives an empty string here, whereas filename_path ends the
    // game for it.
    EXPECT_EQ(Call("filename_change_ext", {1, "png"}).Text(), "");
}

TEST_F(FileManagementTest, AMissingNameForTheFolderPartIsFatal) {
    Call("filename_path", {2});
    EXPECT_TRUE(s_exitStatus.has_value());
}

}  // namespace
