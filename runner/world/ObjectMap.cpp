/*
 * Owns the game's objects in a hash map keyed by object index and keeps the count that new indexes
 * are taken from. Objects enter through Object_Add or Object_Insert, get their parent pointers
 * from Object_LinkParents, and leave through Object_Delete or Object_FreeAll. These steps also
 * call Event_ForgetFoundHandlers, so that handler lookups made earlier are not reused.
 */
#include "world/ObjectType.h"

#include "world/EventFind.h"
#include "world/LiveInstance.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr uint32_t kObjectMapBuckets = 512;
constexpr int32_t kHighestParentIndex = 99999;

Hash<CObjectType>* g_ObjectMap = nullptr;
// One past the highest index added or inserted, unless Object_SetCount sets another value. It is
// not the number of objects: a deletion leaves a gap and does not lower it.
int32_t g_ObjectCount = 0;

// Every object, in map order.
template <class Visit>
void ForEachObject(Visit visit) {
    HashIterator<CObjectType> walk(&ObjectMap());
    // A null entry does not end the walk; only a null at the end of the map does.
    for (CObjectType* object = HashIterator_First(&walk); object != nullptr || !walk.AtEnd();
         object = HashIterator_Next(&walk)) {
        if (object != nullptr) visit(object);
    }
}

// The deleted object's instances keep their index but lose the object; every
// instance in its tree list leaves the tree lists of the object's ancestors, since
// the parent chain of the descendants now ends below them.
void DetachInstancesOf(CObjectType* doomed) {
    // With object 3 under 2 and 2 under 1, deleting 2 takes the instances of 2 and 3 out of the
    // tree list of 1; those of 3 stay in the lists of 3.
    for (auto* node = doomed->tree_instances.First(); node != nullptr; node = node->next) {
        CObjectType* ancestor = doomed->parent;
        for (int32_t steps = Object_AncestorWalkLimit(); ancestor != nullptr && steps > 0; --steps) {
            ObjectList_Leave(ancestor->tree_instances, node->item);
            ancestor = ancestor->parent;
        }
    }
    for (auto* node = doomed->own_instances.First(); node != nullptr; node = node->next) {
        if (node->item->object == doomed) node->item->object = nullptr;
    }
}

void ForgetAsParent(const CObjectType* doomed) {
    ForEachObject([&](CObjectType* object) {
        // parent_index is kept, so Object_LinkParents links the child again if an object with that
        // index appears later.
        if (object->parent == doomed) object->parent = nullptr;
    });
}

}  // namespace

void Object_InitMap() {
    // A map left by an earlier load goes with its objects rather than leaking.
    if (g_ObjectMap != nullptr) Object_FreeAll();
    g_ObjectCount = 0;
    g_ObjectMap = new Hash<CObjectType>(kObjectMapBuckets);
    Event_ForgetFoundHandlers();
}

Hash<CObjectType>& ObjectMap() {
    if (g_ObjectMap == nullptr) g_ObjectMap = new Hash<CObjectType>(kObjectMapBuckets);
    return *g_ObjectMap;
}

int32_t Object_Count() { return g_ObjectCount; }

// A chain without a cycle visits an object at most once, so one step more than the map holds does
// not cut it short, while a cycle still ends: 3 objects give 4 steps.
int32_t Object_AncestorWalkLimit() { return (g_ObjectMap != nullptr ? g_ObjectMap->Count() : 0) + 1; }

void Object_SetCount(int32_t count) { g_ObjectCount = count > 0 ? count : 0; }

int32_t Object_Add() {
    const int32_t index = g_ObjectCount;
    auto* object = new CObjectType(index);
    char name[32];
    std::snprintf(name, sizeof name, "__newobject%d", index);
    object->SetName(name);
    ObjectMap().Insert(index, object);
    Event_ForgetFoundHandlers();
    g_ObjectCount = index + 1;
    return index;
}

bool Object_Insert(CObjectType* object) {
    // On false the object is not taken and still belongs to the caller; on true the map owns it.
    if (object == nullptr || object->index < 0 || Object_IsValid(object->index)) return false;
    ObjectMap().Insert(object->index, object);
    Event_ForgetFoundHandlers();
    if (object->index >= g_ObjectCount) g_ObjectCount = object->index + 1;
    return true;
}

bool Object_Delete(int32_t index) {
    CObjectType* doomed = Object_FindByIndex(index);
    if (doomed == nullptr) return false;
    // The instance lists and the parent pointer are read here, so this comes before the delete.
    // Keep takes the entry out of the map without destroying the object.
    DetachInstancesOf(doomed);
    ObjectMap().Delete(index, ContainerDisposal::Keep);
    ForgetAsParent(doomed);
    delete doomed;
    Event_ForgetFoundHandlers();
    return true;
}

bool Object_IsValid(int32_t index) { return Object_FindByIndex(index) != nullptr; }

CObjectType* Object_FindByIndex(int32_t index) { return g_ObjectMap != nullptr ? g_ObjectMap->Find(index) : nullptr; }

const char* Object_GetName(int32_t index) {
    const CObjectType* object = Object_FindByIndex(index);
    if (object == nullptr) return "<undefined>";
    return object->name != nullptr ? object->name : "";
}

int32_t Object_IndexOfName(const char* name) {
    if (name == nullptr) return -1;
    // With duplicate names the first in map order wins, which need not be the lowest index.
    int32_t found = -1;
    ForEachObject([&](const CObjectType* object) {
        if (found < 0 && object->name != nullptr && std::strcmp(object->name, name) == 0) found = object->index;
    });
    return found;
}

void Object_LinkParents() {
    Event_ForgetFoundHandlers();
    ForEachObject([](CObjectType* object) {
        if (object->parent_index < 0 || object->parent_index > kHighestParentIndex) return;
        if (CObjectType* parent = Object_FindByIndex(object->parent_index)) object->parent = parent;
    });
}

void Object_ClearInstanceLists() {
    ForEachObject([](CObjectType* object) {
        ObjectList_Clear(object->own_instances);
        ObjectList_Clear(object->tree_instances);
    });
}

void Object_FreeAll() {
    if (g_ObjectMap != nullptr) {
        g_ObjectMap->Clear(ContainerDisposal::DeleteObject);
        delete g_ObjectMap;
        g_ObjectMap = nullptr;
    }
    g_ObjectCount = 0;
    Event_ForgetFoundHandlers();
}

bool Object_AnyHasOwnEvent(int32_t type, int32_t sub) {
    if (g_ObjectMap == nullptr) return false;
    bool found = false;
    ForEachObject([&](const CObjectType* object) {
        if (!found && object->GetEvent(type, sub) != nullptr) found = true;
    });
    return found;
}
