// The zip built-in: zip_unzip.
#pragma once

#include <cstdint>

struct CTaggedValue;
struct CLiveInstance;

void F_ZipUnzip(CTaggedValue& result, CLiveInstance* self, CLiveInstance* other, int32_t argc, CTaggedValue* args);

// Registers zip_unzip (two arguments).
void RegisterZipFunctions();
