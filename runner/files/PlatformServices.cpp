/*
 * Answers questions about the host: the user's language and region, the system release as one
 * number, and whether a network interface is up. Nothing is cached, so each call reads the
 * environment or the system again. Failure comes back as an ordinary value: "--" with an empty
 * region, -1, or false.
 */
#include "files/internal/PlatformServices.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <ifaddrs.h>
#include <net/if.h>
#include <sys/utsname.h>

LocaleCodes Platform_ParseLocale(const char* name) {
    LocaleCodes codes{"--", ""};
    if (name == nullptr) return codes;
    // "en_US.UTF-8" gives "en" and "US", the region scan ending at the dot; "C.UTF-8" has a
    // one-letter language and keeps "--".
    size_t length = 0;
    while (std::isalpha(static_cast<unsigned char>(name[length])) != 0) ++length;
    // "C" and "POSIX" name no language; a language code has two or three letters.
    if (length < 2 || length > 3 || std::strcmp(name, "POSIX") == 0) return codes;
    codes.language.assign(name, length);
    for (char& c : codes.language) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (name[length] == '_') {
        const char* region = name + length + 1;
        size_t regionLength = 0;
        while (std::isalpha(static_cast<unsigned char>(region[regionLength])) != 0) ++regionLength;
        codes.region.assign(region, regionLength);
        for (char& c : codes.region) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return codes;
}

LocaleCodes Platform_UserLocale() {
    // The first variable that is not empty decides, even when it names no language: LC_ALL=C gives
    // "--" whatever LANG holds.
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value != nullptr && value[0] != '\0') return Platform_ParseLocale(value);
    }
    return Platform_ParseLocale(nullptr);
}

int32_t Platform_OsVersion() {
    utsname names{};
    if (uname(&names) != 0) return -1;
    char* end = nullptr;
    const long major = std::strtol(names.release, &end, 10);
    if (end == names.release) return -1;
    const long minor = *end == '.' ? std::strtol(end + 1, nullptr, 10) : 0;
    // Major goes above the low 16 bits, so release "6.8.0" gives 6 * 65536 + 8 = 393224.
    return static_cast<int32_t>(major * 65536 + minor);
}

bool Platform_NetworkConnected() {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return false;
    bool connected = false;
    for (const ifaddrs* entry = list; entry != nullptr && !connected; entry = entry->ifa_next) {
        const bool up = (entry->ifa_flags & IFF_UP) != 0 && (entry->ifa_flags & IFF_LOOPBACK) == 0;
        connected = up && entry->ifa_addr != nullptr;
    }
    freeifaddrs(list);
    return connected;
}
