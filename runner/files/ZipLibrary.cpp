/*
 * Resolves the libzip functions through the TRV2_ZIP_FUNCTIONS list, so a name added there is
 * resolved here too.
 */
#include "files/ZipLibrary.h"

bool ZipLibrary_Load(const char* file, ZipLibrary* out, std::string* why) {
    SharedLibraryLoader loader(file, why);
    TRV2_ZIP_FUNCTIONS(TRV2_LIBRARY_RESOLVE)
    return loader.Done();
}

const ZipLibrary* ZipLibrary_Get(std::string* why) {
    return SharedLibrary_Once<ZipLibrary, &ZipLibrary_Load>(TRV2_ZIP_LIBRARY, "the zip library", why);
}
