// The instance changes that game code makes during a stage and the step applies
// after it: object changes, depth changes, (de)activations. Each list holds an
// instance at most once; a per-instance mark says whether it is listed, so
// adding is constant time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct CLiveInstance;

class PendingList {
public:
    // The slots are taken at once and kept through resets, as the pointer lists do.
    explicit PendingList(uint8_t mark) : m_mark(mark) { m_items.reserve(kInitialCapacity); }
    ~PendingList() = default;
    PendingList(const PendingList&) = delete;
    PendingList& operator=(const PendingList&) = delete;

    int32_t Count() const { return static_cast<int32_t>(m_items.size()); }
    CLiveInstance* Get(int32_t index) const {
        return index >= 0 && index < Count() ? m_items[static_cast<size_t>(index)] : nullptr;
    }
    bool Holds(const CLiveInstance* instance) const;
    // Appends the instance unless it is listed already; true when it was added.
    bool Add(CLiveInstance* instance);
    // Empties the list and clears its mark on every member.
    void Reset();
    // Empties the list as Reset does, handing each member to `visit` (in list
    // order) once its mark is cleared. The records are asked for a few members
    // ahead, so a long list does not wait for each one's memory in turn.
    template <class Visit>
    void Drain(Visit visit) {
        for (size_t index = 0; index < m_items.size(); ++index) {
            if (index + kDrainReadAhead < m_items.size()) AskFor(m_items[index + kDrainReadAhead]);
            Unmark(m_items[index]);
            visit(m_items[index]);
        }
        m_items.clear();
    }
    // Takes one instance out (an instance deleted while listed).
    void Forget(CLiveInstance* instance);

    // Drops the instances `keep` refuses, keeping the order of the others.
    template <class Keep>
    void Compact(Keep keep) {
        size_t kept = 0;
        for (CLiveInstance* instance : m_items) {
            if (keep(instance)) {
                m_items[kept++] = instance;
            } else {
                Unmark(instance);
            }
        }
        m_items.resize(kept);
    }

private:
    static constexpr size_t kInitialCapacity = 32;
    static constexpr size_t kDrainReadAhead = 12;

    void Unmark(CLiveInstance* instance);
    static void AskFor(const CLiveInstance* instance);

    std::vector<CLiveInstance*> m_items;
    uint8_t m_mark;
};

// The marks of CLiveInstance::listed.
inline constexpr uint8_t kListedObjectChange = 1u << 0;
inline constexpr uint8_t kListedDepthChange = 1u << 1;
inline constexpr uint8_t kListedActivation = 1u << 2;
// Listed as changed since the collision walks' copy of its box was made.
inline constexpr uint8_t kListedBoxChange = 1u << 3;

extern PendingList ObjectChangeList;
extern PendingList DepthChangeList;
extern PendingList ActivationList;

// The add-unique of the pointer lists, for a pending list: constant time.
inline int32_t PtrArray_AddUnique(PendingList* list, CLiveInstance* instance) {
    list->Add(instance);
    return list->Count() - 1;
}

// An instance about to be deleted leaves every list that holds it.
void PendingLists_ForgetInstance(CLiveInstance* instance);

template <class Keep>
void PendingList_Compact(PendingList& list, Keep keep) {
    list.Compact(keep);
}
