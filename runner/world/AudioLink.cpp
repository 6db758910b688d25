/*
 * Passes the command line's audio switch on before each start call; the preparation step also
 * passes the engine option and reports success regardless.
 */
#include "world/AudioLink.h"

#include "audio/AudioEngine.h"
#include "audio/SoundHardware.h"
#include "core/ContainerFormat.h"
#include "world/CommandLine.h"
#include "world/GameOptions.h"

bool AudioLink_PrepareSound() {
    Audio_SetOff(g_CommandLine.noAudio);
    Audio_SetEngineSwitch(g_GameOptions.Has(kOptionNewAudioEngine));
    Sound_Prepare();
    return true;
}

void AudioLink_OpenSoundHardwareAhead() {
    Audio_SetOff(g_CommandLine.noAudio);
    SoundHardware_OpenAhead();
}
