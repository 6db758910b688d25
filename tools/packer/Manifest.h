// The manifest: a JSON file describing the container the packer writes.
//
//   {
//     "unit_list": "units.list",                  the code ids (relative path)
//     "header": { "version": 14, "game_name": "...", "display_name": "...",
//                 "window_width": 1080, "window_height": 720, "window_flags": "0x20",
//                 "room_order": [0, 1], ... },
//     "options": { "form": "new", "flags": "0x00CC7817",
//                  "constants": [ { "name": "VersionMajor", "value": "1" } ], ... },
//     "scripts": [ "Tween", null, ... ],           by name; null is an empty slot
//     "texture_pages": [ { "image": "page0.png", "flags": 0 } ],
//     "texture_regions": [ { "source": [x, y, w, h], "target": [x, y, w, h],
//                            "bounding": [w, h], "page": 0 }, null, ... ]
//   }
//
// "options": null leaves the OPTN chunk out.
// Every key is optional (the fixture defaults of GameDescription.h apply), an
// unknown key is an error, numbers are JSON integers or "0x" hexadecimal
// strings, and a string field given as null is written as reference 0. A
// script's code id is the code id of its unit fwl_Script_<name> in the unit list.
#pragma once

#include "packer/GameDescription.h"
#include "packer/UnitList.h"

#include <string>
#include <string_view>
#include <vector>

namespace packer {

struct Manifest {
    GameDescription game;
    // The files the container is made from (the manifest, the unit list and
    // the page images), for build-system dependencies.
    std::vector<std::string> inputFiles;
};

// `units` gives the code ids; when null, the manifest's "unit_list" is read.
// Relative file names are taken from `baseDir`.
bool Manifest_Parse(std::string_view json, const std::string& baseDir, const UnitList* units, Manifest* manifest,
                    std::string* error);
// Reads the manifest file; `unitListPath`, when not empty, replaces the
// manifest's "unit_list".
bool Manifest_Load(const std::string& path, const std::string& unitListPath, Manifest* manifest, std::string* error);

}  // namespace packer
