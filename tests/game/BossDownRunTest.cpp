// A level's boss brought down by the craft's own bombs and shots, on the
// embedded container through the real frame loop: the view is carried to 2,000
// pixels before the boss, and a pilot that reads the world each frame (and
// writes nothing of it) holds the keys, which reach the game only through the
// playback file. The pilot flies high over the boss, where its volleys and the
// mines it throws up fall short, at the spot from which a bomb let go now lands
// on the boss or one of its parts, and keeps out of the way of what would reach
// it within the next frames; the city's plans its way a few dozen frames ahead
// against the boss's charges and volleys. Where a boss aims at the nearer craft
// and outlasts one craft's bombs (the submarine at sea, the jungle's walker),
// it is fought in a game of two, as the title menu starts it: both crafts are
// piloted (player 2 through its own keys), each dodging what it sees coming and
// what the boss's guns are about to fire, and their bombs and shots count
// alike. The boss's life goes down mostly in frames where a bomb or shot of a
// craft was spent on it or on a part, the wreck leaves the view and the level
// fades into its story room.
#include "BossPilots.h"

namespace {

using namespace boss_down;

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
    PilotRoutine pilot;               // who flies the crafts
    int32_t players = 1;              // a game of one or two players
};

const BossCase* s_case = nullptr;
int32_t s_endedAt = -1;           // run frame at which the last of those rooms was entered
int32_t s_secondCraftFrames = 0;  // level frames with a player-2 craft

constexpr int32_t kLookAhead = 40;  // frames the pilot looks ahead for harm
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


// Player 1's bombs spent on the boss: out and meeting it in one frame, gone the next.
constexpr int32_t kBombPool = 6;      // a craft's pooled bombs
constexpr double kBombDamage = 50;    // life a bomb takes from what it hits
std::map<int32_t, Box> s_firstBombsBefore;
int32_t s_firstBombsOnBoss = 0;

void NoteFirstCraftBombs() {
    CLiveInstance* craft = ActiveOf(fwl::object::VoreVevazo);
    if (craft == nullptr) return;
    const auto pool = fwl::SlotOf(craft->id, fwl::slot::bombas);
    if (!pool.IsArray()) return;
    std::map<int32_t, Box> out;
    for (int32_t n = 0; n < kBombPool; ++n) {
        const int32_t id = static_cast<int32_t>(pool.At(n).Real());
        for (CLiveInstance* i = Run_Room->active.first; i != nullptr; i = i->chain_next) {
            if (i->id == id && Live(i) && i->x > -9000 && i->y < 790) out[id] = BoxOf(i);
        }
    }
    CLiveInstance* boss = ActiveOf(s_watch.bossObject);
    for (const auto& [id, box] : s_firstBombsBefore) {
        if (out.count(id) == 0 && boss != nullptr && Meet(box, BoxOf(boss), 24)) ++s_firstBombsOnBoss;
    }
    s_firstBombsBefore = out;
}

// The watched frame; the run stops a few frames after the last room the level ends into.
int32_t BossDownFrame() {
    const int32_t speed = WatchedFrame();
    // The number of players, as the title menu's choice leaves it, before the level's room starts.
    if (s_frame == 1 && s_case->players != 1) fwl::Global(fwl::global::jugadores) = s_case->players;
    if (Run_Room != nullptr && Room_CurrentIndex() == s_watch.level) {
        if (ActiveOf(fwl::object::DeduRodi) != nullptr) ++s_secondCraftFrames;
        NoteFirstCraftBombs();
    }
    if (s_endedAt < 0 && Run_Room != nullptr && Room_CurrentIndex() == s_case->roomsAfter.back()) {
        s_endedAt = s_frame;
        LimitFrames(s_frame + 5);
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
    s_firstBombsBefore.clear();
    s_firstBombsOnBoss = 0;
    s_watch.bossParts = c.parts;
    Fly(c.pilot);
    const RunResult result = RunFrom(c.level, 0, PlaybackScript());
    if (SkippedForMissingBuiltins()) GTEST_SKIP() << "built-ins the game calls are not registered";
    EXPECT_EQ(result.status, 0) << Describe(result);
    EXPECT_EQ(errors.Text(), "") << Describe(result);
    ASSERT_GE(s_watch.bossWokenAt, 0) << "the boss sleeps from the level's start until the view nears it";
    const auto woken = static_cast<size_t>(s_watch.bossWokenAt);
    ASSERT_LT(woken, 300u) << "the boss wakes as the view nears it";
    EXPECT_EQ(s_watch.bossLife.front(), c.life) << "the boss is placed with its full life";
    // A shot already on its way may meet it in the frame it wakes.
    EXPECT_GE(s_watch.bossLife[woken], c.life - 20) << "the boss wakes with its full life";
    double least = c.life;
    for (double life : s_watch.bossLife) {
        if (life != -1e9) least = std::min(least, life);
    }
    EXPECT_LE(least, -10000) << "the boss dies (its death marks its life); least life " << least;
    EXPECT_GE(s_watch.bossLifeByWeapons, c.life * 0.9)
        << "brought down by the craft's bombs and shots, in " << s_watch.bossWeaponHits << " frames";
    if (s_watch.bossGoneAt >= 0) {
        EXPECT_GT(s_watch.bossGoneAt, static_cast<int32_t>(woken)) << "the wreck leaves the view";
    } else {
        EXPECT_LE(s_watch.bossLife.back(), -10000) << "or lies dead in it until the level ends";
    }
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
    if (c.players == 2) {
        EXPECT_GT(s_secondCraftFrames, s_watch.levelFrames / 2) << "player 2's craft flies the level";
        // Player 1's own bombs take a third of the boss's life or more.
        EXPECT_GE(s_firstBombsOnBoss * kBombDamage, c.life / 3) << s_firstBombsOnBoss << " of player 1's bombs reached the boss";
    } else {
        EXPECT_LT(s_secondCraftFrames, 2) << "a game of one has no second craft";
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
                               {fwl::room::intermedio5}, 4500, &BomberPilot},
                      BossCase{"city", fwl::room::city, fwl::object::CoaLobster,
                               {fwl::object::CoalMorro, fwl::object::PinzaUP, fwl::object::PinzaDW,
                                fwl::object::CoalCola},
                               64608, 1200, 0, {fwl::room::intermedio2}, 6000, &CityPilot},
                      BossCase{"sea", fwl::room::mar, fwl::object::Jugger, {fwl::object::Torreta}, 63168, 2000, 200,
                               {fwl::room::intermedio3}, 6000, &SeaPilot, 2},
                      BossCase{"jungle", fwl::room::jungle, fwl::object::Warakant, {}, 64544, 1800, 120,
                               {fwl::room::intermedio4}, 3500, &WalkerPairPilot, 2},
                      // The ending scene is skipped by holding a key; the score entry follows it.
                      BossCase{"final", fwl::room::final, fwl::object::IronChicken,
                               {fwl::object::IronHead, fwl::object::IronTorret}, 64480, 2000, 200,
                               {fwl::room::escenaFinal, fwl::room::enterScores}, 9000, &FinalPilot}),
    [](const ::testing::TestParamInfo<BossCase>& info) { return std::string(info.param.name); });

}  // namespace
