/*
 * Keeps table records in one fixed array; each record only points at its hook words, so
 * HookCensus_IsSet sees hooks installed after the table was entered.
 */
#include "core/HookCensus.h"

#include <cstdint>
#include <cstring>

namespace {

// Entered at static initialisation, before the memory manager may be asked for
// anything: a fixed table.
constexpr size_t kMostTables = 256;

struct Census {
    HookCensusTable tables[kMostTables];
    size_t count = 0;
};

// Built on first use, so static initialisers in other files can enter tables in any order.
Census& TheCensus() {
    static Census census;
    return census;
}

std::string_view TrimBlanks(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\n')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\n')) text.remove_suffix(1);
    return text;
}

}  // namespace

bool HookCensus_Add(const HookCensusTable& table) {
    Census& census = TheCensus();
    if (census.count == kMostTables) return false;
    census.tables[census.count++] = table;
    return true;
}

size_t HookCensus_TableCount() { return TheCensus().count; }

// The index is used as given and must be below HookCensus_TableCount().
const HookCensusTable& HookCensus_Table(size_t index) { return TheCensus().tables[index]; }

bool HookCensus_IsSet(const HookCensusTable& table, size_t index) {
    if (index >= table.count) return false;
    uintptr_t word = 0;
    // Copied as bytes, since a function pointer may not be read directly as a uintptr_t.
    std::memcpy(&word, static_cast<const unsigned char*>(table.words) + index * sizeof word, sizeof word);
    return word != 0;
}

std::string_view HookCensus_EntryName(const HookCensusTable& table, size_t index) {
    std::string_view names = table.entryNames != nullptr ? table.entryNames : "";
    // With "a, b" and index 1, one pass leaves " b", which is trimmed to "b".
    for (size_t at = 0; at < index; ++at) {
        const size_t comma = names.find(',');
        if (comma == std::string_view::npos) return "";
        names.remove_prefix(comma + 1);
    }
    return TrimBlanks(names.substr(0, names.find(',')));
}
