/*
 * Reads single typed values out of json-c objects for the manifest readers, refusing a wrong type
 * or range instead of converting it. The free functions test a bare value and mostly answer just
 * true or false; the JsonFields methods look a key up, hand the value on and turn a refusal into a
 * message that begins with the field's path. Through Child, an absent key and one set to null look
 * the same, and for a plain field both keep the caller's default; Text tells them apart. Nested
 * readers share one error string, so callers stop at the first failure to keep its message.
 */
#include "packer/JsonFields.h"

#include <cerrno>
#include <cfloat>
#include <cstring>
#include <limits>

namespace packer {

namespace {

// Takes either case of prefix and digits and needs at least one digit. `max` must be 15 or more,
// because the overflow test subtracts a digit from it in unsigned arithmetic.
bool ReadHexText(const char* text, uint64_t max, uint64_t* out) {
    if (std::strncmp(text, "0x", 2) != 0 && std::strncmp(text, "0X", 2) != 0) return false;
    const char* digits = text + 2;
    if (*digits == '\0') return false;
    uint64_t value = 0;
    for (const char* c = digits; *c != '\0'; ++c) {
        int digit;
        if (*c >= '0' && *c <= '9') digit = *c - '0';
        else if (*c >= 'a' && *c <= 'f') digit = *c - 'a' + 10;
        else if (*c >= 'A' && *c <= 'F') digit = *c - 'A' + 10;
        else return false;
        // Tested before multiplying, so the value cannot wrap even when max is the largest uint64.
        // With max 255, "0xFF" passes because 15 > 15 is false; in "0x1FF" the last digit finds 31
        // > 15 and is refused.
        if (value > (max - digit) / 16) return false;
        value = value * 16 + digit;
    }
    *out = value;
    return true;
}

std::string RangeText(uint64_t max) { return "0 to " + std::to_string(max); }

}  // namespace

bool Json_ReadUnsigned(json_object* value, uint64_t max, uint64_t* out) {
    if (json_object_is_type(value, json_type_string)) return ReadHexText(json_object_get_string(value), max, out);
    if (!json_object_is_type(value, json_type_int)) return false;
    // Integers above the int64 range are kept unsigned by the parser; negative
    // ones read as 0 unsigned, so the sign is checked first.
    if (json_object_get_int64(value) < 0) return false;
    uint64_t number = json_object_get_uint64(value);
    if (number > max) return false;
    *out = number;
    return true;
}

bool Json_ReadSigned(json_object* value, int64_t min, int64_t max, int64_t* out) {
    if (!json_object_is_type(value, json_type_int)) return false;
    // json-c does not clear errno itself, so a value left from an earlier call would refuse a good
    // number.
    errno = 0;
    int64_t number = json_object_get_int64(value);
    if (errno != 0 || number < min || number > max) return false;
    *out = number;
    return true;
}

bool Json_ReadI32(json_object* value, int32_t* out) {
    int64_t number;
    if (!Json_ReadSigned(value, INT32_MIN, INT32_MAX, &number)) return false;
    *out = static_cast<int32_t>(number);
    return true;
}

bool Json_ReadFloat(json_object* value, float* out) {
    if (!json_object_is_type(value, json_type_double) && !json_object_is_type(value, json_type_int)) return false;
    const double number = json_object_get_double(value);
    // Written as a negated range so that NaN, for which both comparisons are false, is refused
    // along with infinities and doubles beyond a float.
    if (!(number >= -FLT_MAX && number <= FLT_MAX)) return false;
    *out = static_cast<float>(number);
    return true;
}

bool Json_ReadI32Array(JsonFields& fields, const char* key, std::initializer_list<int32_t*> outs) {
    json_object* array = fields.Child(key);
    if (array == nullptr) return true;
    // The length is compared first, so the loop never asks for an element past the end. An element
    // that does not fit stops the loop, but the outputs before it are already written.
    bool fits = json_object_is_type(array, json_type_array) && json_object_array_length(array) == outs.size();
    size_t i = 0;
    for (int32_t* out : outs) {
        if (!fits) break;
        fits = Json_ReadI32(json_object_array_get_idx(array, i++), out);
    }
    if (fits) return true;
    return fields.Fail(fields.PathOf(key), "expected an array of " + std::to_string(outs.size()) + " integers");
}

std::string Json_IndexPath(const std::string& path, size_t index) {
    return path + "[" + std::to_string(index) + "]";
}

// Answers false so that a caller can report and return in one statement. A second call replaces
// the first message.
bool JsonFields::Fail(const std::string& where, const std::string& what) {
    *m_error = where + ": " + what;
    return false;
}

bool JsonFields::Check(std::initializer_list<const char*> known) {
    if (!json_object_is_type(m_object, json_type_object))
        return Fail(m_path.empty() ? "manifest" : m_path, "expected an object");
    // Refusing unknown keys turns a misspelt name into an error instead of a silently kept
    // default.
    json_object_object_foreach(m_object, key, value) {
        (void)value;
        bool isKnown = false;
        for (const char* name : known) isKnown = isKnown || std::strcmp(name, key) == 0;
        if (!isKnown) return Fail(PathOf(key), "unknown key");
    }
    return true;
}

json_object* JsonFields::Child(const char* key) const {
    json_object* value = nullptr;
    return json_object_object_get_ex(m_object, key, &value) ? value : nullptr;
}

bool JsonFields::Bool(const char* key, bool* out) {
    json_object* value = Child(key);
    if (value == nullptr) return true;
    if (!json_object_is_type(value, json_type_boolean)) return Fail(PathOf(key), "expected true or false");
    *out = json_object_get_boolean(value) != 0;
    return true;
}

bool JsonFields::Unsigned(const char* key, uint64_t max, uint64_t* out) {
    json_object* value = Child(key);
    if (value == nullptr) return true;
    if (!Json_ReadUnsigned(value, max, out))
        return Fail(PathOf(key), "expected an integer (or \"0x\" hexadecimal) from " + RangeText(max));
    return true;
}

bool JsonFields::U8(const char* key, uint8_t* out) {
    // Starts from the present value, so an absent key writes the same number back.
    uint64_t value = *out;
    if (!Unsigned(key, std::numeric_limits<uint8_t>::max(), &value)) return false;
    *out = static_cast<uint8_t>(value);
    return true;
}

bool JsonFields::U32(const char* key, uint32_t* out) {
    uint64_t value = *out;
    if (!Unsigned(key, std::numeric_limits<uint32_t>::max(), &value)) return false;
    *out = static_cast<uint32_t>(value);
    return true;
}

bool JsonFields::U64(const char* key, uint64_t* out) {
    return Unsigned(key, std::numeric_limits<uint64_t>::max(), out);
}

bool JsonFields::Int16(const char* key, int16_t* out) {
    json_object* value = Child(key);
    if (value == nullptr) return true;
    int64_t number;
    if (!Json_ReadSigned(value, INT16_MIN, INT16_MAX, &number))
        return Fail(PathOf(key), "expected an integer from -32768 to 32767");
    *out = static_cast<int16_t>(number);
    return true;
}

bool JsonFields::I32(const char* key, int32_t* out) {
    json_object* value = Child(key);
    if (value == nullptr || Json_ReadI32(value, out)) return true;
    return Fail(PathOf(key), "expected an integer from -2147483648 to 2147483647");
}

bool JsonFields::Float(const char* key, float* out) {
    json_object* value = Child(key);
    if (value == nullptr || Json_ReadFloat(value, out)) return true;
    return Fail(PathOf(key), "expected a number in the 32-bit float range");
}

// An absent or null key gives true with a null array, so callers test the pointer before asking
// for its length.
bool JsonFields::Array(const char* key, json_object** array) {
    *array = Child(key);
    if (*array == nullptr || json_object_is_type(*array, json_type_array)) return true;
    return Fail(PathOf(key), "expected an array");
}

bool JsonFields::String(const char* key, std::string* out) {
    json_object* value = Child(key);
    if (value == nullptr) return true;
    if (!json_object_is_type(value, json_type_string)) return Fail(PathOf(key), "expected a string");
    // The length is passed so that a string with an embedded NUL is kept whole.
    out->assign(json_object_get_string(value), json_object_get_string_len(value));
    return true;
}

bool JsonFields::Text(const char* key, OptionalText* out) {
    json_object* value = nullptr;
    // Asks json-c directly because Child would hide the difference between an absent key, which
    // keeps the default, and an explicit null, which clears it.
    if (!json_object_object_get_ex(m_object, key, &value)) return true;
    if (value == nullptr) {  // the key is there with null
        out->reset();
        return true;
    }
    if (!json_object_is_type(value, json_type_string)) return Fail(PathOf(key), "expected a string or null");
    out->emplace(json_object_get_string(value), json_object_get_string_len(value));
    return true;
}

}  // namespace packer
