#include "audio/AlutLibrary.h"

#include "audio/internal/AbsentFunctions.h"

namespace {

AlutLibrary AbsentAlut() {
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
    const AlutLibrary* alut = SharedLibrary_Once<AlutLibrary, &AlutLibrary_Load>(TRV2_ALUT_LIBRARY, why);
    if (alut == nullptr && why != nullptr) *why = "the sound file library cannot be loaded: " + *why;
    return alut;
}

const AlutLibrary& Alut() {
    static const AlutLibrary absent = AbsentAlut();
    const AlutLibrary* alut = AlutLibrary_Get();
    return alut != nullptr ? *alut : absent;
}
