// The profiler's binary report for the remote debugger, read back word by word.
#include "ds/ProfilerDebuggerReport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "code/Profiler.h"
#include "ds/Buffer.h"

namespace {

// The time in microseconds that the profiler sees. Tests move it by hand, which makes the measured
// times exact.
int64_t g_Now = 0;
int64_t FakeClock() { return g_Now; }

class ProfilerDebuggerReportTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_Now = 500;
        // The clock is replaced before Start, so no real time gets into the profile.
        profiler.SetClock(&FakeClock);
        profiler.Start(nullptr, 0);
        profiler.SetEnabled(true);
    }
    void TearDown() override {
        profiler.Free();
        // This flag is global and outlives the fixture's profiler, so it is cleared for the tests
        // that follow.
        g_ProfilingNow = false;
    }

    // A frame of 30 us with a step of 20 us holding one built-in call of 8 us.
    void Frame() {
        profiler.BeginFrame();
        g_Now += 5;
        profiler.BeginStep();
        profiler.Push(kProfileBuiltin, 12);
        g_Now += 8;
        profiler.Pop();
        g_Now += 12;
        profiler.EndStep();
        g_Now += 5;
        profiler.Stop();
    }

    std::vector<uint32_t> Words(IBuffer& buffer) const {
        // The position counts written bytes, so a quarter of it is the number of words; unused
        // room in the buffer is left out.
        std::vector<uint32_t> words(static_cast<size_t>(buffer.Position()) / 4);
        std::memcpy(words.data(), buffer.Data(), words.size() * 4);
        return words;
    }
    static float AsFloat(uint32_t word) {
        float value = 0;
        // The bits are copied, not converted: the report stores floats as raw 32-bit words among
        // integers.
        std::memcpy(&value, &word, 4);
        return value;
    }

    Profiler profiler;
};

TEST_F(ProfilerDebuggerReportTest, WithoutFramesTheAnswerIsASingleZero) {
    IBuffer buffer(64, eBuffer_Grow, 1);
    Profiler_WriteDebuggerReport(profiler, buffer);
    EXPECT_EQ(Words(buffer), std::vector<uint32_t>{0});
}

TEST_F(ProfilerDebuggerReportTest, TheReportCarriesTotalsTreeAndLiveSamplesThenResets) {
    Frame();
    Frame();
    IBuffer buffer(64, eBuffer_Grow, 1);
    Profiler_WriteDebuggerReport(profiler, buffer);
    const std::vector<uint32_t> words = Words(buffer);
    const size_t records = 3;  // root, the step, the built-in
    // Two live samples, each with 3 leading words and 3 records of 3 words, make 2 x 12 = 24. With
    // the 21 words before them the report has 45 words, or 180 bytes, so the 64-byte buffer has to
    // grow.
    const size_t sampleWords = 2 * (3 + records * 3);
    ASSERT_EQ(words.size(), 1 + 3 + 1 + records * 5 + 1 + sampleWords);
    EXPECT_EQ(words[0], 2u) << "frames";
    EXPECT_FLOAT_EQ(AsFloat(words[1]), 0.060f) << "frame time in ms";
    EXPECT_FLOAT_EQ(AsFloat(words[2]), 0.040f) << "step time in ms";
    // Two frames have a single start-to-start interval, 30 us, while the frame and step times
    // above are sums over both frames (2 x 30 and 2 x 20).
    EXPECT_FLOAT_EQ(AsFloat(words[3]), 0.030f) << "frame-to-frame time in ms";
    EXPECT_EQ(words[4], records);
    // The built-in ran once in each frame, so its record carries number 12, 2 calls and 2 x 8 = 16
    // us.
    const uint32_t builtin[] = {12, 2, 16, 0xFFFFFFFFu, 0xFFFFFFFFu};
    EXPECT_EQ(std::vector<uint32_t>(words.begin() + 5 + 2 * 5, words.begin() + 5 + 3 * 5),
              std::vector<uint32_t>(std::begin(builtin), std::end(builtin)));
    EXPECT_EQ(words[5 + 5], 600021u) << "the step marker: 6 x 100000 + 21";
    EXPECT_EQ(words[5 + records * 5], 1u) << "live samples follow";
    EXPECT_EQ(words[5 + records * 5 + 1], 30u) << "the first sample's frame time";
    EXPECT_EQ(buffer.Position(), static_cast<int32_t>(words.size() * 4)) << "the position ends after the samples";
    EXPECT_TRUE(profiler.LiveSamples().empty());

    IBuffer again(64, eBuffer_Grow, 1);
    Profiler_WriteDebuggerReport(profiler, again);
    EXPECT_EQ(Words(again), std::vector<uint32_t>{0}) << "the first report reset the profile";
}

TEST_F(ProfilerDebuggerReportTest, ARootOnlyTreeHasCountOneAndNoRecords) {
    profiler.BeginFrame();
    g_Now += 10;
    profiler.Stop();
    IBuffer buffer(64, eBuffer_Grow, 1);
    Profiler_WriteDebuggerReport(profiler, buffer);
    const std::vector<uint32_t> words = Words(buffer);
    // The tree count is 1 but no record follows, so the word after it is already the flag for live
    // samples. A reader has to treat a count of 1 as a special case or it would take that flag for
    // a record. The sample's own count of 1 works the same way.
    ASSERT_EQ(words.size(), 1u + 3u + 1u + 1u + 3u);
    EXPECT_EQ(words[4], 1u);
    EXPECT_EQ(words[5], 1u);
    EXPECT_EQ(words[6], 10u);
    EXPECT_EQ(words[8], 1u) << "the sample's record count";
}

TEST_F(ProfilerDebuggerReportTest, AskedInsideAFrameTheAnswerIsZero) {
    Frame();
    // The second frame is left open on purpose: although one frame is complete, the report holds
    // back until the running one has stopped.
    profiler.BeginFrame();
    IBuffer buffer(64, eBuffer_Grow, 1);
    Profiler_WriteDebuggerReport(profiler, buffer);
    EXPECT_EQ(Words(buffer), std::vector<uint32_t>{0});
}

}  // namespace
