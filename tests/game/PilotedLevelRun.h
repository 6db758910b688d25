// Runs of a level as a player plays it: the embedded container, the real frame
// loop and a pilot whose keys reach the game only through the input playback
// (fire held, the craft weaving up and down). After every frame the run notes
// what a player would see: which of the level's placed enemies came into the
// view, which of them a shot of the craft reached (the shot spent its life on
// it and its life went down while the shot overlapped it), the boss's life and
// how much of it the craft's shots and bombs took, the craft's life, and the
// rooms entered.
#pragma once

#include "FrontEndRunSupport.h"
#include "layer/GameLayer.h"
#include "world/Collision.h"
#include "world/ObjectType.h"

#include <algorithm>
#include <map>

namespace piloted_run {

using namespace front_end_run;

constexpr int32_t kFireKey = 75;  // the default keys the start screen sets
constexpr int32_t kBombKey = 76;
constexpr float kViewWidth = 1080;
constexpr float kViewHeight = 720;

// A placed enemy of the level, from the room's first frame on.
struct Placed {
    int32_t id = -1;
    int32_t object = -1;
    float placedX = 0, placedY = 0;
    int32_t seenAt = -1;  // level frame it first stood inside the view
    int32_t hitAt = -1;   // level frame a shot of the craft first took life from it
};

struct LevelWatch {
    int32_t level = -1;
    int32_t bossObject = -1;
    int32_t levelFrames = 0;
    std::vector<Placed> placed;
    std::map<int32_t, size_t> byId;
    std::vector<double> craftLife;      // per level frame; -1e9 while there is no craft
    std::vector<double> bossLife;       // per level frame; -1e9 while the boss is not there
    std::vector<float> viewX;
    std::vector<int32_t> bossParts;     // objects whose damage goes to the boss
    double bossLifeByWeapons = 0;       // boss life lost in frames a spent weapon overlapped it or a part
    int32_t bossWeaponHits = 0;         // such frames
    int32_t bossGoneAt = -1;
};
inline LevelWatch s_watch;

inline bool DescendsFrom(int32_t object, int32_t ancestor) {
    const CObjectType* type = Object_FindByIndex(object);
    for (int32_t step = 0; type != nullptr && step < 64; ++step) {
        if (type->parent_index == ancestor) return true;
        if (!Object_IsValid(type->parent_index)) return false;
        type = Object_FindByIndex(type->parent_index);
    }
    return false;
}

inline bool Overlap(CLiveInstance* a, CLiveInstance* b) {
    Instance_UpdateBoundingBox(a);
    Instance_UpdateBoundingBox(b);
    return a->bbox_left <= b->bbox_right && b->bbox_left <= a->bbox_right && a->bbox_top <= b->bbox_bottom &&
           b->bbox_top <= a->bbox_bottom;
}

inline bool Live(const CLiveInstance* i) { return i->marked == 0; }

// The craft's live shots and bombs before this frame: id and life.
inline std::map<int32_t, double> s_shotsBefore;
inline std::map<int32_t, double> s_enemyLifeBefore;

inline void NotePlaced() {
    for (InstanceChain* chain : {&Run_Room->active, &Run_Room->deactivated}) {
        for (CLiveInstance* i = chain->first; i != nullptr; i = i->chain_next) {
            if (!Live(i) || !DescendsFrom(i->object_index, fwl::object::Enemigo)) continue;
            if (i->object_index == fwl::object::PowerUps) continue;
            Placed placed;
            placed.id = i->id;
            placed.object = i->object_index;
            placed.placedX = i->x;
            placed.placedY = i->y;
            s_watch.byId[i->id] = s_watch.placed.size();
            s_watch.placed.push_back(placed);
        }
    }
}

inline void WatchFrame() {
    const int32_t frame = s_watch.levelFrames;
    const CRoomView& view = Run_Room->views[0];
    s_watch.viewX.push_back(view.xview);
    double craftLife = -1e9, bossLife = -1e9;
    std::vector<CLiveInstance*> shots;
    for (CLiveInstance* i = Run_Room->active.first; i != nullptr; i = i->chain_next) {
        if (!Live(i)) continue;
        const bool weapon = i->object_index == fwl::object::Disparo || i->object_index == fwl::object::Bomba;
        if (weapon && i->x > -9000) shots.push_back(i);
    }
    // A shot that lost life since the last frame, and the enemies it overlaps now.
    std::vector<CLiveInstance*> spentShots;
    for (CLiveInstance* shot : shots) {
        const auto before = s_shotsBefore.find(shot->id);
        const double life = fwl::SlotOf(shot->id, fwl::slot::vida).Real();
        if (before != s_shotsBefore.end() && life < before->second) spentShots.push_back(shot);
    }
    std::map<int32_t, double> enemyLife;
    for (CLiveInstance* i = Run_Room->active.first; i != nullptr; i = i->chain_next) {
        if (!Live(i)) continue;
        if (i->object_index == fwl::object::VoreVevazo) craftLife = fwl::SlotOf(i->id, fwl::slot::vida).Real();
        if (i->object_index == s_watch.bossObject) bossLife = fwl::SlotOf(i->id, fwl::slot::vida).Real();
        const auto placed = s_watch.byId.find(i->id);
        if (placed == s_watch.byId.end()) continue;
        Placed& enemy = s_watch.placed[placed->second];
        const double life = fwl::SlotOf(i->id, fwl::slot::vida).Real();
        enemyLife[i->id] = life;
        Instance_UpdateBoundingBox(i);
        if (enemy.seenAt < 0 && i->bbox_right >= view.xview && i->bbox_left <= view.xview + kViewWidth &&
            i->bbox_bottom >= view.yview && i->bbox_top <= view.yview + kViewHeight) {
            enemy.seenAt = frame;
        }
        const auto lifeBefore = s_enemyLifeBefore.find(i->id);
        if (enemy.hitAt < 0 && lifeBefore != s_enemyLifeBefore.end() && life < lifeBefore->second) {
            for (CLiveInstance* shot : spentShots) {
                if (Overlap(shot, i)) enemy.hitAt = frame;
            }
        }
    }
    // The boss's life lost in this frame, when a spent weapon overlaps the boss or one of its parts.
    const double bossBefore = s_watch.bossLife.empty() ? -1e9 : s_watch.bossLife.back();
    if (bossLife != -1e9 && bossBefore != -1e9 && bossLife < bossBefore && bossLife > -5000) {
        bool reached = false;
        for (CLiveInstance* i = Run_Room->active.first; i != nullptr && !reached; i = i->chain_next) {
            const bool part = i->object_index == s_watch.bossObject ||
                              std::find(s_watch.bossParts.begin(), s_watch.bossParts.end(), i->object_index) !=
                                  s_watch.bossParts.end();
            if (!Live(i) || !part) continue;
            for (CLiveInstance* shot : spentShots) reached = reached || Overlap(shot, i);
        }
        if (reached) {
            s_watch.bossLifeByWeapons += bossBefore - bossLife;
            ++s_watch.bossWeaponHits;
        }
    }
    if (s_watch.bossGoneAt < 0 && bossLife == -1e9 && !s_watch.bossLife.empty() && s_watch.bossLife.back() != -1e9) {
        s_watch.bossGoneAt = frame;
    }
    s_watch.craftLife.push_back(craftLife);
    s_watch.bossLife.push_back(bossLife);
    s_shotsBefore.clear();
    for (CLiveInstance* shot : shots) s_shotsBefore[shot->id] = fwl::SlotOf(shot->id, fwl::slot::vida).Real();
    s_enemyLifeBefore = enemyLife;
}

// Where the view is carried before the level's third frame (0: it is not), as
// the scrolling would carry it after many thousand frames, with the craft.
inline float s_carryViewTo = 0;

inline void CarryTheView() {
    Run_Room->views[0].xview = s_carryViewTo;
    for (InstanceChain* chain : {&Run_Room->active, &Run_Room->deactivated}) {
        for (CLiveInstance* i = chain->first; i != nullptr; i = i->chain_next) {
            if (i->object_index == fwl::object::VoreVevazo) i->SetPosition(s_carryViewTo + 160, i->y);
        }
    }
}

inline int32_t WatchedFrame() {
    if (Run_Room != nullptr && Room_CurrentIndex() == s_watch.level && s_watch.levelFrames == 2 && s_carryViewTo != 0) {
        CarryTheView();
    }
    const int32_t speed = SteeredFrame();
    if (Run_Room == nullptr || Room_CurrentIndex() != s_watch.level) return speed;
    if (s_watch.levelFrames == 0) NotePlaced();
    WatchFrame();
    ++s_watch.levelFrames;
    return speed;
}

// The pilot: fire (and, when asked, the bomb key) held from the level's first
// frames, the craft weaving up and down in turns of `turn` frames.
inline PlaybackScript Pilot(int32_t frames, int32_t turn, bool bombs = false) {
    PlaybackScript script;
    script.Hold(kFireKey, 2, frames - 1);
    if (bombs) script.Hold(kBombKey, 2, frames - 1);
    for (int32_t f = 40, k = 0; f + turn < frames; f += turn, ++k) script.Hold(k % 2 == 0 ? kUp : 40, f, f + turn / 2);
    return script;
}

class PilotedLevelRun : public FrontEndRun {
protected:
    void Start(int32_t level, int32_t bossObject, int32_t frames, float carryViewTo = 0) {
        Runner_SetFrameRoutine(&WatchedFrame);
        TestControls controls = TestControls_Get();
        controls.frameLimit = frames;
        TestControls_Set(controls);
        s_watch = LevelWatch{};
        s_watch.level = level;
        s_watch.bossObject = bossObject;
        s_carryViewTo = carryViewTo;
        s_shotsBefore.clear();
        s_enemyLifeBefore.clear();
    }
};

}  // namespace piloted_run
