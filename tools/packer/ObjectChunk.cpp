#include "packer/ObjectChunk.h"

#include "packer/UnitList.h"
#include "world/ContainerFormat.h"

#include <array>
#include <bit>
#include <charconv>

namespace packer {

namespace {

// The event words of the unit names, in event-type order.
constexpr std::array<std::string_view, 12> kEventWords = {
    "Create", "Destroy", "Alarm", "Step", "Collision", "Keyboard", "Mouse", "Other", "Draw", "KeyPress",
    "KeyRelease", "Trigger",
};

uint32_t SpriteWord(const ObjectRecord& object) {
    uint32_t word = static_cast<uint32_t>(object.sprite);
    if (object.spriteMarker && (word & kObjectSpriteMarkerGuardBits) == 0) word |= kObjectSpriteMarkerBit;
    return word;
}

void F32(ChunkOut& out, float value) { out.U32(std::bit_cast<uint32_t>(value)); }

void WritePhysics(ChunkOut& out, const ObjectRecord& object, uint32_t version) {
    if (version < kObjectVersionPhysics) return;
    out.U32(object.usesPhysics ? 1 : 0);  // kObjectWordUsesPhysics
    out.U32(object.sensor ? 1 : 0);
    out.I32(object.shapeKind);
    F32(out, object.density);
    F32(out, object.restitution);
    out.I32(object.collisionGroup);
    F32(out, object.linearDamping);
    F32(out, object.angularDamping);
    out.U32(static_cast<uint32_t>(object.points.size()));  // kObjectWordPointCount
    if (version >= kObjectVersionFriction) {
        F32(out, object.friction);
        out.U32(object.awake ? 1 : 0);
        out.U32(object.kinematic ? 1 : 0);
    }
    for (const ShapePoint& point : object.points) {
        F32(out, point.x);
        F32(out, point.y);
    }
}

void WriteActionRecord(ChunkOut& out, const ObjectEventRecord& event) {
    for (uint32_t word = 0; word < kActionRecordWords; ++word) {
        if (word == kActionRecordWordCodeId) out.I32(event.codeId);
        else if (word == kActionRecordWordSourceText && event.sourceText) out.StringRef(*event.sourceText);
        else out.U32(0);
    }
}

void WriteEventEntry(ChunkOut& out, const ObjectEventRecord& event) {
    out.U32(event.sub);  // kEventEntryWordSub
    if (!event.hasAction) {
        out.U32(0);
        return;
    }
    Label action = out.NewLabel();
    out.U32(1);
    out.Ref(action);
    out.Place(action);
    WriteActionRecord(out, event);
}

// The list of one event type: references, then the entries.
void WriteEventList(ChunkOut& out, const ObjectRecord& object, int32_t type) {
    std::vector<const ObjectEventRecord*> events;
    for (const ObjectEventRecord& event : object.events)
        if (event.type == type) events.push_back(&event);
    std::vector<Label> entries;
    out.U32(static_cast<uint32_t>(events.size()));
    for (size_t i = 0; i < events.size(); ++i) {
        entries.push_back(out.NewLabel());
        out.Ref(entries.back());
    }
    for (size_t i = 0; i < events.size(); ++i) {
        out.Place(entries[i]);
        WriteEventEntry(out, *events[i]);
    }
}

void WriteObjectEntry(ChunkOut& out, const ObjectRecord& object, uint32_t version) {
    if (object.name) out.StringRef(*object.name);  // kObjectWordName
    else out.U32(kNoReference);
    out.U32(SpriteWord(object));
    out.U32(object.visible ? 1 : 0);
    out.U32(object.solid ? 1 : 0);
    out.I32(object.depth);
    out.U32(object.persistent ? 1 : 0);
    out.I32(object.parent);
    out.I32(object.mask);
    WritePhysics(out, object, version);
    std::vector<Label> types;
    out.U32(object.eventTypeCount);
    for (uint32_t type = 0; type < object.eventTypeCount; ++type) {
        types.push_back(out.NewLabel());
        out.Ref(types.back());
    }
    for (uint32_t type = 0; type < object.eventTypeCount; ++type) {
        out.Place(types[type]);
        WriteEventList(out, object, static_cast<int32_t>(type));
    }
}

}  // namespace

void WriteObjectChunk(ChunkOut& out, const std::vector<std::optional<ObjectRecord>>& objects, uint32_t version) {
    std::vector<Label> entries;
    out.U32(static_cast<uint32_t>(objects.size()));
    for (const auto& object : objects) {
        entries.push_back(object ? out.NewLabel() : Label{});
        out.Ref(entries.back());
    }
    for (size_t i = 0; i < objects.size(); ++i) {
        if (!objects[i]) continue;
        out.Place(entries[i]);
        WriteObjectEntry(out, *objects[i], version);
    }
}

bool ObjectEvent_ParseName(std::string_view text, int32_t* type, uint32_t* sub) {
    const size_t underscore = text.rfind('_');
    if (underscore == std::string_view::npos) return false;
    const std::string_view word = text.substr(0, underscore);
    const std::string_view digits = text.substr(underscore + 1);
    if (digits.empty()) return false;
    uint32_t number = 0;
    auto [end, status] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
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
    const bool known = type >= 0 && type < static_cast<int32_t>(kEventWords.size());
    return std::string(known ? kEventWords[type] : std::string_view{}) + "_" + std::to_string(sub);
}

std::string ObjectEvent_UnitName(std::string_view objectName, int32_t type, uint32_t sub) {
    return std::string(kObjectUnitPrefix) + std::string(objectName) + "_" + ObjectEvent_Name(type, sub);
}

}  // namespace packer
