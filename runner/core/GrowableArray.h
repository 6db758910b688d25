// Growable arrays {count, items} whose item block comes from the memory manager
// and is only ever grown:
//   cARRAY_CLASS            object pointers, owned: length 0 deletes the objects
//   cARRAY_CLASS_NO_DELETE  object pointers, not owned
//   cARRAY_STRUCTURE        plain records stored by value
//   cARRAY_MEMORY           memory-manager blocks, owned: freed on length 0 and Remove
// Slots past the count are always kept zero, so growing the count again always
// shows null pointers or zero records, never stale ones.
#pragma once

#include "core/MemoryManager.h"
#include "core/OutOfMemory.h"

#include <cstdint>
#include <cstring>
#include <type_traits>

namespace growable_array_detail {

template <class Slot>
class Storage {
    static_assert(std::is_trivially_copyable_v<Slot>, "slots are moved and zeroed as raw bytes");

public:
    Storage() = default;
    Storage(const Storage&) = delete;
    Storage& operator=(const Storage&) = delete;

    int32_t Count() const { return count_; }
    Slot* Items() const { return items_; }

protected:
    ~Storage() { MemoryManager_FreeBlock(items_); }

    bool InRange(int32_t index) const { return index >= 0 && index < count_; }

    // Grows the block to hold n slots (never shrinks it); on shrinking the slots
    // past the new count are zeroed, on growing the resize has zeroed them.
    void ResizeTo(int32_t n) {
        if (n < count_) {
            std::memset(static_cast<void*>(items_ + n), 0, sizeof(Slot) * static_cast<size_t>(count_ - n));
        } else {
            uint64_t bytes = uint64_t{sizeof(Slot)} * static_cast<uint64_t>(n);
            if (bytes > 0x7FFFFFFFu) OutOfMemory_Fatal();
            MemoryManager_ResizeSlot(&items_, static_cast<uint32_t>(bytes), __FILE__, __LINE__);
        }
        count_ = n;
    }

    void FreeItems() {
        MemoryManager_FreeBlock(items_);
        items_ = nullptr;
        count_ = 0;
    }

    bool InsertSlot(int32_t index, const Slot& slot) {
        if (index < 0 || index > count_) return false;
        int32_t oldCount = count_;
        ResizeTo(oldCount + 1);
        for (int32_t at = oldCount; at > index; --at) items_[at] = items_[at - 1];
        items_[index] = slot;
        return true;
    }

    // Later slots move down; the vacated last slot is zeroed. The block goes when
    // the count reaches 0.
    void RemoveSlot(int32_t index) {
        for (int32_t at = index; at + 1 < count_; ++at) items_[at] = items_[at + 1];
        std::memset(static_cast<void*>(items_ + count_ - 1), 0, sizeof(Slot));
        --count_;
        if (count_ == 0) FreeItems();
    }

    int32_t count_ = 0;
    Slot* items_ = nullptr;
};

}  // namespace growable_array_detail

// Common operations of the three pointer arrays; Owner supplies
// DisposeElements(), which runs before the block is freed at length 0.
template <class T, class Owner>
class cPointerArrayBase : public growable_array_detail::Storage<T*> {
public:
    // Negative lengths are refused.
    bool SetLength(int32_t n) {
        if (n < 0) return false;
        if (n == this->count_) return true;
        if (n == 0) {
            if (this->items_ != nullptr) {
                static_cast<Owner*>(this)->DisposeElements();
                this->FreeItems();
            }
            this->count_ = 0;
            return true;
        }
        this->ResizeTo(n);
        return true;
    }

    T* Get(int32_t index) const { return this->InRange(index) ? this->items_[index] : nullptr; }

    bool Set(int32_t index, T* element) {
        if (!this->InRange(index)) return false;
        this->items_[index] = element;
        return true;
    }

    // Index may be 0 .. count (appending); other indices are refused.
    bool Insert(int32_t index, T* element) { return this->InsertSlot(index, element); }

    bool Add(T* element) { return this->InsertSlot(this->count_, element); }

    // The removed element is not disposed of: it goes back to the caller.
    bool Remove(int32_t index) {
        if (!this->InRange(index)) return false;
        this->RemoveSlot(index);
        return true;
    }

protected:
    ~cPointerArrayBase() = default;

    // Takes each element out of its slot before handing it over, so a destructor
    // that looks at this array sees the slot empty.
    template <class Dispose>
    void TakeEachElement(Dispose dispose) {
        for (int32_t index = 0; index < this->count_; ++index) {
            T* element = this->items_[index];
            this->items_[index] = nullptr;
            if (element != nullptr) dispose(element);
        }
    }
};

template <class T>
class cARRAY_CLASS : public cPointerArrayBase<T, cARRAY_CLASS<T>> {
public:
    ~cARRAY_CLASS() { this->SetLength(0); }

private:
    friend class cPointerArrayBase<T, cARRAY_CLASS<T>>;
    void DisposeElements() {
        this->TakeEachElement([](T* element) { delete element; });
    }
};

template <class T>
class cARRAY_CLASS_NO_DELETE : public cPointerArrayBase<T, cARRAY_CLASS_NO_DELETE<T>> {
private:
    friend class cPointerArrayBase<T, cARRAY_CLASS_NO_DELETE<T>>;
    void DisposeElements() {
        this->TakeEachElement([](T*) {});
    }
};

// Elements that the memory manager does not recognise are left to their owner.
template <class T = void>
class cARRAY_MEMORY : public cPointerArrayBase<T, cARRAY_MEMORY<T>> {
public:
    ~cARRAY_MEMORY() { this->SetLength(0); }

    // The removed block is freed when the memory manager recognises it.
    bool Remove(int32_t index) {
        if (!this->InRange(index)) return false;
        FreeIfManaged(this->items_[index]);
        this->items_[index] = nullptr;
        this->RemoveSlot(index);
        return true;
    }

private:
    friend class cPointerArrayBase<T, cARRAY_MEMORY<T>>;
    static void FreeIfManaged(T* element) {
        void* block = const_cast<void*>(static_cast<const void*>(element));
        if (MemoryManager_IsManaged(block)) MemoryManager_FreeBlock(block);
    }
    void DisposeElements() { this->TakeEachElement(&FreeIfManaged); }
};

template <class T>
class cARRAY_STRUCTURE : public growable_array_detail::Storage<T> {
public:
    // Negative lengths are refused; new records are zero.
    bool SetLength(int32_t n) {
        if (n < 0) return false;
        if (n == this->count_) return true;
        if (n == 0) {
            this->FreeItems();
            return true;
        }
        this->ResizeTo(n);
        return true;
    }

    T* Get(int32_t index) const { return this->InRange(index) ? &this->items_[index] : nullptr; }

    bool Set(int32_t index, const T& record) {
        if (!this->InRange(index)) return false;
        this->items_[index] = record;
        return true;
    }

    bool Insert(int32_t index, const T& record) { return this->InsertSlot(index, record); }

    bool Add(const T& record) { return this->InsertSlot(this->count_, record); }

    bool Remove(int32_t index) {
        if (!this->InRange(index)) return false;
        this->RemoveSlot(index);
        return true;
    }
};
