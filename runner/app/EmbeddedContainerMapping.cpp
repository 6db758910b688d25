/*
 * Gives a writable view of bytes embedded in the running executable by mapping their part of its
 * file a second time. Mapping first walks the loaded segments to turn the memory address into a
 * file offset, then maps the executable from there. A null result means no mapping was made; any
 * other must be unmapped with the same size.
 */
#include "app/internal/EmbeddedContainerMapping.h"

#include <fcntl.h>
#include <link.h>
#include <sys/mman.h>
#include <unistd.h>

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kMapEmbeddedContainer = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kMapEmbeddedContainer = false;
#else
constexpr bool kMapEmbeddedContainer = true;
#endif
#else
constexpr bool kMapEmbeddedContainer = true;
#endif

// Where bytes of the executable's loaded image lie in its file.
struct FileOffsetSearch {
    uintptr_t address = 0;
    uint64_t size = 0;
    uint64_t fileOffset = 0;
    bool found = false;
};

int FindInExecutable(dl_phdr_info* info, size_t, void* data) {
    auto* search = static_cast<FileOffsetSearch*>(data);
    for (ElfW(Half) i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& segment = info->dlpi_phdr[i];
        if (segment.p_type != PT_LOAD) continue;
        const uintptr_t start = info->dlpi_addr + segment.p_vaddr;
        // Only bytes the file holds (not a segment's zero-filled tail).
        if (search->address < start || search->address - start + search->size > segment.p_filesz) continue;
        // With p_offset 0x1000, start 0x401000 and address 0x403000 this gives 0x3000.
        search->fileOffset = segment.p_offset + (search->address - start);
        search->found = true;
        // A nonzero return stops dl_iterate_phdr at this match.
        return 1;
    }
    return 0;
}

}  // namespace

uint8_t* EmbeddedContainer_Map(const uint8_t* embedded, uint32_t size) {
    if (!kMapEmbeddedContainer || embedded == nullptr || size == 0) return nullptr;
    FileOffsetSearch search;
    search.address = reinterpret_cast<uintptr_t>(embedded);
    search.size = size;
    dl_iterate_phdr(&FindInExecutable, &search);
    const long page = sysconf(_SC_PAGESIZE);
    // mmap needs a page-aligned offset: with 4096-byte pages 8192 passes, 8200 returns null.
    if (!search.found || page <= 0 || search.fileOffset % static_cast<uint64_t>(page) != 0) return nullptr;
    const int file = open("/proc/self/exe", O_RDONLY | O_CLOEXEC);
    if (file < 0) return nullptr;
    // Private pages are copied on write, so neither the file nor the embedded bytes change.
    void* mapped = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE, file, static_cast<off_t>(search.fileOffset));
    // The mapping outlives its descriptor.
    close(file);
    return mapped == MAP_FAILED ? nullptr : static_cast<uint8_t*>(mapped);
}

void EmbeddedContainer_Unmap(uint8_t* mapped, uint32_t size) {
    if (mapped != nullptr) munmap(mapped, size);
}
