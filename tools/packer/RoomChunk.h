// The ROOM chunk: a list of references to room entries, each followed by its
// background, view, instance and tile lists. Also the manifest's "rooms".
#pragma once

#include "packer/ContainerWriter.h"
#include "packer/RoomRecords.h"

#include <optional>
#include <vector>

namespace packer {

class JsonFields;
class UnitList;
struct GameDescription;

void WriteRoomChunk(ChunkOut& out, const std::vector<std::optional<RoomRecord>>& rooms);

// "rooms": [ { "name": "city", "caption": "...", "width": 15000, "height": 720, "speed": 60,
//              "persistent": false, "colour": "0x000000", "show_colour": true,
//              "creation_code": "fwl_Room_city_Create", "views_enabled": true,
//              "clear_before_views": false, "clear_display": true,
//              "physics": { "gravity": [0, 10], "pixels_to_metres": 0.1 },
//              "backgrounds": [ { "visible": true, "foreground": false, "index": 0, "x": 0, "y": 0,
//                                 "htiled": true, "vtiled": false, "hspeed": 0, "vspeed": 0,
//                                 "stretch": false } ],                     up to 8, by slot
//              "views": [ { "visible": true, "view": [x, y, w, h], "port": [x, y, w, h],
//                           "border": [h, v], "speed": [h, v], "object": -1 } ],   up to 8
//              "instances": [ { "x": 0, "y": 0, "object": "Control" or 3, "id": 100001,
//                               "creation_code": "fwl_RoomCC_city_100001_Create",
//                               "xscale": 1, "yscale": 1, "colour": "0xFFFFFFFF", "angle": 0 } ],
//              "tiles": [ { "x": 0, "y": 0, "background": 0, "source": [left, top, w, h],
//                           "depth": 1000000, "id": 10000001, "xscale": 1, "yscale": 1,
//                           "colour": "0xFFFFFFFF" } ] }, null, ... ]
// Creation code names a unit of the unit list that is not a script; absent or
// null: none. An instance's object is an index or the name of an object of the
// manifest. A tile of a tile set (a background with "cells") is one whole cell,
// given where it lies in the set as drawn. Ids left out continue from the highest id given so far (instance
// ids from 100001, tile ids from 10000001). A room of null is an empty slot.
bool Manifest_ReadRooms(JsonFields& root, const UnitList& units, GameDescription* game);

}  // namespace packer
