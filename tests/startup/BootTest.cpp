// Booting the fixture game headless through the runner's main routine: the
// start-up labels in their order, exit status 0 and the memory manager's totals
// back where they started; damaged and missing games refused with a clear
// message and a failure status; trv2 itself as a subprocess.
#include "RunnerRunSupport.h"
#include "core/ContainerFormat.h"
#include "packer/ContainerBytes.h"
#include "packer/FixtureGame.h"
#include "platform/DialogHost.h"
#include "world/CommandLine.h"
#include "world/GameGlobals.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

using ByteList = std::vector<uint8_t>;

// Labels that name a file carry it after a fixed beginning.
const char* const kPathLabelBeginnings[] = {
    "RunnerLoadGame: ", "RunnerLoadGame() - ", "Checking if INIFile ", "!!!!No INI File ",
    "Reading File ",    "Loaded File ",        "FAILED to load File ",
};

// The banner every run begins with.
const std::vector<std::string> kBanner = {
    "***************************************",
    "trv2 runner 99999.99998(99997) r99996",
    "***************************************",
};

// The fixed labels after the game file's, in the order a run prints them;
// `inFixtureRun` is false for those of a failure and of parts the fixture game
// has none of.
struct LaterLabel {
    // Compared with the whole console line, so the trailing blanks some labels carry are part of
    // the match.
    const char* text;
    bool inFixtureRun;
};
// The order of the rows matters, because the expected output is built by walking them from top to
// bottom. A row marked false is still recognised as a start-up label, so if the fixture run
// printed it, the comparison would fail instead of passing over it.
const LaterLabel kLaterLabels[] = {
    {"IFF wad found", true},
    {"Get Resolution", true},
    {"InitFWLFunctions", true},
    {"Game..Math..Graphic..Action..File..Resource..Interaction..3D..Particle..Misc..DS..Sound..Physics..Gamepad..Buffers..Networking..Shaders..Quilo..InitPushFunctions...Fini", true},
    {"Create Window", true},
    {"Init Graphics", true},
    {"GR_D3D_Init()", true},
    {"IO Init", true},
    {"Process Messages", true},
    {"Start Frame", true},
    {"Part Create Textures", true},
    {"Debug Init Remote Interface", true},
    {"VM Init", true},
    {"Create Score Form", true},
    {"Create Load Form", true},
    {"Create Error Form", true},
    {"Do The Work", true},
    {"LoadGameData()", true},
    {"Failed to load the game", false},
    {"PrepareGame()", true},
    {"Extension_Prepare() ", true},
    {"Code_Constant_Prepare() ", true},
    {"Script_Prepare() ", true},
    {"TimeLine_Prepare() ", true},
    {"Object_Prepare() ", true},
    {"Room_Prepare() ", true},
    {"Sound_Prepare() ", true},
    {"InitGraphics() ", true},
    {"Finished PrepareGame() ", true},
    {"Run_Start", true},
    {"StartGame()", true},
    {"StartGame() - DONE", true},
};

// Banner lines and later labels must match exactly, while labels that carry a path need only the
// right beginning. A line that fits none of the three tables is dropped from the comparison, so a
// new start-up label has to be entered in one of them before a test can notice it.
bool IsStartupLabel(const std::string& line) {
    if (std::find(kBanner.begin(), kBanner.end(), line) != kBanner.end()) return true;
    if (std::any_of(std::begin(kLaterLabels), std::end(kLaterLabels),
                    [&](const LaterLabel& label) { return line == label.text; })) {
        return true;
    }
    // For example, "Reading File /tmp/x/data.win" passes on its beginning "Reading File ",
    // whatever path follows.
    return std::any_of(std::begin(kPathLabelBeginnings), std::end(kPathLabelBeginnings),
                       [&](const char* beginning) { return line.starts_with(beginning); });
}

// Keeps the printed order and any repeats, so a label that comes twice or too early makes the
// lists differ.
std::vector<std::string> StartupLabels(const std::vector<std::string>& lines) {
    std::vector<std::string> labels;
    std::copy_if(lines.begin(), lines.end(), std::back_inserter(labels), IsStartupLabel);
    return labels;
}

