/*
 * Fills a function table by resolving each name of the header's macro list, and serves one shared
 * table through SharedLibrary_Once.
 */
#include "audio/Mpg123Library.h"

bool Mpg123Library_Load(const char* file, Mpg123Library* out, std::string* why) {
    SharedLibraryLoader loader(file, why);
    TRV2_MPG123_FUNCTIONS(TRV2_LIBRARY_RESOLVE)
    return loader.Done();
}

const Mpg123Library* Mpg123Library_Get(std::string* why) {
    return SharedLibrary_Once<Mpg123Library, &Mpg123Library_Load>(TRV2_MPG123_LIBRARY, "the MPEG audio decoder", why);
}
