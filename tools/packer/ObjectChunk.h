// The OBJT chunk: a list of references to object entries, each with its
// physics block (by format version) and its event-type list of event entries
// whose single action names the event's code id. Also the event names of the
// unit list (fwl_Object_<object>_<Word>_<sub>) that the manifest names events by.
#pragma once

#include "packer/ContainerWriter.h"
#include "packer/GameDescription.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace packer {

// `version` is the header's format version: it decides the entry layout.
void WriteObjectChunk(ChunkOut& out, const std::vector<std::optional<ObjectRecord>>& objects, uint32_t version);

// "Step_0", "Alarm_3", "Collision_53", "KeyPress_65" ... into (type, sub);
// false for an unknown word or a sub-event that is not a decimal number.
bool ObjectEvent_ParseName(std::string_view text, int32_t* type, uint32_t* sub);
// "Step_0" for (3, 0); the word is empty for a type outside 0..11.
std::string ObjectEvent_Name(int32_t type, uint32_t sub);
// The unit of an object's event: fwl_Object_<object>_<Word>_<sub>.
std::string ObjectEvent_UnitName(std::string_view objectName, int32_t type, uint32_t sub);

}  // namespace packer
