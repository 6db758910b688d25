// libcurl, loaded at the first HTTP request instead of at start: the library
// and the tree it brings (TLS, Kerberos, LDAP, SSH and more) take a process
// about 10 ms to map and relocate, which every run paid whether it made a
// request or not.
#pragma once

#include <curl/curl.h>

#include <string>

struct CurlLibrary {
    decltype(&curl_global_init) global_init;
    decltype(&curl_global_cleanup) global_cleanup;
    decltype(&curl_easy_init) easy_init;
    decltype(&curl_easy_setopt) easy_setopt;
    decltype(&curl_easy_getinfo) easy_getinfo;
    decltype(&curl_easy_perform) easy_perform;
    decltype(&curl_easy_cleanup) easy_cleanup;
    decltype(&curl_easy_strerror) easy_strerror;
    decltype(&curl_slist_append) slist_append;
    decltype(&curl_slist_free_all) slist_free_all;
    decltype(&curl_url) url;
    decltype(&curl_url_set) url_set;
    decltype(&curl_url_get) url_get;
    decltype(&curl_url_cleanup) url_cleanup;
    decltype(&curl_url_strerror) url_strerror;
    decltype(&curl_free) free;
};

// The library's functions, loaded at the first call (from any thread); null
// when it cannot be loaded, with the loader's reason in `why` when given.
const CurlLibrary* CurlLibrary_Get(std::string* why = nullptr);

// The same for a library of another file name (the loader's test).
bool CurlLibrary_Load(const char* file, CurlLibrary* out, std::string* why);

// The loaded library, for code that runs only once CurlLibrary_Get answered it.
inline const CurlLibrary& Curl() { return *CurlLibrary_Get(); }
