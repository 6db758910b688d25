// The unit list: the compiled units' names, one per line, in code-id order.
// It is the one source of the code ids: the C++ unit table is generated from
// it, and the packer takes from it the code ids it writes into the container.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace packer {

inline constexpr std::string_view kScriptUnitPrefix = "fwl_Script_";
inline constexpr std::string_view kObjectUnitPrefix = "fwl_Object_";
inline constexpr std::string_view kRoomUnitPrefix = "fwl_Room_";
inline constexpr std::string_view kInstanceUnitPrefix = "fwl_RoomCC_";

// Scripts are called with arguments and a result; everything else (object
// events, room and instance creation code) with self and other only.
enum class UnitKind { Script, Event };
UnitKind UnitKindOf(std::string_view unitName);
// Letters, digits and '_', not starting with a digit.
bool IsCppIdentifier(std::string_view name);

class UnitList {
public:
    // Lines are unit names; blank lines and lines starting with '#' are not
    // units, and spaces around a name do not count. A name must be a C++
    // identifier with one of the four unit prefixes, and listed once.
    bool Parse(std::string_view text, std::string* error);
    bool ReadFile(const std::string& path, std::string* error);

    int32_t Count() const { return static_cast<int32_t>(m_names.size()); }
    const std::string& NameAt(int32_t codeId) const { return m_names[codeId]; }
    // The code id of a unit, or -1.
    int32_t CodeIdOf(std::string_view unitName) const;
    // The code id of the script `scriptName` (its unit is fwl_Script_<name>), or -1.
    int32_t ScriptCodeId(std::string_view scriptName) const;

private:
    std::vector<std::string> m_names;
    std::unordered_map<std::string, int32_t> m_codeIds;
};

}  // namespace packer
