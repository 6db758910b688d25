// The sound system's start, per-frame driver and end: `SoundHardware` starts
// ALUT without a context and opens the OpenAL device and context itself, so a
// failed open is seen (audio is then off, as with "-noaudio") and tests can
// put a loopback device in its place.
#pragma once

#include <AL/alc.h>

class SoundHardware {
public:
    // Starts ALUT, opens the device and makes a context current; false (logged,
    // audio off) when any of them fails. Nothing when audio is off.
    bool Init();
    // Shuts the engine down and releases the context, the device and ALUT.
    void Quit();
    // The error check and the legacy path's per-frame fades.
    void Tick();

    bool initialised = false;

private:
    ALCdevice* m_device = nullptr;
    ALCcontext* m_context = nullptr;
    bool m_alutStarted = false;
};

// Where the device comes from: null restores the default device. The context
// is made with `contextAttributes` (may be null); both are kept, not copied.
void SoundHardware_SetDeviceOpener(ALCdevice* (*openDevice)(), const ALCint* contextAttributes);
// The hardware object Sound_Prepare made, or null.
SoundHardware* SoundHardware_Get();
// The device the sound system has open, or null.
ALCdevice* SoundHardware_Device();

// "Sound_Prepare()": makes the hardware object, starts it and the engine.
void Sound_Prepare();
// The per-frame audio update (nothing when audio is off).
void SoundTick();
// The audio shut-down among the finalisers; true.
bool Sound_Quit();
