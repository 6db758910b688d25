/*
 * Measures where frame time goes by keeping a tree of timed sections and writing the totals to a
 * text report or a buffer of live samples. Start chooses the output, BeginFrame raises
 * g_ProfilingNow if profiling is enabled and not suspended, Push and Pop record sections in
 * between, and Stop closes the frame's totals. Tree nodes live in m_records and refer to each
 * other by index, with the root at 0, while m_stack holds the sections now open. The time Push
 * spends on its own bookkeeping gathers in m_overhead and is subtracted from section, step and
 * frame times.
 */
#include "code/Profiler.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <map>

#include "code/BuiltinFunctions.h"
#include "code/Code.h"
#include "core/Console.h"
#include "core/FileReplacement.h"
#include "core/GameFiles.h"
#include "core/Timer.h"

// All zero at startup, so g_ProfilingNow, which refers to a member of this object, reads false
// until a BeginFrame raises it.
CallWatchers g_CallWatchers{};
Profiler g_Profiler;

namespace {

// Indexed by marker id, so the order must match ProfilerMarker: entry 21, "DoAStep", belongs to
// kMarkerDoAStep. A new marker needs its name at the same position.
constexpr const char* kMarkerNames[kProfilerMarkerCount] = {
    "HandleCollision",  "Collision_Instance",     "Compute_BoundingBox",  "PreciseCollision",
    "HandleStep",       "HandleInstanceMovement", "PhysicsWorldUpdate",   "UpdateActiveLists",
    "HandleAlarm",      "HandleMouse",            "HandleOther",          "ParticleSystem_UpdateAll",
    "DrawRoom",         "DrawTheRoom",            "GraphicsFlush",        "SpriteDraw",
    "SpriteDrawSimple", "SoundTick",              "ProcessMessages",      "Mainloop_Process",
    "RoomSpeedSync",    "DoAStep",                "RoundTrip",            "ProfileCode",
    "TickDebugger",     "Start_Frame",            "End_Frame",
};

constexpr size_t kStackGrowth = 10;
constexpr size_t kFirstRecordCapacity = 128;
constexpr size_t kSavePathRoom = 1024;
constexpr size_t kReportLineRoom = 1023;  // 1,022 characters and the terminator

// Packs both numbers into one word that can be compared and sorted. Kind 6 with id 21 gives
// 0x60000015; id bits above the low 28 are cut off so they cannot spill into the kind.
uint32_t KeyOf(int32_t kind, int32_t id) {
    return (static_cast<uint32_t>(kind) << 28) | (static_cast<uint32_t>(id) & 0x0FFFFFFFu);
}

bool HasFolderPart(const char* path) { return std::strchr(path, '/') != nullptr || std::strchr(path, '\\') != nullptr; }

// One report line: formatted into at most 1,022 characters, then a line feed.
void WriteLine(std::FILE* file, const char* format, ...) __attribute__((format(printf, 2, 3)));
void WriteLine(std::FILE* file, const char* format, ...) {
    char line[kReportLineRoom];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    std::fputs(line, file);
    std::fputc('\n', file);
}

// Milliseconds per frame; a profile without frames reports 0 rather than dividing by it.
double PerFrameMs(uint64_t total, int32_t frames) {
    // Totals are in microseconds: 50000 over 2 frames gives 25.0.
    return frames > 0 ? static_cast<double>(total) / frames / 1000.0 : 0.0;
}

}  // namespace

const char* Profiler_MarkerName(int32_t id) {
    return id >= 0 && id < kProfilerMarkerCount ? kMarkerNames[id] : nullptr;
}

// Whatever clock is set must count microseconds, because the report and the dump interval convert
// from that unit.
uint64_t Profiler::Now() const {
    if (m_clock != nullptr) [[unlikely]] return static_cast<uint64_t>(m_clock());
    return static_cast<uint64_t>(Timer_GetMicroseconds());
}

void Profiler::SetClock(Clock clock) { m_clock = clock; }

// Index 0 is the root and has no section of its own. Push and Pop rely on it being there, so
// clearing the records and adding the root belong together.
void Profiler::AppendRoot() {
    m_records.clear();
    m_records.push_back(ProfilerRecord{});
    m_current = 0;
}

