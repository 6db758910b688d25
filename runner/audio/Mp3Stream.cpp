/*
 * Plays an MPEG audio file by decoding it piece by piece into a few OpenAL buffers that are
 * refilled while they play. Callers only queue commands and set the reported mode under a lock; a
 * worker thread for each stream carries the commands out and does the decoding, so callers do not
 * wait for it. Mp3Stream::Open prepares the decoder, then the output, and starts the worker last.
 * After that the decoder and the buffer queue belong to the worker until the destructor has joined
 * it.
 */
#include "audio/internal/Mp3Stream.h"

#include "audio/OpenAlLibrary.h"
#include "audio/Mpg123Library.h"

#include <chrono>
#include <cstdio>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace {

constexpr int32_t kBufferCount = 3;
// For 16-bit stereo this is 16384 samples, about 370 ms at 44100 Hz. Three such buffers give the
// worker roughly a second in hand, far more than its 10 ms period.
constexpr size_t kBufferBytes = 65536;
constexpr auto kServicePeriod = std::chrono::milliseconds(10);

enum class Command : uint8_t { Play, PlayLooping, Pause, Resume, Stop, SeekToStart };

}  // namespace

struct Mp3Stream::State {
    // Set at open, read-only afterwards.
    mpg123_handle* decoder = nullptr;
    long rate = 0;
    int channels = 0;
    int64_t lengthMs = 0;
    int64_t lengthSamples = 0;
    ALuint source = 0;
    ALuint buffers[kBufferCount] = {};
    bool haveBuffers = false;

    // Touched by the worker only.
    std::vector<uint8_t> decoded = std::vector<uint8_t>(kBufferBytes);
    bool active = false;  // buffers are queued on the source
    bool paused = false;
    bool looping = false;
    bool atEnd = false;  // the decoder has given everything (not looping)
    // Mirrors OpenAL's own queue, because PlayedSample needs to know which buffer is at the front.
    std::vector<ALuint> queue;  // the buffers queued on the source, oldest first
    int64_t firstSample[kBufferCount] = {};  // where each buffer's samples start in the file

    // Guarded by `lock`.
    mutable std::mutex lock;
    std::vector<Command> pending;
    uint64_t posted = 0;   // commands given
    uint64_t applied = 0;  // commands the worker has carried out
    Mp3Mode mode = Mp3Mode::Stopped;
    bool quit = false;

    std::thread worker;

    // Also cleans up after an open that failed halfway, hence the tests for what was really
    // created.
    ~State() {
        if (worker.joinable()) {
            {
                std::lock_guard guard(lock);
                quit = true;
            }
            // Joined without holding the lock, since the worker needs it to see the quit flag.
            // Nothing below may run while the worker still uses the source or decoder.
            worker.join();
        }
        if (source != 0) {
            OpenAl().alSourceStop(source);
            // Detaches the buffers, as OpenAL does not delete a buffer that a source still uses.
            OpenAl().alSourcei(source, AL_BUFFER, 0);
            OpenAl().alDeleteSources(1, &source);
        }
        if (haveBuffers) OpenAl().alDeleteBuffers(kBufferCount, buffers);
        if (source != 0 || haveBuffers) OpenAl().alGetError();
        if (decoder != nullptr) {
            Mpg123().mpg123_close(decoder);
            Mpg123().mpg123_delete(decoder);
        }
    }

    // Decodes up to one buffer into `buffer`; the bytes loaded (0: nothing left).
    size_t Fill(ALuint buffer) {
        for (int32_t i = 0; i < kBufferCount; ++i) {
            // Noted before reading, while the decoder still stands at the first sample this buffer
            // will hold.
            if (buffers[i] == buffer) firstSample[i] = Mpg123().mpg123_tell(decoder);
        }
        size_t filled = 0;
        bool rewound = false;
        while (filled < decoded.size()) {
            size_t got = 0;
            const int result = Mpg123().mpg123_read(decoder, decoded.data() + filled, decoded.size() - filled, &got);
            filled += got;
            // A new format can be reported without any bytes, so this goes round again and does
            // not treat it as the end.
            if (result == MPG123_OK || result == MPG123_NEW_FORMAT) {
                if (got > 0) rewound = false;
                continue;
            }
            // The end, or a frame that does not decode: the stream ends there.
            if (!looping || rewound || Mpg123().mpg123_seek(decoder, 0, SEEK_SET) < 0) {
                atEnd = true;
                break;
            }
            rewound = true;  // a second end without a sample in between ends the loop
        }
        if (filled > 0) {
            OpenAl().alBufferData(buffer, channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16, decoded.data(),
                                  static_cast<ALsizei>(filled), static_cast<ALsizei>(rate));
        }
        return filled;
    }

