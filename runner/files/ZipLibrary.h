// libzip, opened at the first zip_unzip instead of at start: the library and
// the crypto and bzip2 libraries it brings took a third of every process
// start to map and relocate.
#pragma once

#include "core/SharedLibrary.h"

#include <zip.h>

#include <string>

#define TRV2_ZIP_FUNCTIONS(X)                                                                           \
    X(zip_open) X(zip_discard) X(zip_get_num_entries) X(zip_get_name) X(zip_stat_init) X(zip_stat_index) \
    X(zip_fopen_index) X(zip_fread) X(zip_fclose) X(zip_strerror)

struct ZipLibrary {
    TRV2_ZIP_FUNCTIONS(TRV2_LIBRARY_FUNCTION)
};

// The library's functions, loaded at the first call (from any thread); null
// when it cannot be loaded, with the loader's reason in `why` when given.
const ZipLibrary* ZipLibrary_Get(std::string* why = nullptr);

// The same for a library of another file name (the loader's test).
bool ZipLibrary_Load(const char* file, ZipLibrary* out, std::string* why);
