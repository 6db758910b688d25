// A small compiled game (fixture/FixtureGame.h) loaded, bound and run through
// the entry points the runner uses for the real one: the descriptor, the global
// and instance slots, name binding, scripts from the container's SCPT chunk,
// object events and room creation code by code id, and the calls compiled code
// makes back into the runner.
#include "code/BuiltinFunctions.h"
#include "code/BuiltinVariableTable.h"
#include "code/Code.h"
#include "code/CodeRun.h"
#include "code/GameCode.h"
#include "code/Script.h"
#include "code/ScriptArguments.h"
#include "code/VariableNames.h"
#include "code/CompiledGameTestSupport.h"
#include "core/ContainerDisposal.h"
#include "core/MemoryManager.h"
#include "fixture/FixtureGame.h"
#include "gtest/gtest.h"
#include "world/InstanceLifecycle.h"
#include "world/BuiltinVariables.h"
#include "world/EventCode.h"
#include "world/GameQuit.h"
#include "world/ObjectType.h"
#include "world/PendingLists.h"
#include "world/Room.h"

#include <cmath>
#include <cstdio>
#include <span>

namespace {

using namespace fixture_game;

// The built-ins the fixture names, written the way the runner's own are.
void F_Sin(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    TaggedValue_SetReal(&result, argc > 0 && args[0].Kind() == KIND_REAL ? std::sin(args[0].real) : 0.0);
}

void F_Max(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    double largest = 0.0;
    for (int32_t i = 0; i < argc; ++i) {
        if (args[i].Kind() == KIND_REAL && (i == 0 || args[i].real > largest)) largest = args[i].real;
    }
    TaggedValue_SetReal(&result, largest);
}

// Whole numbers without decimals, others with two.
void F_String(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    if (argc < 1) return TaggedValue_SetString(&result, "");
    if (args[0].Kind() == KIND_STRING) return TaggedValue_SetString(&result, args[0].str);
    const double value = args[0].Kind() == KIND_REAL ? args[0].real : 0.0;
    char text[64];
    std::snprintf(text, sizeof text, value == std::floor(value) ? "%.0f" : "%.2f", value);
    TaggedValue_SetString(&result, text);
}

// The body of a chunk of a FORM container, or an empty span when it has none.
std::span<const uint8_t> ChunkBody(std::span<const uint8_t> container, uint32_t tag) {
    auto word = [&container](size_t at) {
        uint32_t value = 0;
        for (int i = 3; i >= 0; --i) value = value << 8 | container[at + static_cast<size_t>(i)];
        return value;
    };
    for (size_t at = 8; at + 8 <= container.size(); at += 8 + size_t{word(at + 4)}) {
        const size_t length = word(at + 4);
        if (at + 8 + length > container.size()) break;
        if (word(at) == tag) return container.subspan(at + 8, length);
    }
    return {};
}

// The value of one cell of an array value.
CTaggedValue CellOf(CTaggedValue* arrayValue, int32_t index) {
    CTaggedValue cell = TaggedValue_Undefined();
    EXPECT_TRUE(TaggedValue_ReadIndexed(&cell, arrayValue, index)) << index;
    return cell;
}

class CompiledFixtureTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_savedRoom = Run_Room;
        // The process-wide tables start empty so that the ids and the blocks
        // counted are this test's own.
        ShutDownGame();
        InstanceMap();  // the id map's buckets live as long as the process
        Code_ShowErrorDialogs = false;
        Run_Room = &room;
        m_blocksAtStart = MemoryManager_LiveBlocks();
        Object_InitMap();
    }
    void TearDown() override {
        ShutDownGame();
        Run_Room = m_savedRoom;
    }

    // What the runner's loader does with a compiled game, in its order: the
    // built-in functions of the header step, the descriptor, the container, the
    // global slots, the chunks (scripts), then the built-in variables and the
    // names, and last the scripts bound to their units.
    bool LoadGame(FillCompiledGameInfoFn fill) {
        Code_Function_Register("sin", &F_Sin, 1);
        Code_Function_Register("max", &F_Max, -1);
        Code_Function_Register("string", &F_String, 1);
        if (!CompiledGame_Load(fill)) return false;
        const CompiledGameInfo* game = CompiledGame_Get();
        GameCode_SetContainer(game->container, game->containerSize);
        CompiledGame_CreateGlobals();
        if (game->container != nullptr) {
            const std::span<const uint8_t> container(game->container, game->containerSize);
            EXPECT_TRUE(Script_Load(ChunkBody(container, kTagScpt), container));
        }
        Variable_BuiltIn_RegisterAll();
        const bool bound = CompiledGame_BindNames();
        EXPECT_TRUE(Script_Prepare());
        return bound;
    }

    static CObjectType* AddObject(int32_t index, const char* name, int32_t parentIndex = -1) {
        auto* object = new CObjectType(index);
        object->SetName(name);
        object->parent_index = parentIndex;
        EXPECT_TRUE(Object_Insert(object));
        return object;
    }

    // The event's code comes from its action list in the container, as the
    // object loader hands it over.
    static void GiveEvent(CObjectType* object, int32_t type, int32_t sub, const ActionList& actions) {
        auto* event = new CEvent();
        EXPECT_TRUE(event->Load(reinterpret_cast<const uint8_t*>(&actions)));
        object->SetEvent(type, sub, event);
    }

    CLiveInstance* AddInstance(int32_t id, int32_t objectIndex, float x, float y) {
        auto* instance = new CLiveInstance(x, y, id, objectIndex, true);
        room.active.Insert(instance);
        InstanceMap_Insert(id, instance);
        return instance;
    }

    // Everything a run leaves in the process, released in dependency order.
    void ShutDownGame() {
        while (CLiveInstance* instance = room.active.first) {
            room.active.Remove(instance);
            InstanceMap_Delete(instance->id, ContainerDisposal::DeleteObject);
        }
        InstanceMap_Clear(ContainerDisposal::DeleteObject);
        DepthChangeList.Reset();
        ObjectChangeList.Reset();
        Object_FreeAll();
        Code_FreeTable();
        Script_FreeAll();
        CompiledGame_Free();
        CompiledGame_FreeGlobals();
        GameCode_SetContainer(nullptr, 0);
        Code_Function_FreeTable();
        Variable_Shutdown();
        Code_Variable_ResetForTests();
        for (int32_t i = 0; i < kScriptArgumentSlots; ++i) TaggedValue_SetReal(&g_ScriptArguments[i], 0.0);
        ScriptArguments_SetCount(0);
        Code_Error_ResetState();
        New_Room = kNewRoomNone;
        Game_ClearQuitRequest();
        g_InstanceSlotCount = 0;
    }

    ErrorCapture errors;
    CRoom room;
    int64_t m_blocksAtStart = 0;

