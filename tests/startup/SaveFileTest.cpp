// The fixture game keeps a save file as the game does: written with the text
// file built-ins to working_directory + "\trv2.dat", found again in the save
// area on the next run. "options.ini" beside the game is read at start-up.
#include "RunnerRunSupport.h"
#include "support/BuiltinCallByName.h"
#include "world/BuiltinVariables.h"

#include <filesystem>
#include <optional>

namespace {

// Empty until ReadSaveFile finds the save file and reads its number. The frame routine takes no
// arguments, so what it learns leaves the run through this global.
std::optional<double> g_ReadBack;

// Gives -1.0 when the built-in leaves the result alone or returns something that is not a real.
// The number is copied out before the release, because the result may not be read after it.
double CallReal(const char* name, std::initializer_list<CallArg> arguments) {
    CTaggedValue result = TaggedValue_Real(-1.0);
    CallBuiltinByName(name, arguments, result);
    const double value = result.Kind() == KIND_REAL ? result.real : -1.0;
    TaggedValue_Release(&result);
    return value;
}

// The game's own name for its save file.
std::string SaveFileName() { return std::string(Variable_BuiltIn_WorkingDirectory()) + "\\trv2.dat"; }

// Does the whole save within a single frame and then ends the run, so the file is closed before a
// second run looks for it.
int32_t WriteSaveFile() {
    const double id = CallReal("file_text_open_write", {SaveFileName()});
    CallReal("file_text_write_real", {id, 42.5});
    CallReal("file_text_writeln", {id});
    CallReal("file_text_close", {id});
    Run_SetRunning(false);
    return 60;
}

// When the file is missing, g_ReadBack stays empty, so a test can tell "not found" from a wrong
// number. The options tests use this routine just to end their run, as their fresh save area holds
// no save file.
int32_t ReadSaveFile() {
    if (CallReal("file_exists", {SaveFileName()}) == 1.0) {
        const double id = CallReal("file_text_open_read", {SaveFileName()});
        g_ReadBack = CallReal("file_text_read_real", {id});
        CallReal("file_text_close", {id});
    }
    Run_SetRunning(false);
    return 60;
}

class SaveFileTest : public RunnerRunTest {
protected:
    void SetUp() override {
        RunnerRunTest::SetUp();
        g_ReadBack.reset();
    }
    void TearDown() override {
        Runner_SetFrameRoutine(nullptr);
        RunnerRunTest::TearDown();
    }

    // The order of these two members matters: dataHome takes its value from saves, so saves must
    // be built first. Destruction goes the other way, so the variable is restored before the
    // folder object goes.
    TempFolder saves;
    ScopedEnv dataHome{"XDG_DATA_HOME", saves.Path()};
};

TEST_F(SaveFileTest, TheGameWritesItsSaveFileInTheSaveAreaAndReadsItBack) {
    const std::string game = games.Write("data.win", PackFixtureGame());
    Runner_SetFrameRoutine(&WriteSaveFile);
    ASSERT_EQ(Run({"-game", game}, &FixtureGame_FillCompiledGameInfo), 0);
    const std::string saved = saves.Path() + "/FixtureGame/trv2.dat";
    EXPECT_TRUE(std::filesystem::is_regular_file(saved));
    EXPECT_FALSE(std::filesystem::exists(games.PathOf("trv2.dat"))) << "the game folder is not written";
    ExpectMemoryBackToStart();

    // The second run shares the process with the first, but g_ReadBack is set nowhere except in
    // ReadSaveFile, so 42.5 can only have come through the file.
    Runner_SetFrameRoutine(&ReadSaveFile);
    ASSERT_EQ(Run({"-game", game}, &FixtureGame_FillCompiledGameInfo), 0);
    ASSERT_TRUE(g_ReadBack.has_value());
    EXPECT_EQ(*g_ReadBack, 42.5);
    ExpectMemoryBackToStart();
}

TEST_F(SaveFileTest, OptionsBesideTheGameAreReadAndShown) {
    const std::string game = games.Write("data.win", PackFixtureGame());
    games.Write("options.ini", std::string("[DEFAULT]\r\nDebug=1\r\n"));
    Runner_SetFrameRoutine(&ReadSaveFile);
    ASSERT_EQ(Run({"-game", game}, &FixtureGame_FillCompiledGameInfo), 0);
    // The last "\r\n" belongs to the file; the single "\n" after it is added by the log message.
    EXPECT_TRUE(Says(games.PathOf("options.ini") + " file contents: [DEFAULT]\r\nDebug=1\r\n\n"));
    EXPECT_FALSE(Says("!!!!No INI File"));
    ExpectMemoryBackToStart();
}

TEST_F(SaveFileTest, EachOptionsLineIsShownUpToItsFirst200Characters) {
    const std::string game = games.Write("data.win", PackFixtureGame());
    const std::string huge(50000, 'x');
    const std::string lettered = std::string(194, 'a') + "\xc3\xb1\xc3\xb1tail";
    games.Write("options.ini", "[DEFAULT]\r\nNote=" + huge + "\r\nName=" + lettered + "\nDebug=1\r\n");
    Runner_SetFrameRoutine(&ReadSaveFile);
    ASSERT_EQ(Run({"-game", game}, &FixtureGame_FillCompiledGameInfo), 0);
    // The key counts towards the 200 characters: "Note=" is 5, so 195 x's are shown, and 50000 -
    // 195 = 49805 are left over. The line's own ending is kept after the note.
    const std::string shownNote = "Note=" + std::string(195, 'x') + "... (49805 more characters)\r\n";
    // Characters, not bytes: the 200th is the two-byte letter, whole.
    const std::string shownName = "Name=" + std::string(194, 'a') + "\xc3\xb1... (5 more characters)\n";
    // For the second line, 5 + 194 = 199 characters come before the first two-byte letter, which
    // is the 200th. The other such letter and "tail" make the 5 that are left.
    EXPECT_TRUE(Says(games.PathOf("options.ini") + " file contents: [DEFAULT]\r\n" + shownNote + shownName +
                     "Debug=1\r\n\n"))
        << normal.Text().substr(0, 2000);
    EXPECT_LT(normal.Text().size(), size_t{20000}) << "the long line is not copied into the log";
    ExpectMemoryBackToStart();
}

}  // namespace
