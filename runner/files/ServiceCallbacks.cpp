#include "files/ServiceCallbacks.h"

#include "code/ErrorState.h"
#include "code/RuntimeError.h"
#include "code/Script.h"
#include "core/TaggedValue.h"
#include "ds/DsStackQueue.h"

#include <mutex>
#include <vector>

namespace {

std::recursive_mutex g_callbacksLock;
int32_t g_queue = -1;

// The next element, owned by the caller; undefined when the queue ran dry.
CTaggedValue TakeNext(CDS_Queue* queue) {
    CTaggedValue value = TaggedValue_Undefined();
    const CTaggedValue* slot = queue->Dequeue();
    if (slot != nullptr) TaggedValue_Copy(&value, slot);
    return value;
}

bool IsScriptIndex(const CTaggedValue& value) { return value.Kind() == KIND_REAL && value.real >= 0.0; }

void RunOneCall(CDS_Queue* queue, int32_t script) {
    CTaggedValue countValue = TakeNext(queue);
    const int32_t count =
        countValue.Kind() == KIND_REAL && countValue.real > 0.0 ? static_cast<int32_t>(countValue.real) : 0;
    TaggedValue_Release(&countValue);
    std::vector<CTaggedValue> arguments;
    for (int32_t i = 0; i < count && !queue->Empty(); ++i) arguments.push_back(TakeNext(queue));
    const CArrayRow row{static_cast<int32_t>(arguments.size()), arguments.data()};
    CTaggedValue result = TaggedValue_Undefined();
    if (!Script_RunWithArgs(script, nullptr, nullptr, row.length, &result, &row) && Code_ErrorText != nullptr)
        Code_Error_Report(Code_ErrorText, false);
    TaggedValue_Release(&result);
    for (CTaggedValue& value : arguments) TaggedValue_Release(&value);
}

}  // namespace

void ServiceCallbacks_SetQueue(int32_t queue) {
    std::lock_guard lock(g_callbacksLock);
    g_queue = queue;
}

int32_t ServiceCallbacks_Queue() { return g_queue; }

void ServiceCallbacks_Run() {
    std::lock_guard lock(g_callbacksLock);
    // Looked up each round: a script may destroy the queue.
    for (CDS_Queue* queue = DsQueue_Table().Find(g_queue); queue != nullptr && !queue->Empty();
         queue = DsQueue_Table().Find(g_queue)) {
        CTaggedValue head = TakeNext(queue);
        if (IsScriptIndex(head)) RunOneCall(queue, static_cast<int32_t>(head.real));
        TaggedValue_Release(&head);
    }
}
