/*
 * Loads the image files named by the manifest, hands them to one ImagePagePacker and stores the
 * region indices it returns in sprites and backgrounds. Sprite frames can also yield collision
 * masks and a bounding box, and a background can be laid out as a tile set before it is packed.
 * The sprites and backgrounds must already be in the game, because entries refer to them by index.
 * The packer is shared by all entries and finished once, after the last image was added. A false
 * return can leave the manifest partly changed.
 */
#include "packer/ManifestImages.h"

#include "packer/ImagePages.h"

#include <algorithm>

namespace packer {

namespace {

std::string JoinPath(const std::string& base, const std::string& name) {
    if (name.empty() || name[0] == '/' || base.empty()) return name;
    return base + "/" + name;
}

bool ReadImageFile(JsonFields& fields, const std::string& where, const std::string& baseDir, json_object* value,
                   Manifest* manifest, RgbaImage* image) {
    // A null value is not a string to json-c, so an entry without a file name ends here with a
    // message.
    if (!json_object_is_type(value, json_type_string)) return fields.Fail(where, "expected a file name");
    const std::string path = JoinPath(baseDir, json_object_get_string(value));
    std::string reason;
    if (!Png_ReadFile(path, image, &reason)) return fields.Fail(where, reason);
    manifest->inputFiles.push_back(path);
    return true;
}

// One mask per frame from the opaque pixels; the box bounds them all.
void MasksFromAlpha(const std::vector<RgbaImage>& frames, SpriteRecord* sprite) {
    sprite->masks.clear();
    // The box starts inside out, so the first opaque pixel sets all four sides. The sides are
    // inclusive: opaque pixels at (2, 1) in one frame and (5, 6) in another give left 2, top 1,
    // right 5, bottom 6.
    int32_t left = sprite->width, top = sprite->height, right = -1, bottom = -1;
    for (const RgbaImage& frame : frames) {
        std::vector<uint8_t> mask(size_t(sprite->width) * size_t(sprite->height), 0);
        for (int32_t y = 0; y < sprite->height; ++y) {
            for (int32_t x = 0; x < sprite->width; ++x) {
                // Pixels are four bytes each with alpha last: in a frame 4 wide, pixel (1, 1) has
                // its alpha at byte (4 + 1) * 4 + 3 = 23. Every frame must have the sprite's size,
                // which ReadSpriteImages checks, or this index would leave the pixels.
                if (frame.pixels[(size_t(y) * frame.width + size_t(x)) * 4 + 3] == 0) continue;
                mask[size_t(y) * size_t(sprite->width) + size_t(x)] = 1;
                left = std::min(left, x);
                top = std::min(top, y);
                right = std::max(right, x);
                bottom = std::max(bottom, y);
            }
        }
        sprite->masks.push_back(std::move(mask));
    }
    if (right < 0) left = top = right = bottom = 0;  // nothing opaque: a one-pixel box
    sprite->boxLeft = left;
    sprite->boxTop = top;
    sprite->boxRight = right;
    sprite->boxBottom = bottom;
}

// Reads and checks the whole entry before touching the sprite, then loads, checks and packs the
// files one by one in frame order. The masks are made last, since the box needs all the frames.
bool ReadSpriteImages(JsonFields& entry, const std::string& baseDir, Manifest* manifest, ImagePagePacker& pages) {
    int32_t index = -1;
    std::string masks = "alpha";
    json_object* files = nullptr;
    bool startPage = false;
    std::string group;
    if (!entry.I32("sprite", &index) || !entry.String("masks", &masks) || !entry.Array("files", &files) ||
        !entry.Bool("start_page", &startPage) || !entry.String("page_group", &group))
        return false;
    auto& sprites = manifest->game.sprites;
    // A sprite slot may be empty, so a valid index alone is not enough for the dereference below.
    if (index < 0 || index >= static_cast<int32_t>(sprites.size()) || !sprites[size_t(index)])
        return entry.Fail(entry.PathOf("sprite"), "expected the index of a sprite of the manifest");
    if (masks != "alpha" && masks != "given") return entry.Fail(entry.PathOf("masks"), "expected alpha or given");
    if (files == nullptr || json_object_array_length(files) == 0)
        return entry.Fail(entry.PathOf("files"), "expected the frames' image files");
    SpriteRecord& sprite = *sprites[size_t(index)];
    std::vector<RgbaImage> frames;
    // The files replace any frames the sprite entry listed; without this the new regions would
    // follow the old ones.
    sprite.frames.clear();
    for (size_t i = 0; i < json_object_array_length(files); ++i) {
        const std::string where = Json_IndexPath(entry.PathOf("files"), i);
        RgbaImage image;
        if (!ReadImageFile(entry, where, baseDir, json_object_array_get_idx(files, i), manifest, &image)) return false;
        if (image.width != uint32_t(sprite.width) || image.height != uint32_t(sprite.height))
            return entry.Fail(where, "expected an image of the sprite's size " + std::to_string(sprite.width) + " x " +
                                         std::to_string(sprite.height));
        const int32_t region = pages.Add(image, startPage, group);
        if (region < 0) return entry.Fail(where, "the image does not fit a texture page");
        sprite.frames.push_back(region);
        // Pixels are kept only when masks are made from them, and are moved out only after the
        // packer was given the image. With "given" the sprite's masks and box stay untouched.
        if (masks == "alpha") frames.push_back(std::move(image));
    }
    if (masks == "alpha") MasksFromAlpha(frames, &sprite);
    return true;
}

// "cells": [width, height] makes the background a tile set, laid out cell by cell.
bool ReadTileSetCells(JsonFields& entry, RgbaImage* image, BackgroundRecord* background) {
    // Without "cells" the image and the background's cell size stay as they are.
    if (entry.Child("cells") == nullptr) return true;
    int32_t width = 0, height = 0;
    if (!Json_ReadI32Array(entry, "cells", {&width, &height})) return false;
    RgbaImage laidOut;
    // The sign test has to come before the casts, as -1 would turn into 4294967295. The result
    // goes into a separate image so that the message can still give the size of the original.
    if (width <= 0 || height <= 0 || !TileSet_LayOut(*image, uint32_t(width), uint32_t(height), &laidOut)) {
        return entry.Fail(entry.PathOf("cells"), "expected the cell size of the tile set, which the image's " +
                                                     std::to_string(image->width) + " x " +
                                                     std::to_string(image->height) + " divides into whole cells");
    }
    *image = std::move(laidOut);
    background->cellWidth = width;
    background->cellHeight = height;
    return true;
}

bool ReadBackgroundImage(JsonFields& entry, const std::string& baseDir, Manifest* manifest, ImagePagePacker& pages) {
    int32_t index = -1;
    bool startPage = false;
    std::string group;
    if (!entry.I32("background", &index) || !entry.Bool("start_page", &startPage) ||
        !entry.String("page_group", &group))
        return false;
    auto& backgrounds = manifest->game.backgrounds;
    if (index < 0 || index >= static_cast<int32_t>(backgrounds.size()) || !backgrounds[size_t(index)])
        return entry.Fail(entry.PathOf("background"), "expected the index of a background of the manifest");
    RgbaImage image;
    if (!ReadImageFile(entry, entry.PathOf("file"), baseDir, entry.Child("file"), manifest, &image)) return false;
    // The layout must precede packing, because the page has to receive the image with its gutters.
    if (!ReadTileSetCells(entry, &image, &*backgrounds[size_t(index)])) return false;
    const int32_t region = pages.Add(std::move(image), startPage, group);
    if (region < 0) return entry.Fail(entry.PathOf("file"), "the image does not fit a texture page");
    // This overrides a "region" given in the background's own entry.
    backgrounds[size_t(index)]->region = region;
    return true;
}

}  // namespace

bool Manifest_ReadImages(JsonFields& root, const std::string& baseDir, Manifest* manifest) {
    json_object* array;
    if (!root.Array("images", &array)) return false;
    if (array == nullptr) return true;
    ImagePagePacker pages(&manifest->game);
    for (size_t i = 0; i < json_object_array_length(array); ++i) {
        JsonFields entry = root.Nested(json_object_array_get_idx(array, i), Json_IndexPath("images", i));
        // The presence of "sprite" decides the kind, and each kind has its own key list: "masks"
        // on a background, or "background" beside "sprite", is refused before anything is loaded.
        const bool ok = entry.Child("sprite") != nullptr
                            ? entry.Check({"sprite", "files", "masks", "start_page", "page_group"}) &&
                                  ReadSpriteImages(entry, baseDir, manifest, pages)
                            : entry.Check({"background", "file", "start_page", "page_group", "cells"}) &&
                                  ReadBackgroundImage(entry, baseDir, manifest, pages);
        if (!ok) return false;
    }
    // Encoding problems surface only here, so the message names the whole array and not one entry.
    if (!pages.Finish()) return root.Fail(root.PathOf("images"), "a texture page cannot be encoded as a PNG image");
    return true;
}

}  // namespace packer
