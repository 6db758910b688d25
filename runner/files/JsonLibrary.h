// json-c, loaded at the first JSON text encoded or decoded (json_encode,
// json_decode, the secure map's file, a skeleton sprite) instead of at start.
#pragma once

#include "core/SharedLibrary.h"

#include <json-c/json.h>
#include <json-c/printbuf.h>

#include <string>

#define TRV2_JSON_FUNCTIONS(X)                                                                                  \
    X(json_object_put) X(json_object_is_type) X(json_object_get_type) X(json_object_get_object)                \
    X(json_object_object_get_ex) X(json_object_object_add) X(json_object_get_double) X(json_object_get_boolean) \
    X(json_object_get_string) X(json_object_get_string_len) X(json_object_array_length)                       \
    X(json_object_array_get_idx) X(json_object_array_add) X(json_object_new_object) X(json_object_new_array)   \
    X(json_object_new_double) X(json_object_new_string) X(json_object_set_serializer)                          \
    X(json_object_to_json_string_ext) X(json_tokener_parse) X(json_tokener_new) X(json_tokener_free)           \
    X(json_tokener_parse_ex) X(json_tokener_get_error) X(json_tokener_get_parse_end) X(json_tokener_error_desc) \
    X(printbuf_memappend)

struct JsonLibrary {
    TRV2_JSON_FUNCTIONS(TRV2_LIBRARY_FUNCTION)
};

// The library's functions, loaded at the first call (from any thread); null
// when it cannot be loaded, with the loader's reason in `why` when given.
const JsonLibrary* JsonLibrary_Get(std::string* why = nullptr);

// The same for a library of another file name (the loader's test).
bool JsonLibrary_Load(const char* file, JsonLibrary* out, std::string* why);

// The loaded library, for code that runs only once JsonLibrary_Get answered it
// (a json_object exists only when it did).
inline const JsonLibrary& JsonC() { return *JsonLibrary_Get(); }

// The members of an object in their order, as the library's own walk
// (json_object_object_foreach) gives them, through the loaded library.
#define TRV2_JSON_OBJECT_FOREACH(object, key, value)                                                     \
    char* key = nullptr;                                                                                \
    json_object* value = nullptr;                                                                       \
    for (lh_entry *entry_##key = lh_table_head(JsonC().json_object_get_object(object)), *next_##key = nullptr; \
         entry_##key != nullptr && (key = static_cast<char*>(lh_entry_k(entry_##key)),                      \
                                    value = static_cast<json_object*>(lh_entry_v(entry_##key)),            \
                                    next_##key = lh_entry_next(entry_##key), true);                          \
         entry_##key = next_##key)
