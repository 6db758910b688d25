/*
 * Defines the shared event state, which starts with no object.
 */
#include "world/EventContext.h"

EventContext g_EventContext;
bool g_ActionRelative = false;
