// trv2: the game executable. The game's container is built into it; a game
// file named with "-game" is run instead, with the same compiled units.
#include "GameDescriptor.h"
#include "app/ProcessEntry.h"

#include <cstring>

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-game") == 0) Game_UseEmbeddedContainer(false);
    }
    return Runner_Main(argc, argv, &FillCompiledGameInfo);
}
