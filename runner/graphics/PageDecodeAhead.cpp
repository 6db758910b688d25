/*
 * Decodes page images ahead of their use, with one worker thread per page that writes only into
 * its own job. A started job waits in a shared list until a caller takes it by the same address
 * and size, or until all the rest are dropped; both paths join the thread first. The list has no
 * lock, so the calls that touch it belong on one thread.
 */
#include "graphics/PageDecodeAhead.h"

#include <memory>
#include <vector>

#include "core/WorkerThread.h"

namespace {

struct PageJob {
    const uint8_t* data = nullptr;
    uint32_t size = 0;
    bool decoded = false;
    DecodedImage image;
    CWorkerThread thread;
};

// Held by pointer so that a job keeps its address while its worker runs, even when the list grows.
std::vector<std::unique_ptr<PageJob>> g_Jobs;

bool DecodePage(const uint8_t* data, uint32_t size, DecodedImage* out) {
    return RawPage_Is(data, size) ? RawPage_Decode(data, size, out) : Png_Decode(data, size, out);
}

void RunJob(CWorkerThread* thread) {
    auto* job = static_cast<PageJob*>(thread->GetContext());
    job->decoded = DecodePage(job->data, job->size, &job->image);
}

}  // namespace

void PageDecodeAhead_Start(const uint8_t* data, uint32_t size) {
    if (data == nullptr) return;
    auto job = std::make_unique<PageJob>();
    job->data = data;
    job->size = size;
    // Without a thread the page is simply decoded at its upload.
    if (!job->thread.Start(&RunJob, job.get())) return;
    g_Jobs.push_back(std::move(job));
}

bool PageDecodeAhead_Take(const uint8_t* data, uint32_t size, DecodedImage* out, bool* decoded) {
    for (auto it = g_Jobs.begin(); it != g_Jobs.end(); ++it) {
        PageJob& job = **it;
        if (job.data != data || job.size != size) continue;
        job.thread.Join();
        *decoded = job.decoded;
        *out = std::move(job.image);
        g_Jobs.erase(it);
        return true;
    }
    return false;
}

void PageDecodeAhead_Forget() {
    for (auto& job : g_Jobs) job->thread.Join();
    g_Jobs.clear();
    g_Jobs.shrink_to_fit();
}

uint32_t PageDecodeAhead_Pending() { return static_cast<uint32_t>(g_Jobs.size()); }
