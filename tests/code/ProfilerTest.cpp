// The profiler with a clock the tests move: the call tree of a scripted frame,
// the text report (a golden file), the dump interval, and profiling switched off.
#include "code/Profiler.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "code/BuiltinFunctions.h"
#include "support/CapturingConsole.h"
#include "support/FullDisk.h"
#include "support/TempFolder.h"

#ifndef TRV2_PROFILER_GOLDEN
#define TRV2_PROFILER_GOLDEN ""
#endif

namespace {

// Time in microseconds. FakeClock takes no arguments, so the current time has to live in a global
// that the tests move.
int64_t g_Now = 0;
int64_t FakeClock() { return g_Now; }

// Only fills the table with names and ids; the tests push section ids directly and never call it.
void Nothing(CTaggedValue&, CLiveInstance*, CLiveInstance*, int32_t, CTaggedValue*) {}

std::string ReadFile(const std::string& path) {
    // Binary mode keeps line ends as written, since reports are compared byte for byte. A file
    // that cannot be opened reads as an empty string.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

constexpr int32_t kScriptA = 90000;  // code units no test makes
constexpr int32_t kScriptB = 90001;
// Position of draw_sprite in the names SetUp registers. Ids follow registration order, so a name
// inserted before it would shift this.
constexpr int32_t kDrawBuiltin = 7;

// Drives a profiler of its own by hand: tests push and pop sections and move the fake clock
// between the calls, so every expected time is exact. SetUp must run first, as section names come
// from the built-in table it fills.
class ProfilerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The times checked are differences, so the starting value does not show in them; setting
        // it again makes each test independent of the ones before.
        g_Now = 1000;
        profiler.SetClock(&FakeClock);
        // Empty the shared table first, so that the names below get ids 0 to 7 whatever was
        // registered earlier.
        Code_Function_FreeTable();
        // Built-ins 0..7; the scripted frame calls the last one.
        const char* names[] = {"zero", "one", "two", "three", "four", "five", "six", "draw_sprite"};
        for (const char* name : names) Code_Function_Register(name, &Nothing, 0);
    }
    void TearDown() override {
        profiler.Free();
        Code_Function_FreeTable();
        // This flag is global and outlives the fixture's profiler, and some tests end with a frame
        // still open.
        g_ProfilingNow = false;
    }

    void Advance(int64_t microseconds) { g_Now += microseconds; }

    // A frame of 40 us: a step of 21 us in which scripts A and B each call
    // the same built-in (4 us and 6 us).
    void ScriptedFrame() {
        // The frame is 10 us before the step, 21 us in it (5 + 7 + 6 + 3) and 9 us after it, 40 in
        // total. Script A takes 2 + 4 + 1 = 7 us including its built-in; B spends no time of its
        // own, so B and its built-in both show 6.
        profiler.BeginFrame();
        Advance(10);
        profiler.BeginStep();
        Advance(5);
        profiler.Push(kProfileCode, kScriptA);
        Advance(2);
        profiler.Push(kProfileBuiltin, kDrawBuiltin);
        Advance(4);
        profiler.Pop();
        Advance(1);
        profiler.Pop();
        profiler.Push(kProfileCode, kScriptB);
        profiler.Push(kProfileBuiltin, kDrawBuiltin);
        Advance(6);
        profiler.Pop();
        profiler.Pop();
        Advance(3);
        profiler.EndStep();
        Advance(9);
        // Stop closes the frame: it is counted here, and the 9 us after the step go into the frame
        // time but not the step time.
        profiler.Stop();
    }

    Profiler profiler;
    TempFolder folder;
};