// Adds nothing to its base, which supplies the run helper, the folders and the captured consoles;
// it only gives these tests a suite name of their own.
class BootTest : public RunnerRunTest {};

TEST_F(BootTest, TheFixtureGameStartsWithTheLabelsInOrderAndShutsDownClean) {
    // The packed bytes are kept in a variable because their count is needed again below, for the
    // "Loaded File" label.
    const ByteList container = PackFixtureGame();
    ASSERT_FALSE(container.empty());
    const std::string path = games.Write("data.win", container);

    EXPECT_EQ(Run({"-game", path}, &FixtureGame_FillCompiledGameInfo), 0);

    // The test writes no options file beside the game, so the run has to report this path as
    // checked and then as not there.
    const std::string ini = games.Path() + "/options.ini";
    const std::vector<std::string> fileLabels = {
        "RunnerLoadGame: " + path,
        "RunnerLoadGame() - " + path,
        "Checking if INIFile " + ini + " Exists",
        "!!!!No INI File " + ini,
        "Reading File " + path,
        "Loaded File " + path + "(" + std::to_string(container.size()) + ")",
    };
    // The expected list is put together in printing order: banner, labels naming files, then the
    // fixed labels of a fixture run.
    std::vector<std::string> expected = kBanner;
    expected.insert(expected.end(), fileLabels.begin(), fileLabels.end());
    for (const LaterLabel& label : kLaterLabels) {
        if (label.inFixtureRun) expected.emplace_back(label.text);
    }
    EXPECT_EQ(StartupLabels(normal.Lines()), expected);
    EXPECT_EQ(errors.Text(), "");
    ExpectMemoryBackToStart();
}

TEST_F(BootTest, ASecondRunInTheSameProcessStartsTheSameWay) {
    const std::string path = games.Write("data.win", PackFixtureGame());
    ASSERT_EQ(Run({"-game", path}, &FixtureGame_FillCompiledGameInfo), 0);
    const std::vector<std::string> first = StartupLabels(normal.Lines());
    ASSERT_EQ(Run({"-game", path}, &FixtureGame_FillCompiledGameInfo), 0);
    std::vector<std::string> both = StartupLabels(normal.Lines());
    // The captured console keeps the text of both runs. If the first run printed n labels, the
    // second run's labels begin at index n of the combined list.
    const std::vector<std::string> second(both.begin() + static_cast<std::ptrdiff_t>(first.size()), both.end());
    // The second run is measured against the first, not against the tables, so state left over
    // from the first run shows up as a difference.
    EXPECT_EQ(second, first);
    ExpectMemoryBackToStart();
}

// What the running game sees, taken by a frame routine.
struct SeenWhileRunning {
    int frames = 0;
    // Starts as true, the opposite of what the -noerrors run expects, so that expectation can't be
    // met by the default alone.
    bool showErrorDialogs = true;
    std::string scoreCaption;
    std::string livesCaption;
    std::string healthCaption;
};
// A global, because the frame routine is a plain function without arguments and has no other way
// to hand its findings to the test.
SeenWhileRunning g_Seen;

// Notes the state during the first frame and then ends the run, which is why the test expects a
// frame count of 1. The captions are copied as text because the test compares them after the run
// has shut down.
int32_t RecordAndStop() {
    ++g_Seen.frames;
    g_Seen.showErrorDialogs = Code_ShowErrorDialogs;
    // A std::string can't be made from a null pointer, so an unset caption is recorded as "(none)"
    // and fails the comparison with a readable value.
    g_Seen.scoreCaption = g_CaptionScore != nullptr ? g_CaptionScore : "(none)";
    g_Seen.livesCaption = g_CaptionLives != nullptr ? g_CaptionLives : "(none)";
    g_Seen.healthCaption = g_CaptionHealth != nullptr ? g_CaptionHealth : "(none)";
    Run_SetRunning(false);
    return 60;
}

