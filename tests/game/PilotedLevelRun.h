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
#include <cmath>
#include <cstring>
#include <fstream>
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
    // The boss is there in the level's first frame, before the level's control
    // object puts it to sleep: it wakes when it is there again after a frame
    // without it, and is gone at the last frame it is missed after that.
    int32_t bossWokenAt = -1;
    int32_t bossGoneAt = -1;
    std::map<int32_t, int32_t> partsReached;  // per part object: frames a spent weapon on it left it a hit to hand on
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

// A box in room pixels.
struct Box {
    int32_t left = 0, top = 0, right = -1, bottom = -1;
};

inline Box BoxOf(CLiveInstance* i) {
    Instance_UpdateBoundingBox(i);
    return Box{i->bbox_left, i->bbox_top, i->bbox_right, i->bbox_bottom};
}

// Whether the boxes meet, the second widened by `margin` (what moved in the step).
inline bool Meet(const Box& a, const Box& b, int32_t margin = 0) {
    return a.left <= b.right + margin && b.left - margin <= a.right && a.top <= b.bottom + margin &&
           b.top - margin <= a.bottom;
}

inline bool Overlap(CLiveInstance* a, CLiveInstance* b) { return Meet(BoxOf(a), BoxOf(b)); }

inline bool Live(const CLiveInstance* i) { return i->marked == 0; }

// The craft's live shots and bombs before this frame: their life and box.
struct ShotBefore {
    double life = 0;
    Box box;
};
inline std::map<int32_t, ShotBefore> s_shotsBefore;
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
    // The shots and bombs spent since the last frame: those that lost life, and
    // those gone back to their pool or destroyed (a bomb goes off on its hit),
    // each with its box before the frame and, when it is still out, now.
    std::vector<Box> spent;
    for (CLiveInstance* shot : shots) {
        const auto before = s_shotsBefore.find(shot->id);
        const double life = fwl::SlotOf(shot->id, fwl::slot::vida).Real();
        if (before != s_shotsBefore.end() && life < before->second.life) {
            spent.push_back(BoxOf(shot));
            spent.push_back(before->second.box);
        }
    }
    for (const auto& [id, before] : s_shotsBefore) {
        const bool stillOut = std::any_of(shots.begin(), shots.end(), [id = id](CLiveInstance* s) { return s->id == id; });
        if (!stillOut) spent.push_back(before.box);
    }
    const auto reachedBy = [&spent](CLiveInstance* target) {
        const Box box = BoxOf(target);
        return std::any_of(spent.begin(), spent.end(), [&box](const Box& shot) { return Meet(shot, box, 16); });
    };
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
        if (enemy.hitAt < 0 && lifeBefore != s_enemyLifeBefore.end() && life < lifeBefore->second && reachedBy(i)) {
            enemy.hitAt = frame;
        }
    }
    // The boss's life lost in this frame, when a spent weapon overlaps the boss or one of its parts.
    const double bossBefore = s_watch.bossLife.empty() ? -1e9 : s_watch.bossLife.back();
    // The last blow is counted as what was left of its life: the death marks the life far below zero.
    const bool diedNow = bossLife != -1e9 && bossLife <= -5000 && bossBefore != -1e9 && bossBefore > -5000;
    const double lost = diedNow ? std::max(0.0, bossBefore) : bossBefore - bossLife;
    if (bossLife != -1e9 && bossBefore != -1e9 && lost > 0 && (bossLife > -5000 || diedNow)) {
        bool reached = false;
        for (CLiveInstance* i = Run_Room->active.first; i != nullptr && !reached; i = i->chain_next) {
            const bool part = i->object_index == s_watch.bossObject ||
                              std::find(s_watch.bossParts.begin(), s_watch.bossParts.end(), i->object_index) !=
                                  s_watch.bossParts.end();
            if (Live(i) && part) reached = reachedBy(i);
        }
        if (reached) {
            s_watch.bossLifeByWeapons += lost;
            ++s_watch.bossWeaponHits;
        }
    }
    // A part holds the damage dealt to it until the boss's next step takes it over.
    for (CLiveInstance* i = Run_Room->active.first; i != nullptr; i = i->chain_next) {
        const bool part = std::find(s_watch.bossParts.begin(), s_watch.bossParts.end(), i->object_index) !=
                          s_watch.bossParts.end();
        if (!Live(i) || !part) continue;
        const auto life = fwl::SlotOf(i->id, fwl::slot::vida);
        if (life.IsNumber() && life.Real() < 0 && reachedBy(i)) ++s_watch.partsReached[i->object_index];
    }
    const bool wasThere = !s_watch.bossLife.empty() && s_watch.bossLife.back() != -1e9;
    if (s_watch.bossWokenAt < 0 && bossLife != -1e9 && !s_watch.bossLife.empty() && !wasThere) {
        s_watch.bossWokenAt = frame;
    }
    if (s_watch.bossWokenAt >= 0 && bossLife == -1e9 && wasThere) s_watch.bossGoneAt = frame;
    s_watch.craftLife.push_back(craftLife);
    s_watch.bossLife.push_back(bossLife);
    s_shotsBefore.clear();
    for (CLiveInstance* shot : shots) {
        s_shotsBefore[shot->id] = ShotBefore{fwl::SlotOf(shot->id, fwl::slot::vida).Real(), BoxOf(shot)};
    }
    s_enemyLifeBefore = enemyLife;
}

