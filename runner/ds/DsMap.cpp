#include "ds/DsMap.h"

#include "core/Crc32.h"
#include "core/FixedBlockPool.h"
#include "core/MemoryManager.h"
#include "ds/DsValues.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <optional>
#include <vector>

namespace {

DsHandleTable<CDS_Dictionary> g_MapTable;

int32_t AsHashKey(uint32_t hash) { return static_cast<int32_t>(hash); }

bool SameText(const char* a, const char* b) { return std::strcmp(a != nullptr ? a : "", b != nullptr ? b : "") == 0; }

// The exact key test of the walks: the given kind word against the stored kind.
bool KeyEqualsExactly(const CTaggedValue& stored, const CTaggedValue& key) {
    if (key.kind != static_cast<uint32_t>(stored.Kind())) return false;
    switch (stored.Kind()) {
        case KIND_REAL: return stored.real == key.real;
        case KIND_INT64: return stored.i64 == key.i64;
        case KIND_STRING: return SameText(stored.str, key.str);
        default: return false;
    }
}

// Text form: upper-case hex digits.
constexpr char kHexDigits[] = "0123456789ABCDEF";
constexpr int kRealFieldBytes = 8;

bool IsTextField(const CTaggedValue& value) { return value.kind == KIND_STRING; }

uint64_t PayloadBits(const CTaggedValue& value) {
    uint64_t bits;
    std::memcpy(&bits, &value.i64, sizeof bits);
    return bits;
}

// Bytes of a non-text field written: most significant first, up to the last
// byte that is not zero.
int RealFieldByteCount(uint64_t bits) {
    int count = kRealFieldBytes;
    while (count > 0 && ((bits >> (8 * (kRealFieldBytes - count))) & 0xFF) == 0) --count;
    return count;
}

size_t FieldLength(const CTaggedValue& value) {
    if (IsTextField(value)) return value.str != nullptr ? 2 * std::strlen(value.str) : 0;
    return 2 * static_cast<size_t>(kRealFieldBytes);
}

char* WriteHexByte(char* out, uint8_t byte) {
    *out++ = kHexDigits[byte >> 4];
    *out++ = kHexDigits[byte & 15];
    return out;
}

char* WriteField(char* out, const CTaggedValue& value) {
    if (IsTextField(value)) {
        if (value.str == nullptr) return out;
        for (const char* p = value.str; *p != '\0'; ++p) out = WriteHexByte(out, static_cast<uint8_t>(*p));
        return out;
    }
    const uint64_t bits = PayloadBits(value);
    const int count = RealFieldByteCount(bits);
    for (int i = 0; i < count; ++i) out = WriteHexByte(out, static_cast<uint8_t>(bits >> (56 - 8 * i)));
    return out;
}

bool IsFieldEnd(char c) { return c == '\0' || c == ':' || c == ','; }

// Upper-case digits are expected; anything else decodes by the same arithmetic.
uint8_t DigitValue(char c) {
    const auto code = static_cast<uint8_t>(c);
    return static_cast<uint8_t>(c < 'A' ? code - '0' : code - 55);
}

uint8_t PairValue(const char* pair) { return static_cast<uint8_t>(DigitValue(pair[0]) * 16 + DigitValue(pair[1])); }

const char* FieldEnd(const char* p) {
    while (!IsFieldEnd(*p)) ++p;
    return p;
}

// A text field: its digits in pairs, one byte each; a trailing odd digit is
// ignored. Returns the position of the delimiter.
const char* ReadTextField(const char* p, CTaggedValue* out) {
    const char* end = FieldEnd(p);
    const size_t bytes = static_cast<size_t>(end - p) / 2;
    char* text = static_cast<char*>(MM_ALLOC(static_cast<uint32_t>(bytes + 1), true));
    for (size_t i = 0; i < bytes; ++i) text[i] = static_cast<char>(PairValue(p + 2 * i));
    out->kind = KIND_STRING;
    out->str = text;
    return end;
}

// A real field fills the 8 payload bytes from the most significant down; digits
// after the eighth byte and a trailing odd digit are ignored.
const char* ReadRealField(const char* p, CTaggedValue* out) {
    const char* end = FieldEnd(p);
    size_t bytes = static_cast<size_t>(end - p) / 2;
    if (bytes > kRealFieldBytes) bytes = kRealFieldBytes;
    uint64_t bits = 0;
    for (size_t i = 0; i < bytes; ++i) bits |= uint64_t{PairValue(p + 2 * i)} << (56 - 8 * i);
    out->kind = KIND_REAL;
    std::memcpy(&out->i64, &bits, sizeof bits);
    return end;
}

const char* SkipOne(const char* p) { return *p != '\0' ? p + 1 : p; }

// A record: an entry's bucket links and its pair in one cache line.
constexpr uint32_t kRecordBytes = 64;
constexpr size_t kPairOffset = sizeof(HashEntry<KeyValuePair>);
static_assert(kPairOffset + sizeof(KeyValuePair) == kRecordBytes && kPairOffset % alignof(KeyValuePair) == 0);

void* PairPlaceOf(void* record) { return static_cast<char*>(record) + kPairOffset; }

// Moves a value to another place: an array it names stays owned by it there.
void MoveValue(CTaggedValue* to, CTaggedValue* from) {
    *to = *from;
    if (to->Kind() == KIND_ARRAY && to->arr != nullptr && to->arr->owner == from) to->arr->owner = to;
    from->kind = KIND_UNDEFINED;
    from->i64 = 0;
}

// A real key that is a whole number of 32 bits (not -0): the index keeps
// these by their value.
bool IsWholeKey(const CTaggedValue& key, int32_t* whole) {
    if (key.Kind() != KIND_REAL) return false;
    const double real = key.real;
    if (!(real >= -2147483648.0 && real < 2147483648.0)) return false;  // NaN fails too
    const auto number = static_cast<int32_t>(real);
    if (static_cast<double>(number) != real || (number == 0 && std::signbit(real))) return false;
    *whole = number;
    return true;
}

// The same kind and the same payload bits (texts by their letters).
bool SameKindAndPayload(const CTaggedValue& a, const CTaggedValue& b) {
    if (a.Kind() != b.Kind()) return false;
    if (a.Kind() == KIND_STRING) return a.str == b.str || (a.str != nullptr && b.str != nullptr && std::strcmp(a.str, b.str) == 0);
    return PayloadBits(a) == PayloadBits(b);
}

// Where the index keeps an entry of this key, whose key hash is `hash`.
uint32_t SpreadOfKey(const CTaggedValue& key, uint32_t hash) {
    if (key.kind == KIND_STRING) return DsMapIndex::SpreadOfText(key.str);
    int32_t whole = 0;
    return IsWholeKey(key, &whole) ? DsMapIndex::SpreadOfWhole(whole) : DsMapIndex::SpreadOfHash(hash);
}

// Two texts equal as the values' comparison has it: the same block, or both
// present with the same letters.
bool SameLetters(const char* a, const char* b) {
    return a == b || (a != nullptr && b != nullptr && std::strcmp(a, b) == 0);
}

}  // namespace

