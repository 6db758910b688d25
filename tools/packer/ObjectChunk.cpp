/*
 * Writes object records as chunk entries, and converts between event names and their (type, sub)
 * numbers. WriteObjectChunk hands each record to WriteObjectEntry, which writes the fixed words,
 * then the physics block the version asks for, then one event list per event type. The name
 * functions share the word table with each other, and a word's position in it is its type number,
 * so reordering the table would change what names mean.
 */
#include "packer/ObjectChunk.h"

#include "core/ContainerFormat.h"
#include "packer/ChunkLists.h"
#include "packer/UnitList.h"

#include <array>
#include <charconv>

namespace packer {

namespace {

// The event words of the unit names, in event-type order.
constexpr std::array<std::string_view, 12> kEventWords = {
    "Create", "Destroy", "Alarm", "Step", "Collision", "Keyboard", "Mouse", "Other", "Draw", "KeyPress",
    "KeyRelease", "Trigger",
};

// The marker bit is added only while all guard bits are clear. A sprite of -1 becomes 0xFFFFFFFF,
// where the guard bits are set, so it is written unchanged.
uint32_t SpriteWord(const ObjectRecord& object) {
    uint32_t word = static_cast<uint32_t>(object.sprite);
    if (object.spriteMarker && (word & kObjectSpriteMarkerGuardBits) == 0) word |= kObjectSpriteMarkerBit;
    return word;
}

// Older versions get no physics words at all, not zeros, so the entry is shorter and the event
// lists follow directly.
void WritePhysics(ChunkOut& out, const ObjectRecord& object, uint32_t version) {
    if (version < kObjectVersionPhysics) return;
    out.Flag(object.usesPhysics);  // kObjectWordUsesPhysics
    out.Flag(object.sensor);
    out.I32(object.shapeKind);
    out.F32(object.density);
    out.F32(object.restitution);
    out.I32(object.collisionGroup);
    out.F32(object.linearDamping);
    out.F32(object.angularDamping);
    // The count is written here, but the points themselves come after the friction words when the
    // version has those.
    out.U32(static_cast<uint32_t>(object.points.size()));  // kObjectWordPointCount
    if (version >= kObjectVersionFriction) {
        out.F32(object.friction);
        out.Flag(object.awake);
        out.Flag(object.kinematic);
    }
    for (const ShapePoint& point : object.points) {
        out.F32(point.x);
        out.F32(point.y);
    }
}

void WriteEventEntry(ChunkOut& out, const ObjectEventRecord& event) {
    // An event without an action still gets its entry, with a single 0 word in place of the action
    // list.
    out.U32(event.sub);  // kEventEntryWordSub
    if (event.hasAction) WriteSingleActionList(out, event.codeId, event.sourceText);
    else out.U32(0);
}

// The list of one event type: references, then the entries.
void WriteEventList(ChunkOut& out, const ObjectRecord& object, int32_t type) {
    // Gathers the events of this type in record order. A type without events gives an empty list.
    std::vector<const ObjectEventRecord*> events;
    for (const ObjectEventRecord& event : object.events)
        if (event.type == type) events.push_back(&event);
    WriteRefList(out, events.size(), [&](size_t i) { WriteEventEntry(out, *events[i]); });
}

void WriteObjectEntry(ChunkOut& out, const ObjectRecord& object, uint32_t version) {
    out.OptionalStringRef(object.name);  // kObjectWordName
    out.U32(SpriteWord(object));
    out.Flag(object.visible);
    out.Flag(object.solid);
    out.I32(object.depth);
    out.Flag(object.persistent);
    out.I32(object.parent);
    out.I32(object.mask);
    WritePhysics(out, object, version);
    // Types run from 0 to eventTypeCount - 1. A type without events still gets its list, so a
    // list's position stays equal to its type.
    WriteRefList(out, object.eventTypeCount,
                 [&](size_t type) { WriteEventList(out, object, static_cast<int32_t>(type)); });
}

}  // namespace

void WriteObjectChunk(ChunkOut& out, const std::vector<std::optional<ObjectRecord>>& objects, uint32_t version) {
    WriteResourceList(out, objects, [&](const ObjectRecord& object) { WriteObjectEntry(out, object, version); });
}

bool ObjectEvent_ParseName(std::string_view text, int32_t* type, uint32_t* sub) {
    // Splits at the last underscore: "Collision_53" gives the word "Collision" and the digits
    // "53", hence type 4 and sub 53.
    const size_t underscore = text.rfind('_');
    if (underscore == std::string_view::npos) return false;
    const std::string_view word = text.substr(0, underscore);
    const std::string_view digits = text.substr(underscore + 1);
    if (digits.empty()) return false;
    uint32_t number = 0;
    auto [end, status] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    // Both tests are needed: the status catches "x" and numbers above 32 bits, the end position
    // catches trailing text as in "3x". The outputs stay untouched unless the word matches too.
    if (status != std::errc{} || end != digits.data() + digits.size()) return false;
    for (size_t t = 0; t < kEventWords.size(); ++t) {
        if (kEventWords[t] != word) continue;
        *type = static_cast<int32_t>(t);
        *sub = number;
        return true;
    }
    return false;
}

std::string ObjectEvent_Name(int32_t type, uint32_t sub) {
    // The range is checked first because the type indexes the word table.
    const bool known = type >= 0 && type < static_cast<int32_t>(kEventWords.size());
    return std::string(known ? kEventWords[type] : std::string_view{}) + "_" + std::to_string(sub);
}

std::string ObjectEvent_UnitName(std::string_view objectName, int32_t type, uint32_t sub) {
    // For an object "Wall", type 4 and sub 53, the prefix is followed by "Wall_Collision_53".
    return std::string(kObjectUnitPrefix) + std::string(objectName) + "_" + ObjectEvent_Name(type, sub);
}

}  // namespace packer
