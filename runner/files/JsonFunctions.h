// The JSON built-ins json_encode and json_decode, and the JSON side of the
// secure map files.
#pragma once

#include <cstdint>

struct CTaggedValue;
struct CLiveInstance;
class CDS_Dictionary;

void F_JsonEncode(CTaggedValue& result, CLiveInstance* self, CLiveInstance* other, int32_t argc, CTaggedValue* args);
void F_JsonDecode(CTaggedValue& result, CLiveInstance* self, CLiveInstance* other, int32_t argc, CTaggedValue* args);

// Registers json_encode and json_decode (one argument each), in that order.
void RegisterJsonFunctions();

// The JSON side of the secure map files (ds_map_secure_save/load): the map's
// text as a new managed text, and a new map from a text (-1 when it does not
// parse). The file family installs them with its save-path file access.
char* Json_SecureMapEncode(CDS_Dictionary* map);
int32_t Json_SecureMapDecode(const char* json);
