// A map from 32-bit integer keys to item pointers with a bucket count fixed at
// construction. It never rehashes on its own, so its walk order (bucket 0
// upwards, each bucket in insertion order) is stable and other parts of the
// runner depend on it; an owner whose order does not matter may Rehash.
#pragma once

#include "core/ContainerDisposal.h"
#include "core/FixedBlockPool.h"
#include "core/MemoryManager.h"

#include <cstdint>

template <class T>
struct HashEntry {
    HashEntry* prev;
    HashEntry* next;
    int32_t key;
    T* value;
};

template <class T>
struct HashBucket {
    HashEntry<T>* first;
    HashEntry<T>* last;
};

// Larger requests are clamped so the bucket array stays one manageable block.
inline constexpr uint32_t kHashMaxBuckets = 1u << 24;

template <class T>
class Hash {
public:
    // The mask is bucketCount - 1, so any count of at least 1 keeps every bucket
    // index in range; only powers of two spread keys over every bucket.
    explicit Hash(uint32_t bucketCount) {
        if (bucketCount == 0) bucketCount = 1;
        if (bucketCount > kHashMaxBuckets) bucketCount = kHashMaxBuckets;
        mask_ = bucketCount - 1;
        buckets_ = static_cast<HashBucket<T>*>(MM_ALLOC(bucketCount * uint32_t{sizeof(HashBucket<T>)}, true));
    }

    // The entries belong to the map; the values only when the owner clears with a
    // disposal mode before the map goes away.
    ~Hash() {
        Clear(ContainerDisposal::Keep);
        MemoryManager_FreeBlock(buckets_);
    }

    Hash(const Hash&) = delete;
    Hash& operator=(const Hash&) = delete;

    // Entries come from the pool from now on (an empty map only): a map of many
    // entries keeps them packed together.
    void UseEntryPool(FixedBlockPool* pool) {
        if (count_ == 0) entryPool_ = pool;
    }

    // Appends at the tail of the key's bucket; an existing entry with the same
    // key is not looked for and stays in front of the new one.
    HashEntry<T>* Insert(int32_t key, T* value) {
        HashBucket<T>& bucket = BucketOf(key);
        auto* entry = static_cast<HashEntry<T>*>(entryPool_ != nullptr ? entryPool_->Allocate()
                                                                       : MM_ALLOC(uint32_t{sizeof(HashEntry<T>)}, false));
        entry->prev = bucket.last;
        entry->next = nullptr;
        entry->key = key;
        entry->value = value;
        if (bucket.last != nullptr) {
            bucket.last->next = entry;
        } else {
            bucket.first = entry;
        }
        bucket.last = entry;
        ++count_;
        return entry;
    }

    HashEntry<T>* FindEntry(int32_t key) const {
        for (HashEntry<T>* entry = BucketOf(key).first; entry != nullptr; entry = entry->next) {
            if (entry->key == key) return entry;
        }
        return nullptr;
    }

    T* Find(int32_t key) const {
        HashEntry<T>* entry = FindEntry(key);
        return entry != nullptr ? entry->value : nullptr;
    }

    // Removes the oldest entry with the key. The entry is out of the map before its
    // value is disposed of, so a destructor that looks the key up again finds the
    // map consistent.
    bool Delete(int32_t key, ContainerDisposal mode = ContainerDisposal::Keep) {
        HashEntry<T>* entry = FindEntry(key);
        if (entry == nullptr) return false;
        DeleteEntry(entry, mode);
        return true;
    }

    // Removes one given entry of this map (keys need not be unique, so callers
    // that tell entries apart by their values remove the one they found).
    void DeleteEntry(HashEntry<T>* entry, ContainerDisposal mode = ContainerDisposal::Keep) {
        Unlink(BucketOf(entry->key), entry);
        --count_;
        T* value = entry->value;
        FreeEntry(entry);
        Container_Dispose(value, mode);
    }

    // Buckets are emptied from the last one down; each bucket is detached before
    // its entries are disposed of.
    void Clear(ContainerDisposal mode = ContainerDisposal::Keep) {
        for (int64_t index = mask_; index >= 0; --index) {
            HashBucket<T>& bucket = buckets_[index];
            HashEntry<T>* entry = bucket.first;
            bucket.first = nullptr;
            bucket.last = nullptr;
            while (entry != nullptr) {
                HashEntry<T>* next = entry->next;
                T* value = entry->value;
                FreeEntry(entry);
                --count_;
                Container_Dispose(value, mode);
                entry = next;
            }
        }
    }

