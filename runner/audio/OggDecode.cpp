/*
 * Turns a sound's compressed Ogg Vorbis bytes into one OpenAL buffer of 16-bit samples. Opening
 * reads the header through the memory callbacks and fixes the expected byte count; decoding uses
 * that count as its block size, and reporting compares it with what came out. The stream object
 * carries this state between the steps and owns the decoder, while the callbacks move its read
 * position. Opening has to succeed first, since it records the channels, rate and size the decode
 * relies on.
 */
#include "audio/OggDecode.h"

#include "audio/AudioSound.h"
#include "core/Console.h"
#include "core/MemoryManager.h"
#include "audio/OpenAlLibrary.h"
#include "audio/TremorLibrary.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Returns bytes rather than items as fread does; the two agree when `size` is 1. With 10 bytes
// left, a request for 4096 copies 10, and the next read gives 0, which the decoder takes as the
// end.
size_t ReadMemory(void* destination, size_t size, size_t count, void* dataSource) {
    auto* source = static_cast<OggMemorySource*>(dataSource);
    // The comparison comes first because the subtraction is unsigned and would wrap for a position
    // beyond the size.
    const uint64_t left = source->position < source->size ? source->size - source->position : 0;
    // A product too large for 64 bits becomes the maximum, which the next line cuts down to what
    // is left.
    const uint64_t wanted = (size != 0 && count > UINT64_MAX / size) ? UINT64_MAX : uint64_t{size} * count;
    const uint64_t bytes = std::min(wanted, left);
    if (bytes != 0) std::memcpy(destination, source->data + source->position, bytes);
    source->position += bytes;
    return static_cast<size_t>(bytes);
}

// Answers like fseek, 0 for success. With 100 bytes, SEEK_END and an offset of -30 give start 100
// and target 70.
int SeekMemory(void* dataSource, ogg_int64_t offset, int whence) {
    auto* source = static_cast<OggMemorySource*>(dataSource);
    int64_t start = 0;
    switch (whence) {
        case SEEK_SET: start = 0; break;
        case SEEK_CUR: start = static_cast<int64_t>(source->position); break;
        case SEEK_END: start = source->size; break;
        default: return -1;
    }
    // A position before the start is refused; one past the end stops at the end.
    if (offset < -start) return -1;
    const int64_t target = start + offset;
    if (target > static_cast<int64_t>(source->size)) {
        source->position = source->size;
        return -1;
    }
    source->position = static_cast<uint64_t>(target);
    return 0;
}

// The source only borrows the sound's bytes, so there is nothing to release when the decoder is
// cleared.
int CloseMemory(void*) { return 0; }

long TellMemory(void* dataSource) { return static_cast<long>(static_cast<OggMemorySource*>(dataSource)->position); }

// Decodes into `block` until it is full, the stream ends or `cancel` is set;
// the bytes decoded. A negative answer of the decoder is kept in `readError`.
int64_t DecodeInto(OggVorbis_File* file, uint8_t* block, int64_t capacity, const std::atomic<bool>* cancel,
                   OggDecodeOutcome& outcome) {
    int64_t filled = 0;
    int bitstream = 0;
    while (filled < capacity) {
        if (cancel != nullptr && cancel->load(std::memory_order_relaxed)) {
            outcome.cancelled = true;
            break;
        }
        // Asks for at most 1 MiB so the length fits an int. A call to ov_read decodes one packet
        // at most, so the cancel flag is looked at often.
        const int chunk = static_cast<int>(std::min<int64_t>(capacity - filled, 1 << 20));
        const long got = Tremor().ov_read(file, reinterpret_cast<char*>(block + filled), chunk, &bitstream);
        if (got < 0) outcome.readError = static_cast<int32_t>(got);
        // The end (0) and an error both stop here; bytes decoded by earlier calls stay counted.
        if (got <= 0) break;
        filled += got;
    }
    return filled;
}

}  // namespace

ov_callbacks OggMemory_Callbacks() { return {&ReadMemory, &SeekMemory, &CloseMemory, &TellMemory}; }

OggWholeStream::~OggWholeStream() { Close(); }

// May be repeated: after a whole decode has closed the stream, the destructor's call finds the
// flag down and does nothing.
void OggWholeStream::Close() {
    if (open) Tremor().ov_clear(&file);
    open = false;
}

