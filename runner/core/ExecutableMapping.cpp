#include "core/ExecutableMapping.h"

#include <cstring>
#include <fcntl.h>
#include <link.h>
#include <string>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

namespace {

// The mappings made and not yet unmapped.
std::vector<ExecutableMapping> g_Live;

// Where bytes of a loaded object lie in its file.
struct FilePlace {
    const uint8_t* bytes = nullptr;
    uint32_t size = 0;
    std::string path;  // empty until found
    uint64_t offset = 0;
};

// The object and the loadable segment that hold the bytes, and the bytes'
// offset in that object's file; the main program is named by its link in /proc.
int FindSegment(struct dl_phdr_info* info, size_t, void* data) {
    auto* place = static_cast<FilePlace*>(data);
    const auto address = reinterpret_cast<uintptr_t>(place->bytes);
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& segment = info->dlpi_phdr[i];
        if (segment.p_type != PT_LOAD) continue;
        const uintptr_t start = info->dlpi_addr + segment.p_vaddr;
        if (address < start || address + place->size > start + segment.p_filesz) continue;
        place->offset = segment.p_offset + (address - start);
        place->path = info->dlpi_name != nullptr && info->dlpi_name[0] != '\0' ? info->dlpi_name : "/proc/self/exe";
        return 1;
    }
    return 0;
}

}  // namespace

ExecutableMapping ExecutableMapping_Map(const uint8_t* bytes, uint32_t size) {
    ExecutableMapping mapping;
    if (bytes == nullptr || size == 0) return mapping;
    FilePlace place;
    place.bytes = bytes;
    place.size = size;
    if (dl_iterate_phdr(&FindSegment, &place) == 0 || place.path.empty()) return mapping;
    const int file = open(place.path.c_str(), O_RDONLY | O_CLOEXEC);
    if (file < 0) return mapping;
    const auto page = static_cast<uint64_t>(sysconf(_SC_PAGESIZE));
    const uint64_t start = place.offset / page * page;
    const size_t length = static_cast<size_t>(place.offset - start) + size;
    void* base = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE, file, static_cast<off_t>(start));
    close(file);
    if (base == MAP_FAILED) return mapping;
    uint8_t* data = static_cast<uint8_t*>(base) + (place.offset - start);
    // The file must be the one the program runs from: its first and last bytes
    // there are the ones in memory (comparing all would read every page).
    const size_t probe = size < 64 ? size : 64;
    if (std::memcmp(data, bytes, probe) != 0 || std::memcmp(data + size - probe, bytes + size - probe, probe) != 0) {
        munmap(base, length);
        return mapping;
    }
    mapping.data = data;
    mapping.base = base;
    mapping.length = length;
    g_Live.push_back(mapping);
    return mapping;
}

void ExecutableMapping_Unmap(ExecutableMapping* mapping) {
    if (mapping == nullptr || mapping->base == nullptr) return;
    std::erase_if(g_Live, [mapping](const ExecutableMapping& live) { return live.base == mapping->base; });
    munmap(mapping->base, mapping->length);
    *mapping = ExecutableMapping{};
}

void ExecutableMapping_LetGo(const uint8_t* bytes, size_t size) {
    if (bytes == nullptr || size == 0) return;
    const auto first = reinterpret_cast<uintptr_t>(bytes);
    const uintptr_t end = first + size;
    for (const ExecutableMapping& live : g_Live) {
        const auto start = reinterpret_cast<uintptr_t>(live.base);
        if (first < start || end > start + live.length) continue;
        const auto page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
        const uintptr_t from = (first + page - 1) / page * page;
        const uintptr_t to = end / page * page;
        if (from < to) madvise(reinterpret_cast<void*>(from), to - from, MADV_DONTNEED);
        return;
    }
}
