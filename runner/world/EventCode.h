// The code of one event of an object, or of one moment of a time line: the
// code unit that the event dispatcher runs when an instance receives the event.
#pragma once

#include <cstdint>

#include "code/CodeRun.h"
#include "core/TaggedValue.h"
#include "world/EventContext.h"

class CCode;
struct CLiveInstance;

class CEvent {
public:
    CEvent() = default;
    // Deletes the event's code unit with it: the event owns its unit.
    virtual ~CEvent();
    CEvent(const CEvent&) = delete;
    CEvent& operator=(const CEvent&) = delete;

    // Reads the event from its action list in the container: {count, offsets of
    // action records}. Only the first action record is used. False when the list
    // or its record lies outside the container.
    bool Load(const uint8_t* actionList, int32_t unused = 0);
    // Compiles source text under "Object.<object>.<event>.<action>"; nothing to
    // do when the game runs bytecode or compiled code.
    bool Compile();
    // Runs the code for self and other, reporting a failure as a non-fatal error.
    // Inline: the dispatcher runs it for every instance an event reaches.
    bool Execute(CLiveInstance* self, CLiveInstance* other) {
        const bool savedRelative = g_ActionRelative;
        g_ActionRelative = false;
        CTaggedValue scratch = TaggedValue_Undefined();
        const bool ok = Code_RunReportingErrors(self, other, code, &scratch);
        TaggedValue_Release(&scratch);
        g_ActionRelative = savedRelative;
        return ok;
    }
    // object_event_clear: the event keeps its code and goes on running.
    void Clear() {}

    bool HasCode() const { return code != nullptr; }

    CCode* code = nullptr;
    const char* text = nullptr;  // into the container, not owned
};