// A null path selects live mode, which stays disabled until SetEnabled(true). Any other path
// selects dump mode, which is enabled at once, so the next BeginFrame starts measuring.
void Profiler::Start(const char* path, int32_t interval) {
    m_created = true;
    m_enabled = m_suspended = m_inFrame = false;
    m_liveMode = path == nullptr;
    m_dumpMode = path != nullptr;
    m_dumpPath.clear();
    m_lastDumpTime = 0;
    m_frameCount = 0;
    m_frameStart = m_totalFrameTime = m_totalFrameToFrame = 0;
    m_stepStart = m_totalStepTime = m_stepTime = 0;
    m_overhead = m_publishedOverhead = 0;
    m_dumpInterval = interval;
    m_stack.clear();
    m_stack.reserve(kStackGrowth);
    m_records.reserve(kFirstRecordCapacity);
    g_ProfilingNow = false;
    AppendRoot();
    m_liveSamples.clear();
    if (m_liveMode) m_liveSamples.reserve(kProfilerLiveSampleStart);
    if (m_dumpMode) {
        m_enabled = true;
        // A path with a slash or backslash is used as given; a bare file name goes through
        // ResolveSavePath. If that fails, m_dumpPath stays empty and Finish writes no report.
        if (HasFolderPart(path)) {
            m_dumpPath = path;
        } else {
            char resolved[kSavePathRoom];
            if (ResolveSavePath(resolved, sizeof resolved, path)) m_dumpPath = resolved;
        }
    }
}

void Profiler::BeginFrame() {
    if (!m_enabled || m_suspended) {
        g_ProfilingNow = false;
        // Zero marks a break in profiling, so the idle gap is not added to the frame-to-frame
        // total when frames resume.
        m_frameStart = 0;
        return;
    }
    g_ProfilingNow = true;
    m_inFrame = true;
    // Handed over before the reset below, so readers see the finished frame's overhead while the
    // new one counts from zero.
    m_publishedOverhead = m_overhead;
    m_overhead = 0;
    // Sections still open from the previous frame are dropped without adding time; their start
    // values were relative to the old overhead count.
    m_stack.clear();
    m_current = 0;
    const uint64_t now = Now();
    if (m_frameStart != 0) m_totalFrameToFrame += now - m_frameStart;
    m_frameStart = now;
}

// Looks for the key only among the children of m_current, so the same section called from two
// parents gets two records. A new record joins the end of the sibling list, which keeps the order
// of first call. Links are indexes because push_back may move the records.
int32_t Profiler::FindOrAddChild(uint32_t key) {
    int32_t last = -1;
    for (int32_t child = m_records[static_cast<size_t>(m_current)].firstChild; child != -1;
         child = m_records[static_cast<size_t>(child)].nextSibling) {
        if (m_records[static_cast<size_t>(child)].key == key) return child;
        last = child;
    }
    const auto index = static_cast<int32_t>(m_records.size());
    ProfilerRecord record;
    record.key = key;
    m_records.push_back(record);
    if (last == -1) {
        m_records[static_cast<size_t>(m_current)].firstChild = index;
    } else {
        m_records[static_cast<size_t>(last)].nextSibling = index;
    }
    return index;
}

void Profiler::Push(int32_t kind, int32_t id) {
    const uint64_t t0 = Now();
    m_current = FindOrAddChild(KeyOf(kind, id));
    m_stack.push_back(Entry{kind, id, m_current, 0});
    const uint64_t t1 = Now();
    m_overhead += t1 - t0;
    // Start is kept on a clock with overhead taken out. With t0 = 100, t1 = 103 and no earlier
    // overhead, start is 103 - 3 = 100. If a nested Push then costs 2 and this section closes at
    // 150, Pop computes 150 - 5 - 100 = 45, which is the 47 since t1 less the nested 2.
    m_stack.back().start = t1 - m_overhead;
}

void Profiler::Pop() {
    // Read before any other work, so closing a section does not lengthen its own time.
    const uint64_t now = Now();
    if (m_stack.empty()) return;
    const Entry entry = m_stack.back();
    m_stack.pop_back();
    // This includes the time of nested sections, so a parent's total covers its children's.
    const uint64_t elapsed = now - m_overhead - entry.start;
    ProfilerRecord& record = m_records[static_cast<size_t>(entry.record)];
    record.calls += 1;
    record.time += elapsed;
    record.frameTime += static_cast<uint32_t>(elapsed);
    // The enclosing section becomes the parent for the next Push, or the root when none is open.
    m_current = m_stack.empty() ? 0 : m_stack.back().record;
}

// A negative depth counts as 0 and closes everything; a depth at or above the current one closes
// nothing.
void Profiler::PopTo(int32_t depth) {
    while (static_cast<int32_t>(m_stack.size()) > std::max(depth, 0)) Pop();
}

void Profiler::BeginStep() {
    // Overhead is subtracted here and again in EndStep, so only overhead added during the step is
    // removed from it.
    m_stepStart = Now() - m_overhead;
    m_stepTime = 0;
    Push(kProfileMarker, kMarkerDoAStep);
}

