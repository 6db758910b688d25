// The fuzz targets' consoles: what the parsers print about damaged input is
// dropped, so that a run measures parsing rather than printing.
#pragma once

#include "core/Console.h"

class SilentConsole : public tagIConsole {
public:
    void Output(const char*, ...) override {}
};

// Puts silent consoles in the normal and error slots for the whole process.
inline void Fuzz_SilenceConsoles() {
    static SilentConsole normal;
    static SilentConsole errors;
    g_NormalConsole = &normal;
    g_ErrorConsole = &errors;
}
