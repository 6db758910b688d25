#include "world/LiveInstance.h"

namespace {

void LinkBefore(InstanceChain& chain, CLiveInstance* instance, CLiveInstance* successor) {
    instance->chain_next = successor;
    instance->chain_prev = successor->chain_prev;
    if (successor->chain_prev != nullptr) {
        successor->chain_prev->chain_next = instance;
    } else {
        chain.first = instance;
    }
    successor->chain_prev = instance;
}

void LinkAtEnd(InstanceChain& chain, CLiveInstance* instance) {
    instance->chain_next = nullptr;
    instance->chain_prev = chain.last;
    if (chain.last != nullptr) {
        chain.last->chain_next = instance;
    } else {
        chain.first = instance;
    }
    chain.last = instance;
}

}  // namespace

// Before the first instance that is strictly deeper, so equal depths keep the
// order in which they came. The chain is sorted, so that place is found walking
// back from the end: right after the last instance that is not deeper. New
// instances mostly go at or near the end, which makes the walk short.
void InstanceChain::Insert(CLiveInstance* instance) {
    ++count;
    instance->sort_depth = instance->depth;
    CLiveInstance* predecessor = last;
    while (predecessor != nullptr && predecessor->sort_depth > instance->depth) predecessor = predecessor->chain_prev;
    CLiveInstance* successor = predecessor != nullptr ? predecessor->chain_next : first;
    if (successor != nullptr) {
        LinkBefore(*this, instance, successor);
    } else {
        LinkAtEnd(*this, instance);
    }
}

void InstanceChain::Append(CLiveInstance* instance) {
    ++count;
    instance->sort_depth = instance->depth;
    LinkAtEnd(*this, instance);
}

// An instance that is in no chain (already removed) is left alone, so a second
// removal does not break the links or the count.
void InstanceChain::Remove(CLiveInstance* instance) {
    const bool linked = instance->chain_prev != nullptr ? instance->chain_prev->chain_next == instance
                                                        : first == instance;
    if (!linked) return;
    (instance->chain_prev != nullptr ? instance->chain_prev->chain_next : first) = instance->chain_next;
    (instance->chain_next != nullptr ? instance->chain_next->chain_prev : last) = instance->chain_prev;
    instance->chain_next = nullptr;
    instance->chain_prev = nullptr;
    --count;
}
