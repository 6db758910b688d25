// The ds_priority_* built-ins.
#include "core/BuiltinFunctions.h"
#include "ds/DsBuiltinCommon.h"
#include "ds/DsPriority.h"

namespace {

CDS_Priority* QueueArg(int32_t argc, CTaggedValue* args, int32_t needed) {
    return DsArgs_Container(DsPriority_Table(), argc, args, needed);
}

void F_DsPriorityCreate(CTaggedValue& result, CLiveInstance* self, CLiveInstance* other, int32_t argc,
                        CTaggedValue* args) {
    DsBuiltin_Create(DsPriority_Table(), result);
}

void F_DsPriorityDestroy(CTaggedValue& result, CLiveInstance* self, CLiveInstance* other, int32_t argc,
                         CTaggedValue* args) {
    DsBuiltin_Destroy(DsPriority_Table(), argc, args);
}

void F_DsPriorityClear(CTaggedValue& result, CLiveInstance* self, CLiveInstance* other, int32_t argc,
                       CTaggedValue* args) {
    DsBuiltin_Clear(DsPriority_Table(), argc, args);
}

void F_DsPriorityCopy(CTaggedValue& result, CLiveInstance* self, CLiveInstance* other, int32_t argc,
                      CTaggedValue* args) {
    DsBuiltin_Copy(DsPriority_Table(), argc, args);
}

void F_DsPrioritySize(CTaggedValue& result, CLiveInstance* self, CLiveInstance* other, int32_t argc,
                      CTaggedValue* args) {
    DsBuiltin_Size(DsPriority_Table(), result, argc, args);
}

void F_DsPriorityEmpty(CTaggedValue& result, CLiveInstance* self, CLiveInstance* other, int32_t argc,
                       CTaggedValue* args) {
    DsBuiltin_Empty(DsPriority_Table(), result, argc, args);
}

void F_DsPriorityAdd(CTaggedValue& result, CLiveInstance* self, CLiveInstance* other, int32_t argc,
                     CTaggedValue* args) {
    if (CDS_Priority* queue = QueueArg(argc, args, 3)) queue->Add(&args[1], &args[2]);
}

void F_DsPriorityChangePriority(CTaggedValue& result, CLiveInstance* self, CLiveInstance* other, int32_t argc,
                                CTaggedValue* args) {
    if (CDS_Priority* queue = QueueArg(argc, args, 3)) queue->ChangePriority(&args[1], &args[2]);
}

void F_DsPriorityFindPriority(CTaggedValue& result, CLiveInstance* self, CLiveInstance* other, int32_t argc,
                              CTaggedValue* args) {
    if (CDS_Priority* queue = QueueArg(argc, args, 2)) DsResult_CopyOrUndefined(result, queue->FindPriority(&args[1]));
}

void F_DsPriorityDeleteValue(CTaggedValue& result, CLiveInstance* self, CLiveInstance* other, int32_t argc,
                             CTaggedValue* args) {
    if (CDS_Priority* queue = QueueArg(argc, args, 2)) queue->DeleteValue(&args[1]);
}

void F_DsPriorityDeleteMin(CTaggedValue& result, CLiveInstance* self, CLiveInstance* other, int32_t argc,
                           CTaggedValue* args) {
    if (CDS_Priority* queue = QueueArg(argc, args, 1)) queue->DeleteMin(&result);
}

void F_DsPriorityFindMin(CTaggedValue& result, CLiveInstance* self, CLiveInstance* other, int32_t argc,
                         CTaggedValue* args) {
    if (CDS_Priority* queue = QueueArg(argc, args, 1)) DsResult_CopyOrZero(result, queue->FindMin());
}

void F_DsPriorityDeleteMax(CTaggedValue& result, CLiveInstance* self, CLiveInstance* other, int32_t argc,
                           CTaggedValue* args) {
    if (CDS_Priority* queue = QueueArg(argc, args, 1)) queue->DeleteMax(&result);
}

void F_DsPriorityFindMax(CTaggedValue& result, CLiveInstance* self, CLiveInstance* other, int32_t argc,
                         CTaggedValue* args) {
    if (CDS_Priority* queue = QueueArg(argc, args, 1)) DsResult_CopyOrZero(result, queue->FindMax());
}

void F_DsPriorityWrite(CTaggedValue& result, CLiveInstance* self, CLiveInstance* other, int32_t argc,
                       CTaggedValue* args) {
    DsBuiltin_Write(DsPriority_Table(), result, argc, args);
}

void F_DsPriorityRead(CTaggedValue& result, CLiveInstance* self, CLiveInstance* other, int32_t argc,
                      CTaggedValue* args) {
    DsBuiltin_Read(DsPriority_Table(), argc, args);
}

}  // namespace

void RegisterDsPriorityFunctions() {
    Code_Function_Register("ds_priority_create", F_DsPriorityCreate, 0);
    Code_Function_Register("ds_priority_destroy", F_DsPriorityDestroy, 1);
    Code_Function_Register("ds_priority_clear", F_DsPriorityClear, 1);
    Code_Function_Register("ds_priority_copy", F_DsPriorityCopy, 2);
    Code_Function_Register("ds_priority_size", F_DsPrioritySize, 1);
    Code_Function_Register("ds_priority_empty", F_DsPriorityEmpty, 1);
    Code_Function_Register("ds_priority_add", F_DsPriorityAdd, 3);
    Code_Function_Register("ds_priority_change_priority", F_DsPriorityChangePriority, 3);
    Code_Function_Register("ds_priority_find_priority", F_DsPriorityFindPriority, 2);
    Code_Function_Register("ds_priority_delete_value", F_DsPriorityDeleteValue, 2);
    Code_Function_Register("ds_priority_delete_min", F_DsPriorityDeleteMin, 1);
    Code_Function_Register("ds_priority_find_min", F_DsPriorityFindMin, 1);
    Code_Function_Register("ds_priority_delete_max", F_DsPriorityDeleteMax, 1);
    Code_Function_Register("ds_priority_find_max", F_DsPriorityFindMax, 1);
    Code_Function_Register("ds_priority_write", F_DsPriorityWrite, 1);
    Code_Function_Register("ds_priority_read", F_DsPriorityRead, 2);
}
