// The file OpenAL Soft's wave writer leaves: the power of each sample frame
// (the mean square over its channels) and the root mean square level of a span.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

struct WaveCapture {
    int32_t rate = 0;
    std::vector<float> power;  // one per sample frame; full scale is 1.0

    double Seconds() const { return rate > 0 ? static_cast<double>(power.size()) / rate : 0.0; }

    // The root mean square level of [from, to) seconds, cut to the file; 0 for an empty span.
    double Rms(double from, double to) const {
        const auto first = static_cast<size_t>(std::max(0.0, from) * rate);
        const auto last = std::min(power.size(), static_cast<size_t>(std::max(0.0, to) * rate));
        if (first >= last) return 0.0;
        double sum = 0.0;
        for (size_t i = first; i < last; ++i) sum += power[i];
        return std::sqrt(sum / static_cast<double>(last - first));
    }
};

// Reads a RIFF WAVE file of 16-bit integer or 32-bit float samples (plain or
// extensible format). The writer fills in the lengths only when it closes, so
// the data chunk is taken to the end of the file.
inline bool WaveCapture_Read(const std::string& path, WaveCapture* out, std::string* why) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto u16 = [&](size_t at) { return static_cast<uint32_t>(bytes[at] | bytes[at + 1] << 8); };
    auto u32 = [&](size_t at) { return u16(at) | u16(at + 2) << 16; };
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 || std::memcmp(bytes.data() + 8, "WAVE", 4) != 0) {
        *why = "not a wave file: " + path;
        return false;
    }
    uint32_t channels = 0, bits = 0, format = 0;
    size_t at = 12;
    while (at + 8 <= bytes.size()) {
        const uint32_t size = u32(at + 4);
        if (std::memcmp(bytes.data() + at, "fmt ", 4) == 0 && at + 24 <= bytes.size()) {
            format = u16(at + 8);
            channels = u16(at + 10);
            out->rate = static_cast<int32_t>(u32(at + 12));
            bits = u16(at + 22);
            if (format == 0xFFFE && at + 34 <= bytes.size()) format = u16(at + 32);  // the sub-format's first word
        } else if (std::memcmp(bytes.data() + at, "data", 4) == 0) {
            at += 8;
            break;
        }
        at += 8 + size + (size & 1);
    }
    const bool floats = format == 3 && bits == 32;
    const bool shorts = format == 1 && bits == 16;
    if (channels == 0 || out->rate <= 0 || (!floats && !shorts)) {
        *why = "unexpected sample format " + std::to_string(format) + "/" + std::to_string(bits);
        return false;
    }
    const size_t frameBytes = channels * bits / 8;
    out->power.clear();
    for (; at + frameBytes <= bytes.size(); at += frameBytes) {
        float sum = 0.0f;
        for (uint32_t c = 0; c < channels; ++c) {
            if (floats) {
                float sample = 0.0f;
                std::memcpy(&sample, bytes.data() + at + c * 4, 4);
                sum += sample * sample;
            } else {
                const float sample = static_cast<float>(static_cast<int16_t>(u16(at + c * 2))) / 32768.0f;
                sum += sample * sample;
            }
        }
        out->power.push_back(sum / static_cast<float>(channels));
    }
    return true;
}