// A refusal after the decoder has opened leaves `open` set, so the stream's destructor or Close
// still clears it.
bool OggDecode_Open(const AudioSound& sound, OggWholeStream& stream) {
    if (sound.compressedData == nullptr || sound.compressedSize == 0) return false;
    const char* name = sound.fileName.c_str();
    g_NormalConsole->Output("Decoding ogg %s ...\n", name);
    std::string why;
    if (TremorLibrary_Get(&why) == nullptr) {
        g_NormalConsole->Output("Error opening ogg stream for %s: %s\n", name, why.c_str());
        return false;
    }
    // Must be filled before opening: the decoder keeps the address of this member and reads
    // through it from then on.
    stream.source = {sound.compressedData, sound.compressedSize, 0};
    const int opened = Tremor().ov_open_callbacks(&stream.source, &stream.file, nullptr, 0, OggMemory_Callbacks());
    if (opened != 0) {
        g_NormalConsole->Output("Error %d opening ogg stream for %s\n", opened, name);
        return false;
    }
    stream.open = true;
    const vorbis_info* info = Tremor().ov_info(&stream.file, -1);
    if (info == nullptr || info->channels < 1 || info->channels > 2) {
        g_NormalConsole->Output("Ogg stream %s has %d channels: only mono and stereo are played\n", name,
                                info != nullptr ? info->channels : 0);
        return false;
    }
    // Bytes for one sample of all channels at 16 bits each.
    const int64_t bytesPerSample = info->channels == 1 ? 2 : 4;
    const int64_t samples = Tremor().ov_pcm_total(&stream.file, -1);
    // Dividing the cap avoids overflow in a multiplication: stereo allows 536870912 / 4 =
    // 134217728 samples. A negative total is the decoder's error answer.
    if (samples <= 0 || samples > kOggDecodedByteCap / bytesPerSample) {
        g_NormalConsole->Output("Ogg stream %s announces %lld samples: refused\n", name,
                                static_cast<long long>(samples));
        return false;
    }
    stream.channels = info->channels;
    stream.rate = static_cast<int32_t>(info->rate);
    // Ten seconds of 44100 Hz stereo give 441000 * 4 = 1764000 bytes.
    stream.expectedBytes = samples * bytesPerSample;
    return true;
}

// Decodes into one temporary block and hands that to OpenAL. When the block cannot be allocated
// the stream stays open, and its owner's destructor clears it.
OggDecodeOutcome OggDecode_Whole(OggWholeStream& stream, const std::atomic<bool>* cancel) {
    OggDecodeOutcome outcome;
    outcome.expectedBytes = stream.expectedBytes;
    if (!stream.open) {
        // The earlier decoder left the position somewhere in the data; a new one has to find the
        // header at byte 0.
        stream.source.position = 0;
        outcome.openError = Tremor().ov_open_callbacks(&stream.source, &stream.file, nullptr, 0, OggMemory_Callbacks());
        if (outcome.openError != 0) return outcome;
        stream.open = true;
    }
    // The cast to 32 bits keeps the value because opening refused anything above 2^29 bytes.
    auto* block = static_cast<uint8_t*>(
        MemoryManager_Allocate(static_cast<uint32_t>(stream.expectedBytes), __FILE__, __LINE__, false));
    if (block == nullptr) {
        outcome.allocationFailed = true;
        return outcome;
    }
    outcome.decodedBytes = DecodeInto(&stream.file, block, stream.expectedBytes, cancel, outcome);
    // A cancelled decode leaves `buffer` at 0. One that ended early or hit a read error still gets
    // a buffer, sized by the bytes really decoded.
    if (!outcome.cancelled) {
        ALuint buffer = 0;
        OpenAl().alGenBuffers(1, &buffer);
        OpenAl().alBufferData(buffer, stream.channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16, block,
                              static_cast<ALsizei>(outcome.decodedBytes), static_cast<ALsizei>(stream.rate));
        // Without a current context there is nothing to ask (and asking is an error).
        if (OpenAl().alcGetCurrentContext() != nullptr) outcome.openAlError = OpenAl().alGetError();
        outcome.buffer = buffer;
    }
    // alBufferData has copied the samples, so the block is no longer needed.
    MemoryManager_FreeBlock(block);
    stream.Close();
    return outcome;
}

void OggDecode_Report(const OggDecodeOutcome& outcome, const char* name) {
    if (outcome.openError != 0) {
        g_NormalConsole->Output("Error %d opening ogg stream for %s\n", static_cast<int>(outcome.openError), name);
        return;
    }
    if (outcome.allocationFailed) {
        g_NormalConsole->Output("ERROR: failed to allocate buffer of %d bytes for sound %s\n",
                                static_cast<int>(outcome.expectedBytes), name);
        return;
    }
    // A cancelled decode is short on purpose, so its size difference is not logged.
    if (outcome.cancelled) return;
    if (outcome.readError != 0) g_NormalConsole->Output("ov_read error: %d\n", static_cast<int>(outcome.readError));
    if (outcome.decodedBytes != outcome.expectedBytes) {
        g_NormalConsole->Output("Ogg unexpected decompressed size: %d (expected: %d)\n",
                                static_cast<int>(outcome.decodedBytes), static_cast<int>(outcome.expectedBytes));
    }
    if (outcome.openAlError != AL_NO_ERROR) {
        g_NormalConsole->Output("OpenAL error: %d (%s)\n", static_cast<int>(outcome.openAlError),
                                "DecompressOgg: alBufferData");
    }
}

// Runs both steps on the calling thread with no cancel flag; the local stream clears its decoder
// on each way out.
uint32_t DecompressOgg(const AudioSound& sound) {
    OggWholeStream stream;
    if (!OggDecode_Open(sound, stream)) return 0;
    const OggDecodeOutcome outcome = OggDecode_Whole(stream);
    OggDecode_Report(outcome, sound.fileName.c_str());
    return outcome.buffer;
}
