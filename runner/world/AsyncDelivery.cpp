#include "world/AsyncDelivery.h"

#include "ds/AsyncRequests.h"
#include "ds/DsResultMaps.h"
#include "files/ServiceCallbacks.h"
#include "net/HttpRequests.h"
#include "world/EventDispatch.h"
#include "world/internal/EventStages.h"
#include "world/GameGlobals.h"

#include <unordered_set>

namespace {

constexpr int32_t kProgressStatus = 1;

void RunProducers() {
    HttpThreads_Reap();
    ServiceCallbacks_Run();
}

// The map goes once its event is over; game code may have destroyed it already.
void DestroyAsyncLoadMap() {
    if (g_AsyncLoad >= 0 && DsMap_Exists(g_AsyncLoad)) DsMap_DestroyIndex(g_AsyncLoad);
    g_AsyncLoad = -1;
}

void DeliverProgress(HTTP_REQ_CONTEXT* record, AsyncEventPerformer perform) {
    g_AsyncLoad = -1;
    if (record->process != nullptr) {
        const int32_t sub = HttpProgress_Map(record, record->userData, &g_AsyncLoad);
        if (sub >= kFirstAsyncEvent) perform(sub);
        DestroyAsyncLoadMap();
    }
    g_AsyncLoad = -1;
}

void DeliverComplete(HTTP_REQ_CONTEXT* record, AsyncEventPerformer perform) {
    RequestList_Unlink(record);
    g_AsyncLoad = -1;
    if (record->process != nullptr) {
        const int32_t sub = record->process(record, record->userData, &g_AsyncLoad);
        if (sub >= kFirstAsyncEvent) perform(sub);
        DestroyAsyncLoadMap();
    }
    g_AsyncLoad = -1;
    if (record->cleanup != nullptr) record->cleanup(record);
    delete record;
}

}  // namespace

// After a delivery the walk starts again at the head (the operations may have
// added or removed records). A record already looked at in this pass is not
// polled or sent its progress event a second time; it is still delivered when
// it has completed meanwhile. Ids are unique for the run, so a new record made
// at a freed record's address is not mistaken for it.
void ProcessAsyncEvents() {
    RunProducers();
    AsyncRequests_Deliver(&FireAsyncEvent);
}

void AsyncRequests_Deliver(AsyncEventPerformer perform) {
    std::unordered_set<int32_t> examined;
    HTTP_REQ_CONTEXT* record = RequestList_Head();
    while (record != nullptr) {
        if (record->active == 0) {
            record = record->next;
            continue;
        }
        const bool firstLook = examined.insert(record->id).second;
        if (firstLook && record->poll != nullptr) record->poll(record);
        const int32_t state = record->state.load(std::memory_order_acquire);
        if (state == kRequestComplete) {
            DeliverComplete(record, perform);
            record = RequestList_Head();
            continue;
        }
        if (state == kRequestReceiving && firstLook) DeliverProgress(record, perform);
        record = record->next;
    }
}

bool AsyncEvent_IsDelivered(int32_t sub) {
    return (sub >= kAsyncImageLoaded && sub <= 64) || sub == kAsyncCloud ||
           (sub >= kAsyncDedov && sub <= kAsyncSystemEvent);
}

namespace {

void PerformOnEveryHandler(int32_t sub) {
    const uint64_t stamp = Stage_Begin();
    Stage_ForEachListedObject(ev_other, sub, [&](CObjectType* object) {
        Stage_ForEachVisited(object, stamp, [&](CLiveInstance* instance) {
            PerformEvent(instance, instance, instance->object_index, ev_other, sub);
        });
    });
}

}  // namespace

void FireAsyncEvent(int32_t sub) {
    if (AsyncEvent_IsDelivered(sub)) PerformOnEveryHandler(sub);
}

void AsyncEvent_PerformNetwork(int32_t map) {
    g_AsyncLoad = map;
    PerformOnEveryHandler(kAsyncNetworking);
    g_AsyncLoad = -1;
}

int32_t HttpProgress_Map(HTTP_REQ_CONTEXT* record, void*, int32_t* outMap) {
    const DsMapPairEntry entries[] = {
        {"id", static_cast<double>(record->id), nullptr},
        {"status", static_cast<double>(kProgressStatus), nullptr},
        {"url", 0.0, record->name != nullptr ? record->name : ""},
        {"contentLength", static_cast<double>(record->contentLength), nullptr},
        {"sizeDownloaded", static_cast<double>(record->received), nullptr},
    };
    *outMap = DsMap_CreateFromPairList(entries, static_cast<int32_t>(sizeof entries / sizeof entries[0]));
    return kAsyncHttp;
}
