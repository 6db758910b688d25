// Streams: sounds made at run time from an Ogg Vorbis file (ids from 300000),
// played like any sound streamed from a file.
#pragma once

#include <cstdint>

// audio_create_stream: the stream id, or -1 when the file is not found.
int32_t Audio_CreateStream(const char* fileName);
// audio_destroy_stream: 1, or -1 for an id that names no stream.
int32_t Audio_DestroyStream(int32_t id);
