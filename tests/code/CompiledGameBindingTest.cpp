// The compiled game's descriptor on the runner's side: allocation and fill, the
// global slot array, and the binding of variable and function names.
#include "code/BuiltinFunctions.h"
#include "code/BuiltinVariableTable.h"
#include "code/CompiledGameBinding.h"
#include "code/VariableNames.h"
#include "code/CompiledGameTestSupport.h"
#include "core/MemoryManager.h"
#include "core/TaggedValue.h"
#include "gtest/gtest.h"
#include "world/LiveInstance.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

// The body can stay empty because the tests check the index that registration gives this routine
// and never call it.
void Routine(CTaggedValue&, CLiveInstance*, CLiveInstance*, int32_t, CTaggedValue*) {}
bool GetNothing(CLiveInstance*, int32_t, CTaggedValue*) { return true; }

// Gives the unit table an address of the right signature; handing back the result pointer is all
// the body has to do.
CTaggedValue* ScriptUnit(CLiveInstance*, CLiveInstance*, CTaggedValue* result, int, CTaggedValue**) {
    return result;
}

// The variable tables are process-wide: what other tests registered is put back.
class SavedVariableTables {
public:
    // Rows and names are saved before the clear. The names go into strings of their own, so
    // putting them back does not depend on what the rows' name pointers refer to once the tables
    // are emptied.
    SavedVariableTables() {
        for (int32_t i = 0; i < Variable_BuiltInCount(); ++i) m_builtIns.push_back(*Variable_BuiltInRow(i));
        for (const CBuiltinVariable& row : m_builtIns) m_builtInNames.emplace_back(row.name);
        for (int32_t i = 0; i < Code_Variable_Count(); ++i)
            m_userNames.emplace_back(Code_Variable_GetName(kFirstUserVariableId + i));
        Clear();
    }
    // Clears first, so the test's own registrations are gone, and then adds everything in the
    // saved order. The order matters because ids are handed out in order of registration: a name
    // put back in another place would get another id.
    ~SavedVariableTables() {
        Clear();
        for (size_t i = 0; i < m_builtIns.size(); ++i)
            Variable_RegisterBuiltIn(m_builtInNames[i].c_str(), m_builtIns[i].getter, m_builtIns[i].setter);
        for (const std::string& name : m_userNames) Code_Variable_Add(name.c_str());
    }
    // A copy would clear and refill the shared tables a second time when it is destroyed.
    SavedVariableTables(const SavedVariableTables&) = delete;
    SavedVariableTables& operator=(const SavedVariableTables&) = delete;

private:
    static void Clear() {
        Variable_BuiltInClear();
        Code_Variable_ResetForTests();
    }
    std::vector<CBuiltinVariable> m_builtIns;
    std::vector<std::string> m_builtInNames;
    std::vector<std::string> m_userNames;
};

class CompiledGameBindingTest : public ::testing::Test {
protected:
    // Runs after the members are constructed, so the variable tables are already empty here.
    // Freeing the function table makes the first routine a test registers get index 0, and freeing
    // the game and the globals makes both start out as null. The slot count is saved because
    // loading a game overwrites it.
    void SetUp() override {
        m_savedSlotCount = g_InstanceSlotCount;
        Code_Function_FreeTable();
        CompiledGame_Free();
        CompiledGame_FreeGlobals();
    }
    void TearDown() override {
        Code_Function_FreeTable();
        CompiledGame_Free();
        CompiledGame_FreeGlobals();
        g_InstanceSlotCount = m_savedSlotCount;
    }

    // Declared before the saved tables, so it is constructed first and destroyed last: the tables
    // are put back while exits and console output are still being captured.
    ErrorCapture errors;
    SavedVariableTables savedTables;

private:
    int32_t m_savedSlotCount = 0;
};

// What the fill routine found in the record it was handed.
bool g_FillSawZeroedRecord = false;
// Kept so that a test can compare the address the fill routine wrote to with the one
// CompiledGame_Get answers.
const CompiledGameInfo* g_FillRecord = nullptr;

// The record stores only this address and a size, so the array has to outlive any loaded game;
// static storage sees to that.
const uint8_t kContainer[8] = {'F', 'O', 'R', 'M', 0, 0, 0, 0};

// The comparison has to come before the writes, since it checks the record as the loader handed it
// over. The slot and unit counts are all different (77, 288 and 378), so a value that lands in the
// wrong field is noticed.
void FillCheckingTheRecord(CompiledGameInfo* out) {
    const CompiledGameInfo zero{};
    g_FillSawZeroedRecord = std::memcmp(out, &zero, sizeof zero) == 0;
    g_FillRecord = out;
    out->container = kContainer;
    out->containerSize = sizeof kContainer;
    out->globalSlotCount = 77;
    out->instanceSlotCount = 288;
    out->unitCount = 378;
}

