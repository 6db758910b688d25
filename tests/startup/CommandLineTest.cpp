// The command line: tokens, their bounds, the kept argument list and the options.
#include "StartupTestSupport.h"
#include "code/ErrorState.h"
#include "code/GameCode.h"
#include "world/CommandLine.h"
#include "world/GameOptions.h"
#include "world/GameQuit.h"

#include <functional>

namespace {

// Parsing and applying options change state shared by the whole process, so every test starts from
// a freed command line and puts the settings it may have touched back afterwards.
class CommandLineTest : public ::testing::Test {
protected:
    void SetUp() override { CommandLine_Free(); }
    void TearDown() override {
        // Freed first, because the option defaults respect a -noerrors that is still recorded and
        // would leave the error dialogs off.
        CommandLine_Free();
        Options_SetDefaults();
        Code_ShowErrorDialogs = true;
        GameCode_SetLegacyExecution(false);
        Game_SetHasGameToReturnTo(false);
        Console_SetOutputFile(nullptr);
        Console_SetDebugOutputFile(nullptr);
    }

    // Reads the kept tokens through the same two calls the parameter built-ins rely on, with
    // indexes from 0 to the count less one; outside that range the lookup gives null.
    static std::vector<std::string> Parameters() {
        std::vector<std::string> tokens;
        for (int32_t i = 0; i < CommandLine_ParameterCount(); ++i) tokens.emplace_back(CommandLine_Parameter(i));
        return tokens;
    }
};

// Collects tokens until none is left. The last, failing call must still move the position over
// trailing blanks, so the whole text has to be used up whichever case is run.
std::vector<std::string> SplitText(const std::string& text) {
    std::vector<std::string> tokens;
    size_t position = 0;
    std::string token;
    while (CommandLine_NextToken(text, &position, &token)) tokens.push_back(token);
    EXPECT_EQ(position, text.size());
    return tokens;
}

struct TokenCase {
    const char* name;
    std::string text;
    std::vector<std::string> tokens;
};

// In the row for control characters the literal is split after \x01, since a hex escape takes in
// every hex digit that follows and "\x01b" would be a single character. Quotes only switch the
// meaning of blanks and don't end a token: x"y z"w comes out as "xy zw".
const TokenCase kTokenCases[] = {
    {"empty", "", {}},
    {"only blanks and control characters", " \t\r\n\x01\x1f ", {}},
    {"blanks separate", "a b   c", {"a", "b", "c"}},
    {"leading and trailing blanks", "   a   ", {"a"}},
    {"control characters separate", "a\x01" "b\tc", {"a", "b", "c"}},
    {"quotes keep blanks and are removed", "\"a b\"c", {"a bc"}},
    {"quotes inside a token", "x\"y z\"w v", {"xy zw", "v"}},
    {"an empty quoted token", "\"\" a", {"", "a"}},
    {"an unclosed quote runs to the end", "a \"b c", {"a", "b c"}},
    {"UTF-8 bytes are not blanks", "a\xC3\xB1o \xE2\x82\xAC", {"a\xC3\xB1o", "\xE2\x82\xAC"}},
    {"the game and return paths",
     "/opt/trv2 -game \"/home/u/My Games/x.win\" -exit /home/u/y.win",
     {"/opt/trv2", "-game", "/home/u/My Games/x.win", "-exit", "/home/u/y.win"}},
};

TEST(CommandLineTokens, SplitAsTheTableSays) {
    for (const TokenCase& c : kTokenCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SplitText(c.text), c.tokens);
    }
}

TEST(CommandLineTokens, TheTokenAfterBlanksAtTheEndIsNone) {
    const std::string text = "a   ";
    size_t position = 0;
    std::string token;
    ASSERT_TRUE(CommandLine_NextToken(text, &position, &token));
    EXPECT_EQ(token, "a");
    // The position stops right behind the token, at 1. The next call skips the three blanks,
    // reaches the end at 4 and reports that there is no token.
    EXPECT_EQ(position, 1u);
    EXPECT_FALSE(CommandLine_NextToken(text, &position, &token));
    EXPECT_EQ(position, text.size());
}

