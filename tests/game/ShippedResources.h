// The sprites, objects and rooms of the packed container (what trv2 carries),
// read once per test process by the runner's own loader and kept as plain
// records, so the unit fixtures can give their instances the shipped sprites
// and masks and hold their own numbers against the shipped ones.
#pragma once

#include "GameUnitsOnly.h"

#include "audio/AudioSound.h"
#include "code/CompiledGameBinding.h"
#include "code/ErrorState.h"
#include "code/Script.h"
#include "code/VariableOptions.h"
#include "graphics/TextureSink.h"
#include "gtest/gtest.h"
#include "load/FormLinks.h"
#include "load/FormLoader.h"
#include "resources/Sprite.h"
#include "support/CapturingConsole.h"
#include "world/GameOptions.h"
#include "world/LiveInstance.h"
#include "world/ObjectType.h"
#include "world/Room.h"
#include "world/RoomList.h"

#include <array>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace shipped {

// Loads the packed container through the runner's loader and keeps what the fixtures need as plain
// records that no longer depend on the loader. ShippedGame calls ReadGame on first use; ReadGame
// loads, copies sprites, objects and rooms by index, and then frees the loader's global lists.
// Fixtures look records up through Game, where null means there is no such resource, and turn a
// sprite record into a live sprite with CopyOf. Because ReadGame clears global resource lists and
// options, the first call to ShippedGame must come before a test builds its own.
struct SpriteRecord {
    bool present = false;
    std::string name;
    int32_t width = 0, height = 0, xorigin = 0, yorigin = 0, frameCount = 0;
    int32_t boxMode = 0, boundsRadius = 0;
    SpriteBox box;
    bool precise = false, hasMasks = false, separateMasks = false;
    std::vector<SpriteMask> masks;
};

struct ObjectRecord {
    bool present = false;
    std::string name;
    // The sprite and mask values can be passed to Game::Sprite and the parent to Game::Object;
    // both return null for -1.
    int32_t sprite = -1, mask = -1, parent = -1, depth = 0;
    uint32_t flags = 0;
};

// ReadGame fills this by position from a braced list, so reordering the fields means reordering
// that list too.
struct ViewRecord {
    bool visible = false;
    float wview = 0, hview = 0;
    int32_t wport = 0, hport = 0;
};

struct RoomRecord {
    std::string name;
    int32_t width = 0, height = 0;
    bool viewsEnabled = false;
    std::array<ViewRecord, kRoomViewCount> views{};
};

struct Game {
    // When this is false, problem holds the reason and the three lists are empty, so each lookup
    // returns null.
    bool loaded = false;
    std::string problem;
    std::vector<SpriteRecord> sprites;
    std::vector<ObjectRecord> objects;
    std::vector<RoomRecord> rooms;

    // Negative and too large indices and vacant slots all give null. The sign is tested before the
    // cast, since -1 as size_t would become a huge number. The pointer leads into the vector and
    // is valid only as long as this Game and its list stay as they are.
    const SpriteRecord* Sprite(int32_t index) const {
        return index >= 0 && static_cast<size_t>(index) < sprites.size() && sprites[index].present ? &sprites[index]
                                                                                                    : nullptr;
    }
    const ObjectRecord* Object(int32_t index) const {
        return index >= 0 && static_cast<size_t>(index) < objects.size() && objects[index].present ? &objects[index]
                                                                                                   : nullptr;
    }
    // Rooms have no present flag; a filled name marks a slot that held a room.
    const RoomRecord* RoomAt(int32_t index) const {
        return index >= 0 && static_cast<size_t>(index) < rooms.size() && !rooms[index].name.empty() ? &rooms[index]
                                                                                                     : nullptr;
    }
    const RoomRecord* Room(const std::string& name) const {
        // The names are compared exactly, and the first match wins if two rooms share a name.
        for (const RoomRecord& room : rooms) {
            if (room.name == name) return &room;
        }
        return nullptr;
    }
};

