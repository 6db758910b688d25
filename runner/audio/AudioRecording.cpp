/*
 * Lists capture devices and records from them through a replaceable backend, OpenAL by default.
 * The count call takes a snapshot of the device names, and the info and start calls index into
 * that snapshot, so it has to come first. Starting a device opens it and returns a slot number.
 * Until that slot is stopped, the tick moves captured samples into new game buffers and posts each
 * as an asynchronous event.
 */
#include "audio/internal/AudioRecording.h"

#include "core/Console.h"
#include "ds/AsyncRequests.h"
#include "ds/Buffer.h"
#include "ds/BufferHandles.h"
#include "ds/DsResultMaps.h"
#include "audio/OpenAlLibrary.h"

#include <algorithm>
#include <memory>

namespace {

constexpr int32_t kRingSamples = 32000;
constexpr int32_t kBytesPerSample = 2;
constexpr int32_t kFastBufferKind = 3;
constexpr int32_t kDataFormatS16 = 4;
// The least stretch of sound worth an event; shorter amounts stay in the device until a later
// tick.
constexpr double kDeliverySeconds = 0.1;

class OpenALCapture final : public AudioCaptureBackend {
public:
    std::vector<std::string> DeviceNames() override {
        std::vector<std::string> names;
        const ALCchar* list = OpenAl().alcGetString(nullptr, ALC_CAPTURE_DEVICE_SPECIFIER);
        // The list is a run of zero-terminated names closed by an empty one, so "A\0B\0\0" gives
        // two names. Each step skips a name and its terminator; a null list gives none.
        for (const ALCchar* name = list; name != nullptr && *name != '\0'; name += names.back().size() + 1) {
            names.emplace_back(name);
        }
        return names;
    }
    // Capture starts at once, so samples gather before the first tick asks for them. The format is
    // 16-bit mono, which is what the byte counts in the delivery rely on.
    void* Open(const std::string& name, int32_t rate, int32_t ringSamples) override {
        ALCdevice* device =
            OpenAl().alcCaptureOpenDevice(name.c_str(), static_cast<ALCuint>(rate), AL_FORMAT_MONO16, ringSamples);
        if (device == nullptr) return nullptr;
        OpenAl().alcCaptureStart(device);
        return device;
    }
    int32_t AvailableSamples(void* device) override {
        ALCint samples = 0;
        OpenAl().alcGetIntegerv(static_cast<ALCdevice*>(device), ALC_CAPTURE_SAMPLES, 1, &samples);
        return samples;
    }
    void Read(void* device, int16_t* samples, int32_t count) override {
        OpenAl().alcCaptureSamples(static_cast<ALCdevice*>(device), samples, count);
    }
    void Close(void* device) override {
        OpenAl().alcCaptureStop(static_cast<ALCdevice*>(device));
        OpenAl().alcCaptureCloseDevice(static_cast<ALCdevice*>(device));
    }
};

struct AudioRecorder {
    int32_t sampleRate = kAudioRecordingRate;
    std::string deviceName;
    bool recording = false;
    void* device = nullptr;
};

OpenALCapture g_OpenALCapture;
AudioCaptureBackend* g_Backend = &g_OpenALCapture;
// Changed only by a new count or a full release, so an index keeps its meaning between two counts.
std::vector<std::string> g_DeviceNames;
// The position in this list is the recorder's identifier. A stopped recorder leaves a null slot,
// so the others keep their numbers.
std::vector<std::unique_ptr<AudioRecorder>> g_Recorders;

AudioRecorder* RecorderAt(int32_t index) {
    if (index < 0 || index >= static_cast<int32_t>(g_Recorders.size())) return nullptr;
    return g_Recorders[static_cast<size_t>(index)].get();
}

// Hands over everything the device holds once it exceeds the threshold. At a rate of 16000, for
// example, 1600 samples are exactly 0.1 seconds and still wait, while 1601 make a buffer of 3202
// bytes.
void Deliver(AudioRecorder& recorder, int32_t identifier) {
    const int32_t samples = g_Backend->AvailableSamples(recorder.device);
    if (static_cast<double>(samples) / recorder.sampleRate <= kDeliverySeconds) return;
    const int32_t bytes = samples * kBytesPerSample;
    const int32_t handle = Buffer_Create(bytes, kFastBufferKind, 0);
    IBuffer* buffer = Buffer_Get(handle);
    // Checked before the read, so the samples stay in the device for the next tick when no buffer
    // could be made.
    if (buffer == nullptr) return;
    std::vector<int16_t> captured(static_cast<size_t>(samples));
    g_Backend->Read(recorder.device, captured.data(), samples);
    const int32_t used = std::min(bytes, buffer->Size());
    buffer->CopyIn(captured.data(), bytes, 0, used, 0);
    const int32_t map = DsMap_CreateFromPairs(3, "buffer_id", static_cast<double>(handle), nullptr, "channel_index",
                                              static_cast<double>(identifier), nullptr, "data_len",
                                              static_cast<double>(used), nullptr);
    AsyncEvent_PostWithBuffer(map, handle, kAudioRecordingEvent);
}

}  // namespace

