// Sync groups: layers decoded and mixed in lock step by the group's worker,
// heard through the loopback device.
#include "AudioTestSupport.h"

#include "audio/internal/AudioGain.h"
#include "audio/internal/AudioSyncGroups.h"

#include <chrono>
#include <thread>

namespace {

constexpr auto kWorkerPass = std::chrono::milliseconds(40);
// Sample frames of one mixed block of a stereo stream.
constexpr int64_t kStereoBlockFrames = 65536 / 4;

class SyncGroups : public AudioEngineTest {
protected:
    // Two layers of the same minute-long stereo tone, streamed from memory.
    void StartLayers() {
        Start(PackSounds({Sound("drums", kSoundKindStreamedFromMemory, 0), Sound("strings", kSoundKindStreamedFromMemory, 0)},
                         {ReadSoundFixture("minute.ogg")}));
    }

    // Renders a sixth of a second, then gives the workers a pass and ticks.
    bool RenderAudible() {
        bool audible = false;
        for (int i = 0; i < 10; ++i) audible = !Silent(Render()) || audible;
        std::this_thread::sleep_for(kWorkerPass);
        SoundTick();
        return audible;
    }

    template <typename Condition>
    bool RenderUntil(Condition condition) {
        for (int i = 0; i < 60 && !condition(); ++i) RenderAudible();
        return condition();
    }

    // The worker runs on its own clock (late on a loaded machine): a change is
    // awaited for a bounded number of passes.
    bool HeardWithinPasses() {
        for (int i = 0; i < 25; ++i)
            if (RenderAudible()) return true;
        return false;
    }
    bool SilentWithinPasses() {
        for (int i = 0; i < 25; ++i)
            if (!RenderAudible()) return true;
        return false;
    }
};

TEST_F(SyncGroups, ALayerRaisedFromGainZeroJoinsAtTheGroupsPosition) {
    StartLayers();
    Audio_SetGain(1, 0.0f, 0);
    const int32_t group = Audio_CreateSyncGroup(true);
    ASSERT_GE(group, 0);
    EXPECT_EQ(Audio_PlayInSyncGroup(group, 0), 0);
    EXPECT_EQ(Audio_PlayInSyncGroup(group, 1), 0);
    Audio_StartSyncGroup(group);
    EXPECT_TRUE(Audio_SyncGroupIsPlaying(group));
    EXPECT_TRUE(HeardWithinPasses());
    EXPECT_EQ(Audio_SyncGroupLayerPosition(group, 1), 0) << "a silent layer is not decoded";
    // Two blocks in: the group stands well past the silent layer's start.
    ASSERT_TRUE(RenderUntil([&] { return Audio_SyncGroupLayerPosition(group, 0) >= 4 * kStereoBlockFrames; }));
    Audio_SetGain(1, 1.0f, 0);
    SoundTick();
    ASSERT_TRUE(RenderUntil([&] { return Audio_SyncGroupLayerPosition(group, 1) > 0; }));
    EXPECT_EQ(Audio_SyncGroupLayerPosition(group, 1), Audio_SyncGroupLayerPosition(group, 0));
    EXPECT_GT(Audio_SyncGroupLayerPosition(group, 1), 4 * kStereoBlockFrames);
    EXPECT_GT(Audio_SyncGroupTrackPosition(group), 1.0);
    Audio_DestroySyncGroup(group);
    EXPECT_EQ(Audio_SyncGroupTrackPosition(group), -1.0);
}

TEST_F(SyncGroups, AStoppedGroupFallsSilentAndAStartedOneIsHeard) {
    StartLayers();
    const int32_t group = Audio_CreateSyncGroup(false);
    EXPECT_FALSE(RenderAudible()) << "a group with no sounds is silent";
    Audio_StartSyncGroup(group);
    EXPECT_FALSE(Audio_SyncGroupIsPlaying(group)) << "nothing to start";
    Audio_PlayInSyncGroup(group, 0);
    Audio_StartSyncGroup(group);
    EXPECT_TRUE(HeardWithinPasses());
    Audio_StopSyncGroup(group);
    EXPECT_TRUE(SilentWithinPasses());
    EXPECT_FALSE(RenderAudible()) << "and stays silent";
    EXPECT_FALSE(Audio_SyncGroupIsPlaying(group));
}

TEST_F(SyncGroups, RequestsForAGroupThatDoesNotExistAreRefused) {
    StartLayers();
    EXPECT_EQ(Audio_PlayInSyncGroup(3, 0), -1);
    EXPECT_EQ(Audio_SyncGroupTrackPosition(3), -1.0);
    EXPECT_EQ(Audio_SyncGroupSoundCount(3), -1);
    Audio_StartSyncGroup(3);
    EXPECT_FALSE(Audio_SyncGroupIsPlaying(3));
}

}  // namespace
