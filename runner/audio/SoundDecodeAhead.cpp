#include "audio/SoundDecodeAhead.h"

#include "audio/AudioSound.h"
#include "audio/OggDecode.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include <pthread.h>
#include <sys/resource.h>

namespace {

constexpr int kDecodeNiceness = 10;  // below the thread that starts the worker
constexpr int kLowestPriority = 19;
constexpr const char* kWorkerName = "sound decode";

enum class DecodeState : uint8_t { Waiting, Decoding, Done, Taken };

struct DecodeJob {
    const AudioSound* sound = nullptr;
    std::unique_ptr<OggWholeStream> stream;
    DecodeState state = DecodeState::Waiting;
    OggDecodeOutcome outcome;
};

// The jobs are added and dropped by the main thread only; their states and
// outcomes change under the lock, by either thread.
struct DecodeAhead {
    std::mutex lock;
    std::condition_variable finished;
    std::condition_variable released;
    bool held = false;
    std::vector<std::unique_ptr<DecodeJob>> jobs;
    size_t next = 0;  // jobs before this one are no longer waiting for the worker
    bool workerRunning = false;
    std::atomic<bool> cancel{false};
    std::thread worker;
};

DecodeAhead g_Ahead;

// The next job the worker may claim (marked as its own), or null.
DecodeJob* ClaimNext() {
    while (g_Ahead.next < g_Ahead.jobs.size()) {
        DecodeJob& job = *g_Ahead.jobs[g_Ahead.next++];
        if (job.state == DecodeState::Waiting) {
            job.state = DecodeState::Decoding;
            return &job;
        }
    }
    return nullptr;
}

void Finish(DecodeJob& job, const OggDecodeOutcome& outcome) {
    job.outcome = outcome;
    job.state = DecodeState::Done;
    job.stream.reset();
    g_Ahead.finished.notify_all();
}

// The decoding ahead runs beside the first frames, which want every core (the
// drawing thread and llvmpipe's rasterisers, one per core): at a lower
// priority it takes the cores they leave. A sound asked for before the worker
// reaches it is decoded by the thread that asks, as ever. The name tells the
// thread apart in the system's tools.
void YieldToTheFrame() {
    pthread_setname_np(pthread_self(), kWorkerName);
    errno = 0;
    const int inherited = getpriority(PRIO_PROCESS, 0);
    if (errno == 0) setpriority(PRIO_PROCESS, 0, std::min(inherited + kDecodeNiceness, kLowestPriority));
}

void DecodeInOrder() {
    std::unique_lock<std::mutex> guard(g_Ahead.lock);
    YieldToTheFrame();
    for (;;) {
        g_Ahead.released.wait(guard, [] { return !g_Ahead.held || g_Ahead.cancel.load(); });
        if (g_Ahead.cancel.load(std::memory_order_relaxed)) break;
        DecodeJob* job = ClaimNext();
        if (job == nullptr) break;
        guard.unlock();
        const OggDecodeOutcome outcome = OggDecode_Whole(*job->stream, &g_Ahead.cancel);
        guard.lock();
        Finish(*job, outcome);
    }
    g_Ahead.workerRunning = false;
}

// The job of `sound` not taken yet, or null.
DecodeJob* JobOf(const AudioSound& sound) {
    for (const auto& job : g_Ahead.jobs) {
        if (job->sound == &sound && job->state != DecodeState::Taken) return job.get();
    }
    return nullptr;
}

// The sound gets its buffer, and the console what went wrong on the way.
void Give(const AudioSound& sound, const OggDecodeOutcome& outcome) {
    sound.alBuffer = outcome.buffer;
    sound.decodePending = false;
    OggDecode_Report(outcome, sound.fileName.c_str());
}

bool AllTaken() {
    for (const auto& job : g_Ahead.jobs) {
        if (job->state != DecodeState::Taken) return false;
    }
    return true;
}

void JoinWorker() {
    if (g_Ahead.worker.joinable()) g_Ahead.worker.join();
}

// Drops every job and the list's own block.
void DropJobs() {
    std::vector<std::unique_ptr<DecodeJob>>().swap(g_Ahead.jobs);
    g_Ahead.next = 0;
}

}  // namespace

void SoundDecodeAhead_Add(AudioSound& sound, std::unique_ptr<OggWholeStream> stream) {
    auto job = std::make_unique<DecodeJob>();
    job->sound = &sound;
    job->stream = std::move(stream);
    sound.decodePending = true;
    std::lock_guard<std::mutex> guard(g_Ahead.lock);
    g_Ahead.jobs.push_back(std::move(job));
}

void SoundDecodeAhead_Start() {
    {
        std::lock_guard<std::mutex> guard(g_Ahead.lock);
        if (g_Ahead.workerRunning || g_Ahead.next >= g_Ahead.jobs.size()) return;
    }
    JoinWorker();  // one that ended before these jobs came
    g_Ahead.cancel.store(false);
    g_Ahead.workerRunning = true;
    g_Ahead.worker = std::thread(&DecodeInOrder);
}

void SoundDecodeAhead_Take(const AudioSound& sound) {
    if (!sound.decodePending) return;
    std::unique_lock<std::mutex> guard(g_Ahead.lock);
    DecodeJob* job = JobOf(sound);
    if (job == nullptr) {
        sound.decodePending = false;
        return;
    }
    if (job->state == DecodeState::Waiting) {
        // Not reached by the worker yet: decoded here, at once.
        job->state = DecodeState::Decoding;
        guard.unlock();
        const OggDecodeOutcome outcome = OggDecode_Whole(*job->stream);
        guard.lock();
        Finish(*job, outcome);
    } else {
        g_Ahead.finished.wait(guard, [job] { return job->state == DecodeState::Done; });
    }
    job->state = DecodeState::Taken;
    const OggDecodeOutcome outcome = job->outcome;
    guard.unlock();
    Give(sound, outcome);
}

void SoundDecodeAhead_TakeFinished() {
    if (g_Ahead.jobs.empty()) return;
    std::vector<DecodeJob*> done;
    bool workerEnded = false;
    {
        std::lock_guard<std::mutex> guard(g_Ahead.lock);
        for (const auto& job : g_Ahead.jobs) {
            if (job->state != DecodeState::Done) continue;
            job->state = DecodeState::Taken;
            done.push_back(job.get());
        }
        workerEnded = !g_Ahead.workerRunning;
    }
    for (DecodeJob* job : done) Give(*job->sound, job->outcome);
    if (workerEnded && AllTaken()) {
        JoinWorker();
        DropJobs();
    }
}

void SoundDecodeAhead_Stop() {
    {
        std::lock_guard<std::mutex> guard(g_Ahead.lock);
        g_Ahead.cancel.store(true);
    }
    g_Ahead.released.notify_all();
    JoinWorker();
    for (const auto& job : g_Ahead.jobs) {
        if (job->state == DecodeState::Done) {
            Give(*job->sound, job->outcome);
        } else if (job->state != DecodeState::Taken) {
            job->sound->decodePending = false;  // never decoded: no buffer
        }
    }
    DropJobs();
    g_Ahead.workerRunning = false;
    g_Ahead.cancel.store(false);
}

void SoundDecodeAhead_HoldWorker(bool held) {
    {
        std::lock_guard<std::mutex> guard(g_Ahead.lock);
        g_Ahead.held = held;
    }
    g_Ahead.released.notify_all();
}