TEST(CommandLineTokens, AnOverlongTokenIsCutAndTheNextTokenStillFollows) {
    UnmanagedCapture normal(g_NormalConsole);
    const std::string text = std::string(5000, 'a') + " next";
    // Of the 5000 letters 4095 are kept and the other 905 are skipped. If the scan went on from
    // the cut, those 905 would come out as a token of their own before "next".
    EXPECT_EQ(SplitText(text), (std::vector<std::string>{std::string(kCommandLineMaxTokenBytes, 'a'), "next"}));
    EXPECT_TRUE(normal.Says("cut to 4095 bytes"));
}

TEST(CommandLineTokens, TheCutNeverSplitsAUtf8Character) {
    UnmanagedCapture normal(g_NormalConsole);
    // A two-byte character occupies bytes 4094 and 4095: it does not fit and goes whole.
    const std::string text = std::string(kCommandLineMaxTokenBytes - 1, 'a') + "\xC3\xA9" + "tail";
    const std::vector<std::string> tokens = SplitText(text);
    ASSERT_EQ(tokens.size(), 1u);
    EXPECT_EQ(tokens[0], std::string(kCommandLineMaxTokenBytes - 1, 'a'));
}

TEST(CommandLineTokens, ATokenOfExactlyTheBoundIsKeptWhole) {
    // The largest token that is still kept whole; one more byte would start the cutting.
    const std::string token(kCommandLineMaxTokenBytes, 'b');
    EXPECT_EQ(SplitText(token), std::vector<std::string>{token});
}

TEST_F(CommandLineTest, EveryTokenIsKeptForTheParameterBuiltins) {
    // The program's own path counts as token 0, which makes six tokens in all, so index 6 is the
    // first one out of range. Options and their arguments stay in the list even after they have
    // been acted on.
    ParseCommandLine("/opt/trv2 -game \"/home/u/My Games/x.win\" -exit /home/u/y.win extra");
    EXPECT_EQ(Parameters(), (std::vector<std::string>{"/opt/trv2", "-game", "/home/u/My Games/x.win", "-exit",
                                                      "/home/u/y.win", "extra"}));
    EXPECT_EQ(g_CommandLine.gameFilePath, "/home/u/My Games/x.win");
    EXPECT_EQ(g_CommandLine.returnToPath, "/home/u/y.win");
    EXPECT_EQ(CommandLine_Parameter(-1), nullptr);
    EXPECT_EQ(CommandLine_Parameter(6), nullptr);
}

TEST_F(CommandLineTest, ANullOrEmptyLineOnlyResets) {
    ParseCommandLine("trv2 -noaudio -trace x");
    // A null line still counts as a parse: it empties the token list and resets the options that
    // last for one parse, but leaves the lasting ones alone.
    ParseCommandLine(nullptr);
    EXPECT_EQ(CommandLine_ParameterCount(), 0);
    EXPECT_FALSE(g_CommandLine.noAudio);
    EXPECT_TRUE(g_CommandLine.trace);  // kept from one parse to the next
    ParseCommandLine("");
    EXPECT_EQ(CommandLine_ParameterCount(), 0);
}

TEST_F(CommandLineTest, TokensAfterTheHundredthAreIgnoredWithAConsoleLine) {
    UnmanagedCapture normal(g_NormalConsole);
    std::string line = "trv2";
    // "trv2" and t1 to t99 fill the hundred places, with t99 at index 99. The five tokens added
    // next fall outside, so they are neither kept nor obeyed as options.
    for (int i = 1; i < 100; ++i) line += " t" + std::to_string(i);
    line += " -noaudio -game late.win t101 t102";
    ParseCommandLine(line.c_str());
    EXPECT_EQ(CommandLine_ParameterCount(), kCommandLineMaxTokens);
    EXPECT_STREQ(CommandLine_Parameter(99), "t99");
    EXPECT_FALSE(g_CommandLine.noAudio);
    EXPECT_TRUE(g_CommandLine.gameFilePath.empty());
    EXPECT_TRUE(normal.Says("Command line: the tokens after the 100th are ignored (5)\n"));
}

TEST_F(CommandLineTest, AnOptionWhoseArgumentWouldBeTheHundredAndFirstTokenGetsNone) {
    UnmanagedCapture normal(g_NormalConsole);
    // The 99 fillers put -game at index 99, the last place kept. Its argument would be index 100,
    // so the option is read but finds nothing and the path stays empty.
    std::vector<std::string> tokens(99, "x");
    tokens.push_back("-game");
    tokens.push_back("beyond.win");
    ParseCommandLineTokens(tokens);
    EXPECT_TRUE(g_CommandLine.gameFilePath.empty());
    EXPECT_TRUE(normal.Says("the tokens after the 100th are ignored (1)"));
}

