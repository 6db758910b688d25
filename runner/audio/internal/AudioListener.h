// The one listener OpenAL hears from: made at engine start-up, handed to
// OpenAL every tick.
#pragma once

struct AudioListener {
    float position[3] = {0.0f, 0.0f, 0.0f};
    float velocity[3] = {0.0f, 0.0f, 0.0f};
    float at[3] = {0.0f, 0.0f, 1.0f};
    float up[3] = {0.0f, 1.0f, 0.0f};
    float gain = 1.0f;
};

// Makes the listener when none exists.
void AudioListener_Create();
// The listener, or null before start-up.
AudioListener* AudioListener_Get();
// Hands position, velocity and orientation to OpenAL (only while a context is current).
void AudioListener_Update();
void AudioListener_Free();
