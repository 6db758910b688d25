#include "audio/OpenAlLibrary.h"

#include "audio/internal/AbsentFunctions.h"

namespace {

OpenAlLibrary AbsentOpenAl() {
    OpenAlLibrary table{};
    TRV2_OPENAL_FUNCTIONS(TRV2_LIBRARY_ABSENT)
    return table;
}

}  // namespace

bool OpenAlLibrary_Load(const char* file, OpenAlLibrary* out, std::string* why) {
    SharedLibraryLoader loader(file, why);
    TRV2_OPENAL_FUNCTIONS(TRV2_LIBRARY_RESOLVE)
    return loader.Done();
}

const OpenAlLibrary* OpenAlLibrary_Get(std::string* why) {
    return SharedLibrary_Once<OpenAlLibrary, &OpenAlLibrary_Load>(TRV2_OPENAL_LIBRARY, "the sound library", why);
}

const OpenAlLibrary& OpenAl() {
    // Static, so the returned reference stays valid after the call.
    static const OpenAlLibrary absent = AbsentOpenAl();
    const OpenAlLibrary* al = OpenAlLibrary_Get();
    return al != nullptr ? *al : absent;
}
