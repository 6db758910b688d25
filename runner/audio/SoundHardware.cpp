#include "audio/SoundHardware.h"

#include "audio/AudioEngine.h"
#include "audio/LegacySounds.h"
#include "audio/internal/MediaCommandDevice.h"
#include "code/Profiler.h"
#include "core/Console.h"
#include "audio/OpenAlLibrary.h"
#include "audio/AlutLibrary.h"

#include <memory>
#include <string>

namespace {

ALCdevice* OpenDefaultDevice() { return OpenAl().alcOpenDevice(nullptr); }

struct DeviceSource {
    ALCdevice* (*open)() = &OpenDefaultDevice;
    const ALCint* contextAttributes = nullptr;
};

DeviceSource g_DeviceSource;
std::unique_ptr<SoundHardware> g_Hardware;

// A failed start: the line the library start would have given, and audio off.
bool StartFailed(ALenum alutError) {
    g_NormalConsole->Output("ALUT Error : %s\n", Alut().alutGetErrorString(alutError));
    Audio_SetOff(true);
    return false;
}

}  // namespace

bool SoundHardware::Init() {
    if (Audio_IsOff()) return false;
    initialised = true;
    // The libraries are opened here, at the sound system's start; without
    // them the start fails as it does without a device.
    std::string why;
    if (OpenAlLibrary_Get(&why) == nullptr || AlutLibrary_Get(&why) == nullptr) {
        g_NormalConsole->Output("ALUT Error : %s\n", why.c_str());
        Audio_SetOff(true);
        return false;
    }
    if (Alut().alutInitWithoutContext(nullptr, nullptr) != AL_TRUE) return StartFailed(Alut().alutGetError());
    m_alutStarted = true;
    m_device = g_DeviceSource.open();
    if (m_device == nullptr) return StartFailed(ALUT_ERROR_OPEN_DEVICE);
    m_context = OpenAl().alcCreateContext(m_device, g_DeviceSource.contextAttributes);
    if (m_context == nullptr) return StartFailed(ALUT_ERROR_CREATE_CONTEXT);
    if (OpenAl().alcMakeContextCurrent(m_context) != ALC_TRUE) return StartFailed(ALUT_ERROR_MAKE_CONTEXT_CURRENT);
    const ALenum alError = OpenAl().alGetError();
    if (alError != AL_NO_ERROR) g_NormalConsole->Output("AL Error : %08x(%d)\n", alError, alError);
    const ALenum alutError = Alut().alutGetError();
    if (alutError != ALUT_ERROR_NO_ERROR) {
        g_NormalConsole->Output("ALUT Error : %s\n", Alut().alutGetErrorString(alutError));
    }
    return true;
}

void SoundHardware::Quit() {
    if (!initialised) return;
    Audio_Shutdown();
    MediaDevice_CloseAll();  // the music streams' sources go with the context
    if (m_context != nullptr) {
        if (OpenAl().alcGetCurrentContext() == m_context) OpenAl().alcMakeContextCurrent(nullptr);
        OpenAl().alcDestroyContext(m_context);
        m_context = nullptr;
    }
    if (m_device != nullptr) {
        OpenAl().alcCloseDevice(m_device);
        m_device = nullptr;
    }
    if (m_alutStarted) {
        Alut().alutExit();
        m_alutStarted = false;
    }
    initialised = false;
}

void SoundHardware::Tick() {
    const ALenum error = OpenAl().alGetError();
    if (error != AL_NO_ERROR) g_NormalConsole->Output("OpenAL error: %d (%s)\n", error, "SoundHardware::Tick");
    LegacySound_Tick();
}

SoundHardware* SoundHardware_Get() { return g_Hardware.get(); }

void SoundHardware_SetDeviceOpener(ALCdevice* (*openDevice)(), const ALCint* contextAttributes) {
    g_DeviceSource.open = openDevice != nullptr ? openDevice : &OpenDefaultDevice;
    g_DeviceSource.contextAttributes = openDevice != nullptr ? contextAttributes : nullptr;
}

ALCdevice* SoundHardware_Device() {
    if (!g_Hardware || !g_Hardware->initialised) return nullptr;
    ALCcontext* context = OpenAl().alcGetCurrentContext();
    return context != nullptr ? OpenAl().alcGetContextsDevice(context) : nullptr;
}

void Sound_Prepare() {
    if (g_Hardware) g_Hardware->Quit();
    g_Hardware = std::make_unique<SoundHardware>();
    g_Hardware->Init();
    Audio_Init();
}

void SoundTick() {
    const ProfiledSection profiled(kProfileMarker, kMarkerSoundTick);
    if (Audio_IsOff()) return;
    if (g_Hardware) g_Hardware->Tick();
    Audio_Tick();
}

bool Sound_Quit() {
    Sound_FreeAll();  // the samples go while the context is still there
    if (g_Hardware) {
        g_Hardware->Quit();
        g_Hardware.reset();
    }
    // Records read with audio off (or before start-up) are freed all the same.
    Audio_Shutdown();
    return true;
}
