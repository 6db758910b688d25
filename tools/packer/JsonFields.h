// Typed reads of a JSON object's fields with errors that name the field's path
// ("header.window_width: ..."), for the manifest reader. Internal to the packer.
#pragma once

#include "packer/GameDescription.h"

#include <json-c/json.h>

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

namespace packer {

// Every read leaves its output alone when the key is absent and answers false
// (with the error set) when the value has the wrong type or range.
class JsonFields {
public:
    JsonFields(json_object* object, std::string path, std::string* error)
        : m_object(object), m_path(std::move(path)), m_error(error) {}

    // False when the value is not an object or holds a key not in `known`.
    bool Check(std::initializer_list<const char*> known);

    bool Bool(const char* key, bool* out);
    bool U8(const char* key, uint8_t* out);
    bool U32(const char* key, uint32_t* out);
    bool U64(const char* key, uint64_t* out);
    bool Int16(const char* key, int16_t* out);
    bool I32(const char* key, int32_t* out);
    bool Float(const char* key, float* out);  // in the 32-bit float range
    bool String(const char* key, std::string* out);
    bool Text(const char* key, OptionalText* out);  // a string or null
    // The array under `key`, or null when absent; false when it is not an array.
    bool Array(const char* key, json_object** array);
    // The value of `key`, or null when absent.
    json_object* Child(const char* key) const;
    std::string PathOf(const char* key) const { return m_path.empty() ? key : m_path + "." + key; }
    // The fields of a value nested under this one, reporting to the same error.
    JsonFields Nested(json_object* value, std::string path) const { return JsonFields(value, std::move(path), m_error); }
    bool Fail(const std::string& where, const std::string& what);

private:
    bool Unsigned(const char* key, uint64_t max, uint64_t* out);

    json_object* m_object;
    std::string m_path;
    std::string* m_error;
};

// A JSON integer, or a string "0x" followed by hexadecimal digits, from 0 to
// `max`. False when the value is neither or out of range.
bool Json_ReadUnsigned(json_object* value, uint64_t max, uint64_t* out);
bool Json_ReadSigned(json_object* value, int64_t min, int64_t max, int64_t* out);
bool Json_ReadI32(json_object* value, int32_t* out);
// A JSON number within the 32-bit float range.
bool Json_ReadFloat(json_object* value, float* out);
// fields[key] as [a, b, ...] of exactly as many integers as `outs`; true
// (nothing read) when the key is absent.
bool Json_ReadI32Array(JsonFields& fields, const char* key, std::initializer_list<int32_t*> outs);
// "path[index]", the path of an array element in messages.
std::string Json_IndexPath(const std::string& path, size_t index);

// The resource array under `key`: a null element is an empty slot, any other
// is read by `readEntry(JsonFields&, Record*)` with its "key[i]" path.
template <typename Record, typename ReadEntry>
bool Json_ReadResourceArray(JsonFields& root, const char* key, std::vector<std::optional<Record>>* records,
                            ReadEntry&& readEntry) {
    json_object* array;
    if (!root.Array(key, &array)) return false;
    if (array == nullptr) return true;
    for (size_t i = 0; i < json_object_array_length(array); ++i) {
        json_object* value = json_object_array_get_idx(array, i);
        if (value == nullptr) {
            records->push_back(std::nullopt);
            continue;
        }
        JsonFields fields = root.Nested(value, Json_IndexPath(root.PathOf(key), i));
        Record record{};
        if (!readEntry(fields, &record)) return false;
        records->push_back(std::move(record));
    }
    return true;
}

}  // namespace packer
