// The ds_map_* built-ins: each reads its map handle (rounded, checked against the
// map table) and drives CDS_Dictionary.
#include "code/ArgReaders.h"
#include "code/BuiltinFunctions.h"
#include "code/RuntimeError.h"
#include "ds/internal/DsBuiltinCommon.h"
#include "ds/DsMap.h"
#include "ds/DsValues.h"

namespace {

constexpr char kInvalidListValue[] = "Invalid list index for value";
constexpr char kInvalidMapValue[] = "Invalid map index for value";

// Null when the handle names no map, so callers test the pointer before using it.
CDS_Dictionary* MapArg(const CTaggedValue& argument) { return DsMap_Table().FindOrReport(DsHandle_Read(argument)); }

// For built-ins whose map is the first argument: the argument count and the map are checked in one
// call. On null the caller does nothing more, and its result stays as it was before the call.
CDS_Dictionary* MapArgOf(int32_t argc, CTaggedValue* args, int32_t needed) {
    return DsArgs_Container(DsMap_Table(), argc, args, needed);
}

// Turns a missing pair into undefined, so the four key-walking built-ins need no test of their
// own.
void SetKeyOf(CTaggedValue& result, const KeyValuePair* pair) {
    DsResult_CopyOrUndefined(result, pair != nullptr ? &pair->key : nullptr);
}

// The bucket count of ds_map_create: the argument toward zero; a count that
// is not positive gives the default, so the map always has buckets to use.
uint32_t BucketCountArg(const CTaggedValue& argument) {
    // An argument of 2.9 asks for 2 buckets; 0.5 becomes 0 and so takes the default.
    const int32_t count = DsHandle_ReadTruncated(argument);
    return count > 0 ? static_cast<uint32_t>(count) : CDS_Dictionary::kDefaultBucketCount;
}

// Chooses the existence test, the error message and the mark together; a further kind would need
// all three in MarkedNestedValue.
enum class NestedKind { List, Map };

// The value of the add/replace list and map built-ins: a plain real naming an
// existing container of the kind, which gets that kind's mark. False (reported)
// for anything else.
bool MarkedNestedValue(const CTaggedValue& argument, NestedKind kind, CTaggedValue* marked) {
    // The whole kind field is compared, marks included, so a value that already carries a mark is
    // refused. The handle is cut toward zero here, while the map's own handle is rounded: 2.7
    // names container 2 as a value but map 3 as the first argument.
    const bool names = argument.kind == KIND_REAL &&
                       (kind == NestedKind::List ? DsList_Exists(DsHandle_ReadTruncated(argument))
                                                 : DsMap_Exists(DsHandle_ReadTruncated(argument)));
    if (!names) {
        Code_Error_Report(kind == NestedKind::List ? kInvalidListValue : kInvalidMapValue, false);
        return false;
    }
    *marked = argument;
    // The mark goes on the copy alone; the script's argument keeps its plain kind.
    marked->kind |= kind == NestedKind::List ? kDsMarkList : kDsMarkMap;
    return true;
}

enum class StoreMode { Insert, Replace };

// The result is 1 when the pair was added (Insert) or replaced (Replace), else 0.
void StoreNested(CTaggedValue& result, int32_t argc, CTaggedValue* args, NestedKind kind, StoreMode mode) {
    // Set before any check, so every early return below leaves 0 as the answer.
    TaggedValue_SetReal(&result, 0.0);
    CDS_Dictionary* map = MapArgOf(argc, args, 3);
    if (map == nullptr) return;
    CTaggedValue marked{};
    // Checked before the map is touched: a bad nested handle leaves the map's pairs as they were.
    if (!MarkedNestedValue(args[2], kind, &marked)) return;
    const bool stored = mode == StoreMode::Insert ? map->Insert(&args[1], &marked) : map->Replace(&args[1], &marked);
    DsResult_SetBool(result, stored);
}

}  // namespace

void F_DsMapCreate(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    // Only a call with exactly one argument chooses the bucket count; any other count of arguments
    // takes the default.
    const uint32_t buckets = argc == 1 ? BucketCountArg(args[0]) : CDS_Dictionary::kDefaultBucketCount;
    // The table holds the new map from here on, and the script knows it only by its handle.
    // F_DsMapDestroy takes it out again and deletes it.
    const int32_t handle = DsMap_Table().Add(new CDS_Dictionary(buckets));
    TaggedValue_SetReal(&result, handle);
}