TEST_F(CommandLineTest, ListTokensAreKeptAsTheyAreUpToTheBound) {
    UnmanagedCapture normal(g_NormalConsole);
    // Parsed as one line of text, this would break at the quotes and yield a separate -noaudio. As
    // an element of a list it is one finished token, and its quotes and blanks are ordinary
    // characters.
    const std::string quoted = "/tmp/a\" -noaudio \"b.win";
    ParseCommandLineTokens(std::vector<std::string>{"-game", quoted, std::string(5000, 'z')});
    EXPECT_EQ(g_CommandLine.gameFilePath, quoted);
    EXPECT_FALSE(g_CommandLine.noAudio);
    EXPECT_EQ(CommandLine_ParameterCount(), 3);
    EXPECT_EQ(std::string(CommandLine_Parameter(2)), std::string(kCommandLineMaxTokenBytes, 'z'));
}

struct OptionCase {
    const char* line;
    // Looks at the state left by the parse and tells whether the option took effect.
    std::function<bool(const CommandLineState&)> holds;
};

// Some rows fix rules that are easy to break: -debug has no effect once it follows -game and its
// argument, the later of two -game options wins, and 99999999999 frames are held at INT32_MAX,
// 2147483647, instead of wrapping. The text behind "fwplayer:" loses its slashes at both ends but
// keeps inner ones, so "//level/3/" becomes "level/3".
const OptionCase kOptionCases[] = {
    {"trv2 -debug", [](const CommandLineState& s) { return s.debugMode && s.debugOverlay == kDebugOverlayFrameRate; }},
    {"trv2 -game g.win -debug", [](const CommandLineState& s) { return !s.debugMode && s.debugOverlay == 0; }},
    {"trv2 -trace", [](const CommandLineState& s) { return s.trace; }},
    {"trv2 -ext", [](const CommandLineState& s) { return s.skipExternalCalls; }},
    {"trv2 -noerrors", [](const CommandLineState& s) { return s.noErrors; }},
    {"trv2 -oldexec", [](const CommandLineState& s) { return !s.newCodePath; }},
    {"trv2", [](const CommandLineState& s) { return s.newCodePath; }},
    {"trv2 -noaudio", [](const CommandLineState& s) { return s.noAudio; }},
    {"trv2 -inawindow", [](const CommandLineState& s) { return s.inAWindow; }},
    {"trv2 -game a.win -game b.win", [](const CommandLineState& s) { return s.gameFilePath == "b.win"; }},
    {"trv2 -exit back.win", [](const CommandLineState& s) { return s.returnToPath == "back.win"; }},
    {"trv2 -dir folder", [](const CommandLineState& s) { return s.folderArgument == "folder"; }},
    {"trv2 -record keys.rec", [](const CommandLineState& s) { return s.recordInput && s.inputFile == "keys.rec"; }},
    {"trv2 -playback keys.rec",
     [](const CommandLineState& s) { return s.playBackInput && !s.recordInput && s.inputFile == "keys.rec"; }},
    {"trv2 -steam", [](const CommandLineState& s) { return s.dedovOn; }},
    {"trv2 -software", [](const CommandLineState& s) { return s.softwareVertexProcessing; }},
    {"trv2 -intel", [](const CommandLineState& s) { return s.graphicsWorkarounds; }},
    {"trv2 -audiodebug", [](const CommandLineState& s) { return s.debugOverlay == kDebugOverlayAudio; }},
    {"trv2 -networkdebug", [](const CommandLineState& s) { return s.networkTrace; }},
    {"trv2 -vanillaGFX", [](const CommandLineState& s) { return s.noAutomaticGraphicsWorkarounds; }},
    {"trv2 -output err.log", [](const CommandLineState& s) { return s.errorLogOn && s.errorLogFile == "err.log"; }},
    {"trv2 -debugoutput out.log",
     [](const CommandLineState& s) { return s.progressLogOn && s.progressLogFile == "out.log"; }},
    {"trv2 -profiledump prof.txt 250",
     [](const CommandLineState& s) { return s.profileDumpFile == "prof.txt" && s.profileDumpFrames == 250; }},
    {"trv2 -profiledump prof.txt 99999999999", [](const CommandLineState& s) { return s.profileDumpFrames == INT32_MAX; }},
    {"trv2 fwplayer://level/3/", [](const CommandLineState& s) { return s.launchArguments == "level/3"; }},
    {"trv2 fwplayer:abc", [](const CommandLineState& s) { return s.launchArguments == "abc"; }},
    {"trv2 fwplayer://", [](const CommandLineState& s) { return s.launchArguments.empty(); }},
    // Arguments are read by their option, never compared themselves.
    {"trv2 -game -noaudio", [](const CommandLineState& s) { return s.gameFilePath == "-noaudio" && !s.noAudio; }},
    // A missing argument at the end is the empty text.
    {"trv2 -exit", [](const CommandLineState& s) { return s.returnToPath.empty(); }},
    {"trv2 -profiledump", [](const CommandLineState& s) { return s.profileDumpFile.empty() && s.profileDumpFrames == 0; }},
    // Options are compared whole and case-sensitively.
    {"trv2 -GAME x.win -noaudiox", [](const CommandLineState& s) { return s.gameFilePath.empty() && !s.noAudio; }},
};

