// Maps, lists and values as JSON text.
#include "files/Json.h"

#include "core/MemoryManager.h"
#include "core/TaggedValue.h"
#include "files/JsonOpenContainers.h"
#include "ds/DsList.h"
#include "ds/DsMap.h"
#include "ds/DsValues.h"

#include "core/Console.h"
#include "files/JsonLibrary.h"
#include "files/JsonWriter.h"

#include <cmath>
#include <cstdio>
#include <string>

namespace {

// Reals print as the map's own writer prints them (six decimals, "%f"), as
// the stored texts have them.
int PrintRealSixDecimals(json_object* number, printbuf* out, int, int) {
    char text[kJsonRealTextBytes];
    // The writer shares this formatting, so a map reads the same whichever of the two paths in
    // Json_MapText produced it. The two unnamed parameters, nesting level and flags, do not change
    // how a number looks.
    const int length = JsonWriter_RealText(JsonC().json_object_get_double(number), text);
    return JsonC().printbuf_memappend(out, text, length);
}

json_object* NewReal(double real) {
    json_object* number = JsonC().json_object_new_double(real);
    // Without its own serializer json-c would choose the digits itself. The two nulls mean no user
    // data and nothing to free, as the printer needs only the number.
    JsonC().json_object_set_serializer(number, &PrintRealSixDecimals, nullptr, nullptr);
    return number;
}

// The containers on the way from the top to the value being converted: a map
// or list that holds itself (directly or further down) is met again there and
// becomes null instead of recursing without end.
class Encoder {
public:
    json_object* Value(const CTaggedValue* value) {
        // A nested container is a real with a mark, so the marks are tested before the kind.
        // Otherwise a map with handle 3 would come out as the number 3.000000.
        if (DsValue_NamesMap(*value)) return NestedMap(DsValue_NestedHandle(*value));
        if (DsValue_NamesList(*value)) return NestedList(DsValue_NestedHandle(*value));
        switch (value->Kind()) {
            case KIND_REAL: return NewReal(value->real);
            case KIND_STRING: return JsonC().json_object_new_string(value->str != nullptr ? value->str : "");
            case KIND_ARRAY: return Array(value);
            case KIND_UNDEFINED: return JsonC().json_object_new_object();
            // json-c uses a null pointer for JSON null, so a kind without a case still takes its
            // place in the array or object around it.
            default: return nullptr;
        }
    }

    json_object* Map(const CDS_Dictionary* map) {
        // A refused Enter returns without Leave, because nothing was entered; each successful one
        // needs exactly one Leave.
        if (!Enter(map)) return nullptr;
        json_object* object = JsonC().json_object_new_object();
        map->ForEachPair([&](const KeyValuePair& pair) {
            std::string name;
            // This return leaves only the lambda: the pair is skipped and the walk goes on.
            if (!MemberName(pair.key, &name)) return;
            // The object takes ownership of the member and replaces one of the same name. Real
            // keys 1.2 and 1.7 both become "1", so the later pair in the walk stays.
            JsonC().json_object_object_add(object, name.c_str(), Value(&pair.value));
        });
        // Once left, the map may be met again: one held twice side by side is encoded both times,
        // and only one inside itself becomes null.
        Leave();
        return object;
    }

    json_object* List(const CDS_List* list) {
        if (!Enter(list)) return nullptr;
        json_object* array = JsonC().json_object_new_array();
        auto* items = const_cast<CDS_List*>(list);
        for (int32_t index = 0; index < list->Size(); ++index) {
            // Null results are added too, so that item 4 of the list is still element 4 of the
            // array.
            JsonC().json_object_array_add(array, Value(items->At(index)));
        }
        Leave();
        return array;
    }

