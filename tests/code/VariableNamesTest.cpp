/*
 * Checks the two name tables behind variable ids. A built-in's id is its row number, counted from
 * 0 in order of registration, while user names get ids from 100000 up in order of adding.
 * Code_Variable_GetId and Code_Variable_GetName work across both tables, so several tests fill
 * both and check which one answers. Both tables are global, so the fixture empties them before and
 * after each test and compares the count of live memory blocks to catch names that were not freed.
 */
#include "code/VariableNames.h"

#include "code/BuiltinVariableTable.h"
#include "core/MemoryManager.h"
#include "core/ValueTestSupport.h"
#include "gtest/gtest.h"

#include <string>

namespace {

// These two are never called here. They only give rows a routine whose address can be compared.
bool GetNothing(CLiveInstance*, int32_t, CTaggedValue*) { return true; }
bool SetNothing(CLiveInstance*, int32_t, const CTaggedValue*) { return true; }

class VariableNamesTest : public ::testing::Test {
protected:
    void SetUp() override {
        Variable_BuiltInClear();
        Code_Variable_ResetForTests();
        // Counted after both tables are emptied, so names left by an earlier test do not raise the
        // baseline.
        m_liveBlocksAtStart = MemoryManager_LiveBlocks();
    }
    void TearDown() override {
        Variable_BuiltInClear();
        Code_Variable_ResetForTests();
        EXPECT_EQ(MemoryManager_LiveBlocks(), m_liveBlocksAtStart) << "names leaked";
    }

private:
    int64_t m_liveBlocksAtStart = 0;
};

TEST_F(VariableNamesTest, UserIdsCountFrom100000InOrderOfAdding) {
    EXPECT_EQ(Code_Variable_Find("first"), -1);
    EXPECT_EQ(Code_Variable_Add("first"), 100000);
    EXPECT_EQ(Code_Variable_Add("second"), 100001);
    EXPECT_EQ(Code_Variable_Add("first"), 100000);
    EXPECT_EQ(Code_Variable_Count(), 2);
    EXPECT_EQ(Code_Variable_Find("second"), 100001);
    EXPECT_EQ(Code_Variable_Find("Second"), -1);  // byte-wise
    EXPECT_STREQ(Code_Variable_GetName(100000), "first");
    EXPECT_STREQ(Code_Variable_GetName(100001), "second");
}

TEST_F(VariableNamesTest, NamesAreCopiedAndKeepTheirIdsAsTheTableGrows) {
    char name[16] = "var";
    EXPECT_EQ(Code_Variable_Add(name), 100000);
    name[0] = 'x';
    EXPECT_STREQ(Code_Variable_GetName(100000), "var");
    // Adds 299 more names, so "v1" gets 100001 and "v299" gets 100299. The ids must stay put
    // however often the storage is enlarged.
    for (int32_t i = 1; i < 300; ++i) EXPECT_EQ(Code_Variable_Add(("v" + std::to_string(i)).c_str()), 100000 + i);
    EXPECT_EQ(Code_Variable_Find("var"), 100000);
    EXPECT_EQ(Code_Variable_Find("v299"), 100299);
    EXPECT_STREQ(Code_Variable_GetName(100150), "v150");
}

TEST_F(VariableNamesTest, BuiltInNamesGiveBuiltInIds) {
    Variable_RegisterBuiltIn("argument", GetNothing, SetNothing);
    Variable_RegisterBuiltIn("x", GetNothing, SetNothing);
    // "x" was registered second, so its row number and id are 1.
    EXPECT_EQ(Code_Variable_GetId("x"), 1);
    EXPECT_EQ(Code_Variable_Count(), 0);  // never entered into the user table
    // "y" is no built-in, so the first call enters it as a user name and the second call finds
    // that same entry.
    EXPECT_EQ(Code_Variable_GetId("y"), 100000);
    EXPECT_EQ(Code_Variable_GetId("y"), 100000);
    EXPECT_STREQ(Code_Variable_GetName(1), "x");
}

TEST_F(VariableNamesTest, UnknownIdsHaveStandInNames) {
    Variable_RegisterBuiltIn("x", GetNothing, nullptr);
    Code_Variable_Add("score");
    struct Case {
        int32_t id;
        // The id alone picks the table: everything below 100000, negative ids included, is looked
        // up as a built-in, and the rest as a user name. With one row in each table, 1 and 100001
        // are the first ids past the end.
        const char* name;
    } cases[] = {{0, "x"},
                 {1, "<unknown built-in variable>"},
                 {99999, "<unknown built-in variable>"},
                 {-1, "<unknown built-in variable>"},
                 {100000, "score"},
                 {100001, "<unknown variable>"},
                 {INT32_MAX, "<unknown variable>"}};
    for (const Case& c : cases) EXPECT_STREQ(Code_Variable_GetName(c.id), c.name) << c.id;
}

TEST_F(VariableNamesTest, NullNamesAreRefused) {
    EXPECT_EQ(Code_Variable_Find(nullptr), -1);
    EXPECT_EQ(Code_Variable_Add(nullptr), -1);
    EXPECT_EQ(Code_Variable_Count(), 0);
}

TEST_F(VariableNamesTest, BuiltInRowsHoldCopiesAndTheirRoutines) {
    char name[8] = "speed";
    Variable_RegisterBuiltIn(name, GetNothing, SetNothing);
    Variable_RegisterBuiltIn("id", GetNothing, nullptr);
    // A repeated name still takes a row of its own, as does a null name, which is why the count
    // below is 4.
    Variable_RegisterBuiltIn("speed", nullptr, nullptr);
    Variable_RegisterBuiltIn(nullptr, GetNothing, nullptr);
    name[0] = 'x';
    ASSERT_EQ(Variable_BuiltInCount(), 4);
    EXPECT_EQ(Variable_BuiltInFind("speed"), 0);  // the first of that name
    EXPECT_EQ(Variable_BuiltInFind("ID"), -1);
    EXPECT_EQ(Variable_BuiltInFind(nullptr), -1);
    const CBuiltinVariable* speed = Variable_BuiltInRow(0);
    const CBuiltinVariable* id = Variable_BuiltInRow(1);
    ASSERT_NE(speed, nullptr);
    ASSERT_NE(id, nullptr);
    EXPECT_STREQ(speed->name, "speed");
    EXPECT_EQ(speed->getter, &GetNothing);
    EXPECT_EQ(speed->setter, &SetNothing);
    // canSet follows from the setter: 1 when one was given, 0 when it was null.
    EXPECT_EQ(speed->canSet, 1);
    EXPECT_EQ(id->setter, nullptr);
    EXPECT_EQ(id->canSet, 0);
    EXPECT_STREQ(Variable_BuiltInName(3), "<unknown built-in variable>");  // registered without a name
    EXPECT_EQ(Variable_BuiltInRow(4), nullptr);
    EXPECT_EQ(Variable_BuiltInRow(-1), nullptr);
}

TEST_F(VariableNamesTest, TheBuiltInTableRefusesRowsBeyond500) {
    for (int32_t i = 0; i < kMaxBuiltinVariables; ++i)
        Variable_RegisterBuiltIn(("b" + std::to_string(i)).c_str(), GetNothing, nullptr);
    {
        CapturingConsole errors(g_ErrorConsole);
        Variable_RegisterBuiltIn("one too many", GetNothing, nullptr);
        EXPECT_EQ(errors.text, "INTERNAL ERROR: Adding too many variables\n");
    }
    EXPECT_EQ(Variable_BuiltInCount(), kMaxBuiltinVariables);
    EXPECT_EQ(Variable_BuiltInFind("one too many"), -1);
    // Row i holds the name "b" followed by i, so the refused name has not displaced the rows
    // already there.
    EXPECT_EQ(Variable_BuiltInFind("b499"), 499);
    Variable_BuiltInClear();
    EXPECT_EQ(Variable_BuiltInCount(), 0);
    EXPECT_EQ(Variable_BuiltInFind("b0"), -1);
}

}  // namespace
