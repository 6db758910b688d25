/*
 * Gives call sites an ALUT table they can call through without a null test: the loaded library's
 * functions, or do-nothing ones when loading failed.
 */
#include "audio/AlutLibrary.h"

#include "audio/internal/AbsentFunctions.h"

namespace {

AlutLibrary AbsentAlut() {
    // One macro list fills this table and the loaded one, so a name added there reaches both.
    AlutLibrary table{};
    TRV2_ALUT_FUNCTIONS(TRV2_LIBRARY_ABSENT)
    return table;
}

}  // namespace

bool AlutLibrary_Load(const char* file, AlutLibrary* out, std::string* why) {
    SharedLibraryLoader loader(file, why);
    TRV2_ALUT_FUNCTIONS(TRV2_LIBRARY_RESOLVE)
    return loader.Done();
}

const AlutLibrary* AlutLibrary_Get(std::string* why) {
    return SharedLibrary_Once<AlutLibrary, &AlutLibrary_Load>(TRV2_ALUT_LIBRARY, "the sound file library", why);
}

const AlutLibrary& Alut() {
    static const AlutLibrary absent = AbsentAlut();
    const AlutLibrary* alut = AlutLibrary_Get();
    return alut != nullptr ? *alut : absent;
}