    void UnqueueAll() {
        // Stopping marks all queued buffers as processed, and only processed buffers can be
        // unqueued.
        OpenAl().alSourceStop(source);
        ALint queued = 0;
        OpenAl().alGetSourcei(source, AL_BUFFERS_QUEUED, &queued);
        for (ALint i = 0; i < queued; ++i) {
            ALuint buffer = 0;
            OpenAl().alSourceUnqueueBuffers(source, 1, &buffer);
        }
        OpenAl().alGetError();
        queue.clear();
        active = false;
        paused = false;
    }

    // The sample the source plays now, within the file.
    int64_t PlayedSample() const {
        if (queue.empty()) return 0;
        ALint offset = 0;
        // The offset counts from the start of the oldest queued buffer, including buffers already
        // played but not yet unqueued.
        OpenAl().alGetSourcei(source, AL_SAMPLE_OFFSET, &offset);
        int64_t start = 0;
        for (int32_t i = 0; i < kBufferCount; ++i) {
            if (buffers[i] == queue.front()) start = firstSample[i];
        }
        const int64_t sample = start + offset;
        // A looping buffer can run past the end of the file. With 100000 samples, a buffer
        // starting at 90000 and an offset of 15000, 105000 wraps to 5000.
        return lengthSamples > 0 ? sample % lengthSamples : sample;
    }

    // Stops where the listener is (not where the decoder has got to).
    void StopWhereItIs() {
        if (!active) return;
        // Must be read before UnqueueAll, which empties the queue it is worked out from.
        const int64_t sample = PlayedSample();
        UnqueueAll();
        // The decoder runs ahead of what is heard and may already have reached the end. Seeking
        // back makes the next play go on from the stopping point.
        if (Mpg123().mpg123_seek(decoder, static_cast<off_t>(sample), SEEK_SET) >= 0) atEnd = false;
    }

    void Start() {
        // Playing a stream that has run out starts it again from the beginning.
        if (atEnd) {
            Mpg123().mpg123_seek(decoder, 0, SEEK_SET);
            atEnd = false;
        }
        int32_t queued = 0;
        while (queued < kBufferCount && !atEnd) {
            // A short file may fill only one or two buffers, and only those are queued.
            if (Fill(buffers[queued]) == 0) break;
            ++queued;
        }
        if (queued == 0) return;
        OpenAl().alSourceQueueBuffers(source, queued, buffers);
        queue.assign(buffers, buffers + queued);
        OpenAl().alSourcePlay(source);
        active = true;
    }

    void Apply(Command command) {
        switch (command) {
            case Command::Play:
            case Command::PlayLooping:
                looping = command == Command::PlayLooping;
                // Fill rewinds by itself when looping, so clearing this lets Refill carry on even
                // if the decoder had already finished.
                if (looping) atEnd = false;
                // If the stream is already playing, only the looping flag changes and the sound is
                // not restarted.
                if (active && paused) {
                    OpenAl().alSourcePlay(source);
                    paused = false;
                } else if (!active) {
                    Start();
                }
                break;
            case Command::Pause:
                if (active && !paused) {
                    OpenAl().alSourcePause(source);
                    paused = true;
                }
                break;
            case Command::Resume:
                if (active && paused) {
                    OpenAl().alSourcePlay(source);
                    paused = false;
                } else if (!active) {
                    // A pause can arrive just as the stream plays out. The mode is then Paused
                    // with nothing queued, and resuming has to start the stream again.
                    Start();
                }
                break;
            case Command::Stop:
                StopWhereItIs();
                break;
            case Command::SeekToStart:
                // Buffers decoded from the old position must go, or they would be heard before the
                // start of the file.
                UnqueueAll();
                Mpg123().mpg123_seek(decoder, 0, SEEK_SET);
                atEnd = false;
                break;
        }
    }

    // Refills the buffers played; false once the stream has played out.
    bool Refill() {
        ALint processed = 0;
        OpenAl().alGetSourcei(source, AL_BUFFERS_PROCESSED, &processed);
        for (ALint i = 0; i < processed; ++i) {
            ALuint buffer = 0;
            OpenAl().alSourceUnqueueBuffers(source, 1, &buffer);
            if (!queue.empty()) queue.erase(queue.begin());
            // Once the decoder is at its end, played buffers are not queued again, so the queue
            // drains to nothing.
            if (!atEnd && Fill(buffer) > 0) {
                OpenAl().alSourceQueueBuffers(source, 1, &buffer);
                queue.push_back(buffer);
            }
        }
        ALint state = AL_INITIAL;
        OpenAl().alGetSourcei(source, AL_SOURCE_STATE, &state);
        // A stopped source means one of two things: with an empty queue the stream is over,
        // otherwise the refill came too late and playback needs a new start.
        if (state == AL_STOPPED) {
            ALint queued = 0;
            OpenAl().alGetSourcei(source, AL_BUFFERS_QUEUED, &queued);
            if (queued == 0) {
                active = false;
                OpenAl().alGetError();
                return false;
            }
            OpenAl().alSourcePlay(source);  // it ran dry before this pass refilled it
        }
        OpenAl().alGetError();
        return true;
    }

