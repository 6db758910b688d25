// The ds_list_* built-ins.
#include "code/BuiltinFunctions.h"
#include "ds/internal/DsBuiltinCommon.h"
#include "ds/DsList.h"
#include "ds/DsValues.h"

namespace {

// Indexes are read like handles: rounded to the nearest integer, halves to
// even; anything that is not a number in the 32-bit range gives -1, an index
// no operation accepts.
int32_t IndexArg(const CTaggedValue& argument) { return DsHandle_Read(argument); }

// The direction argument of ds_list_sort: numbers by value, anything else 0.
double NumberArg(const CTaggedValue& argument) { return Arg_NumberOf(argument).value_or(0.0); }

using ListBuiltins = DsCommonBuiltins<CDS_List, DsList_Table>;

CDS_List* ListArg(int32_t argc, CTaggedValue* args, int32_t needed) {
    return DsArgs_Container(DsList_Table(), argc, args, needed);
}

// Sets the mark on the element at the index argument; the result is the element
// without the top byte of its kind word, or undefined outside the list.
void MarkElement(CTaggedValue& result, int32_t argc, CTaggedValue* args, uint32_t mark) {
    CDS_List* list = ListArg(argc, args, 2);
    if (list == nullptr) return;
    CTaggedValue* element = list->At(IndexArg(args[1]));
    if (element == nullptr) {
        TaggedValue_Release(&result);
        return;
    }
    element->kind |= mark;
    TaggedValue_Copy(&result, element);
    result.kind &= kKindMask;
}

// A handle outside the table is reported; an empty slot inside it is not.
void F_DsListDestroy(CTaggedValue& result, CLiveInstance* self, CLiveInstance* other, int32_t argc,
                     CTaggedValue* args) {
    if (!DsArgs_Enough(argc, 1)) return;
    const int32_t handle = DsHandle_Read(args[0]);
    if (handle < 0 || handle >= DsList_Table().count) {
        DsHandle_ReportMissing();
        return;
    }
    delete DsList_Table().Take(handle);
}

// With the handle alone nothing names a value: reported.
void F_DsListAdd(CTaggedValue& result, CLiveInstance* self, CLiveInstance* other, int32_t argc, CTaggedValue* args) {
    CDS_List* list = ListArg(argc, args, 2);
    if (list == nullptr) return;
    for (int32_t i = 1; i < argc; ++i) list->Add(&args[i]);
}

void F_DsListInsert(CTaggedValue& result, CLiveInstance* self, CLiveInstance* other, int32_t argc, CTaggedValue* args) {
    if (CDS_List* list = ListArg(argc, args, 3)) list->Insert(IndexArg(args[1]), &args[2]);
}

void F_DsListReplace(CTaggedValue& result, CLiveInstance* self, CLiveInstance* other, int32_t argc,
                     CTaggedValue* args) {
    if (CDS_List* list = ListArg(argc, args, 3)) list->Replace(IndexArg(args[1]), &args[2]);
}

void F_DsListDelete(CTaggedValue& result, CLiveInstance* self, CLiveInstance* other, int32_t argc, CTaggedValue* args) {
    if (CDS_List* list = ListArg(argc, args, 2)) list->Delete(IndexArg(args[1]));
}

// The handle is truncated.
void F_DsListFindIndex(CTaggedValue& result, CLiveInstance* self, CLiveInstance* other, int32_t argc,
                       CTaggedValue* args) {
    if (!DsArgs_Enough(argc, 2)) return;
    CDS_List* list = DsList_Table().FindOrReport(DsHandle_ReadTruncated(args[0]));
    if (list == nullptr) return;
    TaggedValue_SetReal(&result, list->Find(&args[1]));
}

void F_DsListFindValue(CTaggedValue& result, CLiveInstance* self, CLiveInstance* other, int32_t argc,
                       CTaggedValue* args) {
    if (CDS_List* list = ListArg(argc, args, 2)) DsResult_CopyOrUndefined(result, list->At(IndexArg(args[1])));
}

void F_DsListMarkAsList(CTaggedValue& result, CLiveInstance* self, CLiveInstance* other, int32_t argc,
                        CTaggedValue* args) {
    MarkElement(result, argc, args, kDsMarkList);
}

void F_DsListMarkAsMap(CTaggedValue& result, CLiveInstance* self, CLiveInstance* other, int32_t argc,
                       CTaggedValue* args) {
    MarkElement(result, argc, args, kDsMarkMap);
}

void F_DsListSort(CTaggedValue& result, CLiveInstance* self, CLiveInstance* other, int32_t argc, CTaggedValue* args) {
    if (CDS_List* list = ListArg(argc, args, 2)) list->Sort(NumberArg(args[1]) >= 0.5);
}

void F_DsListShuffle(CTaggedValue& result, CLiveInstance* self, CLiveInstance* other, int32_t argc,
                     CTaggedValue* args) {
    if (CDS_List* list = ListArg(argc, args, 1)) list->Shuffle();
}

void F_DsListSet(CTaggedValue& result, CLiveInstance* self, CLiveInstance* other, int32_t argc, CTaggedValue* args) {
    if (CDS_List* list = ListArg(argc, args, 3)) list->Set(IndexArg(args[1]), &args[2]);
}

// The result becomes the element's old value (undefined when the store extended
// the list); a negative index leaves it as received.
void F_DsListSetPost(CTaggedValue& result, CLiveInstance* self, CLiveInstance* other, int32_t argc,
                     CTaggedValue* args) {
    if (CDS_List* list = ListArg(argc, args, 3)) list->Set(IndexArg(args[1]), &args[2], &result);
}

// The result becomes the value before anything is checked.
void F_DsListSetPre(CTaggedValue& result, CLiveInstance* self, CLiveInstance* other, int32_t argc,
                    CTaggedValue* args) {
    if (argc >= 3) TaggedValue_Copy(&result, &args[2]);
    if (CDS_List* list = ListArg(argc, args, 3)) list->Set(IndexArg(args[1]), &args[2]);
}

}  // namespace

