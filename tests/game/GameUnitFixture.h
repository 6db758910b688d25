// The runner set up as the game's units expect it, without a window: the
// math, text and text-file built-ins, recording stand-ins for every other
// built-in the game calls, a descriptor with the game's own variable and
// function reference tables and its 16 scripts, the global slots, a room of
// the shipped city's size and view 0, and a save area of the test's own.
// Units are called directly on instances the test makes; their sprites and
// objects come from the packed game (ShippedResources.h).
#pragma once

#include "GameUnits.h"
#include "ShippedResources.h"
#include "layer/GameLayer.h"
#include "code/BuiltinFunctions.h"
#include "code/CompiledGameBinding.h"
#include "code/CompiledGameTestSupport.h"
#include "code/MathFunctions.h"
#include "code/Script.h"
#include "code/VariableNames.h"
#include "core/ContainerDisposal.h"
#include "core/GameFiles.h"
#include "core/Timer.h"
#include "core/SaveArea.h"
#include "files/FileFunctions.h"
#include "files/internal/FileSlots.h"
#include "gtest/gtest.h"
#include "resources/Sprite.h"
#include "support/CapturingConsole.h"
#include "support/TempFolder.h"
#include "world/BuiltinVariableServices.h"
#include "world/BuiltinVariables.h"
#include "world/Collision.h"
#include "world/GameQuit.h"
#include "world/LiveInstance.h"
#include "world/ObjectType.h"
#include "world/PendingLists.h"
#include "world/Room.h"
#include "world/VariableAccess.h"

#include <array>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

// One call of a stand-in built-in: its name and its arguments (numbers, and
// texts where a text was passed).
struct StandInCall {
    std::string name;
    std::vector<double> numbers;
    std::vector<std::string> texts;
};

// What the stand-ins saw, and the answers a test gives them (by name; a
// missing answer leaves the real 0).
struct StandInLog {
    using Answer = std::function<void(CTaggedValue& result, const std::vector<double>& numbers)>;
    std::vector<StandInCall> calls;
    std::map<std::string, Answer> answers;

    std::vector<StandInCall> Named(const std::string& name) const {
        std::vector<StandInCall> found;
        for (const StandInCall& call : calls) {
            if (call.name == name) found.push_back(call);
        }
        return found;
    }
    void AnswerReal(const std::string& name, double value) {
        answers[name] = [value](CTaggedValue& result, const std::vector<double>&) { TaggedValue_SetReal(&result, value); };
    }
};
inline StandInLog g_StandIns;

// The game's function references: 139 names, ended by a null entry.
inline constexpr size_t kGameFunctionCount = 139;

// Built-ins the units reach by name, without a reference entry.
inline constexpr std::array<const char*, 6> kNamedBuiltins = {
    "draw_set_colour", "draw_set_alpha", "draw_rectangle", "draw_sprite_ext", "draw_set_font", "draw_self",
};

inline void RecordStandInCall(const char* name, CTaggedValue& result, int32_t argc, CTaggedValue* args) {
    StandInCall call{name, {}, {}};
    for (int32_t i = 0; i < argc; ++i) {
        const fwl::Cell argument(&args[i]);
        call.numbers.push_back(argument.Real());
        call.texts.emplace_back(argument.Text());
    }
    const auto answer = g_StandIns.answers.find(name);
    if (answer != g_StandIns.answers.end()) answer->second(result, call.numbers);
    else TaggedValue_SetReal(&result, 0);
    g_StandIns.calls.push_back(std::move(call));
}

template <size_t N>
void GameFunctionStandIn(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    RecordStandInCall(g_GameFunctionReferences[N]->name, result, argc, args);
}
template <size_t N>
void NamedStandIn(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    RecordStandInCall(kNamedBuiltins[N], result, argc, args);
}

// Registers a stand-in under every name the real families left free.
template <size_t... N, size_t... M>
void RegisterStandIns(std::index_sequence<N...>, std::index_sequence<M...>) {
    (Code_Function_Register(g_GameFunctionReferences[N]->name, &GameFunctionStandIn<N>, -1), ...);
    (Code_Function_Register(kNamedBuiltins[M], &NamedStandIn<M>, -1), ...);
}

class GameUnitTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(shipped::ShippedGame().loaded) << shipped::ShippedGame().problem;
        m_savedRoom = Run_Room;
        m_savedLastInstanceId = g_LastInstanceId;
        g_LastInstanceId = 100000;
        m_savedSlotCount = g_InstanceSlotCount;
        Timer_Init();
        InstanceMap();
        Object_InitMap();
        Code_ShowErrorDialogs = false;
        g_StandIns = StandInLog{};

        Code_Function_FreeTable();
        InitMathFunctions();
        FileSlots_InitText();
        RegisterFileTextFunctions();
        RegisterFileManagementFunctions();
        ASSERT_EQ(g_GameFunctionReferences[kGameFunctionCount], nullptr);
        RegisterStandIns(std::make_index_sequence<kGameFunctionCount>{},
                         std::make_index_sequence<kNamedBuiltins.size()>{});

        g_TestGame = CompiledGameInfo{nullptr, 0, fwl::kGlobalSlotCount, fwl::kInstanceSlotCount,
                                      static_cast<int32_t>(kScriptUnits.size()), g_GameVariableReferences,
                                      g_GameFunctionReferences, kScriptUnits.data()};
        ASSERT_TRUE(CompiledGame_Load(&FillFromTestGame));
        CompiledGame_CreateGlobals();
        m_scripts = std::make_unique<TestScripts>(std::initializer_list<TestScripts::Entry>{
            {"Tween", 0}, {"EnPantalla360", 1}, {"MuereFueraPantallaX", 2}, {"MantenerEnPantalla", 3},
            {"RebotaAltura", 4}, {"DesactivaFueraPantalla", 5}, {"DesfaseY", 6}, {"SfxVolumen", 7},
            {"cambiaMusica", 8}, {"setHQ", 9}, {"PlindoEncrypt_save", 10}, {"PlindoEncrypt_load", 11},
            {"joyset", 12}, {"IniciaActor", 13}, {"UpdateActor", 14}, {"DrawActor", 15}});
        ASSERT_TRUE(m_scripts->loaded);
        Variable_BuiltIn_RegisterAll();
        ASSERT_TRUE(CompiledGame_BindNames());
        ASSERT_TRUE(Script_Prepare());

        // The first level's size and view, as the container has them.
        const shipped::RoomRecord* city = shipped::ShippedGame().Room("city");
        ASSERT_NE(city, nullptr);
        ASSERT_TRUE(city->viewsEnabled);
        ASSERT_TRUE(city->views[0].visible);
        room.viewsEnabled = 1;
        room.width = city->width;
        room.height = city->height;
        CRoomView& view = room.views[0];
        view.visible = 1;
        view.wview = city->views[0].wview;
        view.hview = city->views[0].hview;
        view.wport = city->views[0].wport;
        view.hport = city->views[0].hport;
        Run_Room = &room;

        SaveArea_UseFolder(saves.Path());
        Variable_BuiltIn_InitWorkingDirectory(games.PathOf("data.win").c_str());
        GameFiles_SetFolders(games.Path().c_str(), games.Path().c_str());
    }

    void TearDown() override {
        while (CLiveInstance* instance = room.active.first) {
            room.active.Remove(instance);
            InstanceMap_Delete(instance->id, ContainerDisposal::DeleteObject);
        }
        InstanceMap_Clear(ContainerDisposal::DeleteObject);
        DepthChangeList.Reset();
        ObjectChangeList.Reset();
        Object_FreeAll();
        Sprite_FreeAll();
        m_scripts.reset();
        CompiledGame_Free();
        CompiledGame_FreeGlobals();
        Code_Function_FreeTable();
        Variable_Shutdown();
        Code_Variable_ResetForTests();
        Variable_BuiltIn_FreeWorkingDirectory();
        SaveArea_Reset();
        GameFiles_Reset();
        Code_Error_ResetState();
        New_Room = kNewRoomNone;
        Game_ClearQuitRequest();
        g_StandIns = StandInLog{};
        g_TestGame = CompiledGameInfo{};
        g_InstanceSlotCount = m_savedSlotCount;
        Run_Room = m_savedRoom;
        g_LastInstanceId = m_savedLastInstanceId;
    }

    // A new instance in the room, with the game's 288 cells.
    CLiveInstance* Spawn(float x = 0, float y = 0, int32_t objectIndex = 0) {
        const int32_t id = ++g_LastInstanceId;  // the runner's own ids, shared with instance_create
        auto* instance = new CLiveInstance(x, y, id, objectIndex, false);
        room.active.Insert(instance);
        InstanceMap_Insert(id, instance);
        return instance;
    }

    // An object definition under its index (no events).
    static CObjectType* AddObject(int32_t index, const char* name) {
        auto* object = new CObjectType(index);
        object->SetName(name);
        EXPECT_TRUE(Object_Insert(object));
        return object;
    }
    // An object without events under its game index, named as the packed game
    // names it (a slip of the index fails here).
    static CObjectType* AddGameObject(int32_t index, const char* name) {
        const shipped::ObjectRecord* record = shipped::ShippedGame().Object(index);
        EXPECT_NE(record, nullptr) << "the packed game has no object " << index << " (" << name << ")";
        if (record != nullptr) { EXPECT_EQ(record->name, name) << "object " << index; }
        return AddObject(index, name);
    }
    // The live instances of an object.
    std::vector<CLiveInstance*> InstancesOf(int32_t objectIndex) const {
        std::vector<CLiveInstance*> found;
        for (CLiveInstance* i = room.active.first; i != nullptr; i = i->chain_next) {
            if (i->object_index == objectIndex && !i->marked) found.push_back(i);
        }
        return found;
    }

    // The shipped sprite at its index, with its size, origin, frames, box and
    // masks; null (and a failure) when the container has none there.
    static CSprite* UseShippedSprite(int32_t index) {
        const shipped::SpriteRecord* record = shipped::ShippedGame().Sprite(index);
        if (record == nullptr) {
            ADD_FAILURE() << "the packed game has no sprite " << index;
            return nullptr;
        }
        CSprite* sprite = shipped::CopyOf(*record);
        Sprite_SetSlot(index, sprite, record->name.c_str());
        return sprite;
    }
    // The same by name; -1 (and a failure) for a name the container lacks.
    static int32_t UseShippedSprite(const char* name) {
        const shipped::Game& game = shipped::ShippedGame();
        for (size_t i = 0; i < game.sprites.size(); ++i) {
            if (game.sprites[i].present && game.sprites[i].name == name) {
                UseShippedSprite(static_cast<int32_t>(i));
                return static_cast<int32_t>(i);
            }
        }
        ADD_FAILURE() << "the packed game has no sprite " << name;
        return -1;
    }
    // Fails unless the shipped sprite has the numbers a test relies on.
    static void ExpectShippedSprite(int32_t index, const char* name, int32_t width, int32_t height, int32_t frames,
                                    int32_t ox, int32_t oy) {
        const shipped::SpriteRecord* record = shipped::ShippedGame().Sprite(index);
        ASSERT_NE(record, nullptr) << "the packed game has no sprite " << index << " (" << (name ? name : "") << ")";
        if (name != nullptr) { EXPECT_EQ(record->name, name) << "sprite " << index; }
        EXPECT_EQ(record->width, width) << record->name << " width";
        EXPECT_EQ(record->height, height) << record->name << " height";
        EXPECT_EQ(record->frameCount, frames) << record->name << " frames";
        EXPECT_EQ(record->xorigin, ox) << record->name << " x origin";
        EXPECT_EQ(record->yorigin, oy) << record->name << " y origin";
    }
    // An instance at (x, y) with the shipped sprite of that name (and no object of its own).
    CLiveInstance* SpawnWithShippedSprite(float x, float y, const char* name) {
        const int32_t index = UseShippedSprite(name);
        CLiveInstance* instance = Spawn(x, y);
        instance->SetSpriteIndex(index);
        return instance;
    }

    // An instance of the object with the object's shipped sprite, which must be
    // width x height with its origin at (ox, oy).
    CLiveInstance* SpawnSized(float x, float y, int32_t objectIndex, int32_t width, int32_t height, int32_t ox,
                              int32_t oy) {
        const shipped::ObjectRecord* object = shipped::ShippedGame().Object(objectIndex);
        const shipped::SpriteRecord* sprite = object != nullptr ? shipped::ShippedGame().Sprite(object->sprite) : nullptr;
        EXPECT_NE(sprite, nullptr) << "object " << objectIndex << " has a sprite in the packed game";
        if (sprite != nullptr) {
            ExpectShippedSprite(object->sprite, nullptr, width, height, sprite->frameCount, ox, oy);
            UseShippedSprite(object->sprite);
        }
        CLiveInstance* sized = Spawn(x, y, objectIndex);
        if (sprite != nullptr) sized->SetSpriteIndex(object->sprite);
        return sized;
    }
    // The shipped object at its index, as the container defines it: name,
    // parent, sprite, mask, depth and flags (no events; a test binds them).
    static CObjectType* AddShippedObject(int32_t index) {
        const shipped::ObjectRecord* record = shipped::ShippedGame().Object(index);
        if (record == nullptr) {
            ADD_FAILURE() << "the packed game has no object " << index;
            return AddObject(index, "missing");
        }
        CObjectType* object = AddObject(index, record->name.c_str());
        object->parent_index = record->parent;
        object->sprite_index = record->sprite;
        object->mask_index = record->mask;
        object->depth = record->depth;
        object->flags = record->flags;
        return object;
    }
    // Fails unless the shipped object has the name, parent, sprite, mask and depth a test relies on.
    static void ExpectShippedObject(int32_t index, const char* name, int32_t parent, int32_t sprite, int32_t mask,
                                    int32_t depth) {
        const shipped::ObjectRecord* record = shipped::ShippedGame().Object(index);
        ASSERT_NE(record, nullptr) << "the packed game has no object " << index << " (" << name << ")";
        EXPECT_EQ(record->name, name) << "object " << index;
        EXPECT_EQ(record->parent, parent) << name << " parent";
        EXPECT_EQ(record->sprite, sprite) << name << " sprite";
        EXPECT_EQ(record->mask, mask) << name << " mask";
        EXPECT_EQ(record->depth, depth) << name << " depth";
    }

    // An instance with a made-up sprite of width x height, its origin at (ox,
    // oy), in a slot past the game's: for the scripts that take any shape.
    CLiveInstance* SpawnWithSprite(float x, float y, int32_t width, int32_t height, int32_t ox = 0, int32_t oy = 0) {
        auto* sprite = new CSprite();
        sprite->frameCount = 1;
        sprite->width = width;
        sprite->height = height;
        sprite->xorigin = ox;
        sprite->yorigin = oy;
        sprite->box = {0, 0, width - 1, height - 1};
        const int32_t index = static_cast<int32_t>(shipped::ShippedGame().sprites.size()) + 1000 + m_nextSprite++;
        Sprite_SetSlot(index, sprite, ("made" + std::to_string(index)).c_str());
        CLiveInstance* instance = Spawn(x, y);
        instance->SetSpriteIndex(index);
        return instance;
    }

    static fwl::Cell Global(int32_t slot) { return fwl::Global(slot); }
    static fwl::Cell Slot(CLiveInstance* instance, int32_t slot) { return fwl::Unit(instance, instance)[slot]; }

    // Runs a script unit on the instance and answers its result.
    template <class... Args>
    fwl::Value RunScript(ScriptFn script, CLiveInstance* self, const Args&... args) {
        return fwl::Unit(self, self).Run(script, args...);
    }

    CRoom room;
    TempFolder saves{"game-saves"};
    TempFolder games{"game-folder"};
    ErrorCapture errors;
    CapturingConsole normal{g_NormalConsole};

