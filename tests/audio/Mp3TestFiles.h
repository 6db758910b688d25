// MP3 files made while a test runs: a sine tone written as a WAVE file and
// encoded with Debian's lame, and damaged files of a few kinds.
#pragma once

#include "startup/StartupTestSupport.h"
#include "support/TempFolder.h"

#include "gtest/gtest.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

// A mono 16-bit WAVE file of a `hz` tone of `seconds` at `amplitude` (0..1).
inline std::vector<uint8_t> ToneWave(double seconds, double hz, double amplitude, int32_t rate = 44100) {
    const uint32_t samples = static_cast<uint32_t>(seconds * rate);
    std::vector<uint8_t> bytes;
    bytes.reserve(44 + static_cast<size_t>(samples) * 2);
    auto put32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    auto put16 = [&](uint16_t v) {
        bytes.push_back(static_cast<uint8_t>(v));
        bytes.push_back(static_cast<uint8_t>(v >> 8));
    };
    auto text = [&](const char* t) {
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(t[i]));
    };
    text("RIFF");
    put32(36 + samples * 2);
    text("WAVE");
    text("fmt ");
    put32(16);
    put16(1);
    put16(1);
    put32(static_cast<uint32_t>(rate));
    put32(static_cast<uint32_t>(rate) * 2);
    put16(2);
    put16(16);
    text("data");
    put32(samples * 2);
    for (uint32_t i = 0; i < samples; ++i) {
        const double value = amplitude * std::sin(2.0 * M_PI * hz * i / rate);
        put16(static_cast<uint16_t>(static_cast<int16_t>(std::lround(value * 32767.0))));
    }
    return bytes;
}

// Encodes a tone with lame into `folder`/`name`; answers the MP3's path.
inline std::string MakeToneMp3(const TempFolder& folder, const std::string& name, double seconds,
                               double hz = 440.0, double amplitude = 0.5) {
    const std::string wave = folder.Write(name + ".wav", ToneWave(seconds, hz, amplitude));
    const std::string mp3 = folder.PathOf(name);
    const SubprocessResult result =
        RunCommand("lame --quiet -b 128 " + ShellQuoted(wave) + " " + ShellQuoted(mp3));
    EXPECT_EQ(result.status, 0) << "lame (scripts/install-deps.sh installs it): " << result.output;
    return mp3;
}

// Bytes that are no MPEG audio at all: a fixed pseudo-random sequence.
inline std::vector<uint8_t> NoiseBytes(size_t count) {
    std::vector<uint8_t> bytes(count);
    uint32_t state = 0x2545F491u;
    for (uint8_t& b : bytes) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        b = static_cast<uint8_t>(state);
    }
    return bytes;
}