TEST_F(BootTest, NoErrorsOutlastsTheOptionDefaultsAndTheCaptionsAreSet) {
    const std::string path = games.Write("data.win", PackFixtureGame());
    g_Seen = {};
    // The routine has to be in place before the run starts, since the captions are looked at from
    // inside a frame.
    Runner_SetFrameRoutine(&RecordAndStop);
    ASSERT_EQ(Run({"-noerrors", "-game", path}, &FixtureGame_FillCompiledGameInfo), 0);
    EXPECT_EQ(g_Seen.frames, 1);
    EXPECT_FALSE(g_Seen.showErrorDialogs);
    EXPECT_EQ(g_Seen.scoreCaption, "Score: ");
    EXPECT_EQ(g_Seen.livesCaption, "Lives: ");
    EXPECT_EQ(g_Seen.healthCaption, "Health: ");
    ExpectMemoryBackToStart();

    g_Seen = {};
    // The flag is a global that outlives a run, and the run with -noerrors has just been seen with
    // it off. It is put back so that the second run shows what happens without the option.
    Code_ShowErrorDialogs = true;
    ASSERT_EQ(Run({"-game", path}, &FixtureGame_FillCompiledGameInfo), 0);
    EXPECT_TRUE(g_Seen.showErrorDialogs);
}

TEST_F(BootTest, AnOptionsFileBesideTheGameIsFoundAndStartUpGoesOn) {
    const std::string path = games.Write("data.win", PackFixtureGame());
    // It goes into the folder of the game file, which is where the runner looks for it, and not
    // into the working folder.
    games.Write("options.ini", std::string("[DEFAULT]\nDebug=0\n"));
    ASSERT_EQ(Run({"-game", path}, &FixtureGame_FillCompiledGameInfo), 0);
    EXPECT_TRUE(normal.Says("Checking if INIFile " + games.Path() + "/options.ini Exists\n"));
    EXPECT_FALSE(normal.Says("!!!!No INI File"));
    EXPECT_TRUE(normal.Says("StartGame() - DONE\n"));
}

TEST_F(BootTest, ARelativeGamePathIsMadeAbsolute) {
    const std::string path = work.Write("game.win", PackFixtureGame());
    // The path is relative to the working folder, and the test creates no "sub" there. The
    // expected label holds the plain path, so both "./" and "sub/.." must be gone by the time the
    // file is read.
    ASSERT_EQ(Run({"-game", "./sub/../game.win"}, &FixtureGame_FillCompiledGameInfo), 0);
    EXPECT_TRUE(normal.Says("Reading File " + path + "\n"));
}

TEST_F(BootTest, TheAtNamedFilesOfTheWorkingFolderAreMovedBeforeTheFirstPass) {
    const std::string path = games.Write("data.win", PackFixtureGame());
    // The game lies in another folder, so this checks that the working folder is the one whose
    // files are moved.
    work.Write("saves@slot1.dat", std::string("slot"));
    ASSERT_EQ(Run({"-game", path}, &FixtureGame_FillCompiledGameInfo), 0);
    EXPECT_TRUE(std::filesystem::exists(work.PathOf("saves/slot1.dat")));
}

// A damaged or missing game: the message that says what is wrong, status 1,
// and nothing left behind.
struct RefusalCase {
    // The name labels a failing case in the test output.
    const char* name;
    std::function<void(const TempFolder& games)> prepare;  // writes what -game names
    // A part of the text to look for; it may appear on either the normal or the error console.
    const char* message;
};

// Packs a new fixture game for each call, so the damage of one case never reaches another.
ByteList Damaged(const std::function<void(ByteList&)>& damage) {
    ByteList bytes = PackFixtureGame();
    damage(bytes);
    return bytes;
}

// Gives the offset of the first byte of the chunk's body; the chunk's length word lies in the four
// bytes before it. The check is an EXPECT because an ASSERT can't be used in a function that
// returns a value.
uint32_t ChunkBody(const ByteList& bytes, uint32_t tag) {
    const auto chunk = packer::FindChunk(bytes, tag);
    EXPECT_TRUE(chunk.has_value());
    return chunk ? chunk->bodyOffset : 0;
}

