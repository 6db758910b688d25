// An Ogg Vorbis file read back through the runner's Tremor decoder and its
// callbacks: its format and a few measures of its samples.
#pragma once

#include "audio/OggDecode.h"
#include "audio/TremorLibrary.h"
#include "media/WholeFile.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

struct DecodedSound {
    bool opened = false;
    int channels = 0;
    long rate = 0;
    int64_t announcedFrames = 0;  // what the stream says
    std::vector<int16_t> samples; // what decoding gives

    // Counts one sample per frame, as in a mono stream: 66150 samples at 44100 give 1.5 s.
    double Seconds() const { return rate > 0 ? static_cast<double>(samples.size()) / rate : 0.0; }
    // Covers from up to but not including to, cut at the last sample. An empty range gives 0.
    int Peak(size_t from, size_t to) const {
        int peak = 0;
        for (size_t i = from; i < to && i < samples.size(); ++i) peak = std::max(peak, std::abs(int{samples[i]}));
        return peak;
    }
    int Peak() const { return Peak(0, samples.size()); }
};

// On failure opened stays false and the other fields keep their defaults, so callers check opened
// first.
inline DecodedSound DecodeOggFile(const std::string& path) {
    DecodedSound sound;
    std::vector<uint8_t> bytes;
    if (!media::WholeFile_Read(path, &bytes) || bytes.empty()) return sound;
    // The decoder keeps this address for its callbacks, so source and bytes must live until
    // ov_clear.
    OggMemorySource source{bytes.data(), static_cast<uint32_t>(bytes.size()), 0};
    const TremorLibrary* tremor = TremorLibrary_Get();
    if (tremor == nullptr) return sound;
    OggVorbis_File file{};
    if (tremor->ov_open_callbacks(&source, &file, nullptr, 0, OggMemory_Callbacks()) != 0) return sound;
    sound.opened = true;
    const vorbis_info* info = tremor->ov_info(&file, -1);
    sound.channels = info->channels;
    sound.rate = info->rate;
    sound.announcedFrames = tremor->ov_pcm_total(&file, -1);
    char buffer[8192];
    int bitstream = 0;
    long got;
    // ov_read gives bytes, 0 at the end and a negative number on an error; the last two both end
    // the loop.
    while ((got = tremor->ov_read(&file, buffer, sizeof buffer, &bitstream)) > 0) {
        const auto* values = reinterpret_cast<const int16_t*>(buffer);
        // Two bytes make a sample, so 4096 bytes add 2048 values.
        sound.samples.insert(sound.samples.end(), values, values + got / 2);
    }
    tremor->ov_clear(&file);
    return sound;
}