void Profiler::EndStep() {
    Pop();
    m_stepTime = Now() - m_overhead - m_stepStart;
    m_totalStepTime += m_stepTime;
}

void Profiler::AppendLiveSample(uint64_t frameTime) {
    const size_t count = m_records.size();
    // Three header words, then three per record: 4 records take 3 + 12 = 15 words. A tree holding
    // only the root sends just the header.
    const size_t words = 3 + (count > 1 ? count * 3 : 0);
    // Samples wait for the debugger; past the limit a frame's sample is dropped
    // rather than letting memory grow without end.
    if (m_liveSamples.size() + words > m_liveLimit) return;
    if (m_liveSamples.size() + words > m_liveSamples.capacity()) {
        // Capacity doubles, so a steady flow of samples does not reallocate on every frame.
        size_t capacity = std::max(m_liveSamples.capacity(), kProfilerLiveSampleStart);
        while (capacity < m_liveSamples.size() + words) capacity *= 2;
        m_liveSamples.reserve(capacity);
    }
    m_liveSamples.push_back(static_cast<uint32_t>(frameTime));
    m_liveSamples.push_back(static_cast<uint32_t>(m_stepTime));
    m_liveSamples.push_back(static_cast<uint32_t>(count));
    if (count <= 1) return;
    for (ProfilerRecord& record : m_records) {
        // Kind and id are joined in decimal: kind 6, id 21 becomes 600021.
        m_liveSamples.push_back(static_cast<uint32_t>(record.Kind() * 100000 + record.Id()));
        m_liveSamples.push_back(record.frameTime);
        record.frameTime = 0;
        // First child goes in the low half and next sibling in the high half, 16 bits each. A
        // missing link (-1) becomes 0xFFFF, so child 1 with no sibling gives 0xFFFF0001.
        m_liveSamples.push_back((static_cast<uint32_t>(record.firstChild) & 0xFFFFu) |
                                (static_cast<uint32_t>(record.nextSibling) << 16));
    }
}

void Profiler::Stop() {
    m_inFrame = false;
    if (!g_ProfilingNow) return;
    const uint64_t now = Now();
    const uint64_t frameTime = now - m_overhead - m_frameStart;
    m_frameCount += 1;
    m_totalFrameTime += frameTime;
    if (m_liveMode) AppendLiveSample(frameTime);
    if (m_dumpMode && m_dumpInterval > 0) {
        // Zero means no interval has begun, so the first profiled frame only starts the count.
        if (m_lastDumpTime == 0) m_lastDumpTime = now;
        // The interval is in seconds: 5 means more than 5,000,000 microseconds. Totals are not
        // reset after a dump, so each report covers everything since Start or the last Reset.
        if (now - m_lastDumpTime > static_cast<uint64_t>(m_dumpInterval) * 1000000u) {
            WriteReport();
            m_lastDumpTime = now;
        }
    }
}

// Suspending takes effect at once, but lifting it waits for the next BeginFrame, so measuring
// never resumes halfway through a frame. SetEnabled works the same way.
void Profiler::Suspend(bool flag) {
    m_suspended = flag;
    if (flag) g_ProfilingNow = false;
}

void Profiler::SetEnabled(bool flag) {
    m_enabled = flag;
    if (!flag) g_ProfilingNow = false;
}

// Drops the tree and the totals but keeps the mode, the dump path and any live samples not yet
// fetched.
void Profiler::Reset() {
    m_frameCount = 0;
    m_totalFrameTime = m_totalStepTime = m_totalFrameToFrame = 0;
    m_stack.clear();
    AppendRoot();
}

// Copies the names once and keeps them until Free. The presence flags tell a missing name from an
// empty one.
void Profiler::MakeCodeNames() {
    if (m_haveCodeNames) return;
    m_haveCodeNames = true;
    const int32_t count = Code_TableCount();
    m_codeNames.assign(static_cast<size_t>(std::max(count, 0)), std::string());
    m_codeNamePresent.assign(m_codeNames.size(), false);
    for (int32_t i = 0; i < count; ++i) {
        const CCode* code = Code_GetByIndex(i);
        if (code == nullptr || code->name == nullptr) continue;
        m_codeNames[static_cast<size_t>(i)] = code->name;
        m_codeNamePresent[static_cast<size_t>(i)] = true;
    }
}

