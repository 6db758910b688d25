/*
 * Looks up time-line names both ways over the slot list: index to name, and name to the lowest
 * matching index.
 */
#include "world/TimeLineNames.h"

#include "world/TimeLine.h"

#include <cstring>

namespace {

constexpr char kUndefinedName[] = "<undefined>";

}  // namespace

const char* TimeLine_GetName(int32_t index) {
    const char* name = TimeLine_SlotName(index);
    return name != nullptr ? name : kUndefinedName;
}

int32_t TimeLine_IndexOfName(const char* name) {
    if (name == nullptr) return -1;
    for (int32_t index = 0; index < TimeLine_Count(); ++index) {
        const char* slotName = TimeLine_SlotName(index);
        // Emptied slots are skipped, and strcmp makes case count.
        if (TimeLine_IsValid(index) && slotName != nullptr && std::strcmp(slotName, name) == 0) return index;
    }
    return -1;
}
