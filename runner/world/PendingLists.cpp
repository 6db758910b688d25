/*
 * Keeps each list in step with one bit of an instance's `listed` byte. Add sets the bit as it
 * appends, while Reset and Forget clear it as they remove. The bit and the membership must change
 * together, since a bit left behind would make Add refuse the instance.
 */
#include "world/PendingLists.h"

#include "world/LiveInstance.h"

#include <algorithm>

PendingList ObjectChangeList(kListedObjectChange);
PendingList DepthChangeList(kListedDepthChange);
PendingList ActivationList(kListedActivation);

bool PendingList::Holds(const CLiveInstance* instance) const { return (instance->listed & m_mark) != 0; }

bool PendingList::Add(CLiveInstance* instance) {
    if (instance == nullptr || Holds(instance)) return false;
    instance->listed = static_cast<uint8_t>(instance->listed | m_mark);
    m_items.push_back(instance);
    return true;
}

void PendingList::Unmark(CLiveInstance* instance) {
    instance->listed = static_cast<uint8_t>(instance->listed & ~m_mark);
}

// The marks and flags a drain reads lie in the record's first cache line.
void PendingList::AskFor(const CLiveInstance* instance) { InstanceChain::PrefetchOrderLine(instance); }

void PendingList::Reset() {
    for (CLiveInstance* instance : m_items) Unmark(instance);
    m_items.clear();
}

void PendingList::Forget(CLiveInstance* instance) {
    if (!Holds(instance)) return;
    Unmark(instance);
    // The others keep their order. This search is linear in the list, which the mark test spares
    // an unlisted instance.
    m_items.erase(std::remove(m_items.begin(), m_items.end(), instance), m_items.end());
}

void PendingLists_ForgetInstance(CLiveInstance* instance) {
    if (instance->listed == 0) return;
    ObjectChangeList.Forget(instance);
    DepthChangeList.Forget(instance);
    ActivationList.Forget(instance);
}
