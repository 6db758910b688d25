// The map: key/value pairs of values in a fixed-size hash keyed by the CRC of
// the key, the container behind ds_map_* and every asynchronous result. The
// fixed buckets give the walk order; a map of many entries finds its keys
// through a lookup index beside them (DsMapIndex.h).
#pragma once

#include "core/Hash.h"
#include "core/TaggedValue.h"
#include "ds/DsHandles.h"
#include "ds/DsMapIndex.h"
#include "ds/DsMapWalk.h"

#include <cstdint>
#include <optional>

class FixedBlockPool;
struct CLiveInstance;

// One entry of a map: copies owned by the map (texts duplicated, arrays shared).
struct KeyValuePair {
    CTaggedValue key{};
    CTaggedValue value{};

    KeyValuePair() = default;
    KeyValuePair(const CTaggedValue* k, const CTaggedValue* v);
    ~KeyValuePair();
    KeyValuePair(const KeyValuePair&) = delete;
    KeyValuePair& operator=(const KeyValuePair&) = delete;
};

class CDS_Dictionary {
public:
    static constexpr uint32_t kDefaultBucketCount = 4096;
    // From this many entries on, keys are found through the lookup index
    // instead of a walk of their bucket.
    static constexpr int32_t kIndexedFrom = 32;
    // From this many entries on, each entry and its pair share one record of
    // a cache line, from a pool of the map's own, in the order they are made.
    static constexpr int32_t kRecordsFrom = 1024;

    // n buckets with mask n - 1; the bucket count never changes.
    explicit CDS_Dictionary(uint32_t bucketCount = kDefaultBucketCount);
    // Clear (nested containers destroyed), then the buckets and the hash go.
    ~CDS_Dictionary();
    CDS_Dictionary(const CDS_Dictionary&) = delete;
    CDS_Dictionary& operator=(const CDS_Dictionary&) = delete;

    // Keys match when their hashes are equal and TaggedValue_Equals holds.
    KeyValuePair* Find(const CTaggedValue* key) const;
    bool Exists(const CTaggedValue* key) const { return Find(key) != nullptr; }
    // False (nothing stored) when the key is present; else copies are appended to
    // the tail of the key's bucket.
    bool Insert(const CTaggedValue* key, const CTaggedValue* value);
    // Appends copies without looking for the key: for filling a new map from keys
    // the caller knows to be distinct (a parsed JSON object's members).
    void AppendAbsent(const CTaggedValue* key, const CTaggedValue* value);
    // Present: out (when given) becomes the old value, the entry's key and value
    // become copies of the given ones, in place. Absent: out becomes a copy of
    // value and the pair is inserted.
    void Set(const CTaggedValue* key, const CTaggedValue* value, CTaggedValue* out = nullptr);
    // True when the key was present and its value replaced; false when inserted.
    // A replaced marked value does not destroy the container it named.
    bool Replace(const CTaggedValue* key, const CTaggedValue* value);
    // The first matching entry; a marked value's container is not destroyed.
    bool Delete(const CTaggedValue* key);
    // Insert of a text key with the text (copied) when given, else the real.
    bool AddRealOrString(const char* key, double real, const char* text);

    int32_t Size() const { return m_hash->Count(); }
    bool Empty() const { return m_hash->Count() == 0; }
    uint32_t BucketCount() const { return m_hash->BucketCount(); }

    // Walk order: bucket 0 upwards, each bucket first to last entry.
    KeyValuePair* FirstKey() const;
    KeyValuePair* LastKey() const;
    // The entry after / before the first entry whose key equals `key` exactly
    // (same kind, reals by value, texts by bytes; other kinds never match).
    KeyValuePair* FindNextKey(const CTaggedValue* key) const;
    KeyValuePair* FindPreviousKey(const CTaggedValue* key) const;

    // Destroys the maps and lists that marked values name, then removes every entry.
    void Clear();
    // The entries become copies of the source's (marks included, nested
    // containers shared, not duplicated), appended without a duplicate test.
    // Copying a map onto itself leaves it as it is.
    void Assign(const CDS_Dictionary* source);

    // The map's text: per entry "d:key:value", comma-separated, in walk order.
    void WriteText(char** text) const;
    // Entries are replaced by the pairs the text spells; nested containers are not
    // destroyed. Always succeeds.
    void ReadText(const char* text);