// Unpacks what KeyOf packed. Markers appear in brackets, as in "[DoAStep]", and an id without a
// known name falls through to "<?>".
std::string Profiler::SectionName(uint32_t key) {
    const auto kind = static_cast<int32_t>(key >> 28);
    const auto id = static_cast<int32_t>(key & 0x0FFFFFFFu);
    if (kind == kProfileMarker && Profiler_MarkerName(id) != nullptr) {
        return std::string("[") + Profiler_MarkerName(id) + "]";
    }
    if (kind == kProfileCode) {
        MakeCodeNames();
        if (id < static_cast<int32_t>(m_codeNames.size()) && m_codeNamePresent[static_cast<size_t>(id)]) {
            return m_codeNames[static_cast<size_t>(id)];
        }
    }
    if (kind == kProfileBuiltin && id < Code_Function_Count()) {
        if (const CBuiltinFunction* row = Code_Function_Row(id)) return row->name;
    }
    return "<?>";
}

void Profiler::WriteReport() {
    // The dump replaces the last one whole, or leaves it as it was.
    FileReplacement replacement(m_dumpPath.c_str());
    std::FILE* file = FileReplacement_OpenStream(replacement);
    g_NormalConsole->Output("Dumping profile data to %s\n", m_dumpPath.c_str());
    if (file == nullptr) {
        g_NormalConsole->Output("...FAILED to open file\n");
        if (replacement.Failed()) g_NormalConsole->Output("ERROR!!! :: Failed to write file: %s\n", replacement.Failure().c_str());
        return;
    }
    MakeCodeNames();
    struct Merged {
        uint32_t key;
        uint64_t calls;
        uint64_t time;
    };
    std::vector<Merged> merged;
    std::map<uint32_t, size_t> slots;
    // Starts at 1 to skip the root. Records with the same key under different parents become one
    // line: 2 calls in one place and 3 in another are reported as 5.
    for (size_t i = 1; i < m_records.size(); ++i) {
        const ProfilerRecord& record = m_records[i];
        auto [slot, added] = slots.emplace(record.key, merged.size());
        if (added) merged.push_back(Merged{record.key, 0, 0});
        merged[slot->second].calls += record.calls;
        merged[slot->second].time += record.time;
    }
    // Longest total first; the stable sort keeps equal times in order of first appearance.
    std::stable_sort(merged.begin(), merged.end(), [](const Merged& a, const Merged& b) { return a.time > b.time; });

    WriteLine(file, "%s (%s)\n", m_gameFilePath.c_str(), kProfilerPlatformName);
    WriteLine(file, "%-30s %d", "Frame Count:", m_frameCount);
    WriteLine(file, "%-30s %d", "Frame total ms:", static_cast<int32_t>(m_totalFrameTime / 1000));
    WriteLine(file, "%-30s %.2f", "Average frame time(ms):", PerFrameMs(m_totalFrameTime, m_frameCount));
    WriteLine(file, "%-30s %.2f", "Average step time(ms):", PerFrameMs(m_totalStepTime, m_frameCount));
    WriteLine(file, "%s", "");
    WriteLine(file, "%-50s %-12s %-12s %s", "CALL", "MS/FRAME", "MS/CALL", "CALLS/FRAME");
    const float frames = static_cast<float>(m_frameCount);
    for (const Merged& entry : merged) {
        const float time = static_cast<float>(entry.time);
        const float calls = static_cast<float>(entry.calls);
        const float perFrame = frames > 0 ? time / frames / 1000.0f : 0.0f;
        const float perCall = calls > 0 ? time / calls / 1000.0f : 0.0f;
        const float callsPerFrame = frames > 0 ? calls / frames : 0.0f;
        WriteLine(file, "%-50s %-12.3f %-12.3f %.3f", SectionName(entry.key).c_str(), static_cast<double>(perFrame),
                  static_cast<double>(perCall), static_cast<double>(callsPerFrame));
    }
    // Buffered output may fail only when it is flushed at close, so the old report is replaced
    // only after fclose succeeds.
    if (std::fclose(file) == 0) replacement.Commit();
    if (replacement.Failed()) g_NormalConsole->Output("ERROR!!! :: Failed to write file: %s\n", replacement.Failure().c_str());
}

void Profiler::Finish() {
    if (m_created && m_dumpMode && !m_dumpPath.empty()) WriteReport();
}

// The game file path is cleared even if Start never ran, since SetGameFilePath can set it
// independently. Forgetting the code names makes a later run read the code table again.
void Profiler::Free() {
    m_gameFilePath = std::string();
    if (!m_created) return;
    m_created = m_enabled = false;
    g_ProfilingNow = false;
    m_stack = {};
    m_records = {};
    m_liveSamples = {};
    m_codeNames = {};
    m_codeNamePresent = {};
    m_haveCodeNames = false;
    m_dumpPath.clear();
    m_dumpPath.shrink_to_fit();
}
