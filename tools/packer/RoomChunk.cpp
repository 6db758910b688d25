/*
 * Handles rooms at both ends of the packer: it reads the manifest's "rooms" into room records, and
 * writes those records as the room chunk. On reading, instances find objects by name and tiles
 * look up their tile sets in the game description, so objects and backgrounds must be filled in
 * before Manifest_ReadRooms runs. One pair of id counters is shared by all rooms and ends up in
 * the header. On writing, an entry is a block of fixed words with references to four lists that
 * follow it.
 */
#include "packer/RoomChunk.h"

#include "packer/ChunkLists.h"
#include "packer/GameDescription.h"
#include "packer/ImagePages.h"
#include "packer/JsonFields.h"
#include "packer/UnitList.h"

#include <algorithm>

namespace packer {

namespace {

// The word holds either a string reference or a code id. Source text wins when both are there.
void CodeWord(ChunkOut& out, uint32_t codeId, const std::optional<std::string>& sourceText) {
    if (sourceText) out.StringRef(*sourceText);
    else out.U32(codeId);
}

// The display flag is stored the other way round: the bit is set when the room does not clear the
// display. A room with all three settings true gets only the two view bits.
uint32_t FlagsWord(const RoomRecord& room) {
    uint32_t flags = 0;
    if (room.viewsEnabled) flags |= kRoomFlagViewsEnabled;
    if (room.clearBeforeViews) flags |= kRoomFlagClearBeforeViews;
    if (!room.clearDisplay) flags |= kRoomFlagDoNotClearDisplay;
    return flags;
}

// The order of the calls is the entry's layout, ten words in all, so a field cannot be moved
// without changing the format.
void WriteBackground(ChunkOut& out, const RoomBackgroundRecord& background) {
    out.Flag(background.visible);
    out.Flag(background.foreground);
    out.I32(background.index);
    out.I32(background.x);
    out.I32(background.y);
    out.Flag(background.htiled);
    out.Flag(background.vtiled);
    out.I32(background.hspeed);
    out.I32(background.vspeed);
    out.Flag(background.stretch);
}

void WriteView(ChunkOut& out, const RoomViewRecord& view) {
    out.Flag(view.visible);
    // The order inside the braces is the order in the chunk. Together with the visible flag, a
    // view takes 14 words.
    for (int32_t value : {view.xview, view.yview, view.wview, view.hview, view.xport, view.yport, view.wport,
                          view.hport, view.hborder, view.vborder, view.hspeed, view.vspeed, view.object}) {
        out.I32(value);
    }
}

// Nine words per instance, with the creation code as the fifth.
void WriteInstance(ChunkOut& out, const RoomInstanceRecord& instance) {
    out.I32(instance.x);
    out.I32(instance.y);
    out.I32(instance.object);
    out.I32(instance.id);
    CodeWord(out, instance.codeId, instance.sourceText);
    out.F32(instance.xscale);
    out.F32(instance.yscale);
    out.U32(instance.colour);
    out.F32(instance.angle);
}

void WriteTile(ChunkOut& out, const RoomTileRecord& tile) {
    // Nine integers in chunk order, followed by the two scales and the colour, which makes 12
    // words. The left and top here are the ones PlaceOnCell may have moved.
    for (int32_t value : {tile.x, tile.y, tile.background, tile.left, tile.top, tile.width, tile.height, tile.depth,
                          tile.id}) {
        out.I32(value);
    }
    out.F32(tile.xscale);
    out.F32(tile.yscale);
    out.U32(tile.colour);
}

void WriteRoomEntry(ChunkOut& out, const RoomRecord& room) {
    // The labels are made up front because the fixed words refer to lists whose positions are not
    // known yet. Each label is used by one Ref and fixed later by one Place.
    const Label backgrounds = out.NewLabel();
    const Label views = out.NewLabel();
    const Label instances = out.NewLabel();
    const Label tiles = out.NewLabel();
    out.OptionalStringRef(room.name);  // kRoomWordName
    out.OptionalStringRef(room.caption);
    out.I32(room.width);
    out.I32(room.height);
    out.I32(room.speed);
    out.Flag(room.persistent);
    out.U32(room.colour);
    out.Flag(room.showColour);
    CodeWord(out, room.codeId, room.sourceText);
    out.U32(FlagsWord(room));
    out.Ref(backgrounds);  // kRoomWordBackgrounds
    out.Ref(views);
    out.Ref(instances);
    out.Ref(tiles);
    out.Flag(room.physics);  // kRoomWordPhysics
    // These zeros hold the places of four words, so that gravity starts at word 19. Dropping them
    // would shift everything after the physics flag.
    for (int i = 0; i < 4; ++i) out.U32(0);  // words 15-18
    out.F32(room.gravityX);
    out.F32(room.gravityY);
    out.F32(room.pixelsToMetres);

    // Place marks the current position, so it must come right before its list is written.
    out.Place(backgrounds);
    WriteRefList(out, room.backgrounds.size(), [&](size_t i) { WriteBackground(out, room.backgrounds[i]); });
    out.Place(views);
    WriteRefList(out, room.views.size(), [&](size_t i) { WriteView(out, room.views[i]); });
    out.Place(instances);
    WriteRefList(out, room.instances.size(), [&](size_t i) { WriteInstance(out, room.instances[i]); });
    out.Place(tiles);
    WriteRefList(out, room.tiles.size(), [&](size_t i) { WriteTile(out, room.tiles[i]); });
}

}  // namespace

void WriteRoomChunk(ChunkOut& out, const std::vector<std::optional<RoomRecord>>& rooms) {
    WriteResourceList(out, rooms, [&](const RoomRecord& room) { WriteRoomEntry(out, room); });
}

// ---------------------------------------------------------------------------
// The manifest's "rooms".

namespace {

// Both numbers are read into temporaries first, so the caller's pair changes only when both are
// good. An absent key succeeds and keeps the defaults.
bool ReadFloatPair(JsonFields& fields, const char* key, float* first, float* second) {
    json_object* array = fields.Child(key);
    if (array == nullptr) return true;
    float a, b;
    if (json_object_is_type(array, json_type_array) && json_object_array_length(array) == 2 &&
        Json_ReadFloat(json_object_array_get_idx(array, 0), &a) &&
        Json_ReadFloat(json_object_array_get_idx(array, 1), &b)) {
        *first = a;
        *second = b;
        return true;
    }
    return fields.Fail(fields.PathOf(key), "expected [x, y]");
}

// A creation-code unit: any unit of the list but a script; absent or null: none.
bool ReadCodeUnit(JsonFields& fields, const UnitList& units, uint32_t* codeId) {
    // Looks for the unit in the list first and only then at its kind, so a misspelt name is
    // reported as missing and not as a script. Without a unit, codeId keeps its value.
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
    // A new id is the counter plus one, so the first id handed out is kRoomFirstInstanceId + 1,
    // and likewise for tiles.
    int32_t lastInstanceId = kRoomFirstInstanceId;
    int32_t lastTileId = kRoomFirstTileId;
};

// Fills the room's slots from the front: entry 0 goes to slot 0. Slots past the end of the array
// keep the record's defaults and are still written to the chunk.
bool ReadBackgrounds(JsonFields& fields, RoomRecord* room) {
    json_object* array;
    if (!fields.Array("backgrounds", &array)) return false;
    if (array == nullptr) return true;
    // The loop below indexes the room's slots with i, so a longer array has to be refused before
    // it starts. Eight entries pass and nine fail.
    if (json_object_array_length(array) > kRoomListSlots) {
        return fields.Fail(fields.PathOf("backgrounds"), "a room has 8 background slots");
    }
    for (size_t i = 0; i < json_object_array_length(array); ++i) {
        JsonFields entry =
            fields.Nested(json_object_array_get_idx(array, i), Json_IndexPath(fields.PathOf("backgrounds"), i));
        RoomBackgroundRecord& b = room->backgrounds[i];
        // Check runs first, so an unknown key is reported before any value is read. A key left out
        // keeps what the slot already holds.
        if (!entry.Check({"visible", "foreground", "index", "x", "y", "htiled", "vtiled", "hspeed", "vspeed",
                          "stretch"}) ||
            !entry.Bool("visible", &b.visible) || !entry.Bool("foreground", &b.foreground) ||
            !entry.I32("index", &b.index) || !entry.I32("x", &b.x) || !entry.I32("y", &b.y) ||
            !entry.Bool("htiled", &b.htiled) || !entry.Bool("vtiled", &b.vtiled) ||
            !entry.I32("hspeed", &b.hspeed) || !entry.I32("vspeed", &b.vspeed) ||
            !entry.Bool("stretch", &b.stretch)) {
            return false;
        }
    }
    return true;
}

// Works like ReadBackgrounds: entries fill the view slots in order and the rest keep their
// defaults.
bool ReadViews(JsonFields& fields, RoomRecord* room) {
    json_object* array;
    if (!fields.Array("views", &array)) return false;
    if (array == nullptr) return true;
    // Guards the indexing of room->views in the loop below.
    if (json_object_array_length(array) > kRoomListSlots) {
        return fields.Fail(fields.PathOf("views"), "a room has 8 views");
    }
    for (size_t i = 0; i < json_object_array_length(array); ++i) {
        JsonFields entry =
            fields.Nested(json_object_array_get_idx(array, i), Json_IndexPath(fields.PathOf("views"), i));
        // The record groups are given as short arrays: "view" and "port" take four integers,
        // "border" and "speed" two.
        RoomViewRecord& v = room->views[i];
        if (!entry.Check({"visible", "view", "port", "border", "speed", "object"}) ||
            !entry.Bool("visible", &v.visible) ||
            !Json_ReadI32Array(entry, "view", {&v.xview, &v.yview, &v.wview, &v.hview}) ||
            !Json_ReadI32Array(entry, "port", {&v.xport, &v.yport, &v.wport, &v.hport}) ||
            !Json_ReadI32Array(entry, "border", {&v.hborder, &v.vborder}) ||
            !Json_ReadI32Array(entry, "speed", {&v.hspeed, &v.vspeed}) || !entry.I32("object", &v.object)) {
            return false;
        }
    }
    return true;
}

// An object by index, or by the name of an object of the manifest.
bool ReadInstanceObject(JsonFields& fields, const GameDescription& game, int32_t* object) {
    json_object* value = fields.Child("object");
    if (value == nullptr) return true;
    // Only a text is looked up by name; any other value goes on to the integer reader at the end,
    // which also deals with wrong types.
    if (json_object_is_type(value, json_type_string)) {
        const std::string name = json_object_get_string(value);
        // The object's position in the list is its index, so empty entries are skipped but still
        // counted. With an empty entry at 0 and the wanted name at 1, the result is 1. If two
        // objects share a name, the first one wins.
        for (size_t i = 0; i < game.objects.size(); ++i) {
            if (game.objects[i] && game.objects[i]->name == name) {
                *object = static_cast<int32_t>(i);
                return true;
            }
        }
        return fields.Fail(fields.PathOf("object"), "the manifest has no object " + name);
    }
    return fields.I32("object", object);
}

// Adds the room's instances in manifest order, which is also the order in which missing ids are
// given out.
bool ReadInstances(JsonFields& fields, const UnitList& units, const GameDescription& game, IdCounters* ids,
                   RoomRecord* room) {
    json_object* array;
    if (!fields.Array("instances", &array)) return false;
    if (array == nullptr) return true;
    for (size_t i = 0; i < json_object_array_length(array); ++i) {
        JsonFields entry =
            fields.Nested(json_object_array_get_idx(array, i), Json_IndexPath(fields.PathOf("instances"), i));
        RoomInstanceRecord instance;
        instance.id = 0;
        if (!entry.Check({"x", "y", "object", "id", "creation_code", "xscale", "yscale", "colour", "angle"}) ||
            !entry.I32("x", &instance.x) || !entry.I32("y", &instance.y) ||
            !ReadInstanceObject(entry, game, &instance.object) || !entry.I32("id", &instance.id) ||
            !ReadCodeUnit(entry, units, &instance.codeId) || !entry.Float("xscale", &instance.xscale) ||
            !entry.Float("yscale", &instance.yscale) || !entry.U32("colour", &instance.colour) ||
            !entry.Float("angle", &instance.angle)) {
            return false;
        }
        // Tests for the key and not for the value 0, so a given id is kept as it is. With the
        // counter at 500, an instance without an id gets 501.
        if (entry.Child("id") == nullptr) instance.id = ids->lastInstanceId + 1;
        // The maximum keeps the counter from going back. After a given id of 700 the next
        // automatic one is 701, while a given id of 20 changes nothing.
        ids->lastInstanceId = std::max(ids->lastInstanceId, instance.id);
        room->instances.push_back(instance);
    }
    return true;
}

// A tile cut from a tile set takes one whole cell of it, as drawn; on the page
// the cell lies where the set's layout put it (each cell in its own gutter).
bool PlaceOnCell(JsonFields& entry, const GameDescription& game, RoomTileRecord* tile) {
    const auto& backgrounds = game.backgrounds;
    // Leaves the source as given when the index is out of range, the background entry is empty or
    // the cell width is 0. The order matters: the range test protects the subscripts, and the
    // empty test protects the access to the record.
    if (tile->background < 0 || tile->background >= static_cast<int32_t>(backgrounds.size()) ||
        !backgrounds[size_t(tile->background)] || backgrounds[size_t(tile->background)]->cellWidth == 0) {
        return true;
    }
    const BackgroundRecord& set = *backgrounds[size_t(tile->background)];
    // With 16 x 16 cells, left 32 and top 16 pass, while left 24 fails because 24 % 16 is 8. The
    // tests for negative values are needed as -16 % 16 is also 0.
    if (tile->width != set.cellWidth || tile->height != set.cellHeight || tile->left < 0 || tile->top < 0 ||
        tile->left % set.cellWidth != 0 || tile->top % set.cellHeight != 0) {
        return entry.Fail(entry.PathOf("source"), "expected one " + std::to_string(set.cellWidth) + " x " +
                                                      std::to_string(set.cellHeight) + " cell of the tile set");
    }
    // The checks above work on coordinates as drawn, so the move to page coordinates comes last.
    // It must run once per tile, because a moved position would no longer be a multiple of the
    // cell size in general.
    tile->left = TileSet_CellStart(tile->left, set.cellWidth);
    tile->top = TileSet_CellStart(tile->top, set.cellHeight);
    return true;
}

// Follows ReadInstances, with a tile counter of its own, so tile ids and instance ids run
// independently.
bool ReadTiles(JsonFields& fields, const GameDescription& game, IdCounters* ids, RoomRecord* room) {
    json_object* array;
    if (!fields.Array("tiles", &array)) return false;
    if (array == nullptr) return true;
    for (size_t i = 0; i < json_object_array_length(array); ++i) {
        JsonFields entry =
            fields.Nested(json_object_array_get_idx(array, i), Json_IndexPath(fields.PathOf("tiles"), i));
        RoomTileRecord tile;
        // PlaceOnCell stands at the end of the chain because it needs the background index and the
        // source rectangle already read.
        if (!entry.Check({"x", "y", "background", "source", "depth", "id", "xscale", "yscale", "colour"}) ||
            !entry.I32("x", &tile.x) || !entry.I32("y", &tile.y) ||
            !entry.I32("background", &tile.background) ||
            !Json_ReadI32Array(entry, "source", {&tile.left, &tile.top, &tile.width, &tile.height}) ||
            !entry.I32("depth", &tile.depth) || !entry.I32("id", &tile.id) ||
            !entry.Float("xscale", &tile.xscale) || !entry.Float("yscale", &tile.yscale) ||
            !entry.U32("colour", &tile.colour) || !PlaceOnCell(entry, game, &tile)) {
            return false;
        }
        // The same rule as for instances: only a missing key gets the next id, and given ids can
        // only push the counter up.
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
    // Having a "physics" object is enough to turn physics on; "enabled": false inside it turns it
    // off again. This line must therefore come before "enabled" is read.
    room->physics = true;
    return physics.Check({"enabled", "gravity", "pixels_to_metres"}) && physics.Bool("enabled", &room->physics) &&
           ReadFloatPair(physics, "gravity", &room->gravityX, &room->gravityY) &&
           physics.Float("pixels_to_metres", &room->pixelsToMetres);
}

// Reads one room into its record. The shared counters are passed through to the instances and
// tiles, so rooms must be read in manifest order for the ids to come out the same each time.
bool ReadRoom(JsonFields& fields, const UnitList& units, const GameDescription& game, IdCounters* ids,
              RoomRecord* room) {
    if (!fields.Check({"name", "caption", "width", "height", "speed", "persistent", "colour", "show_colour",
                       "creation_code", "views_enabled", "clear_before_views", "clear_display", "physics",
                       "backgrounds", "views", "instances", "tiles"})) {
        return false;
    }
    std::string name;
    if (!fields.String("name", &name)) return false;
    // The name is the one field a room must have; it starts empty, so a missing key is caught here
    // as well.
    if (name.empty()) return fields.Fail(fields.PathOf("name"), "expected the room's name");
    room->name = name;
    // Stops at the first failure. The plain fields come first and the lists last, so a bad width
    // is reported before a bad tile.
    return fields.Text("caption", &room->caption) && fields.I32("width", &room->width) &&
           fields.I32("height", &room->height) && fields.I32("speed", &room->speed) &&
           fields.Bool("persistent", &room->persistent) && fields.U32("colour", &room->colour) &&
           fields.Bool("show_colour", &room->showColour) && ReadCodeUnit(fields, units, &room->codeId) &&
           fields.Bool("views_enabled", &room->viewsEnabled) &&
           fields.Bool("clear_before_views", &room->clearBeforeViews) &&
           fields.Bool("clear_display", &room->clearDisplay) && ReadRoomPhysics(fields, room) &&
           ReadBackgrounds(fields, room) && ReadViews(fields, room) &&
           ReadInstances(fields, units, game, ids, room) && ReadTiles(fields, game, ids, room);
}

}  // namespace

bool Manifest_ReadRooms(JsonFields& root, const UnitList& units, GameDescription* game) {
    // Lives outside the callback so that numbering goes on from one room to the next instead of
    // starting again and giving out the same ids.
    IdCounters ids;
    const bool read = Json_ReadResourceArray(root, "rooms", &game->rooms, [&](JsonFields& fields, RoomRecord* room) {
        return ReadRoom(fields, units, *game, &ids, room);
    });
    // After a failure the header's last ids stay as they were.
    if (!read) return false;
    // The running game's ids continue after the container's last ids.
    HeaderFields& header = game->header;
    // The header may already hold a higher value, and the larger one stays: a header value of 900
    // with a counter of 650 remains 900.
    header.lastInstanceId = std::max(header.lastInstanceId, static_cast<uint32_t>(ids.lastInstanceId));
    header.lastTileId = std::max(header.lastTileId, static_cast<uint32_t>(ids.lastTileId));
    return true;
}

}  // namespace packer
