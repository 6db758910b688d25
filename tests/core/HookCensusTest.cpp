// The census of hooks: a table entered with its entry names reports each entry
// set or empty by name, as the boot check reads it.
#include <gtest/gtest.h>

#include "core/HookCensus.h"

#include <string>
#include <vector>

namespace {

// The three signatures differ on purpose: the census has to tell set from empty without knowing an
// entry's type.
struct ThreeHooks {
    void (*first)();
    int (*second)(int);
    const char* (*third)();
};

ThreeHooks g_threeHooks{};
void (*g_oneHook)() = nullptr;

// The line break before the last name is part of the test, since the names must come out without
// the surrounding blanks.
HOOK_CENSUS_TABLE(g_threeHooks, "test.ThreeHooks", first, second,
                  third);
HOOK_CENSUS_TABLE(g_oneHook, "test.OneHook", hook);

void Nothing() {}
int Same(int value) { return value; }

// Compares names by content and returns null when there is no match, so callers assert on the
// result before using it.
const HookCensusTable* FindTable(const char* name) {
    for (size_t i = 0; i < HookCensus_TableCount(); ++i) {
        if (std::string(HookCensus_Table(i).name) == name) return &HookCensus_Table(i);
    }
    return nullptr;
}

// Lists the names of the unset entries in table order.
std::vector<std::string> EmptyEntries(const HookCensusTable& table) {
    std::vector<std::string> empty;
    for (size_t i = 0; i < table.count; ++i) {
        if (!HookCensus_IsSet(table, i)) empty.emplace_back(HookCensus_EntryName(table, i));
    }
    return empty;
}

TEST(HookCensus, ATableIsEnteredWithItsEntriesNamedInOrder) {
    const HookCensusTable* table = FindTable("test.ThreeHooks");
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->count, 3u);
    EXPECT_EQ(HookCensus_EntryName(*table, 0), "first");
    EXPECT_EQ(HookCensus_EntryName(*table, 1), "second");
    EXPECT_EQ(HookCensus_EntryName(*table, 2), "third") << "blanks and line breaks around a name are dropped";
    // Index 3 is one past the last entry and gives an empty name.
    EXPECT_EQ(HookCensus_EntryName(*table, 3), "");
}

TEST(HookCensus, EachEntryReadsSetOnlyOnceInstalled) {
    const HookCensusTable* table = FindTable("test.ThreeHooks");
    ASSERT_NE(table, nullptr);
    // The hooks are global, so the test clears them at both ends. The table is looked up once, yet
    // later assignments show through it, because the census reads the live pointers.
    g_threeHooks = ThreeHooks{};
    EXPECT_EQ(EmptyEntries(*table), (std::vector<std::string>{"first", "second", "third"}));
    g_threeHooks.second = &Same;
    EXPECT_EQ(EmptyEntries(*table), (std::vector<std::string>{"first", "third"}));
    g_threeHooks = ThreeHooks{&Nothing, &Same, [] { return ""; }};
    EXPECT_TRUE(EmptyEntries(*table).empty());
    EXPECT_FALSE(HookCensus_IsSet(*table, 3)) << "past the end is never set";
    g_threeHooks = ThreeHooks{};
}

// A bare function pointer is entered like a struct with a single member, so index 0 reads the
// pointer itself.
TEST(HookCensus, OnePointerIsATableOfOneEntry) {
    const HookCensusTable* table = FindTable("test.OneHook");
    ASSERT_NE(table, nullptr);
    EXPECT_FALSE(HookCensus_IsSet(*table, 0));
    g_oneHook = &Nothing;
    EXPECT_TRUE(HookCensus_IsSet(*table, 0));
    g_oneHook = nullptr;
}

// Checked during compilation, so the counting has to work in constant expressions. An empty list
// counts as no names, while "a, b,c" has two commas and three names.
static_assert(HookCensus_CountNames("") == 0);
static_assert(HookCensus_CountNames("a") == 1);
static_assert(HookCensus_CountNames("a, b,c") == 3);

}  // namespace