TEST_F(ProfilerTest, AScriptedFrameBuildsItsCallTree) {
    profiler.Start(nullptr, 0);
    // Without a report path, Start does not switch profiling on, so it is enabled explicitly.
    profiler.SetEnabled(true);
    ScriptedFrame();
    const auto& records = profiler.Records();
    ASSERT_EQ(records.size(), 6u);
    struct Expected {
        int32_t kind, id, firstChild, nextSibling;
        uint64_t calls, time;
    };
    // Records stand in the order their sections were first opened, and the links are indices into
    // that order: the step's first child is 2 (script A), whose next sibling is 4 (script B).
    // Times include the time of children.
    const Expected expected[] = {
        {0, 0, 1, -1, 0, 0},                                    // root
        {kProfileMarker, kMarkerDoAStep, 2, -1, 1, 21},         // the step
        {kProfileCode, kScriptA, 3, 4, 1, 7},                   // script A
        {kProfileBuiltin, kDrawBuiltin, -1, -1, 1, 4},          // its call of the built-in
        {kProfileCode, kScriptB, 5, -1, 1, 6},                  // script B, A's sibling
        {kProfileBuiltin, kDrawBuiltin, -1, -1, 1, 6},          // the same built-in: a node of its own
    };
    for (size_t i = 0; i < records.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(records[i].Kind(), expected[i].kind);
        EXPECT_EQ(records[i].Id(), expected[i].id);
        EXPECT_EQ(records[i].firstChild, expected[i].firstChild);
        EXPECT_EQ(records[i].nextSibling, expected[i].nextSibling);
        EXPECT_EQ(records[i].calls, expected[i].calls);
        EXPECT_EQ(records[i].time, expected[i].time);
    }
    EXPECT_EQ(profiler.FrameCount(), 1);
    EXPECT_EQ(profiler.TotalFrameTime(), 40u);
    EXPECT_EQ(profiler.TotalStepTime(), 21u);
    // The live sample: frame time, step time, record count, then three words a record.
    const auto& samples = profiler.LiveSamples();
    // Three header words and three words for each of six records make 21.
    ASSERT_EQ(samples.size(), 3u + 6u * 3u);
    EXPECT_EQ(samples[0], 40u);
    EXPECT_EQ(samples[1], 21u);
    EXPECT_EQ(samples[2], 6u);
    // Record 2, script A, starts at word 3 + 2 * 3 = 9, and its first word is 100000 + 90000 =
    // 190000.
    EXPECT_EQ(samples[3 + 2 * 3], 100000u + kScriptA) << "kind x 100000 + id";
    EXPECT_EQ(samples[3 + 2 * 3 + 1], 7u);
    // Both links share one word, first child in the low 16 bits and next sibling above: 3 + 4 *
    // 65536 = 262147.
    EXPECT_EQ(samples[3 + 2 * 3 + 2], 3u | (4u << 16));
    EXPECT_EQ(profiler.Records()[2].frameTime, 0u) << "taken into the sample";
}

TEST_F(ProfilerTest, TheTextReportMergesABuiltinCalledFromTwoScriptsIntoOneLine) {
    const std::string path = folder.Path() + "/prof.txt";
    profiler.SetGameFilePath("/games/test/game.win");
    profiler.Start(path.c_str(), 0);
    ScriptedFrame();
    ScriptedFrame();
    CapturingConsole normal(g_NormalConsole);
    profiler.Finish();
    EXPECT_EQ(normal.text, "Dumping profile data to " + path + "\n");
    const std::string report = ReadFile(path);
    ASSERT_FALSE(std::string(TRV2_PROFILER_GOLDEN).empty());
    EXPECT_EQ(report, ReadFile(TRV2_PROFILER_GOLDEN));
    size_t lines = 0;
    // Counts every mention of the name in the report, although the tree holds two nodes for it.
    for (size_t at = report.find("draw_sprite"); at != std::string::npos; at = report.find("draw_sprite", at + 1)) ++lines;
    EXPECT_EQ(lines, 1u);
}

