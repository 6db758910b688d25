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
//                            "bounding": [w, h], "page": 0 }, null, ... ],
//     "objects": [ { "name": "Control", "sprite": -1, "visible": true, "solid": false,
//                    "depth": 0, "persistent": false, "parent": -1, "mask": -1,
//                    "physics": { "sensor": false, "shape": 0, "density": 0.5, "points": [[0, 0]], ... },
//                    "events": [ "Create_0", "Step_0", "Alarm_2", "Collision_53" ] }, null, ... ],
//     "time_lines": [ { "name": "tl_intro",
//                       "moments": [ { "step": 0, "unit": "fwl_Object_Control_Other_10" } ] }, null, ... ]
//   }
//
// "options": null leaves the OPTN chunk out.
// Every key is optional (the fixture defaults of GameDescription.h apply), an
// unknown key is an error, numbers are JSON integers or "0x" hexadecimal
// strings, and a string field given as null is written as reference 0. A
// script's code id is the code id of its unit fwl_Script_<name> in the unit list;
// an object event's, that of its unit fwl_Object_<object>_<event> (for example
// fwl_Object_Control_Step_0). An object entry of null leaves its index free.
// A time line's moments are in ascending step order, each step once; a moment
// runs the event unit it names (any unit of the list but a script). A time
// line of null is an empty slot; TMLN is written only when there are time lines.
// "rooms" is described in RoomChunk.h; "backgrounds" and "fonts" in ManifestFonts.h; "images" in ManifestImages.h;
// "shaders" in ManifestShaders.h.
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
