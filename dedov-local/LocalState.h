// The state of the stand-in client: the user, statistics, achievements,
// leaderboards and cloud files, read from and written to one JSON file.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace dedov_local {

enum class StatKind : uint8_t { Int, Float };

struct Stat {
    StatKind kind = StatKind::Int;
    double value = 0.0;
};

struct BoardEntry {
    uint64_t user = 0;
    int32_t score = 0;
    std::vector<int32_t> details{};
};

struct Board {
    std::string name;
    int32_t sort = 2;  // 1 ascending, 2 descending
    int32_t display = 1;
    std::vector<BoardEntry> entries{};  // best first
};

struct State {
    uint64_t userId = 0x0110000100000001ull;
    std::string userName = "Dedov Player";
    bool loggedOn = true;
    std::map<uint64_t, std::string> personas;
    std::map<std::string, Stat> stats;
    std::map<std::string, bool> achievements;
    std::vector<Board> boards;  // a board's handle is its index + 1
    std::map<std::string, std::string> cloud;
    std::vector<uint64_t> subscribed;  // workshop items
};

// The file's path: $DEDOV_LOCAL_FILE, else "dedov_local.json" in the save area
// of the program ($XDG_DATA_HOME/<program file name>/), else in `fallbackFolder`.
std::string StateFilePath(const std::string& fallbackFolder);
// The pre-defined state of the game, overlaid with what the file holds.
State LoadState(const std::string& path);
// Replaces the file with the state; empty when written, else the file and the
// reason (the old file is then kept as it was).
std::string SaveState(const State& state, const std::string& path);
// Sorts the board's entries, best first.
void SortBoard(Board& board);

}  // namespace dedov_local
