// The save area: XDG folders, the game name as one safe folder name, the
// prefix built once per pass.
#include "StartupTestSupport.h"
#include "core/ContainerFormat.h"
#include "files/SaveArea.h"
#include "world/GameHeader.h"

namespace {

class SaveAreaTest : public ::testing::Test {
protected:
    void SetUp() override {
        SaveArea_Reset();
        m_savedName = g_GameHeader.gameName;
        m_savedFlags = g_GameHeader.windowFlags;
    }
    void TearDown() override {
        SaveArea_Reset();
        g_GameHeader.gameName = m_savedName;
        g_GameHeader.windowFlags = m_savedFlags;
    }

    void UseGameName(const char* name) {
        m_name = name;
        g_GameHeader.gameName = m_name.data();
    }

    UnmanagedCapture quiet{g_NormalConsole};
    TempFolder home;
    ScopedEnv homeVariable{"HOME", home.Path()};
    ScopedEnv dataHome{"XDG_DATA_HOME", home.Path() + "/data"};
    ScopedEnv configHome{"XDG_CONFIG_HOME", home.Path() + "/config/"};

private:
    std::string m_name;
    char* m_savedName = nullptr;
    uint32_t m_savedFlags = 0;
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
    ScopedEnv relativeData("XDG_DATA_HOME", std::string("relative/data"));
    ScopedEnv emptyConfig("XDG_CONFIG_HOME", std::string());
    EXPECT_EQ(SaveArea_BaseFolder(false), home.Path() + "/.local/share");
    EXPECT_EQ(SaveArea_BaseFolder(true), home.Path() + "/.config");
}

TEST_F(SaveAreaTest, WithoutAnyFolderThereIsNoPrefix) {
    ScopedEnv noData("XDG_DATA_HOME", std::nullopt);
    ScopedEnv noHome("HOME", std::nullopt);
    UseGameName("Game");
    EXPECT_EQ(SaveArea_BaseFolder(false), "");
    EXPECT_EQ(SavePrePend(), nullptr);
}

TEST_F(SaveAreaTest, ThePrefixIsTheLocalFolderAndTheGameName) {
    UnmanagedCapture normal(g_NormalConsole);
    UseGameName("FixtureGame");
    g_GameHeader.windowFlags = 0;
    const std::string expected = home.Path() + "/data/FixtureGame/";
    ASSERT_NE(SavePrePend(), nullptr);
    EXPECT_EQ(std::string(SavePrePend()), expected);
    EXPECT_TRUE(normal.Says("SavePrePend = " + expected + "\n"));
}

TEST_F(SaveAreaTest, TheRoamingFlagChoosesTheConfigurationFolder) {
    UseGameName("FixtureGame");
    g_GameHeader.windowFlags = kWindowFlagRoamingSaveArea;
    ASSERT_NE(SavePrePend(), nullptr);
    EXPECT_EQ(std::string(SavePrePend()), home.Path() + "/config/FixtureGame/");
}

TEST_F(SaveAreaTest, ThePrefixIsBuiltOncePerPass) {
    UseGameName("First");
    const std::string first = SavePrePend();
    UseGameName("Second");
    EXPECT_EQ(std::string(SavePrePend()), first);
    SaveArea_Reset();
    EXPECT_EQ(std::string(SavePrePend()), home.Path() + "/data/Second/");
}

TEST_F(SaveAreaTest, UnsafeGameNamesAreReplacedByTheFallback) {
    UnmanagedCapture normal(g_NormalConsole);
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
    SaveArea_UseFolder("/saves/next");
    EXPECT_STREQ(SavePrePend(), "/saves/next/");
    SaveArea_UseFolder("/saves/other/");
    EXPECT_STREQ(SavePrePend(), "/saves/other/");
}

}  // namespace
