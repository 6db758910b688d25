/*
 * Carries out the less frequent work of a variable list, whose insertion and bucket lookup are
 * inline in the header. Cleared entries go to a free list shared by all lists, and new ones are
 * taken from there first. A list past kIndexedFrom entries also keeps an open-addressing table,
 * which then answers its lookups; the buckets stay filled because they set the visiting order.
 * Clearing entries or moving them to another list renews the stamp, which tells caches to drop the
 * entries they hold.
 */
#include "code/VariableList.h"

#include "code/BuiltinVariableTable.h"
#include "code/VariableNames.h"
#include "code/VariableOptions.h"
#include "core/Console.h"
#include "core/MemoryManager.h"

#include <cstring>

CVariableEntry* g_VariableFreeEntries = nullptr;
uint64_t g_VariableListStamps = 0;
int32_t g_VariableFreeEntryCount = 0;

namespace {

// Multiplying by an odd number spreads neighbouring ids and never maps two ids
// to one slot of a power-of-two table start.
uint32_t IndexSlotOf(int32_t id, uint32_t mask) { return (static_cast<uint32_t>(id) * 0x9E3779B1u) & mask; }

}  // namespace

CVariableEntry* CVariableList_AllocateEntry() {
    return static_cast<CVariableEntry*>(MM_ALLOC(sizeof(CVariableEntry), true));
}

CVariableEntry* CVariableList_NewEntry(int32_t id) { return CVariableList_TakeEntry(id); }

int32_t CVariableList_FreeEntryCount() { return g_VariableFreeEntryCount; }

CVariableList::CVariableList() : m_Buckets{}, m_pFirst(nullptr), m_Count(0) {}

CVariableList::~CVariableList() { Clear(); }

void CVariableList::ClearEntries() {
    // Every bucket in use heads an entry of the list: emptying those buckets
    // empties the table without walking all of it (lists of locals are small).
    CVariableEntry* entry = m_pFirst;
    while (entry != nullptr) {
        // Read before recycling, which reuses nextInList as the link of the free list.
        CVariableEntry* next = entry->nextInList;
        m_Buckets[BucketOf(entry->id)] = nullptr;
        // The value has to be released here, because CVariableList_TakeEntry later overwrites it
        // without releasing.
        TaggedValue_Release(&entry->value);
        CVariableList_RecycleEntry(entry);
        entry = next;
    }
    m_pFirst = nullptr;
    m_Count = 0;
    FreeIndex();
    m_Stamp = ++g_VariableListStamps;
}

void CVariableList::FreeIndex() {
    if (m_Index == nullptr) return;
    MemoryManager_FreeBlock(m_Index);
    m_Index = nullptr;
    m_IndexMask = 0;
}

// Takes the next free slot after a collision, wrapping at the end. There must be a null slot, or
// the search would not stop.
void CVariableList::AddToIndex(CVariableEntry* entry) {
    uint32_t slot = IndexSlotOf(entry->id, m_IndexMask);
    while (m_Index[slot] != nullptr) slot = (slot + 1) & m_IndexMask;
    m_Index[slot] = entry;
}

// slotCount must be a power of two, since slotCount - 1 serves as the bit mask.
void CVariableList::RebuildIndex(uint32_t slotCount) {
    FreeIndex();
    // The slots have to start out null, as a null slot is what ends a probe.
    m_Index = static_cast<CVariableEntry**>(MM_ALLOC(slotCount * uint32_t{sizeof(CVariableEntry*)}, true));
    m_IndexMask = slotCount - 1;
    for (CVariableEntry* entry = m_pFirst; entry != nullptr; entry = entry->nextInList) AddToIndex(entry);
}

