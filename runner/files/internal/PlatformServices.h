// What the desktop tells the service built-ins about the machine: the user's
// language and region, the system version and whether a network is reachable.
#pragma once

#include <cstdint>
#include <string>

// The language and region of a locale name such as "es_ES.UTF-8": "es" and "ES".
// A name without a language ("C", "POSIX", empty) gives "--" and "".
struct LocaleCodes {
    std::string language;
    std::string region;
};
LocaleCodes Platform_ParseLocale(const char* name);
// The user's locale from LC_ALL, LC_MESSAGES or LANG (the first that is set).
LocaleCodes Platform_UserLocale();
// major x 65536 + minor of the running kernel; -1 when it cannot be read.
int32_t Platform_OsVersion();
// A non-loopback interface is up and has an address.
bool Platform_NetworkConnected();