// Where the view is carried before the level's third frame (0: it is not), as
// the scrolling would carry it after many thousand frames, with the craft.
inline float s_carryViewTo = 0;
inline bool s_carryTheScenery = false;  // the scenery that keeps up with the view comes along

inline void CarryTheView() {
    const float from = Run_Room->views[0].xview;
    Run_Room->views[0].xview = s_carryViewTo;
    for (InstanceChain* chain : {&Run_Room->active, &Run_Room->deactivated}) {
        for (CLiveInstance* i = chain->first; i != nullptr; i = i->chain_next) {
            if (i->object_index == fwl::object::VoreVevazo) {
                i->SetPosition(s_carryViewTo + 160, i->y);
            } else if (s_carryTheScenery && i->x >= from - 600 && i->x < from + 2400 &&
                       !DescendsFrom(i->object_index, fwl::object::Enemigo)) {
                // The layers, searchlights and rays near the view, which a long flight keeps beside it.
                i->SetPosition(i->x + s_carryViewTo - from, i->y);
            }
        }
    }
}

// A pilot that answers what it sees with the keys it holds in the frame; they
// reach the game through the playback file, appended one frame ahead of it.
using PilotRoutine = std::vector<int32_t> (*)();
inline PilotRoutine s_pilot = nullptr;
inline std::vector<int32_t> s_heldBefore;

inline void AppendPilotFrame() {
    const std::vector<int32_t> held = s_pilot != nullptr ? s_pilot() : std::vector<int32_t>{};
    InputFrame frame;
    std::memset(&frame, 0, sizeof frame);
    for (int32_t key : held) {
        frame.keyDown[key] = 1;
        if (std::find(s_heldBefore.begin(), s_heldBefore.end(), key) == s_heldBefore.end()) {
            frame.keyPressed[key] = 1;
            frame.lastKey = key;
        }
    }
    for (int32_t key : s_heldBefore) {
        if (std::find(held.begin(), held.end(), key) == held.end()) frame.keyReleased[key] = 1;
    }
    frame.currentKey = held.empty() ? 0 : held.back();
    s_heldBefore = held;
    uint8_t bytes[kInputFrameBytes];
    InputFrame_Encode(frame, bytes);
    std::ofstream(s_playbackPath, std::ios::binary | std::ios::app)
        .write(reinterpret_cast<const char*>(bytes), sizeof bytes);
}

inline CLiveInstance* ActiveOf(int32_t object) {
    for (CLiveInstance* i = Run_Room->active.first; i != nullptr; i = i->chain_next) {
        if (Live(i) && i->object_index == object) return i;
    }
    return nullptr;
}