TEST_F(CommandLineTest, OptionsSetTheirStateAsTheTableSays) {
    for (const OptionCase& c : kOptionCases) {
        SCOPED_TRACE(c.line);
        // Some options survive from one parse to the next, so without this a flag set by an
        // earlier row, such as trace, could make a later row pass or fail wrongly.
        CommandLine_Free();
        ParseCommandLine(c.line);
        EXPECT_TRUE(c.holds(g_CommandLine));
    }
}

TEST_F(CommandLineTest, PerParseOptionsAreResetAndKeptOnesStay) {
    // The second line names no option, so whatever is still set after it was carried over. An
    // option added to the parser belongs to one of the two groups checked below, and the choice
    // decides whether a later parse clears it.
    ParseCommandLine("trv2 -debug -ext -record r -noaudio -inawindow -oldexec -trace -noerrors -exit e -dir d -steam");
    ParseCommandLine("trv2");
    const CommandLineState& s = g_CommandLine;
    EXPECT_FALSE(s.debugMode);
    EXPECT_EQ(s.debugOverlay, 0u);
    EXPECT_FALSE(s.skipExternalCalls);
    EXPECT_FALSE(s.recordInput);
    EXPECT_FALSE(s.noAudio);
    EXPECT_FALSE(s.inAWindow);
    // This flag works the other way round: -oldexec clears it, so being reset means true.
    EXPECT_TRUE(s.newCodePath);
    EXPECT_TRUE(s.trace);
    EXPECT_TRUE(s.noErrors);
    EXPECT_EQ(s.returnToPath, "e");
    EXPECT_EQ(s.folderArgument, "d");
    EXPECT_TRUE(s.dedovOn);
}

TEST_F(CommandLineTest, TheOptionsReachTheRestOfTheRunner) {
    ParseCommandLine("trv2 -noerrors -inawindow -oldexec -exit back.win");
    // Parsing only fills in the command line's state; this call passes it on to the error dialogs,
    // the code execution and the return game.
    CommandLine_ApplyToRunner();
    EXPECT_FALSE(Code_ShowErrorDialogs);
    // Start-up may set the option defaults after the command line has been applied, so they must
    // not switch the dialogs on again.
    Options_SetDefaults();
    EXPECT_FALSE(Code_ShowErrorDialogs) << "the game's option defaults keep -noerrors";
    EXPECT_TRUE(GameCode_LegacyExecution());
    EXPECT_TRUE(Game_HasGameToReturnTo());

    // An empty parse would not be enough here, because -noerrors and the -exit path are among the
    // options that are kept.
    CommandLine_Free();
    // Set by hand, so the next check shows that applying a line without -noerrors leaves the
    // dialogs on.
    Code_ShowErrorDialogs = true;
    ParseCommandLine("trv2");
    CommandLine_ApplyToRunner();
    EXPECT_TRUE(Code_ShowErrorDialogs);
    Options_SetDefaults();
    EXPECT_TRUE(Code_ShowErrorDialogs) << "without -noerrors the option defaults show the dialogs";
    // Both were true a moment ago, so applying has to write the off state as well and not only
    // switch things on.
    EXPECT_FALSE(GameCode_LegacyExecution());
    EXPECT_FALSE(Game_HasGameToReturnTo());
}

}  // namespace