void RegisterDsListFunctions() {
    Code_Function_Register("ds_list_create", ListBuiltins::Create, 0);
    Code_Function_Register("ds_list_destroy", F_DsListDestroy, 1);
    Code_Function_Register("ds_list_clear", ListBuiltins::Clear, 1);
    Code_Function_Register("ds_list_copy", ListBuiltins::Copy, 2);
    Code_Function_Register("ds_list_size", ListBuiltins::Size, 1);
    Code_Function_Register("ds_list_empty", ListBuiltins::Empty, 1);
    Code_Function_Register("ds_list_add", F_DsListAdd, -1);
    Code_Function_Register("ds_list_insert", F_DsListInsert, 3);
    Code_Function_Register("ds_list_replace", F_DsListReplace, 3);
    Code_Function_Register("ds_list_delete", F_DsListDelete, 2);
    Code_Function_Register("ds_list_find_index", F_DsListFindIndex, 2);
    Code_Function_Register("ds_list_find_value", F_DsListFindValue, 2);
    Code_Function_Register("ds_list_mark_as_list", F_DsListMarkAsList, 2);
    Code_Function_Register("ds_list_mark_as_map", F_DsListMarkAsMap, 2);
    Code_Function_Register("ds_list_sort", F_DsListSort, 2);
    Code_Function_Register("ds_list_shuffle", F_DsListShuffle, 1);
    Code_Function_Register("ds_list_write", ListBuiltins::Write, 1);
    Code_Function_Register("ds_list_read", ListBuiltins::Read, 2);
    Code_Function_Register("ds_list_set", F_DsListSet, 3);
    Code_Function_Register("ds_list_set_post", F_DsListSetPost, 3);
    Code_Function_Register("ds_list_set_pre", F_DsListSetPre, 3);
}
