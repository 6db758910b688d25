// The spaced JSON text of a map written straight from its entries, byte for
// byte as json-c prints the objects the encoder builds (Json.h), without
// building them: a large map's text then costs its letters and digits, not a
// json-c object and a member of json-c's table for every entry.
#pragma once

class CDS_Dictionary;

// The text as a new managed text, or null when the writer cannot tell that
// the map's members have distinct names (keys of one name are merged by
// json-c, the earlier place keeping the later value); the caller then builds
// the objects instead.
char* JsonWriter_MapText(const CDS_Dictionary* map);

// A real as the encoder prints it: "%f" (six decimals), NaN, Infinity or
// -Infinity. `out` holds at least kJsonRealTextBytes; the length is returned.
inline constexpr int kJsonRealTextBytes = 320;
int JsonWriter_RealText(double real, char* out);
