#include "code/ExtensionFunctions.h"

int32_t Extension_FindFunctionByName(const char* name) { return -1; }

int32_t Extension_GetArgCount(int32_t id) { return kExtensionArgCountUnknown; }
