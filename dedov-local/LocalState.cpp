#include "LocalState.h"

#include "core/FileReplacement.h"

#include <json-c/json.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace dedov_local {

namespace {

constexpr const char* kAchievements[] = {"GOLD_TOP_HAT", "1P_GOLD",   "1P_SILVER", "1P_BRONZE",
                                         "GOLD_MOUSTACHE", "2P_GOLD", "2P_SILVER"};

State PredefinedState() {
    State state;
    state.stats["partidas"] = Stat{StatKind::Int, 0.0};
    for (const char* name : kAchievements) state.achievements[name] = false;
    state.boards.push_back(Board{.name = "trvscores", .sort = 2, .display = 1});
    return state;
}

constexpr const char* kStateFileName = "dedov_local.json";

// An XDG variable counts only when it holds an absolute path.
std::string AbsoluteVariable(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && value[0] == '/' ? std::string(value) : std::string();
}

// The name of the program file this library was loaded into.
std::string ProgramName() {
    char path[4096];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0) return std::string();
    const std::string whole(path, static_cast<size_t>(length));
    const size_t slash = whole.rfind('/');
    return slash == std::string::npos ? whole : whole.substr(slash + 1);
}

// The program's folder in the user's data folder ($XDG_DATA_HOME, else
// ~/.local/share), ending in '/' and made when missing: the save area of a
// game named as its program, as trv2 is. Empty when there is no such folder.
std::string ProgramSaveArea() {
    std::string base = AbsoluteVariable("XDG_DATA_HOME");
    if (base.empty()) {
        const std::string home = AbsoluteVariable("HOME");
        if (home.empty()) return std::string();
        base = home + "/.local/share";
    }
    const std::string name = ProgramName();
    if (name.empty()) return std::string();
    const std::string folder = base + "/" + name;
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    return std::filesystem::is_directory(folder, ignored) ? folder + "/" : std::string();
}

uint64_t ParseId(const char* text) { return std::strtoull(text, nullptr, 10); }

void ReadUser(json_object* user, State& state) {
    json_object* field = nullptr;
    if (json_object_object_get_ex(user, "id", &field)) state.userId = json_object_get_uint64(field);
    if (json_object_object_get_ex(user, "name", &field)) state.userName = json_object_get_string(field);
    if (json_object_object_get_ex(user, "logged_on", &field)) state.loggedOn = json_object_get_boolean(field);
}

void ReadBoard(const char* name, json_object* value, State& state) {
    Board board{.name = name};
    json_object* field = nullptr;
    if (json_object_object_get_ex(value, "sort", &field)) board.sort = json_object_get_int(field);
    if (json_object_object_get_ex(value, "display", &field)) board.display = json_object_get_int(field);
    if (json_object_object_get_ex(value, "entries", &field) && json_object_is_type(field, json_type_array)) {
        for (size_t i = 0; i < json_object_array_length(field); ++i) {
            json_object* item = json_object_array_get_idx(field, i);
            BoardEntry entry;
            json_object* part = nullptr;
            if (json_object_object_get_ex(item, "user", &part)) entry.user = json_object_get_uint64(part);
            if (json_object_object_get_ex(item, "score", &part)) entry.score = json_object_get_int(part);
            if (json_object_object_get_ex(item, "details", &part) && json_object_is_type(part, json_type_array))
                for (size_t d = 0; d < json_object_array_length(part) && d < 64; ++d)
                    entry.details.push_back(json_object_get_int(json_object_array_get_idx(part, d)));
            board.entries.push_back(std::move(entry));
        }
    }
    SortBoard(board);
    auto same = std::find_if(state.boards.begin(), state.boards.end(), [&](const Board& b) { return b.name == name; });
    if (same != state.boards.end()) {
        *same = std::move(board);
    } else {
        state.boards.push_back(std::move(board));
    }
}

void ReadState(json_object* root, State& state) {
    json_object* part = nullptr;
    if (json_object_object_get_ex(root, "user", &part)) ReadUser(part, state);
    if (json_object_object_get_ex(root, "personas", &part)) {
        json_object_object_foreach(part, id, name) state.personas[ParseId(id)] = json_object_get_string(name);
    }
    if (json_object_object_get_ex(root, "stats", &part)) {
        json_object_object_foreach(part, name, value) {
            const StatKind kind = json_object_is_type(value, json_type_double) ? StatKind::Float : StatKind::Int;
            auto known = state.stats.find(name);
            state.stats[name] = Stat{known != state.stats.end() ? known->second.kind : kind, json_object_get_double(value)};
        }
    }
    if (json_object_object_get_ex(root, "achievements", &part)) {
        json_object_object_foreach(part, name, value) state.achievements[name] = json_object_get_boolean(value);
    }
    if (json_object_object_get_ex(root, "leaderboards", &part)) {
        json_object_object_foreach(part, name, value) ReadBoard(name, value, state);
    }
    if (json_object_object_get_ex(root, "subscribed", &part) && json_object_is_type(part, json_type_array)) {
        for (size_t i = 0; i < json_object_array_length(part); ++i)
            state.subscribed.push_back(json_object_get_uint64(json_object_array_get_idx(part, i)));
    }
    if (json_object_object_get_ex(root, "cloud", &part)) {
        json_object_object_foreach(part, name, value) state.cloud[name] = json_object_get_string(value);
    }
}

