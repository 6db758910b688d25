// The player weapons in a small level room: their objects as the packed game
// defines them (parents, sprites with their sizes, origins, bounding boxes and
// masks, depths, and their events bound to the game's units), an enemy and a target
// of the enemies' family, and a stand-in player-1 craft that owns the
// particle systems and types. The world's own built-ins (instances, motion,
// collision queries, tiles, random numbers) are real; drawing, particles and
// sound are recorded. One step runs the stages the weapons rely on in the
// runner's order: alarms, Step, motion, collisions, End Step.
#pragma once

#include "FrontEndFixture.h"
#include "code/Code.h"
#include "code/EventNumbers.h"
#include "core/Random.h"
#include "world/EventCode.h"
#include "world/internal/EventStages.h"
#include "world/InstanceLifecycle.h"
#include "world/ObjectLists.h"
#include "world/ResourceFunctions.h"
#include "world/RoomList.h"
#include "world/Step.h"

#include <cstring>
#include <tuple>
#include <string>
#include <vector>

extern const ScriptTableEntry g_GameUnitTable[];
extern const int32_t g_GameUnitTableCount;

namespace weapons_test {

using namespace fwl;

// Objects standing in for the enemies' side: a plain enemy and a destructible
// target (no events of their own).
inline constexpr int32_t kEnemy = object::HeliKop;
inline constexpr int32_t kTarget = object::Jugger;
// Their body: 100 x 100 around the origin, in a sprite slot past the game's.
inline constexpr int32_t kEnemySprite = sprite::kCount;

// The stand-in craft's particle systems and types: distinct numbers, so a
// recorded burst names what it used.
inline constexpr double kSystemFront = 901, kSystemBehind = 902;
struct CraftParticle {
    int32_t slot;
    double type;
};
inline constexpr CraftParticle kCraftParticles[] = {
    {slot::balazo, 11}, {slot::humoTrail, 12}, {slot::simpleExplo, 13}, {slot::mecha, 14},
    {slot::minaLed, 15}, {slot::minaLed2, 16}, {slot::roce, 17},        {slot::chispa2, 18},
};
inline double TypeOf(int32_t particleSlot) {
    for (const CraftParticle& p : kCraftParticles) {
        if (p.slot == particleSlot) return p.type;
    }
    return -1;
}

struct TestSprite {
    int32_t index;
    const char* name;
    int32_t width, height, xorigin, yorigin, frames;
    SpriteBox box;
};
// The weapons' sprites with the numbers the tests rely on, which must be the
// packed game's (the bounding boxes of their masks; the explosion's mask is
// its single top-left pixel), and a stand-in for the enemy's body.
inline const TestSprite kSprites[] = {
    {sprite::disparoJ_SPR, "disparoJ_SPR", 64, 32, 32, 16, 2, {27, 11, 39, 23}},
    {sprite::bomba1_SPR, "bomba1_SPR", 32, 32, 16, 16, 4, {10, 9, 22, 22}},
    {sprite::bomba2_SPR, "bomba2_SPR", 32, 32, 16, 16, 4, {10, 9, 22, 22}},
    {sprite::airmine_SPR, "airmine_SPR", 24, 16, 12, 8, 4, {4, 0, 19, 15}},
    {sprite::cobete_SPR, "cobete_SPR", 64, 32, 11, 16, 2, {7, 10, 20, 23}},
    {sprite::vortex_SPR, "vortex_SPR", 288, 288, 144, 144, 1, {10, 10, 277, 277}},
    {sprite::teslaDrone_SPR, "teslaDrone_SPR", 64, 64, 32, 32, 3, {12, 12, 51, 51}},
    {sprite::explo_SPR, "explo_SPR", 64, 64, 32, 32, 10, {0, 0, 0, 0}},
    {kEnemySprite, "enemy", 100, 100, 50, 50, 1, {0, 0, 99, 99}},
};

struct TestObject {
    int32_t index;
    const char* name;
    int32_t parent;
    int32_t sprite;
    int32_t mask;
    int32_t depth;
};
inline constexpr TestObject kObjects[] = {
    {object::Jugador, "Jugador", -1, -1, -1, 0},
    {object::VoreVevazo, "VoreVevazo", object::Jugador, -1, -1, -90},
    {object::Disparo, "Disparo", object::Jugador, sprite::disparoJ_SPR, -1, -100},
    {object::Bomba, "Bomba", object::Jugador, sprite::bomba1_SPR, -1, -100},
    {object::Bomba2, "Bomba2", object::Jugador, sprite::bomba1_SPR, sprite::explo_SPR, -100},
    {object::AirMine, "AirMine", object::Jugador, sprite::airmine_SPR, -1, -100},
    {object::Vortex, "Vortex", object::Jugador, sprite::vortex_SPR, -1, -100},
    {object::Cobete, "Cobete", object::Jugador, sprite::cobete_SPR, -1, -100},
    {object::TeslaDrone, "TeslaDrone", object::Jugador, sprite::teslaDrone_SPR, -1, 0},
    {object::TeslaDroneDead, "TeslaDroneDead", object::Jugador, sprite::teslaDrone_SPR, -1, 0},
    {object::Enemigo, "Enemigo", -1, -1, -1, 0},
    {object::Objetivos, "Objetivos", object::Enemigo, -1, -1, 0},
    {kEnemy, "HeliKop", object::Enemigo, kEnemySprite, -1, 0},
    {kTarget, "Jugger", object::Objetivos, kEnemySprite, -1, 0},
};
// Objects whose events are bound to the game's units ("fwl_Object_<name>_...").
inline constexpr int32_t kObjectsWithUnits[] = {
    object::Disparo, object::Bomba,      object::Bomba2,     object::AirMine,
    object::Vortex,  object::Cobete,     object::TeslaDrone, object::TeslaDroneDead,
};

// A point about the view and whether an instance standing there is removed
// by its next step.
struct ViewBoxCase {
    const char* what;
    double x, y;
    bool removed;
};

struct EventWord {
    const char* word;
    int32_t type;
};
inline constexpr EventWord kEventWords[] = {{"Create", ev_create}, {"Destroy", ev_destroy}, {"Alarm", ev_alarm},
                                           {"Step", ev_step},     {"Collision", ev_collision},
                                           {"Other", ev_other},   {"Draw", ev_draw}};

// The recorded calls of one built-in.
inline std::vector<StandInCall> CallsOf(const std::string& name) { return g_StandIns.Named(name); }

class PlayerWeaponsTest : public GameUnitTest {
protected:
    void SetUp() override {
        GameUnitTest::SetUp();
        UseWorldBuiltins();
        for (const TestSprite& entry : kSprites) AddSprite(entry);
        for (const TestObject& entry : kObjects) AddWeaponObject(entry);
        for (int32_t index : kObjectsWithUnits) BindUnits(Object_FindByIndex(index));
        Object_LinkParents();
        ObjectLists_Build();
        // Longer than any level, for the places past a level's repeat; the
        // height and view stay the shipped city's.
        room.width = 20000;
        Global(global::fase) = "city";
        Global(global::volSonido) = 0.7;
        craft = Spawn(300, 360, object::VoreVevazo);
        Global(global::JugadorId) = craft->id;
        Slot(craft, slot::ParticulasSobre) = kSystemFront;
        Slot(craft, slot::ParticulasBajo) = kSystemBehind;
        for (const CraftParticle& p : kCraftParticles) Slot(craft, p.slot) = p.type;
        Random_SetSeed(1234);
    }
    void TearDown() override {
        // Deactivated instances leave their chain before the instance map deletes them.
        while (CLiveInstance* instance = room.deactivated.first) room.deactivated.Remove(instance);
        ObjectLists_Free();
        ActivationList.Reset();
        GameUnitTest::TearDown();
    }

