// A doubly linked list of item pointers; the nodes belong to the list, the items
// only when the owner clears with a disposal mode.
#pragma once

#include "core/ContainerDisposal.h"
#include "core/FixedBlockPool.h"
#include "core/MemoryManager.h"

#include <cstdint>

template <class T>
struct SLinkedListNode {
    SLinkedListNode* next;
    SLinkedListNode* prev;
    T* item;
};

template <class T>
class SLinkedList {
public:
    using Node = SLinkedListNode<T>;

    SLinkedList() = default;
    ~SLinkedList() { Clear(ContainerDisposal::Keep); }

    SLinkedList(const SLinkedList&) = delete;
    SLinkedList& operator=(const SLinkedList&) = delete;

    // Nodes come from the pool from now on (an empty list only): lists walked
    // often keep their nodes packed together.
    void UseNodePool(FixedBlockPool* pool) {
        if (count_ == 0) nodePool_ = pool;
    }

    // Answers the node, which the caller may keep to remove it in constant time.
    Node* Append(T* item) {
        auto* node = static_cast<Node*>(nodePool_ != nullptr ? nodePool_->Allocate()
                                                             : MM_ALLOC(uint32_t{sizeof(Node)}, false));
        node->next = nullptr;
        node->prev = last_;
        node->item = item;
        if (last_ != nullptr) {
            last_->next = node;
        } else {
            first_ = node;
        }
        last_ = node;
        ++count_;
        return node;
    }

    // Unlinks and frees a node of this list.
    void RemoveNode(Node* node) {
        (node->prev != nullptr ? node->prev->next : first_) = node->next;
        (node->next != nullptr ? node->next->prev : last_) = node->prev;
        FreeNode(node);
        --count_;
    }

    // Removes the node nearest the head that holds `item`.
    bool Remove(T* item) {
        for (Node* node = first_; node != nullptr; node = node->next) {
            if (node->item != item) continue;
            (node->prev != nullptr ? node->prev->next : first_) = node->next;
            (node->next != nullptr ? node->next->prev : last_) = node->prev;
            FreeNode(node);
            --count_;
            return true;
        }
        return false;
    }

    // The chain is detached before any item is disposed of, so an item's
    // destructor that removes itself from this list finds it already empty.
    void Clear(ContainerDisposal mode = ContainerDisposal::Keep) {
        Node* node = first_;
        first_ = nullptr;
        last_ = nullptr;
        count_ = 0;
        while (node != nullptr) {
            Node* next = node->next;
            T* item = node->item;
            FreeNode(node);
            Container_Dispose(item, mode);
            node = next;
        }
    }

    Node* First() const { return first_; }
    Node* Last() const { return last_; }
    int32_t Count() const { return count_; }
    // Counts every node ever freed: a walker that holds nodes further ahead
    // than the next one knows from a change that they may be gone.
    uint64_t Removals() const { return removals_; }

private:
    void FreeNode(Node* node) {
        ++removals_;
        if (nodePool_ != nullptr) {
            nodePool_->Free(node);
        } else {
            MemoryManager_FreeBlock(node);
        }
    }

    FixedBlockPool* nodePool_ = nullptr;
    Node* first_ = nullptr;
    Node* last_ = nullptr;
    int32_t count_ = 0;
    uint64_t removals_ = 0;
};
