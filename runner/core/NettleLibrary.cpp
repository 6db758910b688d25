/*
 * Fills a table of nettle function pointers by resolving each listed name, and hands it out
 * through a shared once-only loader.
 */
#include "core/NettleLibrary.h"

bool NettleLibrary_Load(const char* file, NettleLibrary* out, std::string* why) {
    SharedLibraryLoader loader(file, why);
    TRV2_NETTLE_FUNCTIONS(TRV2_LIBRARY_RESOLVE)
    return loader.Done();
}

const NettleLibrary* NettleLibrary_Get(std::string* why) {
    return SharedLibrary_Once<NettleLibrary, &NettleLibrary_Load>(TRV2_NETTLE_LIBRARY, "the nettle library", why);
}
