// Recording: 16 kHz mono 16-bit capture from a capture device, handed to game
// code about every 0.1 s in new binary buffers through Async event 73. The
// device sits behind `AudioCaptureBackend` (OpenAL capture by default) so that
// tests can stand in a fake.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

inline constexpr int32_t kAudioRecordingEvent = 73;
inline constexpr int32_t kAudioRecordingRate = 16000;

class AudioCaptureBackend {
public:
    virtual ~AudioCaptureBackend() = default;
    virtual std::vector<std::string> DeviceNames() = 0;
    // An open, started device handle, or null.
    virtual void* Open(const std::string& name, int32_t rate, int32_t ringSamples) = 0;
    virtual int32_t AvailableSamples(void* device) = 0;
    virtual void Read(void* device, int16_t* samples, int32_t count) = 0;
    virtual void Close(void* device) = 0;
};

// The backend in use; null restores OpenAL capture.
void AudioRecording_SetBackend(AudioCaptureBackend* backend);

int32_t Audio_GetRecorderCount();
// A new ds_map describing device `index`, or -1.
int32_t Audio_GetRecorderInfo(int32_t index);
// The recorder identifier, or -1.
int32_t Audio_StartRecording(int32_t index);
// 0, or -1 when the recorder is not recording.
int32_t Audio_StopRecording(int32_t recorder);
// Audio_Tick: hands over what each recorder captured once it exceeds 0.1 s.
void AudioRecording_Tick();
// Engine shut-down: every recorder stopped and closed.
void AudioRecording_FreeAll();