KeyValuePair::KeyValuePair(const CTaggedValue* k, const CTaggedValue* v) {
    key.kind = KIND_UNDEFINED;
    value.kind = KIND_UNDEFINED;
    TaggedValue_Copy(&key, k);
    TaggedValue_Copy(&value, v);
}

KeyValuePair::~KeyValuePair() {
    TaggedValue_Release(&key);
    TaggedValue_Release(&value);
}

uint32_t DsMap_HashKey(const CTaggedValue* key) {
    if (key->kind == KIND_STRING) return Crc32_String(key->str);
    return Crc32_Eight(static_cast<uint64_t>(key->i64));
}

CDS_Dictionary::CDS_Dictionary(uint32_t bucketCount) : m_hash(new Hash<KeyValuePair>(bucketCount)) {}

CDS_Dictionary::~CDS_Dictionary() {
    Clear();
    delete m_walk;
    delete m_hash;
}

namespace {

// Keys equal as values compare: two plain reals (the commonest keys) within
// the epsilon at once, anything else through the values' own comparison.
inline bool KeysEqual(const CTaggedValue& a, const CTaggedValue& b) {
    if (a.kind == KIND_REAL && b.kind == KIND_REAL) return std::fabs(a.real - b.real) < g_MathEpsilon;
    return TaggedValue_Equals(&a, &b);
}

}  // namespace

HashEntry<KeyValuePair>* CDS_Dictionary::FindEntryByWalk(uint32_t hash, const CTaggedValue* key) const {
    const HashBucket<KeyValuePair>& bucket = m_hash->Bucket(hash & m_hash->Mask());
    for (HashEntry<KeyValuePair>* entry = bucket.first; entry != nullptr; entry = entry->next) {
        if (entry->key == AsHashKey(hash) && KeysEqual(entry->value->key, *key)) return entry;
    }
    return nullptr;
}

