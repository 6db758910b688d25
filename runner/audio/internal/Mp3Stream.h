// One MP3 file played through OpenAL: decoded with libmpg123 by a worker
// thread of its own that keeps three buffers queued on the stream's source and
// refills them every 10 ms, as the engine's Ogg channels do. The main thread
// only issues commands (play, pause, stop, seek to the start, volume) under the
// stream's lock and reads its mode; the worker owns the decoder and the source.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

enum class Mp3Mode : int32_t { Stopped = 0, Playing = 1, Paused = 2 };

class Mp3Stream {
public:
    // Opens `path` and decodes its first frames; null with the reason in
    // `error` when the file is missing, does not decode as MPEG audio, or no
    // OpenAL context is current.
    static std::unique_ptr<Mp3Stream> Open(const std::string& path, std::string* error);
    ~Mp3Stream();
    Mp3Stream(const Mp3Stream&) = delete;
    Mp3Stream& operator=(const Mp3Stream&) = delete;

    // Plays from the current position (from the start once the end was
    // reached), over and over when `loop`; resumes a paused stream.
    void Play(bool loop);
    void Pause();
    // Goes on with a paused stream, looping as it did.
    void Resume();
    // Stops where it is heard; the next Play goes on from there.
    void Stop();
    // Stops and moves back to the start.
    void SeekToStart();
    // 0 (silent) to 1000 (full).
    void SetVolume(int32_t perMille);
    // Stopped once a stream that does not loop has played to its end.
    Mp3Mode Mode() const;
    // True once the worker has carried out every command given so far.
    bool CommandsCarriedOut() const;
    // The decoded length in milliseconds.
    int64_t LengthMs() const;

    struct State;

private:
    explicit Mp3Stream(std::unique_ptr<State> state);
    std::unique_ptr<State> m_state;
};
