// The path rules: where a name the game gives is written and read from, for the
// current folder at, above and outside the game folder.
#include "core/GameFiles.h"
#include "core/MemoryManager.h"
#include "core/SaveArea.h"
#include "support/CapturingConsole.h"
#include "support/TempFolder.h"

#include "gtest/gtest.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Test folders: R the root of the test, G the game folder (also the working
// folder), S the save area, O a folder outside them all.
class PathRulesTest : public ::testing::Test {
protected:
    // The path code works on process-wide state: the current folder, the game folders, the save
    // area and the allow lists. Each test therefore starts from a reset state and its own folder
    // tree.
    void SetUp() override {
        // Remembered before any test changes it, so that TearDown can go back.
        m_previous = std::filesystem::current_path().string();
        for (const char* folder : {"game", "game/sub", "save", "outside", "elsewhere"}) {
            std::filesystem::create_directories(root.PathOf(folder));
        }
        SaveArea_Reset();
        SaveArea_UseFolder(root.PathOf("save"));
        GameFiles_Reset();
        // The second argument ends in '/', as a working directory that names are appended to.
        // Joined with a name that starts with a backslash it gives forms like "{G}/\trv2.dat",
        // which the table resolves.
        GameFiles_SetFolders(root.PathOf("game").c_str(), (root.PathOf("game") + "/").c_str());
        SavePrePend();  // its one log line
        // Tests compare the console text as a whole, so the line logged during setup must not be
        // left in it.
        normal.text.clear();
    }
    // The current folder is restored first, while the test's folders still exist; the root folder
    // is a member and is destroyed only after this.
    void TearDown() override {
        std::filesystem::current_path(m_previous);
        GameFiles_Reset();
        SaveArea_Reset();
    }

    // R, G, S and O in a text become the test's folders.
    std::string Expand(std::string text) const {
        const std::pair<const char*, std::string> tokens[] = {
            {"{R}", root.Path()}, {"{G}", root.PathOf("game")}, {"{S}", root.PathOf("save")},
            {"{O}", root.PathOf("outside")}};
        for (const auto& [token, value] : tokens) {
            // Each search starts again from the front, which ends because the folder paths put in
            // contain none of the tokens.
            for (size_t at = text.find(token); at != std::string::npos; at = text.find(token)) {
                text.replace(at, std::string(token).size(), value);
            }
        }
        return text;
    }

    void ChangeTo(const std::string& folder) { std::filesystem::current_path(Expand(folder)); }

    // The buffer is filled with 'x' so that a result without a terminator, or one never written,
    // cannot pass for an empty string. The return value is ignored: a refusal shows as "".
    static std::string Save(const std::string& name, size_t capacity = kResolvedPathCapacity) {
        std::vector<char> out(capacity, 'x');
        ResolveSavePath(out.data(), capacity, name.c_str());
        return out.data();
    }
    static std::string Read(const std::string& name, size_t capacity = kResolvedPathCapacity) {
        std::vector<char> out(capacity, 'x');
        ResolveReadPath(out.data(), capacity, name.c_str());
        return out.data();
    }

    TempFolder root{"gamefiles"};
    // Gathers what is written to the normal console. Tests clear the text between steps to tell
    // which call wrote a line.
    CapturingConsole normal{g_NormalConsole};

private:
    std::string m_previous;
};

struct PathCase {
    const char* what;
    const char* current;  // the current folder during the resolution
    const char* name;
    const char* save;  // "" = refused
    // "" = refused, as for save.
    const char* read;
};

