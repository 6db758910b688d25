// Delivering asynchronous results: once per frame the step's asynchronous
// stage polls the pending request list, turns finished requests into result
// maps and raises the Async events (ev_other 60..75) with the map in
// async_load. A map lives only while its event runs.
#pragma once

#include <cstdint>

#include "code/EventNumbers.h"

struct HTTP_REQ_CONTEXT;

// The asynchronous stage of the step. Before the list is walked the producers
// do their per-frame work: the HTTP thread reaper completes the records of
// finished downloads, and the script calls platform services asked for run.
void ProcessAsyncEvents();

// The walk of the pending list alone, without the producers' work: each Async
// event (sub-number 60 and up) goes to `perform` while its map is in
// async_load. The step's stage passes FireAsyncEvent; a run without instances
// passes a performer of its own.
using AsyncEventPerformer = void (*)(int32_t sub);
void AsyncRequests_Deliver(AsyncEventPerformer perform);

// Whether FireAsyncEvent raises `sub` (60..64, 67, 69..75; networking, 68, is
// raised by the network pump itself).
bool AsyncEvent_IsDelivered(int32_t sub);
// Raises Other `sub` on the instances of every object that has or inherits the
// handler; instances created by these events do not receive it.
void FireAsyncEvent(int32_t sub);
// Performs the networking event (Other 68) with the map in async_load, which
// is -1 again afterwards.
void AsyncEvent_PerformNetwork(int32_t map);

// The progress map of a record that is receiving: "id", "status" (1), "url",
// "contentLength" and "sizeDownloaded". Answers kAsyncHttp.
int32_t HttpProgress_Map(HTTP_REQ_CONTEXT* record, void* userData, int32_t* outMap);
