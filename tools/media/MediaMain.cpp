// trv2-media: renders the game's art and makes its sounds and music at build time.
#include "media/MediaCommands.h"

#include <cstdio>

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    media::CommandOutput output;
    const int status = media::Media_Run(args, &output);
    std::fputs(output.out.c_str(), stdout);
    std::fputs(output.error.c_str(), stderr);
    return status;
}