    // Whether two entries may hold exactly one key (see m_exactTwinsPossible);
    // after a text read the map is looked over once to tell.
    bool ExactTwinsPossible() const {
        if (m_twinsUnchecked) LookForTwins();
        return m_exactTwinsPossible;
    }

    // Whether every key is known to be held by one entry at most (no twins,
    // and none possible since the last look): without asking for a look.
    bool KeysHeldOnce() const { return !m_exactTwinsPossible; }

    // True while this map's Clear is destroying nested containers.
    bool IsClearing() const { return m_clearing; }

    // Calls visit(pair) for every entry in walk order; visit must not add or
    // delete entries of this map.
    template <class Visit>
    void ForEachPair(Visit visit) const {
        if (Size() >= DsMapWalk::kAheadFrom) {
            DsMapWalk walk;
            walk.StartAtBeginning(*m_hash);
            for (HashEntry<KeyValuePair>* entry = walk.Next(); entry != nullptr; entry = walk.Next()) visit(*entry->value);
            return;
        }
        HashIterator<KeyValuePair> it(m_hash);
        for (KeyValuePair* pair = HashIterator_First(&it); pair != nullptr; pair = HashIterator_Next(&it)) visit(*pair);
    }

    const Hash<KeyValuePair>& Entries() const { return *m_hash; }
    // The bytes the lookup index holds (0 while it is not built).
    size_t IndexBytes() const { return m_index.Bytes(); }

private:
    // newSpread, when given, may receive the spread the key would be indexed by.
    HashEntry<KeyValuePair>* FindEntry(const CTaggedValue* key, std::optional<uint32_t>* newSpread = nullptr) const;
    HashEntry<KeyValuePair>* FindEntryByWalk(uint32_t hash, const CTaggedValue* key) const;
    HashEntry<KeyValuePair>* FindRealEntry(const CTaggedValue* key, std::optional<uint32_t>* newSpread) const;
    HashEntry<KeyValuePair>* FindTextEntry(const CTaggedValue* key, uint32_t spread) const;
    HashEntry<KeyValuePair>* EarlierInBucket(HashEntry<KeyValuePair>* a, HashEntry<KeyValuePair>* b) const;
    // The entry's place in the index (DsMapIndex: by value for whole numbers).
    static uint32_t SpreadOf(const HashEntry<KeyValuePair>* entry);
    // The first entry in walk order whose key equals `key` exactly, or null.
    HashEntry<KeyValuePair>* FindExactEntry(const CTaggedValue* key) const;
    HashEntry<KeyValuePair>* FindExactByWalk(const CTaggedValue* key) const;
    HashEntry<KeyValuePair>* FindExactEntryForWalk(const CTaggedValue* key) const;
    KeyValuePair* Given(HashEntry<KeyValuePair>* entry) const;
    HashEntry<KeyValuePair>* EntryAfter(const HashEntry<KeyValuePair>* entry) const;
    HashEntry<KeyValuePair>* EntryBefore(const HashEntry<KeyValuePair>* entry) const;
    // EntryAfter through the map's walk ahead, in a map large enough for one.
    HashEntry<KeyValuePair>* WalkOnFrom(HashEntry<KeyValuePair>* entry) const;
    void CountKey(const CTaggedValue& key, int32_t change);
    // spread: the new entry's in the index, when the caller knows it.
    template <class MakePair>
    void Append(uint32_t hash, MakePair makePair, std::optional<uint32_t> spread = std::nullopt);
    void MoveIntoRecords();
    void DeleteOne(HashEntry<KeyValuePair>* entry);
    void IndexAppended(HashEntry<KeyValuePair>* entry, std::optional<uint32_t> spread);
    void RemoveAllEntries();
    void DestroyNestedContainers() const;
    // Clears m_exactTwinsPossible unless two entries hold one key exactly.
    void LookForTwins() const;

