/*
 * Plays keyed animations on numbered tracks and blends them into a skeleton pose. SetAnimation
 * puts an entry on a track, keeping the previous one as its fade source when the mix table has a
 * duration for the pair. Update advances the clocks, and Apply samples the timelines and moves the
 * pose toward them in track order, so higher tracks are laid over lower ones. Entries hold
 * pointers to their animations, which must outlive them.
 */
#include "resources/SkeletonAnimation.h"

#include <algorithm>
#include <cmath>

namespace {

// An angle difference brought into -180 to 180, so turns take the short way.
float ShortestTurn(float degrees) {
    // fmod leaves a value strictly between -360 and 360, so one correction is enough: 270 becomes
    // -90 and -350 becomes 10.
    degrees = std::fmod(degrees, 360.0f);
    if (degrees > 180) degrees -= 360;
    if (degrees < -180) degrees += 360;
    return degrees;
}

float Lerp(float from, float to, float amount) { return from + (to - from) * amount; }

// The values of the timeline at `time`, false before its first key.
bool ValuesAt(const SkeletonTimeline& timeline, float time, float out[4], const SkeletonKey** key) {
    // Keys have to be in ascending time, because the scan below stops at the first key later than
    // the wanted time.
    const std::vector<SkeletonKey>& keys = timeline.keys;
    if (keys.empty() || time < keys.front().time) return false;
    size_t i = 0;
    while (i + 1 < keys.size() && keys[i + 1].time <= time) ++i;
    *key = &keys[i];
    const bool last = i + 1 == keys.size();
    const float span = last ? 0.0f : keys[i + 1].time - keys[i].time;
    // The last key and stepped keys hold their values. Otherwise, keys at 1 and 3 seconds sampled
    // at 1.5 give an amount of 0.25.
    const float amount = last || keys[i].stepped || span <= 0 ? 0.0f : (time - keys[i].time) / span;
    for (int v = 0; v < 4; ++v) {
        const float next = last ? keys[i].values[v] : keys[i + 1].values[v];
        // Only the angle takes the short way: from 170 to -170 the step is 20, not -340, so
        // halfway is 180.
        const float step = timeline.type == SkeletonTimelineType::Rotate && v == 0
                               ? ShortestTurn(next - keys[i].values[v])
                               : next - keys[i].values[v];
        out[v] = keys[i].values[v] + step * amount;
    }
    return true;
}

void ApplyTimeline(const SkeletonTimeline& timeline, SkeletonPose& pose, float time, float alpha) {
    float values[4];
    const SkeletonKey* key = nullptr;
    // Before its first key a timeline leaves the pose as earlier tracks or the caller set it.
    if (!ValuesAt(timeline, time, values, &key)) return;
    const SkeletonData& data = pose.Data();
    // An index into the bones for rotate, translate and scale, and into the slots for attachment
    // and colour. It is not range-checked here.
    const size_t target = static_cast<size_t>(timeline.target);
    switch (timeline.type) {
        case SkeletonTimelineType::Rotate: {
            SkeletonBone& bone = pose.bones[target];
            // Rotation keys are offsets from the bone's angle in the skeleton data. With 10 there
            // and a key of 30 the goal is 40; a pose at 20 with alpha 0.5 moves to 30.
            const float wanted = data.bones[target].rotation + values[0];
            bone.rotation += ShortestTurn(wanted - bone.rotation) * alpha;
            break;
        }
        case SkeletonTimelineType::Translate: {
            SkeletonBone& bone = pose.bones[target];
            bone.x = Lerp(bone.x, data.bones[target].x + values[0], alpha);
            bone.y = Lerp(bone.y, data.bones[target].y + values[1], alpha);
            break;
        }
        case SkeletonTimelineType::Scale: {
            SkeletonBone& bone = pose.bones[target];
            // Scale keys multiply the data's scale, so a key of 1 means unchanged, while translate
            // keys are added.
            bone.scaleX = Lerp(bone.scaleX, data.bones[target].scaleX * values[0], alpha);
            bone.scaleY = Lerp(bone.scaleY, data.bones[target].scaleY * values[1], alpha);
            break;
        }
        case SkeletonTimelineType::Attachment: {
            // An attachment cannot be blended, so it switches at once whatever alpha is, even at
            // the start of a fade. A key without a name clears the slot.
            SkeletonSlot& slot = pose.slots[target];
            slot.attachment = key->hasName && !key->name.empty()
                                  ? pose.FindAttachment(timeline.target, key->name)
                                  : nullptr;
            break;
        }
        case SkeletonTimelineType::Colour: {
            SkeletonSlot& slot = pose.slots[target];
            // Colour keys are the colours themselves, not offsets from the skeleton data.
            slot.r = Lerp(slot.r, values[0], alpha);
            slot.g = Lerp(slot.g, values[1], alpha);
            slot.b = Lerp(slot.b, values[2], alpha);
            slot.a = Lerp(slot.a, values[3], alpha);
            break;
        }
    }
}

void ApplyTrack(const SkeletonTrack& track, SkeletonPose& pose, float alpha) {
    // The old animation is applied first and the new one over it with a growing weight: 0.1
    // seconds into a 0.4 second mix the new one counts 0.25. In the other order the old one would
    // cover the new.
    if (track.from != nullptr) ApplyTrack(*track.from, pose, alpha);
    const float fade = track.from != nullptr && track.mixDuration > 0 ? std::min(1.0f, track.mixTime / track.mixDuration)
                                                                      : 1.0f;
    SkeletonAnimation_Apply(*track.animation, pose, track.time, track.loop, alpha * fade);
}

void AdvanceTrack(SkeletonTrack& track, float seconds) {
    track.time += seconds;
    if (track.from == nullptr) return;
    // The outgoing animation keeps playing during its fade. Once the mix time is used up it is
    // released, and ApplyTrack then gives the new one full weight.
    AdvanceTrack(*track.from, seconds);
    track.mixTime += seconds;
    if (track.mixTime >= track.mixDuration) track.from.reset();
}

}  // namespace