TEST_F(ProfilerTest, IntervalZeroWritesOnlyAtExitAndAnIntervalRewritesTheReport) {
    struct Case {
        int32_t interval;
        bool writtenDuringPlay;
    };
    for (const Case& c : {Case{0, false}, Case{5, true}}) {
        SCOPED_TRACE(c.interval);
        // A path per case, so that a file left by one case cannot satisfy the existence check of
        // the other.
        const std::string path = folder.Path() + "/interval" + std::to_string(c.interval) + ".txt";
        CapturingConsole normal(g_NormalConsole);
        profiler.Start(path.c_str(), c.interval);
        for (int32_t frame = 0; frame < 12; ++frame) {
            ScriptedFrame();
            // Twelve rounds of 40 us plus a second come to 12000480 us, enough for the interval of
            // 5 to pass during play.
            Advance(1000000);  // a second between frames
        }
        // Must be checked before Finish, which writes the file in both cases.
        EXPECT_EQ(std::filesystem::exists(path), c.writtenDuringPlay);
        profiler.Finish();
        EXPECT_TRUE(std::filesystem::exists(path));
        // Even after reports written during play the count covers all twelve frames, so a rewrite
        // does not start the figures again.
        EXPECT_NE(ReadFile(path).find("Frame Count:                   12\n"), std::string::npos);
        // Drops the first case's frames, so the second also counts from zero.
        profiler.Free();
    }
}

TEST_F(ProfilerTest, AnUnopenableReportFileIsSaidOnTheConsole) {
    // The folder "missing" is never created, so the temporary file for the report cannot be
    // created either.
    const std::string path = folder.Path() + "/missing/prof.txt";
    profiler.Start(path.c_str(), 0);
    ScriptedFrame();
    CapturingConsole normal(g_NormalConsole);
    profiler.Finish();
    EXPECT_EQ(normal.text, "Dumping profile data to " + path + "\n...FAILED to open file\n" +
                               "ERROR!!! :: Failed to write file: " + path +
                               ": cannot create the temporary file: No such file or directory\n");
}

TEST_F(ProfilerTest, AReportThatCannotBeWrittenWholeKeepsTheLastOne) {
    const std::string path = folder.Path() + "/prof.txt";
    profiler.Start(path.c_str(), 0);
    ScriptedFrame();
    profiler.Finish();
    const std::string last = ReadFile(path);
    // Makes sure a real report was read; otherwise the comparison below could hold between two
    // empty strings.
    ASSERT_NE(last.find("Frame Count:                   1\n"), std::string::npos);
    ScriptedFrame();
    CapturingConsole normal(g_NormalConsole);
    {
        // The block limits the simulated full disk to this one Finish, before the checks look at
        // the folder.
        InjectedFullDisk full;
        profiler.Finish();
    }
    EXPECT_EQ(ReadFile(path), last) << "the last report is kept byte for byte";
    // A failed write must also leave no temporary file beside the report.
    EXPECT_EQ(FullDisk_Leftovers(folder.Path()), std::vector<std::string>{});
    EXPECT_NE(normal.text.find("ERROR!!! :: Failed to write file: " + path + ": writing failed: No space left on device\n"),
              std::string::npos)
        << normal.text;
}

TEST_F(ProfilerTest, APopWithNoOpenSectionChangesNothing) {
    profiler.Start(nullptr, 0);
    profiler.SetEnabled(true);
    profiler.BeginFrame();
    Advance(3);
    // Nothing has been pushed yet, so the root is current; this Pop must neither count a call on
    // it nor move above it.
    profiler.Pop();
    profiler.Push(kProfileBuiltin, 1);
    Advance(2);
    profiler.Pop();
    // One Pop too many after the section has closed; the record must keep one call and 2 us.
    profiler.Pop();
    ASSERT_EQ(profiler.Records().size(), 2u);
    EXPECT_EQ(profiler.Records()[0].calls, 0u);
    EXPECT_EQ(profiler.Records()[1].calls, 1u);
    EXPECT_EQ(profiler.Records()[1].time, 2u);
}

