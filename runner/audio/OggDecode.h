// Ogg Vorbis decoding through the Tremor decoder: the in-memory read callbacks
// over a sound's compressed bytes, and `DecompressOgg`, which decodes a whole
// sound once into one OpenAL buffer. The whole decode comes in two steps so
// that the second can run on another thread: opening the stream and checking
// its header (which logs its refusals at once), then decoding it into the
// buffer (which logs nothing, its outcome is reported by the console's thread).
#pragma once

#include <atomic>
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

// A sound's stream opened to be decoded whole, with what its header announced.
// The decoder reads `source`, so the stream stays where it was opened.
struct OggWholeStream {
    OggMemorySource source;
    OggVorbis_File file{};
    bool open = false;
    int32_t channels = 0;
    int32_t rate = 0;
    int64_t expectedBytes = 0;

    OggWholeStream() = default;
    ~OggWholeStream();
    // Lets the decoder go (its unpacked header is the bulk of its memory); the
    // whole decode opens the stream again.
    void Close();
    OggWholeStream(const OggWholeStream&) = delete;
    OggWholeStream& operator=(const OggWholeStream&) = delete;
};

// What decoding a stream whole gave: its buffer (0 for none) and what went
// wrong on the way.
struct OggDecodeOutcome {
    uint32_t buffer = 0;
    int64_t expectedBytes = 0;
    int64_t decodedBytes = 0;
    int32_t openError = 0;  // opening the stream again failed with this code
    int32_t readError = 0;  // the decoder's negative answer, 0 for none
    bool allocationFailed = false;
    int32_t openAlError = 0;  // AL_NO_ERROR (0) for none
    bool cancelled = false;
};

// Logs "Decoding ogg %s ...", opens the record's compressed data and checks
// its header. False, with the refusal logged, when it cannot be decoded.
bool OggDecode_Open(const AudioSound& sound, OggWholeStream& stream);

// Decodes a stream OggDecode_Open accepted (opening it again when it was
// closed since) into a new OpenAL buffer, from any thread (the OpenAL context
// is the process's); writes nothing to the console. Ends without a buffer,
// between two pieces of the stream, once `cancel` is set.
OggDecodeOutcome OggDecode_Whole(OggWholeStream& stream, const std::atomic<bool>* cancel = nullptr);

// Logs what went wrong in `outcome`, as the one-step decode does.
void OggDecode_Report(const OggDecodeOutcome& outcome, const char* name);

// Decodes the record's compressed data into a new OpenAL buffer (16-bit mono or
// stereo at the stream's rate). 0, with a console line, when there is nothing
// to decode, the stream cannot be opened, its sample total is unknown or larger
// than the cap, it has more than two channels, or no memory is left. A stream
// that ends early keeps what was decoded (and logs the difference).
uint32_t DecompressOgg(const AudioSound& sound);
