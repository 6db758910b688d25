// A room's live tiles: one contiguous array that grows by ten slots, made from
// the tile definitions when the room becomes live, and the operations of the
// tile built-ins on single tiles and on layers (all tiles of one depth).
#include "world/Room.h"

#include "core/MemoryManager.h"
#include "core/OutOfMemory.h"

#include <cstring>

namespace {

// Growth counts from the tiles in use, not from the old capacity: a room made live with exactly 25
// tiles gets 35 slots on its first added tile, then resizes again at the 36th.
constexpr int32_t kTileGrowth = 10;

// Depths are compared in single precision: the asked depth is converted first.
bool AtDepth(const CRoomTile& tile, double depth) { return tile.depth == static_cast<float>(depth); }

// The left and top edges count as inside, the right and bottom edges do not, so adjoining tiles
// never both claim a point on their shared edge. A tile at x 32, width 16, xscale 2 covers 32 up
// to but not including 64. A zero or negative scale leaves an empty range that covers no point.
bool Covers(const CRoomTile& tile, double px, double py) {
    const double left = tile.x;
    const double top = tile.y;
    return left <= px && px < left + static_cast<double>(tile.width) * tile.xscale && top <= py &&
           py < top + static_cast<double>(tile.height) * tile.yscale;
}

CRoomTile* AllocateTiles(int32_t capacity) {
    // Tested by division before the multiplication, so the byte count below cannot wrap. Callers
    // pass a positive capacity.
    if (capacity > static_cast<int32_t>(INT32_MAX / sizeof(CRoomTile))) OutOfMemory_Fatal();
    return static_cast<CRoomTile*>(MM_ALLOC(static_cast<uint32_t>(capacity) * uint32_t{sizeof(CRoomTile)}, true));
}

CRoomTile TileFromDefinition(const RoomTileDef& definition) {
    CRoomTile tile;
    tile.x = static_cast<float>(definition.x);
    tile.y = static_cast<float>(definition.y);
    tile.background = definition.background;
    tile.left = definition.left;
    tile.top = definition.top;
    tile.width = definition.width;
    tile.height = definition.height;
    tile.depth = static_cast<float>(definition.depth);
    tile.id = definition.id;
    tile.xscale = definition.xscale;
    tile.yscale = definition.yscale;
    // The definition packs both values in one word: the low 24 bits are the blend, the top byte
    // the alpha. 0x80FF0000 gives blend 0xFF0000 and alpha 128 / 255, about 0.5.
    tile.blend = definition.colour & 0xFFFFFFu;
    tile.alpha = static_cast<float>(static_cast<double>(definition.colour >> 24) / 255.0);
    tile.visible = 1;
    return tile;
}

}  // namespace

// Leaves tileCount alone: MakeTilesFromDefinitions still needs it after this call, and the other
// callers set it themselves.
void CRoomData::FreeTiles() {
    MemoryManager_FreeBlock(tiles);
    tiles = nullptr;
    tileCapacity = 0;
}

// The array gets exactly the tile count's slots (set from the definitions).
void CRoomData::MakeTilesFromDefinitions(const CRoomData& source) {
    // The count must be set beforehand and must not exceed the source's definitions, since each
    // index below it is read.
    if (tileCount <= 0) return;
    FreeTiles();
    tiles = AllocateTiles(tileCount);
    tileCapacity = tileCount;
    for (int32_t i = 0; i < tileCount; ++i) tiles[i] = TileFromDefinition(*source.tileDefinitions.At(i));
}

void CRoomData::CopyLiveTilesFrom(const CRoomData& source) {
    FreeTiles();
    tileCount = source.tileCount;
    if (tileCount <= 0 || source.tiles == nullptr) {
        // The loops over tiles test only the count, so it must be zero whenever there is no array.
        tileCount = 0;
        return;
    }
    tiles = AllocateTiles(tileCount);
    tileCapacity = tileCount;
    // Whole records are copied, so the tiles keep their ids.
    std::memcpy(static_cast<void*>(tiles), source.tiles, static_cast<size_t>(tileCount) * sizeof(CRoomTile));
}

int32_t CRoomData::FindTileIndex(int32_t id) {
    // The last hit is only a hint. Deleting and sorting move tiles without updating it, so both
    // its range and the id found there are checked before it is trusted.
    if (lastTileHit >= 0 && lastTileHit < tileCount && tiles[lastTileHit].id == id) return lastTileHit;
    for (int32_t i = 0; i < tileCount; ++i) {
        if (tiles[i].id == id) {
            lastTileHit = i;
            return i;
        }
    }
    return -1;
}

