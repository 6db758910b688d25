#include "audio/TremorLibrary.h"

bool TremorLibrary_Load(const char* file, TremorLibrary* out, std::string* why) {
    SharedLibraryLoader loader(file, why);
    TRV2_TREMOR_FUNCTIONS(TRV2_LIBRARY_RESOLVE)
    return loader.Done();
}

const TremorLibrary* TremorLibrary_Get(std::string* why) {
    return SharedLibrary_Once<TremorLibrary, &TremorLibrary_Load>(TRV2_TREMOR_LIBRARY, "the Ogg Vorbis decoder", why);
}
