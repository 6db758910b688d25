// trv2-media: renders the game's art and makes its sounds and music at build time.
#include "media/MediaCommands.h"

#include <cstdio>

// Text in SVG goes through Pango and fontconfig, whose process-wide caches are
// never freed; the leak checker of sanitizer builds is told to pass over them
// (and only them), so a sanitized build can still run this tool.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\nleak:libpango\nleak:libharfbuzz.so\nleak:libglib-2.0.so\nleak:libgobject-2.0.so\n";
}

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    media::CommandOutput output;
    const int status = media::Media_Run(args, &output);
    std::fputs(output.out.c_str(), stdout);
    std::fputs(output.error.c_str(), stderr);
    return status;
}