private:
    static inline const std::array<ScriptTableEntry, 16> kScriptUnits = {{
        {"fwl_Script_Tween", {.script = fwl_Script_Tween}},
        {"fwl_Script_EnPantalla360", {.script = fwl_Script_EnPantalla360}},
        {"fwl_Script_MuereFueraPantallaX", {.script = fwl_Script_MuereFueraPantallaX}},
        {"fwl_Script_MantenerEnPantalla", {.script = fwl_Script_MantenerEnPantalla}},
        {"fwl_Script_RebotaAltura", {.script = fwl_Script_RebotaAltura}},
        {"fwl_Script_DesactivaFueraPantalla", {.script = fwl_Script_DesactivaFueraPantalla}},
        {"fwl_Script_DesfaseY", {.script = fwl_Script_DesfaseY}},
        {"fwl_Script_SfxVolumen", {.script = fwl_Script_SfxVolumen}},
        {"fwl_Script_cambiaMusica", {.script = fwl_Script_cambiaMusica}},
        {"fwl_Script_setHQ", {.script = fwl_Script_setHQ}},
        {"fwl_Script_PlindoEncrypt_save", {.script = fwl_Script_PlindoEncrypt_save}},
        {"fwl_Script_PlindoEncrypt_load", {.script = fwl_Script_PlindoEncrypt_load}},
        {"fwl_Script_joyset", {.script = fwl_Script_joyset}},
        {"fwl_Script_IniciaActor", {.script = fwl_Script_IniciaActor}},
        {"fwl_Script_UpdateActor", {.script = fwl_Script_UpdateActor}},
        {"fwl_Script_DrawActor", {.script = fwl_Script_DrawActor}},
    }};

    std::unique_ptr<TestScripts> m_scripts;
    CRoom* m_savedRoom = nullptr;
    int32_t m_savedSlotCount = 0;
    int32_t m_savedLastInstanceId = 0;
    int32_t m_nextSprite = 0;
};
