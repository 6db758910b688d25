// The ds_stack_* and ds_queue_* built-ins.
#include "code/BuiltinFunctions.h"
#include "ds/internal/DsBuiltinCommon.h"
#include "ds/DsStackQueue.h"

namespace {

using StackBuiltins = DsCommonBuiltins<CDS_Stack, DsStack_Table>;
using QueueBuiltins = DsCommonBuiltins<CDS_Queue, DsQueue_Table>;

// The handle is truncated; the values are pushed in argument order, so the
// last one ends on top. With the handle alone nothing names a value: reported.
void F_DsStackPush(CTaggedValue& result, CLiveInstance* self, CLiveInstance* other, int32_t argc, CTaggedValue* args) {
    // The count check comes first, so args[0] is read only once a handle and at least one value
    // are known to be there.
    if (!DsArgs_Enough(argc, 2)) return;
    CDS_Stack* stack = DsStack_Table().FindOrReport(DsHandle_ReadTruncated(args[0]));
    if (stack == nullptr) return;
    // args[0] is the handle, so the values start at index 1: a call with a handle and 5, 6, 7 has
    // argc 4, and the next pop gives 7.
    for (int32_t i = 1; i < argc; ++i) stack->Push(&args[i]);
}

// With the handle alone there is nothing to enqueue: nothing happens, not even
// the handle check.
void F_DsQueueEnqueue(CTaggedValue& result, CLiveInstance* self, CLiveInstance* other, int32_t argc,
                      CTaggedValue* args) {
    // This check also keeps args[0] from being read when argc is 0.
    if (argc < 2) return;
    CDS_Queue* queue = DsQueue_Table().FindOrReport(DsHandle_Read(args[0]));
    if (queue == nullptr) return;
    // Argument order becomes queue order: enqueuing 5, 6, 7 on an empty queue makes 5 the next
    // value dequeued and 7 the tail.
    for (int32_t i = 1; i < argc; ++i) queue->Enqueue(&args[i]);
}

}  // namespace

void RegisterDsStackFunctions() {
    Code_Function_Register("ds_stack_create", StackBuiltins::Create, 0);
    Code_Function_Register("ds_stack_destroy", StackBuiltins::Destroy, 1);
    Code_Function_Register("ds_stack_clear", StackBuiltins::Clear, 1);
    Code_Function_Register("ds_stack_copy", StackBuiltins::Copy, 2);
    Code_Function_Register("ds_stack_size", StackBuiltins::Size, 1);
    Code_Function_Register("ds_stack_empty", StackBuiltins::Empty, 1);
    // Push takes a varying number of values, hence -1 where the others give a fixed count;
    // F_DsStackPush checks argc itself.
    Code_Function_Register("ds_stack_push", F_DsStackPush, -1);
    // Pop and Top both return a pointer to a slot, null for an empty stack, so one adapter serves
    // both. A popped slot keeps its value until a later push reuses it, so the value can still be
    // read after the count has dropped.
    Code_Function_Register("ds_stack_pop", StackBuiltins::SlotOrZero<&CDS_Stack::Pop>, 1);
    Code_Function_Register("ds_stack_top", StackBuiltins::SlotOrZero<&CDS_Stack::Top>, 1);
    Code_Function_Register("ds_stack_write", StackBuiltins::Write, 1);
    Code_Function_Register("ds_stack_read", StackBuiltins::Read, 2);
}

void RegisterDsQueueFunctions() {
    Code_Function_Register("ds_queue_create", QueueBuiltins::Create, 0);
    Code_Function_Register("ds_queue_destroy", QueueBuiltins::Destroy, 1);
    Code_Function_Register("ds_queue_clear", QueueBuiltins::Clear, 1);
    Code_Function_Register("ds_queue_copy", QueueBuiltins::Copy, 2);
    Code_Function_Register("ds_queue_size", QueueBuiltins::Size, 1);
    Code_Function_Register("ds_queue_empty", QueueBuiltins::Empty, 1);
    Code_Function_Register("ds_queue_enqueue", F_DsQueueEnqueue, -1);
    // Dequeue may compact the block before it returns, but the slot it hands back stays intact, so
    // its value can be taken afterwards.
    Code_Function_Register("ds_queue_dequeue", QueueBuiltins::SlotOrZero<&CDS_Queue::Dequeue>, 1);
    Code_Function_Register("ds_queue_head", QueueBuiltins::SlotOrZero<&CDS_Queue::Head>, 1);
    Code_Function_Register("ds_queue_tail", QueueBuiltins::SlotOrZero<&CDS_Queue::Tail>, 1);
    Code_Function_Register("ds_queue_write", QueueBuiltins::Write, 1);
    Code_Function_Register("ds_queue_read", QueueBuiltins::Read, 2);
}
