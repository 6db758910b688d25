// libcurl, loaded at the first HTTP request instead of at start: the library
// and the tree it brings (TLS, Kerberos, LDAP, SSH and more) take a process
// about 10 ms to map and relocate, which every run paid whether it made a
// request or not.
#pragma once

#include "core/SharedLibrary.h"

#include <curl/curl.h>

#include <string>

#define TRV2_CURL_FUNCTIONS(X)                                                                            \
    X(curl_global_init) X(curl_global_cleanup) X(curl_easy_init) X(curl_easy_setopt) X(curl_easy_getinfo) \
    X(curl_easy_perform) X(curl_easy_cleanup) X(curl_easy_strerror) X(curl_slist_append)                  \
    X(curl_slist_free_all) X(curl_url) X(curl_url_set) X(curl_url_get) X(curl_url_cleanup)                \
    X(curl_url_strerror) X(curl_free)

struct CurlLibrary {
    TRV2_CURL_FUNCTIONS(TRV2_LIBRARY_FUNCTION)
};

// The library's functions, loaded at the first call (from any thread); null
// when it cannot be loaded, with the loader's reason in `why` when given.
const CurlLibrary* CurlLibrary_Get(std::string* why = nullptr);

// The same for a library of another file name (the loader's test).
bool CurlLibrary_Load(const char* file, CurlLibrary* out, std::string* why);

// The loaded library, for code that runs only once CurlLibrary_Get answered it.
inline const CurlLibrary& Curl() { return *CurlLibrary_Get(); }
