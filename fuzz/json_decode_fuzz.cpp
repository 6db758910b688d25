// json_decode and the JSON text of the secure map files on any bytes: the
// decoded maps are encoded again, then everything is freed.
#include "core/MemoryManager.h"
#include "ds/DsList.h"
#include "ds/DsMap.h"
#include "files/Json.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const int32_t decoded = Json_DecodeText(text.c_str());
    char* encoded = nullptr;
    JsonEncodeMap(decoded, &encoded);
    if (encoded != nullptr) {
        JsonDecodeToMap(encoded, decoded);
        MemoryManager_FreeBlock(encoded);
    }
    JsonDecodeToMap(text.c_str(), -1);
    DsMap_ResetForTests();
    DsList_ResetForTests();
    return 0;
}