    void Run() {
        std::vector<Command> commands;
        for (;;) {
            const auto passStart = std::chrono::steady_clock::now();
            uint64_t taken = 0;
            {
                std::lock_guard guard(lock);
                if (quit) break;
                // The lock is held only for the swap, so callers are not kept waiting while
                // commands are applied and audio is decoded.
                commands.swap(pending);
                // Read together with the swap, so it counts exactly the commands taken. If 5 were
                // posted and a sixth arrives during Apply, applied becomes 5 and
                // CommandsCarriedOut stays false.
                taken = posted;
            }
            for (Command command : commands) Apply(command);
            commands.clear();
            {
                std::lock_guard guard(lock);
                applied = taken;
            }
            if (active && !paused && !Refill()) {
                std::lock_guard guard(lock);
                // A command given meanwhile sets the mode itself.
                if (pending.empty()) mode = Mp3Mode::Stopped;
            }
            const auto spent = std::chrono::steady_clock::now() - passStart;
            // The time already spent is taken off: after a pass of 4 ms the worker sleeps 6 ms.
            if (spent < kServicePeriod) std::this_thread::sleep_for(kServicePeriod - spent);
        }
        UnqueueAll();
    }

    void Post(Command command, Mp3Mode newMode) {
        std::lock_guard guard(lock);
        pending.push_back(command);
        ++posted;
        // Set at once, so Mode gives the new state before the worker has acted on it.
        mode = newMode;
    }
};

