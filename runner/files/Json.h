// JSON text of maps and lists, both ways, over json-c. Maps and lists nest
// through marked values (a real whose kind word carries the map or list mark
// names that container); the conversions follow those marks.
#pragma once

#include <cstdint>

struct CTaggedValue;
struct CSharedArray;
class CDS_Dictionary;
class CDS_List;
struct json_object;

// --- Encoding ---------------------------------------------------------------

// A value as JSON, or null (printed as null): a marked map or list becomes an
// object or array (a container that is missing, or already being encoded
// further up, gives null); a real a number; a text a string; an array value
// one flat array, row after row; undefined an empty object.
json_object* Json_FromValue(const CTaggedValue* value);
// The map's entries in walk order; a real key becomes the decimal text of its
// integer part. A later member of the same name replaces an earlier one.
json_object* Json_FromMap(const CDS_Dictionary* map);
json_object* Array_ToJsonArray(const CTaggedValue* arrayValue);
json_object* DsList_ToJsonArray(const CDS_List* list);

// The spaced JSON text of the map as a new managed text (numbers with six
// decimals, as 2.000000).
char* Json_MapText(const CDS_Dictionary* map);
// The same for a map handle into *text (a managed text the caller owns, replaced
// when one is there already); nothing is written for a missing map.
void JsonEncodeMap(int32_t map, char** text);

// --- Decoding ---------------------------------------------------------------

// Members of the object into the map (in their order; null members left out,
// a key already present keeps its value). Nested objects and arrays become
// new maps and lists, marked.
void JsonObject_FillMap(json_object* object, CDS_Dictionary* map);
// A new map filled from the object; its handle is taken once it is filled, so
// nested containers are numbered before the map that holds them.
int32_t JsonObject_ToNewMap(json_object* object);
// The items of the array (the member `key` of `parent`, or `parent` itself
// when key is null) appended to the list; a null item is the real 0.
void JsonArray_FillList(json_object* parent, const char* key, CDS_List* list);
int32_t JsonArray_ToNewList(json_object* parent, const char* key);
// A scalar: string -> text, number -> real, boolean -> 1 or 0; anything else
// the real 0. `out` is released first.
void JsonValue_ToTaggedValue(json_object* scalar, CTaggedValue* out);

// Parses the text. map >= 0: the object's members go into that map and the
// result is -1; map -1: a new map, whose handle is the result. Text that does
// not parse as a JSON object gives -1 and changes nothing.
int32_t JsonDecodeToMap(const char* text, int32_t map);

// The first character from `text` (stepping by `step`, +1 or -1, at most
// `count` times) that is not white space; text + step * count when all are.
const char* Text_SkipSpace(const char* text, int32_t step, int32_t count);

// What json_decode makes of a text: a new map's handle, or -1. Text that is
// an object is parsed as it is; an array is wrapped as {"default": array};
// anything else, and anything that fails to parse, becomes the map
// {"default": the text as a string}.
int32_t Json_DecodeText(const char* text);
