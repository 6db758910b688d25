// Ogg Vorbis decoding through the Tremor decoder: the in-memory read callbacks
// over a sound's compressed bytes, and `DecompressOgg`, which decodes a whole
// sound once into one OpenAL buffer.
#pragma once

#include <cstdint>

#include <tremor/ivorbisfile.h>

struct AudioSound;

// A read position over compressed bytes in memory: the decoder's data source.
struct OggMemorySource {
    const uint8_t* data = nullptr;
    uint32_t size = 0;
    uint64_t position = 0;
};

// The callbacks that read an `OggMemorySource`.
ov_callbacks OggMemory_Callbacks();

// The most bytes one sound may decode to; a stream announcing more is refused.
inline constexpr int64_t kOggDecodedByteCap = int64_t{1} << 29;

// Decodes the record's compressed data into a new OpenAL buffer (16-bit mono or
// stereo at the stream's rate). 0, with a console line, when there is nothing
// to decode, the stream cannot be opened, its sample total is unknown or larger
// than the cap, it has more than two channels, or no memory is left. A stream
// that ends early keeps what was decoded (and logs the difference).
uint32_t DecompressOgg(const AudioSound& sound);
