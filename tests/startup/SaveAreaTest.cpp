// The save area: XDG folders, the game name as one safe folder name, the
// prefix built once per pass.
#include "StartupTestSupport.h"
#include "core/SaveArea.h"

namespace {

// Drives the save area through its environment variables, game name and explicit folder, and
// compares the base folder and prefix that come out. The prefix is cached in process-wide state,
// so each test is bracketed by a reset. The usual order is to hand over a game name, then ask for
// the prefix, which builds it on first use. The variables point into a temporary folder.
class SaveAreaTest : public ::testing::Test {
protected:
    void SetUp() override { SaveArea_Reset(); }
    void TearDown() override { SaveArea_Reset(); }

    void UseGameName(const char* name, bool roaming = false) { SaveArea_SetGame(name, roaming); }

    UnmanagedCapture quiet{g_NormalConsole};
    TempFolder home;
    // Must stay declared after the temporary folder: members are initialised in declaration order,
    // and these three initialisers read its path.
    ScopedEnv homeVariable{"HOME", home.Path()};
    ScopedEnv dataHome{"XDG_DATA_HOME", home.Path() + "/data"};
    // The trailing slash is deliberate input: the base folder is expected without it, and the
    // prefix with a single slash before the game name.
    ScopedEnv configHome{"XDG_CONFIG_HOME", home.Path() + "/config/"};
};

TEST_F(SaveAreaTest, TheXdgVariablesGiveTheBaseFolders) {
    EXPECT_EQ(SaveArea_BaseFolder(false), home.Path() + "/data");
    EXPECT_EQ(SaveArea_BaseFolder(true), home.Path() + "/config");
}

TEST_F(SaveAreaTest, WithoutTheVariablesTheHomeFoldersAreUsed) {
    ScopedEnv noData("XDG_DATA_HOME", std::nullopt);
    ScopedEnv noConfig("XDG_CONFIG_HOME", std::nullopt);
    EXPECT_EQ(SaveArea_BaseFolder(false), home.Path() + "/.local/share");
    EXPECT_EQ(SaveArea_BaseFolder(true), home.Path() + "/.config");
}

TEST_F(SaveAreaTest, RelativeOrEmptyVariablesDoNotCount) {
    // The XDG rules accept absolute paths only and treat an empty value as unset, so both lookups
    // fall back to the home folder.
    ScopedEnv relativeData("XDG_DATA_HOME", std::string("relative/data"));
    ScopedEnv emptyConfig("XDG_CONFIG_HOME", std::string());
    EXPECT_EQ(SaveArea_BaseFolder(false), home.Path() + "/.local/share");
    EXPECT_EQ(SaveArea_BaseFolder(true), home.Path() + "/.config");
}

TEST_F(SaveAreaTest, WithoutAnyFolderThereIsNoPrefix) {
    // The configuration variable stays set, yet it does not help: a game without the roaming flag
    // uses the data folder alone.
    ScopedEnv noData("XDG_DATA_HOME", std::nullopt);
    ScopedEnv noHome("HOME", std::nullopt);
    UseGameName("Game");
    EXPECT_EQ(SaveArea_BaseFolder(false), "");
    EXPECT_EQ(SavePrePend(), nullptr);
}

TEST_F(SaveAreaTest, ThePrefixIsTheLocalFolderAndTheGameName) {
    // Opened before the first prefix request, because the line it looks for is written while the
    // prefix is being built.
    UnmanagedCapture normal(g_NormalConsole);
    UseGameName("FixtureGame");
    const std::string expected = home.Path() + "/data/FixtureGame/";
    ASSERT_NE(SavePrePend(), nullptr);
    EXPECT_EQ(std::string(SavePrePend()), expected);
    EXPECT_TRUE(normal.Says("SavePrePend = " + expected + "\n"));
}

TEST_F(SaveAreaTest, TheRoamingFlagChoosesTheConfigurationFolder) {
    UseGameName("FixtureGame", true);
    ASSERT_NE(SavePrePend(), nullptr);
    EXPECT_EQ(std::string(SavePrePend()), home.Path() + "/config/FixtureGame/");
}

TEST_F(SaveAreaTest, ThePrefixIsBuiltOnceAndAgainForANewGame) {
    EXPECT_EQ(SavePrePend(), nullptr) << "no game handed over yet";
    UseGameName("First");
    const std::string first = SavePrePend();
    EXPECT_EQ(first, home.Path() + "/data/First/");
    // Changing the variable alone has no effect on a built prefix; the next game name makes it be
    // read again, giving /other/Second/.
    ScopedEnv otherData("XDG_DATA_HOME", home.Path() + "/other");
    EXPECT_EQ(std::string(SavePrePend()), first) << "kept for the pass";
    UseGameName("Second");
    EXPECT_EQ(std::string(SavePrePend()), home.Path() + "/other/Second/");
    SaveArea_Reset();
    EXPECT_EQ(SavePrePend(), nullptr);
}

TEST_F(SaveAreaTest, UnsafeGameNamesAreReplacedByTheFallback) {
    UnmanagedCapture normal(g_NormalConsole);
    // Two adjacent dots are refused even inside a name, as in x..y, while the single dot of a.b
    // passes below.
    const char* unsafe[] = {"../escape", "a/b", "a\\b", "..", "x..y", "/abs", ""};
    for (const char* name : unsafe) {
        SCOPED_TRACE(name);
        EXPECT_EQ(SaveArea_FolderName(name), kSaveAreaFallbackName);
    }
    EXPECT_EQ(SaveArea_FolderName(nullptr), kSaveAreaFallbackName);
    EXPECT_EQ(SaveArea_FolderName("My Game 2"), "My Game 2");
    EXPECT_EQ(SaveArea_FolderName("a.b"), "a.b");

    UseGameName("../../etc");
    EXPECT_EQ(std::string(SavePrePend()), home.Path() + "/data/" + kSaveAreaFallbackName + "/");
    EXPECT_TRUE(normal.Says("not a safe folder name"));
}

TEST_F(SaveAreaTest, AFolderGivenForTheNextGameIsThePrefix) {
    UseGameName("Ignored");
    // Replaces the prefix derived from the game name; a closing slash is added only when the
    // folder lacks one.
    SaveArea_UseFolder("/saves/next");
    EXPECT_STREQ(SavePrePend(), "/saves/next/");
    SaveArea_UseFolder("/saves/other/");
    EXPECT_STREQ(SavePrePend(), "/saves/other/");
    UseGameName("Header read later");
    EXPECT_STREQ(SavePrePend(), "/saves/other/") << "the given folder outlasts the header";
}

}  // namespace
