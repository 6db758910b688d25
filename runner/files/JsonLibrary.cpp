/*
 * Resolves the json-c functions listed in TRV2_JSON_FUNCTIONS into one table, which callers share
 * from the first request on.
 */
#include "files/JsonLibrary.h"

bool JsonLibrary_Load(const char* file, JsonLibrary* out, std::string* why) {
    SharedLibraryLoader loader(file, why);
    TRV2_JSON_FUNCTIONS(TRV2_LIBRARY_RESOLVE)
    return loader.Done();
}

const JsonLibrary* JsonLibrary_Get(std::string* why) {
    return SharedLibrary_Once<JsonLibrary, &JsonLibrary_Load>(TRV2_JSON_LIBRARY, "the JSON library", why);
}
