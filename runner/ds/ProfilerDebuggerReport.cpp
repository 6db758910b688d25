/*
 * Writes the profile as a fixed sequence: frame count, three times, record count, records, then a
 * live flag with its samples. A reader has to take the fields in this same order. The full report
 * ends by resetting the profile, while the short one, a lone zero, leaves it untouched.
 */
#include "ds/ProfilerDebuggerReport.h"

#include "code/Profiler.h"
#include "ds/Buffer.h"

namespace {

// Each number travels as a double, which holds every 32-bit integer exactly; the type decides the
// stored form.
void WriteNumber(IBuffer& buffer, int32_t type, double value) { buffer.Write(type, &value); }

double Milliseconds(uint64_t microseconds) { return static_cast<double>(static_cast<float>(microseconds / 1000.0)); }

}  // namespace

void Profiler_WriteDebuggerReport(Profiler& profiler, IBuffer& buffer) {
    if (profiler.InFrame() || profiler.FrameCount() <= 0) {
        WriteNumber(buffer, eType_S32, 0);
        return;
    }
    WriteNumber(buffer, eType_S32, profiler.FrameCount());
    WriteNumber(buffer, eType_F32, Milliseconds(profiler.TotalFrameTime()));
    WriteNumber(buffer, eType_F32, Milliseconds(profiler.TotalStepTime()));
    WriteNumber(buffer, eType_F32, Milliseconds(profiler.TotalFrameToFrameTime()));
    const auto& records = profiler.Records();
    WriteNumber(buffer, eType_S32, static_cast<double>(records.size()));
    // A lone record is counted but not written: the size goes out as 1 and the live flag follows
    // directly.
    if (records.size() > 1) {
        for (const ProfilerRecord& record : records) {
            // Kind and id share one number: kind 2 with id 37 gives 200037, which splits back
            // cleanly while ids stay within 0 to 99999.
            WriteNumber(buffer, eType_U32, record.Kind() * 100000 + record.Id());
            WriteNumber(buffer, eType_U32, static_cast<double>(static_cast<uint32_t>(record.calls)));
            WriteNumber(buffer, eType_U32, static_cast<double>(static_cast<uint32_t>(record.time)));
            WriteNumber(buffer, eType_S32, record.firstChild);
            WriteNumber(buffer, eType_S32, record.nextSibling);
        }
    }
    if (profiler.LiveMode()) {
        WriteNumber(buffer, eType_U32, 1);
        const auto& samples = profiler.LiveSamples();
        if (!samples.empty()) buffer.WriteBlock(samples.data(), 4, static_cast<int32_t>(samples.size()));
        // Cleared only after the write, since samples may refer to the profiler's own storage.
        profiler.ClearLiveSamples();
    } else {
        WriteNumber(buffer, eType_U32, 0);
    }
    profiler.Reset();
}
