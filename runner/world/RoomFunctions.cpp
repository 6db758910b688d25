// The built-ins that edit room definitions (room_add, room_duplicate,
// room_assign, room_instance_add, room_tile_add ...) and the tile built-ins,
// which act on the live tiles of the current room.
#include "world/RoomList.h"

#include "code/BuiltinFunctions.h"
#include "code/RuntimeError.h"
#include "core/NumberConversion.h"
#include "core/TaggedValue.h"
#include "resources/Background.h"
#include "world/BuiltinVariableServices.h"
#include "world/WorldBuiltinArgs.h"

namespace {

using Args = CTaggedValue*;

// The index is tested against argc before args is read, so a missing argument counts as not real
// instead of reading past the array. Nothing is converted: any other kind fails, which lets the
// callers below report a wrong type.
bool IsRealArg(int32_t argc, const CTaggedValue* args, int32_t index) {
    return index < argc && args[index].Kind() == KIND_REAL;
}

void SetReal(CTaggedValue& result, double value) { TaggedValue_SetReal(&result, value); }

// ---------------------------------------------------------------------------
// Room editing: these change definitions, used when a room is next entered.

void F_RoomAdd(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t, Args) { SetReal(result, Room_Add()); }

// The result is 0 before the room index is looked at, so a call whose index yields no room still
// returns a number. The copy is made only when WorldArg_ExistingIndex hands back an index that
// passed Room_IsValid.
void F_RoomDuplicate(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, Args args) {
    SetReal(result, 0);
    if (const auto room = WorldArg_ExistingIndex(argc, args, Room_IsValid, "Trying to duplicate non-existing room."))
        SetReal(result, Room_Duplicate(*room));
}

// Only a false return from Room_Assign is reported. The result parameter is unnamed because
// neither outcome writes a return value.
void F_RoomAssign(CTaggedValue&, CLiveInstance*, CLiveInstance*, int32_t argc, Args args) {
    if (!Room_Assign(WorldArg_Rounded(argc, args, 0), WorldArg_Rounded(argc, args, 1))) {
        Code_Error_Report("Error assigning a room.", false);
    }
}

// Returns what AddInstanceDefinition gives, or -1 without an error report when the first argument
// names no room. The room and the last argument go through WorldArg_Truncated, whereas the
// neighbouring room functions use WorldArg_Rounded, so a fractional index such as 2.7 is not
// treated alike in both.
void F_RoomInstanceAdd(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, Args args) {
    SetReal(result, -1);
    CRoomData* room = Room_Get(WorldArg_Truncated(argc, args, 0));
    if (room == nullptr) return;
    SetReal(result, room->AddInstanceDefinition(WorldArg_Float(argc, args, 1), WorldArg_Float(argc, args, 2),
                                                WorldArg_Truncated(argc, args, 3)));
}

// Room_Get returning null makes the call a silent no-op.
void F_RoomInstanceClear(CTaggedValue&, CLiveInstance*, CLiveInstance*, int32_t argc, Args args) {
    if (CRoomData* room = Room_Get(WorldArg_Rounded(argc, args, 0))) room->ClearInstanceDefinitions();
}

// (room, background, left, top, width, height, x, y, depth) and, with `ext`,
// xscale, yscale and alpha.
void AddTileDefinition(CTaggedValue& result, int32_t argc, Args args, bool ext) {
    // Stays the result on both early returns below.
    SetReal(result, -1);
    // The background is checked before the room is looked up, so a bad background is reported even
    // when the room is missing too. A missing room on its own returns -1 with no report.
    const int32_t background = WorldArg_Rounded(argc, args, 1);
    if (!Background_IsValid(background)) {
        Code_Error_Report("Background does not exist.", false);
        return;
    }
    CRoomData* room = Room_Get(WorldArg_Rounded(argc, args, 0));
    if (room == nullptr) return;
    // These values stand for the plain form: unscaled, with all four colour bytes at 0xFF.
    float xscale = 1;
    float yscale = 1;
    uint32_t colour = 0xFFFFFFFFu;
    // Arguments 9 to 11 exist only in the ext form, which is registered with 12; the plain form
    // has 9, indices 0 to 8, and must not reach these reads.
    if (ext) {
        xscale = WorldArg_Float(argc, args, 9);
        yscale = WorldArg_Float(argc, args, 10);
        float alpha = WorldArg_Float(argc, args, 11);
        // Clamped before scaling so the product stays within 0 to 255. An alpha of 2 would
        // otherwise give 510 (0x1FE), whose ninth bit is lost by the shift below, leaving 0xFE.
        if (alpha < 0) alpha = 0;
        if (alpha > 1) alpha = 1;
        const auto alphaByte = static_cast<uint32_t>(DoubleToInt32(alpha * 255.0));
        // Alpha takes the top byte over white. For example 0.2 * 255 gives 51 (0x33), so the
        // colour is 0x33FFFFFF; alpha 1 gives 0xFFFFFFFF, the same as the plain form.
        colour = (alphaByte << 24) | 0xFFFFFFu;
    }
    // The source rectangle, position and depth are all rounded to whole numbers here, while
    // tile_add keeps position and depth of a live tile as floats.
    SetReal(result, room->AddTileDefinition(background, WorldArg_Rounded(argc, args, 2),
                                            WorldArg_Rounded(argc, args, 3), WorldArg_Rounded(argc, args, 4),
                                            WorldArg_Rounded(argc, args, 5),
                                            WorldArg_Rounded(argc, args, 6), WorldArg_Rounded(argc, args, 7),
                                            WorldArg_Rounded(argc, args, 8), xscale, yscale, colour));
}

void F_RoomTileAdd(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, Args args) {
    AddTileDefinition(result, argc, args, false);
}

void F_RoomTileAddExt(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, Args args) {
    AddTileDefinition(result, argc, args, true);
}

void F_RoomTileClear(CTaggedValue&, CLiveInstance*, CLiveInstance*, int32_t argc, Args args) {
    if (CRoomData* room = Room_Get(WorldArg_Rounded(argc, args, 0))) room->ClearTileDefinitions();
}

// ---------------------------------------------------------------------------
// Tiles of the current room.

// The tile named by the first argument, or null after "Tile does not exist.".
CRoomTile* TileArg(int32_t argc, Args args) {
    // The argument is a tile id, which FindTileIndex turns into a position in the current room's
    // tile array; a negative position means no such tile.
    CRoomData& room = Room_Current();
    const int32_t index = room.FindTileIndex(WorldArg_Rounded(argc, args, 0));
    if (index < 0) {
        Code_Error_Report("Tile does not exist.", false);
        return nullptr;
    }
    // Points into the room's own array, so it holds only until tiles are added or removed. The
    // callers use it at once and do not keep it.
    return &room.tiles[index];
}

// One getter body serves every readable field: the member pointer is a template argument, so each
// instantiation is an ordinary function that can be registered by address. A missing tile gives 0
// after TileArg has reported it, so 0 alone does not tell a script whether the tile exists.
template <typename Field, Field CRoomTile::*Member>
void F_TileGet(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, Args args) {
    const CRoomTile* tile = TileArg(argc, args);
    SetReal(result, tile != nullptr ? static_cast<double>(tile->*Member) : 0.0);
}

// As in the other setters built on TileArg, the new values are read only once the tile is found;
// an unknown id reports the error and changes nothing.
void F_TileSetPosition(CTaggedValue&, CLiveInstance*, CLiveInstance*, int32_t argc, Args args) {
    if (CRoomTile* tile = TileArg(argc, args)) {
        tile->x = WorldArg_Float(argc, args, 1);
        tile->y = WorldArg_Float(argc, args, 2);
    }
}

// The flag is stored as exactly 1 or 0, and tile_get_visible returns that stored number.
void F_TileSetVisible(CTaggedValue&, CLiveInstance*, CLiveInstance*, int32_t argc, Args args) {
    if (CRoomTile* tile = TileArg(argc, args)) tile->visible = WorldArg_FlagFromHalf(argc, args, 1) ? 1 : 0;
}

void F_TileSetBackground(CTaggedValue&, CLiveInstance*, CLiveInstance*, int32_t argc, Args args) {
    if (CRoomTile* tile = TileArg(argc, args)) tile->background = WorldArg_Rounded(argc, args, 1);
}

// The region is a corner plus a size, not two corners, and is kept in whole numbers, matching the
// integer fields.
void F_TileSetRegion(CTaggedValue&, CLiveInstance*, CLiveInstance*, int32_t argc, Args args) {
    if (CRoomTile* tile = TileArg(argc, args)) {
        tile->left = WorldArg_Rounded(argc, args, 1);
        tile->top = WorldArg_Rounded(argc, args, 2);
        tile->width = WorldArg_Rounded(argc, args, 3);
        tile->height = WorldArg_Rounded(argc, args, 4);
    }
}

// Changes this one tile only; moving a whole layer to another depth goes through F_TileLayerDepth.
void F_TileSetDepth(CTaggedValue&, CLiveInstance*, CLiveInstance*, int32_t argc, Args args) {
    if (CRoomTile* tile = TileArg(argc, args)) tile->depth = WorldArg_Float(argc, args, 1);
}

void F_TileSetScale(CTaggedValue&, CLiveInstance*, CLiveInstance*, int32_t argc, Args args) {
    if (CRoomTile* tile = TileArg(argc, args)) {
        tile->xscale = WorldArg_Float(argc, args, 1);
        tile->yscale = WorldArg_Float(argc, args, 2);
    }
}

// Rounded to a signed integer first, then reinterpreted as unsigned. 16777215 (0xFFFFFF) is kept
// as it is, while -1 is stored as 0xFFFFFFFF and reads back through tile_get_blend as 4294967295.
void F_TileSetBlend(CTaggedValue&, CLiveInstance*, CLiveInstance*, int32_t argc, Args args) {
    if (CRoomTile* tile = TileArg(argc, args)) tile->blend = static_cast<uint32_t>(WorldArg_Rounded(argc, args, 1));
}

// A live tile keeps alpha as a float of its own, apart from blend; a room's tile definition
// instead receives it packed into the top byte of the colour.
void F_TileSetAlpha(CTaggedValue&, CLiveInstance*, CLiveInstance*, int32_t argc, Args args) {
    if (CRoomTile* tile = TileArg(argc, args)) tile->alpha = WorldArg_Float(argc, args, 1);
}

void F_TileAdd(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, Args args) {
    // What the script gets when the background check below fails; no tile is added in that case.
    SetReal(result, -1);
    const int32_t background = WorldArg_Rounded(argc, args, 0);
    if (!Background_IsValid(background)) {
        Code_Error_Report("Background does not exist.", false);
        return;
    }
    // Fields not assigned below, such as scale, blend, alpha and visibility, keep what CRoomTile's
    // default construction gives them.
    CRoomTile tile;
    tile.background = background;
    tile.left = WorldArg_Rounded(argc, args, 1);
    tile.top = WorldArg_Rounded(argc, args, 2);
    tile.width = WorldArg_Rounded(argc, args, 3);
    tile.height = WorldArg_Rounded(argc, args, 4);
    tile.x = WorldArg_Float(argc, args, 5);
    tile.y = WorldArg_Float(argc, args, 6);
    tile.depth = WorldArg_Float(argc, args, 7);
    CRoomData& room = Room_Current();
    const int32_t index = room.AddTile(tile);  // the array may move
    // Scripts are given the id rather than the index, because the other tile built-ins find their
    // tile by id through FindTileIndex.
    SetReal(result, room.tiles[index].id);
}

// Looks the id up without going through TileArg, so an unknown id gives 0 and no error. Scripts
// can use it to test an id before calls that would report one.
void F_TileExists(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, Args args) {
    SetReal(result, Room_Current().FindTileIndex(WorldArg_Rounded(argc, args, 0)) >= 0 ? 1 : 0);
}

// Does its own lookup instead of using TileArg because DeleteTileAt needs the index, not a
// pointer; the error text is the same.
void F_TileDelete(CTaggedValue&, CLiveInstance*, CLiveInstance*, int32_t argc, Args args) {
    CRoomData& room = Room_Current();
    const int32_t index = room.FindTileIndex(WorldArg_Rounded(argc, args, 0));
    if (index < 0) {
        Code_Error_Report("Tile does not exist.", false);
        return;
    }
    room.DeleteTileAt(index);
}

void F_TileGetCount(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t, Args) {
    SetReal(result, Room_Current().tileCount);
}

// Maps an array position to a tile id, the opposite direction to FindTileIndex. With 3 tiles, 0 to
// 2 give ids, while 3 or a negative position gives -1 without an error. A wrong argument count or
// kind is reported and leaves the result unwritten.
void F_TileGetId(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, Args args) {
    if (argc != 1 || !IsRealArg(argc, args, 0)) {
        Code_Error_Report("Incorrect argument type", false);
        return;
    }
    const CRoomData& room = Room_Current();
    const int32_t index = DoubleToInt32(args[0].real);
    // The range test guards the array read: tiles[index] is evaluated only when index is within 0
    // to tileCount - 1.
    SetReal(result, index >= 0 && index < room.tileCount ? room.tiles[index].id : -1);
}

// An array of ids in array order (one row: at most kArrayRowStride ids).
void ReturnIds(CTaggedValue& result, const CRoomData& room, bool (*wanted)(const CRoomTile&, float), float depth) {
    // Whatever the result held is released before an array is built in its place.
    TaggedValue_Release(&result);
    const CTaggedValue zero = TaggedValue_Real(0);
    // Writing a 0 into cell 0 makes the result an array even when no tile is wanted, so that case
    // returns one cell holding 0, not an empty array. The count still starts at 0, so the first
    // match overwrites this cell.
    SharedArray_SetCell(&result, &zero, 0);
    int32_t count = 0;
    // Once kArrayRowStride ids are stored the loop ends, and further matches are left out without
    // an error. For tiles of depth 10, 20 and 10, asking for depth 10 puts the first tile's id in
    // cell 0 and the third's in cell 1, since count advances only on a match.
    for (int32_t i = 0; i < room.tileCount && count < kArrayRowStride; ++i) {
        if (!wanted(room.tiles[i], depth)) continue;
        const CTaggedValue id = TaggedValue_Real(room.tiles[i].id);
        SharedArray_SetCell(&result, &id, count++);
    }
}

void F_TileGetIds(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, Args) {
    const CRoomData& room = Room_Current();
    // With no tiles the result is left untouched and no array is made; this also comes before the
    // argument check, so a wrong count goes unreported in an empty room.
    if (room.tileCount == 0) return;
    if (argc != 0) {
        Code_Error_Report("Incorrect argument count", false);
        return;
    }
    // The filter accepts every tile and ignores the depth, so the 0 has no effect. Neither filter
    // captures anything, which is what allows them to convert to the plain function pointer
    // ReturnIds takes.
    ReturnIds(result, room, [](const CRoomTile&, float) { return true; }, 0);
}

void F_TileGetIdsAtDepth(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, Args args) {
    const CRoomData& room = Room_Current();
    // Same order as in F_TileGetIds: a room without tiles returns before the arguments are
    // checked.
    if (room.tileCount == 0) return;
    if (argc != 1 || !IsRealArg(argc, args, 0)) {
        Code_Error_Report("Incorrect arguments", false);
        return;
    }
    // Depths are compared for exact equality, so the argument is narrowed to float first, as the
    // tile's depth is. A depth of 0.1 held as a double would never equal the same depth stored as
    // a float.
    ReturnIds(result, room, [](const CRoomTile& tile, float depth) { return tile.depth == depth; },
              static_cast<float>(args[0].real));
}

// The layer functions from here on name a layer by a float value, not by a tile id, and leave the
// matching to the room's methods; no single tile is looked up, so TileArg's error does not arise.
void F_TileLayerHide(CTaggedValue&, CLiveInstance*, CLiveInstance*, int32_t argc, Args args) {
    Room_Current().HideTileLayer(WorldArg_Float(argc, args, 0));
}

void F_TileLayerShow(CTaggedValue&, CLiveInstance*, CLiveInstance*, int32_t argc, Args args) {
    Room_Current().ShowTileLayer(WorldArg_Float(argc, args, 0));
}

void F_TileLayerDelete(CTaggedValue&, CLiveInstance*, CLiveInstance*, int32_t argc, Args args) {
    Room_Current().DeleteTileLayer(WorldArg_Float(argc, args, 0));
}

// The three values are handed on in script order, the layer first and the two shift amounts after
// it.
void F_TileLayerShift(CTaggedValue&, CLiveInstance*, CLiveInstance*, int32_t argc, Args args) {
    Room_Current().ShiftTileLayer(WorldArg_Float(argc, args, 0), WorldArg_Float(argc, args, 1),
                                  WorldArg_Float(argc, args, 2));
}

void F_TileLayerFind(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, Args args) {
    const CRoomData& room = Room_Current();
    const int32_t index = room.FindTileInLayerAt(WorldArg_Float(argc, args, 0), WorldArg_Float(argc, args, 1),
                                                 WorldArg_Float(argc, args, 2));
    // The room answers with an array index, which is turned into an id for the script; a negative
    // index becomes -1, with no error.
    SetReal(result, index >= 0 ? room.tiles[index].id : -1);
}

// Takes the same three arguments as F_TileLayerFind but removes what it finds and returns nothing
// to the script.
void F_TileLayerDeleteAt(CTaggedValue&, CLiveInstance*, CLiveInstance*, int32_t argc, Args args) {
    Room_Current().DeleteTilesInLayerAt(WorldArg_Float(argc, args, 0), WorldArg_Float(argc, args, 1),
                                        WorldArg_Float(argc, args, 2));
}

void F_TileLayerDepth(CTaggedValue&, CLiveInstance*, CLiveInstance*, int32_t argc, Args args) {
    Room_Current().SetTileLayerDepth(WorldArg_Float(argc, args, 0), WorldArg_Float(argc, args, 1));
}

}  // namespace

