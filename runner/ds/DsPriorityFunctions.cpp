// The ds_priority_* built-ins.
#include "code/BuiltinFunctions.h"
#include "ds/internal/DsBuiltinCommon.h"
#include "ds/DsPriority.h"

namespace {

using PriorityBuiltins = DsCommonBuiltins<CDS_Priority, DsPriority_Table>;

// Resolves the queue that a call works on. A null return makes each built-in here do nothing.
// `needed` must cover the highest argument index the caller reads: adding reads args[2] and so
// asks for 3, deleting a value reads args[1] and asks for 2.
CDS_Priority* QueueArg(int32_t argc, CTaggedValue* args, int32_t needed) {
    return DsArgs_Container(DsPriority_Table(), argc, args, needed);
}

void F_DsPriorityAdd(CTaggedValue& result, CLiveInstance* self, CLiveInstance* other, int32_t argc,
                     CTaggedValue* args) {
    // The value goes first and its priority second, in the script's argument order. The result is
    // left as the caller set it, here and in the other built-ins that only change the queue.
    if (CDS_Priority* queue = QueueArg(argc, args, 3)) queue->Add(&args[1], &args[2]);
}

void F_DsPriorityChangePriority(CTaggedValue& result, CLiveInstance* self, CLiveInstance* other, int32_t argc,
                                CTaggedValue* args) {
    if (CDS_Priority* queue = QueueArg(argc, args, 3)) queue->ChangePriority(&args[1], &args[2]);
}

void F_DsPriorityFindPriority(CTaggedValue& result, CLiveInstance* self, CLiveInstance* other, int32_t argc,
                              CTaggedValue* args) {
    // The priority is looked up by value and written into the result, so the queue itself stays
    // unchanged.
    if (CDS_Priority* queue = QueueArg(argc, args, 2)) DsResult_CopyOrUndefined(result, queue->FindPriority(&args[1]));
}

void F_DsPriorityDeleteValue(CTaggedValue& result, CLiveInstance* self, CLiveInstance* other, int32_t argc,
                             CTaggedValue* args) {
    if (CDS_Priority* queue = QueueArg(argc, args, 2)) queue->DeleteValue(&args[1]);
}

// The value of the pair with the smallest or largest priority is taken out
// into the result.
template <void (CDS_Priority::*TakeOut)(CTaggedValue* out)>
void F_DsPriorityDeleteChosen(CTaggedValue& result, CLiveInstance* self, CLiveInstance* other, int32_t argc,
                              CTaggedValue* args) {
    // The method is a template argument, not a runtime one, so each instantiation is an ordinary
    // function with the signature that registration takes. The result slot is handed over directly
    // as the method's output.
    if (CDS_Priority* queue = QueueArg(argc, args, 1)) (queue->*TakeOut)(&result);
}

}  // namespace

// Binds the script names to their routines. The last number is the argument count, and for the
// routines defined above it equals the count they pass to QueueArg, so change both together.
void RegisterDsPriorityFunctions() {
    Code_Function_Register("ds_priority_create", PriorityBuiltins::Create, 0);
    Code_Function_Register("ds_priority_destroy", PriorityBuiltins::Destroy, 1);
    Code_Function_Register("ds_priority_clear", PriorityBuiltins::Clear, 1);
    Code_Function_Register("ds_priority_copy", PriorityBuiltins::Copy, 2);
    Code_Function_Register("ds_priority_size", PriorityBuiltins::Size, 1);
    Code_Function_Register("ds_priority_empty", PriorityBuiltins::Empty, 1);
    Code_Function_Register("ds_priority_add", F_DsPriorityAdd, 3);
    Code_Function_Register("ds_priority_change_priority", F_DsPriorityChangePriority, 3);
    Code_Function_Register("ds_priority_find_priority", F_DsPriorityFindPriority, 2);
    Code_Function_Register("ds_priority_delete_value", F_DsPriorityDeleteValue, 2);
    Code_Function_Register("ds_priority_delete_min", F_DsPriorityDeleteChosen<&CDS_Priority::DeleteMin>, 1);
    // Finding goes through the shared slot wrapper because the pair stays in the queue, while the
    // delete forms need the template above to move the value out.
    Code_Function_Register("ds_priority_find_min", PriorityBuiltins::SlotOrZero<&CDS_Priority::FindMin>, 1);
    Code_Function_Register("ds_priority_delete_max", F_DsPriorityDeleteChosen<&CDS_Priority::DeleteMax>, 1);
    Code_Function_Register("ds_priority_find_max", PriorityBuiltins::SlotOrZero<&CDS_Priority::FindMax>, 1);
    Code_Function_Register("ds_priority_write", PriorityBuiltins::Write, 1);
    Code_Function_Register("ds_priority_read", PriorityBuiltins::Read, 2);
}