int32_t CRoomData::AddTile(const CRoomTile& tile) {
    if (tileCount >= tileCapacity) {
        const int32_t capacity = tileCount + kTileGrowth;
        if (capacity > static_cast<int32_t>(INT32_MAX / sizeof(CRoomTile))) OutOfMemory_Fatal();
        MemoryManager_ResizeSlot(&tiles, static_cast<uint32_t>(capacity) * uint32_t{sizeof(CRoomTile)}, __FILE__,
                                 __LINE__);
        tileCapacity = capacity;
    }
    const int32_t index = tileCount++;
    tiles[index] = tile;
    // Replaces whatever id the caller's record held, drawing on the same counter as tile
    // definitions added at run time.
    tiles[index].id = ++g_LastTileId;
    lastTileHit = index;
    return index;
}

void CRoomData::DeleteTileAt(int32_t index) {
    if (index < 0 || index >= tileCount) return;
    // The ranges overlap, hence memmove. Deleting index 1 of 5 moves three records down and keeps
    // the order; deleting the last moves none.
    std::memmove(static_cast<void*>(tiles + index), tiles + index + 1,
                 static_cast<size_t>(tileCount - index - 1) * sizeof(CRoomTile));
    if (--tileCount == 0) FreeTiles();
}

void CRoomData::HideTileLayer(double depth) {
    for (int32_t i = 0; i < tileCount; ++i) {
        if (AtDepth(tiles[i], depth)) tiles[i].visible = 0;
    }
}

void CRoomData::ShowTileLayer(double depth) {
    for (int32_t i = 0; i < tileCount; ++i) {
        if (AtDepth(tiles[i], depth)) tiles[i].visible = 1;
    }
}

void CRoomData::ShiftTileLayer(double depth, double dx, double dy) {
    for (int32_t i = 0; i < tileCount; ++i) {
        if (!AtDepth(tiles[i], depth)) continue;
        tiles[i].x = static_cast<float>(tiles[i].x + dx);
        tiles[i].y = static_cast<float>(tiles[i].y + dy);
    }
}

// The order of the array stays; the next sort puts the layer in its place.
void CRoomData::SetTileLayerDepth(double depth, double newDepth) {
    // Moving a layer to a depth already in use merges the two, and later calls by depth then
    // affect both.
    for (int32_t i = 0; i < tileCount; ++i) {
        if (AtDepth(tiles[i], depth)) tiles[i].depth = static_cast<float>(newDepth);
    }
}

void CRoomData::DeleteTileLayer(double depth) {
    int32_t kept = 0;
    for (int32_t i = 0; i < tileCount; ++i) {
        // Compacts in place: kept never passes i, so no unread tile is overwritten. Deleting depth
        // 10 from depths 10, 5, 10, 0 leaves 5, 0 in their old order.
        if (!AtDepth(tiles[i], depth)) tiles[kept++] = tiles[i];
    }
    tileCount = kept;
    if (tileCount == 0) FreeTiles();
}

void CRoomData::DeleteTilesInLayerAt(double depth, double x, double y) {
    int32_t kept = 0;
    for (int32_t i = 0; i < tileCount; ++i) {
        if (!(AtDepth(tiles[i], depth) && Covers(tiles[i], x, y))) tiles[kept++] = tiles[i];
    }
    tileCount = kept;
    if (tileCount == 0) FreeTiles();
}

// Of the tiles covering the point, the one whose centre is nearest; the first
// of equally near ones.
int32_t CRoomData::FindTileInLayerAt(double depth, double x, double y) const {
    int32_t found = -1;
    float nearest = 0;
    for (int32_t i = 0; i < tileCount; ++i) {
        const CRoomTile& tile = tiles[i];
        if (!AtDepth(tile, depth) || !Covers(tile, x, y)) continue;
        const float dx = tile.x + static_cast<float>(tile.width) * tile.xscale / 2.0f - static_cast<float>(x);
        const float dy = tile.y + static_cast<float>(tile.height) * tile.yscale / 2.0f - static_cast<float>(y);
        const float distance = dx * dx + dy * dy;
        // Squared distances suffice for comparing. For the point (20, 16), 32 by 32 tiles at (0,
        // 0) and (16, 0) both cover it, with distances 16 and 144, so the first wins.
        if (found < 0 || distance < nearest) {
            found = i;
            nearest = distance;
        }
    }
    return found;
}

// Largest depth first; stable, and nothing moves when the order holds.
void CRoomData::SortTiles() {
    bool ordered = true;
    for (int32_t i = 1; i < tileCount && ordered; ++i) ordered = !(tiles[i].depth > tiles[i - 1].depth);
    if (ordered) return;
    for (int32_t i = 1; i < tileCount; ++i) {
        // Copied out because the shift below overwrites this slot.
        const CRoomTile moving = tiles[i];
        int32_t j = i;
        // The strict comparison keeps equal depths in their old order: with 0, 10, 10 the second
        // 10 stops behind the first.
        while (j > 0 && moving.depth > tiles[j - 1].depth) {
            tiles[j] = tiles[j - 1];
            --j;
        }
        tiles[j] = moving;
    }
}
