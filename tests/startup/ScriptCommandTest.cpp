// trv2-script against the game: a program over files, INI, JSON, buffers and
// digests prints through the command what it gives inside a run of the game,
// and a run-time error ends the command with status 1.
#include "RunnerRunSupport.h"
#include "app/FrameLoop.h"
#include "code/Code.h"
#include "code/CodeRun.h"

#include <filesystem>
#include <optional>

namespace {

// The result is every value the program made, joined.
constexpr char kProgram[] = R"(var f, t, k, m, j, back, b, out;
f = file_text_open_write("probe_out.txt");
file_text_write_string(f, "hello");
file_text_close(f);
f = file_text_open_read("probe_out.txt");
t = file_text_read_string(f);
file_text_close(f);
ini_open("probe.ini"); ini_write_real("s", "k", 42); k = ini_read_real("s", "k", 0); ini_close();
m = ds_map_create();
ds_map_add(m, "word", t);
j = json_encode(m);
back = json_decode(j);
b = buffer_create(16, 1, 1);
buffer_write(b, 11, j);
out = j + "|" + ds_map_find_value(back, "word") + "|" + md5_string_utf8(t) + "|" + string(k);
out += "|" + buffer_md5(b, 0, buffer_tell(b)) + "|" + sha1_string_utf8(t) + "|" + base64_encode(t);
return out;
)";

std::optional<std::string> g_InGame;

int32_t RunTheProgram() {
    CCode code(kProgram, 0);
    std::string seen = "<did not compile>";
    if (code.Compile("probe")) {
        CLiveInstance self(0.0f, 0.0f, 100000, -1, false);
        CTaggedValue result = TaggedValue_Undefined();
        const bool ran = Code_Run(&self, &self, &code, &result);
        seen = ran && result.Kind() == KIND_STRING && result.str != nullptr ? result.str : "<no text>";
        TaggedValue_Release(&result);
    }
    g_InGame = seen;
    Run_SetRunning(false);
    return 60;
}

// trv2-script on the file, in the folder, with its save area below it.
SubprocessResult Script(const TempFolder& folder, const std::string& file) {
    const std::string here = ShellQuoted(folder.Path());
    return RunCommand("cd " + here + " && XDG_DATA_HOME=" + here + "/data " + std::string(TRV2_SCRIPT_EXECUTABLE) +
                      " " + ShellQuoted(file));
}

class ScriptCommandTest : public RunnerRunTest {
protected:
    void SetUp() override {
        RunnerRunTest::SetUp();
        g_InGame.reset();
    }
    void TearDown() override {
        Runner_SetFrameRoutine(nullptr);
        RunnerRunTest::TearDown();
    }
};

TEST_F(ScriptCommandTest, AProgramOverFilesJsonBuffersAndDigestsPrintsWhatItGivesInTheGame) {
    const std::string game = games.Write("data.win", PackFixtureGame());
    Runner_SetFrameRoutine(&RunTheProgram);
    ASSERT_EQ(Run({"-game", game}, &FixtureGame_FillCompiledGameInfo), 0);
    ASSERT_TRUE(g_InGame.has_value());
    EXPECT_NE(g_InGame->find("{ \"word\": \"hello\" }|hello|5d41402abc4b2a76b9719d911017c592|42|"), std::string::npos)
        << *g_InGame;

    TempFolder folder;
    const std::string file = folder.Write("probe.txt", std::string(kProgram));
    const SubprocessResult run = Script(folder, file);
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output, *g_InGame + "\n");
    // Its files went to the save area under XDG_DATA_HOME.
    EXPECT_TRUE(std::filesystem::exists(folder.PathOf("data/trv2-script/probe_out.txt")));
    EXPECT_TRUE(std::filesystem::exists(folder.PathOf("data/trv2-script/probe.ini")));
}

TEST(ScriptCommand, ARunTimeErrorExitsWithStatusOne) {
    TempFolder folder;
    const std::string file = folder.Write("bad.txt", std::string("x = never_set + 1;"));
    const SubprocessResult run = Script(folder, file);
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find("never_set"), std::string::npos) << run.output;
}

}  // namespace
