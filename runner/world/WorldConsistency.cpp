/*
 * Walks the world's linked structures and describes the first broken rule it meets, or gives an
 * empty string when there is none. It covers the pools, the id map, the room's chains, the object
 * lists and the pending lists, comparing links, counts and marks that should agree. The order
 * matters, because later checks lean on what earlier ones have established. The debug entry point
 * turns a fault into a message and an abort.
 */
#include "world/internal/WorldConsistency.h"

#include "world/LiveInstance.h"
#include "world/ObjectType.h"
#include "world/PendingLists.h"
#include "world/Room.h"

#include <cstdio>
#include <cstdlib>
#include <unordered_set>

namespace {

std::string Fault(const char* where, const std::string& what) { return std::string(where) + ": " + what; }

// A read-ahead order that counts as known is the chain's own order.
std::string CheckReadAhead(const char* name, const InstanceChain& chain) {
    // Differing versions mean the order is out of date, which is allowed and leaves nothing to
    // compare.
    if (chain.readAheadVersion != chain.version) return {};
    // Equal lengths keep the index below in range, as CheckChain has already matched the count to
    // the links.
    if (chain.readAhead.size() != static_cast<size_t>(chain.count)) {
        return Fault(name, "the read-ahead order has another length than the chain");
    }
    size_t position = 0;
    for (const CLiveInstance* instance = chain.first; instance != nullptr; instance = instance->chain_next) {
        if (chain.readAhead[position++] != instance) return Fault(name, "the read-ahead order is not the chain's");
    }
    return {};
}

// Links both ways, the ends, the count, the kind of chain each instance
// believes it is in and (for the active chain) the depth order.
std::string CheckChain(const char* name, const InstanceChain& chain, bool ordered) {
    const CLiveInstance* previous = nullptr;
    int32_t seen = 0;
    const uint8_t kind = ordered ? kChainOrdered : kChainAppended;
    for (const CLiveInstance* instance = chain.first; instance != nullptr; instance = instance->chain_next) {
        // Counting before anything else ends the walk on a looped chain: with a count of 3, the
        // fourth step reports the fault.
        if (++seen > chain.count) return Fault(name, "more instances linked than counted (or a loop)");
        if (instance->chain_prev != previous) {
            return Fault(name, "instance " + std::to_string(instance->id) + " links back to the wrong instance");
        }
        if (instance->chain_kind != kind) {
            return Fault(name, "instance " + std::to_string(instance->id) + " is marked as in another chain");
        }
        // Only a depth strictly before the previous one is a fault; equal depths may follow each
        // other.
        if (ordered && previous != nullptr && SortDepthLess{}(instance->sort_depth, previous->sort_depth)) {
            return Fault(name, "instance " + std::to_string(instance->id) + " is out of depth order");
        }
        // One-sided: the flag may be set while no instance is marked, but a marked instance needs
        // the flag.
        if (ordered && instance->marked != 0 && !chain.mayHoldMarked) {
            return Fault(name, "instance " + std::to_string(instance->id) + " is marked but the sweep would skip it");
        }
        if (Instance_FindById(instance->id) != instance) {
            return Fault(name, "instance " + std::to_string(instance->id) + " is not in the id map under its id");
        }
        const HashEntry<CLiveInstance>* entry = instance->map_entry;
        // The pool is asked before the entry is read, so a stale pointer is reported rather than
        // followed.
        if (entry == nullptr || !InstanceMapEntryPool().Holds(entry) || entry->value != instance) {
            return Fault(name, "instance " + std::to_string(instance->id) + " does not record its id-map entry");
        }
        previous = instance;
    }
    // On an empty chain previous is still null, so last must be null too.
    if (chain.last != previous) return Fault(name, "the last link is not the chain's end");
    if (seen != chain.count) return Fault(name, "fewer instances linked than counted");
    return CheckReadAhead(name, chain);
}

// Each run of equal sort depths of the ordered chain has its entry, naming its
// first and last instance, and there is no other entry.
std::string CheckDepthRuns(const char* name, const InstanceChain& chain) {
    size_t runs = 0;
    const SortDepthLess less;
    // This walk has no guard against loops. It relies on CheckChain having passed the same chain
    // first.
    for (const CLiveInstance* start = chain.first; start != nullptr;) {
        const CLiveInstance* end = start;
        while (end->chain_next != nullptr && !less(start->sort_depth, end->chain_next->sort_depth)) end = end->chain_next;
        // The index is looked up by the depth of the run's first instance. Two instances at one
        // depth and a third at another make two runs, each with its own entry.
        auto run = chain.runs.find(start->sort_depth);
        if (run == chain.runs.end() || run->second.first != start || run->second.last != end) {
            return Fault(name, "the depth run of instance " + std::to_string(start->id) + " is not indexed");
        }
        ++runs;
        start = end->chain_next;
    }
    // Each run has found its own entry by now, so a larger index can only hold entries for depths
    // the chain lacks.
    if (runs != chain.runs.size()) return Fault(name, "a depth run is indexed that the chain does not have");
    return {};
}

bool HasAncestor(const CObjectType* object, const CObjectType* ancestor) {
    // The limit ends the walk if the parents form a loop. With a limit of 2 the object and two
    // parents are looked at. The object counts as its own ancestor, and a null object has none.
    int32_t steps = Object_AncestorWalkLimit();
    for (const CObjectType* at = object; at != nullptr && steps-- >= 0; at = at->parent) {
        if (at == ancestor) return true;
    }
    return false;
}

// Node links and count; every instance of the own list is of the object, every
// one of the tree list of the object or a descendant.
std::string CheckObjectList(const CObjectType& object, const SLinkedList<CLiveInstance>& list, bool own) {
    const std::string where = std::string("object ") + std::to_string(object.index) + (own ? " own" : " tree");
    const SLinkedListNode<CLiveInstance>* previous = nullptr;
    int32_t seen = 0;
    for (const auto* node = list.First(); node != nullptr; node = node->next) {
        if (++seen > list.Count()) return Fault(where.c_str(), "more nodes linked than counted (or a loop)");
        if (node->prev != previous) return Fault(where.c_str(), "a node links back to the wrong node");
        const CLiveInstance* instance = node->item;
        if (instance == nullptr) return Fault(where.c_str(), "a node without an instance");
        // An instance without an object fails either way: null is not this object, and HasAncestor
        // answers false for it.
        if (own ? instance->object != &object : !HasAncestor(instance->object, &object)) {
            return Fault(where.c_str(), "instance " + std::to_string(instance->id) + " is not of the object");
        }
        previous = node;
    }
    if (list.Last() != previous) return Fault(where.c_str(), "the last node is not the list's end");
    if (seen != list.Count()) return Fault(where.c_str(), "fewer nodes linked than counted");
    return {};
}

std::string CheckObjectLists() {
    const Hash<CObjectType>& map = ObjectMap();
    for (uint32_t bucket = 0; bucket < map.BucketCount(); ++bucket) {
        for (const HashEntry<CObjectType>* entry = map.Bucket(bucket).first; entry != nullptr; entry = entry->next) {
            // An entry without an object has no lists to check and is passed over, not reported.
            if (entry->value == nullptr) continue;
            std::string fault = CheckObjectList(*entry->value, entry->value->own_instances, true);
            if (fault.empty()) fault = CheckObjectList(*entry->value, entry->value->tree_instances, false);
            if (!fault.empty()) return fault;
        }
    }
    return {};
}

// Each list holds an instance at most once, only instances the id map knows,
// and its members carry its mark.
std::string CheckPendingList(const char* name, const PendingList& list) {
    std::unordered_set<const CLiveInstance*> listed;
    for (int32_t index = 0; index < list.Count(); ++index) {
        const CLiveInstance* instance = list.Get(index);
        if (instance == nullptr) return Fault(name, "an empty entry");
        // The insert fails when the pointer is already in the set, which is how a duplicate shows.
        if (!listed.insert(instance).second) return Fault(name, "an instance listed twice");
        if (Instance_FindById(instance->id) != instance) {
            return Fault(name, "instance " + std::to_string(instance->id) + " is not in the id map");
        }
        if (!list.Holds(instance)) return Fault(name, "instance " + std::to_string(instance->id) + " lacks the mark");
    }
    return {};
}

// An instance of the room's chains that carries a list's mark is in that list
// (else a later add would be refused).
std::string CheckListedMarks(const CRoomData& room) {
    const std::pair<const char*, const PendingList*> lists[] = {
        {"object change list", &ObjectChangeList},
        {"depth change list", &DepthChangeList},
        {"activation list", &ActivationList},
    };
    for (const auto& [name, list] : lists) {
        // Compares totals instead of searching for each instance. CheckPendingList has shown that
        // each member is listed once and carries the mark, so 3 marks in the chains against 2
        // members there means one marked instance is not listed.
        int32_t marked = 0;
        int32_t membersInChains = 0;
        for (const InstanceChain* chain : {&room.active, &room.deactivated}) {
            for (const CLiveInstance* i = chain->first; i != nullptr; i = i->chain_next) {
                if (list->Holds(i)) ++marked;
            }
        }
        for (int32_t index = 0; index < list->Count(); ++index) {
            // Members in no chain are left out, since the walk above cannot have met them. Entries
            // are used without a null test because CheckPendingList has already refused empty
            // ones.
            if (list->Get(index)->chain_kind != kChainNone) ++membersInChains;
        }
        if (marked > membersInChains) return Fault(name, "an instance carries the mark but is not listed");
    }
    return {};
}

// Bucket links both ways, each entry in the bucket its key chooses, under the
// id of its instance, each id once; the count.
std::string CheckIdMap() {
    const Hash<CLiveInstance>& map = InstanceMap();
    std::unordered_set<int32_t> ids;
    // Runs on over all buckets, because the map keeps one count for the whole.
    int32_t seen = 0;
    for (uint32_t bucket = 0; bucket < map.BucketCount(); ++bucket) {
        const HashEntry<CLiveInstance>* previous = nullptr;
        for (const HashEntry<CLiveInstance>* entry = map.Bucket(bucket).first; entry != nullptr;
             entry = entry->next) {
            if (++seen > map.Count()) return Fault("id map", "more entries linked than counted (or a loop)");
            const std::string id = std::to_string(entry->key);
            if (entry->prev != previous) return Fault("id map", "entry " + id + " links back to the wrong entry");
            // The low bits of the id choose the bucket: with a mask of 63, id 100005 belongs in
            // bucket 37.
            if ((static_cast<uint32_t>(entry->key) & map.Mask()) != bucket) {
                return Fault("id map", "entry " + id + " is in the wrong bucket");
            }
            if (entry->value == nullptr || entry->value->id != entry->key) {
                return Fault("id map", "entry " + id + " holds another instance");
            }
            if (!ids.insert(entry->key).second) return Fault("id map", "id " + id + " is in the map twice");
            previous = entry;
        }
        // An empty bucket must have a null last link, as previous is then still null.
        if (map.Bucket(bucket).last != previous) return Fault("id map", "a bucket's last link is not its end");
    }
    if (seen != map.Count()) return Fault("id map", "fewer entries linked than counted");
    return {};
}

// The pools' own bookkeeping (chunk order, counts, free bits).
std::string CheckPools() {
    const std::pair<const char*, const FixedBlockPool*> pools[] = {
        {"instance pool", &InstancePool()},
        {"object-list node pool", &ObjectListNodePool()},
        {"id-map entry pool", &InstanceMapEntryPool()},
    };
    for (const auto& [name, pool] : pools) {
        // A null answer means the pool found nothing wrong; otherwise the text is its description.
        if (const char* fault = pool->FindFault()) return Fault(name, fault);
    }
    return {};
}

}  // namespace