// Loads the container as start-up does (units only: no unit runs), copies out
// what the fixtures use, and tears the loader's state down again.
inline Game ReadGame() {
    Game game;
    std::ifstream in(TRV2_GAME_CONTAINER, std::ios::binary);
    std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // A file that cannot be opened yields no bytes and ends up here as well. Returning at this
    // point is fine without cleanup because no global state has been touched yet.
    if (bytes.size() <= 8) {
        game.problem = std::string("no container at ") + TRV2_GAME_CONTAINER;
        return game;
    }
    CapturingConsole normal{g_NormalConsole};
    CapturingConsole errors{g_ErrorConsole};
    // The slot count is global, so it is put back at the end to keep this load from changing it
    // for the tests.
    const int32_t savedSlotCount = g_InstanceSlotCount;
    // Anything an earlier load left in the form or its links is dropped first, so that the
    // container starts from an empty loader.
    Form_Free();
    g_FormLinks = FormLoaderLinks{};
    TextureSink_Reset(700);
    TextureSink_Record(true);
    const bool units = CompiledGame_Load(&FillUnitsOnly);
    // The order matters and each step depends on the one before: if the units fail, neither the
    // prescan nor the data load runs. The loader works on the local byte buffer, which therefore
    // has to live until Form_Free below.
    game.loaded = units && Form_PreScan(bytes.data(), static_cast<uint32_t>(bytes.size())) && LoadGameData();
    if (!game.loaded) game.problem = "the container does not load: " + errors.text;

    if (game.loaded) {
        // The list gets the full count, gaps included, so a record's position equals the resource
        // index. Null entries are skipped and keep present false.
        game.sprites.resize(static_cast<size_t>(Sprite_Count()));
        for (int32_t i = 0; i < Sprite_Count(); ++i) {
            const CSprite* sprite = Sprite_Get(i);
            if (sprite == nullptr) continue;
            SpriteRecord& out = game.sprites[i];
            out.present = true;
            out.name = Sprite_GetName(i);
            out.width = sprite->width;
            out.height = sprite->height;
            out.xorigin = sprite->xorigin;
            out.yorigin = sprite->yorigin;
            out.frameCount = sprite->frameCount;
            out.boxMode = sprite->boxMode;
            out.boundsRadius = sprite->boundsRadius;
            out.box = sprite->box;
            out.precise = sprite->precise;
            out.hasMasks = sprite->hasMasks;
            out.separateMasks = sprite->separateMasks;
            // Unpacked here: the records outlive the container the packed rows lie in.
            for (int32_t m = 0; m < sprite->MaskCount(); ++m) out.masks.push_back(sprite->Mask(m));
        }
        game.objects.resize(static_cast<size_t>(Object_Count()));
        for (int32_t i = 0; i < Object_Count(); ++i) {
            const CObjectType* object = Object_FindByIndex(i);
            if (object == nullptr) continue;
            ObjectRecord& out = game.objects[i];
            out.present = true;
            // A std::string cannot be built from a null pointer, so an unnamed object gets an
            // empty name.
            out.name = object->name != nullptr ? object->name : "";
            out.sprite = object->sprite_index;
            out.mask = object->mask_index;
            out.parent = object->parent_index;
            out.depth = object->depth;
            out.flags = object->flags;
        }
        game.rooms.resize(static_cast<size_t>(Room_Count()));
        for (int32_t i = 0; i < Room_Count(); ++i) {
            const CRoomData* room = Room_Get(i);
            // A skipped room keeps its empty name, which is what RoomAt tests for.
            if (room == nullptr) continue;
            RoomRecord& out = game.rooms[i];
            out.name = Room_GetName(i);
            out.width = room->width;
            out.height = room->height;
            out.viewsEnabled = room->viewsEnabled != 0;
            for (size_t v = 0; v < out.views.size(); ++v) {
                const CRoomView& view = room->views[v];
                out.views[v] = {view.visible != 0, view.wview, view.hview, view.wport, view.hport};
            }
        }
    }

    // This runs after a failed load too, since a load that stops halfway may have filled some of
    // these lists. The records copied above are unaffected.
    Form_Free();
    Audio_FreeSoundLists();
    Script_DeleteAll();
    Object_FreeAll();
    Sprite_FreeAll();
    CompiledGame_FreeGlobals();
    CompiledGame_Free();
    TextureSink_Reset();
    g_FormLinks = FormLoaderLinks{};
    // Options, the error state and the unset-variable switch go back to fixed defaults, not to
    // what they were before the call. Only the instance slot count gets its earlier value back.
    Options_SetDefaults();
    Code_Error_ResetState();
    g_UnsetVariablesAreErrors = false;
    g_InstanceSlotCount = savedSlotCount;
    return game;
}

// The packed game, read on first use.
inline const Game& ShippedGame() {
    // The static is initialised once per process, so a failed load is remembered as well and is
    // not tried again.
    static const Game game = ReadGame();
    return game;
}

// A sprite made from the shipped one: its size, origin, frames, box and masks
// (the frames' pixels stay in the container; the fixtures record drawing).
inline CSprite* CopyOf(const SpriteRecord& record) {
    // The caller receives a raw pointer to a new sprite and is responsible for it. The record's
    // name is not carried over, and the record itself stays unchanged for further copies.
    auto* sprite = new CSprite();
    sprite->width = record.width;
    sprite->height = record.height;
    sprite->xorigin = record.xorigin;
    sprite->yorigin = record.yorigin;
    sprite->frameCount = record.frameCount;
    sprite->boxMode = record.boxMode;
    sprite->boundsRadius = record.boundsRadius;
    sprite->box = record.box;
    sprite->precise = record.precise;
    sprite->hasMasks = record.hasMasks;
    sprite->separateMasks = record.separateMasks;
    sprite->masks = record.masks;
    return sprite;
}

}  // namespace shipped
