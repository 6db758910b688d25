#include "world/EventFind.h"

#include "world/ObjectType.h"

namespace {

CObjectType* ParentOf(const CObjectType* object) {
    return object->parent_index >= 0 ? Object_FindByIndex(object->parent_index) : nullptr;
}

CEvent* FindInParentChain(const CObjectType* object, int32_t type, int32_t sub, int32_t* handlerObject) {
    *handlerObject = object->index;
    for (int32_t steps = Object_AncestorWalkLimit(); object != nullptr && steps > 0; --steps) {
        if (CEvent* event = object->GetEvent(type, sub)) return event;
        object = ParentOf(object);
        if (object != nullptr) *handlerObject = object->index;
    }
    return nullptr;
}

}  // namespace

CEvent* Event_FindFrom(const CObjectType* object, int32_t type, int32_t sub, int32_t* handlerObject) {
    int32_t unusedHandlerObject = -1;
    if (handlerObject == nullptr) handlerObject = &unusedHandlerObject;
    if (object == nullptr) return nullptr;

    if (CEvent* event = FindInParentChain(object, type, sub, handlerObject)) return event;
    if (type != ev_collision) return nullptr;

    const CObjectType* other = Object_FindByIndex(sub);
    if (other == nullptr) return nullptr;
    const CObjectType* ancestor = ParentOf(other);
    for (int32_t steps = Object_AncestorWalkLimit(); ancestor != nullptr && steps > 0; --steps) {
        if (CEvent* event = FindInParentChain(object, type, ancestor->index, handlerObject)) return event;
        ancestor = ParentOf(ancestor);
    }
    return nullptr;
}

CEvent* Event_Find(int32_t objectIndex, int32_t type, int32_t sub, int32_t* handlerObject) {
    if (handlerObject != nullptr) *handlerObject = objectIndex;
    return Event_FindFrom(Object_FindByIndex(objectIndex), type, sub, handlerObject);
}
