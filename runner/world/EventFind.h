// Finding the handler that an object runs for an event: on the object itself,
// then up its parent chain; for collisions also with the other object's ancestors.
#pragma once

#include <cstdint>

class CEvent;
class CObjectType;

// The handler for (type, sub) of object `objectIndex`, or null. `handlerObject`
// (may be null) receives the index of the object whose table holds the handler.
CEvent* Event_Find(int32_t objectIndex, int32_t type, int32_t sub, int32_t* handlerObject);

// The same search starting at an object that need not be in the object map.
CEvent* Event_FindFrom(const CObjectType* object, int32_t type, int32_t sub, int32_t* handlerObject);
