// A walk over an object's instance list asks for the records of the instances
// some nodes ahead of the one it visits. A visit costs far less than fetching a
// record from memory, so asking for the next record only would leave the walk
// waiting for most of them once a room's records outgrow the caches.
//
// The scout that runs ahead holds nodes the walk has not reached. A visit may
// free nodes (an instance leaving the list), so the scout checks the list's
// removal count before it moves and starts again from the walk's next node
// when anything was freed: it never reads a freed node.
#pragma once

#include "core/LinkedList.h"
#include "world/LiveInstance.h"

#include <cstdint>

class ObjectListReadAhead {
public:
    using Node = SLinkedListNode<CLiveInstance>;

    // How many nodes ahead of the visited one the records are asked for.
    static constexpr int32_t kNodesAhead = 16;

    ObjectListReadAhead(const SLinkedList<CLiveInstance>& list, Node* from) : m_list(list) { Restart(from); }

    // Called once per visit with the node the walk goes to after it.
    void Step(Node* next) {
        if (m_removals != m_list.Removals()) {
            Restart(next);
        } else if (m_scout != nullptr) {
            AskForNodeAndRecord(m_scout);
            m_scout = m_scout->next;
        }
    }

    // The node the scout reads next, for tests.
    const Node* Scout() const { return m_scout; }

private:
    void Restart(Node* from) {
        m_removals = m_list.Removals();
        m_scout = from;
        for (int32_t ahead = 0; ahead < kNodesAhead && m_scout != nullptr; ++ahead) {
            AskForNodeAndRecord(m_scout);
            m_scout = m_scout->next;
        }
    }

    // The node after this one is asked for too: the scout reads it next.
    static void AskForNodeAndRecord(const Node* node) {
        if (node->next != nullptr) __builtin_prefetch(node->next);
        if (node->item != nullptr) InstanceChain::Prefetch(node->item);
    }

    const SLinkedList<CLiveInstance>& m_list;
    Node* m_scout = nullptr;
    uint64_t m_removals = 0;
};
