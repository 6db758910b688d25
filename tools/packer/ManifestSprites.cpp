// The manifest's "sprites" and "paths" arrays.
//
// A sprite: {"name", "size": [w, h], "origin": [x, y], "box": [l, t, r, b],
// "box_mode", "precise", "transparent", "smooth", "preload", "frames": [region
// index or -1], "masks": [{"shape": "rectangle" | "ellipse" | "diamond", "box":
// [l, t, r, b]} or {"rows": ["..##", ...]}]}. A path: {"name", "smooth",
// "closed", "precision", "points": [[x, y, speed], ...]}.
#include "packer/JsonFields.h"
#include "packer/ManifestResources.h"
#include "packer/SpriteChunk.h"
#include "resources/Sprite.h"

#include <cstring>

namespace packer {

namespace {

// Reads a fixed-length integer array into the listed fields. A null array counts as success and
// leaves the fields as they were, so callers put the defaults in before the call.
bool ReadI32Array(JsonFields& fields, const char* key, std::initializer_list<int32_t*> out) {
    json_object* array;
    if (!fields.Array(key, &array)) return false;
    if (array == nullptr) return true;
    const std::string where = fields.PathOf(key);
    // The length must match exactly. A shorter array is not padded and a longer one is not cut:
    // "size" with three numbers fails against its two targets.
    if (json_object_array_length(array) != out.size())
        return fields.Fail(where, "expected " + std::to_string(out.size()) + " integers");
    size_t i = 0;
    // Fields are written as their elements parse, so a bad element at index 2 leaves the first two
    // fields already changed. That does no harm as long as callers give up on the record when this
    // returns false, as they do here.
    for (int32_t* field : out) {
        if (!Json_ReadI32(json_object_array_get_idx(array, i), field))
            return fields.Fail(Json_IndexPath(where, i), "expected a 32-bit integer");
        ++i;
    }
    return true;
}

// Appends the frame list in manifest order. A null array adds no frames and still succeeds.
bool ReadFrames(JsonFields& fields, SpriteRecord* sprite) {
    json_object* array;
    if (!fields.Array("frames", &array)) return false;
    for (size_t i = 0; array != nullptr && i < json_object_array_length(array); ++i) {
        int32_t region = 0;
        // -1 passes and is stored like an index, so such a frame keeps its place in the list and
        // later frames keep their numbers. -2 and below fail.
        if (!Json_ReadI32(json_object_array_get_idx(array, i), &region) || region < -1)
            return fields.Fail(Json_IndexPath(fields.PathOf("frames"), i), "expected a texture region index or -1");
        sprite->frames.push_back(region);
    }
    return true;
}

// Matches the exact lower-case word. The -1 for anything else, the empty text included, is what
// ReadMask tests to refuse a shape.
int32_t ShapeKind(const std::string& shape) {
    if (shape == "rectangle") return kMaskKindRectangle;
    if (shape == "ellipse") return kMaskKindEllipse;
    if (shape == "diamond") return kMaskKindDiamond;
    return -1;
}

// Builds one mask from either form. "rows" wins when present, and "shape" and "box" are then not
// looked at. The sprite's size must already be read, because both forms are made for its width and
// height.
bool ReadMask(JsonFields& fields, const SpriteRecord& sprite, std::vector<uint8_t>* mask) {
    if (!fields.Check({"shape", "box", "rows"})) return false;
    if (json_object* rows = fields.Child("rows"); rows != nullptr) {
        std::vector<std::string> texts;
        // The type test sits in the loop condition, so a value that is not an array gives no
        // texts, and Packer_MaskFromRows gets an empty list.
        for (size_t i = 0; json_object_is_type(rows, json_type_array) && i < json_object_array_length(rows); ++i) {
            json_object* row = json_object_array_get_idx(rows, i);
            // json_object_get_string would turn a number such as 101 into the text "101", so the
            // type is checked first to accept real strings only.
            if (!json_object_is_type(row, json_type_string)) return fields.Fail(fields.PathOf("rows"), "expected texts");
            texts.emplace_back(json_object_get_string(row));
        }
        if (!Packer_MaskFromRows(texts, sprite.width, sprite.height, mask))
            return fields.Fail(fields.PathOf("rows"), "expected one row of the sprite's width per pixel row");
        return true;
    }
    std::string shape;
    // The box edges are inclusive and start out covering the whole sprite: a 16 x 8 sprite gives
    // 0, 0, 15, 7. A "box" in the manifest replaces all four.
    SpriteBox box{0, 0, sprite.width - 1, sprite.height - 1};
    if (!fields.String("shape", &shape) || !ReadI32Array(fields, "box", {&box.left, &box.top, &box.right, &box.bottom}))
        return false;
    const int32_t kind = ShapeKind(shape);
    // A mask with neither "rows" nor a shape word also ends here, since the text is then still
    // empty.
    if (kind < 0) return fields.Fail(fields.PathOf("shape"), "expected rectangle, ellipse or diamond");
    *mask = Packer_ShapeMask(sprite.width, sprite.height, kind, box.left, box.top, box.right, box.bottom);
    return true;
}

// Needs the finished size in the sprite record, which is why ReadSprite calls it last. Each mask
// joins the sprite only after it was read in full.
bool ReadMasks(JsonFields& fields, SpriteRecord* sprite) {
    json_object* array;
    if (!fields.Array("masks", &array)) return false;
    for (size_t i = 0; array != nullptr && i < json_object_array_length(array); ++i) {
        JsonFields entry = fields.Nested(json_object_array_get_idx(array, i), Json_IndexPath(fields.PathOf("masks"), i));
        std::vector<uint8_t> mask;
        if (!ReadMask(entry, *sprite, &mask)) return false;
        sprite->masks.push_back(std::move(mask));
    }
    return true;
}

// Fills one sprite record. The order matters: the size comes first, because the default box and
// the masks are worked out from it.
bool ReadSprite(JsonFields& fields, SpriteRecord* sprite) {
    if (!fields.Check({"name", "size", "origin", "box", "box_mode", "precise", "transparent", "smooth", "preload",
                       "frames", "masks"}))
        return false;
    std::string name;
    if (!fields.String("name", &name)) return false;
    if (name.empty()) return fields.Fail(fields.PathOf("name"), "expected the sprite's name");
    sprite->name = name;
    if (!ReadI32Array(fields, "size", {&sprite->width, &sprite->height})) return false;
    if (sprite->width < 1 || sprite->height < 1) return fields.Fail(fields.PathOf("size"), "expected a positive size");
    // The default box reaches the last pixel, so a size of [32, 48] gives right 31 and bottom 47.
    // It must be set before "box" is read below, or it would overwrite the manifest's values.
    sprite->boxRight = sprite->width - 1;
    sprite->boxBottom = sprite->height - 1;
    // The chain stops at the first reader that fails, so the error concerns the first bad field in
    // this order.
    return ReadI32Array(fields, "origin", {&sprite->xorigin, &sprite->yorigin}) &&
           ReadI32Array(fields, "box", {&sprite->boxLeft, &sprite->boxTop, &sprite->boxRight, &sprite->boxBottom}) &&
           fields.I32("box_mode", &sprite->boxMode) && fields.Bool("precise", &sprite->precise) &&
           fields.Bool("transparent", &sprite->transparent) && fields.Bool("smooth", &sprite->smooth) &&
           fields.Bool("preload", &sprite->preload) && ReadFrames(fields, sprite) && ReadMasks(fields, sprite);
}

bool ReadPathPoints(JsonFields& fields, PathRecord* path) {
    json_object* array;
    if (!fields.Array("points", &array)) return false;
    for (size_t i = 0; array != nullptr && i < json_object_array_length(array); ++i) {
        json_object* point = json_object_array_get_idx(array, i);
        const std::string where = Json_IndexPath(fields.PathOf("points"), i);
        PathPointRecord record;
        // The type test comes first because json_object_array_length may only be asked of an
        // array. All three numbers are required; [10, 20] without a speed fails.
        if (!json_object_is_type(point, json_type_array) || json_object_array_length(point) != 3 ||
            !Json_ReadFloat(json_object_array_get_idx(point, 0), &record.x) ||
            !Json_ReadFloat(json_object_array_get_idx(point, 1), &record.y) ||
            !Json_ReadFloat(json_object_array_get_idx(point, 2), &record.speed))
            return fields.Fail(where, "expected [x, y, speed]");
        path->points.push_back(record);
    }
    return true;
}

// Fills one path record. The points come last, after the plain fields have been accepted.
bool ReadPath(JsonFields& fields, PathRecord* path) {
    if (!fields.Check({"name", "smooth", "closed", "precision", "points"})) return false;
    std::string name;
    if (!fields.String("name", &name)) return false;
    if (name.empty()) return fields.Fail(fields.PathOf("name"), "expected the path's name");
    path->name = name;
    bool smooth = false;
    if (!fields.Bool("smooth", &smooth) || !fields.Bool("closed", &path->closed) ||
        !fields.U32("precision", &path->precision))
        return false;
    // The record holds a number where the manifest has a yes or no: "smooth" true becomes kind 1,
    // and false or absent becomes kind 0.
    path->kind = smooth ? 1 : 0;
    return ReadPathPoints(fields, path);
}

}  // namespace

// ReadSprite is passed as the reader of a single entry; the array itself is handled by the shared
// helper, as it is for paths.
bool Manifest_ReadSprites(JsonFields& root, GameDescription* game) {
    return Json_ReadResourceArray(root, "sprites", &game->sprites, &ReadSprite);
}

bool Manifest_ReadPaths(JsonFields& root, GameDescription* game) {
    return Json_ReadResourceArray(root, "paths", &game->paths, &ReadPath);
}

}  // namespace packer
