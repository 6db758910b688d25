// The profiler: timed sections opened and closed around built-in calls, code
// runs and engine stages form a call tree per parent section; each node keeps
// its calls and total time. The results go to a text report ("-profiledump")
// and to a binary report for the remote debugger (ds/ProfilerDebuggerReport.h).
// Every caller tests g_ProfilingNow before opening or closing a section, so a
// profiled section costs one flag test while profiling is off.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

enum ProfilerKind : int32_t {
    kProfileBuiltin = 0,
    kProfileCode = 1,
    kProfileMarker = 6,
};

// Engine markers (kind 6), by id.
enum ProfilerMarker : int32_t {
    kMarkerHandleCollision = 0,
    kMarkerCollisionInstance,
    kMarkerComputeBoundingBox,
    kMarkerPreciseCollision,
    kMarkerHandleStep,
    kMarkerHandleInstanceMovement,
    kMarkerPhysicsWorldUpdate,
    kMarkerUpdateActiveLists,
    kMarkerHandleAlarm,
    kMarkerHandleMouse,
    kMarkerHandleOther,
    kMarkerParticleSystemUpdateAll,
    kMarkerDrawRoom,
    kMarkerDrawTheRoom,
    kMarkerGraphicsFlush,
    kMarkerSpriteDraw,
    kMarkerSpriteDrawSimple,
    kMarkerSoundTick,
    kMarkerProcessMessages,
    kMarkerMainloopProcess,
    kMarkerRoomSpeedSync,
    kMarkerDoAStep,
    kMarkerRoundTrip,
    kMarkerProfileCode,
    kMarkerTickDebugger,
    kMarkerStartFrame,
    kMarkerEndFrame,
    kProfilerMarkerCount
};

// The marker's name, or null outside the table.
const char* Profiler_MarkerName(int32_t id);

struct ProfilerRecord {
    uint32_t key = 0;  // kind in bits 28-31, id in bits 0-27
    uint64_t calls = 0;
    uint64_t time = 0;
    int32_t firstChild = -1;
    int32_t nextSibling = -1;
    uint32_t frameTime = 0;

    int32_t Kind() const { return static_cast<int32_t>(key >> 28); }
    int32_t Id() const { return static_cast<int32_t>(key & 0x0FFFFFFFu); }
};

// What watches script calls, side by side so that a call asks once: the
// profiler and the bytecode interpreter's trace; and beside them what a
// return must look at, so that a return asks once too: the profiler and the
// with-statements in progress (in every run of the bytecode interpreter: a
// return ends those its call began).
struct alignas(8) CallWatchers {
    bool profiling;
    bool trace;
    uint16_t unused;  // (zero: a return reads all eight bytes)
    int32_t withStatements;
};
extern CallWatchers g_CallWatchers;
// True while the current frame is being profiled.
inline bool& g_ProfilingNow = g_CallWatchers.profiling;
// Whether the profiler or the trace watches script calls (one test of both).
inline bool CallsWatched() {
    uint16_t both;
    std::memcpy(&both, &g_CallWatchers, sizeof both);
    return both != 0;
}
// Whether a return has more to do than take its frame down: the profiler
// watches, or some run has a with-statement in progress (the trace too, which
// a return need not look at; one test of all).
inline bool ReturnsWatched() {
    uint64_t all;
    std::memcpy(&all, &g_CallWatchers, sizeof all);
    return all != 0;
}

// Live samples stop growing at this many words until the debugger fetches them.
inline constexpr size_t kProfilerLiveSampleLimit = size_t{1} << 22;
inline constexpr size_t kProfilerLiveSampleStart = 32768;
inline constexpr char kProfilerPlatformName[] = "Linux";

class Profiler {
public:
    using Clock = int64_t (*)();

