// The pending request list: every result that reaches game code asynchronously
// (an HTTP download, a dialog closed, an audio group loaded, a buffer saved or
// loaded in the background, a result map posted by a subsystem) travels as one
// request record on this list. A producer creates a record, fills it (on the
// main thread or a worker thread) and finally sets its state to complete; once
// per frame the step's asynchronous stage delivers complete records as Async
// events with their result map in async_load, then destroys them.
#pragma once

#include <atomic>
#include <cstdint>

struct HTTP_REQ_CONTEXT;

// Builds the result map of a complete request, stores its id into *outMap and
// answers the Async event's sub-number (below 60: no event).
using AsyncProcessFn = int32_t (*)(HTTP_REQ_CONTEXT* record, void* userData, int32_t* outMap);
// Releases what the producer attached to the record.
using AsyncCleanupFn = void (*)(HTTP_REQ_CONTEXT* record);
// Called once per frame for an active record before its state is looked at.
using AsyncPollFn = void (*)(HTTP_REQ_CONTEXT* record);

// Request states.
inline constexpr int32_t kRequestStarted = 1;
inline constexpr int32_t kRequestReceiving = 3;
inline constexpr int32_t kRequestSent = 5;
inline constexpr int32_t kRequestSentPost = 6;
inline constexpr int32_t kRequestComplete = 7;
inline constexpr int32_t kRequestWaitingPost = 8;
inline constexpr int32_t kRequestWaiting = 9;

// The lowest sub-number of an Async event (ev_other).
inline constexpr int32_t kFirstAsyncEvent = 60;

// The base request record. Records are created on the main thread; the
// constructor is the only way into the list (at its head, so the list runs from
// the newest record to the oldest). Derived records replace the destructor; the
// base part is destroyed last.
struct HTTP_REQ_CONTEXT {
    // `name` (may be null) is copied; a dataSize above 0 allocates a data block
    // of that size filled with 0xFF.
    HTTP_REQ_CONTEXT(const char* name, int32_t dataSize, AsyncProcessFn process, AsyncCleanupFn cleanup,
                     void* userData);
    // Frees the data block and the name, and destroys the header map when there is one.
    virtual ~HTTP_REQ_CONTEXT();
    HTTP_REQ_CONTEXT(const HTTP_REQ_CONTEXT&) = delete;
    HTTP_REQ_CONTEXT& operator=(const HTTP_REQ_CONTEXT&) = delete;

    HTTP_REQ_CONTEXT* next = nullptr;  // toward older records
    uint8_t active = 1;                // only active records are polled and delivered
    // The hand-over point between a worker and the main thread: every result
    // field is written before the state becomes kRequestComplete.
    std::atomic<int32_t> state{kRequestStarted};
    AsyncProcessFn process = nullptr;
    AsyncCleanupFn cleanup = nullptr;
    AsyncPollFn poll = nullptr;
    void* userData = nullptr;
    char* name = nullptr;  // managed copy, or null
    int32_t id = 0;
    int32_t httpStatus = 200;
    int32_t headerMap = -1;  // a ds_map owned by the record, or -1
    int32_t kind = 0;        // 1: a dialog record
    uint8_t* data = nullptr;  // managed block, or null
    int32_t dataSize = 0;
    int32_t received = 0;        // valid bytes at the start of the data block
    int32_t contentLength = -1;  // as announced by the peer; -1: none
};

// The newest record of the list, or null.
HTTP_REQ_CONTEXT* RequestList_Head();
int32_t RequestList_Count();
// Takes the record out of the list (the delivery does this before it delivers);
// false when it is not in the list.
bool RequestList_Unlink(HTTP_REQ_CONTEXT* record);
// Unlinks the record and deletes it; a record that is not in the list is left alone.
void RequestList_Remove(HTTP_REQ_CONTEXT* record);
// Cleans up and deletes every record still on the list (end of a pass, once
// the producers' worker threads have stopped), so nothing a pending request
// holds outlives the game.
void RequestList_FreeAll();

// The id the next record will take. A built-in that starts a request reads it
// before creating the record and answers it as the request id.
int32_t AsyncRequests_NextId();
// Draws the next id for a request that keeps no record (it answers through a
// posted event), so it never equals the id of any record.
int32_t AsyncRequests_TakeId();
// The id counter back to 0 (a new process; tests).
void AsyncRequests_ResetIds();

// A result a subsystem already holds as a ds_map: queued complete at once and
// delivered as Async event `sub` at the next delivery; the map is destroyed
// after the event. Answers the record.
HTTP_REQ_CONTEXT* AsyncEvent_Post(int32_t map, int32_t sub);
// The same with a buffer (a handle of the buffer table) that is freed after the delivery.
HTTP_REQ_CONTEXT* AsyncEvent_PostWithBuffer(int32_t map, int32_t buffer, int32_t sub);

// The user data of a posted event: three 32-bit words.
struct PostedEventData {
    int32_t map;
    int32_t sub;
    int32_t buffer;  // -1: none
};
int32_t PostedEvent_Process(HTTP_REQ_CONTEXT* record, void* userData, int32_t* outMap);
void PostedEvent_Cleanup(HTTP_REQ_CONTEXT* record);
