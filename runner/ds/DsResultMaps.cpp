/*
 * Builds and fills maps and lists for the runner's own code. New containers go into the handle
 * tables and are then addressed by handle. The DsMapIndex_Add functions pack their arguments as
 * script values and call the same built-ins that scripts use, while the Insert functions and the
 * list functions work on the container directly. Temporary text values are owned here and released
 * once the call is over.
 */
#include "ds/DsResultMaps.h"

#include "code/BuiltinFunctions.h"
#include "ds/DsList.h"
#include "ds/DsValues.h"

#include <cstdarg>

namespace {

// Arguments of a ds_map built-in called on the runner's behalf: handle, text
// key, value. The call owns the value it is given and releases every argument
// when it is done.
class MapCall {
public:
    // Takes over `value` by plain assignment, so the caller must not release it afterwards. The
    // key text is set into a value of its own.
    MapCall(int32_t handle, const char* key, CTaggedValue value) {
        m_args[0] = TaggedValue_Real(handle);
        m_args[1] = TaggedValue_Undefined();
        TaggedValue_SetString(&m_args[1], key);
        m_args[2] = value;
        m_result = TaggedValue_Undefined();
    }
    ~MapCall() {
        for (CTaggedValue& arg : m_args) TaggedValue_Release(&arg);
        TaggedValue_Release(&m_result);
    }
    // A copy would hold the same strings, and both destructors would release them.
    MapCall(const MapCall&) = delete;
    MapCall& operator=(const MapCall&) = delete;

    // Runs without a calling instance. The argument count is fixed at 3, to match the handle, key
    // and value that the constructor fills in.
    void Run(BuiltinFn routine) { routine(m_result, nullptr, nullptr, 3, m_args); }

private:
    CTaggedValue m_args[3]{};
    CTaggedValue m_result{};
};

CTaggedValue TextValue(const char* text) {
    CTaggedValue value = TaggedValue_Undefined();
    TaggedValue_SetString(&value, text);
    return value;
}

// The number stays an integer: as a double, 9007199254740993 would turn into 9007199254740992.
CTaggedValue Int64Value(int64_t number) {
    CTaggedValue value{};
    value.kind = KIND_INT64;
    value.i64 = number;
    return value;
}

void AddThroughBuiltin(int32_t handle, const char* key, CTaggedValue value) {
    // The temporary lives until the end of the statement, so its arguments are released only after
    // the built-in has returned.
    MapCall(handle, key, value).Run(F_DsMapAdd);
}

}  // namespace

int32_t DsMap_CreateFromPairList(const DsMapPairEntry* entries, int32_t count) {
    auto* map = new CDS_Dictionary();
    for (int32_t i = 0; i < count; ++i) map->AddRealOrString(entries[i].key, entries[i].real, entries[i].text);
    return DsMap_Table().Add(map);
}

int32_t DsMap_CreateFromPairs(int32_t count, ...) {
    auto* map = new CDS_Dictionary();
    va_list pairs;
    va_start(pairs, count);
    for (int32_t i = 0; i < count; ++i) {
        // The arguments are read in exactly the order and types of the triple, and the compiler
        // does not check them. A real must be passed as 5.0, since an integer 5 would be read as a
        // double with undefined results, and a missing text must be a null pointer, not a plain 0.
        const char* key = va_arg(pairs, const char*);
        const double real = va_arg(pairs, double);
        const char* text = va_arg(pairs, const char*);
        map->AddRealOrString(key, real, text);
    }
    va_end(pairs);
    return DsMap_Table().Add(map);
}

int32_t DsMap_Create() { return DsMap_Table().Add(new CDS_Dictionary()); }

CDS_Dictionary* DsMap_Get(int32_t handle) { return DsMap_Table().Find(handle); }

void DsMap_ClearIndex(int32_t handle) {
    if (CDS_Dictionary* map = DsMap_Table().FindOrReport(handle)) map->Clear();
}

void DsMap_DestroyIndex(int32_t handle) {
    CTaggedValue args[1] = {TaggedValue_Real(handle)};
    CTaggedValue result = TaggedValue_Undefined();
    F_DsMapDestroy(result, nullptr, nullptr, 1, args);
}

void DsMapIndex_AddInt(int32_t handle, const char* key, int32_t value) {
    AddThroughBuiltin(handle, key, TaggedValue_Real(value));
}

void DsMapIndex_AddDouble(int32_t handle, const char* key, double value) {
    AddThroughBuiltin(handle, key, TaggedValue_Real(value));
}

void DsMapIndex_AddInt64(int32_t handle, const char* key, int64_t value) {
    AddThroughBuiltin(handle, key, Int64Value(value));
}

void DsMapIndex_AddString(int32_t handle, const char* key, const char* value) {
    AddThroughBuiltin(handle, key, TextValue(value));
}

void DsMapIndex_AddList(int32_t handle, const char* key, int32_t listHandle) {
    // Calls MapCall directly because the nested list needs a different built-in from the plain
    // add.
    MapCall(handle, key, TaggedValue_Real(listHandle)).Run(F_DsMapAddList);
}

bool DsMapIndex_InsertDouble(int32_t handle, const char* key, double value) {
    CDS_Dictionary* map = DsMap_Get(handle);
    // The null text makes the map store the real. A handle without a map gives false before the
    // insert is tried.
    return map != nullptr && map->AddRealOrString(key, value, nullptr);
}

bool DsMapIndex_InsertString(int32_t handle, const char* key, const char* value) {
    CDS_Dictionary* map = DsMap_Get(handle);
    if (map == nullptr) return false;
    // Key and value are temporaries of this function and are released below whether or not the
    // insert succeeded, so an early return between here and there would leak them.
    CTaggedValue keyValue = TextValue(key);
    CTaggedValue text = TextValue(value);
    const bool added = map->Insert(&keyValue, &text);
    TaggedValue_Release(&keyValue);
    TaggedValue_Release(&text);
    return added;
}

int32_t DsList_Create() { return DsList_Table().Add(new CDS_List()); }

void DsList_ClearIndex(int32_t handle) {
    if (CDS_List* list = DsList_Table().FindOrReport(handle)) list->Clear();
}

void DsListIndex_AddInt64(int32_t listHandle, int64_t value) {
    CDS_List* list = DsList_Table().FindOrReport(listHandle);
    if (list == nullptr) return;
    const CTaggedValue number = Int64Value(value);
    list->Add(&number);
}

void DsListIndex_AddMap(int32_t listHandle, int32_t mapHandle) {
    CDS_List* list = DsList_Table().FindOrReport(listHandle);
    if (list == nullptr) return;
    const CTaggedValue handle = TaggedValue_Real(mapHandle);
    list->Add(&handle);
    // The mark is set on the stored element, not on the local value. Add has just appended it, so
    // it is the last one: in a list that held 3 elements it is at index 3.
    list->At(list->Size() - 1)->kind |= kDsMarkMap;
}
