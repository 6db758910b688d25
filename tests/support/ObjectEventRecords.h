// The event record of an object description, as the packer and loader tests
// write them: event type, sub-event and the code it runs.
#pragma once

#include "packer/GameDescription.h"

#include <cstdint>

inline packer::ObjectEventRecord EventRecord(int32_t type, uint32_t sub, int32_t codeId) {
    packer::ObjectEventRecord event;
    event.type = type;
    event.sub = sub;
    event.codeId = codeId;
    return event;
}
