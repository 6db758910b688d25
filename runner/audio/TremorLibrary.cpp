#include "audio/TremorLibrary.h"

namespace {

size_t ReadFile(void* destination, size_t size, size_t count, void* file) {
    return std::fread(destination, size, count, static_cast<FILE*>(file));
}
int SeekFile(void* file, ogg_int64_t offset, int whence) {
    return fseeko(static_cast<FILE*>(file), static_cast<off_t>(offset), whence);
}
int CloseFile(void* file) { return std::fclose(static_cast<FILE*>(file)); }
long TellFile(void* file) { return static_cast<long>(ftello(static_cast<FILE*>(file))); }

}  // namespace

// SDL's sound backends bring libvorbis, whose functions carry the same names
// as Tremor's: opened beside it, Tremor's calls inside itself would reach
// libvorbis and decode nothing (or free what it never made). In a namespace of
// its own it reaches only its own, whatever the program links and in what order.
bool TremorLibrary_Load(const char* file, TremorLibrary* out, std::string* why) {
    SharedLibraryLoader loader(file, why, SharedLibraryScope::Own);
    TRV2_TREMOR_FUNCTIONS(TRV2_LIBRARY_RESOLVE)
    return loader.Done();
}

int Tremor_OpenFile(FILE* file, OggVorbis_File* decoder) {
    return Tremor().ov_open_callbacks(file, decoder, nullptr, 0, ov_callbacks{&ReadFile, &SeekFile, &CloseFile, &TellFile});
}

const TremorLibrary* TremorLibrary_Get(std::string* why) {
    return SharedLibrary_Once<TremorLibrary, &TremorLibrary_Load>(TRV2_TREMOR_LIBRARY, "the Ogg Vorbis decoder", why);
}