    // Empties the buckets without visiting an entry, for an owner whose entry
    // pool is about to give every entry back at once.
    void ForgetEntries() {
        for (uint32_t index = 0; index <= mask_; ++index) buckets_[index] = HashBucket<T>{nullptr, nullptr};
        count_ = 0;
    }

    // Moves every entry to a new bucket array (the count clamped as at
    // construction). Entries with one key keep their relative order, so the
    // oldest with a key stays the one found first.
    void Rehash(uint32_t bucketCount) {
        if (bucketCount == 0) bucketCount = 1;
        if (bucketCount > kHashMaxBuckets) bucketCount = kHashMaxBuckets;
        auto* fresh = static_cast<HashBucket<T>*>(MM_ALLOC(bucketCount * uint32_t{sizeof(HashBucket<T>)}, true));
        const uint32_t freshMask = bucketCount - 1;
        for (uint32_t index = 0; index <= mask_; ++index) {
            HashEntry<T>* entry = buckets_[index].first;
            while (entry != nullptr) {
                HashEntry<T>* next = entry->next;
                HashBucket<T>& bucket = fresh[static_cast<uint32_t>(entry->key) & freshMask];
                entry->prev = bucket.last;
                entry->next = nullptr;
                (bucket.last != nullptr ? bucket.last->next : bucket.first) = entry;
                bucket.last = entry;
                entry = next;
            }
        }
        MemoryManager_FreeBlock(buckets_);
        buckets_ = fresh;
        mask_ = freshMask;
    }

    int32_t Count() const { return count_; }
    uint32_t Mask() const { return mask_; }
    uint32_t BucketCount() const { return mask_ + 1; }
    // Buckets past the mask read as empty.
    const HashBucket<T>& Bucket(uint32_t index) const {
        static constexpr HashBucket<T> kEmpty{nullptr, nullptr};
        return index <= mask_ ? buckets_[index] : kEmpty;
    }

private:
    void FreeEntry(HashEntry<T>* entry) {
        if (entryPool_ != nullptr) {
            entryPool_->Free(entry);
        } else {
            MemoryManager_FreeBlock(entry);
        }
    }

    HashBucket<T>& BucketOf(int32_t key) const { return buckets_[static_cast<uint32_t>(key) & mask_]; }

    static void Unlink(HashBucket<T>& bucket, HashEntry<T>* entry) {
        if (entry->prev != nullptr) {
            entry->prev->next = entry->next;
        } else {
            bucket.first = entry->next;
        }
        if (entry->next != nullptr) {
            entry->next->prev = entry->prev;
        } else {
            bucket.last = entry->prev;
        }
    }

    HashBucket<T>* buckets_ = nullptr;
    FixedBlockPool* entryPool_ = nullptr;
    uint32_t mask_ = 0;
    int32_t count_ = 0;
};

// A walk over a Hash. Bucket index -1 with a null entry marks the end.
template <class T>
struct HashIterator {
    int32_t bucketIndex = 0;
    HashEntry<T>* current = nullptr;
    const Hash<T>* map = nullptr;

    HashIterator() = default;
    explicit HashIterator(const Hash<T>* walked) : map(walked) {}

    bool AtEnd() const { return bucketIndex == -1 && current == nullptr; }
};

template <class T>
void HashIterator_SetEnd(HashIterator<T>* iterator) {
    iterator->bucketIndex = -1;
    iterator->current = nullptr;
}

// From the iterator's bucket index (0 for a fresh walk) to the first entry of the
// next non-empty bucket; null and the end mark when none is left.
template <class T>
T* HashIterator_First(HashIterator<T>* iterator) {
    if (iterator->map == nullptr || iterator->bucketIndex < 0) {
        HashIterator_SetEnd(iterator);
        return nullptr;
    }
    const Hash<T>& map = *iterator->map;
    for (uint32_t index = static_cast<uint32_t>(iterator->bucketIndex); index <= map.Mask(); ++index) {
        HashEntry<T>* first = map.Bucket(index).first;
        if (first != nullptr) {
            iterator->bucketIndex = static_cast<int32_t>(index);
            iterator->current = first;
            return first->value;
        }
    }
    HashIterator_SetEnd(iterator);
    return nullptr;
}

template <class T>
T* HashIterator_Next(HashIterator<T>* iterator) {
    if (iterator->current == nullptr) return nullptr;
    iterator->current = iterator->current->next;
    if (iterator->current != nullptr) return iterator->current->value;
    uint32_t nextBucket = static_cast<uint32_t>(iterator->bucketIndex) + 1;
    if (nextBucket > iterator->map->Mask()) {
        HashIterator_SetEnd(iterator);
        return nullptr;
    }
    iterator->bucketIndex = static_cast<int32_t>(nextBucket);
    return HashIterator_First(iterator);
}