// Every entry's key hash is the hash of its key (Set puts in only keys that
// match the entry, so of its hash), so texts and whole numbers, which the
// index keeps by their letters and values, are found without the key hash.
// A text's spread, once worked out, is handed back for the entry an absent
// key then makes.
HashEntry<KeyValuePair>* CDS_Dictionary::FindEntry(const CTaggedValue* key, std::optional<uint32_t>* newSpread) const {
    if (!m_index.Built()) return FindEntryByWalk(DsMap_HashKey(key), key);
    if (key->Kind() == KIND_REAL) return FindRealEntry(key, newSpread);
    if (key->kind == KIND_STRING) {
        const uint32_t spread = DsMapIndex::SpreadOfText(key->str);
        if (newSpread != nullptr) *newSpread = spread;
        return FindTextEntry(key, spread);
    }
    const uint32_t hash = DsMap_HashKey(key);
    return m_index.Find(DsMapIndex::SpreadOfHash(hash), [key, hash](const HashEntry<KeyValuePair>* entry) {
        return entry->key == AsHashKey(hash) && KeysEqual(entry->value->key, *key);
    });
}

// A text probe matches an entry of the same letters: a plain text one, kept by
// its letters and of the same key hash, or one whose kind word carries marks
// (hashed by its payload), looked for by the probe's key hash while the map
// holds such keys.
HashEntry<KeyValuePair>* CDS_Dictionary::FindTextEntry(const CTaggedValue* key, uint32_t spread) const {
    m_index.FetchNextRunAhead(key->str, spread);
    HashEntry<KeyValuePair>* found =
        m_index.Find(spread, [key](const HashEntry<KeyValuePair>* entry) {
            const CTaggedValue& stored = entry->value->key;
            return stored.kind == KIND_STRING && SameLetters(stored.str, key->str);
        }, KeysHeldOnce());
    if (m_markedTextKeys == 0) return found;
    const uint32_t hash = DsMap_HashKey(key);
    return EarlierInBucket(found, m_index.Find(DsMapIndex::SpreadOfHash(hash), [key, hash](const HashEntry<KeyValuePair>* entry) {
        const CTaggedValue& stored = entry->value->key;
        return entry->key == AsHashKey(hash) && stored.kind != KIND_STRING && KeysEqual(stored, *key);
    }));
}

// A real key matches entries of its hash that equal it within the epsilon.
// Whole numbers are indexed by their value and every other real by its hash,
// so a match of the other sort (two reals within the epsilon whose hashes
// collide) is looked for where it would be, when the map holds one of that
// sort: for a whole probe at its hash's spread, for any other at the whole
// numbers within the epsilon. An epsilon above 1 lets distinct whole numbers
// match, so their entries are then found by the bucket walk.
//
// A whole probe in a map of whole real keys only needs no key hash: the real
// keys of its spread have its value, and so its bits and its hash.
HashEntry<KeyValuePair>* CDS_Dictionary::FindRealEntry(const CTaggedValue* key, std::optional<uint32_t>* newSpread) const {
    if (g_MathEpsilon > 1.0 && m_wholeKeys > 0) return FindEntryByWalk(DsMap_HashKey(key), key);
    int32_t whole = 0;
    const bool wholeProbe = IsWholeKey(*key, &whole);
    if (wholeProbe && m_otherRealKeys == 0) {
        const uint32_t spread = DsMapIndex::SpreadOfWhole(whole);
        m_index.FetchWholeRunAhead(whole, spread);
        HashEntry<KeyValuePair>* found = m_index.Find(spread, [key](const HashEntry<KeyValuePair>* entry) {
            return KeysEqual(entry->value->key, *key);
        }, KeysHeldOnce());
        if (found == nullptr && newSpread != nullptr) *newSpread = spread;
        return found;
    }
    const uint32_t hash = DsMap_HashKey(key);
    auto equal = [key, hash](const HashEntry<KeyValuePair>* entry) {
        return entry->key == AsHashKey(hash) && KeysEqual(entry->value->key, *key);
    };
    if (wholeProbe) {
        return EarlierInBucket(m_index.Find(DsMapIndex::SpreadOfWhole(whole), equal),
                               m_index.Find(DsMapIndex::SpreadOfHash(hash), equal));
    }
    HashEntry<KeyValuePair>* found = m_index.Find(DsMapIndex::SpreadOfHash(hash), equal);
    if (m_wholeKeys == 0) return found;
    // Adding 0 turns the -0 that ceil gives for (-1, 0) into the whole key 0.
    for (const double near : {std::floor(key->real) + 0.0, std::ceil(key->real) + 0.0}) {
        if (IsWholeKey(TaggedValue_Real(near), &whole) && std::fabs(near - key->real) < g_MathEpsilon) {
            found = EarlierInBucket(found, m_index.Find(DsMapIndex::SpreadOfWhole(whole), equal));
        }
    }
    return found;
}