void F_DsMapDestroy(CTaggedValue&, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    if (!DsArgs_Enough(argc, 1)) return;
    DsHandleTable<CDS_Dictionary>& table = DsMap_Table();
    const int32_t handle = DsHandle_Read(args[0]);
    // A slot already emptied inside the table is no error: nested maps may have
    // gone with the map that held them.
    if (handle >= 0 && handle < table.count && table.items[handle] == nullptr) return;
    if (table.FindOrReport(handle) == nullptr) return;
    // Take hands the pointer back from the table, and the delete ends the map's life; no pointer
    // to it may be kept across this call.
    delete table.Take(handle);
}

void F_DsMapClear(CTaggedValue&, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    if (CDS_Dictionary* map = MapArgOf(argc, args, 1)) map->Clear();
}

void F_DsMapCopy(CTaggedValue&, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    // The first argument is the destination and the second the source. Both are found before
    // Assign runs, so a bad source handle leaves the destination's contents alone.
    CDS_Dictionary* destination = MapArgOf(argc, args, 2);
    if (destination == nullptr) return;
    CDS_Dictionary* source = MapArg(args[1]);
    if (source == nullptr) return;
    destination->Assign(source);
}

void F_DsMapSize(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    // The result is written only when the map is found; otherwise it keeps what the caller put
    // there.
    if (CDS_Dictionary* map = MapArgOf(argc, args, 1)) TaggedValue_SetReal(&result, map->Size());
}

void F_DsMapEmpty(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    if (CDS_Dictionary* map = MapArgOf(argc, args, 1)) DsResult_SetBool(result, map->Empty());
}

void F_DsMapAdd(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    // A call that finds no map answers 0, the same as an Insert that adds nothing.
    TaggedValue_SetReal(&result, 0.0);
    if (CDS_Dictionary* map = MapArgOf(argc, args, 3)) DsResult_SetBool(result, map->Insert(&args[1], &args[2]));
}

void F_DsMapSet(CTaggedValue&, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    // Unlike ds_map_add and ds_map_replace, this gives the script no answer about what happened to
    // the pair.
    if (CDS_Dictionary* map = MapArgOf(argc, args, 3)) map->Set(&args[1], &args[2]);
}

// The result is the new value itself. It is copied before the map is looked up, so the script gets
// it even when the handle names no map; that is why the argument count and the map are checked
// separately here instead of through MapArgOf.
void F_DsMapSetPre(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    if (!DsArgs_Enough(argc, 3)) return;
    TaggedValue_Copy(&result, &args[2]);
    if (CDS_Dictionary* map = MapArg(args[0])) map->Set(&args[1], &args[2]);
}

void F_DsMapSetPost(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    // Set receives the address of the result as well, so what the script gets back is decided
    // inside Set and not here, in contrast to F_DsMapSetPre.
    if (CDS_Dictionary* map = MapArgOf(argc, args, 3)) map->Set(&args[1], &args[2], &result);
}

void F_DsMapAddList(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    StoreNested(result, argc, args, NestedKind::List, StoreMode::Insert);
}

void F_DsMapAddMap(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    StoreNested(result, argc, args, NestedKind::Map, StoreMode::Insert);
}

void F_DsMapReplace(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    // As in F_DsMapAdd, 0 stands unless Replace reports success.
    TaggedValue_SetReal(&result, 0.0);
    if (CDS_Dictionary* map = MapArgOf(argc, args, 3)) DsResult_SetBool(result, map->Replace(&args[1], &args[2]));
}

void F_DsMapReplaceList(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    StoreNested(result, argc, args, NestedKind::List, StoreMode::Replace);
}

void F_DsMapReplaceMap(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    StoreNested(result, argc, args, NestedKind::Map, StoreMode::Replace);
}

void F_DsMapDelete(CTaggedValue&, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    // Nothing is returned, so a script that must know whether the key was there asks ds_map_exists
    // first.
    if (CDS_Dictionary* map = MapArgOf(argc, args, 2)) map->Delete(&args[1]);
}

void F_DsMapExists(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    if (CDS_Dictionary* map = MapArgOf(argc, args, 2)) DsResult_SetBool(result, map->Exists(&args[1]));
}

void F_DsMapFindValue(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    CDS_Dictionary* map = MapArgOf(argc, args, 2);
    // A missing map leaves the result unwritten, whereas a missing key in a map that exists gives
    // undefined.
    if (map == nullptr) return;
    const KeyValuePair* pair = map->Find(&args[1]);
    DsResult_CopyOrUndefined(result, pair != nullptr ? &pair->value : nullptr);
    // Only the copy loses its marks. With them left on, a handle read here and passed to
    // ds_map_add_list or ds_map_add_map would fail the plain-real test in MarkedNestedValue.
    if (pair != nullptr) result.kind &= kKindMask;  // the marks stay with the map
}