private:
    CRoom* m_savedRoom = nullptr;
};

TEST_F(CompiledFixtureTest, TheCompiledGameRunsThroughTheRunnersEntryPoints) {
    ASSERT_TRUE(LoadGame(&FillCompiledGameInfo));

    // Built-in variables bind to their rows, the game's own to user ids;
    // function references to the rows of the routines registered under them.
    for (VarRefEntry* entry : {&vr_x, &vr_y, &vr_alarm, &vr_depth, &vr_id}) {
        EXPECT_GE(entry->id, 0) << entry->name;
        EXPECT_LT(entry->id, kFirstListVariableId) << entry->name;
        EXPECT_STREQ(Code_Variable_GetName(entry->id), entry->name);
    }
    for (VarRefEntry* entry : {&vr_vida, &vr_nombre, &vr_contador}) {
        EXPECT_GE(entry->id, kFirstUserVariableId) << entry->name;
        EXPECT_STREQ(Code_Variable_GetName(entry->id), entry->name);
    }
    ASSERT_NE(Code_Function_Row(fr_max.index), nullptr);
    ASSERT_NE(Code_Function_Row(fr_string.index), nullptr);
    EXPECT_EQ(Code_Function_Row(fr_max.index)->routine, &F_Max);
    EXPECT_EQ(Code_Function_Row(fr_string.index)->routine, &F_String);
    ASSERT_NE(g_GlobalSlots, nullptr);
    EXPECT_EQ(g_InstanceSlotCount, kInstanceSlotCount);
    ASSERT_EQ(Script_Count(), kScriptCount);
    EXPECT_STREQ(Script_GetName(kScriptDescribe), "Describe");
    EXPECT_EQ(Script_GetByIndex(kScriptDescribe)->compiled, &ScriptTable[kCodeDescribe]);

    CObjectType* jugador = AddObject(kObjJugador, "oJugador");
    CObjectType* enemigo = AddObject(kObjEnemigo, "oEnemigo");
    AddObject(kObjJefe, "oJefe", kObjEnemigo);
    Object_LinkParents();
    GiveEvent(jugador, ev_step, 0, kContainer.jugadorStep);
    GiveEvent(enemigo, ev_create, 0, kContainer.enemigoCreate);

    CLiveInstance* player = AddInstance(100001, kObjJugador, 10, 50);
    CLiveInstance* first = AddInstance(100002, kObjEnemigo, 0, 0);
    CLiveInstance* boss = AddInstance(100003, kObjJefe, 0, 0);
    CLiveInstance* third = AddInstance(100004, kObjEnemigo, 0, 0);
    CLiveInstance* gone = AddInstance(100005, kObjEnemigo, 0, 0);
    ASSERT_NE(player->slots, nullptr);
    EXPECT_EQ(player->variables, nullptr);

    // The room's creation code runs with a temporary instance as self and other.
    {
        CLiveInstance temporary(0, 0, 0, -1, false);
        CTaggedValue scratch = TaggedValue_Undefined();
        const int32_t roomCode = Code_AddUnit(kCodeRoomArenaCreate, 0);
        ASSERT_NE(Code_GetByIndex(roomCode), nullptr);
        EXPECT_STREQ(Code_GetByIndex(roomCode)->name, "fwl_Room_arena_Create");
        EXPECT_TRUE(Code_Run(&temporary, &temporary, Code_GetByIndex(roomCode), &scratch));
        TaggedValue_Release(&scratch);
    }
    EXPECT_EQ(g_GlobalSlots[kGlobalFase].real, 1.0);

    // Every enemy runs its object's Create; oJefe inherits it from oEnemigo.
    for (CLiveInstance* enemy : {first, boss, third, gone}) {
        CEvent* create = enemy->object->FindEvent(ev_create, 0);
        ASSERT_NE(create, nullptr) << enemy->id;
        EXPECT_TRUE(create->Execute(enemy, enemy));
        EXPECT_EQ(enemy->slots[kSlotVida].real, 30.0);
        ASSERT_EQ(enemy->slots[kSlotNombre].Kind(), KIND_STRING);
        EXPECT_STREQ(enemy->slots[kSlotNombre].str, "enemigo");
    }
    Instance_Mark(gone);

    // The step runs as if inside an outer script run, whose argument slots
    // must come through untouched.
    TaggedValue_SetString(&g_ScriptArguments[0], "outer");
    TaggedValue_SetReal(&g_ScriptArguments[1], 7.0);
    ScriptArguments_SetCount(2);
    const char* outerText = g_ScriptArguments[0].str;

    CEvent* step = jugador->GetEvent(ev_step, 0);
    ASSERT_NE(step, nullptr);
    EXPECT_STREQ(step->code->name, "fwl_Object_oJugador_Step_0");
    EXPECT_TRUE(step->Execute(player, player));

    // Built-in variables, written by bound id.
    EXPECT_EQ(player->x, 14.0f);
    EXPECT_EQ(player->y, 100.0f);
    EXPECT_EQ(player->GetAlarm(2), 30);
    EXPECT_EQ(player->depth, -100.0f);
    ASSERT_EQ(DepthChangeList.Count(), 1);
    EXPECT_EQ(DepthChangeList.Get(0), player);
    CTaggedValue alarm = TaggedValue_Undefined();
    EXPECT_TRUE(Variable_GetOnInstance(player, vr_alarm.id, 2, &alarm));
    EXPECT_EQ(alarm.real, 30.0);

    // The game's own variables, in slots.
    EXPECT_EQ(player->slots[kSlotContador].real, 1.0);
    ASSERT_EQ(player->slots[kSlotNombre].Kind(), KIND_STRING);
    EXPECT_STREQ(player->slots[kSlotNombre].str, "1");
    EXPECT_EQ(player->slots[kSlotResultado].real, 20.0);  // Clamp(20, 15, 25), called directly
    ASSERT_EQ(player->slots[kSlotTexto].Kind(), KIND_STRING);
    EXPECT_STREQ(player->slots[kSlotTexto].str, "1 paso");  // Describe, called by index

    // The with-statement visited the enemies and the boss, last first, skipped
    // the marked one, and gave back self (ultimoId) and other.
    EXPECT_EQ(g_GlobalSlots[kGlobalVisitCount].real, 3.0);
    const double expectedVisits[] = {100004, 100003, 100002};
    for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(CellOf(&g_GlobalSlots[kGlobalVisitas], i).real, expectedVisits[i]) << i;
    for (CLiveInstance* enemy : {first, boss, third}) EXPECT_EQ(enemy->slots[kSlotVida].real, 20.0) << enemy->id;
    EXPECT_EQ(gone->slots[kSlotVida].real, 30.0);
    EXPECT_EQ(player->slots[kSlotGolpes].real, 3.0);
    EXPECT_EQ(player->slots[kSlotUltimoId].real, 100001.0);
    EXPECT_EQ(g_GlobalSlots[kGlobalFase].real, 2.0);

    EXPECT_EQ(g_ScriptArguments[0].str, outerText);
    EXPECT_STREQ(g_ScriptArguments[0].str, "outer");
    EXPECT_EQ(g_ScriptArguments[1].real, 7.0);
    EXPECT_EQ(ScriptArguments_Count(), 2);

    // The runner's own script call fills the argument slots with copies and
    // puts the outer run's slots back; Describe's change of argument0 stays
    // inside the run.
    CTaggedValue runArguments[2] = {TaggedValue_Real(5), TaggedValue_Undefined()};
    TaggedValue_SetString(&runArguments[1], " vidas");
    const CArrayRow row{2, runArguments};
    CTaggedValue described = TaggedValue_Undefined();
    EXPECT_TRUE(Script_RunWithArgs(kScriptDescribe, player, player, 2, &described, &row));
    ASSERT_EQ(described.Kind(), KIND_STRING);
    EXPECT_STREQ(described.str, "5 vidas");
    EXPECT_EQ(runArguments[0].Kind(), KIND_REAL);
    EXPECT_EQ(runArguments[0].real, 5.0);
    EXPECT_EQ(g_ScriptArguments[0].str, outerText);
    EXPECT_EQ(g_ScriptArguments[1].real, 7.0);
    EXPECT_EQ(ScriptArguments_Count(), 2);
    TaggedValue_Release(&described);
    TaggedValue_Release(&runArguments[1]);

    EXPECT_TRUE(errors.Quiet()) << errors.Text();
    ShutDownGame();
    EXPECT_EQ(MemoryManager_LiveBlocks(), m_blocksAtStart);
}