void SkeletonAnimation_Apply(const SkeletonAnimation& animation, SkeletonPose& pose, float time, bool loop,
                             float alpha) {
    // For a duration of 2, time 5 becomes 1 when looping and stays at the end, 2, otherwise. A
    // duration of 0 is left out because fmod by zero gives no number.
    if (animation.duration > 0) time = loop ? std::fmod(time, animation.duration) : std::min(time, animation.duration);
    for (const SkeletonTimeline& timeline : animation.timelines) ApplyTimeline(timeline, pose, time, alpha);
}

// Pairs are directed: a mix from one animation to another says nothing about the way back. Setting
// a pair again overwrites it, so the table holds no duplicates.
void SkeletonMixTable::Set(const SkeletonAnimation* from, const SkeletonAnimation* to, float duration) {
    for (Mix& mix : m_mixes) {
        if (mix.from == from && mix.to == to) {
            mix.duration = duration;
            return;
        }
    }
    m_mixes.push_back(Mix{from, to, duration});
}

float SkeletonMixTable::Get(const SkeletonAnimation* from, const SkeletonAnimation* to) const {
    for (const Mix& mix : m_mixes) {
        if (mix.from == from && mix.to == to) return mix.duration;
    }
    // A pair without an entry gives 0, which SetAnimation takes as a cut without a fade.
    return 0;
}

bool SkeletonAnimationState::SetAnimation(int32_t track, const SkeletonAnimation& animation, bool loop) {
    if (track < 0 || track >= kMaxTracks) return false;
    // Growing the list leaves null entries on the tracks skipped over, so the loops in Update and
    // Apply test for null.
    if (static_cast<size_t>(track) >= m_tracks.size()) m_tracks.resize(static_cast<size_t>(track) + 1);
    auto entry = std::make_unique<SkeletonTrack>();
    entry->animation = &animation;
    entry->loop = loop;
    std::unique_ptr<SkeletonTrack>& slot = m_tracks[static_cast<size_t>(track)];
    if (slot != nullptr) {
        const float mix = mixes.Get(slot->animation, &animation);
        if (mix > 0) {
            entry->mixDuration = mix;
            // Only the newest fade is kept: what the old entry faded from is dropped.
            slot->from.reset();
            entry->from = std::move(slot);
        }
    }
    // Without a fade this destroys the old entry at once; with one, the slot was already emptied
    // by the move into from.
    slot = std::move(entry);
    return true;
}

// Stops the track without a fade and drops any fade source with it. The pose is not touched, and
// other tracks keep their numbers.
void SkeletonAnimationState::ClearTrack(int32_t track) {
    if (track >= 0 && static_cast<size_t>(track) < m_tracks.size()) m_tracks[static_cast<size_t>(track)].reset();
}

void SkeletonAnimationState::Update(float seconds) {
    for (auto& track : m_tracks) {
        if (track != nullptr) AdvanceTrack(*track, seconds);
    }
}

void SkeletonAnimationState::Apply(SkeletonPose& pose) const {
    for (const auto& track : m_tracks) {
        if (track != nullptr) ApplyTrack(*track, pose, 1.0f);
    }
}

// Null for an unused track as well as a number out of range. The state keeps ownership, so the
// pointer should not be held across later changes to the track.
const SkeletonTrack* SkeletonAnimationState::Track(int32_t track) const {
    if (track < 0 || static_cast<size_t>(track) >= m_tracks.size()) return nullptr;
    return m_tracks[static_cast<size_t>(track)].get();
}