    // Rows (1, 2) and (3) give one array of three numbers, with no trace of where a row ended. A
    // value that is no array, or an array met again inside itself, gives an empty array rather
    // than null.
    json_object* Array(const CTaggedValue* arrayValue) {
        json_object* array = JsonC().json_object_new_array();
        const CSharedArray* cells = arrayValue->Kind() == KIND_ARRAY ? arrayValue->arr : nullptr;
        if (cells == nullptr || !Enter(cells)) return array;
        for (int32_t row = 0; row < cells->rowCount; ++row) {
            const CArrayRow& line = cells->rows[row];
            for (int32_t column = 0; column < line.length; ++column) {
                const CTaggedValue cell = ArrayRow_Cell(line, column);
                JsonC().json_object_array_add(array, Value(&cell));
            }
        }
        Leave();
        return array;
    }

private:
    json_object* NestedMap(int32_t handle) {
        const CDS_Dictionary* map = DsMap_Table().Find(handle);
        return map != nullptr ? Map(map) : nullptr;
    }

    json_object* NestedList(int32_t handle) {
        const CDS_List* list = DsList_Table().Find(handle);
        return list != nullptr ? List(list) : nullptr;
    }

    // A text key is the member name; a real key the decimal text of its
    // integer part. Keys of other kinds have no name.
    static bool MemberName(const CTaggedValue& key, std::string* name) {
        double number = 0;
        switch (key.Kind()) {
            case KIND_STRING: *name = key.str != nullptr ? key.str : ""; return true;
            case KIND_REAL: number = key.real; break;
            case KIND_INT32: number = key.i32; break;
            case KIND_INT64: number = static_cast<double>(key.i64); break;
            default: return false;
        }
        // Truncation goes towards zero: 2.9 gives "2" and -0.5 gives "0".
        const double whole = std::trunc(number) + 0.0;  // + 0.0: no "-0"
        const int length = std::snprintf(nullptr, 0, "%.0f", whole);
        // One byte more than the length, for the terminator snprintf writes; pop_back then removes
        // it from the string.
        name->assign(static_cast<size_t>(length) + 1, '\0');
        std::snprintf(name->data(), name->size(), "%.0f", whole);
        name->pop_back();
        return true;
    }

    bool Enter(const void* container) { return m_open.Enter(container); }
    void Leave() { m_open.Leave(); }

    // Lives for one conversion, since each function below makes a new Encoder.
    JsonOpenContainers m_open;
};

}  // namespace

// Without the library there is no JSON object to make.
json_object* Json_FromValue(const CTaggedValue* value) {
    return value != nullptr && JsonLibrary_Get() != nullptr ? Encoder().Value(value) : nullptr;
}

json_object* Json_FromMap(const CDS_Dictionary* map) {
    return map != nullptr && JsonLibrary_Get() != nullptr ? Encoder().Map(map) : nullptr;
}

// arrayValue must point at a value, as its kind is read at once.
json_object* Array_ToJsonArray(const CTaggedValue* arrayValue) {
    return JsonLibrary_Get() != nullptr ? Encoder().Array(arrayValue) : nullptr;
}

json_object* DsList_ToJsonArray(const CDS_List* list) {
    return list != nullptr && JsonLibrary_Get() != nullptr ? Encoder().List(list) : nullptr;
}

char* Json_MapText(const CDS_Dictionary* map) {
    std::string why;
    if (map != nullptr && JsonLibrary_Get(&why) == nullptr) {
        g_NormalConsole->Output("Unable to encode JSON: %s\n", why.c_str());
        return nullptr;
    }
    if (map == nullptr) return nullptr;
    // The direct writer is tried first. When it gives null, the map is built as json-c objects and
    // printed from those.
    if (char* text = JsonWriter_MapText(map)) return text;
    json_object* object = Json_FromMap(map);
    if (object == nullptr) return nullptr;
    // The printed text belongs to the json-c object, so it is copied before the object is
    // released.
    char* text = VM_CopyString(JsonC().json_object_to_json_string_ext(object, JSON_C_TO_STRING_SPACED));
    JsonC().json_object_put(object);
    return text;
}

void JsonEncodeMap(int32_t map, char** text) {
    if (text == nullptr) return;
    const CDS_Dictionary* dictionary = DsMap_Table().Find(map);
    if (dictionary == nullptr) return;
    // Encoding comes before the free, so a failure leaves the caller's earlier text in place.
    // *text must be null or an owned managed text on entry.
    char* encoded = Json_MapText(dictionary);
    if (encoded == nullptr) return;
    MemoryManager_FreeBlock(*text);
    *text = encoded;
}
