// Reading what the audio engine posted for game code: the Async records on the
// request list (oldest first) and the values of their result maps.
#pragma once

#include "core/TaggedValue.h"
#include "ds/AsyncRequests.h"
#include "ds/DsMap.h"
#include "ds/DsResultMaps.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

// Lets tests see which Async events the engine has posted, by walking the shared request list and
// then looking up keys in the result maps that the records name. Nothing is removed from the list,
// so a second call gives earlier events again.
struct PostedEvent {
    int32_t sub;
    int32_t map;
    int32_t buffer;
};

inline std::vector<PostedEvent> PostedEvents() {
    std::vector<PostedEvent> events;
    for (HTTP_REQ_CONTEXT* record = RequestList_Head(); record != nullptr; record = record->next) {
        // The list can hold other requests, and userData may be cast to PostedEventData only for
        // records with this process function.
        if (record->process != &PostedEvent_Process) continue;
        const auto* data = static_cast<const PostedEventData*>(record->userData);
        events.push_back({data->sub, data->map, data->buffer});
    }
    std::reverse(events.begin(), events.end());
    return events;
}

inline const CTaggedValue* MapValue(int32_t map, const char* key) {
    CDS_Dictionary* dictionary = DsMap_Get(map);
    if (dictionary == nullptr) return nullptr;
    CTaggedValue name = TaggedValue_Real(0.0);
    TaggedValue_SetString(&name, key);
    const KeyValuePair* pair = dictionary->Find(&name);
    TaggedValue_Release(&name);
    // The key was only needed for the search; the value still belongs to the map, so the pointer
    // must not outlive it.
    return pair != nullptr ? &pair->value : nullptr;
}

inline double MapNumber(int32_t map, const char* key) {
    const CTaggedValue* value = MapValue(map, key);
    // An unlikely number marks a missing or non-real value, since 0 could be a genuine one.
    return value != nullptr && value->Kind() == KIND_REAL ? value->real : -12345.0;
}

inline std::string MapText(int32_t map, const char* key) {
    const CTaggedValue* value = MapValue(map, key);
    return value != nullptr && value->Kind() == KIND_STRING && value->str != nullptr ? value->str : "";
}
