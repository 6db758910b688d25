// A game run headless, as a process of its own, beside the stand-in library:
// its object posts a score and downloads the board, and receives both results
// as Dedov events (ev_other 69).
#include "support/TempFolder.h"

#include "gtest/gtest.h"

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

// The status stays -1 unless the command ran and exited by itself, so a failed start can't pass
// for exit code 0.
struct RunResult {
    int status = -1;
    std::string output;  // standard output and standard error together
};

// The folder goes between single quotes in a shell line, so its path must not contain one. If `cd`
// fails, `&&` keeps the command from running and the status is nonzero.
RunResult RunInFolder(const std::string& folder, const std::string& command) {
    RunResult result;
    std::FILE* pipe = popen(("cd '" + folder + "' && " + command + " 2>&1").c_str(), "r");
    if (pipe == nullptr) return result;
    char buffer[4096];
    // Reads to end of file before `pclose`, so a child with much output never blocks on a full
    // pipe.
    for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) result.output.append(buffer, got);
    const int wait = pclose(pipe);
    result.status = WIFEXITED(wait) ? WEXITSTATUS(wait) : -1;
    return result;
}

TEST(StoreGameRun, TheGameReceivesTheDownloadOfItsBoardAsADedovEvent) {
    TempFolder work("store-game");
    namespace fs = std::filesystem;
    fs::copy_file(TRV2_STORE_FIXTURE_RUNNER, work.Path() + "/scores-game");
    fs::copy_file(DEDOV_LOCAL_LIBRARY, work.Path() + "/dedov_api.so");
    fs::copy_file(TRV2_STORE_FIXTURE_CONTAINER, work.Path() + "/data.win");
    // Seeded before the run: the one entry, 500 by user 77, must come back under the persona name
    // "Rival" at rank 1.
    work.Write("state.json", std::string(R"({"personas": {"77": "Rival"},
        "leaderboards": {"trvscores": {"sort": 2, "entries": [{"user": 77, "score": 500}]}}})"));
    // `state.json`, `data.win` and the program are relative names, which resolve because the shell
    // first enters the work folder.
    const RunResult result = RunInFolder(work.Path(), "DEDOV_LOCAL_FILE=state.json TRV2_FRAME_LIMIT=10 "
                                                      "TRV2_VIRTUAL_CLOCK=1 ALSOFT_DRIVERS=null ./scores-game -game data.win");
    const std::string& out = result.output;
    EXPECT_EQ(result.status, 0) << out;
    EXPECT_NE(out.find("scores: dedov 1\n"), std::string::npos) << out;
    EXPECT_NE(out.find("scores: event 69 leaderboard_upload id <none> post 1 status <none>"), std::string::npos) << out;
    const size_t request = out.find("scores: post 1 request ");
    // Must stop the test here: with `npos`, `request + 23` would wrap round to 22 and cut a
    // meaningless id.
    ASSERT_NE(request, std::string::npos) << out;
    // The prefix is 23 characters long, so the id runs from there up to the line's end.
    const std::string id = out.substr(request + 23, out.find('\n', request) - request - 23);
    EXPECT_NE(out.find("scores: event 69 leaderboard_download id " + id +
                       " post <none> status 0 entries {\n\"entries\": [\n"
                       "{ \"name\":\"Rival\" , \"score\":500 , \"rank\":1 }\n]}\n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("Dedov_Shutdown\n"), std::string::npos) << out;
    // The application id file lies beside the program; the upload reached the state file.
    std::ifstream appId(work.Path() + "/dedov_appid.txt");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(appId), std::istreambuf_iterator<char>()), "480");
    std::ifstream state(work.Path() + "/state.json");
    // The seeded state has no "321", so finding it shows that the run rewrote the file.
    EXPECT_NE(std::string(std::istreambuf_iterator<char>(state), std::istreambuf_iterator<char>()).find("321"),
              std::string::npos);
}

}  // namespace
