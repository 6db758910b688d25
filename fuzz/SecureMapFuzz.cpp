// The payload of a secure map file (ds_map_secure_load) on arbitrary input:
// the file is this machine's tag (unless the first byte's low bit is clear)
// followed by the input; the base64 body is decoded and handed to the secure
// map files' JSON decoder, which makes a map of it.
#include "FuzzConsoles.h"
#include "FuzzInput.h"

#include "core/MemoryManager.h"
#include "core/TaggedValue.h"
#include "ds/DsList.h"
#include "ds/DsMap.h"
#include "files/JsonFunctions.h"

#include <cstring>
#include <string>

namespace {

std::string g_tag;
FuzzInput g_file{nullptr, 0};
bool g_withTag = true;

uint8_t* LoadFile(const char*, int32_t* size) {
    const size_t tagBytes = g_withTag ? g_tag.size() : 0;
    const size_t total = tagBytes + g_file.size;
    auto* block = static_cast<uint8_t*>(MM_ALLOC(static_cast<uint32_t>(total == 0 ? 1 : total), false));
    std::memcpy(block, g_tag.data(), tagBytes);
    if (g_file.size != 0) std::memcpy(block + tagBytes, g_file.data, g_file.size);
    *size = static_cast<int32_t>(total);
    return block;
}

// Saving is not fuzzed; loading checks that every service is there.
bool SaveFile(const char*, const void*, int32_t) { return false; }

const DsSecureMapServices kServices = {&Json_SecureMapEncode, &Json_SecureMapDecode, &SaveFile, &LoadFile};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Fuzz_SilenceConsoles();
    char* tag = DsMap_SecureTag();
    g_tag = tag;
    MemoryManager_FreeBlock(tag);
    DsSecureMap_SetServices(&kServices);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0x10000000) return 0;
    g_file = FuzzInput{data, size};
    g_withTag = (g_file.TakeSelector() & 1) != 0;
    CTaggedValue name{};
    TaggedValue_SetString(&name, "secure.dat");
    CTaggedValue result{};
    F_DsMapSecureLoad(result, nullptr, nullptr, 1, &name);
    TaggedValue_Release(&name);
    TaggedValue_Release(&result);
    // The decoded maps (and the lists inside them) live in the handle tables.
    DsMap_ResetForTests();
    DsList_ResetForTests();
    return 0;
}
