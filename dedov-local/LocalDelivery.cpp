#include "LocalDelivery.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace dedov_local {

namespace {

struct Pending {
    int32_t callbackId;
    DedovCallHandle call;  // 0: a broadcast callback
    std::vector<unsigned char> param;
    bool ioFailure;
    int64_t dueFrame;
};

struct CallbackRow {
    CCallbackBase* callback;
    int32_t callbackId;
};

struct CallResultRow {
    CCallbackBase* callback;
    DedovCallHandle call;
};

std::vector<Pending> g_Pending;
std::vector<CallbackRow> g_Callbacks;
std::vector<CallResultRow> g_CallResults;
int64_t g_Frame = 0;
int32_t g_Delay = 0;
DedovCallHandle g_NextCall = 1;

void Queue(int32_t callbackId, DedovCallHandle call, const void* param, size_t size, bool ioFailure) {
    const auto* bytes = static_cast<const unsigned char*>(param);
    g_Pending.push_back(Pending{callbackId, call, std::vector<unsigned char>(bytes, bytes + size), ioFailure,
                                g_Frame + 1 + g_Delay});
}

void DeliverCallResult(Pending& item) {
    auto row = std::find_if(g_CallResults.begin(), g_CallResults.end(),
                            [&](const CallResultRow& r) { return r.call == item.call; });
    if (row == g_CallResults.end()) return;  // nobody waits for it any more
    CCallbackBase* callback = row->callback;
    g_CallResults.erase(row);
    callback->flags &= static_cast<uint8_t>(~CCallbackBase::kRegistered);
    callback->Run(item.param.data(), item.ioFailure, item.call);
}

void DeliverCallback(Pending& item) {
    std::vector<CCallbackBase*> listeners;
    for (const CallbackRow& row : g_Callbacks)
        if (row.callbackId == item.callbackId) listeners.push_back(row.callback);
    for (CCallbackBase* callback : listeners) {
        // A listener may have gone while an earlier one ran.
        const bool still = std::any_of(g_Callbacks.begin(), g_Callbacks.end(),
                                       [&](const CallbackRow& r) { return r.callback == callback; });
        if (still) callback->Run(item.param.data());
    }
}

}  // namespace

void Delivery_Reset(int32_t delayFrames) {
    g_Pending.clear();
    g_Callbacks.clear();
    g_CallResults.clear();
    g_Frame = 0;
    g_Delay = delayFrames < 0 ? 0 : delayFrames;
}

DedovCallHandle Delivery_PostCallResult(int32_t callbackId, const void* param, size_t size, bool ioFailure) {
    const DedovCallHandle call = g_NextCall++;
    Queue(callbackId, call, param, size, ioFailure);
    return call;
}

void Delivery_PostCallback(int32_t callbackId, const void* param, size_t size) {
    Queue(callbackId, 0, param, size, false);
}

void Delivery_Run() {
    ++g_Frame;
    std::vector<Pending> due;
    std::vector<Pending> later;
    for (Pending& item : g_Pending) (item.dueFrame <= g_Frame ? due : later).push_back(std::move(item));
    g_Pending = std::move(later);
    // Results posted by the handlers below wait for a later call.
    for (Pending& item : due) {
        if (item.call != 0) {
            DeliverCallResult(item);
        } else {
            DeliverCallback(item);
        }
    }
}

void Delivery_RegisterCallback(CCallbackBase* callback, int32_t callbackId) {
    Delivery_UnregisterCallback(callback);
    g_Callbacks.push_back(CallbackRow{callback, callbackId});
    callback->flags |= CCallbackBase::kRegistered;
}

void Delivery_UnregisterCallback(CCallbackBase* callback) {
    std::erase_if(g_Callbacks, [&](const CallbackRow& r) { return r.callback == callback; });
    callback->flags &= static_cast<uint8_t>(~CCallbackBase::kRegistered);
}

void Delivery_RegisterCallResult(CCallbackBase* callback, DedovCallHandle call) {
    g_CallResults.push_back(CallResultRow{callback, call});
    callback->flags |= CCallbackBase::kRegistered;
}

void Delivery_UnregisterCallResult(CCallbackBase* callback, DedovCallHandle call) {
    std::erase_if(g_CallResults, [&](const CallResultRow& r) { return r.callback == callback && r.call == call; });
    callback->flags &= static_cast<uint8_t>(~CCallbackBase::kRegistered);
}

}  // namespace dedov_local
