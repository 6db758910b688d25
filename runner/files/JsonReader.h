// JSON text in exactly the form the writer gives it (JsonWriter.h) read into
// new maps and lists without json-c: a large secure file then costs its
// letters and digits, not a json-c object and a member of json-c's table for
// every entry. Text in any other form (other spacing, integers, true and
// false, NaN, members of one name or null, escapes the writer does not make)
// is left to json-c, which reads it as it always has.
#pragma once

#include <cstdint>

// The handle of a new map holding the object, its nested objects and arrays
// new maps and lists numbered as json-c's path numbers them; false (nothing
// made, every handle taken on the way given back) when the text is not in
// the writer's form.
bool JsonReader_NewMap(const char* text, int32_t* handle);
