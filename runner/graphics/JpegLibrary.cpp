/*
 * Fills the libjpeg function table by expanding the header's function list, so a new function is
 * added there.
 */
#include "graphics/JpegLibrary.h"

bool JpegLibrary_Load(const char* file, JpegLibrary* out, std::string* why) {
    SharedLibraryLoader loader(file, why);
    TRV2_JPEG_FUNCTIONS(TRV2_LIBRARY_RESOLVE)
    return loader.Done();
}

const JpegLibrary* JpegLibrary_Get(std::string* why) {
    return SharedLibrary_Once<JpegLibrary, &JpegLibrary_Load>(TRV2_JPEG_LIBRARY, "the JPEG library", why);
}
