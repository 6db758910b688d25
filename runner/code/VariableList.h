// A list of named variables that are not built in (globals, locals of interpreted
// code, an instance's own variables): a map from variable id to one value, hashed
// into 64 buckets, with every entry also on one list of all entries. The 64
// buckets give the order of records and dumps; a list that outgrows them also
// gets a lookup table whose size grows with the entries, so a lookup stays
// constant time however many variables there are.
#pragma once

#include <cstdint>

#include "core/TaggedValue.h"

struct tagIConsole;
class IBuffer;
class CRecordReader;

struct CVariableEntry {
    CVariableEntry* nextInBucket;
    CVariableEntry* nextInList;  // also the link of the free list
    CTaggedValue value;
    int32_t id;
};

// The last stamp given to a list (CVariableList::Stamp): the first is 1.
extern uint64_t g_VariableListStamps;

// Read by a missing variable when unset variables are errors.
inline constexpr double kUnsetVariableValue = 12345678.9;

class CVariableList {
public:
    static constexpr int32_t kBucketCount = 64;
    // Above this many entries lookups go through the growing table.
    static constexpr int32_t kIndexedFrom = 2 * kBucketCount;

    CVariableList();
    virtual ~CVariableList();
    CVariableList(const CVariableList&) = delete;
    CVariableList& operator=(const CVariableList&) = delete;

    // Inline: every script call clears its locals.
    void Clear() {
        if (m_pFirst != nullptr || m_Index != nullptr) ClearEntries();
    }
    bool Contains(int32_t id) const;
    // Inline: the interpreters look locals up on every access.
    [[gnu::always_inline]] CVariableEntry* Find(int32_t id) const {
        if (m_Index != nullptr) return FindIndexed(id);
        for (CVariableEntry* entry = m_Buckets[id & (kBucketCount - 1)]; entry != nullptr; entry = entry->nextInBucket)
            if (entry->id == id) return entry;
        return nullptr;
    }
    // False for a missing variable when unset variables are errors, and for an
    // out-of-range cell (ArrayIndexError tells which).
    bool Get(int32_t id, int32_t flatIndex, CTaggedValue* out);
    void Set(int32_t id, int32_t flatIndex, const CTaggedValue* value);
    // A new entry holding the real 0 for an id the list does not hold yet.
    // Inline: a script call makes its locals this way.
    [[gnu::always_inline]] inline CVariableEntry* Add(int32_t id);
    void Declare(int32_t id);
    // Replaces the contents by a deep copy of the source (null leaves it empty).
    void CopyFrom(const CVariableList* source);
    void WriteToBuffer(IBuffer* buffer) const;
    // Replaces the contents by the record's; false for a malformed record, which
    // leaves the list as it was.
    bool ReadFromBuffer(IBuffer* buffer);
    void DumpToConsole(tagIConsole* console) const;

    int32_t Count() const { return m_Count; }
    CVariableEntry* First() const { return m_pFirst; }
    // Names this list as its entries are now: it changes whenever an entry
    // leaves the list (clearing, replacing the contents), and no two lists, even
    // one made where another was freed, ever share one. An entry found while
    // the list had a stamp is still its entry of that id while it has it, so a
    // cache keeps the entry with the stamp instead of looking the id up again.
    uint64_t Stamp() const { return m_Stamp; }

    // Visits every entry bucket by bucket, each bucket from its head: the order
    // of the saved-game record and of dumps.
    template <class Visit>
    void ForEachInBucketOrder(Visit visit) const {
        for (CVariableEntry* head : m_Buckets)
            for (CVariableEntry* entry = head; entry != nullptr; entry = entry->nextInBucket) visit(entry);
    }

private:
    // Inline: a script call adds its locals one by one.
    [[gnu::always_inline]] inline void Insert(CVariableEntry* entry);
    void ClearEntries();
    static int32_t BucketOf(int32_t id) { return id & (kBucketCount - 1); }
    void IndexInserted(CVariableEntry* entry);
    CVariableEntry* FindOrCreate(int32_t id);
    void TakeContentsOf(CVariableList& other);
    bool ReadEntry(CRecordReader& reader, IBuffer* buffer);
    CVariableEntry* FindIndexed(int32_t id) const;
    void AddToIndex(CVariableEntry* entry);
    void RebuildIndex(uint32_t slotCount);
    void FreeIndex();

    CVariableEntry* m_Buckets[kBucketCount];
    CVariableEntry* m_pFirst;
    int32_t m_Count;
    CVariableEntry** m_Index = nullptr;  // open addressing by id, null slots empty
    uint32_t m_IndexMask = 0;            // slot count - 1 while there is a table
    uint64_t m_Stamp = ++g_VariableListStamps;
};

// A fresh entry holding the real 0, from the free list or the heap.
CVariableEntry* CVariableList_NewEntry(int32_t id);
// Entries waiting on the free list (they are recycled, never returned).
int32_t CVariableList_FreeEntryCount();

// Entries cleared from any list wait on this list for reuse, so that lists of
// locals made and cleared all the time do not reach the heap. Inline, with
// the making and clearing of entries: every script call does both.
extern CVariableEntry* g_VariableFreeEntries;
extern int32_t g_VariableFreeEntryCount;
CVariableEntry* CVariableList_AllocateEntry();

[[gnu::always_inline]] inline CVariableEntry* CVariableList_TakeEntry(int32_t id) {
    CVariableEntry* entry = g_VariableFreeEntries;
    if (entry != nullptr) [[likely]] {
        g_VariableFreeEntries = entry->nextInList;
        --g_VariableFreeEntryCount;
    } else {
        entry = CVariableList_AllocateEntry();
    }
    entry->nextInBucket = nullptr;
    entry->nextInList = nullptr;
    entry->value = TaggedValue_Real(0.0);
    entry->id = id;
    return entry;
}

inline void CVariableList_RecycleEntry(CVariableEntry* entry) {
    entry->nextInBucket = nullptr;
    entry->nextInList = g_VariableFreeEntries;
    g_VariableFreeEntries = entry;
    ++g_VariableFreeEntryCount;
}

void CVariableList::Insert(CVariableEntry* entry) {
    CVariableEntry*& head = m_Buckets[BucketOf(entry->id)];
    entry->nextInBucket = head;
    head = entry;
    entry->nextInList = m_pFirst;
    m_pFirst = entry;
    ++m_Count;
    if (m_Index != nullptr || m_Count > kIndexedFrom) [[unlikely]] IndexInserted(entry);
}

CVariableEntry* CVariableList::Add(int32_t id) {
    CVariableEntry* entry = CVariableList_TakeEntry(id);
    Insert(entry);
    return entry;
}
