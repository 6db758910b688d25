// Finding the handler that an object runs for an event: on the object itself,
// then up its parent chain; for collisions also with the other object's ancestors.
#pragma once

#include <cstdint>

class CEvent;
class CObjectType;

// The handler for (type, sub) of object `objectIndex`, or null. `handlerObject`
// (may be null) receives the index of the object whose table holds the handler.
CEvent* Event_Find(int32_t objectIndex, int32_t type, int32_t sub, int32_t* handlerObject);

// Event_Find remembers its recent answers. Anything that can change one (the
// object map, an object's handlers or parent) calls this, which forgets them all.
void Event_ForgetFoundHandlers();

// How many times the answers were forgotten: an answer a walk keeps for
// instance after instance (a handler, whether an object has one) stays right
// while this count is unchanged. Read for every instance of such walks: inline.
extern uint64_t g_HandlerChanges;
inline uint64_t Event_HandlerChanges() { return g_HandlerChanges; }

// The same search starting at an object that need not be in the object map.
CEvent* Event_FindFrom(const CObjectType* object, int32_t type, int32_t sub, int32_t* handlerObject);
