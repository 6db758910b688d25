/*
 * Keeps a single listener record and copies its position, velocity and orientation into the
 * current OpenAL context on every update. Without a record or a current context the update does
 * nothing.
 */
#include "audio/internal/AudioListener.h"

#include "core/Console.h"
#include "audio/OpenAlLibrary.h"

#include <memory>

namespace {

std::unique_ptr<AudioListener> g_Listener;

// Reading the error also clears it, so a failed setter is reported once and not again after the
// next one.
void CheckListenerCall(const char* format) {
    const ALenum error = OpenAl().alGetError();
    if (error != AL_NO_ERROR) g_NormalConsole->Output(format, error);
}

}  // namespace

void AudioListener_Create() {
    if (!g_Listener) g_Listener = std::make_unique<AudioListener>();
}

AudioListener* AudioListener_Get() { return g_Listener.get(); }

void AudioListener_Update() {
    if (!g_Listener || OpenAl().alcGetCurrentContext() == nullptr) return;
    const AudioListener& l = *g_Listener;
    OpenAl().alListener3f(AL_POSITION, l.position[0], l.position[1], l.position[2]);
    CheckListenerCall("Error setting listener position %d\n");
    OpenAl().alListener3f(AL_VELOCITY, l.velocity[0], l.velocity[1], l.velocity[2]);
    CheckListenerCall("Error setting listener velocity %d\n");
    // OpenAL takes both vectors in one array, forward first, then up.
    const float orientation[6] = {l.at[0], l.at[1], l.at[2], l.up[0], l.up[1], l.up[2]};
    OpenAl().alListenerfv(AL_ORIENTATION, orientation);
    CheckListenerCall("Error setting listener orientation %d\n");
}

void AudioListener_Free() { g_Listener.reset(); }