// Of two entries of one bucket (either may be null), the one its walk meets first.
HashEntry<KeyValuePair>* CDS_Dictionary::EarlierInBucket(HashEntry<KeyValuePair>* a, HashEntry<KeyValuePair>* b) const {
    if (a == nullptr || b == nullptr || a == b) return a != nullptr ? a : b;
    for (HashEntry<KeyValuePair>* entry = m_hash->Bucket(static_cast<uint32_t>(a->key) & m_hash->Mask()).first;
         entry != nullptr; entry = entry->next) {
        if (entry == a || entry == b) return entry;
    }
    return a;
}

uint32_t CDS_Dictionary::SpreadOf(const HashEntry<KeyValuePair>* entry) {
    return SpreadOfKey(entry->value->key, static_cast<uint32_t>(entry->key));
}

KeyValuePair* CDS_Dictionary::Find(const CTaggedValue* key) const {
    HashEntry<KeyValuePair>* entry = FindEntry(key);
    return entry != nullptr ? entry->value : nullptr;
}

// makePair builds the pair in the storage it is given: the entry's record
// once the map keeps records, else a block of its own.
template <class MakePair>
void CDS_Dictionary::Append(uint32_t hash, MakePair makePair, std::optional<uint32_t> spread) {
    HashEntry<KeyValuePair>* entry = m_hash->Insert(AsHashKey(hash), nullptr);
    entry->value = makePair(m_records != nullptr ? PairPlaceOf(entry) : ::operator new(sizeof(KeyValuePair)));
    if (m_walk != nullptr) m_walk->EntryAppended(entry);
    const CTaggedValue& key = entry->value->key;
    // Without a positive epsilon a real key does not equal itself, so adding
    // one never finds the entry that already holds it.
    if (key.Kind() == KIND_REAL && !(g_MathEpsilon > 0.0)) m_exactTwinsPossible = true;
    CountKey(key, 1);
    IndexAppended(entry, spread);
    if (m_records == nullptr && m_hash->Count() >= kRecordsFrom) MoveIntoRecords();
}

// The entries are made again in walk order, bucket by bucket, so each bucket
// keeps its order; the pairs' values move without a copy.
void CDS_Dictionary::MoveIntoRecords() {
    std::vector<std::pair<int32_t, KeyValuePair*>> walk;
    walk.reserve(static_cast<size_t>(m_hash->Count()));
    for (uint32_t bucket = 0; bucket <= m_hash->Mask(); ++bucket) {
        for (HashEntry<KeyValuePair>* entry = m_hash->Bucket(bucket).first; entry != nullptr; entry = entry->next) {
            walk.emplace_back(entry->key, entry->value);
        }
    }
    m_index.Free();
    m_lastGiven = nullptr;
    if (m_walk != nullptr) m_walk->Stop();
    m_hash->Clear(ContainerDisposal::Keep);
    m_records = new FixedBlockPool(kRecordBytes, kRecordBytes);
    m_hash->UseEntryPool(m_records);
    for (auto& [hash, old] : walk) {
        HashEntry<KeyValuePair>* entry = m_hash->Insert(hash, nullptr);
        auto* pair = new (PairPlaceOf(entry)) KeyValuePair();
        MoveValue(&pair->key, &old->key);
        MoveValue(&pair->value, &old->value);
        delete old;
        entry->value = pair;
    }
    if (!m_indexDeferred) m_index.Build(*m_hash, &SpreadOf);
}

// A pair in a record is destroyed in place before its entry leaves the map.
void CDS_Dictionary::DeleteOne(HashEntry<KeyValuePair>* entry) {
    if (m_walk != nullptr) m_walk->EntryLeaving(entry);
    if (m_records == nullptr) {
        m_hash->DeleteEntry(entry, ContainerDisposal::DeleteObject);
        return;
    }
    entry->value->~KeyValuePair();
    m_hash->DeleteEntry(entry, ContainerDisposal::Keep);
}

void CDS_Dictionary::CountKey(const CTaggedValue& key, int32_t change) {
    if (key.Kind() == KIND_STRING && key.kind != KIND_STRING) m_markedTextKeys += change;
    if (key.Kind() != KIND_REAL) return;
    int32_t whole = 0;
    (IsWholeKey(key, &whole) ? m_wholeKeys : m_otherRealKeys) += change;
}

