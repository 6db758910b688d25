/*
 * Turns the text of a unit list into a mapping between unit names and code ids, in both
 * directions. Parse cuts the text into lines, checks each name and gives it the next number;
 * ReadFile loads the text, hands it to Parse and puts the path in front of a parse error. The
 * lookups read the map that Parse filled, so before a parse they answer -1.
 */
#include "packer/UnitList.h"

#include "packer/TextFile.h"

namespace packer {

namespace {

bool HasUnitPrefix(std::string_view name) {
    // The name must be longer than the prefix, so a bare "fwl_Room_" is refused.
    for (std::string_view prefix : {kScriptUnitPrefix, kObjectUnitPrefix, kRoomUnitPrefix, kInstanceUnitPrefix})
        if (name.size() > prefix.size() && name.starts_with(prefix)) return true;
    return false;
}

std::string_view Trimmed(std::string_view line) {
    constexpr std::string_view kSpace = " \t\r";
    size_t first = line.find_first_not_of(kSpace);
    if (first == std::string_view::npos) return {};
    size_t last = line.find_last_not_of(kSpace);
    return line.substr(first, last - first + 1);
}

}  // namespace

bool IsCppIdentifier(std::string_view name) {
    if (name.empty() || (name[0] >= '0' && name[0] <= '9')) return false;
    for (char c : name) {
        bool word = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
        if (!word) return false;
    }
    return true;
}

UnitKind UnitKindOf(std::string_view unitName) {
    return unitName.starts_with(kScriptUnitPrefix) ? UnitKind::Script : UnitKind::Event;
}

bool UnitList::Parse(std::string_view text, std::string* error) {
    m_names.clear();
    m_codeIds.clear();
    int lineNumber = 0;
    while (!text.empty()) {
        size_t end = text.find('\n');
        std::string_view line = Trimmed(text.substr(0, end));
        // A last line without a newline gives npos: the whole rest was taken as the line, and the
        // empty view ends the loop.
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        ++lineNumber;
        if (line.empty() || line[0] == '#') continue;
        std::string where = "line " + std::to_string(lineNumber) + ": ";
        if (!IsCppIdentifier(line) || !HasUnitPrefix(line)) {
            *error = where + "\"" + std::string(line) +
                     "\" is not a unit name (fwl_Script_, fwl_Object_, fwl_Room_ or fwl_RoomCC_ and a name)";
            return false;
        }
        // Count() is read before the name joins m_names, so the first unit gets 0 and an id is the
        // name's index there. For a duplicate, emplace leaves the map alone and returns the
        // earlier entry, whose id goes into the message.
        auto [listed, added] = m_codeIds.emplace(std::string(line), Count());
        if (!added) {
            *error = where + std::string(line) + " is already listed as code id " + std::to_string(listed->second);
            return false;
        }
        m_names.emplace_back(line);
    }
    return true;
}

bool UnitList::ReadFile(const std::string& path, std::string* error) {
    std::string text;
    if (!TextFile_Read(path, &text, error)) return false;
    if (Parse(text, error)) return true;
    *error = path + ": " + *error;
    return false;
}

int32_t UnitList::CodeIdOf(std::string_view unitName) const {
    auto found = m_codeIds.find(std::string(unitName));
    return found == m_codeIds.end() ? -1 : found->second;
}

int32_t UnitList::ScriptCodeId(std::string_view scriptName) const {
    return CodeIdOf(std::string(kScriptUnitPrefix) + std::string(scriptName));
}

}  // namespace packer
