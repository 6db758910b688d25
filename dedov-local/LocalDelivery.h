// The stand-in's delivery of results: every call result and broadcast callback
// is queued and handed out only inside DedovAPI_RunCallbacks, on a later call
// (and later still when results are delayed by frames).
#pragma once

#include "store/DedovApi.h"

#include <cstddef>
#include <cstdint>

namespace dedov_local {

void Delivery_Reset(int32_t delayFrames);
// A new call handle whose result is queued now.
DedovCallHandle Delivery_PostCallResult(int32_t callbackId, const void* param, size_t size, bool ioFailure = false);
void Delivery_PostCallback(int32_t callbackId, const void* param, size_t size);
void Delivery_Run();

void Delivery_RegisterCallback(CCallbackBase* callback, int32_t callbackId);
void Delivery_UnregisterCallback(CCallbackBase* callback);
void Delivery_RegisterCallResult(CCallbackBase* callback, DedovCallHandle call);
void Delivery_UnregisterCallResult(CCallbackBase* callback, DedovCallHandle call);

}  // namespace dedov_local
