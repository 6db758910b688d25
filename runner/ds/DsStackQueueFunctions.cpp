// The ds_stack_* and ds_queue_* built-ins.
#include "core/BuiltinFunctions.h"
#include "ds/DsBuiltinCommon.h"
#include "ds/DsStackQueue.h"

namespace {

// ---------------------------------------------------------------- stack

void F_DsStackCreate(CTaggedValue& result, CLiveInstance* self, CLiveInstance* other, int32_t argc,
                     CTaggedValue* args) {
    DsBuiltin_Create(DsStack_Table(), result);
}

void F_DsStackDestroy(CTaggedValue& result, CLiveInstance* self, CLiveInstance* other, int32_t argc,
                      CTaggedValue* args) {
    DsBuiltin_Destroy(DsStack_Table(), argc, args);
}

void F_DsStackClear(CTaggedValue& result, CLiveInstance* self, CLiveInstance* other, int32_t argc, CTaggedValue* args) {
    DsBuiltin_Clear(DsStack_Table(), argc, args);
}

void F_DsStackCopy(CTaggedValue& result, CLiveInstance* self, CLiveInstance* other, int32_t argc, CTaggedValue* args) {
    DsBuiltin_Copy(DsStack_Table(), argc, args);
}

void F_DsStackSize(CTaggedValue& result, CLiveInstance* self, CLiveInstance* other, int32_t argc, CTaggedValue* args) {
    DsBuiltin_Size(DsStack_Table(), result, argc, args);
}

void F_DsStackEmpty(CTaggedValue& result, CLiveInstance* self, CLiveInstance* other, int32_t argc, CTaggedValue* args) {
    DsBuiltin_Empty(DsStack_Table(), result, argc, args);
}

// The handle is truncated; the values are pushed in argument order, so the
// last one ends on top. With the handle alone nothing names a value: reported.
void F_DsStackPush(CTaggedValue& result, CLiveInstance* self, CLiveInstance* other, int32_t argc, CTaggedValue* args) {
    if (!DsArgs_Enough(argc, 2)) return;
    CDS_Stack* stack = DsStack_Table().FindOrReport(DsHandle_ReadTruncated(args[0]));
    if (stack == nullptr) return;
    for (int32_t i = 1; i < argc; ++i) stack->Push(&args[i]);
}

void F_DsStackPop(CTaggedValue& result, CLiveInstance* self, CLiveInstance* other, int32_t argc, CTaggedValue* args) {
    if (CDS_Stack* stack = DsArgs_Container(DsStack_Table(), argc, args, 1)) DsResult_CopyOrZero(result, stack->Pop());
}

void F_DsStackTop(CTaggedValue& result, CLiveInstance* self, CLiveInstance* other, int32_t argc, CTaggedValue* args) {
    if (CDS_Stack* stack = DsArgs_Container(DsStack_Table(), argc, args, 1)) DsResult_CopyOrZero(result, stack->Top());
}

void F_DsStackWrite(CTaggedValue& result, CLiveInstance* self, CLiveInstance* other, int32_t argc, CTaggedValue* args) {
    DsBuiltin_Write(DsStack_Table(), result, argc, args);
}

void F_DsStackRead(CTaggedValue& result, CLiveInstance* self, CLiveInstance* other, int32_t argc, CTaggedValue* args) {
    DsBuiltin_Read(DsStack_Table(), argc, args);
}

// ---------------------------------------------------------------- queue

void F_DsQueueCreate(CTaggedValue& result, CLiveInstance* self, CLiveInstance* other, int32_t argc,
                     CTaggedValue* args) {
    DsBuiltin_Create(DsQueue_Table(), result);
}

void F_DsQueueDestroy(CTaggedValue& result, CLiveInstance* self, CLiveInstance* other, int32_t argc,
                      CTaggedValue* args) {
    DsBuiltin_Destroy(DsQueue_Table(), argc, args);
}

void F_DsQueueClear(CTaggedValue& result, CLiveInstance* self, CLiveInstance* other, int32_t argc, CTaggedValue* args) {
    DsBuiltin_Clear(DsQueue_Table(), argc, args);
}

void F_DsQueueCopy(CTaggedValue& result, CLiveInstance* self, CLiveInstance* other, int32_t argc, CTaggedValue* args) {
    DsBuiltin_Copy(DsQueue_Table(), argc, args);
}

void F_DsQueueSize(CTaggedValue& result, CLiveInstance* self, CLiveInstance* other, int32_t argc, CTaggedValue* args) {
    DsBuiltin_Size(DsQueue_Table(), result, argc, args);
}

void F_DsQueueEmpty(CTaggedValue& result, CLiveInstance* self, CLiveInstance* other, int32_t argc, CTaggedValue* args) {
    DsBuiltin_Empty(DsQueue_Table(), result, argc, args);
}

// With the handle alone there is nothing to enqueue: nothing happens, not even
// the handle check.
void F_DsQueueEnqueue(CTaggedValue& result, CLiveInstance* self, CLiveInstance* other, int32_t argc,
                      CTaggedValue* args) {
    if (argc < 2) return;
    CDS_Queue* queue = DsQueue_Table().FindOrReport(DsHandle_Read(args[0]));
    if (queue == nullptr) return;
    for (int32_t i = 1; i < argc; ++i) queue->Enqueue(&args[i]);
}

void F_DsQueueDequeue(CTaggedValue& result, CLiveInstance* self, CLiveInstance* other, int32_t argc,
                      CTaggedValue* args) {
    if (CDS_Queue* queue = DsArgs_Container(DsQueue_Table(), argc, args, 1)) {
        DsResult_CopyOrZero(result, queue->Dequeue());
    }
}

void F_DsQueueHead(CTaggedValue& result, CLiveInstance* self, CLiveInstance* other, int32_t argc, CTaggedValue* args) {
    if (CDS_Queue* queue = DsArgs_Container(DsQueue_Table(), argc, args, 1)) DsResult_CopyOrZero(result, queue->Head());
}

void F_DsQueueTail(CTaggedValue& result, CLiveInstance* self, CLiveInstance* other, int32_t argc, CTaggedValue* args) {
    if (CDS_Queue* queue = DsArgs_Container(DsQueue_Table(), argc, args, 1)) DsResult_CopyOrZero(result, queue->Tail());
}

void F_DsQueueWrite(CTaggedValue& result, CLiveInstance* self, CLiveInstance* other, int32_t argc, CTaggedValue* args) {
    DsBuiltin_Write(DsQueue_Table(), result, argc, args);
}

void F_DsQueueRead(CTaggedValue& result, CLiveInstance* self, CLiveInstance* other, int32_t argc, CTaggedValue* args) {
    DsBuiltin_Read(DsQueue_Table(), argc, args);
}

}  // namespace