TEST_F(CompiledGameBindingTest, LoadHandsTheFillAZeroFilledManagedRecord) {
    EXPECT_EQ(CompiledGame_Get(), nullptr);
    // The baseline for the check at the end: a load adds managed memory, and the free has to bring
    // the count back to exactly this number.
    const int64_t blocksBefore = MemoryManager_LiveBlocks();
    g_FillSawZeroedRecord = false;
    ASSERT_TRUE(CompiledGame_Load(&FillCheckingTheRecord));
    const CompiledGameInfo* game = CompiledGame_Get();
    ASSERT_NE(game, nullptr);
    EXPECT_TRUE(g_FillSawZeroedRecord);
    EXPECT_EQ(game, g_FillRecord);
    EXPECT_TRUE(MemoryManager_IsManaged(game));
    EXPECT_EQ(MemoryManager_BlockSize(game), sizeof(CompiledGameInfo));
    EXPECT_EQ(game->container, kContainer);
    EXPECT_EQ(game->globalSlotCount, 77);
    EXPECT_EQ(game->unitCount, 378);
    // Loading also publishes the record's instance slot count in the global, which is why the
    // fixture has to restore it.
    EXPECT_EQ(g_InstanceSlotCount, 288);

    CompiledGame_Free();
    EXPECT_EQ(CompiledGame_Get(), nullptr);
    EXPECT_EQ(MemoryManager_LiveBlocks(), blocksBefore);
}

TEST_F(CompiledGameBindingTest, LoadWithoutAFillRoutineIsRefused) {
    EXPECT_FALSE(CompiledGame_Load(nullptr));
    EXPECT_EQ(CompiledGame_Get(), nullptr);
}

TEST_F(CompiledGameBindingTest, ASecondLoadReplacesTheFirstRecord) {
    const int64_t blocksBefore = MemoryManager_LiveBlocks();
    ASSERT_TRUE(CompiledGame_Load(&FillCheckingTheRecord));
    ASSERT_TRUE(CompiledGame_Load(&FillCheckingTheRecord));
    // Each fill overwrites the flag, so this speaks of the second load: its record was zero-filled
    // too and did not start out with the first one's values.
    EXPECT_TRUE(g_FillSawZeroedRecord);
    // Two loads but only one more live block, so the second load must have freed the first record.
    EXPECT_EQ(MemoryManager_LiveBlocks(), blocksBefore + 1);
}

TEST_F(CompiledGameBindingTest, VariableReferencesBindToBuiltInOrUserIds) {
    // The ids follow registration: y is 0, x is 1 and score is 2. Since y is registered but not
    // referenced, x must bind to 1 although it stands first in the reference list, which tells the
    // table row apart from the list position.
    Variable_RegisterBuiltIn("y", &GetNothing, nullptr);
    Variable_RegisterBuiltIn("x", &GetNothing, nullptr);
    Variable_RegisterBuiltIn("score", &GetNothing, nullptr);
    VarRefEntry x{"x", 0}, jugador{"JugadorId", 0}, score{"score", 0}, desfase{"desfaseY", 0}, alarm{"alarm", 0};
    // The null pointer ends the list; the descriptor is given no count for it.
    VarRefEntry* references[] = {&x, &jugador, &score, &desfase, &alarm, nullptr};
    CompiledGameInfo info{};
    info.variableReferences = references;
    LoadedTestGame game(info);

    ASSERT_TRUE(CompiledGame_BindNames());
    EXPECT_EQ(x.id, 1);
    EXPECT_EQ(score.id, 2);
    // User ids are handed out in the order of the reference list, and built-in names use none up.
    // With score skipped, JugadorId, desfaseY and alarm get the first user id plus 0, 1 and 2.
    EXPECT_EQ(jugador.id, kFirstUserVariableId);
    EXPECT_EQ(desfase.id, kFirstUserVariableId + 1);
    // Not registered as built in here, so it is one of the game's own names.
    EXPECT_EQ(alarm.id, kFirstUserVariableId + 2);
    EXPECT_STREQ(Code_Variable_GetName(desfase.id), "desfaseY");
}

