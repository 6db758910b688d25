// A plain reading of the content index (content/index.txt and the room files)
// for tests that hold the packed container against it. It is written apart
// from the build's generators on purpose: the two readings must agree.
#pragma once

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

// One parsed line of the index. ContentIndexReader builds it by position as {kind, index, name,
// fields}, so the order of these members must stay as it is. An index of -1 means that no number
// was read.
struct IndexEntry {
    std::string kind;
    int index = -1;
    std::string name;
    std::map<std::string, std::string> fields;

    std::string Field(const std::string& key, const std::string& fallback = "") const {
        auto found = fields.find(key);
        return found == fields.end() ? fallback : found->second;
    }
    // "160x160" or "80,80": the two numbers.
    std::pair<int, int> Pair(const std::string& key, std::pair<int, int> fallback = {0, 0}) const {
        auto found = fields.find(key);
        if (found == fields.end()) return fallback;
        // A value with no separator leaves cut at npos, and npos + 1 wraps to 0, so both halves
        // are the whole text: "160" gives {160, 160}. A half that does not begin with a number
        // makes std::stoi throw.
        const size_t cut = found->second.find_first_of("x,");
        return {std::stoi(found->second.substr(0, cut)), std::stoi(found->second.substr(cut + 1))};
    }
};

struct IndexRoomInstance {
    std::string object;
    int x = 0, y = 0;
    bool code = false;
};

struct IndexRoom {
    std::map<std::string, std::string> settings;
    std::vector<IndexRoomInstance> instances;
    int tileCount = 0;
};

// The lines of a text file without comments and blank lines, as words.
inline std::vector<std::vector<std::string>> IndexWords(const std::string& path) {
    std::vector<std::vector<std::string>> lines;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        // Without a '#', find gives npos and substr keeps the whole line.
        line = line.substr(0, line.find('#'));
        std::istringstream words(line);
        std::vector<std::string> tokens;
        for (std::string word; words >> word;) tokens.push_back(word);
        if (!tokens.empty()) lines.push_back(tokens);
    }
    return lines;
}

inline std::map<std::string, std::string> IndexFields(const std::vector<std::string>& tokens, size_t from) {
    std::map<std::string, std::string> fields;
    for (size_t i = from; i < tokens.size(); ++i) {
        // The word splits at its first '=', so "a=b=c" stores "b=c" under "a". Words without '='
        // are passed over, and a repeated key keeps its last value.
        const size_t eq = tokens[i].find('=');
        if (eq != std::string::npos) fields[tokens[i].substr(0, eq)] = tokens[i].substr(eq + 1);
    }
    return fields;
}

class ContentIndexReader {
public:
    explicit ContentIndexReader(const std::string& contentDir) : m_dir(contentDir) {
        for (const auto& tokens : IndexWords(contentDir + "/index.txt")) {
            // The size test comes first because the number and the name are read from words 1 and
            // 2 below.
            if (tokens.size() < 3 || tokens[0] == "slots") continue;
            IndexEntry entry{tokens[0], std::stoi(tokens[1]), tokens[2], IndexFields(tokens, 3)};
            m_entries[entry.kind].push_back(entry);
        }
    }

    // Asking for an unknown kind adds an empty list under it, which is why this method and IndexOf
    // cannot be const.
    const std::vector<IndexEntry>& Of(const std::string& kind) { return m_entries[kind]; }

    int IndexOf(const std::string& kind, const std::string& name) {
        for (const IndexEntry& entry : Of(kind)) {
            if (entry.name == name) return entry.index;
        }
        return -1;
    }

    // Reads the room's file again on each call. A later "room" line replaces the settings, while
    // instances and tile counts add up over the lines.
    IndexRoom Room(const IndexEntry& room) const {
        IndexRoom out;
        for (const auto& tokens : IndexWords(m_dir + "/" + room.Field("file"))) {
            if (tokens[0] == "room") out.settings = IndexFields(tokens, 1);
            // Five words exactly set the code flag: "instance" with an object, x, y and one more
            // word.
            if (tokens[0] == "instance" && tokens.size() >= 4)
                out.instances.push_back({tokens[1], std::stoi(tokens[2]), std::stoi(tokens[3]), tokens.size() == 5});
            if (tokens[0] == "tiles") out.tileCount += std::stoi(IndexFields(tokens, 4)["count"]);
        }
        return out;
    }

private:
    std::string m_dir;
    std::map<std::string, std::vector<IndexEntry>> m_entries;
};
