/*
 * Creates and destroys sounds streamed from a file at run time. A stream is a record in the shared
 * stream list, and its identifier is its slot added to the stream base, so slot 2 is 300002.
 * Creation needs a file that resolves; destruction stops the voices before it frees the record.
 */
#include "audio/internal/AudioStreams.h"

#include "audio/AudioEngine.h"
#include "audio/AudioSound.h"
#include "core/Console.h"
#include "core/GameFiles.h"

#include <algorithm>

namespace {

// The full path of the file: the save area's copy first, then the game's own.
bool ResolveStreamPath(const char* name, char* path) {
    if (SavePathFileExists(name) && ResolveSavePath(path, kResolvedPathCapacity, name)) return true;
    return ReadPathFileExists(name) && ResolveReadPath(path, kResolvedPathCapacity, name);
}

}  // namespace

int32_t Audio_CreateStream(const char* fileName) {
    const char* name = fileName != nullptr ? fileName : "";
    char path[kResolvedPathCapacity];
    if (!ResolveStreamPath(name, path)) {
        g_NormalConsole->Output("audio_create_stream : could not file file '%s'\n", name);
        return -1;
    }
    std::vector<AudioSound*>& list = Audio_Streams();
    // The first hole is reused before the list grows, so an identifier can come back for another
    // file after its stream was destroyed.
    auto free = std::find(list.begin(), list.end(), nullptr);
    if (free == list.end()) free = list.insert(list.end(), nullptr);
    auto* stream = new AudioSound();
    stream->fileName = path;
    stream->resolvedPath = std::string(path);
    stream->streamFromFile = true;
    stream->streamFromMemory = true;
    stream->alBuffer = 0;
    stream->channels = 1;
    stream->length = 0.0f;
    *free = stream;
    const int32_t id = kAudioStreamBase + static_cast<int32_t>(free - list.begin());
    g_NormalConsole->Output("create stream %d\n", id);
    return id;
}

int32_t Audio_DestroyStream(int32_t id) {
    if (id < kAudioStreamBase || id >= kAudioFirstVoiceId) {
        g_NormalConsole->Output("audio_destroy_stream : Invalid stream id: %d\n", id);
        return -1;
    }
    std::vector<AudioSound*>& list = Audio_Streams();
    const size_t slot = static_cast<size_t>(id - kAudioStreamBase);
    if (slot >= list.size() || list[slot] == nullptr) return -1;
    // Voices refer to the sound by identifier and must stop before the record they play from is
    // freed.
    for (AudioVoice* voice : Audio_Voices()) {
        if (voice->soundId == id) Audio_StopVoice(voice, true);
    }
    AudioSound_Free(list[slot]);
    // The slot is emptied, not erased, because erasing would shift the identifiers of later
    // streams.
    list[slot] = nullptr;
    return 1;
}
