// Start-up decodes every sound of kind 103 on the main thread: DecompressOgg
// over one minute of 44.1 kHz stereo Ogg Vorbis, into a buffer of a loopback
// device (no sound output needed).
#include "audio/AudioSound.h"
#include "audio/OggDecode.h"
#include "benchmark/benchmark.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

std::vector<uint8_t> ReadMinute() {
    std::ifstream file(std::string(TRV2_SOUND_FIXTURES) + "/minute.ogg", std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

void BM_DecompressOggMinuteOfStereo(benchmark::State& state) {
    auto open = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    ALCdevice* device = open != nullptr ? open(nullptr) : nullptr;
    const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT,
                                 ALC_FREQUENCY, 44100, 0};
    ALCcontext* context = device != nullptr ? alcCreateContext(device, attributes) : nullptr;
    if (context == nullptr || alcMakeContextCurrent(context) != ALC_TRUE) {
        state.SkipWithError("no loopback device");
        return;
    }
    const std::vector<uint8_t> minute = ReadMinute();
    AudioSound sound;
    sound.fileName = "minute.ogg";
    sound.compressedData = minute.data();
    sound.compressedSize = static_cast<uint32_t>(minute.size());
    for (auto _ : state) {
        ALuint buffer = DecompressOgg(sound);
        benchmark::DoNotOptimize(buffer);
        alDeleteBuffers(1, &buffer);
    }
    // 60 s of 16-bit stereo at 44.1 kHz decoded per iteration.
    state.SetBytesProcessed(state.iterations() * int64_t{60} * 44100 * 4);
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(context);
    alcCloseDevice(device);
}
BENCHMARK(BM_DecompressOggMinuteOfStereo)->Unit(benchmark::kMillisecond);

}  // namespace
