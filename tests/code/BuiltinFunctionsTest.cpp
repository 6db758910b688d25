// The built-in function table: registration and growth, lookup precedence over
// scripts and script_execute, argument counts by callable id, argument checks.
#include "code/BuiltinFunctions.h"
#include "code/CompiledGameTestSupport.h"
#include "core/TaggedValue.h"
#include "gtest/gtest.h"

#include <string>

namespace {

// No test here calls these routines. They are told apart by address, so comparing a row's routine
// pointer shows which registration or replacement it holds.
void RoutineA(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t, CTaggedValue*) { result.real = 1; }
void RoutineB(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t, CTaggedValue*) { result.real = 2; }

class BuiltinFunctionsTest : public ::testing::Test {
protected:
    // The table is shared by the whole process. Row numbers and counts below assume it starts
    // empty, so that the first name registered gets row 0; emptying it again afterwards keeps
    // these rows away from other tests.
    void SetUp() override { Code_Function_FreeTable(); }
    void TearDown() override { Code_Function_FreeTable(); }

    static int32_t Lookup(const char* name) {
        // Starts at a value other than kNoCallableId, so a lookup that returns false but forgets
        // to write the id fails the comparison below instead of passing by luck.
        int32_t id = 12345;
        const bool found = Code_Function_Lookup(name, &id);
        EXPECT_EQ(found, id != kNoCallableId) << name;
        return id;
    }
};

TEST_F(BuiltinFunctionsTest, RegistrationAppendsRowsInOrder) {
    Code_Function_Register("sin", &RoutineA, 1);
    Code_Function_Register("draw_text", &RoutineB, 3);
    ASSERT_EQ(Code_Function_Count(), 2);
    const CBuiltinFunction* row = Code_Function_Row(1);
    ASSERT_NE(row, nullptr);
    EXPECT_STREQ(row->name, "draw_text");
    EXPECT_EQ(row->routine, &RoutineB);
    EXPECT_EQ(row->argCount, 3);
    // A row that has only been registered starts at -1 here, not at 0.
    EXPECT_EQ(row->callCount, -1);
    // With two rows the valid indices are 0 and 1, so the first index past the end and a negative
    // one both give null.
    EXPECT_EQ(Code_Function_Row(2), nullptr);
    EXPECT_EQ(Code_Function_Row(-1), nullptr);
}

TEST_F(BuiltinFunctionsTest, ASecondRegistrationOfANameKeepsTheFirstRowAndReplaceChangesIt) {
    // Takes row 0, so that ds_grid_get sits in row 1 and a change made to the wrong row would
    // show.
    Code_Function_Register("other", &RoutineA, 0);
    Code_Function_Register("ds_grid_get", &RoutineA, 3);
    Code_Function_Register("ds_grid_get", &RoutineB, 2);
    EXPECT_EQ(Lookup("ds_grid_get"), 1);
    ASSERT_EQ(Code_Function_Count(), 2) << "the second registration adds no row";
    EXPECT_EQ(Code_Function_Row(1)->routine, &RoutineA);
    EXPECT_EQ(Code_Function_Row(1)->argCount, 3);

    // Replacing works by name and in place: row 1 gets the new routine while its neighbour, row 0,
    // keeps RoutineA.
    Code_Function_Replace("ds_grid_get", &RoutineB);
    EXPECT_EQ(Code_Function_Row(1)->routine, &RoutineB);
    EXPECT_EQ(Code_Function_Row(0)->routine, &RoutineA);
    Code_Function_Replace("no_such_function", &RoutineB);  // nothing happens
    EXPECT_EQ(Code_Function_Count(), 2);
}

TEST_F(BuiltinFunctionsTest, The501stRegistrationGrowsTheTableKeepingIndices) {
    // Fills the first 500 places exactly. Each name is a temporary string that is gone after its
    // statement, so the checks below hold only if a row keeps its own copy of the characters.
    for (int i = 0; i < 500; ++i) Code_Function_Register(("fn_" + std::to_string(i)).c_str(), &RoutineA, i % 4);
    EXPECT_EQ(Code_Function_Capacity(), 500);
    // One row more than fits: the capacity goes from 500 to 1000, while the count rises by just
    // one.
    Code_Function_Register("fn_500", &RoutineB, 2);
    EXPECT_EQ(Code_Function_Capacity(), 1000);
    EXPECT_EQ(Code_Function_Count(), 501);
    // Samples the first rows, a middle one, the last row of the old capacity (499) and the first
    // row after the growth (500).
    for (int i : {0, 1, 250, 499, 500}) {
        const std::string name = "fn_" + std::to_string(i);
        EXPECT_STREQ(Code_Function_Row(i)->name, name.c_str());
        EXPECT_EQ(Lookup(name.c_str()), i);
    }
    EXPECT_EQ(Code_Function_Row(500)->routine, &RoutineB);
}

TEST_F(BuiltinFunctionsTest, LookupOfUnknownNullOrEmptyNamesFails) {
    // With one row present, the failures below come from comparing names and not from an empty
    // table.
    Code_Function_Register("sin", &RoutineA, 1);
    EXPECT_EQ(Lookup("cos"), kNoCallableId);
    EXPECT_EQ(Lookup(""), kNoCallableId);
    EXPECT_EQ(Lookup(nullptr), kNoCallableId);
    EXPECT_EQ(Lookup("SIN"), kNoCallableId);  // names compare byte for byte
}

TEST_F(BuiltinFunctionsTest, AScriptShadowsABuiltInOfTheSameName) {
    Code_Function_Register("sin", &RoutineA, 1);
    // Tween has index 1 among the built-ins and among the scripts alike, so only the added
    // kScriptIdBase shows that the script was chosen.
    Code_Function_Register("Tween", &RoutineA, 2);
    TestScripts scripts({{"Other", 0}, {"Tween", 1}});
    ASSERT_TRUE(scripts.loaded);
    EXPECT_EQ(Lookup("Tween"), kScriptIdBase + 1);
    EXPECT_EQ(Lookup("Other"), kScriptIdBase + 0);
    EXPECT_EQ(Lookup("sin"), 0);
}

TEST_F(BuiltinFunctionsTest, ScriptExecuteIsSpecialOnlyWithoutCompiledCode) {
    Code_Function_Register("sin", &RoutineA, 1);
    // This takes row 1, yet without a compiled game the lookup answers kScriptExecuteId and
    // ignores the row.
    Code_Function_Register("script_execute", &RoutineA, -1);
    ASSERT_EQ(CompiledGame_Get(), nullptr);
    EXPECT_EQ(Lookup("script_execute"), kScriptExecuteId);
    {
        // The game lives only inside these braces. While it is loaded, script_execute is an
        // ordinary name found in row 1; after the brace the special id applies again.
        LoadedTestGame game(CompiledGameInfo{});
        ASSERT_TRUE(game.loaded);
        EXPECT_EQ(Lookup("script_execute"), 1);
    }
    Code_Function_FreeTable();
    EXPECT_EQ(Lookup("script_execute"), kScriptExecuteId);  // no row needed
}

TEST_F(BuiltinFunctionsTest, ArgCountByCallableId) {
    Code_Function_Register("sin", &RoutineA, 1);
    Code_Function_Register("choose", &RoutineA, -1);
    // A result of -1 means a known callable without a fixed count, while kUnknownCallableArgCount
    // means the id names nothing. Script ids give -1 even though this test loads no scripts.
    struct Case {
        int32_t id;
        int32_t expected;
    };
    const Case cases[] = {
        {0, 1},
        {1, -1},
        {2, kUnknownCallableArgCount},
        {-5, kUnknownCallableArgCount},
        {-1, kUnknownCallableArgCount},
        {kScriptIdBase, -1},
        {kScriptIdBase + 7, -1},
        {kScriptExecuteId, -1},
        {kExtensionIdBase, kUnknownCallableArgCount},  // no extension functions are loaded
    };
    for (const Case& c : cases) EXPECT_EQ(Code_Function_ArgCount(c.id), c.expected) << c.id;
}

TEST_F(BuiltinFunctionsTest, FreeTableEmptiesIt) {
    Code_Function_Register("sin", &RoutineA, 1);
    Code_Function_FreeTable();
    EXPECT_EQ(Code_Function_Count(), 0);
    // The storage is given up too, not just the count reset, so the next registration starts from
    // a capacity of 0.
    EXPECT_EQ(Code_Function_Capacity(), 0);
    EXPECT_EQ(Code_Function_Row(0), nullptr);
    EXPECT_EQ(Lookup("sin"), kNoCallableId);
}

TEST_F(BuiltinFunctionsTest, ALongNameIsFoundByTheNameItsRowKeeps) {
    const std::string full(kBuiltinNameSize + 10, 'x');
    // A row keeps one character less than kBuiltinNameSize, which leaves room for the terminating
    // zero.
    const std::string kept(kBuiltinNameSize - 1, 'x');
    Code_Function_Register("sin", &RoutineA, 1);
    Code_Function_Register(full.c_str(), &RoutineB, 0);
    EXPECT_EQ(Lookup(kept.c_str()), 1);
    // The name asked for is not shortened before comparing, so the full name does not match the
    // shortened one in the row.
    EXPECT_EQ(Lookup(full.c_str()), kNoCallableId);
    Code_Function_Register(kept.c_str(), &RoutineA, 2);
    EXPECT_EQ(Code_Function_Count(), 2) << "the kept name is already taken";
}

TEST_F(BuiltinFunctionsTest, AfterFreeingNamesTakeTheirNewRows) {
    Code_Function_Register("sin", &RoutineA, 1);
    Code_Function_Register("cos", &RoutineA, 1);
    Code_Function_FreeTable();
    // cos had row 1 before the table was freed and now gets row 0. A lookup that remembered ids
    // across the freeing would still answer 1.
    Code_Function_Register("cos", &RoutineB, 1);
    EXPECT_EQ(Lookup("cos"), 0);
    EXPECT_EQ(Lookup("sin"), kNoCallableId);
    Code_Function_Register("sin", &RoutineB, 1);
    EXPECT_EQ(Lookup("sin"), 1);
    EXPECT_EQ(Code_Function_Row(1)->routine, &RoutineB);
}

class FunctionCheckArgsTest : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, so the captured errors start empty and the
    // occurrence counts below belong to one test.
    ErrorCapture errors;
    CTaggedValue args[2] = {TaggedValue_Real(1), TaggedValue_Real(2)};
};

