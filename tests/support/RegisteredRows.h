// Checks of what a family registers in the built-in function table.
#pragma once

#include "code/BuiltinFunctions.h"

#include "gtest/gtest.h"

#include <cstdint>
#include <span>

// A row a family registers: its name and the argument count it is registered with.
struct RegisteredRow {
    const char* name;
    int32_t argCount;
};

// Expects the table to hold exactly these rows in this order, each with its
// name, argument count and a routine, and found again by its name.
inline void ExpectRegisteredRows(std::span<const RegisteredRow> rows) {
    ASSERT_EQ(Code_Function_Count(), static_cast<int32_t>(rows.size()));
    for (int32_t i = 0; i < static_cast<int32_t>(rows.size()); ++i) {
        const RegisteredRow& expected = rows[static_cast<size_t>(i)];
        const CBuiltinFunction* row = Code_Function_Row(i);
        ASSERT_NE(row, nullptr) << "row " << i;
        EXPECT_STREQ(row->name, expected.name) << "row " << i;
        EXPECT_EQ(row->argCount, expected.argCount) << expected.name;
        EXPECT_NE(row->routine, nullptr) << expected.name;
        int32_t id = kNoCallableId;
        EXPECT_TRUE(Code_Function_Lookup(expected.name, &id)) << expected.name;
        EXPECT_EQ(id, i) << expected.name << " is found at another row";
    }
}