TEST_F(ProfilerTest, ProfilingOffOpensNoSectionsAndSuspendingStopsTheFrame) {
    profiler.Start(nullptr, 0);
    profiler.BeginFrame();  // not enabled
    EXPECT_FALSE(g_ProfilingNow);
    // BeginFrame opened no frame while profiling was off, so this Stop has nothing to count.
    profiler.Stop();
    EXPECT_EQ(profiler.FrameCount(), 0);

    profiler.SetEnabled(true);
    profiler.BeginFrame();
    EXPECT_TRUE(g_ProfilingNow);
    profiler.Suspend(true);
    EXPECT_FALSE(g_ProfilingNow);
    profiler.Stop();
    EXPECT_EQ(profiler.FrameCount(), 0) << "a suspended frame is not counted";
    profiler.Suspend(false);
    profiler.BeginFrame();
    // Disabling in the middle of a frame clears the flag at once, without waiting for Stop.
    profiler.SetEnabled(false);
    EXPECT_FALSE(g_ProfilingNow);
}

TEST_F(ProfilerTest, LiveSamplesStopGrowingAtTheirLimitUntilFetched) {
    profiler.Start(nullptr, 0);
    profiler.SetEnabled(true);
    // The limit is in words, not samples. Four samples take 84 words and a fifth would need 105,
    // so it is left out whole rather than cut short.
    profiler.SetLiveSampleLimit(100);
    for (int32_t i = 0; i < 20; ++i) ScriptedFrame();
    EXPECT_LE(profiler.LiveSamples().size(), 100u);
    EXPECT_EQ(profiler.LiveSamples().size(), 4u * 21u) << "whole samples of 21 words only";
    EXPECT_EQ(profiler.FrameCount(), 20) << "frames are still counted";
    // Emptying the buffer makes room again, so the next frame adds its sample.
    profiler.ClearLiveSamples();
    ScriptedFrame();
    EXPECT_EQ(profiler.LiveSamples().size(), 21u);
}

TEST_F(ProfilerTest, ReportNamesFollowTheSectionKinds) {
    profiler.Start(nullptr, 0);
    EXPECT_EQ(profiler.SectionName((6u << 28) | kMarkerDrawRoom), "[DrawRoom]");
    // A marker id without a name gives the placeholder text, not a null pointer.
    EXPECT_EQ(profiler.SectionName((6u << 28) | 27u), "<?>");
    EXPECT_EQ(profiler.SectionName(kDrawBuiltin), "draw_sprite");
    // SetUp registers eight names with ids 0 to 7, so 8 is the first id past the end.
    EXPECT_EQ(profiler.SectionName(8), "<?>") << "beyond the built-in table";
    EXPECT_EQ(profiler.SectionName((1u << 28) | 5u), "<?>") << "no such code unit";
    EXPECT_STREQ(Profiler_MarkerName(kMarkerEndFrame), "End_Frame");
    // The count itself is one past the last marker; here the answer is null, where SectionName
    // would give "<?>".
    EXPECT_EQ(Profiler_MarkerName(kProfilerMarkerCount), nullptr);
}

TEST_F(ProfilerTest, ASectionGuardCostsNothingWhileOffAndClosesWhatAnErrorLeftOpen) {
    // ProfiledSection takes no profiler argument and works on the global one, so this test uses
    // g_Profiler instead of the fixture's.
    g_Profiler.SetClock(&FakeClock);
    g_Profiler.Start(nullptr, 0);
    {
        const ProfiledSection section(kProfileBuiltin, 1);
        EXPECT_EQ(g_Profiler.OpenSections(), 0);
    }
    g_Profiler.SetEnabled(true);
    g_Profiler.BeginFrame();
    {
        const ProfiledSection section(kProfileCode, 2);
        // Pushed without a matching Pop, as when an error leaves a script early. The guard's
        // destructor must bring the depth from 2 back to 0, closing this section as well as its
        // own.
        g_Profiler.Push(kProfileCode, 3);  // a script the error left
        EXPECT_EQ(g_Profiler.OpenSections(), 2);
    }
    EXPECT_EQ(g_Profiler.OpenSections(), 0);
    g_Profiler.Stop();
    g_Profiler.Free();
    // TearDown frees only the fixture's profiler, so the fake clock has to be taken off the global
    // one here.
    g_Profiler.SetClock(nullptr);
}

}  // namespace
