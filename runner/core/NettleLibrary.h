// nettle, loaded at the first MD5 or SHA-1 digest instead of at start: only a
// run that computes a digest needs the library.
#pragma once

#include "core/SharedLibrary.h"

#include <nettle/md5.h>
#include <nettle/sha1.h>

#include <string>

// The library's own names: its header maps md5_init and the others to them.
#define TRV2_NETTLE_FUNCTIONS(X)                                                                      \
    X(nettle_md5_init) X(nettle_md5_update) X(nettle_md5_digest) X(nettle_sha1_init) X(nettle_sha1_update) \
    X(nettle_sha1_digest)

struct NettleLibrary {
    TRV2_NETTLE_FUNCTIONS(TRV2_LIBRARY_FUNCTION)
};

// The library's functions, loaded at the first call (from any thread); null
// when it cannot be loaded, with the loader's reason in `why` when given.
const NettleLibrary* NettleLibrary_Get(std::string* why = nullptr);

// The same for a library of another file name (the loader's test).
bool NettleLibrary_Load(const char* file, NettleLibrary* out, std::string* why);