TEST_F(CompiledFixtureTest, AnUnknownFunctionIsRefusedAtBindingAndItsCallIsFatal) {
    EXPECT_FALSE(LoadGame(&FillCompiledGameInfoWithMissing));
    EXPECT_EQ(errors.Occurrences("Compiled code calls the unknown function \"instance_teleport\""), 1)
        << errors.Text();
    EXPECT_EQ(fr_instance_teleport.index, kNoCallableId);
    // The other references are bound all the same.
    ASSERT_NE(Code_Function_Row(fr_max.index), nullptr);
    EXPECT_EQ(Code_Function_Row(fr_max.index)->routine, &F_Max);
    EXPECT_TRUE(ErrorCapture::exitStatuses.empty());

    AddObject(kObjJugador, "oJugador");
    CLiveInstance* player = AddInstance(100001, kObjJugador, 3, 4);
    {
        CCode create(kCodeJugadorCreateWithMissing, 0);
        EXPECT_STREQ(create.name, "fwl_Object_oJugador_Create_0");
        CTaggedValue scratch = TaggedValue_Undefined();
        Code_Run(player, player, &create, &scratch);
        TaggedValue_Release(&scratch);
    }
    ASSERT_EQ(ErrorCapture::exitStatuses.size(), 1u);
    EXPECT_NE(ErrorCapture::exitStatuses[0], 0);
    EXPECT_EQ(errors.Occurrences("call of an unknown built-in function (index -1)"), 1) << errors.Text();
}

}  // namespace