void F_DsMapFindPrevious(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    // The given key is where the step starts. When there is no pair to step to, SetKeyOf gives
    // undefined, which a script walking the keys can take as the end.
    if (CDS_Dictionary* map = MapArgOf(argc, args, 2)) SetKeyOf(result, map->FindPreviousKey(&args[1]));
}

void F_DsMapFindNext(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    if (CDS_Dictionary* map = MapArgOf(argc, args, 2)) SetKeyOf(result, map->FindNextKey(&args[1]));
}

void F_DsMapFindFirst(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    // Supplies the starting key for a walk with ds_map_find_next; F_DsMapFindLast does the same
    // for ds_map_find_previous.
    if (CDS_Dictionary* map = MapArgOf(argc, args, 1)) SetKeyOf(result, map->FirstKey());
}

void F_DsMapFindLast(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    if (CDS_Dictionary* map = MapArgOf(argc, args, 1)) SetKeyOf(result, map->LastKey());
}

void F_DsMapWrite(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    CDS_Dictionary* map = MapArgOf(argc, args, 1);
    if (map == nullptr) return;
    char* text = nullptr;
    map->WriteText(&text);
    // The text WriteText made is handed over to the result, so it is not freed here.
    StringResult_Take(result, text);
}

// The legacy flag is read like the other read built-ins' but changes nothing:
// the map text has one form.
void F_DsMapRead(CTaggedValue&, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    if (!DsArgs_Enough(argc, 2)) return;
    // The value read is dropped, as MapArg reads the handle again; the call is there for the
    // argument check that comes with it.
    Arg_ReadInt(args, 0);
    CDS_Dictionary* map = MapArg(args[0]);
    if (map == nullptr) return;
    // Kind is tested before str is used below, because that field holds text only in a string
    // value. The map is looked up earlier, so a bad handle is dealt with ahead of a bad text.
    if (args[1].Kind() != KIND_STRING) {
        Arg_ReadString(args, 1);  // reports the argument's type
        return;
    }
    if (argc == 3) Arg_ReadInt(args, 2);
    map->ReadText(args[1].str);
}

// Ties the script names to the functions above. The number given for ds_map_create is 0 and for
// ds_map_read 2, though each of them also looks at one argument more when it is passed.
void RegisterDsMapFunctions() {
    Code_Function_Register("ds_map_create", F_DsMapCreate, 0);
    Code_Function_Register("ds_map_destroy", F_DsMapDestroy, 1);
    Code_Function_Register("ds_map_clear", F_DsMapClear, 1);
    Code_Function_Register("ds_map_copy", F_DsMapCopy, 2);
    Code_Function_Register("ds_map_size", F_DsMapSize, 1);
    Code_Function_Register("ds_map_empty", F_DsMapEmpty, 1);
    Code_Function_Register("ds_map_add", F_DsMapAdd, 3);
    Code_Function_Register("ds_map_set", F_DsMapSet, 3);
    Code_Function_Register("ds_map_set_pre", F_DsMapSetPre, 3);
    Code_Function_Register("ds_map_set_post", F_DsMapSetPost, 3);
    Code_Function_Register("ds_map_add_list", F_DsMapAddList, 3);
    Code_Function_Register("ds_map_add_map", F_DsMapAddMap, 3);
    Code_Function_Register("ds_map_replace", F_DsMapReplace, 3);
    Code_Function_Register("ds_map_replace_list", F_DsMapReplaceList, 3);
    Code_Function_Register("ds_map_replace_map", F_DsMapReplaceMap, 3);
    Code_Function_Register("ds_map_delete", F_DsMapDelete, 2);
    Code_Function_Register("ds_map_exists", F_DsMapExists, 2);
    Code_Function_Register("ds_map_find_value", F_DsMapFindValue, 2);
    Code_Function_Register("ds_map_find_previous", F_DsMapFindPrevious, 2);
    Code_Function_Register("ds_map_find_next", F_DsMapFindNext, 2);
    Code_Function_Register("ds_map_find_first", F_DsMapFindFirst, 1);
    Code_Function_Register("ds_map_find_last", F_DsMapFindLast, 1);
    Code_Function_Register("ds_map_write", F_DsMapWrite, 1);
    Code_Function_Register("ds_map_read", F_DsMapRead, 2);
    Code_Function_Register("ds_map_secure_save", F_DsMapSecureSave, 2);
    Code_Function_Register("ds_map_secure_load", F_DsMapSecureLoad, 1);
}