void AudioRecording_SetBackend(AudioCaptureBackend* backend) {
    // Runs before the switch because open devices must be closed by the backend that opened them.
    // It also empties the name snapshot, so a new count is needed afterwards.
    AudioRecording_FreeAll();
    g_Backend = backend != nullptr ? backend : &g_OpenALCapture;
}

int32_t Audio_GetRecorderCount() {
    g_DeviceNames = g_Backend->DeviceNames();
    return static_cast<int32_t>(g_DeviceNames.size());
}

int32_t Audio_GetRecorderInfo(int32_t index) {
    const int32_t count = static_cast<int32_t>(g_DeviceNames.size());
    // An index equal to the count passes this test on purpose and gets its own message below. With
    // two devices, 2 is "no longer attached", while -1 and 3 are "not available".
    if (index < 0 || index > count) {
        g_NormalConsole->Output("audio_get_recorder_info: device %d not available\n", index);
        return -1;
    }
    if (index == count) {
        g_NormalConsole->Output("audio_get_recorder_info: device %d no longer attached\n", index);
        return -1;
    }
    const DsMapPairEntry pairs[] = {{"name", 0.0, g_DeviceNames[static_cast<size_t>(index)].c_str()},
                                    {"index", static_cast<double>(index), nullptr},
                                    {"data_format", kDataFormatS16, nullptr},
                                    {"sample_rate", kAudioRecordingRate, nullptr},
                                    {"channels", 0.0, nullptr}};
    return DsMap_CreateFromPairList(pairs, static_cast<int32_t>(std::size(pairs)));
}

int32_t Audio_StartRecording(int32_t index) {
    const int32_t count = static_cast<int32_t>(g_DeviceNames.size());
    if (index < 0 || index > count) {
        g_NormalConsole->Output("audio_start_recording: device %d out of range\n", index);
        return -1;
    }
    if (index == count) {
        g_NormalConsole->Output("audio_start_recording: device %d not available\n", index);
        return -1;
    }
    const std::string& name = g_DeviceNames[static_cast<size_t>(index)];
    int32_t slot = -1;
    // Recorders are matched by device name, not by index, because a new count may have put the
    // device at another index.
    for (size_t i = 0; i < g_Recorders.size(); ++i) {
        if (g_Recorders[i] && g_Recorders[i]->deviceName == name) {
            if (g_Recorders[i]->recording) {
                g_NormalConsole->Output("audio_start_recording: device %d already recording\n", index);
                return -1;
            }
            slot = static_cast<int32_t>(i);
        }
    }
    if (slot < 0) {
        const auto free = std::find(g_Recorders.begin(), g_Recorders.end(), nullptr);
        // Worked out before the list grows, since growing it invalidates the iterator.
        slot = static_cast<int32_t>(free - g_Recorders.begin());
        if (free == g_Recorders.end()) g_Recorders.emplace_back();
    }
    void* device = g_Backend->Open(name, kAudioRecordingRate, kRingSamples);
    if (device == nullptr) {
        // Leaves the slot empty, so the next start can use it again.
        g_Recorders[static_cast<size_t>(slot)].reset();
        g_NormalConsole->Output("audio_start_recording : Unable to open recording device '%s'\n", name.c_str());
        return -1;
    }
    // Built only after the device opened, so a stored recorder always has a device to close.
    auto recorder = std::make_unique<AudioRecorder>();
    recorder->deviceName = name;
    recorder->device = device;
    recorder->recording = true;
    g_Recorders[static_cast<size_t>(slot)] = std::move(recorder);
    return slot;
}

int32_t Audio_StopRecording(int32_t identifier) {
    AudioRecorder* recorder = RecorderAt(identifier);
    if (recorder == nullptr || !recorder->recording) {
        g_NormalConsole->Output("audio_stop_recording : recorder %d is not currently recording\n", identifier);
        return -1;
    }
    // The device handle lives in the recorder, so it is closed before the record goes.
    g_Backend->Close(recorder->device);
    g_Recorders[static_cast<size_t>(identifier)].reset();
    return 0;
}

void AudioRecording_Tick() {
    for (size_t i = 0; i < g_Recorders.size(); ++i) {
        if (g_Recorders[i] && g_Recorders[i]->recording) Deliver(*g_Recorders[i], static_cast<int32_t>(i));
    }
}

void AudioRecording_FreeAll() {
    for (auto& recorder : g_Recorders) {
        if (recorder && recorder->recording) g_Backend->Close(recorder->device);
    }
    g_Recorders.clear();
    g_DeviceNames.clear();
}