json_object* BoardObject(const Board& board) {
    json_object* object = json_object_new_object();
    json_object_object_add(object, "sort", json_object_new_int(board.sort));
    json_object_object_add(object, "display", json_object_new_int(board.display));
    json_object* entries = json_object_new_array();
    for (const BoardEntry& entry : board.entries) {
        json_object* item = json_object_new_object();
        json_object_object_add(item, "user", json_object_new_uint64(entry.user));
        json_object_object_add(item, "score", json_object_new_int(entry.score));
        json_object* details = json_object_new_array();
        for (int32_t word : entry.details) json_object_array_add(details, json_object_new_int(word));
        json_object_object_add(item, "details", details);
        json_object_array_add(entries, item);
    }
    json_object_object_add(object, "entries", entries);
    return object;
}

}  // namespace

std::string StateFilePath(const std::string& fallbackFolder) {
    const char* fromEnvironment = std::getenv("DEDOV_LOCAL_FILE");
    if (fromEnvironment != nullptr && *fromEnvironment != '\0') return fromEnvironment;
    const std::string saveArea = ProgramSaveArea();
    return (saveArea.empty() ? fallbackFolder : saveArea) + kStateFileName;
}

State LoadState(const std::string& path) {
    State state = PredefinedState();
    json_object* root = json_object_from_file(path.c_str());
    if (root != nullptr) {
        ReadState(root, state);
        json_object_put(root);
    }
    return state;
}

std::string SaveState(const State& state, const std::string& path) {
    json_object* root = json_object_new_object();
    json_object* user = json_object_new_object();
    json_object_object_add(user, "id", json_object_new_uint64(state.userId));
    json_object_object_add(user, "name", json_object_new_string(state.userName.c_str()));
    json_object_object_add(user, "logged_on", json_object_new_boolean(state.loggedOn));
    json_object_object_add(root, "user", user);
    json_object* personas = json_object_new_object();
    for (const auto& [id, name] : state.personas)
        json_object_object_add(personas, std::to_string(id).c_str(), json_object_new_string(name.c_str()));
    json_object_object_add(root, "personas", personas);
    json_object* stats = json_object_new_object();
    for (const auto& [name, stat] : state.stats)
        json_object_object_add(stats, name.c_str(),
                               stat.kind == StatKind::Int ? json_object_new_int(static_cast<int32_t>(stat.value))
                                                          : json_object_new_double(stat.value));
    json_object_object_add(root, "stats", stats);
    json_object* achievements = json_object_new_object();
    for (const auto& [name, achieved] : state.achievements)
        json_object_object_add(achievements, name.c_str(), json_object_new_boolean(achieved));
    json_object_object_add(root, "achievements", achievements);
    json_object* boards = json_object_new_object();
    for (const Board& board : state.boards) json_object_object_add(boards, board.name.c_str(), BoardObject(board));
    json_object_object_add(root, "leaderboards", boards);
    json_object* cloud = json_object_new_object();
    for (const auto& [name, text] : state.cloud)
        json_object_object_add(cloud, name.c_str(), json_object_new_string_len(text.data(), static_cast<int>(text.size())));
    json_object_object_add(root, "cloud", cloud);
    json_object* subscribed = json_object_new_array();
    for (uint64_t item : state.subscribed) json_object_array_add(subscribed, json_object_new_uint64(item));
    json_object_object_add(root, "subscribed", subscribed);
    size_t length = 0;
    const char* text = json_object_to_json_string_length(root, JSON_C_TO_STRING_PRETTY, &length);
    // Replaced whole: a full disk keeps the last good state, not half of it.
    std::string failure = FileReplacement_WriteWhole(path.c_str(), text, length);
    json_object_put(root);
    return failure;
}

void SortBoard(Board& board) {
    std::stable_sort(board.entries.begin(), board.entries.end(), [&](const BoardEntry& a, const BoardEntry& b) {
        return board.sort == 1 ? a.score < b.score : a.score > b.score;
    });
}

}  // namespace dedov_local
