// JSON text into maps and lists.
#include "files/Json.h"

#include "core/TaggedValue.h"
#include "ds/DsList.h"
#include "ds/DsMap.h"
#include "ds/DsValues.h"

#include "core/Console.h"
#include "files/JsonLibrary.h"
#include "files/JsonReader.h"

#include <cstring>
#include <string>

namespace {

// False, after a message, when the library cannot be loaded.
bool LibraryLoaded() {
    std::string why;
    if (JsonLibrary_Get(&why) != nullptr) return true;
    g_NormalConsole->Output("Unable to decode JSON: %s\n", why.c_str());
    return false;
}

constexpr char kDefaultKey[] = "default";

bool IsWhiteSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

CTaggedValue MarkedHandle(int32_t handle, uint32_t mark) {
    CTaggedValue value = TaggedValue_Real(handle);
    value.kind |= mark;
    return value;
}

// The runtime value of one item: nested objects and arrays become new marked
// containers; null gives the real 0.
CTaggedValue ItemValue(json_object* item) {
    switch (JsonC().json_object_get_type(item)) {
        case json_type_object: return MarkedHandle(JsonObject_ToNewMap(item), kDsMarkMap);
        case json_type_array: return MarkedHandle(JsonArray_ToNewList(item, nullptr), kDsMarkList);
        default: {
            CTaggedValue value = TaggedValue_Undefined();
            JsonValue_ToTaggedValue(item, &value);
            return value;
        }
    }
}

json_object* ParseObject(const char* text) {
    json_object* parsed = JsonC().json_tokener_parse(text);
    if (parsed != nullptr && JsonC().json_object_get_type(parsed) != json_type_object) {
        JsonC().json_object_put(parsed);
        return nullptr;
    }
    return parsed;
}

int32_t NewMapOf(json_object* object) {
    const int32_t map = JsonObject_ToNewMap(object);
    JsonC().json_object_put(object);
    return map;
}

// {"default": text} with the text as it is, never parsed.
int32_t DefaultTextMap(const char* text) {
    auto* map = new CDS_Dictionary();
    map->AddRealOrString(kDefaultKey, 0.0, text);
    return DsMap_Table().Add(map);
}

}  // namespace

void JsonValue_ToTaggedValue(json_object* scalar, CTaggedValue* out) {
    TaggedValue_Release(out);
    switch (JsonC().json_object_get_type(scalar)) {
        case json_type_string: TaggedValue_SetString(out, JsonC().json_object_get_string(scalar)); break;
        case json_type_boolean: TaggedValue_SetReal(out, JsonC().json_object_get_boolean(scalar) ? 1.0 : 0.0); break;
        // Integers keep their whole value (up to 2^53 exactly), not a 32-bit clamp.
        case json_type_int:
        case json_type_double: TaggedValue_SetReal(out, JsonC().json_object_get_double(scalar)); break;
        default: TaggedValue_SetReal(out, 0.0); break;
    }
}

namespace {

// The members in their order, null ones left out. A new map takes them without
// a search (a parsed object's member names are distinct); a map that already
// has entries keeps its value for a name it holds.
void FillMap(json_object* object, CDS_Dictionary* map, bool isNew) {
    if (JsonC().json_object_get_type(object) != json_type_object) return;
    TRV2_JSON_OBJECT_FOREACH(object, name, member) {
        if (member == nullptr) continue;
        CTaggedValue key = TaggedValue_Undefined();
        TaggedValue_SetString(&key, name);
        CTaggedValue value = ItemValue(member);
        if (isNew) {
            map->AppendAbsent(&key, &value);
        } else {
            map->Insert(&key, &value);
        }
        TaggedValue_Release(&key);
        TaggedValue_Release(&value);
    }
}

}  // namespace

void JsonObject_FillMap(json_object* object, CDS_Dictionary* map) { FillMap(object, map, map->Empty()); }

int32_t JsonObject_ToNewMap(json_object* object) {
    auto* map = new CDS_Dictionary();
    JsonObject_FillMap(object, map);
    return DsMap_Table().Add(map);
}

void JsonArray_FillList(json_object* parent, const char* key, CDS_List* list) {
    json_object* array = parent;
    if (key != nullptr && !JsonC().json_object_object_get_ex(parent, key, &array)) return;
    if (JsonC().json_object_get_type(array) != json_type_array) return;
    const size_t length = JsonC().json_object_array_length(array);
    for (size_t index = 0; index < length; ++index) {
        json_object* item = JsonC().json_object_array_get_idx(array, index);
        CTaggedValue value = item != nullptr ? ItemValue(item) : TaggedValue_Real(0.0);
        list->Add(&value);
        TaggedValue_Release(&value);
    }
}

int32_t JsonArray_ToNewList(json_object* parent, const char* key) {
    auto* list = new CDS_List();
    JsonArray_FillList(parent, key, list);
    return DsList_Table().Add(list);
}

int32_t JsonDecodeToMap(const char* text, int32_t map) {
    if (text == nullptr) return -1;
    CDS_Dictionary* target = map >= 0 ? DsMap_Table().Find(map) : nullptr;
    if (map >= 0 && target == nullptr) return -1;
    if (!LibraryLoaded()) return -1;
    // Text in the form the map's own writer gives needs no json-c objects.
    if (int32_t read = -1; target == nullptr && JsonReader_NewMap(text, &read)) return read;
    json_object* object = ParseObject(text);
    if (object == nullptr) return -1;
    if (target == nullptr) return NewMapOf(object);
    JsonObject_FillMap(object, target);
    JsonC().json_object_put(object);
    return -1;
}

const char* Text_SkipSpace(const char* text, int32_t step, int32_t count) {
    for (int32_t taken = 0; taken < count && IsWhiteSpace(*text); ++taken) text += step;
    return text;
}

int32_t Json_DecodeText(const char* text) {
    if (text == nullptr || !LibraryLoaded()) return -1;
    const auto length = static_cast<int32_t>(std::strlen(text));
    const char* end = text + length;
    const char* first = Text_SkipSpace(text, 1, length);
    if (first == end) return DefaultTextMap(text);
    const char* last = Text_SkipSpace(end - 1, -1, static_cast<int32_t>(end - first));
    json_object* object = nullptr;
    if (*first == '{' && *last == '}') {
        object = ParseObject(text);
    } else if (*first == '[' && *last == ']') {
        const std::string wrapped = std::string("{ \"") + kDefaultKey + "\" : " + text + " }";
        object = ParseObject(wrapped.c_str());
    }
    // Anything else is a text: it is kept as it is, quotes and backslashes included.
    if (object == nullptr) return DefaultTextMap(text);
    return NewMapOf(object);
}
