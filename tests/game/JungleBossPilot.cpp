// The pilots of the jungle's boss fight, a game of two.
#include "BossPilots.h"

#include <cmath>

namespace boss_down {
namespace {

// The jungle's walker keeps ahead of the view near its right edge; in three
// bursts of each 1001-step round it fires bullets at where the nearer craft is
// (12 pixels a step, as the view sees them) and, at the round's end, three
// shells that fall as they fly. It is fought in a game of two: both crafts keep
// high over it, each at the spot from which the bomb it lets go next lands on
// the walker's body, the second lower and so nearer, drawing the fire. Each
// plans its way a few dozen frames ahead: of the moves it can make (two turns
// of held keys) it takes the one that keeps clear of every bullet, shell and
// body as they will move, and of the walker's next shots when they are aimed at
// it, and ends nearest its spot.
constexpr int32_t kPlanSteps = 36;       // frames a plan looks ahead
constexpr int32_t kFirstTurn = 6;        // frames the first keys of a plan are held
constexpr float kParallax = 0.4f;        // the enemies move against the craft's height by this share
constexpr float kCraftAccel = 0.5f, kCraftFriction = 0.2f, kCraftTopSpeed = 8;
// Where the view keeps the crafts' middles (the first's sprite is 160 high, the second's 97).
constexpr float kCraftLeft = 80, kCraftRight = 1000, kCraftTop = 80, kCraftBottom = 640;
constexpr float kSecondCraftTop = 48, kSecondCraftBottom = 671;
constexpr int32_t kBombCycle = 76;       // frames of a bomb run while the key is held
constexpr int32_t kBombLeavesAt = 30;    // the frame of the run the bomb leaves in
constexpr float kShellGravity = 0.05f;
constexpr float kCatchUpWithin = 900;    // the walker speeds up while nearer the view's left edge
constexpr float kClearance = 8;          // pixels kept between the craft's box and harm

// Something that hurts, as the view sees it: its box now and its motion.
struct Harm {
    Box box;
    float hspeed, vspeed, gravity, accel;
    double damage;
    bool body;  // a body hurts in every frame of contact, a shot once
};

std::vector<Harm> Harms(float vx) {
    std::vector<Harm> harms;
    for (CLiveInstance* i = Run_Room->active.first; i != nullptr; i = i->chain_next) {
        const int32_t o = i->object_index;
        if (!Live(i) || o == fwl::object::PowerUps || !DescendsFrom(o, fwl::object::Enemigo)) continue;
        const Box box = BoxOf(i);
        if (box.right < box.left || box.right < vx - 400 || box.left > vx + kViewWidth + 400) continue;
        Harm harm{box, static_cast<float>(i->hspeed) - kScroll, static_cast<float>(i->vspeed), 0, 0, 5, true};
        if (o == fwl::object::Disparo1 || o == fwl::object::Disparo2 || o == fwl::object::Disparo3) {
            harm.damage = 15;
            harm.body = false;
        } else if (o == fwl::object::Canonazo || o == fwl::object::Mina1 || o == fwl::object::Rocket) {
            harm.damage = 75;
            harm.body = false;
            if (o == fwl::object::Canonazo) harm.gravity = kShellGravity;
        } else if (o == fwl::object::Llama) {
            harm.body = false;
        } else if (o == s_watch.bossObject && fwl::SlotOf(i->id, fwl::slot::vida).Real() > 1) {
            harm.accel = (i->x < vx + kCatchUpWithin ? 0.02f : 0.0f) - (i->speed > 4 ? 0.01f : 0.0f);
        }
        harm.box.left -= static_cast<int32_t>(vx);
        harm.box.right -= static_cast<int32_t>(vx);
        harm.hspeed = std::max(-40.0f, std::min(40.0f, harm.hspeed));
        harms.push_back(harm);
    }
    return harms;
}

// The craft as the view sees it, moved one frame with the keys held (-1, 0, 1 on each axis).
struct Craft {
    float x, y, hspeed, vspeed;
    float top = kCraftTop, bottom = kCraftBottom;
    void Step(int32_t across, int32_t upDown) {
        hspeed += kCraftAccel * across;
        vspeed += kCraftAccel * upDown;
        float speed = std::hypot(hspeed, vspeed);
        if (speed > kCraftTopSpeed) {
            hspeed *= kCraftTopSpeed / speed;
            vspeed *= kCraftTopSpeed / speed;
            speed = kCraftTopSpeed;
        }
        if (speed > 0) {
            const float slower = std::max(0.0f, speed - kCraftFriction) / speed;
            hspeed *= slower;
            vspeed *= slower;
        }
        x += hspeed;
        y += vspeed;
        if (x < kCraftLeft || x > kCraftRight) hspeed = 0;
        if (y < top || y > bottom) vspeed = 0;
        x = std::max(kCraftLeft, std::min(kCraftRight, x));
        y = std::max(top, std::min(bottom, y));
    }
};

struct Plan {
    int32_t across[2], upDown[2];
};

// The walker's guns as the view sees them: where its turret turns, how the
// pivot moves, and where its round of fire stands.
struct Guns {
    bool armed = false;
    float pivotX = 0, pivotY = 0, hspeed = 0, accel = 0;
    int32_t round = 0;    // the step of its 1001-step round
    int32_t sinceShot = 0;  // steps since its last bullet
};
constexpr float kBulletSpeed = 12;  // as the view sees it
constexpr float kBulletHalf = 10, kShellHalf = 14;
constexpr float kShellSpeeds[] = {10, 14, 18};
constexpr float kShellTurns[] = {-10, 7.5f, 25};

bool GunPhase(int32_t t) { return (t > 100 && t < 200) || (t > 400 && t < 500) || (t > 600 && t < 700); }

// A shot the walker will fire at where the craft is then: from its pivot at
// `from`, `speed` pixels a step along the way to the craft turned by `turn`
// degrees (clockwise), falling by `gravity`.
struct Volley {
    int32_t from;
    float speed, turn, gravity, half;
    double damage;
};

std::vector<Volley> VolleysAhead(const Guns& guns) {
    std::vector<Volley> volleys;
    if (!guns.armed) return volleys;
    int32_t t = guns.round, since = guns.sinceShot, cannon = 0;
    for (int32_t k = 1; k <= kPlanSteps; ++k) {
        t = t + 1;
        if (GunPhase(t)) {
            if (++since > 6) {
                volleys.push_back(Volley{k, kBulletSpeed, 0, 0, kBulletHalf, 15});
                since = 0;
            }
        } else if (t > 930) {
            cannon += 2;
            if (cannon == 40 || cannon == 80 || cannon == 120) {
                for (float speed : kShellSpeeds) {
                    for (float turn : kShellTurns) volleys.push_back(Volley{k, speed, turn, kShellGravity, kShellHalf, 25});
                }
            }
        }
        if (t > 1000) t = 0;
    }
    return volleys;
}

// The harm a plan runs into, the earlier the dearer, and where the craft is at `at`.
double HarmOf(const Plan& plan, Craft craft, const Box& own, const std::vector<Harm>& harms, const Guns& guns,
              const std::vector<Volley>& volleys, int32_t at, Craft* there) {
    const float startX = craft.x, startY = craft.y;
    const float midX = (own.left + own.right) / 2.0f - startX, midY = (own.top + own.bottom) / 2.0f - startY;
    std::vector<bool> spent(harms.size() + volleys.size(), false);
    // Each volley's start and step, once the craft's place at its firing is known.
    struct Flight {
        float x, y, dx, dy, craftY;
    };
    std::vector<Flight> flights(volleys.size());
    double harm = 0;
    *there = craft;
    for (int32_t t = 1; t <= kPlanSteps; ++t) {
        const int32_t turn = t <= kFirstTurn ? 0 : 1;
        craft.Step(plan.across[turn], plan.upDown[turn]);
        if (t == at) *there = craft;
        const float dx = craft.x - startX, dy = craft.y - startY;
        const float left = own.left + dx - kClearance, right = own.right + dx + kClearance;
        const float top = own.top + dy - kClearance, bottom = own.bottom + dy + kClearance;
        for (size_t k = 0; k < harms.size(); ++k) {
            const Harm& h = harms[k];
            if (spent[k]) continue;
            const float mx = h.hspeed * t + 0.5f * h.accel * t * t;
            const float my = h.vspeed * t + 0.5f * h.gravity * t * (t + 1) - kParallax * dy;
            if (h.box.left + mx <= right && left <= h.box.right + mx && h.box.top + my <= bottom &&
                top <= h.box.bottom + my) {
                harm += h.damage * (2.0 - static_cast<double>(t) / kPlanSteps);
                if (!h.body) spent[k] = true;
            }
        }
        for (size_t k = 0; k < volleys.size(); ++k) {
            const Volley& v = volleys[k];
            Flight& f = flights[k];
            if (t == v.from) {
                const float px = guns.pivotX + guns.hspeed * t + 0.5f * guns.accel * t * t;
                const float py = guns.pivotY - kParallax * dy;
                const float aim = std::atan2(craft.y + midY - py, craft.x + midX - px) + v.turn * 3.14159265f / 180;
                f = Flight{px, py, v.speed * std::cos(aim), v.speed * std::sin(aim), craft.y};
            }
            if (t <= v.from || spent[harms.size() + k]) continue;
            const float n = static_cast<float>(t - v.from);
            const float x = f.x + f.dx * n;
            const float y = f.y + f.dy * n + 0.5f * v.gravity * n * (n + 1) - kParallax * (craft.y - f.craftY);
            if (x - v.half <= right && left <= x + v.half && y - v.half <= bottom && top <= y + v.half) {
                harm += v.damage * (2.0 - static_cast<double>(t) / kPlanSteps);
                spent[harms.size() + k] = true;
            }
        }
    }
    if (at > kPlanSteps) *there = craft;
    return harm;
}


// The keys that carry `craft` over the walker at `row` (from the view's top):
// fire and bombs held, towards where its next bomb lands on the walker's body,
// by the plan that keeps clearest of harm; `aimedAt`: the walker's guns turn on it.
void FlyOver(CLiveInstance* craft, float row, float top, float bottom, const CraftKeys& k, bool aimedAt,
             std::vector<int32_t>* keys) {
    keys->push_back(k.fire);
    keys->push_back(k.bomb);
    CLiveInstance* boss = ActiveOf(s_watch.bossObject);
    const float vx = Run_Room->views[0].xview, vy = Run_Room->views[0].yview;
    // Frames until the next bomb leaves, and where it leaves from.
    const int32_t run = static_cast<int32_t>(fwl::SlotOf(craft->id, fwl::slot::contAnimBomb).Real());
    int32_t release = ((kBombLeavesAt - run) % kBombCycle + kBombCycle) % kBombCycle;
    if (release == 0) release = kBombCycle;
    // The first craft's bomb leaves from its rig's bomb bay, the second's 10 pixels behind its middle.
    const auto rig = fwl::SlotOf(craft->id, fwl::slot::capa);
    const bool bay = rig.IsArray();
    const float bombDx = bay ? static_cast<float>(rig.At(2, 4).Real()) + 10 - craft->x : -10;
    const float bombDy = bay ? static_cast<float>(rig.At(2, 5).Real()) + 5 - craft->y : 0;
    const bool alive = boss != nullptr && fwl::SlotOf(boss->id, fwl::slot::vida).Real() > 0;
    float aimX = 300;
    Guns guns;
    if (alive) {
        const Box body = BoxOf(boss);
        const float centre = (body.left + body.right) / 2.0f - vx;
        const float bossSpeed = static_cast<float>(boss->hspeed) - kScroll;
        const float accel = (boss->x < vx + kCatchUpWithin ? 0.02f : 0.0f) - (boss->speed > 4 ? 0.01f : 0.0f);
        // The body's top when the craft is at its row, and the frames a bomb falls to it.
        const float target = body.top + 40 - vy + kParallax * (craft->y - vy - row);
        const float fall = std::max(0.0f, target - (row + bombDy));
        const float n = (-1 + std::sqrt(1 + 4 * fall / 0.075f)) / 2;
        const float t = std::min(90.0f, release + n);
        aimX = centre + bossSpeed * t + 0.5f * accel * t * t - (kBombSpeed - kScroll) * n - bombDx;
        aimX = std::max(kCraftLeft + 20, std::min(kCraftRight - 100, aimX));
        if (aimedAt) {
            guns.armed = true;
            guns.pivotX = boss->x - 40 - vx;
            guns.pivotY = boss->y - 70 - vy;
            guns.hspeed = bossSpeed;
            guns.accel = accel;
            guns.round = static_cast<int32_t>(fwl::SlotOf(boss->id, fwl::slot::contaDisparo).Real());
            guns.sinceShot = static_cast<int32_t>(fwl::SlotOf(boss->id, fwl::slot::contaBalas).Real());
        }
    } else if (boss != nullptr) {
        aimX = 200;  // the wreck drifts back under it
    }
    const std::vector<Volley> volleys = VolleysAhead(guns);
    const Box ownRoom = BoxOf(craft);
    const Box own{ownRoom.left - static_cast<int32_t>(vx), ownRoom.top - static_cast<int32_t>(vy),
                  ownRoom.right - static_cast<int32_t>(vx), ownRoom.bottom - static_cast<int32_t>(vy)};
    // Only what can come within the craft's reach in the plan's frames.
    std::vector<Harm> harms;
    const float reach = kCraftTopSpeed * kPlanSteps * (1 + kParallax) + kClearance;
    for (const Harm& h : Harms(vx)) {
        const float t = kPlanSteps;
        const float mx = h.hspeed * t + 0.5f * h.accel * t * t, my = h.vspeed * t + 0.5f * h.gravity * t * (t + 1);
        const Box swept{static_cast<int32_t>(std::min(0.0f, mx)) + h.box.left, static_cast<int32_t>(std::min(0.0f, my)) + h.box.top,
                        static_cast<int32_t>(std::max(0.0f, mx)) + h.box.right, static_cast<int32_t>(std::max(0.0f, my)) + h.box.bottom};
        if (Meet(swept, own, static_cast<int32_t>(reach))) harms.push_back(h);
    }
    const Craft now{craft->x - vx, craft->y - vy, static_cast<float>(craft->hspeed), static_cast<float>(craft->vspeed),
                    top, bottom};
    const int32_t at = std::max(4, std::min(kPlanSteps, release));
    Plan best{};
    double bestCost = 1e30;
    for (int32_t first = 0; first < 9; ++first) {
        for (int32_t second = 0; second < 9; ++second) {
            const Plan plan{{first % 3 - 1, second % 3 - 1}, {first / 3 - 1, second / 3 - 1}};
            Craft there{};
            const double harm = HarmOf(plan, now, own, harms, guns, volleys, at, &there);
            const double cost = harm * 1000 + std::hypot(there.x - aimX, there.y - row);
            if (cost < bestCost) {
                bestCost = cost;
                best = plan;
            }
        }
    }
    if (best.across[0] < 0) keys->push_back(k.left);
    else if (best.across[0] > 0) keys->push_back(k.right);
    if (best.upDown[0] < 0) keys->push_back(k.up);
    else if (best.upDown[0] > 0) keys->push_back(k.down);
}

constexpr float kWalkerRow = 120;         // the first craft's height, from the view's top
constexpr float kSecondCraftBelow = 130;  // pixels under the first craft's row

}  // namespace

// Two crafts over the walker: the second flies lower, nearer the walker,
// which turns its guns on the nearer craft; the first bombs from higher up.
std::vector<int32_t> WalkerPairPilot() {
    std::vector<int32_t> keys;
    if (Run_Room == nullptr || Room_CurrentIndex() != s_watch.level) return keys;
    CLiveInstance* first = ActiveOf(fwl::object::VoreVevazo);
    CLiveInstance* second = ActiveOf(fwl::object::DeduRodi);
    const bool secondAlive = second != nullptr && fwl::SlotOf(second->id, fwl::slot::vida).Real() > -90;
    CLiveInstance* boss = ActiveOf(s_watch.bossObject);
    bool secondNearer = secondAlive;
    if (boss != nullptr && first != nullptr && secondAlive) {
        secondNearer = std::hypot(second->x - boss->x, second->y - boss->y) < std::hypot(first->x - boss->x, first->y - boss->y);
    }
    if (first != nullptr) {
        FlyOver(first, kWalkerRow, kCraftTop, kCraftBottom, kPlayerOneKeys, !secondNearer, &keys);
    }
    if (secondAlive) {
        FlyOver(second, kWalkerRow + kSecondCraftBelow, kSecondCraftTop, kSecondCraftBottom, kPlayerTwoKeys,
                secondNearer, &keys);
    }
    return keys;
}

}  // namespace boss_down
