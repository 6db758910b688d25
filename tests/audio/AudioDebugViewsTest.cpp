// The audio debug views on a canvas that keeps what is drawn: a playing voice's
// row and its buffer box, a sync group's lines and its worker's timeline, and
// the timeline's bound and pruning.
#include "AudioTestSupport.h"

#include "audio/internal/AudioDebug.h"
#include "audio/AudioDebugViews.h"
#include "audio/internal/AudioSyncGroups.h"
#include "core/Timer.h"

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

struct DrawnRect {
    float x, y, w, h;
    uint32_t colour;
};
std::vector<std::string> g_Texts;
std::vector<DrawnRect> g_Rects;

// Answers 10 for any text, so whatever the views do with the result does not vary with a font.
int32_t KeepText(float, float, const char* text) {
    g_Texts.emplace_back(text);
    return 10;
}
void KeepRect(float x, float y, float w, float h, uint32_t colour) { g_Rects.push_back({x, y, w, h, colour}); }
void WindowOf640(int32_t* width, int32_t* height) {
    *width = 640;
    *height = 480;
}

// Matches a part of a text, so a test can leave out the changing numbers around it.
bool HasText(const std::string& part) {
    for (const std::string& text : g_Texts) {
        if (text.find(part) != std::string::npos) return true;
    }
    return false;
}

class AudioDebugViews : public AudioEngineTest {
protected:
    void SetUp() override {
        AudioEngineTest::SetUp();
        g_Texts.clear();
        g_Rects.clear();
        Audio_ClearTimingEntries();
        Audio_SetDebugCanvas(AudioDebugCanvas{.textOutlined = &KeepText, .rect = &KeepRect, .windowSize = &WindowOf640});
        // Kept because the sync group test changes the overlay flags; TearDown puts this value
        // back.
        savedFlags = Audio_DebugOverlayFlags();
    }
    void TearDown() override {
        Audio_SetDebugCanvas(AudioDebugCanvas{});
        Audio_ClearTimingEntries();
        // Selecting no group comes before the flags are restored, since choosing a group also
        // changes them, and the saved value must win.
        Audio_SetSyncGroupDebug(-1);
        Audio_SetDebugOverlayFlags(savedFlags);
        AudioEngineTest::TearDown();
    }
    uint32_t savedFlags = 0;
};

TEST_F(AudioDebugViews, APlayingVoiceHasARowWithItsBufferBox) {
    Start();
    Audio_PlaySimpleSound(0, 1.0, 1);
    Render();
    Audio_DrawSourceOverlay();
    // An assertion rather than an expectation: the lines below index texts 4 and 5, which would be
    // out of bounds in a shorter list.
    ASSERT_GE(g_Texts.size(), 6u) << "name, buffer, processed, queued, gain, offset";
    EXPECT_EQ(g_Texts[4], "65536") << "gain 1 x 65536";
    EXPECT_EQ(g_Texts[5].size(), 8u) << "the sample offset as eight hex digits";
    ASSERT_FALSE(g_Rects.empty());
    EXPECT_FLOAT_EQ(g_Rects[0].w, 100.0f);
    EXPECT_FLOAT_EQ(g_Rects[0].y, 100.0f) << "rows start at 100";
}

TEST_F(AudioDebugViews, NothingPlayingDrawsNothing) {
    Start();
    Audio_DrawSourceOverlay();
    Audio_SetSyncGroupDebug(-1);
    Audio_DrawSyncOverlay();
    EXPECT_TRUE(g_Texts.empty());
    EXPECT_TRUE(g_Rects.empty());
}

TEST_F(AudioDebugViews, ASyncGroupShowsItsSoundsAndItsWorkersTimeline) {
    Start(PackSounds({Sound("drums", kSoundKindStreamedFromMemory, 0), Sound("strings", kSoundKindStreamedFromMemory, 0)},
                     {ReadSoundFixture("minute.ogg")}));
    const int32_t group = Audio_CreateSyncGroup(true);
    ASSERT_GE(group, 0);
    Audio_PlayInSyncGroup(group, 0);
    Audio_PlayInSyncGroup(group, 1);
    Audio_StartSyncGroup(group);
    // The group's worker runs in real time, so the loop gives it at least 5 x 40 = 200 ms to fill
    // buffers and record sleeps before the overlay is drawn.
    for (int32_t i = 0; i < 5; ++i) {
        Render();
        std::this_thread::sleep_for(std::chrono::milliseconds(40));
    }
    Audio_SetSyncGroupDebug(group);
    EXPECT_EQ(Audio_DebugOverlayFlags(), kOverlayAudioSync);
    Audio_DrawSyncOverlay();
    EXPECT_TRUE(HasText("Audio Sync Debug " + std::to_string(group) + ", 2 channels, ")) << g_Texts.size();
    EXPECT_TRUE(HasText(" buffers queued"));
    EXPECT_TRUE(HasText("Channel 0 : "));
    EXPECT_TRUE(HasText("Channel 1 : "));
    EXPECT_TRUE(HasText(" channels 44100 hz synclen "));
    bool slept = false;
    for (const DrawnRect& rect : g_Rects) slept = slept || rect.colour == kTimingSleepColour;
    EXPECT_TRUE(slept) << "the worker's sleeps are on the timeline";
    Audio_DestroySyncGroup(group);
}

TEST_F(AudioDebugViews, TheTimelineIsBoundedNewestFirstAndPrunedAfterTwoSeconds) {
    // Ten more than the limit are recorded, with starts 0 to limit + 9. The oldest ten, 0 to 9,
    // must drop out, which leaves limit + 9 at the front.
    for (int64_t i = 0; i < static_cast<int64_t>(kTimingEntryLimit) + 10; ++i) {
        Audio_RecordTimingEntry(7, kTimingMixColour, i, i + 1);
    }
    std::vector<AudioTimingEntry> entries = Audio_TimingEntries();
    ASSERT_EQ(entries.size(), kTimingEntryLimit);
    EXPECT_EQ(entries.front().start, static_cast<int64_t>(kTimingEntryLimit) + 9) << "newest first";
    // Entries that end before the limit go: those of i = limit - 1 and on stay.
    EXPECT_EQ(Audio_PruneTimingEntries(static_cast<int64_t>(kTimingEntryLimit)), 11u);
    // Recorded from two threads at once.
    Audio_ClearTimingEntries();
    auto record = [] {
        for (int i = 0; i < 500; ++i) Audio_RecordTimingEntry(1, kTimingOpenColour, i, i);
    };
    std::thread other(record);
    record();
    // Both threads must be done before the count is read: 2 x 500 entries give 1000, which holds
    // only while the entry limit is at least that large.
    other.join();
    EXPECT_EQ(Audio_TimingEntries().size(), 1000u);
}

}  // namespace