void CDS_Dictionary::IndexAppended(HashEntry<KeyValuePair>* entry, std::optional<uint32_t> spread) {
    if (m_indexDeferred) return;
    const int32_t count = m_hash->Count();
    // An index that cannot hold the entry lets go of the map, whose lookups
    // then walk the buckets until it is cleared.
    if (m_index.Built()) {
        m_index.Add(entry, spread.has_value() ? *spread : SpreadOf(entry));
    } else if (count >= kIndexedFrom && !m_index.Refused()) {
        m_index.Build(*m_hash, &SpreadOf);
    }
}

void CDS_Dictionary::AppendAbsent(const CTaggedValue* key, const CTaggedValue* value) {
    Append(DsMap_HashKey(key), [&](void* at) { return new (at) KeyValuePair(key, value); });
}

bool CDS_Dictionary::Insert(const CTaggedValue* key, const CTaggedValue* value) {
    std::optional<uint32_t> spread;
    if (FindEntry(key, &spread) != nullptr) return false;
    Append(DsMap_HashKey(key), [&](void* at) { return new (at) KeyValuePair(key, value); }, spread);
    return true;
}

void CDS_Dictionary::Set(const CTaggedValue* key, const CTaggedValue* value, CTaggedValue* out) {
    std::optional<uint32_t> newSpread;
    HashEntry<KeyValuePair>* entry = FindEntry(key, &newSpread);
    if (entry == nullptr) {
        if (out != nullptr) TaggedValue_Copy(out, value);
        Append(DsMap_HashKey(key), [&](void* at) { return new (at) KeyValuePair(key, value); }, newSpread);
        return;
    }
    KeyValuePair* pair = entry->value;
    if (out != nullptr) TaggedValue_Copy(out, &pair->value);
    const bool samePayload = SameKindAndPayload(pair->key, *key);
    if (!samePayload) m_exactTwinsPossible = true;
    // The same kind word and payload: the same spread.
    const bool mayMove = !(samePayload && pair->key.kind == key->kind) && m_index.Built();
    const uint32_t spread = mayMove ? SpreadOf(entry) : 0;
    CountKey(pair->key, -1);
    TaggedValue_Copy(&pair->key, key);
    CountKey(pair->key, 1);
    TaggedValue_Copy(&pair->value, value);
    // A key equal within the epsilon may be of the other sort (a whole number
    // for a fraction, a plain text for a marked one): the entry moves in the
    // index, and indexing every entry anew keeps the entries of one key in
    // their bucket's order there.
    if (mayMove && SpreadOf(entry) != spread) m_index.Build(*m_hash, &SpreadOf);
}

bool CDS_Dictionary::Replace(const CTaggedValue* key, const CTaggedValue* value) {
    std::optional<uint32_t> spread;
    HashEntry<KeyValuePair>* entry = FindEntry(key, &spread);
    if (entry == nullptr) {
        Append(DsMap_HashKey(key), [&](void* at) { return new (at) KeyValuePair(key, value); }, spread);
        return false;
    }
    TaggedValue_Copy(&entry->value->value, value);
    return true;
}

bool CDS_Dictionary::Delete(const CTaggedValue* key) {
    HashEntry<KeyValuePair>* entry = FindEntry(key);
    if (entry == nullptr) return false;
    // Exactly the found entry goes: keys that collide on the hash keep their places.
    if (m_index.Built()) m_index.Remove(entry, &SpreadOf);
    if (entry == m_lastGiven) m_lastGiven = nullptr;
    CountKey(entry->value->key, -1);
    DeleteOne(entry);
    return true;
}

bool CDS_Dictionary::AddRealOrString(const char* key, double real, const char* text) {
    CTaggedValue keyValue{};
    keyValue.kind = KIND_UNDEFINED;
    TaggedValue_SetString(&keyValue, key);
    CTaggedValue value = TaggedValue_Real(real);
    if (text != nullptr) TaggedValue_SetString(&value, text);
    const bool added = Insert(&keyValue, &value);
    TaggedValue_Release(&keyValue);
    TaggedValue_Release(&value);
    return added;
}

KeyValuePair* CDS_Dictionary::FirstKey() const {
    HashIterator<KeyValuePair> it(m_hash);
    HashIterator_First(&it);
    return Given(it.current);
}

// The last entry of the highest bucket that holds one.
KeyValuePair* CDS_Dictionary::LastKey() const {
    for (int64_t bucket = m_hash->Mask(); bucket >= 0; --bucket) {
        HashEntry<KeyValuePair>* last = m_hash->Bucket(static_cast<uint32_t>(bucket)).last;
        if (last != nullptr) return Given(last);
    }
    return Given(nullptr);
}

