// The census of hooks: every table of routines that a higher area installs into
// a lower one is entered here by the lower area, with the names of its entries,
// so that a check of the running program can name each entry still empty. A
// table is a record of function pointers only (or one pointer); its entries
// are read as pointer words in declaration order.
#pragma once

#include <cstddef>
#include <string_view>

struct HookCensusTable {
    const char* name;         // "<area>.<table>"
    const void* words;        // the table's pointer words
    size_t count;             // how many
    const char* entryNames;   // comma-separated, in declaration order
};

// Enters a table (at static initialisation); answers true so it can seed a constant.
bool HookCensus_Add(const HookCensusTable& table);

// The tables entered, in the order they were entered.
size_t HookCensus_TableCount();
const HookCensusTable& HookCensus_Table(size_t index);

// Whether entry `index` of the table is set.
bool HookCensus_IsSet(const HookCensusTable& table, size_t index);
// The name of entry `index` ("" past the end).
std::string_view HookCensus_EntryName(const HookCensusTable& table, size_t index);

// Names in a comma-separated list.
constexpr size_t HookCensus_CountNames(std::string_view names) {
    size_t count = names.empty() ? 0 : 1;
    for (char c : names) count += c == ',' ? 1 : 0;
    return count;
}

// Enters `variable` (a table of function pointers, or one pointer) under `table`
// with its entries' names; the names must cover every pointer of the table.
#define HOOK_CENSUS_TABLE(variable, table, ...)                                                          \
    static_assert(sizeof(variable) == HookCensus_CountNames(#__VA_ARGS__) * sizeof(void (*)()),          \
                  "every entry of the hook table is named");                                             \
    [[maybe_unused]] const bool variable##_InCensus =                                                    \
        HookCensus_Add(HookCensusTable{table, &variable, sizeof(variable) / sizeof(void (*)()), #__VA_ARGS__})
