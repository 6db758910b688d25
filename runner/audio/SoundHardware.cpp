#include "audio/SoundHardware.h"

#include "audio/AudioEngine.h"
#include "audio/LegacySounds.h"
#include "audio/internal/MediaCommandDevice.h"
#include "code/Profiler.h"
#include "core/Console.h"
#include "core/WorkerThread.h"
#include "audio/OpenAlLibrary.h"
#include "audio/AlutLibrary.h"

#include <cstdlib>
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

// Sound hardware being opened or closed on a worker thread.
struct HardwareOnWorker {
    CWorkerThread thread;
    std::unique_ptr<SoundHardware> hardware;
};

// Waits for the worker's end and gives back its hardware; null when there was none.
std::unique_ptr<SoundHardware> JoinWorker(std::unique_ptr<HardwareOnWorker>& worker) {
    if (!worker) return nullptr;
    worker->thread.Join();
    std::unique_ptr<SoundHardware> hardware = std::move(worker->hardware);
    worker.reset();
    return hardware;
}

// The hardware opened while the window is made.
std::unique_ptr<HardwareOnWorker> g_Ahead;

void OpenOnWorker(CWorkerThread* thread) { static_cast<SoundHardware*>(thread->GetContext())->Open(); }

std::unique_ptr<SoundHardware> TakeOpenedAhead() { return JoinWorker(g_Ahead); }

// The hardware of an ended sound system, closed on a worker thread: destroying
// the context waits for the device's mixer to leave it (2 to 8 ms), which the
// end of the run spends on the graphics' end instead.
std::unique_ptr<HardwareOnWorker> g_Closing;

void CloseOnWorker(CWorkerThread* thread) { static_cast<SoundHardware*>(thread->GetContext())->Close(); }

void CloseInTheBackground(std::unique_ptr<SoundHardware> hardware) {
    SoundHardware_WaitForClose();
    // A process that ends without waiting (a test program, an exit from deep
    // inside) still waits here before the sound library's own end runs.
    static const bool s_waitAtExit = std::atexit(&SoundHardware_WaitForClose) == 0;
    (void)s_waitAtExit;
    // Nothing on this thread uses the context from here on.
    if (OpenAl().alcGetCurrentContext() != nullptr) OpenAl().alcMakeContextCurrent(nullptr);
    auto closing = std::make_unique<HardwareOnWorker>();
    closing->hardware = std::move(hardware);
    if (!closing->thread.Start(&CloseOnWorker, closing->hardware.get())) {
        closing->hardware->Close();
        return;
    }
    g_Closing = std::move(closing);
}

}  // namespace

bool SoundHardware::Init() {
    if (Audio_IsOff()) return false;
    Open();
    return FinishStart();
}

void SoundHardware::Open() {
    initialised = true;
    // The libraries are opened here, at the sound system's start; without
    // them the start fails as it does without a device.
    if (OpenAlLibrary_Get(&m_missingLibrary) == nullptr || AlutLibrary_Get(&m_missingLibrary) == nullptr) {
        if (m_missingLibrary.empty()) m_missingLibrary = "the sound libraries cannot be loaded";
        return;
    }
    if (Alut().alutInitWithoutContext(nullptr, nullptr) != AL_TRUE) {
        m_openFailure = Alut().alutGetError();
        return;
    }
    m_alutStarted = true;
    m_device = g_DeviceSource.open();
    if (m_device == nullptr) {
        m_openFailure = ALUT_ERROR_OPEN_DEVICE;
        return;
    }
    m_context = OpenAl().alcCreateContext(m_device, g_DeviceSource.contextAttributes);
    if (m_context == nullptr) m_openFailure = ALUT_ERROR_CREATE_CONTEXT;
}

bool SoundHardware::FinishStart() {
    if (!m_missingLibrary.empty()) {
        g_NormalConsole->Output("ALUT Error : %s\n", m_missingLibrary.c_str());
        Audio_SetOff(true);
        return false;
    }
    if (m_openFailure != ALUT_ERROR_NO_ERROR) return StartFailed(m_openFailure);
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
    ShutDownEngine();
    Close();
}

void SoundHardware::ShutDownEngine() {
    Audio_Shutdown();
    MediaDevice_CloseAll();  // the music streams' sources go with the context
}

void SoundHardware::Close() {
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

void SoundHardware_WaitForClose() {
    JoinWorker(g_Closing);  // its hardware is closed: nothing of it is kept
}

void SoundHardware_OpenAhead() {
    if (g_Ahead || Audio_IsOff()) return;
    // ALUT starts once the last run's hardware has let it go.
    SoundHardware_WaitForClose();
    auto ahead = std::make_unique<HardwareOnWorker>();
    ahead->hardware = std::make_unique<SoundHardware>();
    // Without a thread the hardware is opened by Sound_Prepare itself.
    if (!ahead->thread.Start(&OpenOnWorker, ahead->hardware.get())) return;
    g_Ahead = std::move(ahead);
}

void Sound_Prepare() {
    if (g_Hardware) g_Hardware->Quit();
    SoundHardware_WaitForClose();
    g_Hardware = TakeOpenedAhead();
    if (g_Hardware && Audio_IsOff()) {
        // Audio was switched off after the hardware was opened: nothing of it is used.
        g_Hardware->Close();
        g_Hardware.reset();
    }
    if (g_Hardware) {
        // What failed on the worker is reported here, where a start made now would report it.
        g_Hardware->FinishStart();
    } else {
        g_Hardware = std::make_unique<SoundHardware>();
        g_Hardware->Init();
    }
    Audio_Init();
}

void SoundTick() {
    const ProfiledSection profiled(kProfileMarker, kMarkerSoundTick);
    if (Audio_IsOff()) return;
    if (g_Hardware) g_Hardware->Tick();
    Audio_Tick();
}

bool Sound_Quit() {
    // Hardware opened ahead by a start that ended before the sound system's start.
    if (std::unique_ptr<SoundHardware> ahead = TakeOpenedAhead()) ahead->Close();
    Sound_FreeAll();  // the samples go while the context is still there
    if (g_Hardware) {
        if (g_Hardware->initialised) {
            g_Hardware->ShutDownEngine();
            CloseInTheBackground(std::move(g_Hardware));
        }
        g_Hardware.reset();
    }
    // Records read with audio off (or before start-up) are freed all the same.
    Audio_Shutdown();
    return true;
}
