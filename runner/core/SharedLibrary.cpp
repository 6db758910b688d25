/*
 * Opens a library with dlopen, or dlmopen for a namespace of its own, and looks up functions by
 * name, noting the first failure in failed_ and the caller's string.
 */
#include "core/SharedLibrary.h"

#include <dlfcn.h>

namespace {

void* Open(const char* file, SharedLibraryScope scope) {
    if (scope == SharedLibraryScope::Own) return dlmopen(LM_ID_NEWLM, file, RTLD_NOW | RTLD_LOCAL);
    return dlopen(file, RTLD_NOW | RTLD_LOCAL);
}

}  // namespace

SharedLibraryLoader::SharedLibraryLoader(const char* file, std::string* why, SharedLibraryScope scope)
    : file_(file), library_(Open(file, scope)), why_(why) {
    if (library_ != nullptr) return;
    const char* error = dlerror();
    // The file name stands in when dlerror has no text, since Done takes an empty failed_ for
    // success.
    failed_ = error != nullptr ? error : file;
    if (why_ != nullptr) *why_ = failed_;
}

void* SharedLibraryLoader::Find(const char* name) {
    if (library_ == nullptr) return nullptr;
    void* function = dlsym(library_, name);
    if (function == nullptr && failed_.empty()) {
        failed_ = std::string(file_) + " has no " + name;
        if (why_ != nullptr) *why_ = failed_;
    }
    return function;
}
