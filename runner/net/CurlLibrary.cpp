#include "net/CurlLibrary.h"

#include <dlfcn.h>

namespace {

struct Loaded {
    CurlLibrary functions{};
    bool ready = false;
    std::string why;
};

template <class Function>
bool Resolve(void* library, const char* name, Function* out, std::string* missing) {
    *out = reinterpret_cast<Function>(dlsym(library, name));
    if (*out == nullptr && missing->empty()) *missing = name;
    return *out != nullptr;
}

}  // namespace

bool CurlLibrary_Load(const char* file, CurlLibrary* out, std::string* why) {
    // Kept open for the rest of the process: transfers and their handles
    // live as long as it does.
    void* library = dlopen(file, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        const char* error = dlerror();
        *why = error != nullptr ? error : file;
        return false;
    }
    std::string missing;
    bool all = true;
    all &= Resolve(library, "curl_global_init", &out->global_init, &missing);
    all &= Resolve(library, "curl_global_cleanup", &out->global_cleanup, &missing);
    all &= Resolve(library, "curl_easy_init", &out->easy_init, &missing);
    all &= Resolve(library, "curl_easy_setopt", &out->easy_setopt, &missing);
    all &= Resolve(library, "curl_easy_getinfo", &out->easy_getinfo, &missing);
    all &= Resolve(library, "curl_easy_perform", &out->easy_perform, &missing);
    all &= Resolve(library, "curl_easy_cleanup", &out->easy_cleanup, &missing);
    all &= Resolve(library, "curl_easy_strerror", &out->easy_strerror, &missing);
    all &= Resolve(library, "curl_slist_append", &out->slist_append, &missing);
    all &= Resolve(library, "curl_slist_free_all", &out->slist_free_all, &missing);
    all &= Resolve(library, "curl_url", &out->url, &missing);
    all &= Resolve(library, "curl_url_set", &out->url_set, &missing);
    all &= Resolve(library, "curl_url_get", &out->url_get, &missing);
    all &= Resolve(library, "curl_url_cleanup", &out->url_cleanup, &missing);
    all &= Resolve(library, "curl_url_strerror", &out->url_strerror, &missing);
    all &= Resolve(library, "curl_free", &out->free, &missing);
    if (!all) *why = std::string(file) + " has no " + missing;
    return all;
}

const CurlLibrary* CurlLibrary_Get(std::string* why) {
    // Made once, by whichever thread asks first.
    static const Loaded loaded = [] {
        Loaded result;
        result.ready = CurlLibrary_Load(TRV2_CURL_LIBRARY, &result.functions, &result.why);
        return result;
    }();
    if (!loaded.ready && why != nullptr) *why = "the HTTP library cannot be loaded: " + loaded.why;
    return loaded.ready ? &loaded.functions : nullptr;
}