// Each row prepares "data.win" in a folder of its own, and the missing-file row leaves that folder
// empty on purpose.
const RefusalCase kRefusals[] = {
    {"truncated",
     [](const TempFolder& g) { g.Write("data.win", Damaged([](ByteList& b) { b.resize(b.size() / 2); })); },
     "Game container refused"},
    {"wrong length word",
     [](const TempFolder& g) {
         // The word at offset 4 holds the container's length. Raising it by 4 while the byte list
         // keeps its size makes the container claim four bytes that aren't there.
         g.Write("data.win", Damaged([](ByteList& b) { packer::WriteWord(b, 4, packer::ReadWord(b, 4) + 4); }));
     },
     "its length word says"},
    {"script reference outside the container",
     [](const TempFolder& g) {
         g.Write("data.win", Damaged([](ByteList& b) {
                     // The second word of the chunk's body is set 64 bytes past the end: in a
                     // container of 1000 bytes it would read 1064.
                     packer::WriteWord(b, ChunkBody(b, kTagSCPT) + 4, static_cast<uint32_t>(b.size() + 64));
                 }));
     },
     "Game container refused"},
    {"chunk running past the end",
     [](const TempFolder& g) {
         // The length word becomes 2147483632, which still fits a signed 32-bit number. Added to a
         // body offset of 16 or more it no longer does, so a bounds check that sums the two in 32
         // signed bits would wrap.
         g.Write("data.win", Damaged([](ByteList& b) { packer::WriteWord(b, ChunkBody(b, kTagSTRG) - 4, 0x7FFFFFF0u); }));
     },
     "Game container refused"},
    {"unknown chunk",
     [](const TempFolder& g) {
         // This container is put together by the builder instead of being patched afterwards, so
         // the unfamiliar tag is the only thing out of the ordinary.
         packer::FixtureGame game;
         game.AddScript("Double", 0);
         game.AddRawChunk(ChunkTag("ZZZZ"), ByteList(8, 0));
         g.Write("data.win", game.Build());
     },
     "unknown Chunk ZZZZ"},
    {"not a container", [](const TempFolder& g) { g.Write("data.win", std::string("plain text, no chunks")); },
     "Game container refused"},
    {"empty file", [](const TempFolder& g) { g.Write("data.win", ByteList()); }, "Game container refused"},
    {"missing file", [](const TempFolder&) {}, "Unable to find game!!: "},
    {"a container over 2 GB (sparse: nothing is written)",
     [](const TempFolder& g) {
         g.Write("data.win", PackFixtureGame());
         // Growing the file leaves a valid container at its start, so the size of 2147483664 bytes
         // is the only ground for refusal. The 64-bit operand is needed because 1 << 31 doesn't
         // fit an int.
         std::filesystem::resize_file(g.PathOf("data.win"), (uint64_t{1} << 31) + 16);
     },
     "The game is too large to load!!: "},
    {"damaged debug-information file",
     [](const TempFolder& g) {
         // The game itself is sound here; only the file beside it is damaged, and that alone must
         // stop the run.
         g.Write("data.win", PackFixtureGame());
         // The explicit length of 12 keeps the zero bytes, where the literal by itself would end
         // after five characters. Read low byte first, the length word claims 64 bytes, but only
         // the four of the tag follow it.
         g.Write("data.qldebug", std::string("FORM\x40\0\0\0DBGI", 12));
     },
     "Debug information file refused"},
};

