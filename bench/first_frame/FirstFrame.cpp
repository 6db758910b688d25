// trv2 as shipped (its embedded container, the SDL window and OpenGL device),
// ending its run after the first frame of the start screen: a whole process
// from exec to exit that the start-up benchmark times beside a peer program.
#include "GameDescriptor.h"
#include "app/FrameLoop.h"
#include "app/ProcessEntry.h"

namespace {

int32_t FirstFrameOnly() {
    const int32_t speed = RunFrame();
    Run_SetRunning(false);
    return speed;
}

}  // namespace

int main(int argc, char** argv) {
    Runner_SetFrameRoutine(&FirstFrameOnly);
    return Runner_Main(argc, argv, &FillCompiledGameInfo);
}
