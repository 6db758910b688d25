// trv2: the game executable. The game's compiled units and its descriptor are
// not linked in yet, so the runner reads the game container from "data.win"
// beside the executable or from the file named with "-game".
#include "world/ProcessEntry.h"

int main(int argc, char** argv) { return Runner_Main(argc, argv, nullptr); }
