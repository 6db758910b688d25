// The object-list nodes that hold one instance, oldest first. Most instances
// are in two to four lists (own and tree, a few more with ancestors): those sit
// inside the instance record, so making an instance costs no block for them;
// more spill into a vector.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <vector>

#include "core/LinkedList.h"

struct CLiveInstance;

// A node of an object's instance list that holds the instance.
struct ObjectListMembership {
    SLinkedList<CLiveInstance>* list;
    SLinkedListNode<CLiveInstance>* node;
};

class ObjectListMemberships {
public:
    static constexpr size_t kInline = 4;

    ObjectListMembership* begin() { return Data(); }
    ObjectListMembership* end() { return Data() + m_count; }
    const ObjectListMembership* begin() const { return Data(); }
    const ObjectListMembership* end() const { return Data() + m_count; }
    size_t size() const { return m_count; }
    bool empty() const { return m_count == 0; }

    void push_back(const ObjectListMembership& membership) {
        if (!m_spilled && m_count == kInline) Spill();
        if (m_spilled) {
            m_overflow.push_back(membership);
        } else {
            m_inline[m_count] = membership;
        }
        ++m_count;
    }

    // Keeps the order of the others.
    void erase(ObjectListMembership* at) {
        std::move(at + 1, end(), at);
        --m_count;
        if (m_spilled) m_overflow.pop_back();
    }

    // Back to the inline places; a spilled vector keeps its block for reuse.
    void clear() {
        m_count = 0;
        m_spilled = false;
        m_overflow.clear();
    }

private:
    ObjectListMembership* Data() { return m_spilled ? m_overflow.data() : m_inline.data(); }
    const ObjectListMembership* Data() const { return m_spilled ? m_overflow.data() : m_inline.data(); }

    void Spill() {
        m_overflow.assign(m_inline.begin(), m_inline.begin() + static_cast<std::ptrdiff_t>(m_count));
        m_spilled = true;
    }

    std::array<ObjectListMembership, kInline> m_inline{};
    std::vector<ObjectListMembership> m_overflow;
    size_t m_count = 0;
    bool m_spilled = false;
};
