// base64_*, md5_* and sha1_*: texts as UTF-8 or as UTF-16 units, and whole files
// (the save area first, then the game's folder).
#include <cstdio>
#include <string>

#include "code/BuiltinFunctions.h"
#include "core/Base64.h"
#include "core/GameFiles.h"
#include "core/MemoryManager.h"
#include "core/Md5.h"
#include "core/Sha1.h"
#include "core/TaggedValue.h"
#include "core/Utf8.h"
#include "files/ServiceFunctions.h"

namespace {

// The one text argument, or null (the built-ins then answer the empty string).
const char* TextArgument(int32_t argc, const CTaggedValue* args) {
    // Arguments are not converted: a number gives null just as a wrong count does. The pointer
    // still belongs to the argument and is not to be freed.
    if (argc != 1 || args[0].Kind() != KIND_STRING) return nullptr;
    return args[0].str;
}

// One 16-bit little-endian unit per character (the low 16 bits of its code).
std::string Utf16Units(const char* text) {
    std::string units;
    const char* at = text;
    while (*at != '\0') {
        // The loop relies on Utf8_DecodeChar moving `at` past the character. Codes above 0xFFFF
        // become no surrogate pair: U+1F600 is cut to 0xF600 and stored as the bytes 00 F6.
        const uint16_t code = static_cast<uint16_t>(Utf8_DecodeChar(at) & 0xFFFFu);
        units.push_back(static_cast<char>(code & 0xFF));
        units.push_back(static_cast<char>((code >> 8) & 0xFF));
    }
    return units;
}

std::string Md5Hex(const void* bytes, size_t count) {
    Md5Context context;
    Md5_Init(context);
    Md5_Update(context, bytes, static_cast<uint32_t>(count));
    Md5_Final(context);
    // Room for 32 hex digits and the closing NUL. The digest is complete only after Md5_Final, so
    // the order of these calls is fixed.
    char text[33];
    Md5_ToHex(context, text);
    return text;
}

std::string Sha1Hex(const void* bytes, size_t count) {
    Sha1Context context;
    Sha1_Reset(context);
    Sha1_Input(context, bytes, static_cast<uint32_t>(count));
    // A hash that could not be finished gives the empty string, the same answer as a missing file.
    if (!Sha1_Result(context)) return "";
    char text[41];
    Sha1_ToHex(context, text);
    return text;
}

// The whole file from the save area when it is there, else from the game's folder.
uint8_t* LoadForDigest(const char* name, int32_t* size) {
    // The caller owns the block and frees it with MemoryManager_FreeBlock. A save file hides a
    // game file of the same name, even when loading it fails.
    if (SavePathFileExists(name)) return SavePathLoadFile(name, size);
    if (ReadPathFileExists(name)) return ReadPathLoadFile(name, size);
    return nullptr;
}

// The hash is a template argument, so both file built-ins share the loading and the one free. A
// null `bytes` covers a bad argument, a missing file and a failed load.
template <std::string (*Digest)(const void*, size_t)>
void DigestOfFile(CTaggedValue& result, const char* name) {
    int32_t size = 0;
    uint8_t* bytes = name != nullptr ? LoadForDigest(name, &size) : nullptr;
    if (bytes == nullptr) {
        TaggedValue_SetString(&result, "");
        return;
    }
    TaggedValue_SetString(&result, Digest(bytes, static_cast<size_t>(size)).c_str());
    MemoryManager_FreeBlock(bytes);
}

RUNNER_BUILTIN(F_Base64Encode) {
    const char* text = TextArgument(argc, args);
    if (text == nullptr) return TaggedValue_SetString(&result, "");
    const int32_t count = static_cast<int32_t>(std::char_traits<char>::length(text));
    // The extra byte leaves room for a closing NUL behind the encoded text.
    std::string encoded(static_cast<size_t>(Base64_EncodedSize(count)) + 1, '\0');
    Base64_Encode(text, count, encoded.data());
    TaggedValue_SetString(&result, encoded.c_str());
}

RUNNER_BUILTIN(F_Base64Decode) {
    const char* text = TextArgument(argc, args);
    if (text == nullptr) return TaggedValue_SetString(&result, "");
    const size_t length = std::char_traits<char>::length(text);
    // Four characters carry three bytes, so 8 characters need 6; with the 4 spare bytes the buffer
    // holds 10, and that size is passed to the decoder.
    std::string decoded(length * 3 / 4 + 4, '\0');
    const int32_t count = Base64_Decode(text, static_cast<int32_t>(decoded.size()),
                                        reinterpret_cast<uint8_t*>(decoded.data()));
    // Cuts off the unused zero bytes; a count of 0 or less gives the empty string.
    decoded.resize(count > 0 ? static_cast<size_t>(count) : 0);
    TaggedValue_SetString(&result, decoded.c_str());  // up to the first NUL byte
}

RUNNER_BUILTIN(F_Md5Utf8) {
    const char* text = TextArgument(argc, args);
    TaggedValue_SetString(&result, text != nullptr ? Md5Hex(text, std::char_traits<char>::length(text)).c_str() : "");
}

RUNNER_BUILTIN(F_Md5Unicode) {
    const char* text = TextArgument(argc, args);
    if (text == nullptr) return TaggedValue_SetString(&result, "");
    // The units of ASCII text hold a zero byte in each pair, so the hash takes data and size, not
    // a C string. The letter A is hashed as 41 00 here and as 41 in F_Md5Utf8.
    const std::string units = Utf16Units(text);
    TaggedValue_SetString(&result, Md5Hex(units.data(), units.size()).c_str());
}

RUNNER_BUILTIN(F_Sha1Utf8) {
    const char* text = TextArgument(argc, args);
    TaggedValue_SetString(&result, text != nullptr ? Sha1Hex(text, std::char_traits<char>::length(text)).c_str() : "");
}

RUNNER_BUILTIN(F_Sha1Unicode) {
    const char* text = TextArgument(argc, args);
    if (text == nullptr) return TaggedValue_SetString(&result, "");
    const std::string units = Utf16Units(text);
    TaggedValue_SetString(&result, Sha1Hex(units.data(), units.size()).c_str());
}

RUNNER_BUILTIN(F_Md5File) { DigestOfFile<&Md5Hex>(result, TextArgument(argc, args)); }
RUNNER_BUILTIN(F_Sha1File) { DigestOfFile<&Sha1Hex>(result, TextArgument(argc, args)); }

}  // namespace

void RegisterDigestFunctions() {
    Code_Function_Register("base64_encode", &F_Base64Encode, 1);
    Code_Function_Register("base64_decode", &F_Base64Decode, 1);
    Code_Function_Register("md5_string_unicode", &F_Md5Unicode, 1);
    Code_Function_Register("md5_string_utf8", &F_Md5Utf8, 1);
    Code_Function_Register("md5_file", &F_Md5File, 1);
    Code_Function_Register("sha1_string_unicode", &F_Sha1Unicode, 1);
    Code_Function_Register("sha1_string_utf8", &F_Sha1Utf8, 1);
    Code_Function_Register("sha1_file", &F_Sha1File, 1);
}