// Saving and reading can differ for one name. From {R}, "game/x.txt" saves below {S} with its
// folder kept, but reads as {G}/x.txt, because the full name lies in the game folder. From {R}, a
// full save-area name reads as {G}/save/x/y.txt, its part below the current folder; from {G} it
// lies below neither folder and is refused.
constexpr PathCase kPathCases[] = {
    {"a bare name", "{G}", "save.ini", "{S}/save.ini", "{G}/save.ini"},
    {"'\\' names make folders", "{G}", "a\\b\\f.txt", "{S}/a/b/f.txt", "{G}/a/b/f.txt"},
    {"working_directory + '\\' name, current at the game folder", "{G}", "{G}/\\trv2.dat", "{S}/trv2.dat",
     "{G}/trv2.dat"},
    {"working_directory name, current above the game folder", "{R}", "{G}/\\trv2.dat", "{S}/trv2.dat",
     "{G}/trv2.dat"},
    {"working_directory name, current below the game folder", "{G}/sub", "{G}/\\trv2.dat", "{S}/trv2.dat",
     "{G}/trv2.dat"},
    {"a relative name through the game folder, current above it", "{R}", "game/x.txt", "{S}/game/x.txt",
     "{G}/x.txt"},
    {"working_directory name, current outside the game folder", "{O}", "{G}/trv2.dat", "{S}/trv2.dat",
     "{G}/trv2.dat"},
    {"a bare name, current outside the game folder", "{O}", "f.txt", "{S}/f.txt", "{G}/f.txt"},
    {"a name already in the save area", "{G}", "{S}/x/y.txt", "{S}/x/y.txt", ""},
    {"a save-area name with the current folder above it", "{R}", "{S}/x/y.txt", "{S}/x/y.txt",
     "{G}/save/x/y.txt"},
    {"an outside name", "{G}", "{O}/secret.txt", "", ""},
    {"a system file", "{G}", "/etc/passwd", "", ""},
    {"folders match case-sensitively", "{O}", "{R}/GAME/x.txt", "", ""},
    {"'..' folds inside the game folder", "{G}", "a/../b.txt", "{S}/b.txt", "{G}/b.txt"},
    {"'..' folding that stays inside the save area", "{G}", "{S}/a/../../save/b.txt", "{S}/b.txt", ""},
    {"'..' climbing out of the save area", "{G}", "{S}/../outside/b.txt", "", ""},
    {"'..' climbing to the root", "{G}", "../../../../../../../../../../../etc/passwd", "", ""},
    {"'.' and doubled separators", "{G}", ".//a/./\\b.txt", "{S}/a/b.txt", "{G}/a/b.txt"},
    {"the root as current folder", "/", "f.txt", "{S}/f.txt", "{G}/f.txt"},
};

TEST_F(PathRulesTest, NamesResolveByTheRulesTable) {
    for (const PathCase& row : kPathCases) {
        SCOPED_TRACE(row.what);
        // Resolution depends on the current folder of the process, so it is set anew for each row.
        ChangeTo(row.current);
        // An empty expectation has no tokens and stays empty, which is how a refusal comes back
        // from Save and Read.
        EXPECT_EQ(Save(Expand(row.name)), Expand(row.save));
        EXPECT_EQ(Read(Expand(row.name)), Expand(row.read));
    }
}

// Earlier versions saved a full name in the game folder below the folders
// between the current folder and the game's: such a file moves to the name's
// place the first time the name is resolved, and never over a newer file.
TEST_F(PathRulesTest, AFileInThePlaceThatDependedOnTheStartFolderMovesOnce) {
    std::filesystem::create_directories(root.PathOf("save/game"));
    // With {R} as current folder, the folder between it and the game's files is "game", so the
    // former place of {G}/trv2.dat is {S}/game/trv2.dat.
    const std::string former = root.PathOf("save/game/trv2.dat");
    std::ofstream(former) << "settings\n";
    ChangeTo("{R}");
    EXPECT_EQ(Save(Expand("{G}/\\trv2.dat")), Expand("{S}/trv2.dat"));
    EXPECT_FALSE(std::filesystem::exists(former));
    std::ifstream moved(root.PathOf("save/trv2.dat"));
    std::string line;
    ASSERT_TRUE(std::getline(moved, line));
    EXPECT_EQ(line, "settings");
    EXPECT_EQ(normal.text, Expand("Moved '{S}/game/trv2.dat' to '{S}/trv2.dat'\n"));

    // The former place is filled again while the new place already has a file. This time the
    // resolver must leave both alone and log nothing.
    std::ofstream(former) << "older\n";
    normal.text.clear();
    EXPECT_EQ(Save(Expand("{G}/\\trv2.dat")), Expand("{S}/trv2.dat"));
    EXPECT_TRUE(std::filesystem::exists(former)) << "a file already in the new place is kept";
    std::ifstream kept(root.PathOf("save/trv2.dat"));
    // Still the contents from the first move, not "older".
    ASSERT_TRUE(std::getline(kept, line));
    EXPECT_EQ(line, "settings");
    EXPECT_EQ(normal.text, "");
}

