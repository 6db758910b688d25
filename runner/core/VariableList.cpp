/*
 * Keeps variables by id in hash buckets and also chains them all in one list, so a lookup walks
 * one bucket while Clear walks the whole chain. Entries come from a free list that all lists share
 * and return to it in Clear; the heap serves only when it is empty. Loading fills a separate list
 * and takes its entries over at the end, so a failed read leaves the old contents as they were.
 * The free list is a plain global without a lock, so lists belong on one thread.
 */
#include "core/VariableList.h"

#include "core/BuiltinVariableTable.h"
#include "core/Console.h"
#include "core/MemoryManager.h"
#include "core/RecordReader.h"
#include "core/VariableNames.h"
#include "core/VariableOptions.h"
#include "ds/Buffer.h"

#include <cstring>

namespace {

// Entries cleared from any list wait here for reuse, so that local-variable
// lists made and cleared all the time do not reach the heap.
CVariableEntry* g_freeEntries = nullptr;
int32_t g_freeEntryCount = 0;

// A saved entry is at least a one-byte name and a kind word.
constexpr int32_t kMinEntryRecordBytes = 5;

// The mask acts as a modulo only while kBucketCount is a power of two, and it also keeps a
// negative id in range. With 64 buckets, for example, id 100001 would go to bucket 33.
int32_t BucketOf(int32_t id) { return id & (CVariableList::kBucketCount - 1); }

// The value must be released before this call: the entry is only relinked here, and
// CVariableList_NewEntry later overwrites the value without releasing it.
void RecycleEntry(CVariableEntry* entry) {
    entry->nextInBucket = nullptr;
    entry->nextInList = g_freeEntries;
    g_freeEntries = entry;
    ++g_freeEntryCount;
}

}  // namespace

CVariableEntry* CVariableList_NewEntry(int32_t id) {
    CVariableEntry* entry = g_freeEntries;
    if (entry != nullptr) {
        g_freeEntries = entry->nextInList;
        --g_freeEntryCount;
    } else {
        entry = static_cast<CVariableEntry*>(MM_ALLOC(sizeof(CVariableEntry), true));
    }
    // A reused entry still carries its old id and its free-list link, so both are set anew before
    // the caller gets it.
    entry->nextInBucket = nullptr;
    entry->nextInList = nullptr;
    entry->value = TaggedValue_Real(0.0);
    entry->id = id;
    return entry;
}

int32_t CVariableList_FreeEntryCount() { return g_freeEntryCount; }

CVariableList::CVariableList() : m_Buckets{}, m_pFirst(nullptr), m_Count(0) {}

CVariableList::~CVariableList() { Clear(); }

void CVariableList::Clear() {
    CVariableEntry* entry = m_pFirst;
    while (entry != nullptr) {
        // Read before recycling, because RecycleEntry points nextInList at the free list.
        CVariableEntry* next = entry->nextInList;
        TaggedValue_Release(&entry->value);
        RecycleEntry(entry);
        entry = next;
    }
    // The recycled entries may soon belong to another list, so no bucket may still lead to them.
    for (CVariableEntry*& head : m_Buckets) head = nullptr;
    m_pFirst = nullptr;
    m_Count = 0;
}

// Puts the entry in front of both chains without looking for its id. The caller makes sure the id
// is new: FindOrCreate searches first, and CopyFrom starts from an empty list.
void CVariableList::Insert(CVariableEntry* entry) {
    CVariableEntry*& head = m_Buckets[BucketOf(entry->id)];
    entry->nextInBucket = head;
    head = entry;
    entry->nextInList = m_pFirst;
    m_pFirst = entry;
    ++m_Count;
}

CVariableEntry* CVariableList::Find(int32_t id) const {
    for (CVariableEntry* entry = m_Buckets[BucketOf(id)]; entry != nullptr; entry = entry->nextInBucket)
        if (entry->id == id) return entry;
    return nullptr;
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

// A missing variable is not created. It reads as 0.0 with success when unset variables are
// allowed, else as kUnsetVariableValue with false, so out is filled on both of these paths.
bool CVariableList::Get(int32_t id, int32_t flatIndex, CTaggedValue* out) {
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
    // Copying a list onto itself has to stop here, since Clear would empty the source before it is
    // read.
    if (source == this) return;
    Clear();
    if (source == nullptr) return;
    source->ForEachInBucketOrder([this](const CVariableEntry* from) {
        CVariableEntry* entry = CVariableList_NewEntry(from->id);
        TaggedValue_CopyDeep(&entry->value, &from->value);
        Insert(entry);
    });
}

void CVariableList::WriteToBuffer(IBuffer* buffer) const {
    const double count = m_Count;
    buffer->Write(eType_S32, &count);
    // Names are saved rather than ids, and ReadEntry looks the id up again, so a saved record does
    // not depend on how ids are numbered.
    ForEachInBucketOrder([buffer](const CVariableEntry* entry) {
        buffer->WriteString(Code_Variable_GetName(entry->id));
        TaggedValue_WriteToBuffer(&entry->value, buffer);
    });
}

// Reads one saved entry into this list; a name this game does not know is
// reported and its value skipped.
bool CVariableList::ReadEntry(CRecordReader& reader, IBuffer* buffer) {
    char* name = nullptr;
    if (!reader.ReadText(&name)) return false;
    const int32_t id = Code_Variable_Find(name);
    bool read;
    if (id < 0) {
        g_NormalConsole->Output("WARNING: Load game failed to find variable \"%s\"\n", name != nullptr ? name : "");
        CTaggedValue skipped{};
        // The value is read even though nobody wants it, because the next entry begins right after
        // it.
        read = TaggedValue_ReadFromBuffer(&skipped, buffer);
        TaggedValue_Release(&skipped);
    } else {
        read = TaggedValue_ReadFromBuffer(&FindOrCreate(id)->value, buffer);
    }
    MemoryManager_FreeBlock(name);
    return read;
}

bool CVariableList::ReadFromBuffer(IBuffer* buffer) {
    CRecordReader reader(buffer);
    int32_t count = 0;
    if (!reader.ReadInt32(&count)) return false;
    // Read aside and taken over only when the whole record is sound.
    CVariableList loaded;
    if (count > 0) {
        // The count is tested against the smallest entry before the loop: 1000 entries need at
        // least 5000 bytes. A count of 0 or below skips all this and gives an empty list.
        if (!reader.CountFits(count, kMinEntryRecordBytes)) return false;
        for (int32_t i = 0; i < count; ++i)
            if (!loaded.ReadEntry(reader, buffer)) return false;
    }
    Clear();
    TakeContentsOf(loaded);
    return true;
}

// This list must be empty, because its heads are overwritten and not released.
void CVariableList::TakeContentsOf(CVariableList& other) {
    std::memcpy(m_Buckets, other.m_Buckets, sizeof m_Buckets);
    m_pFirst = other.m_pFirst;
    m_Count = other.m_Count;
    // The other list gives up its entries, or its destructor would recycle ones that now live
    // here.
    for (CVariableEntry*& head : other.m_Buckets) head = nullptr;
    other.m_pFirst = nullptr;
    other.m_Count = 0;
}

void CVariableList::DumpToConsole(tagIConsole* console) const {
    ForEachInBucketOrder([console](const CVariableEntry* entry) {
        console->Output("%s(%d) = ", Code_Variable_GetName(entry->id), entry->id);
        TaggedValue_DebugText(console, &entry->value);
        console->Output("\n");
    });
}