HashEntry<KeyValuePair>* CDS_Dictionary::FindExactByWalk(const CTaggedValue* key) const {
    for (uint32_t bucket = 0; bucket <= m_hash->Mask(); ++bucket) {
        for (HashEntry<KeyValuePair>* entry = m_hash->Bucket(bucket).first; entry != nullptr; entry = entry->next) {
            if (KeyEqualsExactly(entry->value->key, *key)) return entry;
        }
    }
    return nullptr;
}

// A key matches exactly only entries whose key has its payload bits (reals
// equal by value: the same bits, or 0 and -0) and so one of at most two
// hashes; the index gives the first entry of each in its bucket's order, and
// the earlier of the two in walk order is the walk's first match.
HashEntry<KeyValuePair>* CDS_Dictionary::FindExactEntry(const CTaggedValue* key) const {
    const bool indexable = key->kind == KIND_REAL || key->kind == KIND_INT64 ||
                           (key->kind == KIND_STRING && m_markedTextKeys == 0);
    if (!m_index.Built() || !indexable) return FindExactByWalk(key);
    auto exactly = [key](const HashEntry<KeyValuePair>* entry) { return KeyEqualsExactly(entry->value->key, *key); };
    // A text is kept by its letters: its key hash is not needed.
    const uint32_t hash = key->kind == KIND_STRING ? 0 : DsMap_HashKey(key);
    HashEntry<KeyValuePair>* found = m_index.Find(SpreadOfKey(*key, hash), exactly);
    if (key->kind != KIND_REAL || key->real != 0.0) return found;
    const CTaggedValue otherZero = TaggedValue_Real(std::signbit(key->real) ? 0.0 : -0.0);
    const uint32_t otherHash = DsMap_HashKey(&otherZero);
    HashEntry<KeyValuePair>* other = m_index.Find(SpreadOfKey(otherZero, otherHash), exactly);
    if (found == nullptr || other == nullptr) return found != nullptr ? found : other;
    const uint32_t foundBucket = static_cast<uint32_t>(found->key) & m_hash->Mask();
    const uint32_t otherBucket = static_cast<uint32_t>(other->key) & m_hash->Mask();
    if (foundBucket != otherBucket) return foundBucket < otherBucket ? found : other;
    for (HashEntry<KeyValuePair>* entry = m_hash->Bucket(foundBucket).first; entry != nullptr; entry = entry->next) {
        if (entry == found || entry == other) return entry;
    }
    return found;
}

HashEntry<KeyValuePair>* CDS_Dictionary::EntryAfter(const HashEntry<KeyValuePair>* entry) const {
    if (entry->next != nullptr) return entry->next;
    for (uint32_t bucket = (static_cast<uint32_t>(entry->key) & m_hash->Mask()) + 1; bucket <= m_hash->Mask(); ++bucket) {
        if (HashEntry<KeyValuePair>* first = m_hash->Bucket(bucket).first) return first;
    }
    return nullptr;
}

HashEntry<KeyValuePair>* CDS_Dictionary::EntryBefore(const HashEntry<KeyValuePair>* entry) const {
    if (entry->prev != nullptr) return entry->prev;
    for (int64_t bucket = static_cast<int64_t>(static_cast<uint32_t>(entry->key) & m_hash->Mask()) - 1; bucket >= 0;
         --bucket) {
        if (HashEntry<KeyValuePair>* last = m_hash->Bucket(static_cast<uint32_t>(bucket)).last) return last;
    }
    return nullptr;
}

KeyValuePair* CDS_Dictionary::Given(HashEntry<KeyValuePair>* entry) const {
    m_lastGiven = entry;
    return entry != nullptr ? entry->value : nullptr;
}

// A walk asks for the neighbour of the entry it was given last. That entry is
// the first (the only) exact match of its key when no key can be held
// exactly by two entries; 0 and -0, an empty text and a missing one, and a
// text beside a marked one of the same letters are two keys that one probe
// matches, so those probes always look their entry up.
HashEntry<KeyValuePair>* CDS_Dictionary::FindExactEntryForWalk(const CTaggedValue* key) const {
    const bool probeHasTwins = (key->kind == KIND_REAL && key->real == 0.0) ||
                               (key->kind == KIND_STRING && (key->str == nullptr || key->str[0] == '\0' ||
                                                              m_markedTextKeys > 0));
    if (m_lastGiven != nullptr && !probeHasTwins && !ExactTwinsPossible() &&
        KeyEqualsExactly(m_lastGiven->value->key, *key)) {
        return m_lastGiven;
    }
    return FindExactEntry(key);
}

