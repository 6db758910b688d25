// The asynchronous stage of a frame as the dialog tests drive it: every
// request record is polled, and each complete one gives its answer map (read
// here, then freed) and is unlinked and freed.
#pragma once

#include "core/TaggedValue.h"
#include "ds/AsyncRequests.h"
#include "ds/DsMap.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

// The value under a text key of a map; null when missing.
inline const CTaggedValue* DsMapValueAt(int32_t map, const char* key) {
    CDS_Dictionary* dictionary = DsMap_Get(map);
    CTaggedValue keyValue = TaggedValue_Undefined();
    TaggedValue_SetString(&keyValue, key);
    const KeyValuePair* pair = dictionary != nullptr ? dictionary->Find(&keyValue) : nullptr;
    TaggedValue_Release(&keyValue);
    return pair != nullptr ? &pair->value : nullptr;
}
// A real entry, or -1.
inline double DsMapRealAt(int32_t map, const char* key) {
    const CTaggedValue* value = DsMapValueAt(map, key);
    return value != nullptr && value->Kind() == KIND_REAL ? value->real : -1;
}
// A text entry, or "".
inline std::string DsMapTextAt(int32_t map, const char* key) {
    const CTaggedValue* value = DsMapValueAt(map, key);
    return value != nullptr && value->Kind() == KIND_STRING && value->str != nullptr ? value->str : "";
}

// One delivered dialog answer: the event sub-number and the answer map's entries.
struct DeliveredDialog {
    int32_t sub = 0;
    double id = -1, status = -1, value = -1;
    std::string result, username, password;
    // Whether the given password still stood in the record's data when it was freed.
    bool passwordLeftInRecord = false;
};

// Records are delivered oldest first (the list holds the newest at its head).
inline std::vector<DeliveredDialog> DeliverCompleteDialogs(const char* password = nullptr) {
    std::vector<HTTP_REQ_CONTEXT*> records;
    for (HTTP_REQ_CONTEXT* at = RequestList_Head(); at != nullptr; at = at->next) records.push_back(at);
    for (HTTP_REQ_CONTEXT* record : records)
        if (record->poll != nullptr) record->poll(record);
    std::vector<DeliveredDialog> delivered;
    for (auto it = records.rbegin(); it != records.rend(); ++it) {
        HTTP_REQ_CONTEXT* record = *it;
        if (record->state.load() != kRequestComplete) continue;
        RequestList_Unlink(record);
        int32_t map = -1;
        DeliveredDialog seen;
        seen.sub = record->process(record, record->userData, &map);
        seen.id = DsMapRealAt(map, "id");
        seen.status = DsMapRealAt(map, "status");
        seen.value = DsMapRealAt(map, "value");
        seen.result = DsMapTextAt(map, "result");
        seen.username = DsMapTextAt(map, "username");
        seen.password = DsMapTextAt(map, "password");
        if (password != nullptr && record->data != nullptr)
            seen.passwordLeftInRecord =
                memmem(record->data, static_cast<size_t>(record->dataSize), password, std::strlen(password)) != nullptr;
        DsMap_DestroyIndex(map);
        delete record;
        delivered.push_back(seen);
    }
    return delivered;
}
