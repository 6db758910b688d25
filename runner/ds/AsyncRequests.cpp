/*
 * Keeps asynchronous requests on one linked list: constructing a record draws its id and puts it
 * at the head. Posted events use the same record type, with a small managed block as user data
 * that their process callback reads and their cleanup callback releases. The list head and the id
 * counter are plain globals without a lock, so creating, unlinking and drawing ids must stay on
 * one thread.
 */
#include "ds/AsyncRequests.h"

#include "core/MemoryManager.h"
#include "core/TaggedValue.h"
#include "ds/BufferHandles.h"
#include "ds/DsResultMaps.h"

#include <cstring>

namespace {

HTTP_REQ_CONTEXT* g_Head = nullptr;
int32_t g_NextId = 0;

// Game code may have destroyed the map already; an empty slot is no error.
void DestroyMapIfPresent(int32_t map) {
    if (map >= 0 && DsMap_Exists(map)) DsMap_DestroyIndex(map);
}

}  // namespace

HTTP_REQ_CONTEXT::HTTP_REQ_CONTEXT(const char* requestName, int32_t size, AsyncProcessFn processFn,
                                   AsyncCleanupFn cleanupFn, void* user)
    : process(processFn), cleanup(cleanupFn), userData(user), name(VM_CopyString(requestName)), id(g_NextId++) {
    if (size > 0) {
        data = static_cast<uint8_t*>(MM_ALLOC(static_cast<uint32_t>(size), false));
        std::memset(data, 0xFF, static_cast<size_t>(size));
    }
    dataSize = size;
    next = g_Head;
    g_Head = this;
}

// Neither unlinks the record nor runs its cleanup callback; deleting one still on the list would
// leave a dangling pointer there.
HTTP_REQ_CONTEXT::~HTTP_REQ_CONTEXT() {
    MemoryManager_FreeBlock(data);
    MemoryManager_FreeBlock(name);
    DestroyMapIfPresent(headerMap);
}

HTTP_REQ_CONTEXT* RequestList_Head() { return g_Head; }

int32_t RequestList_Count() {
    int32_t count = 0;
    for (HTTP_REQ_CONTEXT* record = g_Head; record != nullptr; record = record->next) ++count;
    return count;
}

// Searches by address and reads the record's own link only once it is found.
bool RequestList_Unlink(HTTP_REQ_CONTEXT* record) {
    HTTP_REQ_CONTEXT* previous = nullptr;
    for (HTTP_REQ_CONTEXT* current = g_Head; current != nullptr; previous = current, current = current->next) {
        if (current != record) continue;
        (previous != nullptr ? previous->next : g_Head) = current->next;
        current->next = nullptr;
        return true;
    }
    return false;
}

// Skips the cleanup callback, so what userData holds must be released separately.
void RequestList_Remove(HTTP_REQ_CONTEXT* record) {
    if (record != nullptr && RequestList_Unlink(record)) delete record;
}

void RequestList_FreeAll() {
    // The head moves on before cleanup runs, and is read afresh each round, so a record added by a
    // callback is freed too.
    while (g_Head != nullptr) {
        HTTP_REQ_CONTEXT* record = g_Head;
        g_Head = record->next;
        record->next = nullptr;
        if (record->cleanup != nullptr) record->cleanup(record);
        delete record;
    }
}

int32_t AsyncRequests_NextId() { return g_NextId; }

int32_t AsyncRequests_TakeId() { return g_NextId++; }

void AsyncRequests_ResetIds() { g_NextId = 0; }

HTTP_REQ_CONTEXT* AsyncEvent_PostWithBuffer(int32_t map, int32_t buffer, int32_t sub) {
    auto* posted = static_cast<PostedEventData*>(MM_ALLOC(uint32_t{sizeof(PostedEventData)}, false));
    *posted = PostedEventData{map, sub, buffer};
    auto* record = new HTTP_REQ_CONTEXT(nullptr, 0, &PostedEvent_Process, &PostedEvent_Cleanup, posted);
    record->state = kRequestComplete;
    return record;
}

HTTP_REQ_CONTEXT* AsyncEvent_Post(int32_t map, int32_t sub) { return AsyncEvent_PostWithBuffer(map, -1, sub); }

// Without user data the answer is 0, below kFirstAsyncEvent, so no event fires.
int32_t PostedEvent_Process(HTTP_REQ_CONTEXT*, void* userData, int32_t* outMap) {
    const auto* posted = static_cast<const PostedEventData*>(userData);
    if (posted == nullptr) return 0;
    if (outMap != nullptr) *outMap = posted->map;
    return posted->sub;
}

void PostedEvent_Cleanup(HTTP_REQ_CONTEXT* record) {
    auto* posted = static_cast<PostedEventData*>(record->userData);
    if (posted == nullptr) return;
    DestroyMapIfPresent(posted->map);
    if (posted->buffer >= 0) Buffer_Free(posted->buffer);
    MemoryManager_FreeBlock(posted);
    // Cleared so that a second cleanup returns early instead of freeing twice.
    record->userData = nullptr;
}