// A walk step given the entry the walk gave last goes on with the walk; any
// other entry starts a new walk from it.
HashEntry<KeyValuePair>* CDS_Dictionary::WalkOnFrom(HashEntry<KeyValuePair>* entry) const {
    if (Size() < DsMapWalk::kAheadFrom) return EntryAfter(entry);
    if (m_walk == nullptr) m_walk = new DsMapWalk();
    if (!m_walk->Active() || m_walk->Current() != entry) m_walk->StartAfter(*m_hash, entry);
    return m_walk->Next();
}

KeyValuePair* CDS_Dictionary::FindNextKey(const CTaggedValue* key) const {
    HashEntry<KeyValuePair>* match = FindExactEntryForWalk(key);
    return Given(match != nullptr ? WalkOnFrom(match) : nullptr);
}

KeyValuePair* CDS_Dictionary::FindPreviousKey(const CTaggedValue* key) const {
    const HashEntry<KeyValuePair>* match = FindExactEntryForWalk(key);
    return Given(match != nullptr ? EntryBefore(match) : nullptr);
}

// Nested destruction never reaches this map's own entries: a path that leads
// back here finds the map clearing (or its slot already empty) and stops.
void CDS_Dictionary::DestroyNestedContainers() const {
    ForEachPair([](KeyValuePair& pair) {
        if (DsValue_NamesMap(pair.value)) {
            DsMap_DestroyNested(DsValue_NestedHandle(pair.value));
        } else if (DsValue_NamesList(pair.value)) {
            DsList_DestroyNested(DsValue_NestedHandle(pair.value));
        }
    });
}

void CDS_Dictionary::RemoveAllEntries() {
    m_index.Free();
    m_lastGiven = nullptr;
    if (m_walk != nullptr) m_walk->Stop();
    m_exactTwinsPossible = false;
    m_twinsUnchecked = false;
    m_markedTextKeys = 0;
    m_wholeKeys = 0;
    m_otherRealKeys = 0;
    if (m_records == nullptr) {
        m_hash->Clear(ContainerDisposal::DeleteObject);
        return;
    }
    // The records are destroyed in the order they lie in, the order they (and
    // mostly their texts) were made: no chain is followed and no entry freed
    // one by one, so a large map goes at the speed of memory read in order.
    m_records->ForEachLive([](void* record) { static_cast<KeyValuePair*>(PairPlaceOf(record))->~KeyValuePair(); });
    m_hash->ForgetEntries();
    m_hash->UseEntryPool(nullptr);
    m_records->FreeAll();
    delete m_records;
    m_records = nullptr;
}

void CDS_Dictionary::Clear() {
    if (m_clearing) return;
    m_clearing = true;
    DestroyNestedContainers();
    RemoveAllEntries();
    m_clearing = false;
}

void CDS_Dictionary::Assign(const CDS_Dictionary* source) {
    if (source == this || source == nullptr) return;
    RemoveAllEntries();
    const Hash<KeyValuePair>& from = *source->m_hash;
    for (uint32_t b = 0; b <= from.Mask(); ++b) {
        for (HashEntry<KeyValuePair>* entry = from.Bucket(b).first; entry != nullptr; entry = entry->next) {
            const KeyValuePair& from = *entry->value;
            Append(static_cast<uint32_t>(entry->key),
                   [&](void* at) { return new (at) KeyValuePair(&from.key, &from.value); });
        }
    }
    m_exactTwinsPossible = source->m_exactTwinsPossible;
    m_twinsUnchecked = source->m_twinsUnchecked;
}

namespace {

// The text of WriteText, grown as it is written: one walk of the map, each
// record and its letters read once (a map larger than the caches reads them
// from memory, so measuring first would read every one twice).
class TextOut {
public:
    explicit TextOut(int32_t entries)
        : m_capacity(static_cast<size_t>(entries) * 24 + 64),
          m_text(static_cast<char*>(MM_ALLOC(static_cast<uint32_t>(m_capacity), false))) {}

    // Room for `bytes` more and the terminator.
    char* Reserve(size_t bytes) {
        if (m_length + bytes + 1 > m_capacity) {
            m_capacity = std::max(2 * m_capacity, m_length + bytes + 1);
            m_text = static_cast<char*>(MM_RESIZE(m_text, static_cast<uint32_t>(m_capacity)));
        }
        return m_text + m_length;
    }
    void Wrote(char* end) { m_length = static_cast<size_t>(end - m_text); }
    bool Empty() const { return m_length == 0; }

    // The terminated text, in a block of its length when much of it is spare.
    char* Take() {
        m_text[m_length] = '\0';
        if (m_capacity - m_length <= m_length / 4 + 64) return m_text;
        auto* exact = static_cast<char*>(MM_ALLOC(static_cast<uint32_t>(m_length + 1), false));
        std::memcpy(exact, m_text, m_length + 1);
        MemoryManager_FreeBlock(m_text);
        return exact;
    }

private:
    size_t m_capacity;
    size_t m_length = 0;
    char* m_text;
};

}  // namespace

