// ds_map_secure_save / ds_map_secure_load: a map's JSON text in base64 behind a
// tag that binds the file to the machine that wrote it.
#include "code/BuiltinFunctions.h"
#include "core/Base64.h"
#include "core/Console.h"
#include "core/MemoryManager.h"
#include "core/Sha1.h"
#include "ds/internal/DsBuiltinCommon.h"
#include "ds/DsMap.h"
#include "core/HookCensus.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

const DsSecureMapServices* g_SecureServices = nullptr;
HOOK_CENSUS_TABLE(g_SecureServices, "ds.SecureMapServices", services);

constexpr char kMachineIdFile[] = "/etc/machine-id";
constexpr char kNoMachineId[] = "NOT SUPPORTED";
constexpr size_t kMachineIdMaxBytes = 1024;
constexpr int kTagRows = 5;
// The byte mixed into the inserted tag, by the parity of its position.
constexpr uint8_t kEvenPositionByte = 0x5B;
constexpr uint8_t kOddPositionByte = 0xC7;

bool ServicesReady(const char* builtin) {
    if (g_SecureServices != nullptr && g_SecureServices->encodeMap != nullptr &&
        g_SecureServices->decodeToMap != nullptr && g_SecureServices->saveFile != nullptr &&
        g_SecureServices->loadFile != nullptr) {
        return true;
    }
    g_NormalConsole->Output("%s: JSON is not available yet\n", builtin);
    return false;
}

// Overwritten before it is freed: the identifier is not left in the heap.
void ForgetText(char* text) {
    if (text == nullptr) return;
    volatile char* p = text;
    while (*p != '\0') *p++ = '\0';
    MemoryManager_FreeBlock(text);
}

void DigestOf(const std::string& text, Sha1Context& context) {
    Sha1_Reset(context);
    Sha1_Input(context, text.data(), static_cast<uint32_t>(text.size()));
    Sha1_Result(context);
}

// The identifier's last byte picks a position in it; the byte there, mixed with
// a constant chosen by the position's parity, gives a three-digit tag that is
// inserted at that position. The machine tag interleaves the words of the
// digest of that text and the digest of the three digits.
std::string TagOf(const std::string& id) {
    const size_t position = static_cast<uint8_t>(id.back()) % id.size();
    const uint8_t mix = (position % 2 == 0) ? kEvenPositionByte : kOddPositionByte;
    char digits[4];
    std::snprintf(digits, sizeof digits, "%03u", static_cast<unsigned>((static_cast<uint8_t>(id[position]) ^ mix) % 1000));
    std::string salted = id;
    salted.insert(position, digits);
    Sha1Context salt{};
    Sha1Context tag{};
    DigestOf(salted, salt);
    DigestOf(digits, tag);
    std::fill(salted.begin(), salted.end(), '\0');
    char text[kDsSecureTagLength + 1];
    for (int row = 0; row < kTagRows; ++row) {
        std::snprintf(text + 16 * row, 17, "%08x%08x", static_cast<unsigned>(salt.hash[row]),
                      static_cast<unsigned>(tag.hash[row]));
    }
    return std::string(text, kDsSecureTagLength);
}

bool NameArg(const CTaggedValue& argument, const char** name) {
    if (argument.Kind() != KIND_STRING || argument.str == nullptr || argument.str[0] == '\0') return false;
    *name = argument.str;
    return true;
}

// The file body after the tag, base64-decoded: a new managed NUL-terminated text.
char* DecodeBody(const uint8_t* body, int32_t size) {
    std::string text(reinterpret_cast<const char*>(body), static_cast<size_t>(size));
    const int32_t capacity = size / 4 * 3 + 4;
    auto* decoded = static_cast<uint8_t*>(MM_ALLOC(static_cast<uint32_t>(capacity), true));
    const int32_t length = Base64_Decode(text.c_str(), capacity, decoded);
    decoded[length] = 0;
    return reinterpret_cast<char*>(decoded);
}

}  // namespace

