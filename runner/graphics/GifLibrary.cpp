/*
 * Fills the giflib function table by expanding the header's function list, so a new function is
 * added there.
 */
#include "graphics/GifLibrary.h"

bool GifLibrary_Load(const char* file, GifLibrary* out, std::string* why) {
    SharedLibraryLoader loader(file, why);
    TRV2_GIF_FUNCTIONS(TRV2_LIBRARY_RESOLVE)
    return loader.Done();
}

const GifLibrary* GifLibrary_Get(std::string* why) {
    return SharedLibrary_Once<GifLibrary, &GifLibrary_Load>(TRV2_GIF_LIBRARY, "the GIF library", why);
}