TEST_F(FunctionCheckArgsTest, MatchingArgumentsPassSilently) {
    EXPECT_TRUE(Function_CheckArgs(2, args, 2, KIND_REAL, KIND_REAL));
    // With no arguments expected, no kinds follow the count and a null argument array is accepted.
    EXPECT_TRUE(Function_CheckArgs(0, nullptr, 0));
    EXPECT_TRUE(errors.Quiet()) << errors.Text();
}

TEST_F(FunctionCheckArgsTest, AStringWhereARealIsExpectedIsReportedOnce) {
    CTaggedValue mixed[2] = {TaggedValue_Real(1), {}};
    // The test owns this string: the check only reads the arguments, so the value is released at
    // the end.
    TaggedValue_SetString(&mixed[1], "two");
    EXPECT_FALSE(Function_CheckArgs(2, mixed, 2, KIND_REAL, KIND_REAL));
    EXPECT_EQ(errors.Occurrences("Illegal argument type"), 1) << errors.Text();
    EXPECT_TRUE(errors.exitStatuses.empty());  // not fatal
    TaggedValue_Release(&mixed[1]);
}

TEST_F(FunctionCheckArgsTest, TheWholeKindWordIsCompared) {
    // Sets one extra high bit beside KIND_REAL. A comparison that masked the kind first would let
    // this argument pass.
    args[1].kind = KIND_REAL | 0x01000000u;
    EXPECT_FALSE(Function_CheckArgs(2, args, 2, KIND_REAL, KIND_REAL));
    EXPECT_EQ(errors.Occurrences("Illegal argument type"), 1) << errors.Text();
}

TEST_F(FunctionCheckArgsTest, AWrongCountIsReportedBeforeAnyKind) {
    // Both the count (1 instead of 2) and the first kind are wrong here, but only the count is
    // reported.
    EXPECT_FALSE(Function_CheckArgs(1, args, 2, KIND_STRING, KIND_REAL));
    EXPECT_EQ(errors.Occurrences("Illegal argument count"), 1) << errors.Text();
    EXPECT_EQ(errors.Occurrences("Illegal argument type"), 0);
}

}  // namespace