TEST_F(PathRulesTest, ARefusedSaveIsReportedWithItsFullName) {
    ChangeTo("{G}");
    // The message shows the folded name: from {G}, "../outside/n.txt" becomes {O}/n.txt.
    EXPECT_EQ(Save("../outside/n.txt"), "");
    EXPECT_EQ(normal.text, Expand("Error! not allowing save with filename '{O}/n.txt'\n"));
    normal.text.clear();
    EXPECT_EQ(Read("../outside/n.txt"), "");
    EXPECT_EQ(normal.text, "") << "reading refuses silently";
}

TEST_F(PathRulesTest, MissingAndEmptyNamesGiveEmptyResults) {
    // The buffer starts with text so that the checks can tell a result set to empty from a buffer
    // left untouched on refusal.
    char out[16] = "unchanged";
    EXPECT_FALSE(ResolveSavePath(out, sizeof out, nullptr));
    EXPECT_STREQ(out, "");
    std::strcpy(out, "unchanged");
    EXPECT_FALSE(ResolveReadPath(out, sizeof out, ""));
    EXPECT_STREQ(out, "");
}

TEST_F(PathRulesTest, AResultThatDoesNotFitIsRefusedNotCut) {
    ChangeTo("{G}");
    const std::string name = "n.txt";
    // The characters of the result plus one for the terminator: the smallest capacity that can
    // succeed.
    const size_t exact = Expand("{S}/n.txt").size() + 1;
    EXPECT_EQ(Save(name, exact), Expand("{S}/n.txt")) << "fits with its terminator";
    EXPECT_EQ(Save(name, exact - 1), "");
    // The length without the terminator, so one byte short for reading as well.
    EXPECT_EQ(Read(name, Expand("{G}/n.txt").size()), "");
    // Refused even with the default capacity that Save and Read use.
    const std::string longName(3000, 'a');
    EXPECT_EQ(Save(longName), "");
    EXPECT_EQ(Read(longName), "");
    // Eight bytes for the result and a guard byte at index 8. The resolver is told 8, so the guard
    // must survive.
    std::vector<char> small(8, 'x');
    small.push_back('!');
    EXPECT_FALSE(ResolveSavePath(small.data(), 8, name.c_str()));
    EXPECT_EQ(small[8], '!') << "nothing written past the capacity";
}

TEST_F(PathRulesTest, AnEmptyWorkingFolderMatchesNoName) {
    // An empty text is a prefix of every name, so a plain prefix comparison would let any name
    // through. An empty working folder has to be left out of the matching.
    GameFiles_SetFolders(root.PathOf("game").c_str(), "");
    ChangeTo("{O}");
    // With the working folder set, the table resolves this same name to {S}/trv2.dat from the same
    // current folder; without it nothing ties the name to the game.
    EXPECT_EQ(Save(Expand("{G}/trv2.dat")), "");
    EXPECT_EQ(Read(Expand("{G}/trv2.dat")), "");
    EXPECT_EQ(Save("here.txt"), Expand("{S}/here.txt")) << "the current folder still counts";
}

TEST_F(PathRulesTest, WithoutASaveAreaEverySaveIsRefused) {
    SaveArea_UseFolder("");
    ChangeTo("{G}");
    EXPECT_EQ(Save("save.ini"), "");
    EXPECT_EQ(Read("save.ini"), Expand("{G}/save.ini")) << "reading does not need the save area";
}

TEST_F(PathRulesTest, DialogPicksAreKeptWhereThePlayerChoseThem) {
    ChangeTo("{G}");
    const std::string picked = Expand("{O}/Picked.txt");
    // The last argument chooses how an entry matches: false for the whole name, true for every
    // name that starts with it. Reading and saving have separate lists, so a pick is added to
    // both.
    AllowList_Add(&ReadAllowList, picked.c_str(), false);
    AllowList_Add(&SaveAllowList, picked.c_str(), false);
    const std::string otherCase = Expand("{O}/PICKED.TXT");
    // The result has the caller's spelling, not that of the list entry.
    EXPECT_EQ(Read(otherCase), otherCase) << "exact entries ignore ASCII case";
    EXPECT_EQ(Save(picked), picked);
    EXPECT_EQ(normal.text, "") << "a listed outside name saves without a message";
    EXPECT_EQ(Save(Expand("{O}/Picked.txt2")), "") << "exact entries match whole names";

    AllowList_Add(&SaveAllowList, Expand("{O}/Folder/").c_str(), true);
    // A prefix entry also ignores case and covers folders at any depth below it.
    EXPECT_EQ(Save(Expand("{O}/folder/deep/x.bin")), Expand("{O}/folder/deep/x.bin"));
    EXPECT_TRUE(AllowList_ContainsPrefix(SaveAllowList, Expand("{O}/FOLDER/y").c_str()));
    EXPECT_FALSE(AllowList_ContainsPrefix(SaveAllowList, picked.c_str())) << "exact entries are no prefixes";
}

