// The pilot of the city's boss fight.
#include "BossPilots.h"

#include <algorithm>
#include <cmath>

namespace boss_down {
namespace {

// The city's pilot plans: each frame it tries every way of holding the
// direction keys over the next frames (one choice for the first few frames,
// then another) against where the boss, its parts and its shots will be if
// they keep their course (the volleys it will fire at the craft's place, a
// charging boss speeding up and steering toward the craft's height, all of it
// shifting against the craft's climb as the parallax moves it), and takes the
// way that is hit least and ends nearest the place it wants to be. That
// place: over the drifting boss, 70 pixels above its top, where a bomb let go
// at the next release falls on as many of its parts at once as it can; low in
// the view while the boss flies too high to be bombed; clear of it once it
// nears the left edge; on the right of the view while it charges.

constexpr int32_t kHorizon = 36;       // frames looked ahead
constexpr int32_t kFirstChoice = 8;    // frames the first choice of keys is held
constexpr float kParallax = 0.4f;      // what moves against the craft's climb, by this share of it
constexpr float kPush = 0.5f, kFriction = 0.2f, kTopSpeed = 8;
constexpr float kLeftmost = 80, kRightmost = 1000, kHighest = 80, kLowest = 640;  // the craft's place in the view
constexpr float kBombDrift = 2;  // a bomb's speed against the view
constexpr int32_t kBombAway = 30, kBombCycle = 76;     // a bomb leaves 30 frames into each 76-frame cycle
constexpr float kShotCost = 15, kContactCost = 5;
constexpr double kBombDamage = 50, kLastBlowFrom = 100;
// The boss well inside the view's edges as it judges them.
constexpr float kInViewFrom = -150, kInViewTo = kViewWidth + 150;

struct Rect {
    float left, top, right, bottom;
};
inline bool Meets(const Rect& a, const Rect& b) {
    return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}

// What hurts, view-relative: its box now and its speed against the view.
struct Thing {
    Rect box;
    float vx, vy;
    bool boss;          // the boss or a part: it moves as the boss does
    float wave = -100;  // a tail segment: its phase on the tail's wave
};

// The boss as it will move.
struct BossMotion {
    bool present = false;
    float x = 0, y = 0, hspeed = 0, vspeed = 0, acelera = 0;
    bool charging = false, dying = false;
    int32_t volley = 0, between = 0;  // its volley counters
    float wave = 0;                   // the tail's wave
    double life = 0;
};

struct Scene {
    float vx = 0, vy = 0;
    float craftX = 0, craftY = 0, craftH = 0, craftV = 0;  // view-relative place, and motion
    Rect craftBox;                                          // relative to the craft's place
    std::vector<Thing> things;
    BossMotion boss;
};

inline Rect RelativeBox(CLiveInstance* i, float vx, float vy) {
    const Box b = BoxOf(i);
    return Rect{b.left - vx, b.top - vy, b.right - vx, b.bottom - vy};
}

inline bool IsBossPart(int32_t object) {
    const auto& parts = s_watch.bossParts;
    return object == s_watch.bossObject || std::find(parts.begin(), parts.end(), object) != parts.end();
}

inline Scene Read(CLiveInstance* craft) {
    Scene scene;
    scene.vx = Run_Room->views[0].xview;
    scene.vy = Run_Room->views[0].yview;
    scene.craftX = craft->x - scene.vx;
    scene.craftY = craft->y - scene.vy;
    scene.craftH = craft->hspeed;
    scene.craftV = craft->vspeed;
    const Rect own = RelativeBox(craft, scene.vx, scene.vy);
    scene.craftBox = Rect{own.left - scene.craftX, own.top - scene.craftY, own.right - scene.craftX,
                          own.bottom - scene.craftY};
    if (CLiveInstance* boss = ActiveOf(s_watch.bossObject)) {
        BossMotion& m = scene.boss;
        m.present = true;
        m.x = boss->x - scene.vx;
        m.y = boss->y - scene.vy;
        m.hspeed = boss->hspeed;
        m.vspeed = boss->vspeed;
        const double life = fwl::SlotOf(boss->id, fwl::slot::vida).Real();
        m.acelera = static_cast<float>(fwl::SlotOf(boss->id, fwl::slot::acelera).Real());
        m.life = life;
        m.dying = life < 1;
        m.charging = !m.dying && boss->hspeed >= 6;
        m.volley = static_cast<int32_t>(fwl::SlotOf(boss->id, fwl::slot::contaDisparo).Real());
        m.between = static_cast<int32_t>(fwl::SlotOf(boss->id, fwl::slot::contaDisparo1).Real());
        m.wave = static_cast<float>(fwl::SlotOf(boss->id, fwl::slot::contaCola).Real());
    }
    for (CLiveInstance* i = Run_Room->active.first; i != nullptr; i = i->chain_next) {
        if (!Live(i) || i->object_index == fwl::object::PowerUps) continue;
        if (!DescendsFrom(i->object_index, fwl::object::Enemigo)) continue;
        const Rect box = RelativeBox(i, scene.vx, scene.vy);
        if (box.right < box.left || box.right < -400 || box.left > kViewWidth + 2600) continue;
        const bool boss = IsBossPart(i->object_index);
        if (boss && !scene.boss.present) continue;  // the parts left behind by a wreck
        Thing thing{box, i->hspeed - kScroll, i->vspeed, boss};
        if (i->object_index == fwl::object::CoalCola) {
            // Its place in the tail, from where the boss put it (before it moved on).
            const float index = std::round((scene.boss.x + scene.vx - scene.boss.hspeed - 54 - i->x) / 45);
            thing.wave = scene.boss.wave - 0.1f + index;
        }
        scene.things.push_back(thing);
    }
    return scene;
}

// The craft under a hold of keys for one frame: a push of 0.5 per key, the top
// speed and friction, the view's edges.
struct Craft {
    float x, y, h, v;
};
inline void Advance(Craft& c, int32_t horizontal, int32_t vertical) {
    c.h += kPush * horizontal;
    c.v += kPush * vertical;
    float speed = std::hypot(c.h, c.v);
    if (speed > kTopSpeed) {
        c.h *= kTopSpeed / speed;
        c.v *= kTopSpeed / speed;
        speed = kTopSpeed;
    }
    if (speed > 0) {
        const float slower = std::max(0.0f, speed - kFriction) / speed;
        c.h *= slower;
        c.v *= slower;
    }
    c.x += c.h;
    c.y += c.v;
    if (c.x < kLeftmost) c.x = kLeftmost, c.h = std::max(c.h, 0.0f) + 0.3f;
    if (c.x > kRightmost) c.x = kRightmost, c.h = std::min(c.h, 0.0f) - 0.3f;
    if (c.y < kHighest) c.y = kHighest, c.v = std::max(c.v, 0.0f) + 0.3f;
    if (c.y > kLowest) c.y = kLowest, c.v = std::min(c.v, 0.0f) - 0.3f;
}

// The boss one frame on, steering toward the craft's height while it charges.
inline void Advance(BossMotion& b, float craftY, float climb) {
    if (!b.present) return;
    if (b.charging) {
        b.hspeed += b.acelera;
        b.acelera += 0.001f;
        if (craftY > b.y) b.vspeed = std::min(b.vspeed + 0.1f, 4.0f);
        else if (craftY < b.y) b.vspeed = std::max(b.vspeed - 0.1f, -4.0f);
    } else {
        b.hspeed -= 0.001f;
        if (b.dying) b.vspeed += 0.05f;
    }
    b.x += b.hspeed - kScroll;
    b.y += b.vspeed - kParallax * climb;
}

// Whether the boss fires in this frame: four shots at the end of its 83-frame
// cycle while it drifts inside the view.
inline bool Fires(BossMotion& b) {
    if (!b.present) return false;
    if (++b.volley > 82) {
        b.volley = 0;
        return false;
    }
    if (b.volley <= 70 || b.hspeed >= 6 || b.x <= 0 || b.x >= kViewWidth) return false;
    if (++b.between <= 2) return false;
    b.between = 0;
    return true;
}

// A shot the boss will fire: where it is and its speed against the view.
struct Bullet {
    float x, y, vx, vy;
    bool spent;
};
constexpr float kBulletHalf = 12;

// The boss's shot at the craft at (x, y): aimed 200 pixels ahead of it, faster at a craft on its right.
inline Bullet AimedAt(const BossMotion& b, float x, float y) {
    const float dx = x + 200 - b.x, dy = y - b.y;
    const float length = std::max(1.0f, std::hypot(dx, dy));
    const float speed = x > b.x ? 14.0f : 8.0f;
    return Bullet{b.x, b.y, speed * dx / length - kScroll, speed * dy / length, false};
}

// The place the planner wants the craft at, and the frame it matters most.
struct Goal {
    float x, y;
    int32_t at;  // frames from now; past the horizon: the horizon's end
};

// Frames until the next bomb leaves, the bomb key held all along.
inline int32_t FramesToBombAway(CLiveInstance* craft) {
    const int32_t going = static_cast<int32_t>(fwl::SlotOf(craft->id, fwl::slot::bombeando).Real());
    const int32_t count = static_cast<int32_t>(fwl::SlotOf(craft->id, fwl::slot::contAnimBomb).Real());
    if (going == 1 && count < kBombAway) return kBombAway - count;
    return kBombCycle - count + kBombAway;
}

constexpr float kBombBayX = 6, kBombBayY = -52;  // where a bomb leaves, from the craft's place (its bay rides high)

// The boss's parts in the coming frames, the boss going on as it does and the
// tail waving; and where the boss is.
constexpr int32_t kBombLookAhead = 180;
struct BossAheadFrame {
    float x, y;
    std::vector<Rect> parts;
};
using BossAheadFrames = std::vector<BossAheadFrame>;

inline BossAheadFrames BossAhead(const Scene& scene, float craftY, int32_t frames, float shift) {
    BossAheadFrames ahead;
    BossMotion boss = scene.boss;
    const float bx = boss.x, by = boss.y;
    boss.y += shift;
    for (int32_t t = 0; t <= frames; ++t) {
        if (t > 0) Advance(boss, craftY, 0);
        BossAheadFrame frame{boss.x, boss.y, {}};
        const float dx = boss.x - bx, dy = boss.y - by;
        for (const Thing& thing : scene.things) {
            if (!thing.boss) continue;
            float wave = 0;
            if (thing.wave > -100) wave = 20 * (std::sin(thing.wave + 0.1f * t) - std::sin(thing.wave));
            // Drawn shapes fill their boxes less at the edges.
            frame.parts.push_back(Rect{thing.box.left + dx + 6, thing.box.top + dy + wave + 3, thing.box.right + dx - 6,
                                       thing.box.bottom + dy + wave});
        }
        ahead.push_back(std::move(frame));
    }
    return ahead;
}

// How many of the boss's parts a bomb let go from (x, y) `away` frames from
// now meets at once when it first meets one (0: it falls past them all), and
// the frame it does.
struct BombHit {
    int32_t parts = 0;
    int32_t at = 0;
};
inline BombHit PartsABombMeets(const BossAheadFrames& ahead, float x, float y, int32_t away) {
    float px = x + kBombBayX, py = y + kBombBayY, fall = 0;
    for (int32_t t = away + 1; t < static_cast<int32_t>(ahead.size()) && py < kViewHeight + 80; ++t) {
        fall += kBombGravity;
        px += kBombDrift;
        py += fall;
        const Rect bomb{px - 6, py - 7, px + 6, py + 6};
        int32_t met = 0;
        for (const Rect& part : ahead[static_cast<size_t>(t)].parts) met += Meets(bomb, part) ? 1 : 0;
        if (met > 0) return BombHit{met, t};
    }
    return BombHit{};
}

inline Rect BossTop(const Scene& scene) {
    Rect all{1e9f, 1e9f, -1e9f, -1e9f};
    for (const Thing& thing : scene.things) {
        if (!thing.boss) continue;
        all.left = std::min(all.left, thing.box.left);
        all.top = std::min(all.top, thing.box.top);
        all.right = std::max(all.right, thing.box.right);
        all.bottom = std::max(all.bottom, thing.box.bottom);
    }
    return all;
}

inline Goal ChooseGoal(const Scene& scene, CLiveInstance* craft) {
    const BossMotion& boss = scene.boss;
    if (!boss.present || boss.dying) return Goal{300, 360, kHorizon};
    if (boss.charging) return Goal{kRightmost - 60, 360, kHorizon};
    const Rect all = BossTop(scene);
    if (all.left > kViewWidth + 300) return Goal{700, 200, kHorizon};
    const int32_t away = FramesToBombAway(craft);
    const float craftBottom = scene.craftBox.bottom;
    // The row 70 pixels over the boss's top, as the parallax will have moved
    // the boss when the craft gets there.
    const float lift = -kParallax;  // the boss's move for each pixel the craft goes down
    const float wanted = (all.top - lift * scene.craftY - craftBottom - 70) / (1 - lift);
    const float row = std::max(kHighest, std::min(kLowest, wanted));
    const float shift = lift * (row - scene.craftY);
    if (row + craftBottom + 10 < all.top + shift) {
        // The middle of the longest stretch of release places from which the
        // bomb falls on the most parts at once.
        const BossAheadFrames ahead = BossAhead(scene, row, std::min(kBombLookAhead, away + 100), shift);
        constexpr float kStep = 6;
        int32_t bestMet = 0;
        float bestFrom = 0, bestTo = -1, from = -1;
        int32_t runMet = 0;
        for (float x = kLeftmost; x <= kRightmost + kStep; x += kStep) {
            const BombHit hit = x <= kRightmost ? PartsABombMeets(ahead, x, row, away) : BombHit{};
            int32_t met = hit.parts;
            if (met > 0 && met * kBombDamage >= boss.life) {
                // The last blow. It is dealt inside the view, where the wreck
                // is seen to fall; and through a part it is taken over in the
                // boss's next step, the one that marks the death, so it is
                // kept small enough that the frames in which the life is seen
                // to fall to the craft's weapons hold nearly all of it.
                const float bossX = ahead[static_cast<size_t>(hit.at)].x;
                if (boss.life > kLastBlowFrom || bossX < kInViewFrom || bossX > kInViewTo) met = 0;
            }
            if (from >= 0 && met != runMet) {
                const float to = x - kStep;
                if (runMet > bestMet || (runMet == bestMet && to - from > bestTo - bestFrom)) {
                    bestMet = runMet, bestFrom = from, bestTo = to;
                }
                from = -1;
            }
            if (met > 0 && from < 0) from = x, runMet = met;
        }
        if (bestMet > 0) return Goal{(bestFrom + bestTo) / 2, row, away};
    }
    // Too high to bomb: low in the view, where the parallax lifts it further
    // and its shots come from far. No longer over a place a bomb could reach:
    // clear of it, on its right, over or under it.
    if (!(row + craftBottom + 10 < all.top + shift)) return Goal{600, 540, kHorizon};
    const float clearX = std::min(kRightmost, all.right + 250);
    const float clearY = all.top - 150 >= kHighest + 40 ? all.top - 150 : std::min(kLowest, all.bottom + 150);
    return Goal{clearX, clearY, kHorizon};
}

// The harm a way of holding the keys meets, and how far it ends from the goal.
// The keys chosen a frame ago: the playback file is written a frame ahead,
// so they hold in the coming frame and a choice made now in the one after.
inline int32_t s_comingH = 0, s_comingV = 0;

inline float Cost(const Scene& scene, const Goal& goal, int32_t h1, int32_t v1, int32_t h2, int32_t v2) {
    Craft craft{scene.craftX, scene.craftY, scene.craftH, scene.craftV};
    BossMotion boss = scene.boss;
    const float bx = boss.x, by = boss.y;
    float shift = 0;  // the parallax's push on everything, so far
    float harm = 0;
    std::vector<uint8_t> shotDone(scene.things.size(), 0);
    Bullet coming[8];
    int32_t comingCount = 0;
    float weight = 1;
    float goalCost = 0;
    for (int32_t t = 1; t <= kHorizon; ++t) {
        const float before = craft.y;
        if (t == 1) Advance(craft, s_comingH, s_comingV);
        else if (t <= kFirstChoice) Advance(craft, h1, v1);
        else Advance(craft, h2, v2);
        const float climb = craft.y - before;
        shift -= kParallax * climb;
        if (Fires(boss) && comingCount < 8) coming[comingCount++] = AimedAt(boss, craft.x, craft.y);
        Advance(boss, craft.y, climb);
        weight *= 0.97f;
        const Rect me{craft.x + scene.craftBox.left - 4, craft.y + scene.craftBox.top - 4,
                      craft.x + scene.craftBox.right + 4, craft.y + scene.craftBox.bottom + 4};
        bool touching = false;
        for (size_t k = 0; k < scene.things.size(); ++k) {
            const Thing& thing = scene.things[k];
            float dx, dy;
            if (thing.boss) {
                dx = boss.x - bx;
                dy = boss.y - by;
            } else {
                if (shotDone[k] != 0) continue;
                dx = thing.vx * t;
                dy = thing.vy * t + shift;
            }
            const Rect at{thing.box.left + dx, thing.box.top + dy, thing.box.right + dx, thing.box.bottom + dy};
            if (!Meets(me, at)) continue;
            if (thing.boss) {
                touching = true;
            } else {
                shotDone[k] = 1;
                harm += kShotCost * weight;
            }
        }
        if (touching) harm += kContactCost * weight;
        for (int32_t k = 0; k < comingCount; ++k) {
            Bullet& bullet = coming[k];
            bullet.x += bullet.vx;
            bullet.y += bullet.vy - kParallax * climb;
            const Rect at{bullet.x - kBulletHalf, bullet.y - kBulletHalf, bullet.x + kBulletHalf,
                          bullet.y + kBulletHalf};
            if (!bullet.spent && Meets(me, at)) {
                harm += kShotCost * weight;
                bullet.spent = true;
            }
        }
        if (t == std::min(goal.at, kHorizon)) {
            goalCost = std::abs(craft.x - goal.x) / 100 + std::abs(craft.y - goal.y) / 50;
        }
    }
    return harm * 10 + goalCost;
}

// A boss killed outside the view ends the level in the same step, before its
// death is seen: once a blow could kill it, the weapons are held only while
// what they let go would meet it inside the view. A bomb cycle, once begun,
// lets its bomb go 30 frames on and that bomb falls for up to 80 more.
inline bool InViewAlong(const BossMotion& boss, int32_t from, int32_t to) {
    const float drift = boss.hspeed - kScroll;
    return boss.x + drift * from >= kInViewFrom && boss.x + drift * from <= kInViewTo &&
           boss.x + drift * to >= kInViewFrom && boss.x + drift * to <= kInViewTo;
}
inline bool HoldBombs(const Scene& scene) {
    const BossMotion& boss = scene.boss;
    if (!boss.present || boss.dying || boss.life > kBombDamage * 4) return true;
    return !boss.charging && InViewAlong(boss, kBombAway + 2, kBombAway + 82);
}
inline bool HoldFire(const Scene& scene) {
    const BossMotion& boss = scene.boss;
    if (!boss.present || boss.dying || boss.life > 4) return true;
    return !boss.charging && InViewAlong(boss, 2, 32);
}

}  // namespace

std::vector<int32_t> CityPilot() {
    std::vector<int32_t> keys;
    if (Run_Room == nullptr || Room_CurrentIndex() != s_watch.level) return keys;
    CLiveInstance* craft = ActiveOf(fwl::object::VoreVevazo);
    if (craft == nullptr) {
        keys.push_back(kFireKey);
        keys.push_back(kBombKey);
        return keys;
    }
    if (s_watch.levelFrames <= 1) s_comingH = s_comingV = 0;
    const Scene scene = Read(craft);
    if (HoldFire(scene)) keys.push_back(kFireKey);
    if (HoldBombs(scene)) keys.push_back(kBombKey);
    const Goal goal = ChooseGoal(scene, craft);
    float best = 1e30f;
    int32_t bestH = 0, bestV = 0;
    for (int32_t h1 = -1; h1 <= 1; ++h1) {
        for (int32_t v1 = -1; v1 <= 1; ++v1) {
            for (int32_t h2 = -1; h2 <= 1; ++h2) {
                for (int32_t v2 = -1; v2 <= 1; ++v2) {
                    const float cost = Cost(scene, goal, h1, v1, h2, v2);
                    if (cost < best) best = cost, bestH = h1, bestV = v1;
                }
            }
        }
    }
    s_comingH = bestH;
    s_comingV = bestV;
    PushDirectionKeys(kPlayerOneKeys, bestH, bestV, &keys);
    return keys;
}

}  // namespace boss_down