namespace {

bool Refuse(std::string* error, const char* text) {
    *error = text;
    return false;
}

// Sets up the decoder for 16-bit output at the file's own rate and reads its
// first samples.
bool OpenDecoder(Mp3Stream::State& state, const std::string& path, std::string* error) {
    constexpr const char* kUndecodable = "The file cannot be played: it is not MPEG audio or it is damaged.";
    std::string why;
    if (Mpg123Library_Get(&why) == nullptr) {
        *error = "The MPEG audio decoder could not be started (" + why + ").";
        return false;
    }
    int status = MPG123_OK;
    state.decoder = Mpg123().mpg123_new(nullptr, &status);
    if (state.decoder == nullptr) return Refuse(error, "The MPEG audio decoder could not be started.");
    Mpg123().mpg123_param(state.decoder, MPG123_ADD_FLAGS, MPG123_QUIET, 0.0);
    // Clears the accepted formats, then allows only 16-bit output at each rate the decoder knows.
    // It therefore keeps the file's own rate and does not choose another encoding.
    Mpg123().mpg123_format_none(state.decoder);
    const long* rates = nullptr;
    size_t rateCount = 0;
    Mpg123().mpg123_rates(&rates, &rateCount);
    for (size_t i = 0; i < rateCount; ++i) {
        Mpg123().mpg123_format(state.decoder, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
    }
    if (Mpg123().mpg123_open(state.decoder, path.c_str()) != MPG123_OK) return Refuse(error, kUndecodable);
    int encoding = 0;
    if (Mpg123().mpg123_getformat(state.decoder, &state.rate, &state.channels, &encoding) != MPG123_OK ||
        encoding != MPG123_ENC_SIGNED_16 || state.channels < 1 || state.channels > 2 || state.rate <= 0) {
        return Refuse(error, kUndecodable);
    }
    size_t got = 0;
    // A trial read: a file that opens but yields no samples is refused here and not later in the
    // worker.
    const int first = Mpg123().mpg123_read(state.decoder, state.decoded.data(), state.decoded.size(), &got);
    if ((first != MPG123_OK && first != MPG123_DONE && first != MPG123_NEW_FORMAT) || got == 0) {
        return Refuse(error, kUndecodable);
    }
    // The scan goes through the whole file so that the length is exact, and the seek undoes the
    // trial read.
    if (Mpg123().mpg123_scan(state.decoder) != MPG123_OK || Mpg123().mpg123_seek(state.decoder, 0, SEEK_SET) < 0) {
        return Refuse(error, kUndecodable);
    }
    const off_t samples = Mpg123().mpg123_length(state.decoder);
    // An unknown length comes back negative and is stored as 0, which also turns off the wrap in
    // PlayedSample.
    state.lengthSamples = samples > 0 ? static_cast<int64_t>(samples) : 0;
    // Multiplied before dividing to keep the fraction of a second: 66150 samples at 44100 Hz give
    // 1500 ms, not 1000.
    state.lengthMs = state.lengthSamples * 1000 / state.rate;
    return true;
}

bool OpenOutput(Mp3Stream::State& state, std::string* error) {
    if (OpenAlLibrary_Get() == nullptr || OpenAl().alcGetCurrentContext() == nullptr) {
        return Refuse(error, "No audio output device is open.");
    }
    // Drops an older error, so the checks below speak only for the calls made here.
    OpenAl().alGetError();
    OpenAl().alGenSources(1, &state.source);
    if (OpenAl().alGetError() != AL_NO_ERROR) {
        state.source = 0;
        return Refuse(error, "No audio output channel is free.");
    }
    OpenAl().alGenBuffers(kBufferCount, state.buffers);
    if (OpenAl().alGetError() != AL_NO_ERROR) return Refuse(error, "No audio output channel is free.");
    // Set only once the buffers exist. If making them fails, the destructor still deletes the
    // source.
    state.haveBuffers = true;
    // Position zero relative to the listener keeps the music centred and at the same loudness
    // wherever the listener moves.
    OpenAl().alSourcei(state.source, AL_SOURCE_RELATIVE, AL_TRUE);
    OpenAl().alSource3f(state.source, AL_POSITION, 0.0f, 0.0f, 0.0f);
    OpenAl().alGetError();
    return true;
}

}  // namespace

std::unique_ptr<Mp3Stream> Mp3Stream::Open(const std::string& path, std::string* error) {
    // Opened only to tell a missing file from an undecodable one, as the decoder's failure gives a
    // different message.
    FILE* probe = std::fopen(path.c_str(), "rb");
    if (probe == nullptr) {
        *error = "The specified file was not found.";
        return nullptr;
    }
    std::fclose(probe);
    auto state = std::make_unique<State>();
    if (!OpenDecoder(*state, path, error) || !OpenOutput(*state, error)) return nullptr;
    try {
        // Started once everything the worker reads is in place. The pointer stays valid because
        // moving the unique_ptr does not move the State.
        state->worker = std::thread(&State::Run, state.get());
    } catch (const std::system_error&) {
        *error = "The media device could not start its worker.";
        return nullptr;
    }
    return std::unique_ptr<Mp3Stream>(new Mp3Stream(std::move(state)));
}

Mp3Stream::Mp3Stream(std::unique_ptr<State> state) : m_state(std::move(state)) {}

// Defined here, where State is complete. Destroying it stops and joins the worker.
Mp3Stream::~Mp3Stream() = default;

void Mp3Stream::Play(bool loop) { m_state->Post(loop ? Command::PlayLooping : Command::Play, Mp3Mode::Playing); }

void Mp3Stream::Pause() {
    // Test and change share one lock, so the worker cannot set Stopped in between. Calling Post
    // here would deadlock, as it takes the same non-recursive mutex.
    std::lock_guard guard(m_state->lock);
    if (m_state->mode != Mp3Mode::Playing) return;
    m_state->pending.push_back(Command::Pause);
    ++m_state->posted;
    m_state->mode = Mp3Mode::Paused;
}

void Mp3Stream::Resume() {
    std::lock_guard guard(m_state->lock);
    // Resuming has no effect unless the stream is paused, so a stopped stream stays stopped.
    if (m_state->mode != Mp3Mode::Paused) return;
    m_state->pending.push_back(Command::Resume);
    ++m_state->posted;
    m_state->mode = Mp3Mode::Playing;
}

void Mp3Stream::Stop() { m_state->Post(Command::Stop, Mp3Mode::Stopped); }

void Mp3Stream::SeekToStart() { m_state->Post(Command::SeekToStart, Mp3Mode::Stopped); }

void Mp3Stream::SetVolume(int32_t perMille) {
    // Set directly on the source, without a command for the worker: 250 becomes a gain of 0.25.
    OpenAl().alSourcef(m_state->source, AL_GAIN, static_cast<float>(perMille) / 1000.0f);
    OpenAl().alGetError();
}

Mp3Mode Mp3Stream::Mode() const {
    std::lock_guard guard(m_state->lock);
    return m_state->mode;
}

bool Mp3Stream::CommandsCarriedOut() const {
    std::lock_guard guard(m_state->lock);
    return m_state->applied == m_state->posted;
}

// Needs no lock, as the length is fixed before the worker starts.
int64_t Mp3Stream::LengthMs() const { return m_state->lengthMs; }
