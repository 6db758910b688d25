#include "audio/OggDecode.h"

#include "audio/internal/AudioErrors.h"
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

size_t ReadMemory(void* destination, size_t size, size_t count, void* dataSource) {
    auto* source = static_cast<OggMemorySource*>(dataSource);
    const uint64_t left = source->position < source->size ? source->size - source->position : 0;
    const uint64_t wanted = (size != 0 && count > UINT64_MAX / size) ? UINT64_MAX : uint64_t{size} * count;
    const uint64_t bytes = std::min(wanted, left);
    if (bytes != 0) std::memcpy(destination, source->data + source->position, bytes);
    source->position += bytes;
    return static_cast<size_t>(bytes);
}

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

int CloseMemory(void*) { return 0; }

long TellMemory(void* dataSource) { return static_cast<long>(static_cast<OggMemorySource*>(dataSource)->position); }

// The decoder, cleared when it goes out of scope.
struct OpenedStream {
    OggVorbis_File file{};
    bool open = false;
    ~OpenedStream() {
        if (open) Tremor().ov_clear(&file);
    }
};

// Decodes into `block` until it is full or the stream ends; the bytes decoded.
int64_t DecodeInto(OggVorbis_File* file, uint8_t* block, int64_t capacity) {
    int64_t filled = 0;
    int bitstream = 0;
    while (filled < capacity) {
        const int chunk = static_cast<int>(std::min<int64_t>(capacity - filled, 1 << 20));
        const long got = Tremor().ov_read(file, reinterpret_cast<char*>(block + filled), chunk, &bitstream);
        if (got < 0) g_NormalConsole->Output("ov_read error: %d\n", static_cast<int>(got));
        if (got <= 0) break;
        filled += got;
    }
    return filled;
}

}  // namespace

ov_callbacks OggMemory_Callbacks() { return {&ReadMemory, &SeekMemory, &CloseMemory, &TellMemory}; }

uint32_t DecompressOgg(const AudioSound& sound) {
    if (sound.compressedData == nullptr || sound.compressedSize == 0) return 0;
    const char* name = sound.fileName.c_str();
    g_NormalConsole->Output("Decoding ogg %s ...\n", name);
    std::string why;
    if (TremorLibrary_Get(&why) == nullptr) {
        g_NormalConsole->Output("Error opening ogg stream for %s: %s\n", name, why.c_str());
        return 0;
    }
    OggMemorySource source{sound.compressedData, sound.compressedSize, 0};
    OpenedStream stream;
    const int opened = Tremor().ov_open_callbacks(&source, &stream.file, nullptr, 0, OggMemory_Callbacks());
    if (opened != 0) {
        g_NormalConsole->Output("Error %d opening ogg stream for %s\n", opened, name);
        return 0;
    }
    stream.open = true;
    const vorbis_info* info = Tremor().ov_info(&stream.file, -1);
    if (info == nullptr || info->channels < 1 || info->channels > 2) {
        g_NormalConsole->Output("Ogg stream %s has %d channels: only mono and stereo are played\n", name,
                                info != nullptr ? info->channels : 0);
        return 0;
    }
    const int64_t bytesPerSample = info->channels == 1 ? 2 : 4;
    const int64_t samples = Tremor().ov_pcm_total(&stream.file, -1);
    if (samples <= 0 || samples > kOggDecodedByteCap / bytesPerSample) {
        g_NormalConsole->Output("Ogg stream %s announces %lld samples: refused\n", name,
                                static_cast<long long>(samples));
        return 0;
    }
    const int64_t expected = samples * bytesPerSample;
    auto* block = static_cast<uint8_t*>(
        MemoryManager_Allocate(static_cast<uint32_t>(expected), __FILE__, __LINE__, false));
    if (block == nullptr) {
        g_NormalConsole->Output("ERROR: failed to allocate buffer of %d bytes for sound %s\n",
                                static_cast<int>(expected), name);
        return 0;
    }
    const int64_t decoded = DecodeInto(&stream.file, block, expected);
    if (decoded != expected) {
        g_NormalConsole->Output("Ogg unexpected decompressed size: %d (expected: %d)\n", static_cast<int>(decoded),
                                static_cast<int>(expected));
    }
    ALuint buffer = 0;
    OpenAl().alGenBuffers(1, &buffer);
    OpenAl().alBufferData(buffer, info->channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16, block,
                          static_cast<ALsizei>(decoded), static_cast<ALsizei>(info->rate));
    Audio_CheckError("DecompressOgg: alBufferData");
    MemoryManager_FreeBlock(block);
    return buffer;
}
