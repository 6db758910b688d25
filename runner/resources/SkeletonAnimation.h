// Playing animations on a posable skeleton: applying an animation at a time,
// the cross-fade durations between animations, and the tracks of an animation
// state, each playing one animation (fading from the one before it).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "resources/SkeletonPose.h"

// Poses the skeleton at `time` of the animation (wrapped into its duration when
// looping), moving each keyed value `alpha` of the way from where it stands.
void SkeletonAnimation_Apply(const SkeletonAnimation& animation, SkeletonPose& pose, float time, bool loop,
                             float alpha);

// Cross-fade durations in seconds between two animations (0 when not set).
class SkeletonMixTable {
public:
    struct Mix {
        const SkeletonAnimation* from;
        const SkeletonAnimation* to;
        float duration;
    };
    void Set(const SkeletonAnimation* from, const SkeletonAnimation* to, float duration);
    float Get(const SkeletonAnimation* from, const SkeletonAnimation* to) const;
    const std::vector<Mix>& Mixes() const { return m_mixes; }

private:
    std::vector<Mix> m_mixes;
};

struct SkeletonTrack {
    const SkeletonAnimation* animation = nullptr;
    bool loop = true;
    float time = 0;
    float mixTime = 0, mixDuration = 0;
    std::unique_ptr<SkeletonTrack> from;  // the animation being faded out
};

class SkeletonAnimationState {
public:
    // Tracks above this are refused: a track index is game input.
    static constexpr int32_t kMaxTracks = 256;

    SkeletonMixTable mixes;

    // Plays the animation on the track from its start, fading from what the
    // track played when a mix is set between the two. False for a track out of range.
    bool SetAnimation(int32_t track, const SkeletonAnimation& animation, bool loop);
    void ClearTrack(int32_t track);
    void Update(float seconds);
    void Apply(SkeletonPose& pose) const;
    // The track's entry, null when out of range or empty.
    const SkeletonTrack* Track(int32_t track) const;
    int32_t TrackCount() const { return static_cast<int32_t>(m_tracks.size()); }

private:
    std::vector<std::unique_ptr<SkeletonTrack>> m_tracks;
};
