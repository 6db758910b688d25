/*
 * Holds an object's settings, its event handlers and the lists of its instances. Handlers sit in
 * one table per event type, indexed by sub-event; GetEvent reads an object's own table, while the
 * wider lookups climb to the ancestors. An instance joins its object's own list and the tree lists
 * of that object and its ancestors, and it keeps a membership for each node. The ObjectList
 * functions change lists and memberships together, since a membership whose node is gone would
 * point at freed memory.
 */
#include "world/ObjectType.h"

#include "code/RuntimeError.h"
#include "core/MemoryManager.h"
#include "core/OutOfMemory.h"
#include "core/TaggedValue.h"
#include "world/EventCode.h"
#include "world/EventFind.h"
#include "world/LiveInstance.h"

#include <algorithm>

namespace {

bool IsValidEventArgument(int32_t type, int32_t sub) { return type >= 0 && type < kEventTypeCount && sub >= 0; }

bool CheckEventArgument(int32_t type, int32_t sub) {
    if (IsValidEventArgument(type, sub)) return true;
    Code_Error_Report("Invalid event argument", true);
    return false;
}

// The object or the nearest ancestor (through the parent pointers) that matches.
template <class Object, class Predicate>
Object* FindSelfOrAncestor(Object* object, Predicate matches) {
    for (int32_t steps = Object_AncestorWalkLimit(); object != nullptr && steps > 0; --steps) {
        if (matches(object)) return object;
        object = object->parent;
    }
    return nullptr;
}

template <class Visit>
void ForSelfAndAncestors(CObjectType* object, Visit visit) {
    // The visitor answers false each time, so the search does not stop early and covers the whole
    // chain within the step limit.
    FindSelfOrAncestor(object, [&](CObjectType* each) {
        visit(each);
        return false;
    });
}

void FreeEventTable(CEventTable& table) {
    for (int32_t sub = 0; sub < table.count; ++sub) delete table.events[sub];
    MemoryManager_FreeBlock(table.events);
    table.events = nullptr;
    table.count = 0;
}

void GrowEventTable(CEventTable& table, int32_t slotCount) {
    if (slotCount <= table.count) return;
    if (slotCount > INT32_MAX / static_cast<int32_t>(sizeof(CEvent*))) OutOfMemory_Fatal();
    // The resize zero-fills the new slots: no handler there yet.
    MemoryManager_ResizeSlot(&table.events, static_cast<uint32_t>(slotCount) * uint32_t{sizeof(CEvent*)}, __FILE__,
                             __LINE__);
    table.count = slotCount;
}

}  // namespace

CObjectType::CObjectType(int32_t objectIndex) {
    own_instances.UseNodePool(&ObjectListNodePool());
    tree_instances.UseNodePool(&ObjectListNodePool());
    Reset();
    index = objectIndex;
}

CObjectType::~CObjectType() {
    Reset();
    MemoryManager_FreeBlock(points);
    points = nullptr;
    point_count = 0;
}

// Also runs from the constructor and destructor, so name and the event tables must already hold
// valid initial values when it does. It leaves index and the points alone.
void CObjectType::Reset() {
    Event_ForgetFoundHandlers();
    sprite_index = -1;
    parent_index = -1;
    mask_index = -1;
    flags = kObjectFlagVisible;
    depth = 0;
    parent = nullptr;
    MemoryManager_FreeBlock(name);
    name = nullptr;
    for (CEventTable& table : events) FreeEventTable(table);
    ObjectList_Clear(own_instances);
    ObjectList_Clear(tree_instances);
}

void CObjectType::SetName(const char* text) {
    // The copy is made before TakeName frees the old name, so text may point into it. Null and
    // empty text both leave the object without a name.
    char* copy = (text != nullptr && text[0] != '\0') ? VM_CopyString(text) : nullptr;
    TakeName(copy);
}

void CObjectType::TakeName(char* text) {
    // Without this the block would be freed and then kept as the name.
    if (text == name) return;
    MemoryManager_FreeBlock(name);
    name = text;
}

