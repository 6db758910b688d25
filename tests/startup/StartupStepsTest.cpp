// Steps of start-up beyond the plain boot: a container built into the
// executable, the debug-information file beside the game, failed preparation
// steps, and the built-in function families with the checked mode.
#include "RunnerRunSupport.h"
#include "code/BuiltinFunctions.h"
#include "core/ContainerFormat.h"
#include "ds/DsGridFunctions.h"
#include "packer/ContainerBytes.h"
#include "packer/FixtureGame.h"
#include "graphics/TextureSink.h"
#include "app/internal/ProcessPaths.h"
#include "app/Startup.h"

#include <cstring>
#include <functional>
#include <set>
#include <string>

namespace {

using ByteList = std::vector<uint8_t>;

// The fixture game with its container compiled in.
ByteList g_Embedded;

// The info points straight into g_Embedded's storage, so the vector must not be resized or cleared
// until the run has ended.
void FillWithEmbeddedContainer(CompiledGameInfo* out) {
    FixtureGame_FillCompiledGameInfo(out);
    out->container = g_Embedded.data();
    out->containerSize = static_cast<uint32_t>(g_Embedded.size());
}

class StartupStepsTest : public RunnerRunTest {};

TEST_F(StartupStepsTest, AnEmbeddedContainerIsUsedAsACopyAndNoGameFileIsOpened) {
    g_Embedded = PackFixtureGame();
    // Compared with g_Embedded after the run: a loader that patched the container in place, rather
    // than its own copy, would make the two differ.
    const ByteList original = g_Embedded;
    // Texture ids that differ from the stored page numbers show any rewrite.
    TextureSink_Reset(700);

    // No file is ever written under this name, so status 0 shows that the container came from
    // memory.
    EXPECT_EQ(Run({"-game", games.PathOf("never-opened.win")}, &FillWithEmbeddedContainer), 0);

    const std::string executable = GetExecutablePath();
    // With an embedded container the executable stands in for the game file, so options.ini is
    // looked for in the executable's folder. The folder text ends with its separator, as the file
    // name is appended directly.
    const std::string folder = ProcessPaths_FolderOf(executable);
    EXPECT_TRUE(normal.Says("Reading File " + executable + "\n"));
    EXPECT_TRUE(normal.Says("Checking if INIFile " + folder + "options.ini Exists\n"));
    EXPECT_FALSE(normal.Says("Loaded File"));
    EXPECT_FALSE(normal.Says("RunnerLoadGame() - "));
    EXPECT_TRUE(normal.Says("IFF wad found\n"));
    EXPECT_TRUE(normal.Says("StartGame() - DONE\n"));
    EXPECT_EQ(g_Embedded, original);
    ExpectMemoryBackToStart();
    ProcessPaths_Free();
    g_Embedded.clear();
    // clear() keeps the capacity, so this asks for the storage itself to be given back rather than
    // held by the global for the rest of the process.
    g_Embedded.shrink_to_fit();
}

// A debug-information file: "FORM", its length, then one DBGI chunk of one word.
ByteList DebugInfoFile() {
    // Layout of the 20 bytes: "FORM" at 0, its length at 4, "DBGI" at 8, its length at 12 and one
    // zero word at 16. The outer length is 20 - 8 = 12 and the chunk's is 20 - 16 = 4.
    ByteList bytes(20, 0);
    std::memcpy(bytes.data(), "FORM", 4);
    packer::WriteWord(bytes, 4, 12);
    std::memcpy(bytes.data() + 8, "DBGI", 4);
    packer::WriteWord(bytes, 12, 4);
    return bytes;
}

TEST_F(StartupStepsTest, TheDebugInformationFileBesideTheGameIsRead) {
    const std::string path = games.Write("data.win", PackFixtureGame());
    // The name is the game's own path with its extension replaced: data.win leads to data.qldebug
    // in the same folder.
    games.Write("data.qldebug", DebugInfoFile());
    ASSERT_EQ(Run({"-game", path}, &FixtureGame_FillCompiledGameInfo), 0);
    EXPECT_TRUE(normal.Says("Process Chunk: DBGI   4\n"));
    ExpectMemoryBackToStart();
}

TEST_F(StartupStepsTest, OnlyTheFileNameDotCountsForTheDebugInformationFile) {
    // The game file has no extension; the dot is in its folder's name. A damaged
    // file where that dot would lead must not be looked at.
    std::filesystem::create_directory(games.PathOf("games.v2"));
    const std::string path = games.Write("games.v2/data", PackFixtureGame());
    // Cutting the whole path at its last dot would turn "games.v2/data" into "games" and lead to
    // this file, whose text would then be refused with the message checked below.
    games.Write("games.qldebug", std::string("not a debug-information file"));
    EXPECT_EQ(Run({"-game", path}, &FixtureGame_FillCompiledGameInfo), 0);
    EXPECT_FALSE(Says("Debug information file refused"));
    EXPECT_TRUE(normal.Says("StartGame() - DONE\n"));
}

// One way to spoil a good fixture game: change is applied just before the container is built, and
// message is what the error console must then show.
struct PreparationFailure {
    const char* name;
    std::function<void(packer::FixtureGame&)> change;
    const char* message;
};

// The first name starts with a digit. The second script asks for unit 99, while the scripts that
// the test adds use units 0 and 1.
const PreparationFailure kPreparationFailures[] = {
    {"a constant with an invalid name",
     [](packer::FixtureGame& game) { game.AddConstant(std::string("1bad"), std::string("0")); },
     "Failed to define the constants."},
    {"a script without a compiled unit", [](packer::FixtureGame& game) { game.AddScript("Lost", 99); },
     "Failed to compile the scripts."},
};

TEST_F(StartupStepsTest, AFailedPreparationStepIsShownAndTheRunFails) {
    for (const PreparationFailure& c : kPreparationFailures) {
        SCOPED_TRACE(c.name);
        packer::FixtureGame game;
        game.AddScript("Double", 0);
        game.AddScript("Greeting", 1);
        c.change(game);
        TempFolder folder;
        const std::string path = folder.Write("data.win", game.Build());
        // Both consoles keep their text from one case to the next, so the searches below start at
        // these offsets. Otherwise output of an earlier case could satisfy or spoil a later one.
        const size_t errorsBefore = errors.Text().size();
        const size_t normalBefore = normal.Text().size();
        EXPECT_EQ(Run({"-game", path}, &FixtureGame_FillCompiledGameInfo), 1);
        EXPECT_NE(errors.Text().find(c.message, errorsBefore), std::string::npos) << errors.Text();
        // The failure must stop the start before the game itself is started, and the memory check
        // after it holds for this early way out too.
        EXPECT_EQ(normal.Text().find("Run_Start", normalBefore), std::string::npos);
        ExpectMemoryBackToStart();
    }
}

// Goes from name to id to row, so it shows the routine that the table holds at this moment. An
// unknown name or a missing row gives nullptr.
BuiltinFn RoutineOf(const char* name) {
    int32_t id = kNoCallableId;
    if (!Code_Function_Lookup(name, &id)) return nullptr;
    const CBuiltinFunction* row = Code_Function_Row(id);
    return row != nullptr ? row->routine : nullptr;
}

TEST(BuiltinFamilies, TheFamiliesThatExistRegisterAfterTheirLabels) {
    UnmanagedCapture normal(g_NormalConsole);
    // Emptying the table first makes the registration start from nothing, whatever an earlier test
    // left in it.
    Code_Function_FreeTable();
    InitFWLFunctions();
    EXPECT_EQ(normal.Text(),
              "Game..Math..Graphic..Action..File..Resource..Interaction..3D..Particle..Misc..DS..Sound..Physics..Gamepad..Buffers..Networking..Shaders..Quilo..InitPushFunctions...Fini\n");
    int32_t id = kNoCallableId;
    EXPECT_TRUE(Code_Function_Lookup("sin", &id));
    EXPECT_TRUE(Code_Function_Lookup("string_length", &id));
    EXPECT_TRUE(Code_Function_Lookup("ds_list_create", &id));
    EXPECT_EQ(RoutineOf("ds_grid_get"), &F_DsGridGet);
    Code_Function_FreeTable();
}

TEST(BuiltinFamilies, TheTableHoldsEveryNameOnceEvenWhenTheFamiliesRegisterAgain) {
    UnmanagedCapture normal(g_NormalConsole);
    Code_Function_FreeTable();
    InitFWLFunctions();
    const int32_t count = Code_Function_Count();
    std::set<std::string> names;
    for (int32_t row = 0; row < count; ++row) {
        // insert() reports false in second when the name is already in the set, which catches a
        // name held by two rows.
        EXPECT_TRUE(names.insert(Code_Function_Row(row)->name).second) << Code_Function_Row(row)->name << " twice";
    }
    int32_t sinRow = kNoCallableId;
    ASSERT_TRUE(Code_Function_Lookup("sin", &sinRow));
    InitFWLFunctions();
    EXPECT_EQ(Code_Function_Count(), count) << "a second registration adds no rows";
    int32_t sinAgain = kNoCallableId;
    // An equal count alone would not show rows that changed places, so the id of "sin" is compared
    // as well.
    EXPECT_TRUE(Code_Function_Lookup("sin", &sinAgain));
    EXPECT_EQ(sinAgain, sinRow) << "and moves no id";
    Code_Function_FreeTable();
}

TEST(BuiltinFamilies, CheckedModeChoosesTheGridAccessors) {
    UnmanagedCapture normal(g_NormalConsole);
    Code_Function_FreeTable();
    InitFWLFunctions();
    // The switch takes effect on the table already registered: the rows for ds_grid_get and
    // ds_grid_set change their routine without a new InitFWLFunctions.
    Runner_SetCheckedMode(false);
    EXPECT_FALSE(Runner_CheckedMode());
    EXPECT_EQ(RoutineOf("ds_grid_get"), &F_DsGridGetQuiet);
    EXPECT_EQ(RoutineOf("ds_grid_set"), &F_DsGridSetQuiet);
    // A new registration keeps release mode.
    Code_Function_FreeTable();
    // The mode outlives the table: after the rows are freed, registering again must pick the quiet
    // routines by itself.
    InitFWLFunctions();
    EXPECT_EQ(RoutineOf("ds_grid_get"), &F_DsGridGetQuiet);
    // Besides testing the way back, this leaves checked mode on for the process; the label test
    // above expects F_DsGridGet without setting the mode itself.
    Runner_SetCheckedMode(true);
    EXPECT_EQ(RoutineOf("ds_grid_get"), &F_DsGridGet);
    EXPECT_EQ(RoutineOf("ds_grid_set"), &F_DsGridSet);
    Code_Function_FreeTable();
}

}  // namespace