// Makes the room functions callable by name. The number after each function is its argument count
// and has to agree with the highest index the function reads: room_tile_add_ext reads up to
// argument 11, hence 12.
void Function_Room_Register() {
    Code_Function_Register("room_add", F_RoomAdd, 0);
    Code_Function_Register("room_duplicate", F_RoomDuplicate, 1);
    Code_Function_Register("room_assign", F_RoomAssign, 2);
    Code_Function_Register("room_instance_add", F_RoomInstanceAdd, 4);
    Code_Function_Register("room_instance_clear", F_RoomInstanceClear, 1);
    Code_Function_Register("room_tile_add", F_RoomTileAdd, 9);
    Code_Function_Register("room_tile_add_ext", F_RoomTileAddExt, 12);
    Code_Function_Register("room_tile_clear", F_RoomTileClear, 1);
}

void Function_Tile_Register() {
    using T = CRoomTile;
    // The type given to F_TileGet must be the field's declared type, since the member pointer is
    // typed with it; changing a field's type in CRoomTile stops this from compiling until the
    // entry follows.
    Code_Function_Register("tile_get_x", F_TileGet<float, &T::x>, 1);
    Code_Function_Register("tile_get_y", F_TileGet<float, &T::y>, 1);
    Code_Function_Register("tile_get_left", F_TileGet<int32_t, &T::left>, 1);
    Code_Function_Register("tile_get_top", F_TileGet<int32_t, &T::top>, 1);
    Code_Function_Register("tile_get_width", F_TileGet<int32_t, &T::width>, 1);
    Code_Function_Register("tile_get_height", F_TileGet<int32_t, &T::height>, 1);
    Code_Function_Register("tile_get_depth", F_TileGet<float, &T::depth>, 1);
    Code_Function_Register("tile_get_visible", F_TileGet<uint8_t, &T::visible>, 1);
    Code_Function_Register("tile_get_xscale", F_TileGet<float, &T::xscale>, 1);
    Code_Function_Register("tile_get_yscale", F_TileGet<float, &T::yscale>, 1);
    Code_Function_Register("tile_get_blend", F_TileGet<uint32_t, &T::blend>, 1);
    Code_Function_Register("tile_get_alpha", F_TileGet<float, &T::alpha>, 1);
    Code_Function_Register("tile_get_background", F_TileGet<int32_t, &T::background>, 1);
    Code_Function_Register("tile_set_visible", F_TileSetVisible, 2);
    Code_Function_Register("tile_set_background", F_TileSetBackground, 2);
    Code_Function_Register("tile_set_region", F_TileSetRegion, 5);
    Code_Function_Register("tile_set_position", F_TileSetPosition, 3);
    Code_Function_Register("tile_set_depth", F_TileSetDepth, 2);
    Code_Function_Register("tile_set_scale", F_TileSetScale, 3);
    Code_Function_Register("tile_set_blend", F_TileSetBlend, 2);
    Code_Function_Register("tile_set_alpha", F_TileSetAlpha, 2);
    Code_Function_Register("tile_get_count", F_TileGetCount, 0);
    Code_Function_Register("tile_get_id", F_TileGetId, 1);
    // Registered without arguments, and F_TileGetIds also checks argc itself, so both must change
    // together if it is ever to take one.
    Code_Function_Register("tile_get_ids", F_TileGetIds, 0);
    Code_Function_Register("tile_get_ids_at_depth", F_TileGetIdsAtDepth, 1);
    Code_Function_Register("tile_add", F_TileAdd, 8);
    Code_Function_Register("tile_exists", F_TileExists, 1);
    Code_Function_Register("tile_delete", F_TileDelete, 1);
    Code_Function_Register("tile_layer_hide", F_TileLayerHide, 1);
    Code_Function_Register("tile_layer_show", F_TileLayerShow, 1);
    Code_Function_Register("tile_layer_delete", F_TileLayerDelete, 1);
    Code_Function_Register("tile_layer_shift", F_TileLayerShift, 3);
    Code_Function_Register("tile_layer_find", F_TileLayerFind, 3);
    Code_Function_Register("tile_layer_delete_at", F_TileLayerDeleteAt, 3);
    Code_Function_Register("tile_layer_depth", F_TileLayerDepth, 2);
}