    // The world's built-ins the weapons reach are the runner's own; drawing,
    // particles and sound are recorded; everything else the game names stays a
    // recording stand-in.
    void UseWorldBuiltins() {
        Code_Function_FreeTable();
        InitMotionFunctions();
        InitMathFunctions();
        Function_Resource_Register();
        Function_Tile_Register();
        Code_Function_Register(frontend::kBlendMode, &frontend::Recorded<frontend::kBlendMode>, -1);
        RegisterStandIns(std::make_index_sequence<kGameFunctionCount>{},
                         std::make_index_sequence<kNamedBuiltins.size()>{});
        ASSERT_TRUE(CompiledGame_BindNames());
    }

    // The shipped sprite at the entry's index, with its masks; the entry's
    // numbers (what the tests rely on) must be the container's. The enemy's
    // stand-in body, past the game's sprites, is made to the entry.
    static void AddSprite(const TestSprite& entry) {
        if (entry.index >= kEnemySprite) {
            auto* sprite = new CSprite();
            sprite->frameCount = entry.frames;
            sprite->width = entry.width;
            sprite->height = entry.height;
            sprite->xorigin = entry.xorigin;
            sprite->yorigin = entry.yorigin;
            sprite->box = entry.box;
            sprite->precise = false;
            Sprite_SetSlot(entry.index, sprite, entry.name);
            return;
        }
        ExpectShippedSprite(entry.index, entry.name, entry.width, entry.height, entry.frames, entry.xorigin,
                            entry.yorigin);
        const CSprite* sprite = UseShippedSprite(entry.index);
        if (sprite == nullptr) return;
        EXPECT_EQ(std::tie(sprite->box.left, sprite->box.top, sprite->box.right, sprite->box.bottom),
                  std::tie(entry.box.left, entry.box.top, entry.box.right, entry.box.bottom))
            << entry.name << " bounding box";
    }

