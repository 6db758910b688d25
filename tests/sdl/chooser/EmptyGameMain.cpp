// The runner with no compiled game and no game built in, over the SDL window
// system: a program that asks for its game file when none is given.
#include "app/ProcessEntry.h"
#include "code/CompiledGameBinding.h"

int main(int argc, char** argv) {
    return Runner_Main(argc, argv, [](CompiledGameInfo* out) { *out = CompiledGameInfo{}; });
}