TEST_F(CompiledGameBindingTest, FunctionReferencesBindByName) {
    Code_Function_Register("sin", &Routine, 1);
    Code_Function_Register("power", &Routine, 2);
    // The unit's name carries a prefix, while the reference and the script list both say plain
    // "Tween".
    const ScriptTableEntry units[] = {{"fwl_Script_Tween", {.script = &ScriptUnit}}};
    FuncRefEntry power{"power", 0}, sin{"sin", 0}, tween{"Tween", 0};
    // The list has power before sin, the reverse of their registration, so the expected 1 and 0
    // can only come from matching names.
    FuncRefEntry* references[] = {&power, &sin, &tween, nullptr};
    CompiledGameInfo info{};
    info.functionReferences = references;
    info.unitTable = units;
    info.unitCount = 1;
    LoadedTestGame game(info);
    TestScripts scripts({{"Tween", 0}});
    ASSERT_TRUE(scripts.loaded);

    EXPECT_TRUE(CompiledGame_BindNames());
    EXPECT_EQ(power.index, 1);
    EXPECT_EQ(sin.index, 0);
    // Scripts are numbered from kScriptIdBase, apart from the built-in routines that start at 0.
    // Tween is the first script in the list, so its id is the base itself.
    EXPECT_EQ(tween.index, kScriptIdBase);
    EXPECT_TRUE(errors.Quiet()) << errors.Text();
}

TEST_F(CompiledGameBindingTest, AnUnresolvedFunctionNameIsRefusedByName) {
    Code_Function_Register("sin", &Routine, 1);
    Code_Function_Register("power", &Routine, 2);
    FuncRefEntry sin{"sin", 0}, missing{"dedov_missing_function", 0}, power{"power", 0};
    // The missing name stands between two good ones, so the test can tell whether binding goes on
    // after a failure.
    FuncRefEntry* references[] = {&sin, &missing, &power, nullptr};
    CompiledGameInfo info{};
    info.functionReferences = references;
    LoadedTestGame game(info);

    EXPECT_FALSE(CompiledGame_BindNames());
    EXPECT_EQ(errors.Occurrences("\"dedov_missing_function\""), 1) << errors.Text();
    // The failed entry is overwritten with kNoCallableId. Its initial 0 would not do, since 0 is
    // the valid index of sin.
    EXPECT_EQ(missing.index, kNoCallableId);
    EXPECT_EQ(sin.index, 0);
    // Power comes after the missing name and is bound all the same: one failure makes the result
    // false but does not end the pass.
    EXPECT_EQ(power.index, 1);
}

TEST_F(CompiledGameBindingTest, BindingWithoutTablesOrWithoutAGameSucceeds) {
    // No game is loaded at this point; the second call below has a game whose reference lists are
    // null. Neither case counts as a failure.
    EXPECT_TRUE(CompiledGame_BindNames());
    LoadedTestGame game(CompiledGameInfo{});
    EXPECT_TRUE(CompiledGame_BindNames());
}

TEST_F(CompiledGameBindingTest, GlobalsAreCreatedZeroFilledOnceAndKeptAcrossLoads) {
    const int64_t blocksBefore = MemoryManager_LiveBlocks();
    CompiledGameInfo info{};
    info.globalSlotCount = 3;
    CTaggedValue* slots = nullptr;
    {
        LoadedTestGame game(info);
        CompiledGame_CreateGlobals();
        // The address is kept beyond this scope, at whose end the game is freed, to show that the
        // globals do not belong to the game record.
        slots = g_GlobalSlots;
        ASSERT_NE(slots, nullptr);
        EXPECT_TRUE(MemoryManager_IsManaged(slots));
        EXPECT_EQ(MemoryManager_BlockSize(slots), 3 * sizeof(CTaggedValue));
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(slots[i].Kind(), KIND_REAL);
            EXPECT_EQ(slots[i].real, 0.0);
        }
        // The text is a managed block of its own, so the block count at the end also shows that
        // freeing the globals releases what the slots hold.
        TaggedValue_SetString(&g_GlobalSlots[2], "kept");
    }
    info.globalSlotCount = 5;
    {
        LoadedTestGame game(info);
        CompiledGame_CreateGlobals();
        // This game asks for 5 slots, but the array made for the first game's 3 is still there, so
        // creating the globals leaves it alone: the address is the same and slot 2 keeps its text.
        EXPECT_EQ(g_GlobalSlots, slots);
        ASSERT_EQ(g_GlobalSlots[2].Kind(), KIND_STRING);
        EXPECT_STREQ(g_GlobalSlots[2].str, "kept");
    }
    CompiledGame_FreeGlobals();
    EXPECT_EQ(g_GlobalSlots, nullptr);
    EXPECT_EQ(MemoryManager_LiveBlocks(), blocksBefore);
}

TEST_F(CompiledGameBindingTest, NoGlobalsWithoutSlotsOrWithoutAGame) {
    // First there is no game at all, then one whose global slot count is 0. Both leave the pointer
    // null rather than pointing at an empty block.
    CompiledGame_CreateGlobals();
    EXPECT_EQ(g_GlobalSlots, nullptr);
    LoadedTestGame game(CompiledGameInfo{});
    CompiledGame_CreateGlobals();
    EXPECT_EQ(g_GlobalSlots, nullptr);
}

}  // namespace
