// The INI parser on arbitrary text: parsing, lookups, the written form and a
// second parse of it must neither crash nor read outside the text.
#include "files/IniFile.h"

#include "core/MemoryManager.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    IniFile ini;
    ini.OpenFromString(text.c_str());
    for (const IniSection* section = ini.FirstSection(); section != nullptr; section = section->next) {
        for (const IniKey* key = section->firstKey; key != nullptr; key = key->next) {
            ini.ReadInt(section->name, key->name, 0);
        }
    }
    char* written = ini.WriteText();
    IniFile again;
    again.OpenFromString(written);
    MemoryManager_FreeBlock(written);
    return 0;
}
