#include "world/AudioLink.h"

#include "audio/AudioEngine.h"
#include "audio/SoundHardware.h"
#include "world/CommandLine.h"
#include "world/ContainerFormat.h"
#include "world/FrameLoop.h"
#include "world/GameOptions.h"
#include "world/Room.h"

namespace {

constexpr int32_t kSpeedWithoutRoom = 30;

int32_t CurrentRoomSpeed() { return Run_Room != nullptr ? Run_Room->speed : kSpeedWithoutRoom; }

}  // namespace

bool AudioLink_PrepareSound() {
    Audio_SetOff(g_CommandLine.noAudio);
    Audio_SetEngineSwitch(g_GameOptions.Has(kOptionNewAudioEngine));
    Audio_SetRoomSpeedSource(&CurrentRoomSpeed);
    g_FrameLoopServices.soundTick = &SoundTick;
    Sound_Prepare();
    return true;
}
