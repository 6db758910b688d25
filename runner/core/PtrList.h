// A list of pointers with add-unique: small sets of instances collected for one
// operation, emptied by resetting the count and reused without freeing.
#pragma once

#include "core/MemoryManager.h"
#include "core/OutOfMemory.h"

#include <cstdint>

template <class T>
class List {
public:
    static constexpr int32_t kInitialCapacity = 32;

    List() { Grow(kInitialCapacity); }
    ~List() { Free(); }

    List(const List&) = delete;
    List& operator=(const List&) = delete;

    T* Get(int32_t index) const { return index >= 0 && index < count_ ? items_[index] : nullptr; }
    int32_t Count() const { return count_; }
    int32_t Capacity() const { return capacity_; }

    // Empties the list; the slots stay allocated for the next use.
    void Reset() { count_ = 0; }

    // Releases the slots; a later add starts again with the initial capacity.
    void Free() {
        MemoryManager_FreeBlock(items_);
        items_ = nullptr;
        capacity_ = 0;
        count_ = 0;
    }

    // Grows first when full, even when `item` turns out to be present already.
    friend int32_t PtrArray_AddUnique(List* list, T* item) {
        if (list->count_ == list->capacity_) {
            list->Grow(list->capacity_ == 0 ? kInitialCapacity : list->capacity_ * 2);
        }
        for (int32_t index = 0; index < list->count_; ++index) {
            if (list->items_[index] == item) return index;
        }
        list->items_[list->count_] = item;
        return list->count_++;
    }

private:
    // The resize zero-fills the new slots.
    void Grow(int32_t newCapacity) {
        if (newCapacity > INT32_MAX / static_cast<int32_t>(sizeof(T*))) OutOfMemory_Fatal();
        MemoryManager_ResizeSlot(&items_, static_cast<uint32_t>(newCapacity) * uint32_t{sizeof(T*)}, __FILE__, __LINE__);
        capacity_ = newCapacity;
    }

    T** items_ = nullptr;
    int32_t capacity_ = 0;
    int32_t count_ = 0;
};

// The set of instances a with statement over an object visits: adds `instance`
// and answers whether it was a member already. Membership is judged by whether
// the set grew, so a repeat of the most recent member is recognised too.
template <class T>
bool WithSet_Add(List<T>* set, T* instance) {
    int32_t countBefore = set->Count();
    PtrArray_AddUnique(set, instance);
    return set->Count() == countBefore;
}