TEST_F(PathRulesTest, AListedNameInsideTheGameFolderIsRedirected) {
    ChangeTo("{G}");
    const std::string inside = Expand("{G}/chosen.sav");
    AllowList_Add(&SaveAllowList, inside.c_str(), false);
    // The allow list opens places outside the game folder only. Inside it the save area still
    // wins, and the change of place is logged as a warning.
    EXPECT_EQ(Save(inside), Expand("{S}/chosen.sav"));
    EXPECT_EQ(normal.text, Expand("Warning! Save location - redirected to: '{S}/chosen.sav'\n"));
}

TEST_F(PathRulesTest, OpenedFoldersRefuseTheRootAndRelativeNames) {
    ChangeTo("{G}");
    GameFiles_AllowSaveFolder("/");
    GameFiles_AllowSaveFolder("relative/folder");
    // Folds to the root, so it must be refused like "/" itself; a root prefix would allow saving
    // anywhere.
    GameFiles_AllowSaveFolder("/a/../");
    EXPECT_EQ(SaveAllowList, nullptr);
    // Given without a trailing '/', and still "asyncx" below must not match it.
    GameFiles_AllowSaveFolder(Expand("{O}/async").c_str());
    EXPECT_EQ(Save(Expand("{O}/async/slot.dat")), Expand("{O}/async/slot.dat"));
    EXPECT_EQ(Save(Expand("{O}/asyncx/slot.dat")), "") << "a prefix ends at a folder boundary";
}

TEST_F(PathRulesTest, TheWrappersCreateFoldersLoadAndProbe) {
    ChangeTo("{G}");
    // The array holds four bytes with its terminator; only three are written, and the load below
    // must report 3.
    const char bytes[] = "abc";
    // Neither "a" nor "b" exists in the save area yet: the write has to make them, and the
    // backslashes become folder separators.
    ASSERT_TRUE(SavePathWriteFile("a\\b\\f.txt", bytes, 3));
    EXPECT_TRUE(std::filesystem::is_regular_file(Expand("{S}/a/b/f.txt")));
    EXPECT_TRUE(SavePathFileExists("a/b/f.txt"));
    EXPECT_FALSE(ReadPathFileExists("a/b/f.txt")) << "reading never looks into the save area";
    int32_t size = -1;
    uint8_t* data = SavePathLoadFile("a/b/f.txt", &size);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(size, 3);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(data), 3), "abc");
    // The loaded data is a managed block that the caller owns and must free.
    MemoryManager_FreeBlock(data);

    root.Write("game/empty.bin", std::string());
    size = -1;
    data = ReadPathLoadFile("empty.bin", &size);
    ASSERT_NE(data, nullptr) << "an empty file loads as a one-byte block";
    EXPECT_EQ(size, 0);
    MemoryManager_FreeBlock(data);

    // An arbitrary value that the failed load must leave as it is.
    size = 7;
    EXPECT_EQ(ReadPathLoadFile("missing.bin", &size), nullptr);
    EXPECT_EQ(size, 7) << "a failed load leaves the size";
    EXPECT_FALSE(FileCanOpen(root.PathOf("game").c_str())) << "a folder is no file";
    EXPECT_FALSE(SavePathWriteFile(Expand("{O}/x").c_str(), bytes, 3));
}

TEST_F(PathRulesTest, TheCurrentFolderIsAskedAtEveryResolution) {
    ChangeTo("{G}");
    // Refused, since {O} is outside every folder that counts. Once it is the current folder, the
    // same full name is "n.txt" below it and goes to {S}/n.txt. A remembered current folder would
    // fail the second check.
    EXPECT_EQ(Save(Expand("{O}/n.txt")), "");
    ChangeTo("{O}");
    EXPECT_EQ(Save(Expand("{O}/n.txt")), Expand("{S}/n.txt"));
}

}  // namespace