void RegisterDsStackFunctions() {
    Code_Function_Register("ds_stack_create", F_DsStackCreate, 0);
    Code_Function_Register("ds_stack_destroy", F_DsStackDestroy, 1);
    Code_Function_Register("ds_stack_clear", F_DsStackClear, 1);
    Code_Function_Register("ds_stack_copy", F_DsStackCopy, 2);
    Code_Function_Register("ds_stack_size", F_DsStackSize, 1);
    Code_Function_Register("ds_stack_empty", F_DsStackEmpty, 1);
    Code_Function_Register("ds_stack_push", F_DsStackPush, -1);
    Code_Function_Register("ds_stack_pop", F_DsStackPop, 1);
    Code_Function_Register("ds_stack_top", F_DsStackTop, 1);
    Code_Function_Register("ds_stack_write", F_DsStackWrite, 1);
    Code_Function_Register("ds_stack_read", F_DsStackRead, 2);
}

void RegisterDsQueueFunctions() {
    Code_Function_Register("ds_queue_create", F_DsQueueCreate, 0);
    Code_Function_Register("ds_queue_destroy", F_DsQueueDestroy, 1);
    Code_Function_Register("ds_queue_clear", F_DsQueueClear, 1);
    Code_Function_Register("ds_queue_copy", F_DsQueueCopy, 2);
    Code_Function_Register("ds_queue_size", F_DsQueueSize, 1);
    Code_Function_Register("ds_queue_empty", F_DsQueueEmpty, 1);
    Code_Function_Register("ds_queue_enqueue", F_DsQueueEnqueue, -1);
    Code_Function_Register("ds_queue_dequeue", F_DsQueueDequeue, 1);
    Code_Function_Register("ds_queue_head", F_DsQueueHead, 1);
    Code_Function_Register("ds_queue_tail", F_DsQueueTail, 1);
    Code_Function_Register("ds_queue_write", F_DsQueueWrite, 1);
    Code_Function_Register("ds_queue_read", F_DsQueueRead, 2);
}