    // The shipped object at the entry's index; the entry must be what the
    // container defines. The stand-ins the fixture makes of its own (a
    // sprite or parent of their own) are checked by name only.
    static void AddWeaponObject(const TestObject& entry) {
        if (IsStandIn(entry.index)) {
            const shipped::ObjectRecord* record = shipped::ShippedGame().Object(entry.index);
            ASSERT_NE(record, nullptr) << entry.name;
            EXPECT_EQ(record->name, entry.name) << "object " << entry.index;
            CObjectType* object = AddObject(entry.index, entry.name);
            object->parent_index = entry.parent;
            object->sprite_index = entry.sprite;
            object->mask_index = entry.mask;
            object->depth = entry.depth;
            return;
        }
        ExpectShippedObject(entry.index, entry.name, entry.parent, entry.sprite, entry.mask, entry.depth);
        AddShippedObject(entry.index);
    }
    // The objects the fixtures replace by stand-ins: the enemy and target of
    // the weapons' tests, the crafts (their sprites are the tests' business)
    // and the mines the trains drop.
    static bool IsStandIn(int32_t index) {
        return index == kEnemy || index == kTarget || index == object::VoreVevazo || index == object::DeduRodi ||
               index == object::Mina1;
    }

    // Every unit "fwl_Object_<name>_<Event>_<n>" of the game becomes the
    // object's handler of that event.
    static void BindUnits(CObjectType* object) {
        ASSERT_NE(object, nullptr);
        const std::string prefix = std::string("fwl_Object_") + object->name + "_";
        int32_t bound = 0;
        for (int32_t id = 0; id < g_GameUnitTableCount; ++id) {
            const ScriptTableEntry& entry = g_GameUnitTable[id];
            const std::string unit = entry.name;
            if (unit.compare(0, prefix.size(), prefix) != 0) continue;
            const std::string rest = unit.substr(prefix.size());
            const size_t cut = rest.rfind('_');
            if (cut == std::string::npos || rest.find('_') != cut) continue;  // another object's longer name
            const std::string word = rest.substr(0, cut);
            const int32_t sub = std::stoi(rest.substr(cut + 1));
            for (const EventWord& event : kEventWords) {
                if (word != event.word) continue;
                auto* handler = new CEvent();
                handler->code = new CCode(-1, 0);
                handler->code->compiledEntry = &entry;
                handler->code->name = entry.name;
                object->SetEvent(event.type, sub, handler);
                ++bound;
            }
        }
        EXPECT_GT(bound, 0) << object->name;
    }

    // The per-event object lists again, after a test bound more handlers.
    static void RebuildEventLists() {
        ObjectLists_Free();
        ObjectLists_Build();
    }

    // A new instance of the object at (x, y) with its Create event run, as
    // instance_create makes it.
    CLiveInstance* Create(int32_t objectIndex, double x, double y) {
        const int32_t id = instance_create_direct(static_cast<float>(x), static_cast<float>(y), objectIndex);
        CLiveInstance* instance = Instance_FindById(id);
        EXPECT_NE(instance, nullptr);
        return instance;
    }

    // One step of the stages the weapons rely on, each followed by the
    // pending changes; marked instances are swept at the end.
    void Step() {
        HandleAlarm();
        UpdateActiveLists();
        HandleStep(kStepNormal);
        UpdateActiveLists();
        HandleInstanceMovement(false);
        UpdateActiveLists();
        HandleCollision();
        UpdateActiveLists();
        HandleStep(kStepEnd);
        UpdateActiveLists();
        Room_SweepMarkedInstances();
    }
    void Steps(int count) {
        for (int i = 0; i < count; ++i) Step();
    }
    // The Draw events of the active instances.
    void Draw() { Stage_RaiseOnListed(ev_draw, kDrawNormal); }

    static bool Alive(int32_t id) {
        const CLiveInstance* instance = Instance_FindById(id);
        return instance != nullptr && instance->marked == 0;
    }
    static bool Deactivated(const CLiveInstance* instance) { return instance->deactivated != 0; }

    // After one step: whether the instance was removed; one still alive is
    // removed now, so the next case starts alone.
    bool RemovedByOneStep(CLiveInstance* instance) {
        const int32_t id = instance->id;
        Step();
        if (!Alive(id)) return true;
        instance_destroy_direct(instance);
        Room_SweepMarkedInstances();
        return false;
    }

    // A wall tile of the caverns' wall layer covering the rectangle.
    void AddWallTile(float x, float y, int32_t width, int32_t height) {
        CRoomTile tile;
        tile.x = x;
        tile.y = y;
        tile.width = width;
        tile.height = height;
        tile.depth = 1000000;
        room.AddTile(tile);
    }

    // The bursts recorded, as {system, x, y, type, count}.
    static std::vector<std::vector<double>> Bursts() {
        std::vector<std::vector<double>> bursts;
        for (const StandInCall& call : CallsOf("part_particles_create")) bursts.push_back(call.numbers);
        return bursts;
    }
    static std::vector<std::vector<double>> BurstsOfType(double type) {
        std::vector<std::vector<double>> found;
        for (const std::vector<double>& burst : Bursts()) {
            if (burst.size() == 5 && burst[3] == type) found.push_back(burst);
        }
        return found;
    }
    static size_t SoundsPlayed(double sound) {
        size_t count = 0;
        for (const StandInCall& call : CallsOf("audio_play_sound")) {
            if (!call.numbers.empty() && call.numbers[0] == sound) ++count;
        }
        return count;
    }

    static double X(const CLiveInstance* i) { return i->x; }
    static double Y(const CLiveInstance* i) { return i->y; }

    CLiveInstance* craft = nullptr;
};

}  // namespace weapons_test
