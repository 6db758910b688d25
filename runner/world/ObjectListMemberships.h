// The object-list nodes that hold one instance. Most instances are in two
// lists (own and tree), which fit inside the record; an instance with ancestors
// moves its memberships to a block of its own.
#pragma once

#include <cstdint>
#include <cstring>

#include "core/LinkedList.h"
#include "core/MemoryManager.h"
#include "core/OutOfMemory.h"

struct CLiveInstance;

// A node of an object's instance list that holds the instance.
struct ObjectListMembership {
    SLinkedList<CLiveInstance>* list;
    SLinkedListNode<CLiveInstance>* node;
};

class ObjectListMemberships {
public:
    ObjectListMemberships() = default;
    ~ObjectListMemberships() { MemoryManager_FreeBlock(m_spilled); }
    ObjectListMemberships(const ObjectListMemberships&) = delete;
    ObjectListMemberships& operator=(const ObjectListMemberships&) = delete;

    bool empty() const { return m_count == 0; }
    uint32_t size() const { return m_count; }
    ObjectListMembership* begin() { return Items(); }
    ObjectListMembership* end() { return Items() + m_count; }
    const ObjectListMembership* begin() const { return Items(); }
    const ObjectListMembership* end() const { return Items() + m_count; }

    void push_back(const ObjectListMembership& membership) {
        if (m_count == Capacity()) Grow();
        Items()[m_count++] = membership;
    }
    // Keeps the order of the others (the oldest membership of a list is found first).
    void erase(ObjectListMembership* at) {
        ObjectListMembership* last = end();
        std::memmove(at, at + 1, static_cast<size_t>(last - at - 1) * sizeof(ObjectListMembership));
        --m_count;
    }
    void clear() { m_count = 0; }

private:
    static constexpr uint32_t kInline = 2;

    ObjectListMembership* Items() { return m_spilled != nullptr ? m_spilled : m_inline; }
    const ObjectListMembership* Items() const { return m_spilled != nullptr ? m_spilled : m_inline; }
    uint32_t Capacity() const { return m_spilled != nullptr ? m_capacity : kInline; }

    void Grow() {
        const uint32_t capacity = Capacity() * 2;
        if (capacity > UINT32_MAX / sizeof(ObjectListMembership)) OutOfMemory_Fatal();
        auto* grown = static_cast<ObjectListMembership*>(
            MM_ALLOC(capacity * static_cast<uint32_t>(sizeof(ObjectListMembership)), false));
        std::memcpy(grown, Items(), m_count * sizeof(ObjectListMembership));
        MemoryManager_FreeBlock(m_spilled);
        m_spilled = grown;
        m_capacity = capacity;
    }

    ObjectListMembership m_inline[kInline] = {};
    ObjectListMembership* m_spilled = nullptr;
    uint32_t m_count = 0;
    uint32_t m_capacity = 0;
};