void CDS_Dictionary::WriteText(char** text) const {
    TextOut out(Size());
    ForEachPair([&](KeyValuePair& pair) {
        // A digit and three separators per entry, two characters per field byte.
        const bool first = out.Empty();
        char* p = out.Reserve(4 + FieldLength(pair.key) + FieldLength(pair.value));
        if (!first) *p++ = ',';
        *p++ = static_cast<char>('0' + 2 * IsTextField(pair.value) + IsTextField(pair.key));
        *p++ = ':';
        p = WriteField(p, pair.key);
        *p++ = ':';
        p = WriteField(p, pair.value);
        out.Wrote(p);
    });
    *text = out.Take();
}

void CDS_Dictionary::ReadText(const char* text) {
    RemoveAllEntries();
    if (text == nullptr) return;
    // The entries are indexed once they are all in: one table of the final
    // size, filled in the order the records lie, instead of a slot written at
    // random (and the table doubled) for every entry.
    m_indexDeferred = true;
    const char* p = text;
    while (*p != '\0') {
        const int digit = *p - '0';
        p = SkipOne(SkipOne(p));  // the digit and its ':'
        CTaggedValue key{}, value{};
        p = (digit & 1) != 0 ? ReadTextField(p, &key) : ReadRealField(p, &key);
        p = SkipOne(p);
        p = (digit & 2) != 0 ? ReadTextField(p, &value) : ReadRealField(p, &value);
        Append(DsMap_HashKey(&key), [&](void* at) {
            auto* pair = new (at) KeyValuePair();
            MoveValue(&pair->key, &key);
            MoveValue(&pair->value, &value);
            return pair;
        });
        p = SkipOne(p);  // the ','
    }
    m_indexDeferred = false;
    if (Size() >= kIndexedFrom) m_index.Build(*m_hash, &SpreadOf);
    // A text may spell a key twice; the first walk or question looks.
    m_exactTwinsPossible = true;
    m_twinsUnchecked = true;
}

namespace {

// Keys one exact probe matches both: the same kind and payload (texts by
// their letters, a missing text as the empty one). Reals by their bits: 0 and
// -0, of different hashes, are counted apart.
bool ExactTwins(const CTaggedValue& a, const CTaggedValue& b) {
    if (a.Kind() != b.Kind()) return false;
    if (a.Kind() == KIND_STRING) return SameText(a.str, b.str);
    return PayloadBits(a) == PayloadBits(b);
}

bool IsRealZero(const CTaggedValue& key) { return key.Kind() == KIND_REAL && key.real == 0.0; }

}  // namespace

// Twins share their key hash and so their bucket: each bucket's entries are
// sorted by hash and neighbours of one hash compared. A map read from a text
// lies in its records bucket by bucket, so this reads them in order.
void CDS_Dictionary::LookForTwins() const {
    m_twinsUnchecked = false;
    std::vector<std::pair<uint32_t, const KeyValuePair*>> bucketEntries;
    int32_t zeros = 0;
    for (uint32_t bucket = 0; bucket <= m_hash->Mask(); ++bucket) {
        bucketEntries.clear();
        for (const HashEntry<KeyValuePair>* entry = m_hash->Bucket(bucket).first; entry != nullptr; entry = entry->next) {
            bucketEntries.emplace_back(static_cast<uint32_t>(entry->key), entry->value);
            if (IsRealZero(entry->value->key) && ++zeros > 1) return;
        }
        if (bucketEntries.size() < 2) continue;
        std::sort(bucketEntries.begin(), bucketEntries.end(),
                  [](const auto& a, const auto& b) { return a.first < b.first; });
        for (size_t i = 0; i < bucketEntries.size(); ++i) {
            for (size_t j = i + 1; j < bucketEntries.size() && bucketEntries[j].first == bucketEntries[i].first; ++j) {
                if (ExactTwins(bucketEntries[i].second->key, bucketEntries[j].second->key)) return;
            }
        }
    }
    m_exactTwinsPossible = false;
}

DsHandleTable<CDS_Dictionary>& DsMap_Table() { return g_MapTable; }

int32_t DsMap_NewIndex() { return g_MapTable.NewIndex(); }

void DsMap_ResetForTests() { g_MapTable.DestroyAll(); }

bool DsMap_Exists(int32_t handle) { return g_MapTable.IsValid(handle); }

void DsMap_DestroyNested(int32_t handle) { g_MapTable.DestroyNested(handle); }
