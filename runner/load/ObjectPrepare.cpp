// Preparing the objects at start-up: every event is compiled (a game that
// carries its code as source text), with the event named for error reports.
#include "core/Console.h"
#include "world/EventCode.h"
#include "world/EventContext.h"
#include "world/ObjectType.h"

bool CObjectType::Compile() {
    for (int32_t type = 0; type < kEventTypeCount; ++type) {
        const CEventTable& table = events[type];
        for (int32_t sub = 0; sub < table.count; ++sub) {
            g_EventContext.type = type;
            g_EventContext.number = sub;
            CEvent* event = table.events[sub];
            if (event != nullptr && !event->Compile()) return false;
        }
    }
    return true;
}

bool Object_Prepare() {
    g_NormalConsole->Output("Preparing %d objects:\n", Object_Count());
    HashIterator<CObjectType> walk(&ObjectMap());
    for (CObjectType* object = HashIterator_First(&walk); object != nullptr; object = HashIterator_Next(&walk)) {
        g_NormalConsole->Output("\tObjects %d: %s\n", object->index, object->name != nullptr ? object->name : "");
        g_EventContext.object = object->index;
        g_EventContext.action = 0;
        if (!object->Compile()) return false;
    }
    Object_LinkParents();
    return true;
}
