/*
 * Fills a table of libcurl function pointers from the shared library, and hands out one such table
 * for the process.
 */
#include "net/CurlLibrary.h"

bool CurlLibrary_Load(const char* file, CurlLibrary* out, std::string* why) {
    SharedLibraryLoader loader(file, why);
    TRV2_CURL_FUNCTIONS(TRV2_LIBRARY_RESOLVE)
    return loader.Done();
}

const CurlLibrary* CurlLibrary_Get(std::string* why) {
    return SharedLibrary_Once<CurlLibrary, &CurlLibrary_Load>(TRV2_CURL_LIBRARY, "the HTTP library", why);
}
