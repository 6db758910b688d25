// The JSON built-ins json_encode and json_decode, and the JSON side of the
// secure map files.
#pragma once

#include <cstdint>

struct CTaggedValue;
struct CLiveInstance;

void F_JsonEncode(CTaggedValue& result, CLiveInstance* self, CLiveInstance* other, int32_t argc, CTaggedValue* args);
void F_JsonDecode(CTaggedValue& result, CLiveInstance* self, CLiveInstance* other, int32_t argc, CTaggedValue* args);

// Registers json_encode and json_decode (one argument each), in that order.
void RegisterJsonFunctions();

// ds_map_secure_save / ds_map_secure_load get the JSON text of this file and
// the save-area file access of the buffer files.
void Json_InstallSecureMapServices();