void DsSecureMap_SetServices(const DsSecureMapServices* services) { g_SecureServices = services; }

void Platform_GetMachineId(char** text) {
    std::string id;
    if (FILE* file = std::fopen(kMachineIdFile, "rb")) {
        int c;
        while (id.size() < kMachineIdMaxBytes && (c = std::fgetc(file)) != EOF && c != '\n' && c != '\r') {
            id.push_back(static_cast<char>(c));
        }
        std::fclose(file);
    }
    *text = VM_CopyString(id.empty() ? kNoMachineId : id.c_str());
    std::fill(id.begin(), id.end(), '\0');
}

char* DsMap_SecureTagFor(const char* machineId) {
    const std::string id = (machineId != nullptr && machineId[0] != '\0') ? machineId : kNoMachineId;
    return VM_CopyString(TagOf(id).c_str());
}

char* DsMap_SecureTag() {
    char* id = nullptr;
    Platform_GetMachineId(&id);
    char* tag = DsMap_SecureTagFor(id);
    ForgetText(id);
    return tag;
}

// Compared five rows of 16 characters, each in halves of 8; stops at the first
// difference, so a shorter text is never read past its terminator.
bool DsMap_SecureTagMatches(const char* first80) {
    if (first80 == nullptr) return false;
    char* tag = DsMap_SecureTag();
    bool matches = true;
    for (int i = 0; i < kDsSecureTagLength && matches; ++i) matches = first80[i] == tag[i];
    MemoryManager_FreeBlock(tag);
    return matches;
}

void F_DsMapSecureSave(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    TaggedValue_SetReal(&result, 0.0);
    CDS_Dictionary* map = DsArgs_Container(DsMap_Table(), argc, args, 2);
    if (map == nullptr || !ServicesReady("ds_map_secure_save")) return;
    const char* name = nullptr;
    if (!NameArg(args[1], &name)) return;
    char* json = g_SecureServices->encodeMap(map);
    if (json == nullptr) return;
    const int64_t jsonLength = static_cast<int64_t>(std::strlen(json));
    const int64_t encodedSize = Base64_EncodedSize(jsonLength);
    if (jsonLength <= INT32_MAX && kDsSecureTagLength + encodedSize <= INT32_MAX) {
        auto* content = static_cast<char*>(MM_ALLOC(static_cast<uint32_t>(kDsSecureTagLength + encodedSize), false));
        char* tag = DsMap_SecureTag();
        std::memcpy(content, tag, kDsSecureTagLength);
        MemoryManager_FreeBlock(tag);
        Base64_Encode(json, static_cast<int32_t>(jsonLength), content + kDsSecureTagLength);
        const auto size = static_cast<int32_t>(kDsSecureTagLength + std::strlen(content + kDsSecureTagLength));
        g_SecureServices->saveFile(name, content, size);
        MemoryManager_FreeBlock(content);
    }
    MemoryManager_FreeBlock(json);
}

void F_DsMapSecureLoad(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    TaggedValue_SetReal(&result, -1.0);
    if (!DsArgs_Enough(argc, 1) || !ServicesReady("ds_map_secure_load")) return;
    const char* name = nullptr;
    if (!NameArg(args[0], &name)) return;
    int32_t size = 0;
    uint8_t* data = g_SecureServices->loadFile(name, &size);
    if (data == nullptr) return;
    if (size >= kDsSecureTagLength) {
        // The tag is compared against a terminated copy: the block itself has no terminator.
        const std::string head(reinterpret_cast<const char*>(data), kDsSecureTagLength);
        if (DsMap_SecureTagMatches(head.c_str())) {
            char* json = DecodeBody(data + kDsSecureTagLength, size - kDsSecureTagLength);
            TaggedValue_SetReal(&result, g_SecureServices->decodeToMap(json));
            MemoryManager_FreeBlock(json);
        }
    }
    MemoryManager_FreeBlock(data);
}