inline int32_t WatchedFrame() {
    if (s_pilot != nullptr) AppendPilotFrame();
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

// The aiming pilot: fire and bombs held; it flies level with its target while
// the target is ahead, sweeping 16 pixels over and under its height, keeps out
// of its way when it is behind or beside the craft, and turns away for 22
// frames from an enemy shot, shell, rocket, mine or flame coming within reach.
constexpr int32_t kDown = 40;
constexpr float kSweep = 16;
inline int32_t s_dodge = 0;  // frames left of a dodge, and its key
inline int32_t s_dodgeKey = 0;
inline int32_t s_sweepKey = kDown;

inline bool Threat(const CLiveInstance* craft, const CLiveInstance* i, float* dy) {
    const int32_t o = i->object_index;
    const bool bullet = o == fwl::object::Disparo1 || o == fwl::object::Disparo2 || o == fwl::object::Disparo3 ||
                        o == fwl::object::Canonazo || o == fwl::object::Rocket || o == fwl::object::Mina1 ||
                        o == fwl::object::Llama;
    const bool body = o == s_watch.bossObject;
    if (!bullet && !body) return false;
    const float dx = i->x - craft->x;
    *dy = i->y - craft->y;
    const float reachX = body ? 700 : 520;
    const float reachY = body ? 140 : 90;
    return dx > -reachX && dx < reachX && std::abs(*dy) < reachY;
}

inline std::vector<int32_t> AimingPilot() {
    std::vector<int32_t> keys;
    if (Run_Room == nullptr || Room_CurrentIndex() != s_watch.level) return keys;
    keys.push_back(kFireKey);
    keys.push_back(kBombKey);
    CLiveInstance* craft = ActiveOf(fwl::object::VoreVevazo);
    CLiveInstance* boss = ActiveOf(s_watch.bossObject);
    if (craft == nullptr) return keys;
    const float vx = Run_Room->views[0].xview;
    const float vy = Run_Room->views[0].yview;
    if (s_dodge > 0) {
        --s_dodge;
        keys.push_back(s_dodgeKey);
    } else {
        for (CLiveInstance* i = Run_Room->active.first; i != nullptr; i = i->chain_next) {
            float dy = 0;
            if (!Live(i) || !Threat(craft, i, &dy)) continue;
            const bool roomAbove = craft->y - vy > 200, roomBelow = vy + 720 - craft->y > 200;
            s_dodgeKey = (dy >= 0 && roomAbove) || !roomBelow ? kUp : kDown;
            s_dodge = 22;
            keys.push_back(s_dodgeKey);
            break;
        }
        if (s_dodge == 0 && boss != nullptr) {
            float target = boss->y;
            if (boss->x < craft->x + 350) {
                // Behind or beside the craft: keep out of its way, on the side with room.
                target = boss->y > vy + 360 ? boss->y - 330 : boss->y + 330;
            }
            target = std::max(vy + 90, std::min(vy + 630, target));
            // Sweep across the target's height: aimed shots then pass behind.
            if (craft->y < target - kSweep) s_sweepKey = kDown;
            else if (craft->y > target + kSweep) s_sweepKey = kUp;
            keys.push_back(s_sweepKey);
        }
    }
    if (craft->x > vx + 260) keys.push_back(kLeft);
    else if (craft->x < vx + 140) keys.push_back(kRight);
    return keys;
}

class PilotedLevelRun : public FrontEndRun {
protected:
    void Start(int32_t level, int32_t bossObject, int32_t frames, float carryViewTo = 0) {
        Runner_SetFrameRoutine(&WatchedFrame);
        LimitFrames(frames);
        s_watch = LevelWatch{};
        s_watch.level = level;
        s_watch.bossObject = bossObject;
        s_carryViewTo = carryViewTo;
        s_shotsBefore.clear();
        s_enemyLifeBefore.clear();
        s_pilot = nullptr;
        s_heldBefore.clear();
        s_dodge = 0;
        s_sweepKey = kDown;
        s_carryTheScenery = false;
    }
    // The run is steered by `pilot`, frame by frame, from its first frame.
    void Fly(PilotRoutine pilot) {
        s_pilot = pilot;
        s_playbackFrames = 1;
    }
};

}  // namespace piloted_run
