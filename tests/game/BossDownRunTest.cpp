// A level's boss brought down by the craft's own bombs and shots, on the
// embedded container through the real frame loop: the view is carried to 2,000
// pixels before the boss, and a pilot that reads the world each frame (and
// writes nothing of it) holds the keys, which reach the game only through the
// playback file. The pilot flies high over the boss, where its volleys and the
// mines it throws up fall short, at the spot from which a bomb let go now lands
// on the boss or one of its parts, and keeps out of the way of what would reach
// it within the next frames. The boss's life goes down mostly in frames where a
// bomb or shot of the craft was spent on it or on a part, the wreck leaves the
// view and the level fades into its story room.
#include "PilotedLevelRun.h"

namespace {

using namespace piloted_run;

struct BossCase {
    const char* name;
    int32_t level;
    int32_t boss;
    std::vector<int32_t> parts;       // the boss's parts, whose damage it takes over
    float placedX;                    // the boss's placed x
    double life;                      // its life when it wakes
    float row;                        // the height the bomber keeps, from the view's top
    std::vector<int32_t> roomsAfter;  // the rooms the level ends into, in order
    int32_t frames;                   // the longest the run may take
    PilotRoutine pilot = nullptr;     // who flies the craft (none named: the bomber)
};

const BossCase* s_case = nullptr;
int32_t s_endedAt = -1;  // run frame at which the last of those rooms was entered

constexpr int32_t kLookAhead = 40;  // frames the pilot looks ahead for harm
constexpr float kScroll = 6;        // the view's pixels a step
constexpr float kBombSpeed = 8;     // a bomb leaves at 8 pixels a step
constexpr float kBombGravity = 0.15f;
constexpr float kCaveMineGravity = 0.4f;  // a cave mine thrown up falls back with it
constexpr float kTopRow = 110, kBottomRow = 630;

// Where something that hurts may be within the look-ahead, widened by the craft's half size.
struct Sweep {
    float left, top, right, bottom;
};

std::vector<Sweep> Dangers(CLiveInstance* craft) {
    std::vector<Sweep> dangers;
    const Box own = BoxOf(craft);
    const float halfW = (own.right - own.left) / 2.0f + 20, halfH = (own.bottom - own.top) / 2.0f + 30;
    for (CLiveInstance* i = Run_Room->active.first; i != nullptr; i = i->chain_next) {
        if (!Live(i) || i->object_index == fwl::object::PowerUps) continue;
        if (!DescendsFrom(i->object_index, fwl::object::Enemigo)) continue;
        const Box box = BoxOf(i);
        if (box.right < box.left) continue;
        // A cave mine's way up ends where its speed does.
        const bool caveMine = i->object_index == fwl::object::Mina1 && s_watch.level == fwl::room::caverns;
        const float gravity = caveMine ? kCaveMineGravity : 0.0f;
        float dyMin = 0, dyMax = 0;
        for (int32_t t = 1; t <= kLookAhead; ++t) {
            const float dy = i->vspeed * t + 0.5f * gravity * t * t;
            dyMin = std::min(dyMin, dy);
            if (!caveMine) dyMax = std::max(dyMax, dy);
        }
        const float dx = (i->hspeed - kScroll) * kLookAhead;
        dangers.push_back(Sweep{std::min<float>(box.left, box.left + dx) - halfW, box.top + dyMin - halfH,
                                std::max<float>(box.right, box.right + dx) + halfW, box.bottom + dyMax + halfH});
    }
    return dangers;
}

bool Blocked(const std::vector<Sweep>& dangers, float x, float y) {
    return std::any_of(dangers.begin(), dangers.end(),
                       [&](const Sweep& d) { return d.left <= x && x <= d.right && d.top <= y && y <= d.bottom; });
}

// The box of the boss and those of its parts near the view.
Box BossBox(CLiveInstance* boss, float vx) {
    Box all = BoxOf(boss);
    for (CLiveInstance* i = Run_Room->active.first; i != nullptr; i = i->chain_next) {
        const auto& parts = s_case->parts;
        if (!Live(i) || std::find(parts.begin(), parts.end(), i->object_index) == parts.end()) continue;
        const Box b = BoxOf(i);
        if (b.right < b.left || b.right < vx - 300 || b.left > vx + kViewWidth + 300) continue;
        all.left = std::min(all.left, b.left);
        all.right = std::max(all.right, b.right);
        all.top = std::min(all.top, b.top);
    }
    return all;
}

// The bomber: fire and bombs held; over the boss at its row, where a bomb let
// go now falls on the middle of the boss and its parts; of the rows between
// the view's top and bottom it takes the nearest to that row which nothing
// sweeps over, nor the way there; it moves sideways only where nothing will be.
std::vector<int32_t> BomberPilot() {
    std::vector<int32_t> keys;
    if (Run_Room == nullptr || Room_CurrentIndex() != s_watch.level) return keys;
    keys.push_back(kFireKey);
    keys.push_back(kBombKey);
    CLiveInstance* craft = ActiveOf(fwl::object::VoreVevazo);
    if (craft == nullptr) return keys;
    CLiveInstance* boss = ActiveOf(s_watch.bossObject);
    const float vx = Run_Room->views[0].xview, vy = Run_Room->views[0].yview;
    const float aimY = vy + s_case->row;
    float aimX = vx + 200;
    if (boss != nullptr && boss->x < vx + kViewWidth + 200) {
        const Box all = BossBox(boss, vx);
        const float fall = std::max(1.0f, static_cast<float>(all.top) - aimY);
        const float t = std::sqrt(2 * fall / kBombGravity);
        aimX = (all.left + all.right) / 2.0f + (static_cast<float>(boss->hspeed) - kScroll) * t - (kBombSpeed - kScroll) * t;
        aimX = std::max(vx + 80, std::min(vx + 950, aimX));
    }
    const std::vector<Sweep> dangers = Dangers(craft);
    float best = craft->y, bestCost = 1e30f;
    for (float row = vy + kTopRow; row <= vy + kBottomRow; row += 10) {
        float cost = std::abs(row - aimY) + 0.3f * std::abs(row - craft->y);
        if (Blocked(dangers, craft->x, row)) cost += 1e6f;
        const float step = row > craft->y ? 10.0f : -10.0f;
        for (float y = craft->y; (step > 0 ? y < row : y > row); y += step) {
            if (Blocked(dangers, craft->x, y)) cost += 1e3f;
        }
        if (cost < bestCost) {
            bestCost = cost;
            best = row;
        }
    }
    if (craft->y < best - 6) keys.push_back(kDown);
    else if (craft->y > best + 6) keys.push_back(kUp);
    if (craft->x > aimX + 20 && !Blocked(dangers, craft->x - 40, best)) keys.push_back(kLeft);
    else if (craft->x < aimX - 20 && !Blocked(dangers, craft->x + 40, best)) keys.push_back(kRight);
    return keys;
}

// The planning bomber, for a boss that keeps pace in the right of the view,
// bounces between its heights and turns aimed bursts on the craft: every frame
// it tries the key pairs it could hold for the next frames (held all along,
// let go, or turned half way), follows the craft, the boss with its parts and
// whatever hurts along each of them (each on its own motion: straight, falling,
// burning out; the beak's next shots aimed where the craft will be; the boss
// bouncing between its heights; all that keeps to the parallax moving against
// the craft's own height), and takes the pair that meets nothing soonest, keeps
// clear of the boss and of the view's edges, and brings the craft high over the
// boss's head, or level with it and well before it while the boss stands too
// high to be bombed. It begins a bomb cycle only when the bomb would land on
// the boss or a part. Out of the level it holds the fire key, which skips the
// story screen, until the last room the level ends into.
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
        const auto& parts = s_case->parts;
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

std::vector<int32_t> PlanningBomberPilot() {
    std::vector<int32_t> keys;
    if (Run_Room == nullptr) return keys;
    if (Room_CurrentIndex() != s_watch.level) {
        if (!s_watch.bossLife.empty() && Room_CurrentIndex() != s_case->roomsAfter.back()) keys.push_back(kFireKey);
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
        const auto& parts = s_case->parts;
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
    if (bestH < 0) keys.push_back(kLeft);
    if (bestH > 0) keys.push_back(kRight);
    if (bestV < 0) keys.push_back(kUp);
    if (bestV > 0) keys.push_back(kDown);
    return keys;
}

// The watched frame; the run stops a few frames after the last room the level ends into.
int32_t BossDownFrame() {
    const int32_t speed = WatchedFrame();
    if (s_endedAt < 0 && Run_Room != nullptr && Room_CurrentIndex() == s_case->roomsAfter.back()) {
        s_endedAt = s_frame;
        TestControls controls = TestControls_Get();
        controls.frameLimit = s_frame + 5;
        TestControls_Set(controls);
    }
    return speed;
}

class BossDownRun : public PilotedLevelRun, public ::testing::WithParamInterface<BossCase> {};

TEST_P(BossDownRun, TheCraftsBombsAndShotsBringTheBossDownAndTheLevelEndsIntoTheNextRoom) {
    const BossCase& c = GetParam();
    Start(c.level, c.boss, c.frames, c.placedX - 2000);
    Runner_SetFrameRoutine(&BossDownFrame);
    s_case = &c;
    s_endedAt = -1;
    s_watch.bossParts = c.parts;
    Fly(c.pilot != nullptr ? c.pilot : &BomberPilot);
    const RunResult result = RunFrom(c.level, 0, PlaybackScript());
    if (SkippedForMissingBuiltins()) GTEST_SKIP() << "built-ins the game calls are not registered";
    EXPECT_EQ(result.status, 0) << Describe(result);
    EXPECT_EQ(errors.Text(), "") << Describe(result);
    size_t woken = 0;
    while (woken < s_watch.bossLife.size() && s_watch.bossLife[woken] == -1e9) ++woken;
    ASSERT_LT(woken, 300u) << "the boss wakes as the view nears it";
    EXPECT_EQ(s_watch.bossLife[woken], c.life) << "the boss is woken with its full life";
    double least = c.life;
    for (double life : s_watch.bossLife) {
        if (life != -1e9) least = std::min(least, life);
    }
    EXPECT_LE(least, -10000) << "the boss dies (its death marks its life); least life " << least;
    EXPECT_GE(s_watch.bossLifeByWeapons, c.life * 0.9)
        << "brought down by the craft's bombs and shots, in " << s_watch.bossWeaponHits << " frames";
    EXPECT_GT(s_watch.bossGoneAt, static_cast<int32_t>(woken)) << "the wreck leaves the view";
    // The craft lives through the fight.
    const auto alive = std::find_if(s_watch.craftLife.begin(), s_watch.craftLife.end(), [](double life) { return life <= -90 && life != -1e9; });
    EXPECT_GT(std::distance(s_watch.craftLife.begin(), alive), s_watch.bossGoneAt) << "the craft dies before the boss";
    // The craft is alive and flying in the frame the boss dies, and was in every frame before.
    size_t died = 0;
    while (died < s_watch.bossLife.size() && !(s_watch.bossLife[died] <= -10000 && s_watch.bossLife[died] != -1e9)) ++died;
    ASSERT_LT(died, s_watch.craftLife.size()) << "the boss's death is seen";
    EXPECT_GT(s_watch.craftLife[died], -90) << "the craft lives when the boss dies, at level frame " << died;
    const auto lost = std::find_if(s_watch.craftLife.begin(), s_watch.craftLife.begin() + static_cast<std::ptrdiff_t>(died),
                                   [](double life) { return life <= -90 && life != -1e9; });
    EXPECT_EQ(std::distance(s_watch.craftLife.begin(), lost), static_cast<std::ptrdiff_t>(died)) << "the craft dies before the boss";
    std::vector<int32_t> rooms = {c.level};
    rooms.insert(rooms.end(), c.roomsAfter.begin(), c.roomsAfter.end());
    EXPECT_EQ(From(result.rooms, c.level), rooms) << Describe(result);
    EXPECT_GT(s_endedAt, 0) << "the level ends within " << c.frames << " frames; boss life at the end "
                            << s_watch.bossLife.back() << ", craft life " << s_watch.craftLife.back();
}

INSTANTIATE_TEST_SUITE_P(
    Levels, BossDownRun,
    ::testing::Values(BossCase{"caverns", fwl::room::caverns, fwl::object::Molestenaut,
                               {fwl::object::Carga, fwl::object::Vagon, fwl::object::Cola}, 63456, 1300, 200,
                               {fwl::room::intermedio5}, 4500},
                      // The ending scene is skipped by holding a key; the score entry follows it.
                      BossCase{"final", fwl::room::final, fwl::object::IronChicken,
                               {fwl::object::IronHead, fwl::object::IronTorret}, 64480, 2000, 200,
                               {fwl::room::escenaFinal, fwl::room::enterScores}, 9000, &PlanningBomberPilot}),
    [](const ::testing::TestParamInfo<BossCase>& info) { return std::string(info.param.name); });

}  // namespace