std::string World_FindInconsistency() {
    // The pools and the id map come first because CheckChain looks instances up in both. Each
    // later check runs only while no fault is found, so the first one is what gets reported.
    std::string fault = CheckPools();
    if (fault.empty()) fault = CheckIdMap();
    // Without a room the chain checks are skipped, while the object lists and pending lists are
    // still checked.
    if (fault.empty() && Run_Room != nullptr) fault = CheckChain("active chain", Run_Room->active, true);
    if (fault.empty() && Run_Room != nullptr) fault = CheckDepthRuns("active chain", Run_Room->active);
    if (fault.empty() && Run_Room != nullptr) fault = CheckChain("deactivated chain", Run_Room->deactivated, false);
    if (fault.empty()) fault = CheckObjectLists();
    if (fault.empty()) fault = CheckPendingList("object change list", ObjectChangeList);
    if (fault.empty()) fault = CheckPendingList("depth change list", DepthChangeList);
    if (fault.empty()) fault = CheckPendingList("activation list", ActivationList);
    // Has to follow the three pending-list checks, whose results its counting depends on.
    if (fault.empty() && Run_Room != nullptr) fault = CheckListedMarks(*Run_Room);
    return fault;
}

#ifndef NDEBUG
void World_CheckConsistencyAfter(const char* stage) {
    const std::string fault = World_FindInconsistency();
    if (fault.empty()) return;
    // As a failed assertion: straight to stderr, whatever the consoles are set to.
    std::fprintf(stderr, "World structures broken after %s: %s\n", stage, fault.c_str());
    // Stopping at once makes the named stage the first checked one after which a fault was found.
    std::abort();
}
#endif