TEST_F(BootTest, DamagedOrMissingGamesAreRefusedWithAMessageAndStatusOne) {
    for (const RefusalCase& c : kRefusals) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        c.prepare(folder);
        // Both captures go on growing from case to case, so their lengths are noted first and only
        // the text added by this run is searched. Otherwise the message of an earlier row could
        // satisfy a later one.
        const size_t normalBefore = normal.Text().size();
        const size_t errorsBefore = errors.Text().size();
        EXPECT_EQ(Run({"-game", folder.PathOf("data.win")}, &FixtureGame_FillCompiledGameInfo), 1);
        const std::string said = normal.Text().substr(normalBefore) + errors.Text().substr(errorsBefore);
        EXPECT_NE(said.find(c.message), std::string::npos) << said;
        EXPECT_EQ(said.find("StartGame()"), std::string::npos);
        EXPECT_EQ(said.find("minFPS"), std::string::npos) << "no frame statistics of a run that never started";
        // A file that exists but is refused must not also be reported as not found, so only the
        // missing-file row may print that text.
        if (std::string(c.message) != "Unable to find game!!: ") {
            EXPECT_EQ(said.find("Unable to find game"), std::string::npos) << said;
        }
        // Checked inside the loop, so memory left behind by a refusal is reported under the case
        // that caused it.
        ExpectMemoryBackToStart();
    }
}

TEST_F(BootTest, WithoutAnyGameFileTheRunFailsAndSaysSo) {
    // No answer has been pushed for the file chooser, so the run is left without a game to load.
    EXPECT_EQ(Run({}, &FixtureGame_FillCompiledGameInfo), 1);
    EXPECT_TRUE(errors.Says("No game file"));
    ExpectMemoryBackToStart();
}

TEST_F(BootTest, WithoutAGameFileTheChosenFileIsRunAndNoWindowWaitsForTheChoice) {
    const std::string path = games.Write("chosen.win", PackFixtureGame());
    // Headless, the game-file chooser takes the dialog script's answer.
    DialogHost_PushAnswer(true, path);
    EXPECT_EQ(Run({}, &FixtureGame_FillCompiledGameInfo), 0);
    DialogHost_Reset();
    EXPECT_FALSE(errors.Says("No game file"));
    // The chosen path gives the same label as one named with -game.
    EXPECT_TRUE(normal.Says("RunnerLoadGame() - " + path));
    EXPECT_TRUE(errors.Says("Open file: 2 filter entries offered; answered " + path));
}

// trv2 itself: no compiled game is linked in yet, so it reads the game file.
std::string Trv2(const std::string& arguments) { return std::string(TRV2_EXECUTABLE) + " " + arguments; }

TEST(Trv2Process, WithoutAGameFileItRunsTheGameBuiltIntoIt) {
    TempFolder work;
    const std::string home = ShellQuoted(work.Path());
    // Both home variables point into the temporary folder, so the process doesn't use the home of
    // whoever runs the tests. They stand directly before the program and hold for that one
    // command.
    const SubprocessResult result = RunCommand("cd " + home + " && HOME=" + home + " XDG_DATA_HOME=" + home +
                                               " TRV2_FRAME_LIMIT=5 TRV2_VIRTUAL_CLOCK=1 " + Trv2(""));
    EXPECT_EQ(result.output.find("No game file"), std::string::npos) << result.output;
    EXPECT_NE(result.output.find("IFF wad found"), std::string::npos) << result.output;
}

TEST(Trv2Process, AMissingGameFileIsNamedInTheFailure) {
    TempFolder work;
    // The blanks in the name make the shell quoting matter: unquoted, the program would receive
    // "nothing" and "here.win" as separate arguments and the message would name another path.
    const std::string missing = work.PathOf("nothing here.win");
    const SubprocessResult result = RunCommand(Trv2("-game " + ShellQuoted(missing)));
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.output.find("Unable to find game!!: " + missing), std::string::npos) << result.output;
}

TEST(Trv2Process, ADamagedContainerIsRefusedWithStatusOne) {
    TempFolder work;
    ByteList bytes = PackFixtureGame();
    // Three bytes are enough: the length word still states the full size, so even a slightly
    // shortened file has to be refused.
    bytes.resize(bytes.size() - 3);
    const std::string path = work.Write("data.win", bytes);
    const SubprocessResult result = RunCommand(Trv2("-game " + ShellQuoted(path)));
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.output.find("Game container refused"), std::string::npos) << result.output;
}

}  // namespace