    void Start(const char* path, int32_t interval);
    void BeginFrame();
    void Stop();
    void BeginStep();
    void EndStep();
    void Push(int32_t kind, int32_t id);
    void Pop();
    // Closes sections until `depth` remain (an error may leave inner ones open).
    void PopTo(int32_t depth);
    void Suspend(bool flag);
    void SetEnabled(bool flag);
    void Reset();
    void WriteReport();
    void Finish();
    void Free();

    // The report's first line names the game file.
    void SetGameFilePath(std::string path) { m_gameFilePath = std::move(path); }
    // The timer (Timer_GetMicroseconds unless a test gives its own).
    void SetClock(Clock clock);
    void SetLiveSampleLimit(size_t words) { m_liveLimit = words; }

    bool Created() const { return m_created; }
    bool Enabled() const { return m_enabled; }
    bool InFrame() const { return m_inFrame; }
    bool LiveMode() const { return m_liveMode; }
    bool DumpMode() const { return m_dumpMode; }
    const std::string& DumpPath() const { return m_dumpPath; }
    int32_t FrameCount() const { return m_frameCount; }
    uint64_t TotalFrameTime() const { return m_totalFrameTime; }
    uint64_t TotalStepTime() const { return m_totalStepTime; }
    uint64_t TotalFrameToFrameTime() const { return m_totalFrameToFrame; }
    // The overhead of the last frame that ended (the frame loop leaves it out of its timing).
    uint64_t PublishedOverhead() const { return m_publishedOverhead; }
    const std::vector<ProfilerRecord>& Records() const { return m_records; }
    const std::vector<uint32_t>& LiveSamples() const { return m_liveSamples; }
    void ClearLiveSamples() { m_liveSamples.clear(); }
    int32_t OpenSections() const { return static_cast<int32_t>(m_stack.size()); }
    // The name of a record's section in the text report.
    std::string SectionName(uint32_t key);

private:
    struct Entry {
        int32_t kind;
        int32_t id;
        int32_t record;
        uint64_t start;
    };

    uint64_t Now() const;
    void AppendRoot();
    int32_t FindOrAddChild(uint32_t key);
    void AppendLiveSample(uint64_t frameTime);
    void MakeCodeNames();

    uint64_t m_overhead = 0;
    uint64_t m_publishedOverhead = 0;
    std::vector<Entry> m_stack;
    std::vector<ProfilerRecord> m_records;
    bool m_created = false;
    bool m_enabled = false;
    bool m_suspended = false;
    bool m_inFrame = false;
    bool m_liveMode = false;
    bool m_dumpMode = false;
    std::string m_dumpPath;
    std::string m_gameFilePath;
    uint64_t m_lastDumpTime = 0;
    bool m_haveCodeNames = false;
    std::vector<std::string> m_codeNames;
    std::vector<bool> m_codeNamePresent;
    int32_t m_dumpInterval = 0;
    int32_t m_frameCount = 0;
    uint64_t m_frameStart = 0;
    uint64_t m_totalFrameTime = 0;
    uint64_t m_totalFrameToFrame = 0;
    uint64_t m_stepStart = 0;
    uint64_t m_totalStepTime = 0;
    uint64_t m_stepTime = 0;
    int32_t m_current = 0;
    std::vector<uint32_t> m_liveSamples;
    size_t m_liveLimit = kProfilerLiveSampleLimit;
    Clock m_clock = nullptr;
};

extern Profiler g_Profiler;

// Opens a section for its scope; costs one flag test at each end while
// profiling is off.
class ProfiledSection {
public:
    ProfiledSection(int32_t kind, int32_t id) : m_depth(g_ProfilingNow ? g_Profiler.OpenSections() : -1) {
        if (m_depth >= 0) g_Profiler.Push(kind, id);
    }
    // A section opened before profiling was switched off is not closed after.
    ~ProfiledSection() {
        if (m_depth >= 0 && g_ProfilingNow) g_Profiler.PopTo(m_depth);
    }
    ProfiledSection(const ProfiledSection&) = delete;
    ProfiledSection& operator=(const ProfiledSection&) = delete;

private:
    int32_t m_depth;
};
