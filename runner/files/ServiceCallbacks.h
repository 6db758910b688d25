// The script-callback queue: a platform service asks for a game script to run
// by enqueueing, on a ds_queue, the script index, the argument count n and
// then the n argument values. No desktop service does so; the queue stays -1.
#pragma once

#include <cstdint>

// The queue's handle, -1 for none.
void ServiceCallbacks_SetQueue(int32_t queue);
int32_t ServiceCallbacks_Queue();
// Once per frame in the asynchronous stage: runs every pending call with no
// self or other instance. A script's runtime error is reported (not fatal) and
// the calls after it still run; an element that is no script index is dropped.
void ServiceCallbacks_Run();
