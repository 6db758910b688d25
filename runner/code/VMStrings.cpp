/*
 * Gives container texts and texts compiled at run time one shared index space: an index below the
 * container's count goes through its reference table, a higher one picks an owned copy. Interning
 * looks the text up in a map whose keys are views of those copies. The container table has to be
 * set before anything is interned, because setting it drops the compiled strings and moves the
 * base of their indices. The watch texts are a separate, borrowed array.
 */
#include "code/VMStrings.h"

#include "code/GameCode.h"
#include "core/MemoryManager.h"
#include "core/TaggedValue.h"

#include <cstring>
#include <string_view>
#include <vector>
#include <unordered_map>

namespace {

constexpr uint32_t kLengthWordBytes = 4;

struct StringTable {
    uint32_t containerCount = 0;
    const uint8_t* containerReferences = nullptr;
    std::vector<char*> compiled;  // owned copies, never moved
    // The keys point into the copies in `compiled`. Growing that vector moves its pointers but not
    // the characters, so the views hold until a copy is freed.
    std::unordered_map<std::string_view, int32_t> indexOf;
};

// Lives as long as the process (compiled units keep indices into it).
StringTable& g_table = *new StringTable();

struct WatchTable {
    const char* const* texts = nullptr;
    int32_t count = 0;
};

WatchTable g_watchTable;

// Builds the number from single bytes, low byte first, so neither the table's alignment nor the
// host's byte order matters.
uint32_t Reference(const uint8_t* references, uint32_t index) {
    const uint8_t* at = references + size_t{index} * 4;
    return uint32_t{at[0]} | uint32_t{at[1]} << 8 | uint32_t{at[2]} << 16 | uint32_t{at[3]} << 24;
}

}  // namespace

void VMStrings_SetContainerTable(uint32_t count, const uint8_t* references) {
    // Compiled strings are interned after the container's entries: a new table
    // starts them afresh.
    VMStrings_Reset();
    g_table.containerCount = references != nullptr ? count : 0;
    g_table.containerReferences = references;
}

int32_t VMStrings_Intern(const char* text) {
    const std::string_view key = text != nullptr ? text : "";
    auto found = g_table.indexOf.find(key);
    if (found != g_table.indexOf.end()) return found->second;
    // With 10 container entries and 2 compiled strings the next text gets index 12. The map knows
    // compiled texts only, so a text the container also holds still gets an index of its own.
    const int32_t index = static_cast<int32_t>(g_table.containerCount + g_table.compiled.size());
    char* copy = VM_CopyString(text != nullptr ? text : "");
    g_table.compiled.push_back(copy);
    g_table.indexOf.emplace(std::string_view(copy), index);
    return index;
}

const char* VMStrings_Get(int32_t index) {
    if (index < 0) return nullptr;
    const uint32_t at = static_cast<uint32_t>(index);
    if (at < g_table.containerCount) {
        const uint32_t offset = Reference(g_table.containerReferences, at);
        if (offset == 0) return nullptr;
        return GameCode_TextAt(offset + kLengthWordBytes);
    }
    const size_t compiledAt = at - g_table.containerCount;
    return compiledAt < g_table.compiled.size() ? g_table.compiled[compiledAt] : nullptr;
}

int32_t VMStrings_Count() { return static_cast<int32_t>(g_table.containerCount + g_table.compiled.size()); }

void VMStrings_Reset() {
    for (char* text : g_table.compiled) MemoryManager_FreeBlock(text);
    // Swapping with an empty temporary also gives back the capacity, which clear() would keep.
    std::vector<char*>().swap(g_table.compiled);
    std::unordered_map<std::string_view, int32_t>().swap(g_table.indexOf);
    g_table.containerCount = 0;
    g_table.containerReferences = nullptr;
}

void VMStrings_SetWatchTable(const char* const* texts, int32_t count) {
    // A null array or a count below 1 ends as null and 0, so the range check in VMStrings_GetWatch
    // alone keeps a missing table from being read.
    g_watchTable.texts = count > 0 ? texts : nullptr;
    g_watchTable.count = texts != nullptr && count > 0 ? count : 0;
}

const char* VMStrings_GetWatch(int32_t index) {
    if (index < 0 || index >= g_watchTable.count) return nullptr;
    return g_watchTable.texts[index];
}

int32_t VMStrings_WatchCount() { return g_watchTable.count; }
