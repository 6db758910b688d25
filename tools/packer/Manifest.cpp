/*
 * Turns the manifest's JSON text, a unit list and the files the manifest names into one Manifest.
 * Manifest_Load reads the text and an optional unit list and calls Manifest_Parse, which builds
 * the JSON tree, settles which unit list gives the code ids and then runs one reader per section,
 * stopping at the first that fails. A section reader first checks the keys, then overwrites just
 * the defaults whose keys are present. The unit list has to be settled before scripts, objects,
 * time lines and rooms, which look up code ids in it. Files read along the way are added to
 * inputFiles.
 */
#include "packer/Manifest.h"

#include "packer/JsonFields.h"
#include "packer/ManifestFonts.h"
#include "packer/ManifestImages.h"
#include "packer/ManifestResources.h"
#include "packer/ManifestShaders.h"
#include "packer/ManifestSounds.h"
#include "packer/ObjectChunk.h"
#include "packer/RoomChunk.h"
#include "packer/TextFile.h"

#include <json-c/json.h>

#include <algorithm>
#include <memory>

namespace packer {

namespace {

using JsonPointer = std::unique_ptr<json_object, decltype(&json_object_put)>;

// Keeps the result usable as a base for JoinPath in the two cases without a directory part to cut
// out: "game.json" gives "." and "/game.json" gives "/", while "a/b/game.json" gives "a/b". Only
// '/' counts as a separator.
std::string DirectoryOf(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Reads two digits per byte in text order, so a guid beginning "3fA0" starts with the bytes 0x3F
// and 0xA0. Separators such as '-' are refused, by the length test or as bad digits.
bool ReadGuid(JsonFields& fields, HeaderFields* header) {
    std::string text;
    if (!fields.String("guid", &text)) return false;
    // The text is empty both when the key is absent and when it is given as "". Absent keeps the
    // default guid; an empty string goes on and fails the length test.
    if (fields.Child("guid") == nullptr) return true;
    if (text.size() != 2 * kHeaderGuidBytes) return fields.Fail(fields.PathOf("guid"), "expected 32 hexadecimal digits");
    for (size_t i = 0; i < kHeaderGuidBytes; ++i) {
        uint64_t byte;
        // Each pair is wrapped as a JSON string such as "0x3f" so that Json_ReadUnsigned does the
        // digit checks. The temporary object belongs to this loop and is released before the
        // result is tested, so the early return does not leak it.
        json_object* digits = json_object_new_string(("0x" + text.substr(2 * i, 2)).c_str());
        bool read = Json_ReadUnsigned(digits, 0xFF, &byte);
        json_object_put(digits);
        if (!read) return fields.Fail(fields.PathOf("guid"), "expected 32 hexadecimal digits");
        header->guid[i] = static_cast<uint8_t>(byte);
    }
    return true;
}

bool ReadRoomOrder(JsonFields& fields, HeaderFields* header) {
    json_object* array;
    if (!fields.Array("room_order", &array)) return false;
    if (array == nullptr) return true;
    // A given array replaces the default order, so an empty one leaves no rooms in it; an absent
    // or null key keeps the default. The indexes are checked here only to fit 32 bits, not against
    // the rooms.
    header->roomOrder.clear();
    for (size_t i = 0; i < json_object_array_length(array); ++i) {
        uint64_t index;
        if (!Json_ReadUnsigned(json_object_array_get_idx(array, i), UINT32_MAX, &index))
            return fields.Fail(Json_IndexPath(fields.PathOf("room_order"), i), "expected a room index");
        header->roomOrder.push_back(static_cast<uint32_t>(index));
    }
    return true;
}

// The && chain runs Check first and stops at the first failure, so the message left in `error` is
// that one's. A new key needs both an entry in Check and a read: without the entry a manifest
// using it is refused, without the read its value is silently ignored.
bool ReadHeader(json_object* object, std::string* error, HeaderFields* header) {
    JsonFields fields(object, "header", error);
    return fields.Check({"debug", "version", "file_name", "configuration_name", "last_instance_id", "last_tile_id",
                         "game_id", "guid", "game_name", "window_width", "window_height", "window_flags",
                         "display_name", "version11_value", "option_flags", "dedov_app_id", "version14_value",
                         "room_order"}) &&
           fields.Bool("debug", &header->debug) && fields.U8("version", &header->version) &&
           fields.Text("file_name", &header->fileName) &&
           fields.Text("configuration_name", &header->configurationName) &&
           fields.U32("last_instance_id", &header->lastInstanceId) &&
           fields.U32("last_tile_id", &header->lastTileId) && fields.U32("game_id", &header->gameId) &&
           ReadGuid(fields, header) && fields.Text("game_name", &header->gameName) &&
           fields.U32("window_width", &header->windowWidth) && fields.U32("window_height", &header->windowHeight) &&
           fields.U32("window_flags", &header->windowFlags) && fields.Text("display_name", &header->displayName) &&
           fields.U64("version11_value", &header->version11Value) &&
           fields.U64("option_flags", &header->optionFlags) && fields.U32("dedov_app_id", &header->dedovAppId) &&
           fields.U32("version14_value", &header->version14Value) && ReadRoomOrder(fields, header);
}

bool ReadOptionsForm(JsonFields& fields, OptionsFields* options) {
    // Seeded with "new", so a manifest without the key gets OptionsForm::New whatever the field
    // held before.
    std::string form = "new";
    if (!fields.String("form", &form)) return false;
    if (form == "new") options->form = OptionsForm::New;
    else if (form == "old") options->form = OptionsForm::Old;
    else return fields.Fail(fields.PathOf("form"), "expected \"new\" or \"old\"");
    return true;
}

bool ReadConstants(JsonFields& fields, OptionsFields* options) {
    json_object* array;
    if (!fields.Array("constants", &array)) return false;
    if (array == nullptr) return true;
    // As with the room order, a given list replaces the defaults instead of adding to them.
    options->constants.clear();
    for (size_t i = 0; i < json_object_array_length(array); ++i) {
        // A null element is not an empty slot here, as it is in the resource arrays: Check refuses
        // it as not an object. Within a pair, the name and the value may each be null or left out.
        JsonFields pair = fields.Nested(json_object_array_get_idx(array, i), Json_IndexPath(fields.PathOf("constants"), i));
        ConstantPair constant;
        if (!pair.Check({"name", "value"}) || !pair.Text("name", &constant.name) || !pair.Text("value", &constant.value))
            return false;
        options->constants.push_back(std::move(constant));
    }
    return true;
}

// Follows the same pattern as ReadHeader, with the form and the constants handled by helpers
// because they are not plain numbers.
bool ReadOptions(json_object* object, std::string* error, OptionsFields* options) {
    JsonFields fields(object, "options", error);
    return fields.Check({"form", "form_version", "flags", "value4", "window_colour", "colour_depth", "resolution",
                         "frequency", "value9", "value10", "reference13", "value14", "constants"}) &&
           ReadOptionsForm(fields, options) && fields.U32("form_version", &options->formVersion) &&
           fields.U32("flags", &options->flags) && fields.U32("value4", &options->value4) &&
           fields.U32("window_colour", &options->windowColour) &&
           fields.U32("colour_depth", &options->colourDepth) && fields.U32("resolution", &options->resolution) &&
           fields.U32("frequency", &options->frequency) && fields.U32("value9", &options->value9) &&
           fields.U32("value10", &options->value10) && fields.U32("reference13", &options->reference13) &&
           fields.U32("value14", &options->value14) && ReadConstants(fields, options);
}

// Resolves each script name to its code id while reading, so a script the unit list lacks is
// reported with its place in the array. The manifest holds the name without kScriptUnitPrefix; the
// message adds the prefix to show the unit that was looked for.
bool ReadScripts(JsonFields& root, const UnitList& units, GameDescription* game) {
    json_object* array;
    if (!root.Array("scripts", &array)) return false;
    if (array == nullptr) return true;
    for (size_t i = 0; i < json_object_array_length(array); ++i) {
        json_object* value = json_object_array_get_idx(array, i);
        std::string where = Json_IndexPath("scripts", i);
        if (value == nullptr) {
            // The empty slot keeps the later scripts at their own indexes: in ["a", null, "b"],
            // "b" stays at index 2.
            game->scripts.push_back(std::nullopt);
            continue;
        }
        if (!json_object_is_type(value, json_type_string)) return root.Fail(where, "expected a script name or null");
        std::string name = json_object_get_string(value);
        int32_t codeId = units.ScriptCodeId(name);
        if (codeId < 0)
            return root.Fail(where, "the unit list has no unit " + std::string(kScriptUnitPrefix) + name);
        game->scripts.push_back(ScriptRecord{name, codeId, std::nullopt});
    }
    return true;
}

// Keeps each page's PNG file as the bytes it was read with; nothing is decoded here. Pages are
// added in array order, and each element must be an object, since a null one fails Check.
bool ReadTexturePages(JsonFields& root, const std::string& baseDir, Manifest* manifest) {
    json_object* array;
    if (!root.Array("texture_pages", &array)) return false;
    if (array == nullptr) return true;
    for (size_t i = 0; i < json_object_array_length(array); ++i) {
        JsonFields page = root.Nested(json_object_array_get_idx(array, i), Json_IndexPath("texture_pages", i));
        TexturePage texturePage;
        std::string image;
        if (!page.Check({"image", "flags"}) || !page.String("image", &image) || !page.U32("flags", &texturePage.flags))
            return false;
        // String leaves the name empty when the key is absent, so this test is what makes "image"
        // required.
        if (image.empty()) return page.Fail(page.PathOf("image"), "expected the page image's file name");
        std::string path = JoinPath(baseDir, image);
        std::string reason;
        if (!BinaryFile_Read(path, &texturePage.image, &reason)) return page.Fail(page.PathOf("image"), reason);
        static constexpr uint8_t kPngSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
        // The size is tested first because std::equal reads as many bytes from the file as the
        // signature has. Only these leading bytes are checked, so a damaged image with a good
        // start passes.
        if (texturePage.image.size() < sizeof kPngSignature ||
            !std::equal(std::begin(kPngSignature), std::end(kPngSignature), texturePage.image.begin()))
            return page.Fail(page.PathOf("image"), "\"" + path + "\" is not a PNG image");
        manifest->inputFiles.push_back(path);
        manifest->game.texturePages.push_back(std::move(texturePage));
    }
    return true;
}

// An array of exactly `count` 16-bit values into `fields`.
bool ReadInt16Array(JsonFields& region, const char* key, std::initializer_list<int16_t*> fields) {
    json_object* array;
    if (!region.Array(key, &array)) return false;
    if (array == nullptr) return true;
    std::string where = region.PathOf(key);
    // Checked before the loop, so an array of the wrong length changes no field and no element is
    // asked for past the end.
    if (json_object_array_length(array) != fields.size())
        return region.Fail(where, "expected " + std::to_string(fields.size()) + " integers");
    size_t i = 0;
    for (int16_t* field : fields) {
        int64_t value;
        // Only JSON integers pass, not "0x" strings, and a null element fails too. The fields
        // before a bad element are already set by then, which does no harm to a caller that gives
        // up on failure.
        if (!Json_ReadSigned(json_object_array_get_idx(array, i), INT16_MIN, INT16_MAX, &value))
            return region.Fail(Json_IndexPath(where, i), "expected an integer from -32768 to 32767");
        *field = static_cast<int16_t>(value);
        ++i;
    }
    return true;
}

// The order of the field pointers is the order of the numbers in the manifest: "bounding": [64,
// 48] sets boundingWidth to 64 and boundingHeight to 48. A null element becomes an empty slot, so
// later regions keep their indexes. The page number is checked only to fit 16 bits, not against
// the pages read.
bool ReadTextureRegions(JsonFields& root, GameDescription* game) {
    return Json_ReadResourceArray(root, "texture_regions", &game->textureRegions,
                                  [](JsonFields& region, CTextureRegion* r) {
        return region.Check({"source", "target", "bounding", "page"}) &&
               ReadInt16Array(region, "source", {&r->sourceX, &r->sourceY, &r->sourceWidth, &r->sourceHeight}) &&
               ReadInt16Array(region, "target", {&r->targetX, &r->targetY, &r->targetWidth, &r->targetHeight}) &&
               ReadInt16Array(region, "bounding", {&r->boundingWidth, &r->boundingHeight}) &&
               region.Int16("page", &r->page);
    });
}

// Replaces the object's points with the given list, in its order; [[0, 0], [16, 0], [16, 16]]
// gives three points. Their number is not limited here.
bool ReadShapePoints(JsonFields& physics, ObjectRecord* object) {
    json_object* array;
    if (!physics.Array("points", &array)) return false;
    if (array == nullptr) return true;
    object->points.clear();
    for (size_t i = 0; i < json_object_array_length(array); ++i) {
        json_object* pair = json_object_array_get_idx(array, i);
        ShapePoint point;
        // The tests run left to right: the type comes first because the length can only be asked
        // of an array, and the length before the two elements are read. A coordinate outside the
        // float range gets the same message as a wrong shape.
        if (!json_object_is_type(pair, json_type_array) || json_object_array_length(pair) != 2 ||
            !Json_ReadFloat(json_object_array_get_idx(pair, 0), &point.x) ||
            !Json_ReadFloat(json_object_array_get_idx(pair, 1), &point.y))
            return physics.Fail(Json_IndexPath(physics.PathOf("points"), i), "expected [x, y]");
        object->points.push_back(point);
    }
    return true;
}

// "physics": present means the object uses physics (unless it says otherwise).
bool ReadPhysics(JsonFields& fields, ObjectRecord* object) {
    json_object* value = fields.Child("physics");
    if (value == nullptr) return true;
    JsonFields physics = fields.Nested(value, fields.PathOf("physics"));
    // Set before the fields are read so that an explicit "uses_physics": false can still turn it
    // off while the other values are kept. An empty object {} therefore switches physics on with
    // the default values.
    object->usesPhysics = true;
    return physics.Check({"uses_physics", "sensor", "shape", "density", "restitution", "group", "linear_damping",
                          "angular_damping", "friction", "awake", "kinematic", "points"}) &&
           physics.Bool("uses_physics", &object->usesPhysics) && physics.Bool("sensor", &object->sensor) &&
           physics.I32("shape", &object->shapeKind) && physics.Float("density", &object->density) &&
           physics.Float("restitution", &object->restitution) &&
           physics.I32("group", &object->collisionGroup) &&
           physics.Float("linear_damping", &object->linearDamping) &&
           physics.Float("angular_damping", &object->angularDamping) &&
           physics.Float("friction", &object->friction) && physics.Bool("awake", &object->awake) &&
           physics.Bool("kinematic", &object->kinematic) && ReadShapePoints(physics, object);
}

// "events": names such as "Step_0"; each one's code id is that of the unit
// fwl_Object_<object>_<event> in the unit list.
bool ReadObjectEvents(JsonFields& fields, const UnitList& units, ObjectRecord* object) {
    json_object* array;
    if (!fields.Array("events", &array)) return false;
    if (array == nullptr) return true;
    for (size_t i = 0; i < json_object_array_length(array); ++i) {
        json_object* value = json_object_array_get_idx(array, i);
        std::string where = Json_IndexPath(fields.PathOf("events"), i);
        ObjectEventRecord event;
        if (value == nullptr || !json_object_is_type(value, json_type_string) ||
            !ObjectEvent_ParseName(json_object_get_string(value), &event.type, &event.sub))
            return fields.Fail(where, "expected an event name such as \"Step_0\"");
        // Compares the parsed type and sub-number, not the text, so two spellings that parse to
        // the same event would also count as a repeat.
        for (const ObjectEventRecord& earlier : object->events)
            if (earlier.type == event.type && earlier.sub == event.sub) return fields.Fail(where, "listed twice");
        // Built from the object's name, so ReadObject has to set that before it calls this. A
        // negative code id means the list has no such unit, and an event without code is refused
        // instead of being dropped.
        std::string unit = ObjectEvent_UnitName(object->name.value_or(""), event.type, event.sub);
        event.codeId = units.CodeIdOf(unit);
        if (event.codeId < 0) return fields.Fail(where, "the unit list has no unit " + unit);
        object->events.push_back(event);
    }
    return true;
}

bool ReadObject(JsonFields& fields, const UnitList& units, ObjectRecord* object) {
    if (!fields.Check({"name", "sprite", "sprite_marker", "visible", "solid", "depth", "persistent", "parent", "mask",
                       "physics", "events"}))
        return false;
    // Read into a plain string first, so that an absent, null or empty name all end in the same
    // error. The name is stored before the rest because ReadObjectEvents, last in the chain below,
    // makes unit names from it.
    std::string name;
    if (!fields.String("name", &name)) return false;
    if (name.empty()) return fields.Fail(fields.PathOf("name"), "expected the object's name");
    object->name = name;
    // The sprite, parent and mask are taken as plain integers; nothing here checks that the
    // resources they refer to exist.
    return fields.I32("sprite", &object->sprite) && fields.Bool("sprite_marker", &object->spriteMarker) &&
           fields.Bool("visible", &object->visible) && fields.Bool("solid", &object->solid) &&
           fields.I32("depth", &object->depth) && fields.Bool("persistent", &object->persistent) &&
           fields.I32("parent", &object->parent) && fields.I32("mask", &object->mask) &&
           ReadPhysics(fields, object) && ReadObjectEvents(fields, units, object);
}

// The lambda passes the unit list along, because Json_ReadResourceArray gives its callback only
// the fields and the record.
bool ReadObjects(JsonFields& root, const UnitList& units, GameDescription* game) {
    return Json_ReadResourceArray(root, "objects", &game->objects, [&](JsonFields& fields, ObjectRecord* object) {
        return ReadObject(fields, units, object);
    });
}

// A moment {"step": n, "unit": "fwl_..."}: the unit's code id, from the unit
// list; it runs as an event, so a script unit cannot be a moment.
bool ReadMoment(JsonFields& fields, const UnitList& units, TimeLineMomentRecord* moment) {
    std::string unit;
    if (!fields.Check({"step", "unit"}) || !fields.I32("step", &moment->step) || !fields.String("unit", &unit))
        return false;
    // Asks for the key itself because the number cannot show that it was left out: an absent
    // "step" would leave the record's default looking like a chosen one.
    if (fields.Child("step") == nullptr) return fields.Fail(fields.PathOf("step"), "expected the moment's step");
    if (unit.empty()) return fields.Fail(fields.PathOf("unit"), "expected the name of the moment's unit");
    moment->codeId = units.CodeIdOf(unit);
    if (moment->codeId < 0) return fields.Fail(fields.PathOf("unit"), "the unit list has no unit " + unit);
    // Tested after the lookup, so a name that is not in the list is reported as missing and only a
    // known unit is reported as being of the wrong kind.
    if (UnitKindOf(unit) != UnitKind::Event)
        return fields.Fail(fields.PathOf("unit"), unit + " is a script; a moment runs an event unit");
    return true;
}

// "moments": in ascending step order, each step once (the runner finds
// moments by step in that order).
bool ReadMoments(JsonFields& fields, const UnitList& units, TimeLineRecord* timeLine) {
    json_object* array;
    if (!fields.Array("moments", &array)) return false;
    if (array == nullptr) return true;
    for (size_t i = 0; i < json_object_array_length(array); ++i) {
        JsonFields entry =
            fields.Nested(json_object_array_get_idx(array, i), Json_IndexPath(fields.PathOf("moments"), i));
        TimeLineMomentRecord moment;
        if (!ReadMoment(entry, units, &moment)) return false;
        // Comparing with the last moment alone is enough, since the ones before it already ascend.
        // Steps 10, 20, 20 fail at the third and 10, 5 at the second; the first moment may have
        // any step.
        if (!timeLine->moments.empty() && moment.step <= timeLine->moments.back().step)
            return entry.Fail(entry.PathOf("step"), "expected a step above the previous moment's");
        timeLine->moments.push_back(moment);
    }
    return true;
}

// The name is required, as for an object. A time line without "moments" is accepted and adds none.
bool ReadTimeLine(JsonFields& fields, const UnitList& units, TimeLineRecord* timeLine) {
    std::string name;
    if (!fields.Check({"name", "moments"}) || !fields.String("name", &name)) return false;
    if (name.empty()) return fields.Fail(fields.PathOf("name"), "expected the time line's name");
    timeLine->name = name;
    return ReadMoments(fields, units, timeLine);
}

bool ReadTimeLines(JsonFields& root, const UnitList& units, GameDescription* game) {
    return Json_ReadResourceArray(root, "time_lines", &game->timeLines, [&](JsonFields& fields, TimeLineRecord* t) {
        return ReadTimeLine(fields, units, t);
    });
}

// Leaves `units` pointing at the list to use: the caller's if there is one, otherwise `read`,
// filled from the file under "unit_list". `read` must live as long as `units` is used, since
// nothing is copied.
bool ReadUnits(JsonFields& root, const std::string& baseDir, const UnitList* given, UnitList* read,
               Manifest* manifest, const UnitList** units) {
    *units = given;
    // A given list wins outright; the manifest's own "unit_list" is then neither opened nor
    // checked for its type.
    if (given != nullptr) return true;
    std::string listName;
    if (!root.String("unit_list", &listName)) return false;
    *units = read;
    if (listName.empty()) return true;  // no unit list: no script can be named
    // Unlike a list path handed to Manifest_Load, this one is relative to the manifest's
    // directory.
    std::string path = JoinPath(baseDir, listName);
    std::string reason;
    if (!read->ReadFile(path, &reason)) return root.Fail("unit_list", reason);
    manifest->inputFiles.push_back(path);
    return true;
}

// Parses exactly one JSON value that has to fill the whole text apart from white space. The
// returned pointer owns the tree and releases it with json_object_put. The cast to int relies on
// Manifest_Parse having refused longer texts.
JsonPointer ParseJson(std::string_view json, std::string* error) {
    json_tokener* tokener = json_tokener_new();
    JsonPointer root(json_tokener_parse_ex(tokener, json.data(), static_cast<int>(json.size())), json_object_put);
    // The status and the end position live in the tokener, so both are fetched before it is freed.
    json_tokener_error status = json_tokener_get_error(tokener);
    size_t end = json_tokener_get_parse_end(tokener);
    json_tokener_free(tokener);
    // json-c's answer when the input runs out inside a value, as in {"header": {. It is kept apart
    // from the syntax errors below because no byte of the text is wrong.
    if (status == json_tokener_continue) {
        *error = "manifest: the JSON text ends before its value does";
        return JsonPointer(nullptr, json_object_put);
    }
    if (status != json_tokener_success) {
        *error = "manifest: " + std::string(json_tokener_error_desc(status)) + " near byte " + std::to_string(end);
        return JsonPointer(nullptr, json_object_put);
    }
    // The parser stops after the first value and reports success, so without this test a second
    // value or stray text, as in {} {}, would be ignored.
    if (json.substr(end).find_first_not_of(" \t\r\n") != std::string_view::npos) {
        *error = "manifest: text after the JSON value at byte " + std::to_string(end);
        return JsonPointer(nullptr, json_object_put);
    }
    return root;
}

}  // namespace

// Starts from a fresh Manifest, so nothing the caller stored in it before the call survives. When
// it fails, the manifest may be partly filled and is not to be used.
bool Manifest_Parse(std::string_view json, const std::string& baseDir, const UnitList* units, Manifest* manifest,
                    std::string* error) {
    *manifest = Manifest{};
    // json-c takes the length as an int, so a longer text could not be passed to it whole.
    if (json.size() > INT32_MAX) {
        *error = "manifest: too large";
        return false;
    }
    JsonPointer root = ParseJson(json, error);
    if (!root) return false;
    JsonFields fields(root.get(), "", error);
    if (!fields.Check({"unit_list", "header", "options", "scripts", "texture_pages", "texture_regions", "objects",
                       "time_lines", "rooms", "sprites", "paths", "sounds", "audio_groups", "backgrounds", "fonts", "images",
                       "shaders"}))
        return false;
    // Has to outlive every reader below, because codeIds may point at it. The records read here
    // keep the code ids as numbers, not pointers into the list.
    UnitList readUnits;
    const UnitList* codeIds = nullptr;
    if (!ReadUnits(fields, baseDir, units, &readUnits, manifest, &codeIds)) return false;
    GameDescription& game = manifest->game;
    // Child makes "header": null count as absent, so the default header stays.
    if (json_object* header = fields.Child("header"); header != nullptr && !ReadHeader(header, error, &game.header))
        return false;
    json_object* options = nullptr;
    // Here null has a meaning of its own: it removes the options altogether, while an absent key
    // keeps the default ones. Child cannot tell the two apart, hence the direct lookup. Reading
    // into *game.options needs the fresh description to hold options already.
    if (json_object_object_get_ex(root.get(), "options", &options) && options == nullptr) game.options.reset();
    if (options != nullptr && !ReadOptions(options, error, &*game.options)) return false;
    // Each reader runs only if those before it succeeded. The readers that open files also get
    // baseDir, and the whole Manifest instead of just the game, so that they can record what they
    // read.
    return ReadScripts(fields, *codeIds, &game) && ReadTexturePages(fields, baseDir, manifest) &&
           ReadTextureRegions(fields, &game) && Manifest_ReadSprites(fields, &game) &&
           Manifest_ReadBackgrounds(fields, &game) && Manifest_ReadImages(fields, baseDir, manifest) &&
           Manifest_ReadFonts(fields, baseDir, manifest) &&
           Manifest_ReadPaths(fields, &game) && ReadObjects(fields, *codeIds, &game) &&
           ReadTimeLines(fields, *codeIds, &game) && Manifest_ReadRooms(fields, *codeIds, &game) &&
           Manifest_ReadSounds(fields, baseDir, manifest) && Manifest_ReadShaders(fields, baseDir, manifest);
}

bool Manifest_Load(const std::string& path, const std::string& unitListPath, Manifest* manifest, std::string* error) {
    std::string json;
    if (!TextFile_Read(path, &json, error)) return false;
    // File names inside the manifest are resolved against its own directory, not the working
    // directory.
    std::string baseDir = DirectoryOf(path);
    UnitList units;
    const UnitList* given = nullptr;
    // An empty path means no list was given, and the null pointer then makes ReadUnits look for
    // "unit_list" in the manifest. The given path is used as it stands, not joined to baseDir.
    if (!unitListPath.empty()) {
        if (!units.ReadFile(unitListPath, error)) return false;
        given = &units;
    }
    // The manifest's path goes in front of the field's, as in "game.json: header.guid: expected 32
    // hexadecimal digits".
    if (!Manifest_Parse(json, baseDir, given, manifest, error)) {
        *error = path + ": " + *error;
        return false;
    }
    // Added only now because Manifest_Parse resets the manifest. Putting the manifest first and
    // the unit list second gives the same order as when ReadUnits records the list itself:
    // manifest, unit list, then the files read during parsing.
    manifest->inputFiles.insert(manifest->inputFiles.begin(), path);
    if (given != nullptr) manifest->inputFiles.insert(manifest->inputFiles.begin() + 1, unitListPath);
    return true;
}

}  // namespace packer