CEvent* CObjectType::GetEvent(int32_t type, int32_t sub) const {
    if (!CheckEventArgument(type, sub)) return nullptr;
    const CEventTable& table = events[type];
    if (sub >= table.count) return nullptr;
    CEvent* event = table.events[sub];
    // An event without code counts as no handler, so in HasEvent the search goes on to the parent.
    return (event != nullptr && event->HasCode()) ? event : nullptr;
}

CEvent* CObjectType::FindEvent(int32_t type, int32_t sub) const {
    if (!CheckEventArgument(type, sub)) return nullptr;
    return Event_FindFrom(this, type, sub, nullptr);
}

bool CObjectType::HasEvent(int32_t type, int32_t sub) const {
    // A negative sub-event answers false without the error that the next check would report.
    if (sub < 0) return false;
    if (!CheckEventArgument(type, sub)) return false;
    return FindSelfOrAncestor(this, [&](const CObjectType* object) { return object->GetEvent(type, sub) != nullptr; }) !=
           nullptr;
}

bool CObjectType::IsDescendantOf(int32_t ancestorIndex) const {
    // Starts at the parent, so an object is not its own descendant.
    return FindSelfOrAncestor(static_cast<const CObjectType*>(parent),
                              [&](const CObjectType* object) { return object->index == ancestorIndex; }) != nullptr;
}

// Takes ownership of event even when the arguments are refused. A null event removes the handler.
// Sub-event 5 grows a shorter table to 6 slots.
void CObjectType::SetEvent(int32_t type, int32_t sub, CEvent* event) {
    if (!CheckEventArgument(type, sub)) {
        delete event;
        return;
    }
    CEventTable& table = events[type];
    if (sub >= INT32_MAX) OutOfMemory_Fatal();
    GrowEventTable(table, sub + 1);
    if (table.events[sub] != event) delete table.events[sub];
    table.events[sub] = event;
    Event_ForgetFoundHandlers();
}

void CObjectType::AddInstance(CLiveInstance* instance) {
    // An object with two ancestors gives the instance four memberships: the own list, the object's
    // tree list, and one tree list for each ancestor.
    ObjectList_Join(own_instances, instance);
    ForSelfAndAncestors(this, [&](CObjectType* object) { ObjectList_Join(object->tree_instances, instance); });
}

bool CObjectType::RemoveInstance(CLiveInstance* instance) {
    const bool wasOwn = ObjectList_Leave(own_instances, instance);
    ForSelfAndAncestors(this, [&](CObjectType* object) { ObjectList_Leave(object->tree_instances, instance); });
    return wasOwn;
}

void ObjectList_Join(SLinkedList<CLiveInstance>& list, CLiveInstance* instance) {
    instance->object_lists.push_back(ObjectListMembership{&list, list.Append(instance)});
}

// The oldest membership is the node nearest the head, as a search would find.
bool ObjectList_Leave(SLinkedList<CLiveInstance>& list, CLiveInstance* instance) {
    auto& memberships = instance->object_lists;
    for (auto at = memberships.begin(); at != memberships.end(); ++at) {
        if (at->list != &list) continue;
        // The node is used before erase, which moves the next membership into this place.
        // Returning at once leaves a second membership of the same list alone.
        list.RemoveNode(at->node);
        memberships.erase(at);
        return true;
    }
    return false;
}

void ObjectList_Clear(SLinkedList<CLiveInstance>& list) {
    for (auto* node = list.First(); node != nullptr; node = node->next) {
        auto& memberships = node->item->object_lists;
        // Matched by node, not by list, so that an instance listed twice loses the right entry
        // each time.
        const auto at = std::find_if(memberships.begin(), memberships.end(),
                                     [node](const ObjectListMembership& m) { return m.node == node; });
        if (at != memberships.end()) memberships.erase(at);
    }
    list.Clear();
}

void ObjectList_LeaveAll(CLiveInstance* instance) {
    // The memberships are cleared after the loop, because erasing them inside it would shift the
    // entries being walked.
    for (const ObjectListMembership& membership : instance->object_lists) membership.list->RemoveNode(membership.node);
    instance->object_lists.clear();
}
