/*
 * Resolves the listed FreeType functions from a shared library into one table, which callers reach
 * through a load-once getter.
 */
#include "resources/FreetypeLibrary.h"

bool FreetypeLibrary_Load(const char* file, FreetypeLibrary* out, std::string* why) {
    SharedLibraryLoader loader(file, why);
    TRV2_FREETYPE_FUNCTIONS(TRV2_LIBRARY_RESOLVE)
    return loader.Done();
}

const FreetypeLibrary* FreetypeLibrary_Get(std::string* why) {
    return SharedLibrary_Once<FreetypeLibrary, &FreetypeLibrary_Load>(TRV2_FREETYPE_LIBRARY, "the FreeType library", why);
}
