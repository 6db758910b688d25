// The sound system's start, per-frame driver and end: `SoundHardware` starts
// ALUT without a context and opens the OpenAL device and context itself, so a
// failed open is seen (audio is then off, as with "-noaudio") and tests can
// put a loopback device in its place.
#pragma once

#include <AL/al.h>
#include <AL/alc.h>

#include <string>

class SoundHardware {
public:
    // Starts ALUT, opens the device and makes a context current; false (logged,
    // audio off) when any of them fails. Nothing when audio is off.
    bool Init();
    // The first half of Init, which logs nothing and may run on a worker
    // thread: the libraries, ALUT, the device and a context, what failed kept.
    void Open();
    // The second half, on the main thread: what failed in Open logged (audio
    // off, false), else the context made current.
    bool FinishStart();
    // Shuts the engine down and releases the context, the device and ALUT.
    void Quit();
    // The first half of Quit: the engine's voices, sources and sounds, and the
    // music devices' sources, go.
    void ShutDownEngine();
    // Releases the context, the device and ALUT alone.
    void Close();
    // The error check and the legacy path's per-frame fades.
    void Tick();

    bool initialised = false;

private:
    ALCdevice* m_device = nullptr;
    ALCcontext* m_context = nullptr;
    bool m_alutStarted = false;
    // What Open could not do: the library that could not be loaded (why), or
    // the ALUT error of the step that failed.
    std::string m_missingLibrary;
    ALenum m_openFailure = 0;
};

// Where the device comes from: null restores the default device. The context
// is made with `contextAttributes` (may be null); both are kept, not copied.
void SoundHardware_SetDeviceOpener(ALCdevice* (*openDevice)(), const ALCint* contextAttributes);
// The hardware object Sound_Prepare made, or null.
SoundHardware* SoundHardware_Get();
// The device the sound system has open, or null.
ALCdevice* SoundHardware_Device();

// Opens the hardware on a worker thread (the libraries' loading, OpenAL Soft
// making its context: about 8 ms), so that it runs beside the window's making;
// Sound_Prepare takes it, and reports then what failed, as a start made there
// would have. Nothing when audio is off or hardware is being opened already.
void SoundHardware_OpenAhead();
// "Sound_Prepare()": makes the hardware object (or takes the one opened
// ahead), starts it and the engine.
void Sound_Prepare();
// The per-frame audio update (nothing when audio is off).
void SoundTick();
// The audio shut-down among the finalisers; true. The hardware is closed on a
// worker thread: the next start, and the end of the process, wait for it
// (SoundHardware_WaitForClose).
bool Sound_Quit();
// Waits until the hardware of an ended sound system is closed (nothing when
// none is being closed).
void SoundHardware_WaitForClose();
