// The pilots of the sea's boss fight, a game of two.
#include "BossPilots.h"

#include <cmath>

namespace boss_down {
namespace {

// The sea's pilots, one per craft of a two-player game. The submarine drifts
// back through the view on the surface, 1 pixel a step against it, while four
// machine guns and two turrets on its deck fire at the nearer craft; left
// behind, it dives and comes back on the surface ahead. Each craft keeps
// above the deck at a height of its own, at the spot from which a bomb let go
// now lands on its stretch of the deck, and bombs only when that spot is in
// reach. Each frame it takes, of the moves it could hold (each direction or
// none, for a few frames or long), the one whose way stays clear of every
// bullet, shell, rocket and hull it can see and of those the guns will fire
// on their counts at where the craft will then be (paths against the view,
// with the parallax the player-1 craft's climb gives them), and that ends
// nearest that spot.
constexpr int32_t kSeaHorizon = 40;  // frames a move is followed ahead
constexpr float kSeaRowOne = 200;    // the bombing heights, from the view's top
constexpr float kSeaRowTwo = 400;
constexpr float kReachLeft = 90;  // the bombing spot's leftmost and rightmost places in the view
constexpr float kReachRight = 940;
constexpr float kWaitX = 700;  // where a craft waits while the deck is out of reach

struct SeaMover {
    float left, top, right, bottom;  // view-relative box when it was seen or fired
    float vx, vy, ax;                // view-relative speeds; the rocket's pull to the left
    float gravity;
    int32_t born = 0;  // the frame ahead it was fired at
};

struct CraftMotion {
    float x, y, hs, vs;
};

// One frame of the craft's own motion (view-relative): the held directions, the
// top speed and friction, and the view's edges, which its box `own` (about its
// position) keeps inside.
CraftMotion StepCraft(CraftMotion m, const Box& own, int32_t horizontal, int32_t vertical) {
    m.hs += 0.5f * horizontal;
    m.vs += 0.5f * vertical;
    float speed = std::hypot(m.hs, m.vs);
    if (speed > 8) {
        m.hs *= 8 / speed;
        m.vs *= 8 / speed;
        speed = 8;
    }
    if (speed > 0) {
        const float slower = std::max(0.0f, speed - 0.2f);
        m.hs *= slower / speed;
        m.vs *= slower / speed;
    }
    m.x = std::max<float>(-own.left, std::min<float>(kViewWidth - own.right, m.x + m.hs));
    m.y = std::max<float>(-own.top, std::min<float>(kViewHeight - own.bottom, m.y + m.vs));
    return m;
}

std::vector<SeaMover> SeaMovers(float vx, float vy) {
    std::vector<SeaMover> movers;
    for (CLiveInstance* i = Run_Room->active.first; i != nullptr; i = i->chain_next) {
        if (!Live(i) || i->object_index == fwl::object::PowerUps) continue;
        if (!DescendsFrom(i->object_index, fwl::object::Enemigo)) continue;
        const Box box = BoxOf(i);
        if (box.right < box.left) continue;
        if (box.right < vx - 200 || box.left > vx + kViewWidth + 400) continue;
        const int32_t o = i->object_index;
        movers.push_back(SeaMover{box.left - vx, box.top - vy, box.right - vx, box.bottom - vy,
                                  static_cast<float>(i->hspeed) - kScroll, static_cast<float>(i->vspeed),
                                  o == fwl::object::Rocket ? -0.1f : 0.0f, o == fwl::object::Canonazo ? 0.05f : 0.0f,
                                  0});
    }
    return movers;
}

// A machine gun or turret on the deck, and when it fires next.
struct SeaGun {
    float x, y;            // view-relative
    float count1, count2;  // its counters
    bool turret;
};

std::vector<SeaGun> SeaGuns(float vx, float vy) {
    std::vector<SeaGun> guns;
    for (CLiveInstance* i = Run_Room->active.first; i != nullptr; i = i->chain_next) {
        const bool turret = i->object_index == fwl::object::Torreta;
        if (!Live(i) || (i->object_index != fwl::object::Machingun && !turret)) continue;
        if (fwl::SlotOf(i->id, fwl::slot::permiso).Real() != 1) continue;
        if (turret && fwl::SlotOf(i->id, fwl::slot::vida).Real() != 0) continue;
        const float x = static_cast<float>(i->x) - vx;
        if (x < -300 || x > kViewWidth + 300) continue;
        const double count = fwl::SlotOf(i->id, turret ? fwl::slot::contador : fwl::slot::contador1).Real();
        const double burst = turret ? 0 : fwl::SlotOf(i->id, fwl::slot::contador2).Real();
        guns.push_back(
            SeaGun{x, static_cast<float>(i->y) - vy, static_cast<float>(count), static_cast<float>(burst), turret});
    }
    return guns;
}

// One counting step of a gun; true when it fires in it.
bool GunFires(SeaGun& g) {
    if (g.x <= 0 || g.x >= kViewWidth) return false;
    if (g.turret) {
        g.count1 += 1;
        if (g.count1 > 300) {
            g.count1 = 0;
            return true;
        }
        return false;
    }
    g.count1 += 1;
    if (g.count1 <= 180) return false;
    if (g.count1 > 210) g.count1 = g.count2 = 0;
    g.count2 += 1;
    if (g.count2 <= 5) return false;
    g.count2 = 0;
    return true;
}

// A bullet or shell a gun fires `t` frames ahead from (x, y) in direction `a` (degrees).
SeaMover Fired(float x, float y, float a, bool shell, int32_t t) {
    const float r = a * static_cast<float>(M_PI) / 180;
    const float vx = 10 * std::cos(r) - (shell ? kScroll : 0.0f), vy = -10 * std::sin(r);
    return SeaMover{x - 16, y - 16, x + 16, y + 16, vx, vy, 0, shell ? 0.05f : 0.0f, t};
}

// The first frame at which the craft (its box `own` about its position),
// holding the move for `hold` frames and then none, meets a mover or what the
// guns fire meanwhile; `end` is where it is 20 frames ahead.
int32_t SeaMeeting(const std::vector<SeaMover>& seen, std::vector<SeaGun> guns, const Box& own, CraftMotion m,
                   int32_t horizontal, int32_t vertical, int32_t hold, bool withParallax, CraftMotion* end) {
    const float halfW = (own.right - own.left) / 2.0f + 12, halfH = (own.bottom - own.top) / 2.0f + 12;
    const float startY = m.y;
    std::vector<SeaMover> movers = seen;
    for (int32_t t = 1; t <= kSeaHorizon; ++t) {
        m = StepCraft(m, own, t <= hold ? horizontal : 0, t <= hold ? vertical : 0);
        if (t == 20) *end = m;
        const float parallax = withParallax ? -0.4f * (m.y - startY) : 0.0f;
        // The guns fire at where the craft is then: a bullet along the aim, a shell up the turret's arc.
        for (SeaGun& g : guns) {
            g.x -= 1;  // the hull drifts back against the view
            if (!GunFires(g)) continue;
            const float gy = g.y + parallax;
            float a = std::atan2(gy - m.y, m.x - g.x) * 180 / static_cast<float>(M_PI);
            if (g.turret) {
                while (a < 0) a += 360;
                a = std::min(150.0f, std::max(45.0f, a));
                const float r = a * static_cast<float>(M_PI) / 180;
                movers.push_back(Fired(g.x + 100 * std::cos(r), gy - 60 * std::sin(r) - parallax, a - 25, true, t));
            } else {
                const float r = a * static_cast<float>(M_PI) / 180;
                movers.push_back(Fired(g.x + 100 * std::cos(r), gy - 100 * std::sin(r) - parallax, a, false, t));
            }
        }
        for (const SeaMover& d : movers) {
            if (d.born >= t) continue;
            const float u = static_cast<float>(t - d.born);
            const float dx = d.vx * u + 0.5f * d.ax * u * u, dy = d.vy * u + 0.5f * d.gravity * u * u + parallax;
            if (d.left + dx - halfW <= m.x && m.x <= d.right + dx + halfW && d.top + dy - halfH <= m.y &&
                m.y <= d.bottom + dy + halfH) {
                return t;
            }
        }
    }
    return 1 << 20;
}

// A craft's keys: up, down, left, right, fire, bomb.

// One craft over the deck: `share` (0 to 1) picks the stretch of the deck its
// bombs are for, `row` its height; the parallax follows the player-1 craft only.
void FlyOverTheDeck(CLiveInstance* craft, const CraftKeys& k, float share, float row, bool parallax,
                    std::vector<int32_t>* keys) {
    keys->push_back(k.fire);
    CLiveInstance* boss = ActiveOf(s_watch.bossObject);
    const float vx = Run_Room->views[0].xview, vy = Run_Room->views[0].yview;
    const Box box = BoxOf(craft);
    const int32_t cx = static_cast<int32_t>(std::lround(craft->x)), cy = static_cast<int32_t>(std::lround(craft->y));
    const Box own{box.left - cx, box.top - cy, box.right - cx, box.bottom - cy};
    const CraftMotion now{static_cast<float>(craft->x) - vx, static_cast<float>(craft->y) - vy,
                          static_cast<float>(craft->hspeed), static_cast<float>(craft->vspeed)};
    float aimX = kWaitX, aimY = row;
    bool onTarget = false;
    if (boss != nullptr && boss->x < vx + kViewWidth + 600 && fwl::SlotOf(boss->id, fwl::slot::sumergido).Real() == 0 &&
        fwl::SlotOf(boss->id, fwl::slot::vida).Real() >= 1) {
        // Where a bomb let go now lands on the deck: on its stretch, or the nearest part still in reach.
        const Box hull = BoxOf(boss);
        const float fall = std::max(1.0f, static_cast<float>(hull.top) - (vy + aimY));
        const float t = std::sqrt(2 * fall / kBombGravity);
        const float carried = (static_cast<float>(boss->hspeed) - kScroll) * t - (kBombSpeed - kScroll) * t;
        const float left = hull.left + 60 - vx, right = hull.right - 60 - vx;
        const float target = std::max(left, std::min(right, left + share * (right - left)));
        aimX = target + carried;
        if (aimX < kReachLeft) aimX = std::min(kReachLeft, right + carried);
        if (aimX > kReachRight) aimX = std::max(kReachRight, left + carried);
        onTarget = aimX >= kReachLeft && aimX <= kReachRight;
        if (!onTarget) aimX = kWaitX;
    }
    // Bombs only for the deck: one that misses sinks ahead of the hull, which runs into it later.
    const bool dropping = fwl::SlotOf(craft->id, fwl::slot::bombeando).Real() == 1;
    if (onTarget && !dropping && std::abs(now.x - aimX) < 150) keys->push_back(k.bomb);
    const std::vector<SeaMover> movers = SeaMovers(vx, vy);
    const std::vector<SeaGun> guns = SeaGuns(vx, vy);
    float bestCost = 1e30f;
    int32_t bestH = 0, bestV = 0;
    for (int32_t h = -1; h <= 1; ++h) {
        for (int32_t v = -1; v <= 1; ++v) {
            for (int32_t hold : {3, 8, 16, kSeaHorizon}) {
                CraftMotion end = now;
                const int32_t met = SeaMeeting(movers, guns, own, now, h, v, hold, parallax, &end);
                float cost = std::abs(end.x - aimX) + 1.5f * std::abs(end.y - aimY);
                if (met <= kSeaHorizon) cost += 1e5f * (kSeaHorizon + 1 - met);
                if (cost < bestCost) {
                    bestCost = cost;
                    bestH = h;
                    bestV = v;
                }
            }
        }
    }
    PushDirectionKeys(k, bestH, bestV, keys);
}

}  // namespace

// Both crafts bomb the deck, player 1 its rear and player 2 its bow, at two heights.
std::vector<int32_t> SeaPilot() {
    std::vector<int32_t> keys;
    if (Run_Room == nullptr || Room_CurrentIndex() != s_watch.level) return keys;
    if (CLiveInstance* one = ActiveOf(fwl::object::VoreVevazo)) {
        FlyOverTheDeck(one, kPlayerOneKeys, 0.2f, kSeaRowOne, true, &keys);
    }
    if (CLiveInstance* two = ActiveOf(fwl::object::DeduRodi)) {
        FlyOverTheDeck(two, kPlayerTwoKeys, 0.8f, kSeaRowTwo, false, &keys);
    }
    return keys;
}

}  // namespace boss_down
