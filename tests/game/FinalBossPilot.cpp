// The pilot of the final stage's boss fight, on to the score entry.
#include "BossPilots.h"

#include <algorithm>
#include <cmath>

namespace boss_down {
namespace {

constexpr int32_t kPlanFrames = 48;
constexpr float kParallax = 0.4f;      // what keeps to the parallax moves by it against the craft's height
constexpr float kShellGravity = 0.05f;
constexpr float kFlameSlowing = 1.5f;
constexpr float kAccel = 0.5f, kFriction = 0.2f, kTopSpeed = 8;
constexpr float kCraftLeft = 80, kCraftRight = 1000, kCraftTop = 80, kCraftBottom = 640;  // where the view keeps the craft
constexpr float kBounceHeight = 236;  // the boss turns back within its sprite's height of the view's edges
constexpr float kBounceStep = 0.1f, kBounceSpeed = 2;
constexpr int32_t kBombCycle = 76, kBombLeaves = 30;

// A thing that moves, in view pixels: its box around its position and its motion.
struct Mover {
    float x, y, hs, vs;
    float left, top, right, bottom;  // the box, from the position
    float gravity = 0, slowing = 0;
    bool parallax = true;
    int32_t lasts = 1 << 20;  // steps before it is gone
    float harm = 5;
};

Mover MoverOf(CLiveInstance* i, float vx) {
    const Box box = BoxOf(i);
    Mover m{i->x - vx, i->y, i->hspeed - kScroll, i->vspeed, box.left - i->x, box.top - i->y, box.right - i->x,
            box.bottom - i->y};
    return m;
}

// Where the mover is `t` steps on, the craft having moved `craftDy` in height meanwhile.
void MoverAt(const Mover& m, int32_t t, float craftDy, float* x, float* y) {
    const float tt = static_cast<float>(t);
    *x = m.x + m.hs * tt - 0.5f * m.slowing * tt * (tt + 1);
    *y = m.y + m.vs * tt + 0.5f * m.gravity * tt * (tt + 1) - (m.parallax ? kParallax * craftDy : 0);
}

struct BossPath {
    std::vector<float> x, y;  // the boss's position per step ahead
    std::vector<Mover> pieces;  // body and parts, their boxes from the boss's position
    std::vector<Mover> cores;   // the same, drawn in to where their shapes surely are
};

// The boss ahead: straight on sideways, bouncing between its heights.
BossPath PredictBoss(CLiveInstance* boss, float vx, int32_t steps) {
    BossPath path;
    float x = boss->x - vx, y = boss->y, vs = boss->vspeed, hs = boss->hspeed;
    for (int32_t t = 0; t <= steps; ++t) {
        path.x.push_back(x);
        path.y.push_back(y);
        // It slows towards 4 and gathers speed again while less than 800 pixels ahead of the view's left edge.
        if (hs > 4) hs -= 0.01f;
        if (x < 800) hs += 0.02f;
        x += hs - kScroll;
        y += vs;
        if (y < kBounceHeight) vs = std::min(kBounceSpeed, vs + kBounceStep);
        else if (y > kViewHeight - kBounceHeight) vs = std::max(-kBounceSpeed, vs - kBounceStep);
    }
    for (CLiveInstance* i = Run_Room->active.first; i != nullptr; i = i->chain_next) {
        const auto& parts = s_watch.bossParts;
        const bool piece = i == boss || std::find(parts.begin(), parts.end(), i->object_index) != parts.end();
        if (!Live(i) || !piece) continue;
        const Box box = BoxOf(i);
        if (box.right < box.left) continue;
        Mover m{};
        m.left = box.left - boss->x;
        m.right = box.right - boss->x;
        m.top = box.top - boss->y;
        m.bottom = box.bottom - boss->y;
        path.pieces.push_back(m);
        // Where a bomb surely meets the piece's shape, not only its box.
        const float inX = i == boss ? 50 : 25, inY = i == boss ? 20 : 15;
        m.left += inX, m.right -= inX, m.top += inY, m.bottom -= inY;
        path.cores.push_back(m);
    }
    return path;
}

struct CraftState {
    float x, y, hs, vs;
};

void StepCraft(CraftState* c, int32_t h, int32_t v) {
    c->hs += kAccel * static_cast<float>(h);
    c->vs += kAccel * static_cast<float>(v);
    float speed = std::hypot(c->hs, c->vs);
    if (speed > kTopSpeed) {
        c->hs *= kTopSpeed / speed;
        c->vs *= kTopSpeed / speed;
        speed = kTopSpeed;
    }
    if (speed > 0) {
        const float slower = std::max(0.0f, speed - kFriction);
        c->hs *= slower / speed;
        c->vs *= slower / speed;
    }
    c->x += c->hs;
    c->y += c->vs;
    if (c->x < kCraftLeft) c->x = kCraftLeft, c->hs += 0.3f;
    else if (c->x > kCraftRight) c->x = kCraftRight, c->hs -= 0.3f;
    if (c->y < kCraftTop) c->y = kCraftTop, c->vs += 0.3f;
    else if (c->y > kCraftBottom) c->y = kCraftBottom, c->vs -= 0.3f;
}

bool Touches(float ax, float ay, const Box& own, float bx, float by, const Mover& m, float margin) {
    return ax + own.left - margin <= bx + m.right && bx + m.left <= ax + own.right + margin &&
           ay + own.top - margin <= by + m.bottom && by + m.top <= ay + own.bottom + margin;
}

// Steps before the next bomb leaves while the bomb key stays held.
int32_t StepsToBomb(CLiveInstance* craft) {
    const bool dropping = fwl::SlotOf(craft->id, fwl::slot::bombeando).Real() == 1;
    const int32_t count = fwl::SlotOf(craft->id, fwl::slot::contAnimBomb).Int();
    // Pressed now, the key is read two frames on.
    if (!dropping) return kBombLeaves + 1;
    return count < kBombLeaves ? kBombLeaves - count : kBombCycle - count + kBombLeaves + 1;
}

// How far a bomb let go at (x, y) in view pixels, `at` steps ahead, passes
// from the boss and its parts (0: it lands on them).
float BombMiss(const BossPath& boss, float x, float y, int32_t at) {
    float miss = 1e9f, bx = x, by = y, bvs = 0;
    for (int32_t t = at; t < static_cast<int32_t>(boss.x.size()) && by < kViewHeight; ++t) {
        bx += kBombSpeed - kScroll;
        bvs += kBombGravity;
        by += bvs;
        for (const Mover& p : boss.cores) {
            const float l = boss.x[t] + p.left, r = boss.x[t] + p.right, top = boss.y[t] + p.top, bot = boss.y[t] + p.bottom;
            const float dx = bx < l ? l - bx : (bx > r ? bx - r : 0);
            const float dy = by < top ? top - by : (by > bot ? by - bot : 0);
            miss = std::min(miss, std::hypot(dx, dy));
        }
        if (miss == 0) break;
    }
    return miss;
}

}  // namespace

// The final stage's pilot plans, for a boss that keeps pace in the right of the
// view, bounces between its heights and turns aimed bursts on the craft: every
// frame it tries the key pairs it could hold for the next frames (held all
// along, let go, or turned half way), follows the craft, the boss with its
// parts and whatever hurts along each of them (each on its own motion:
// straight, falling, burning out; the beak's next shots aimed where the craft
// will be; the boss bouncing between its heights; all that keeps to the
// parallax moving against the craft's own height), and takes the pair that
// meets nothing soonest, keeps clear of the boss and of the view's edges, and
// brings the craft high over the boss's head, or level with it and well before
// it while the boss stands too high to be bombed. It begins a bomb cycle only
// when the bomb would land on the boss or a part. Out of the level it holds the
// fire key, which skips the story screen, until the last room the level ends
// into.
std::vector<int32_t> FinalPilot() {
    std::vector<int32_t> keys;
    if (Run_Room == nullptr) return keys;
    if (Room_CurrentIndex() != s_watch.level) {
        if (!s_watch.bossLife.empty() && Room_CurrentIndex() != fwl::room::enterScores) keys.push_back(kFireKey);
        return keys;
    }
    keys.push_back(kFireKey);
    CLiveInstance* craft = ActiveOf(fwl::object::VoreVevazo);
    if (craft == nullptr) return keys;
    const float vx = Run_Room->views[0].xview;
    CLiveInstance* boss = ActiveOf(s_watch.bossObject);
    const bool fighting = boss != nullptr && boss->x - vx < kViewWidth + 100 && boss->y > 0 &&
                          fwl::SlotOf(boss->id, fwl::slot::vida).Real() > 0;
    const Box ownBox = BoxOf(craft);
    const Box own{static_cast<int32_t>(ownBox.left - craft->x), static_cast<int32_t>(ownBox.top - craft->y),
                  static_cast<int32_t>(ownBox.right - craft->x), static_cast<int32_t>(ownBox.bottom - craft->y)};
    // What hurts, on its own way.
    std::vector<Mover> harms;
    for (CLiveInstance* i = Run_Room->active.first; i != nullptr; i = i->chain_next) {
        if (!Live(i) || i->object_index == fwl::object::PowerUps || i->object_index == s_watch.bossObject) continue;
        if (!DescendsFrom(i->object_index, fwl::object::Enemigo)) continue;
        const auto& parts = s_watch.bossParts;
        if (std::find(parts.begin(), parts.end(), i->object_index) != parts.end()) continue;
        const Box box = BoxOf(i);
        if (box.right < box.left || i->x - vx < -200 || i->x - vx > kViewWidth + 300) continue;
        Mover m = MoverOf(i, vx);
        const int32_t o = i->object_index;
        if (o == fwl::object::Canonazo) m.gravity = kShellGravity, m.harm = 75;
        if (o == fwl::object::Disparo1 || o == fwl::object::Disparo2 || o == fwl::object::Disparo3) m.harm = 15;
        if (o == fwl::object::Llama) {
            m.slowing = kFlameSlowing;
            m.parallax = false;
            m.lasts = static_cast<int32_t>((i->image_alpha - 0.25f) / 0.05f) + 1;
        }
        harms.push_back(m);
    }
    const int32_t lookAhead = 160;
    const BossPath path = boss != nullptr ? PredictBoss(boss, vx, lookAhead) : BossPath{};
    // The beak's next shots: at the cycle's steps 10, 15, ... 65, from the head, aimed at the craft then.
    float headDx = 0, headDy = 0;
    int32_t cycle = -1000;
    Box body{};
    float pieceLeft = 0;  // the left edge of the boss and its parts, from its position
    bool breathing = false;  // the flames of this cycle, from the turret, one a step
    float turretDx = 0, turretDy = 0;
    if (fighting) {
        const double head = fwl::SlotOf(boss->id, fwl::slot::cabeza).Real();
        for (CLiveInstance* i = Run_Room->active.first; i != nullptr; i = i->chain_next) {
            if (i->id == static_cast<int32_t>(head)) headDx = i->x - boss->x, headDy = i->y - boss->y;
        }
        cycle = fwl::SlotOf(boss->id, fwl::slot::contadisparo).Int();
        breathing = fwl::SlotOf(boss->id, fwl::slot::disparo4).Real() == 1;
        const double turret = fwl::SlotOf(boss->id, fwl::slot::torreta).Real();
        for (CLiveInstance* i = Run_Room->active.first; i != nullptr; i = i->chain_next) {
            if (i->id == static_cast<int32_t>(turret)) turretDx = i->x - boss->x, turretDy = i->y - boss->y;
        }
        body = BoxOf(boss);
        for (const Mover& p : path.pieces) pieceLeft = std::min(pieceLeft, p.left);
    }
    const int32_t toBomb = StepsToBomb(craft);
    const float bombDx = static_cast<float>(fwl::SlotOf(craft->id, fwl::slot::capa).At(2, 4).Real()) - craft->x + 10;
    const float bombDy = static_cast<float>(fwl::SlotOf(craft->id, fwl::slot::capa).At(2, 5).Real()) - craft->y + 5;
    // The keys held now are already on their way for the next frame.
    int32_t heldH = 0, heldV = 0;
    for (int32_t k : s_heldBefore) {
        if (k == kLeft) heldH = -1;
        if (k == kRight && heldH == 0) heldH = 1;
        if (k == kUp) heldV = -1;
        if (k == kDown && heldV == 0) heldV = 1;
    }
    float bestCost = 1e30f, bestMiss = 1e9f;
    int32_t bestH = 0, bestV = 0;
    for (int32_t h = -1; h <= 1; ++h) {
        for (int32_t v = -1; v <= 1; ++v) {
            // Held all along; for 8 frames, then nothing; for 14, then turned up or down, or sideways.
            for (int32_t variant = 0; variant < 4; ++variant) {
                const int32_t hold = variant == 0 ? kPlanFrames : (variant == 1 ? 8 : 14);
                const int32_t thenH = variant == 3 ? -h : (variant == 2 ? h : 0);
                const int32_t thenV = variant == 2 ? -v : (variant == 3 ? v : 0);
                if ((variant == 2 && v == 0) || (variant == 3 && h == 0)) continue;
                CraftState c{craft->x - vx, craft->y, craft->hspeed, craft->vspeed};
                const float y0 = c.y;
                float cost = 0;
                float dropX = -1, dropY = -1, miss = 1e9f;
                std::vector<Mover> coming;
                std::vector<float> comingDy;
                for (int32_t t = 1; t <= kPlanFrames; ++t) {
                    const bool now = t == 1;
                    const bool holding = t - 1 <= hold;
                    StepCraft(&c, now ? heldH : (holding ? h : thenH), now ? heldV : (holding ? v : thenV));
                    const float dy = c.y - y0;
                    for (const Mover& m : harms) {
                        if (t > m.lasts) continue;
                        float mx, my;
                        MoverAt(m, t, dy, &mx, &my);
                        if (Touches(c.x, c.y, own, mx, my, m, 10)) cost += m.harm * 1000.0f * (kPlanFrames + 1 - t);
                    }
                    if (!path.x.empty()) {
                        for (const Mover& p : path.pieces) {
                            if (Touches(c.x, c.y, own, path.x[t], path.y[t] - kParallax * dy, p, 16)) cost += 5 * 1000.0f * (kPlanFrames + 1 - t);
                            else if (Touches(c.x, c.y, own, path.x[t], path.y[t] - kParallax * dy, p, 70)) cost += 200;
                        }
                        // Never under the boss: it comes down on a craft there faster than it gets out.
                        const float bx = path.x[t], by = path.y[t] - kParallax * dy;
                        if (c.y > by && c.x + own.right > bx + (body.left - boss->x) - 60 && c.x + own.left < bx + (body.right - boss->x) + 60) cost += 300;
                        // Nor beyond the head's side: the boss rises and sinks faster than the craft gets round it.
                        const float front = bx + pieceLeft + 40;
                        if (c.x > front) cost += 20 * (c.x - front);
                    }
                    for (size_t k = 0; k < coming.size(); ++k) {
                        const Mover& m = coming[k];
                        if (m.slowing > 0 && t - m.lasts > 16) continue;
                        float mx, my;
                        MoverAt(m, t - m.lasts, dy - comingDy[k], &mx, &my);
                        if (Touches(c.x, c.y, own, mx, my, m, 10)) cost += m.harm * 1000.0f * (kPlanFrames + 1 - t);
                    }
                    const int32_t step = cycle + t - 1;
                    if (breathing && step < 120 && t % 2 == 0) {
                        // Launched at 9 a step down and to the left, slowing sideways by 1.5 a step; 16 steps long.
                        Mover flame{path.x[t] + turretDx - 5, path.y[t] + turretDy - 5 - kParallax * dy, -4.5f - kScroll, 7.8f, -16, -16, 16, 16};
                        flame.slowing = kFlameSlowing;
                        flame.harm = 5;
                        flame.lasts = t;
                        flame.parallax = false;
                        coming.push_back(flame);
                        comingDy.push_back(dy);
                    }
                    if (fighting && step >= 10 && step <= 65 && step % 5 == 0) {
                        const float gun = step % 10 == 0 ? -64.0f : 8.0f;
                        const float mx = path.x[t] + headDx + gun, my = path.y[t] + headDy + 21 - kParallax * dy;
                        const float d = std::max(1.0f, std::hypot(c.x - mx, c.y - my));
                        Mover shot{mx, my, 10 * (c.x - mx) / d, 10 * (c.y - my) / d, -16, -16, 16, 16};
                        shot.harm = 15;
                        shot.lasts = t;  // the step it leaves
                        coming.push_back(shot);
                        comingDy.push_back(dy);
                    }
                    if (t == toBomb) dropX = c.x, dropY = c.y;
                    // The view's edges leave no way out.
                    const float edge = std::min({c.x - kCraftLeft, kCraftRight - c.x, kCraftBottom - c.y});
                    if (edge < 50) cost += 4 * (50 - edge);
                }
                if (fighting) {
                    if (dropX >= 0) {
                        miss = BombMiss(path, dropX + bombDx, dropY + bombDy, toBomb);
                        cost += 4 * miss;
                    }
                    {
                        // Towards the spot from which the next bomb would land, high over the boss.
                        const int32_t next = toBomb > kPlanFrames ? toBomb : toBomb + kBombCycle;
                        const int32_t at = std::min<int32_t>(next, lookAhead - 60);
                        // High over the head's side, with the way out to the left and down open.
                        float top = 1e9f, left = 1e9f, right = -1e9f;
                        for (const Mover& p : path.cores) {
                            top = std::min(top, path.y[at] + p.top);
                            left = std::min(left, path.x[at] + p.left);
                            right = std::max(right, path.x[at] + p.right);
                        }
                        right = left + (right - left) * 0.4f;
                        const float hoverY = std::max(kCraftTop + 10, std::min(top - 170, 260.0f));
                        const float fall = std::max(1.0f, top - hoverY);
                        const float tf = std::sqrt(2 * fall / kBombGravity);
                        const float fallAt = std::min<float>(static_cast<float>(lookAhead), at + tf);
                        const float aimX = (path.x[static_cast<size_t>(fallAt)] - path.x[at]) + (left + right) / 2 -
                                           (kBombSpeed - kScroll) * tf - bombDx;
                        if (top - 170 >= 90) {
                            cost += std::abs(c.x - aimX) + std::abs(c.y - hoverY);
                        } else {
                            // Too high to be bombed: wait level with its head, well before it, and shoot.
                            const float waitX = std::max(kCraftLeft + 60, path.x[kPlanFrames] + pieceLeft - 220);
                            const float waitY = std::max(kCraftTop + 80, std::min(kCraftBottom - 80, path.y[kPlanFrames] + headDy));
                            cost += std::abs(c.x - waitX) + std::abs(c.y - waitY);
                        }
                    }
                } else {
                    cost += std::abs(c.x - 200) + std::abs(c.y - 360);
                }
                // Keep moving: aimed shots go where the craft was.
                cost -= 2 * std::hypot(c.hs, c.vs);
                if (cost < bestCost) {
                    bestCost = cost;
                    bestMiss = miss;
                    bestH = h;
                    bestV = v;
                }
            }
        }
    }
    // A bomb cycle begins only when its bomb would land.
    if (bestMiss < 20) keys.push_back(kBombKey);
    PushDirectionKeys(kPlayerOneKeys, bestH, bestV, &keys);
    return keys;
}

}  // namespace boss_down
