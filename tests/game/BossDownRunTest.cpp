// A level's boss brought down by the craft's own bombs and shots, on the
// embedded container through the real frame loop: the view is carried to 2,000
// pixels before the boss, and a pilot that reads the world each frame (and
// writes nothing of it) holds the keys, which reach the game only through the
// playback file. The pilot flies high over the boss, where its volleys and the
// mines it throws up fall short, at the spot from which a bomb let go now lands
// on the boss or one of its parts, and keeps out of the way of what would reach
// it within the next frames. At sea, where the submarine's guns aim at the
// nearer craft and its life outlasts one craft's bombs over a pass through the
// view, two crafts bomb its deck (a two-player game, as the title menu starts
// it), each dodging what it sees coming and what the guns are about to fire.
// The boss's life goes down mostly in frames where a bomb or shot of a craft
// was spent on it or on a part, the wreck leaves the view and the level fades
// into its story room.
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
    std::vector<int32_t> (*pilot)();  // who flies it (none: the bomber)
    int32_t players = 1;              // a game of one or two players
};

const BossCase* s_case = nullptr;
int32_t s_endedAt = -1;           // run frame at which the last of those rooms was entered
int32_t s_secondCraftFrames = 0;  // level frames with a player-2 craft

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
struct CraftKeys {
    int32_t up, down, left, right, fire, bomb;
};
constexpr CraftKeys kPlayerOneKeys{kUp, kDown, kLeft, kRight, kFireKey, kBombKey};
constexpr CraftKeys kPlayerTwoKeys{82, 70, 68, 71, 81, 87};  // R F D G, Q and W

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
    if (bestH < 0) keys->push_back(k.left);
    if (bestH > 0) keys->push_back(k.right);
    if (bestV < 0) keys->push_back(k.up);
    if (bestV > 0) keys->push_back(k.down);
}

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

// The watched frame; the run stops a few frames after the last room the level ends into.
int32_t BossDownFrame() {
    const int32_t speed = WatchedFrame();
    // The number of players, as the title menu's choice leaves it, before the level's room starts.
    if (s_frame == 1 && s_case->players != 1) fwl::Global(fwl::global::jugadores) = s_case->players;
    if (Run_Room != nullptr && Room_CurrentIndex() == s_watch.level && ActiveOf(fwl::object::DeduRodi) != nullptr) {
        ++s_secondCraftFrames;
    }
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
    s_secondCraftFrames = 0;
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
    // And on until the wreck has gone: past the last frame the boss was there (the boss is there in the
    // level's first frame, before the level's control object puts it to sleep, so the frame it is first
    // missed says little).
    const auto lastThere = std::find_if(s_watch.bossLife.rbegin(), s_watch.bossLife.rend(),
                                        [](double life) { return life != -1e9; });
    const auto bossLast = std::distance(lastThere, s_watch.bossLife.rend()) - 1;
    EXPECT_GT(std::distance(s_watch.craftLife.begin(), alive), bossLast) << "the craft dies before the wreck has gone";
    EXPECT_LE(s_watch.bossLife[bossLast], -10000) << "the boss leaves dead, as a wreck";
    if (c.players == 2) {
        const auto died = std::find_if(s_watch.bossLife.begin(), s_watch.bossLife.end(),
                                       [](double life) { return life <= -10000 && life > -5e8; });
        EXPECT_GE(s_secondCraftFrames, std::distance(s_watch.bossLife.begin(), died))
            << "the player-2 craft flies beside the first one until the boss dies";
    }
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
                               {fwl::room::intermedio5}, 4500, nullptr},
                      BossCase{"sea", fwl::room::mar, fwl::object::Jugger, {fwl::object::Torreta}, 63168, 2000, 200,
                               {fwl::room::intermedio3}, 6000, &SeaPilot, 2}),
    [](const ::testing::TestParamInfo<BossCase>& info) { return std::string(info.param.name); });

}  // namespace