    Hash<KeyValuePair>* m_hash;
    FixedBlockPool* m_records = nullptr;  // from kRecordsFrom entries on
    DsMapIndex m_index;  // built once the map holds kIndexedFrom entries
    // Text keys whose kind word carries marks: hashed by their payload, the
    // index cannot find them by their text, so the walks look for them.
    int32_t m_markedTextKeys = 0;
    // Real keys that are whole numbers of 32 bits (indexed by their value),
    // and the other real keys (indexed by their hash).
    int32_t m_wholeKeys = 0;
    int32_t m_otherRealKeys = 0;
    // The entry find_first, find_last, find_next or find_previous gave last
    // (null once it is deleted): the next step of a walk starts from it.
    mutable HashEntry<KeyValuePair>* m_lastGiven = nullptr;
    // The walk find_next goes on with while it is given the entry the walk
    // gave last (made at the first find_next of a large map).
    mutable DsMapWalk* m_walk = nullptr;
    // Set when two entries may hold exactly one key (a text read, a key set
    // in place to another value, reals added without a positive epsilon);
    // appending keys known to be distinct (AppendAbsent) keeps it clear.
    mutable bool m_exactTwinsPossible = false;
    // Set by a text read (which may spell a key twice): the first question
    // about twins looks over the entries once, so that walks of a read map
    // without twins take the entry given last as their match again.
    mutable bool m_twinsUnchecked = false;
    // Set while a text read appends its entries: the index is built once at its end.
    bool m_indexDeferred = false;
    bool m_clearing = false;
};

// The key's hash: a text key (kind word exactly KIND_STRING) hashes its text,
// every other key its 8 payload bytes (CRC-32, no final inversion).
uint32_t DsMap_HashKey(const CTaggedValue* key);

// The map table.
DsHandleTable<CDS_Dictionary>& DsMap_Table();
// A slot by the creation rule; the caller stores its map there (DsMap_Table().Store).
int32_t DsMap_NewIndex();
// Destroys every map and empties the table (tests).
void DsMap_ResetForTests();

// Map built-ins, in registration order.
DsBuiltinRoutine F_DsMapCreate;
DsBuiltinRoutine F_DsMapDestroy;
DsBuiltinRoutine F_DsMapClear;
DsBuiltinRoutine F_DsMapCopy;
DsBuiltinRoutine F_DsMapSize;
DsBuiltinRoutine F_DsMapEmpty;
DsBuiltinRoutine F_DsMapAdd;
DsBuiltinRoutine F_DsMapSet;
DsBuiltinRoutine F_DsMapSetPre;
DsBuiltinRoutine F_DsMapSetPost;
DsBuiltinRoutine F_DsMapAddList;
DsBuiltinRoutine F_DsMapAddMap;
DsBuiltinRoutine F_DsMapReplace;
DsBuiltinRoutine F_DsMapReplaceList;
DsBuiltinRoutine F_DsMapReplaceMap;
DsBuiltinRoutine F_DsMapDelete;
DsBuiltinRoutine F_DsMapExists;
DsBuiltinRoutine F_DsMapFindValue;
DsBuiltinRoutine F_DsMapFindPrevious;
DsBuiltinRoutine F_DsMapFindNext;
DsBuiltinRoutine F_DsMapFindFirst;
DsBuiltinRoutine F_DsMapFindLast;
DsBuiltinRoutine F_DsMapWrite;
DsBuiltinRoutine F_DsMapRead;
DsBuiltinRoutine F_DsMapSecureSave;
DsBuiltinRoutine F_DsMapSecureLoad;

// Secure map files: 80 characters of this machine's tag followed by the map's
// JSON text in base64. The JSON codec and the save-path file access come from
// other parts of the runner, which install them here; until they are installed
// the secure built-ins say so on the console and fail.
struct DsSecureMapServices {
    // The JSON text of a map (managed, owned by the caller), or null.
    char* (*encodeMap)(CDS_Dictionary* map);
    // The handle of a new map decoded from JSON text, or -1 when it does not parse.
    int32_t (*decodeToMap)(const char* json);
    // Writes the bytes under the save-path rules (missing folders created).
    bool (*saveFile)(const char* name, const void* data, int32_t size);
    // The bytes of the file under the save-path rules as a managed block, or
    // null when it cannot be opened.
    uint8_t* (*loadFile)(const char* name, int32_t* size);
};
// The services stay installed until replaced; null removes them.
void DsSecureMap_SetServices(const DsSecureMapServices* services);

inline constexpr int32_t kDsSecureTagLength = 80;
// This machine's tag: a new managed text of 80 lower-case hex digits.
char* DsMap_SecureTag();
// The tag of a given machine identifier (the derivation behind DsMap_SecureTag).
char* DsMap_SecureTagFor(const char* machineId);
// Whether the first 80 characters equal this machine's tag.
bool DsMap_SecureTagMatches(const char* first80);
// The machine identifier (the first line of /etc/machine-id) as a new managed
// text, or "NOT SUPPORTED" when it cannot be read. Never logged or stored.
void Platform_GetMachineId(char** text);

// Registers the 26 map names in order.
void RegisterDsMapFunctions();
