/*
 * Turns map handles into JSON text and JSON text into new map handles for game code. Both
 * built-ins store their failure result first, an empty text or -1, so that an early return still
 * leaves a defined value. The secure map pair at the end goes past the argument handling, and its
 * decoder has no "default" map to fall back on: text that is no JSON object gives -1.
 */
#include "files/JsonFunctions.h"

#include "code/BuiltinFunctions.h"
#include "code/RuntimeError.h"
#include "code/StringResult.h"
#include "core/MemoryManager.h"
#include "core/TaggedValue.h"
#include "ds/DsHandles.h"
#include "ds/DsMap.h"
#include "files/Json.h"

#include <cstdio>
#include <string>

namespace {

bool HasOneArgument(int32_t argc) {
    if (argc == 1) return true;
    Code_Error_Report("Illegal argument count", false);
    return false;
}

bool IsNumber(const CTaggedValue& value) {
    const ValueKind kind = value.Kind();
    return kind == KIND_REAL || kind == KIND_INT32 || kind == KIND_INT64;
}

// Call only after IsNumber: any kind but the two integers is read as a real.
double NumberOf(const CTaggedValue& value) {
    switch (value.Kind()) {
        case KIND_INT32: return value.i32;
        case KIND_INT64: return static_cast<double>(value.i64);
        default: return value.real;
    }
}

// A number decodes as the text of its two-decimal form, measured first so
// that no number is cut.
std::string TwoDecimals(double number) {
    // For 3 this measures 4, the length of "3.00"; the fifth byte holds the terminator until
    // pop_back.
    const int length = std::snprintf(nullptr, 0, "%.2f", number);
    std::string text(static_cast<size_t>(length) + 1, '\0');
    std::snprintf(text.data(), text.size(), "%.2f", number);
    text.pop_back();
    return text;
}

}  // namespace

void F_JsonEncode(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    StringResult_SetEmpty(result);
    if (!HasOneArgument(argc)) return;
    // Must start as null, because JsonEncodeMap frees whatever text it finds here. Still null
    // afterwards means no text was made, and the empty result stays.
    char* text = nullptr;
    JsonEncodeMap(DsHandle_ReadTruncated(args[0]), &text);
    if (text != nullptr) StringResult_Take(result, text);
}

void F_JsonDecode(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    TaggedValue_SetReal(&result, -1.0);
    if (!HasOneArgument(argc)) return;
    const CTaggedValue& argument = args[0];
    if (IsNumber(argument)) {
        // The two-decimal text is never an object or an array: it becomes the
        // string member "default".
        TaggedValue_SetReal(&result, Json_DecodeText(TwoDecimals(NumberOf(argument)).c_str()));
    } else if (argument.Kind() == KIND_STRING && argument.str != nullptr) {
        // Arguments of other kinds, and a null string, keep the -1 set above.
        TaggedValue_SetReal(&result, Json_DecodeText(argument.str));
    }
}

void RegisterJsonFunctions() {
    Code_Function_Register("json_encode", &F_JsonEncode, 1);
    Code_Function_Register("json_decode", &F_JsonDecode, 1);
}

char* Json_SecureMapEncode(CDS_Dictionary* map) { return Json_MapText(map); }

int32_t Json_SecureMapDecode(const char* json) { return JsonDecodeToMap(json, -1); }