void CVariableList::IndexInserted(CVariableEntry* entry) {
    // The table stays at most half full, so probes stay short.
    const auto count = static_cast<uint32_t>(m_Count);
    // The 129th entry makes the first table, with 512 slots. It serves up to 256 entries, and the
    // 257th doubles it to 1024. A rebuild walks the whole list, which already holds the new entry,
    // so that entry is not added separately.
    if (m_Index != nullptr && count * 2 <= m_IndexMask + 1) {
        AddToIndex(entry);
    } else if (m_Index != nullptr) {
        RebuildIndex((m_IndexMask + 1) * 2);
    } else if (m_Count > kIndexedFrom) {
        RebuildIndex(4 * static_cast<uint32_t>(kIndexedFrom));
    }
}

CVariableEntry* CVariableList::FindIndexed(int32_t id) const {
    for (uint32_t slot = IndexSlotOf(id, m_IndexMask);; slot = (slot + 1) & m_IndexMask) {
        CVariableEntry* entry = m_Index[slot];
        // A null slot means the id is missing, so returning its content gives the right answer in
        // both cases.
        if (entry == nullptr || entry->id == id) return entry;
    }
}

bool CVariableList::Contains(int32_t id) const { return Find(id) != nullptr; }

CVariableEntry* CVariableList::FindOrCreate(int32_t id) {
    CVariableEntry* entry = Find(id);
    if (entry == nullptr) {
        entry = CVariableList_NewEntry(id);
        Insert(entry);
    }
    return entry;
}

bool CVariableList::Get(int32_t id, int32_t flatIndex, CTaggedValue* out) {
    // Cleared first, so that a failure seen after the call belongs to this read.
    ArrayIndexError.failed = 0;
    Variable_InstanceNotFound = 0;
    if (CVariableEntry* entry = Find(id)) return TaggedValue_ReadIndexed(out, &entry->value, flatIndex);
    if (!g_UnsetVariablesAreErrors) {
        TaggedValue_SetReal(out, 0.0);
        return true;
    }
    TaggedValue_SetReal(out, kUnsetVariableValue);
    return false;
}

void CVariableList::Set(int32_t id, int32_t flatIndex, const CTaggedValue* value) {
    ArrayIndexError.failed = 0;
    TaggedValue_WriteIndexed(&FindOrCreate(id)->value, value, flatIndex);
}

void CVariableList::Declare(int32_t id) { FindOrCreate(id); }

void CVariableList::CopyFrom(const CVariableList* source) {
    // Without this, copying a list onto itself would clear the source before it is read.
    if (source == this) return;
    Clear();
    if (source == nullptr) return;
    source->ForEachInBucketOrder([this](const CVariableEntry* from) {
        CVariableEntry* entry = CVariableList_NewEntry(from->id);
        TaggedValue_CopyDeep(&entry->value, &from->value);
        // Insert puts each entry at the head of its bucket, so a bucket holding A, B in the source
        // holds B, A in the copy.
        Insert(entry);
    });
}

// This list must have no entries of its own at this point: the heads are overwritten, and the
// entries would be neither released nor recycled.
void CVariableList::TakeContentsOf(CVariableList& other) {
    std::memcpy(m_Buckets, other.m_Buckets, sizeof m_Buckets);
    m_pFirst = other.m_pFirst;
    m_Count = other.m_Count;
    FreeIndex();
    m_Index = other.m_Index;
    m_IndexMask = other.m_IndexMask;
    // With its heads, list and table cut off, the other list can be cleared or destroyed without
    // touching the entries that moved.
    for (CVariableEntry*& head : other.m_Buckets) head = nullptr;
    other.m_pFirst = nullptr;
    other.m_Count = 0;
    other.m_Index = nullptr;
    other.m_IndexMask = 0;
    m_Stamp = ++g_VariableListStamps;
    other.m_Stamp = ++g_VariableListStamps;
}

void CVariableList::DumpToConsole(tagIConsole* console) const {
    ForEachInBucketOrder([console](const CVariableEntry* entry) {
        console->Output("%s(%d) = ", Code_Variable_GetName(entry->id), entry->id);
        TaggedValue_DebugText(console, &entry->value);
        console->Output("\n");
    });
}
