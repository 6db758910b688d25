#include "packer/RoomChunk.h"

#include "packer/GameDescription.h"
#include "packer/JsonFields.h"
#include "packer/UnitList.h"

#include <algorithm>
#include <bit>
#include <cfloat>
#include <functional>

namespace packer {

namespace {

void F32(ChunkOut& out, float value) { out.U32(std::bit_cast<uint32_t>(value)); }

void Flag(ChunkOut& out, bool value) { out.U32(value ? 1 : 0); }

void OptionalStringRef(ChunkOut& out, const std::optional<std::string>& text) {
    if (text) out.StringRef(*text);
    else out.U32(kNoReference);
}

void CodeWord(ChunkOut& out, uint32_t codeId, const std::optional<std::string>& sourceText) {
    if (sourceText) out.StringRef(*sourceText);
    else out.U32(codeId);
}

uint32_t FlagsWord(const RoomRecord& room) {
    uint32_t flags = 0;
    if (room.viewsEnabled) flags |= kRoomFlagViewsEnabled;
    if (room.clearBeforeViews) flags |= kRoomFlagClearBeforeViews;
    if (!room.clearDisplay) flags |= kRoomFlagDoNotClearDisplay;
    return flags;
}

// A list {count, references} followed by its entries.
void WriteList(ChunkOut& out, size_t count, const std::function<void(size_t)>& writeEntry) {
    std::vector<Label> entries;
    out.U32(static_cast<uint32_t>(count));
    for (size_t i = 0; i < count; ++i) {
        entries.push_back(out.NewLabel());
        out.Ref(entries.back());
    }
    for (size_t i = 0; i < count; ++i) {
        out.Place(entries[i]);
        writeEntry(i);
    }
}

void WriteBackground(ChunkOut& out, const RoomBackgroundRecord& background) {
    Flag(out, background.visible);
    Flag(out, background.foreground);
    out.I32(background.index);
    out.I32(background.x);
    out.I32(background.y);
    Flag(out, background.htiled);
    Flag(out, background.vtiled);
    out.I32(background.hspeed);
    out.I32(background.vspeed);
    Flag(out, background.stretch);
}

void WriteView(ChunkOut& out, const RoomViewRecord& view) {
    Flag(out, view.visible);
    for (int32_t value : {view.xview, view.yview, view.wview, view.hview, view.xport, view.yport, view.wport,
                          view.hport, view.hborder, view.vborder, view.hspeed, view.vspeed, view.object}) {
        out.I32(value);
    }
}

void WriteInstance(ChunkOut& out, const RoomInstanceRecord& instance) {
    out.I32(instance.x);
    out.I32(instance.y);
    out.I32(instance.object);
    out.I32(instance.id);
    CodeWord(out, instance.codeId, instance.sourceText);
    F32(out, instance.xscale);
    F32(out, instance.yscale);
    out.U32(instance.colour);
    F32(out, instance.angle);
}

void WriteTile(ChunkOut& out, const RoomTileRecord& tile) {
    for (int32_t value : {tile.x, tile.y, tile.background, tile.left, tile.top, tile.width, tile.height, tile.depth,
                          tile.id}) {
        out.I32(value);
    }
    F32(out, tile.xscale);
    F32(out, tile.yscale);
    out.U32(tile.colour);
}

void WriteRoomEntry(ChunkOut& out, const RoomRecord& room) {
    const Label backgrounds = out.NewLabel();
    const Label views = out.NewLabel();
    const Label instances = out.NewLabel();
    const Label tiles = out.NewLabel();
    OptionalStringRef(out, room.name);  // kRoomWordName
    OptionalStringRef(out, room.caption);
    out.I32(room.width);
    out.I32(room.height);
    out.I32(room.speed);
    Flag(out, room.persistent);
    out.U32(room.colour);
    Flag(out, room.showColour);
    CodeWord(out, room.codeId, room.sourceText);
    out.U32(FlagsWord(room));
    out.Ref(backgrounds);  // kRoomWordBackgrounds
    out.Ref(views);
    out.Ref(instances);
    out.Ref(tiles);
    Flag(out, room.physics);  // kRoomWordPhysics
    for (int i = 0; i < 4; ++i) out.U32(0);  // words 15-18
    F32(out, room.gravityX);
    F32(out, room.gravityY);
    F32(out, room.pixelsToMetres);

    out.Place(backgrounds);
    WriteList(out, room.backgrounds.size(), [&](size_t i) { WriteBackground(out, room.backgrounds[i]); });
    out.Place(views);
    WriteList(out, room.views.size(), [&](size_t i) { WriteView(out, room.views[i]); });
    out.Place(instances);
    WriteList(out, room.instances.size(), [&](size_t i) { WriteInstance(out, room.instances[i]); });
    out.Place(tiles);
    WriteList(out, room.tiles.size(), [&](size_t i) { WriteTile(out, room.tiles[i]); });
}

}  // namespace

void WriteRoomChunk(ChunkOut& out, const std::vector<std::optional<RoomRecord>>& rooms) {
    std::vector<Label> entries;
    out.U32(static_cast<uint32_t>(rooms.size()));
    for (const auto& room : rooms) {
        entries.push_back(room ? out.NewLabel() : Label{});
        out.Ref(entries.back());
    }
    for (size_t i = 0; i < rooms.size(); ++i) {
        if (!rooms[i]) continue;
        out.Place(entries[i]);
        WriteRoomEntry(out, *rooms[i]);
    }
}

// ---------------------------------------------------------------------------
// The manifest's "rooms".

namespace {

std::string IndexPath(const std::string& path, size_t index) { return path + "[" + std::to_string(index) + "]"; }

bool ArrayField(JsonFields& fields, const char* key, json_object** array) {
    *array = fields.Child(key);
    if (*array == nullptr || json_object_is_type(*array, json_type_array)) return true;
    return fields.Fail(fields.PathOf(key), "expected an array");
}

bool ReadI32Value(json_object* value, int32_t* out) {
    int64_t number;
    if (!Json_ReadSigned(value, INT32_MIN, INT32_MAX, &number)) return false;
    *out = static_cast<int32_t>(number);
    return true;
}

bool ReadI32(JsonFields& fields, const char* key, int32_t* out) {
    json_object* value = fields.Child(key);
    if (value == nullptr || ReadI32Value(value, out)) return true;
    return fields.Fail(fields.PathOf(key), "expected an integer from -2147483648 to 2147483647");
}

bool ReadFloat(JsonFields& fields, const char* key, float* out) {
    json_object* value = fields.Child(key);
    if (value == nullptr) return true;
    if (json_object_is_type(value, json_type_double) || json_object_is_type(value, json_type_int)) {
        const double number = json_object_get_double(value);
        if (number >= -FLT_MAX && number <= FLT_MAX) {
            *out = static_cast<float>(number);
            return true;
        }
    }
    return fields.Fail(fields.PathOf(key), "expected a number in the 32-bit float range");
}

// [a, b, ...] of exactly as many integers as `outs`.
bool ReadI32Array(JsonFields& fields, const char* key, std::initializer_list<int32_t*> outs) {
    json_object* array = fields.Child(key);
    if (array == nullptr) return true;
    bool fits = json_object_is_type(array, json_type_array) && json_object_array_length(array) == outs.size();
    size_t i = 0;
    for (int32_t* out : outs) {
        if (!fits) break;
        fits = ReadI32Value(json_object_array_get_idx(array, i++), out);
    }
    if (fits) return true;
    return fields.Fail(fields.PathOf(key), "expected an array of " + std::to_string(outs.size()) + " integers");
}

bool ReadFloatPair(JsonFields& fields, const char* key, float* first, float* second) {
    json_object* array = fields.Child(key);
    if (array == nullptr) return true;
    if (json_object_is_type(array, json_type_array) && json_object_array_length(array) == 2) {
        json_object* a = json_object_array_get_idx(array, 0);
        json_object* b = json_object_array_get_idx(array, 1);
        const auto number = [](json_object* v) {
            return json_object_is_type(v, json_type_double) || json_object_is_type(v, json_type_int);
        };
        if (number(a) && number(b)) {
            *first = static_cast<float>(json_object_get_double(a));
            *second = static_cast<float>(json_object_get_double(b));
            return true;
        }
    }
    return fields.Fail(fields.PathOf(key), "expected [x, y]");
}

// A creation-code unit: any unit of the list but a script; absent or null: none.
bool ReadCodeUnit(JsonFields& fields, const UnitList& units, uint32_t* codeId) {
    std::optional<std::string> unit;
    if (!fields.Text("creation_code", &unit)) return false;
    if (!unit) return true;
    const int32_t id = units.CodeIdOf(*unit);
    if (id < 0) return fields.Fail(fields.PathOf("creation_code"), "the unit list has no unit " + *unit);
    if (UnitKindOf(*unit) != UnitKind::Event) {
        return fields.Fail(fields.PathOf("creation_code"), *unit + " is a script; creation code is an event unit");
    }
    *codeId = static_cast<uint32_t>(id);
    return true;
}

// Sequential ids continue from the highest one seen.
struct IdCounters {
    int32_t lastInstanceId = kRoomFirstInstanceId;
    int32_t lastTileId = kRoomFirstTileId;
};

bool ReadBackgrounds(JsonFields& fields, RoomRecord* room) {
    json_object* array;
    if (!ArrayField(fields, "backgrounds", &array)) return false;
    if (array == nullptr) return true;
    if (json_object_array_length(array) > kRoomListSlots) {
        return fields.Fail(fields.PathOf("backgrounds"), "a room has 8 background slots");
    }
    for (size_t i = 0; i < json_object_array_length(array); ++i) {
        JsonFields entry =
            fields.Nested(json_object_array_get_idx(array, i), IndexPath(fields.PathOf("backgrounds"), i));
        RoomBackgroundRecord& b = room->backgrounds[i];
        if (!entry.Check({"visible", "foreground", "index", "x", "y", "htiled", "vtiled", "hspeed", "vspeed",
                          "stretch"}) ||
            !entry.Bool("visible", &b.visible) || !entry.Bool("foreground", &b.foreground) ||
            !ReadI32(entry, "index", &b.index) || !ReadI32(entry, "x", &b.x) || !ReadI32(entry, "y", &b.y) ||
            !entry.Bool("htiled", &b.htiled) || !entry.Bool("vtiled", &b.vtiled) ||
            !ReadI32(entry, "hspeed", &b.hspeed) || !ReadI32(entry, "vspeed", &b.vspeed) ||
            !entry.Bool("stretch", &b.stretch)) {
            return false;
        }
    }
    return true;
}

bool ReadViews(JsonFields& fields, RoomRecord* room) {
    json_object* array;
    if (!ArrayField(fields, "views", &array)) return false;
    if (array == nullptr) return true;
    if (json_object_array_length(array) > kRoomListSlots) {
        return fields.Fail(fields.PathOf("views"), "a room has 8 views");
    }
    for (size_t i = 0; i < json_object_array_length(array); ++i) {
        JsonFields entry = fields.Nested(json_object_array_get_idx(array, i), IndexPath(fields.PathOf("views"), i));
        RoomViewRecord& v = room->views[i];
        if (!entry.Check({"visible", "view", "port", "border", "speed", "object"}) ||
            !entry.Bool("visible", &v.visible) ||
            !ReadI32Array(entry, "view", {&v.xview, &v.yview, &v.wview, &v.hview}) ||
            !ReadI32Array(entry, "port", {&v.xport, &v.yport, &v.wport, &v.hport}) ||
            !ReadI32Array(entry, "border", {&v.hborder, &v.vborder}) ||
            !ReadI32Array(entry, "speed", {&v.hspeed, &v.vspeed}) || !ReadI32(entry, "object", &v.object)) {
            return false;
        }
    }
    return true;
}

// An object by index, or by the name of an object of the manifest.
bool ReadInstanceObject(JsonFields& fields, const GameDescription& game, int32_t* object) {
    json_object* value = fields.Child("object");
    if (value == nullptr) return true;
    if (json_object_is_type(value, json_type_string)) {
        const std::string name = json_object_get_string(value);
        for (size_t i = 0; i < game.objects.size(); ++i) {
            if (game.objects[i] && game.objects[i]->name == name) {
                *object = static_cast<int32_t>(i);
                return true;
            }
        }
        return fields.Fail(fields.PathOf("object"), "the manifest has no object " + name);
    }
    return ReadI32(fields, "object", object);
}

bool ReadInstances(JsonFields& fields, const UnitList& units, const GameDescription& game, IdCounters* ids,
                   RoomRecord* room) {
    json_object* array;
    if (!ArrayField(fields, "instances", &array)) return false;
    if (array == nullptr) return true;
    for (size_t i = 0; i < json_object_array_length(array); ++i) {
        JsonFields entry =
            fields.Nested(json_object_array_get_idx(array, i), IndexPath(fields.PathOf("instances"), i));
        RoomInstanceRecord instance;
        instance.id = 0;
        if (!entry.Check({"x", "y", "object", "id", "creation_code", "xscale", "yscale", "colour", "angle"}) ||
            !ReadI32(entry, "x", &instance.x) || !ReadI32(entry, "y", &instance.y) ||
            !ReadInstanceObject(entry, game, &instance.object) || !ReadI32(entry, "id", &instance.id) ||
            !ReadCodeUnit(entry, units, &instance.codeId) || !ReadFloat(entry, "xscale", &instance.xscale) ||
            !ReadFloat(entry, "yscale", &instance.yscale) || !entry.U32("colour", &instance.colour) ||
            !ReadFloat(entry, "angle", &instance.angle)) {
            return false;
        }
        if (entry.Child("id") == nullptr) instance.id = ids->lastInstanceId + 1;
        ids->lastInstanceId = std::max(ids->lastInstanceId, instance.id);
        room->instances.push_back(instance);
    }
    return true;
}

bool ReadTiles(JsonFields& fields, IdCounters* ids, RoomRecord* room) {
    json_object* array;
    if (!ArrayField(fields, "tiles", &array)) return false;
    if (array == nullptr) return true;
    for (size_t i = 0; i < json_object_array_length(array); ++i) {
        JsonFields entry = fields.Nested(json_object_array_get_idx(array, i), IndexPath(fields.PathOf("tiles"), i));
        RoomTileRecord tile;
        if (!entry.Check({"x", "y", "background", "source", "depth", "id", "xscale", "yscale", "colour"}) ||
            !ReadI32(entry, "x", &tile.x) || !ReadI32(entry, "y", &tile.y) ||
            !ReadI32(entry, "background", &tile.background) ||
            !ReadI32Array(entry, "source", {&tile.left, &tile.top, &tile.width, &tile.height}) ||
            !ReadI32(entry, "depth", &tile.depth) || !ReadI32(entry, "id", &tile.id) ||
            !ReadFloat(entry, "xscale", &tile.xscale) || !ReadFloat(entry, "yscale", &tile.yscale) ||
            !entry.U32("colour", &tile.colour)) {
            return false;
        }
        if (entry.Child("id") == nullptr) tile.id = ids->lastTileId + 1;
        ids->lastTileId = std::max(ids->lastTileId, tile.id);
        room->tiles.push_back(tile);
    }
    return true;
}

bool ReadRoomPhysics(JsonFields& fields, RoomRecord* room) {
    json_object* value = fields.Child("physics");
    if (value == nullptr) return true;
    JsonFields physics = fields.Nested(value, fields.PathOf("physics"));
    room->physics = true;
    return physics.Check({"enabled", "gravity", "pixels_to_metres"}) && physics.Bool("enabled", &room->physics) &&
           ReadFloatPair(physics, "gravity", &room->gravityX, &room->gravityY) &&
           ReadFloat(physics, "pixels_to_metres", &room->pixelsToMetres);
}

bool ReadRoom(JsonFields& fields, const UnitList& units, const GameDescription& game, IdCounters* ids,
              RoomRecord* room) {
    if (!fields.Check({"name", "caption", "width", "height", "speed", "persistent", "colour", "show_colour",
                       "creation_code", "views_enabled", "clear_before_views", "clear_display", "physics",
                       "backgrounds", "views", "instances", "tiles"})) {
        return false;
    }
    std::string name;
    if (!fields.String("name", &name)) return false;
    if (name.empty()) return fields.Fail(fields.PathOf("name"), "expected the room's name");
    room->name = name;
    return fields.Text("caption", &room->caption) && ReadI32(fields, "width", &room->width) &&
           ReadI32(fields, "height", &room->height) && ReadI32(fields, "speed", &room->speed) &&
           fields.Bool("persistent", &room->persistent) && fields.U32("colour", &room->colour) &&
           fields.Bool("show_colour", &room->showColour) && ReadCodeUnit(fields, units, &room->codeId) &&
           fields.Bool("views_enabled", &room->viewsEnabled) &&
           fields.Bool("clear_before_views", &room->clearBeforeViews) &&
           fields.Bool("clear_display", &room->clearDisplay) && ReadRoomPhysics(fields, room) &&
           ReadBackgrounds(fields, room) && ReadViews(fields, room) &&
           ReadInstances(fields, units, game, ids, room) && ReadTiles(fields, ids, room);
}

}  // namespace

bool Manifest_ReadRooms(JsonFields& root, const UnitList& units, GameDescription* game) {
    json_object* array;
    if (!ArrayField(root, "rooms", &array)) return false;
    if (array == nullptr) return true;
    IdCounters ids;
    for (size_t i = 0; i < json_object_array_length(array); ++i) {
        json_object* value = json_object_array_get_idx(array, i);
        if (value == nullptr) {
            game->rooms.push_back(std::nullopt);
            continue;
        }
        JsonFields fields = root.Nested(value, IndexPath("rooms", i));
        RoomRecord room;
        if (!ReadRoom(fields, units, *game, &ids, &room)) return false;
        game->rooms.push_back(std::move(room));
    }
    // The running game's ids continue after the container's last ids.
    HeaderFields& header = game->header;
    header.lastInstanceId = std::max(header.lastInstanceId, static_cast<uint32_t>(ids.lastInstanceId));
    header.lastTileId = std::max(header.lastTileId, static_cast<uint32_t>(ids.lastTileId));
    return true;
}

}  // namespace packer
