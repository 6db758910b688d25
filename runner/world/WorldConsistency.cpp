#include "world/WorldConsistency.h"

#include "world/LiveInstance.h"
#include "world/ObjectType.h"
#include "world/PendingLists.h"
#include "world/Room.h"

#include <cstdio>
#include <cstdlib>
#include <unordered_set>

namespace {

std::string Fault(const char* where, const std::string& what) { return std::string(where) + ": " + what; }

// Links both ways, the ends, the count and (for the active chain) the depth order.
std::string CheckChain(const char* name, const InstanceChain& chain, bool ordered) {
    const CLiveInstance* previous = nullptr;
    int32_t seen = 0;
    for (const CLiveInstance* instance = chain.first; instance != nullptr; instance = instance->chain_next) {
        if (++seen > chain.count) return Fault(name, "more instances linked than counted (or a loop)");
        if (instance->chain_prev != previous) {
            return Fault(name, "instance " + std::to_string(instance->id) + " links back to the wrong instance");
        }
        if (ordered && previous != nullptr && previous->sort_depth > instance->sort_depth) {
            return Fault(name, "instance " + std::to_string(instance->id) + " is out of depth order");
        }
        if (Instance_FindById(instance->id) != instance) {
            return Fault(name, "instance " + std::to_string(instance->id) + " is not in the id map under its id");
        }
        previous = instance;
    }
    if (chain.last != previous) return Fault(name, "the last link is not the chain's end");
    if (seen != chain.count) return Fault(name, "fewer instances linked than counted");
    return {};
}

bool HasAncestor(const CObjectType* object, const CObjectType* ancestor) {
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
            if (entry->value == nullptr) continue;
            std::string fault = CheckObjectList(*entry->value, entry->value->own_instances, true);
            if (fault.empty()) fault = CheckObjectList(*entry->value, entry->value->tree_instances, false);
            if (!fault.empty()) return fault;
        }
    }
    return {};
}

// Each list holds an instance at most once, and only instances the id map knows.
std::string CheckPendingList(const char* name, const PendingList& list) {
    std::unordered_set<const CLiveInstance*> listed;
    for (int32_t index = 0; index < list.Count(); ++index) {
        const CLiveInstance* instance = list.Get(index);
        if (instance == nullptr) return Fault(name, "an empty entry");
        if (!listed.insert(instance).second) return Fault(name, "an instance listed twice");
        if (Instance_FindById(instance->id) != instance) {
            return Fault(name, "instance " + std::to_string(instance->id) + " is not in the id map");
        }
    }
    return {};
}

// Bucket links both ways, each entry in the bucket its key chooses, under the
// id of its instance, each id once; the count.
std::string CheckIdMap() {
    const Hash<CLiveInstance>& map = InstanceMap();
    std::unordered_set<int32_t> ids;
    int32_t seen = 0;
    for (uint32_t bucket = 0; bucket < map.BucketCount(); ++bucket) {
        const HashEntry<CLiveInstance>* previous = nullptr;
        for (const HashEntry<CLiveInstance>* entry = map.Bucket(bucket).first; entry != nullptr;
             entry = entry->next) {
            if (++seen > map.Count()) return Fault("id map", "more entries linked than counted (or a loop)");
            const std::string id = std::to_string(entry->key);
            if (entry->prev != previous) return Fault("id map", "entry " + id + " links back to the wrong entry");
            if ((static_cast<uint32_t>(entry->key) & map.Mask()) != bucket) {
                return Fault("id map", "entry " + id + " is in the wrong bucket");
            }
            if (entry->value == nullptr || entry->value->id != entry->key) {
                return Fault("id map", "entry " + id + " holds another instance");
            }
            if (!ids.insert(entry->key).second) return Fault("id map", "id " + id + " is in the map twice");
            previous = entry;
        }
        if (map.Bucket(bucket).last != previous) return Fault("id map", "a bucket's last link is not its end");
    }
    if (seen != map.Count()) return Fault("id map", "fewer entries linked than counted");
    return {};
}

}  // namespace

std::string World_FindInconsistency() {
    std::string fault = CheckIdMap();
    if (fault.empty() && Run_Room != nullptr) fault = CheckChain("active chain", Run_Room->active, true);
    if (fault.empty() && Run_Room != nullptr) fault = CheckChain("deactivated chain", Run_Room->deactivated, false);
    if (fault.empty()) fault = CheckObjectLists();
    if (fault.empty()) fault = CheckPendingList("object change list", ObjectChangeList);
    if (fault.empty()) fault = CheckPendingList("depth change list", DepthChangeList);
    if (fault.empty()) fault = CheckPendingList("activation list", ActivationList);
    return fault;
}

#ifndef NDEBUG
void World_CheckConsistencyAfter(const char* stage) {
    const std::string fault = World_FindInconsistency();
    if (fault.empty()) return;
    // As a failed assertion: straight to stderr, whatever the consoles are set to.
    std::fprintf(stderr, "World structures broken after %s: %s\n", stage, fault.c_str());
    std::abort();
}
#endif
