// The caverns in the running game, on the embedded container and the null
// platform, steered by input playback: what a player sees of the cave's walls.
// The craft starts clear of them (no wall at its probes) and keeps its health
// while it rests (its bobbing takes 8 in each cycle and gives them back); climbing, it meets
// the ceiling inside the view where it probes 44 pixels above its centre, and
// diving it meets the floor inside the view 44 pixels below it.
#include "FrontEndRunSupport.h"
#include "layer/GameLayer.h"

#include <algorithm>

namespace {

using namespace front_end_run;

constexpr int32_t kUpKey = 38;
constexpr int32_t kDownKey = 40;
constexpr int32_t kRunFrames = 480;
constexpr double kProbe = 44;
constexpr double kWallDepth = 1000000;

// The craft and the walls over and under it after each frame.
struct WallFrame {
    bool present = false;
    double y = 0, vida = 0, viewY = 0, frameActual = 0;
    double ceiling = -1e9;  // lower edge of the lowest wall tile above the craft, in room y
    double floor = 1e9;     // upper edge of the highest wall tile below it
    bool wallAbove = false, wallBelow = false;  // a wall tile at the craft's probes
};
std::vector<WallFrame> s_wallFrames;

WallFrame ReadWalls() {
    WallFrame frame;
    if (Run_Room == nullptr || Room_CurrentIndex() != fwl::room::caverns) return frame;
    const CLiveInstance* craft = nullptr;
    for (InstanceChain* chain : {&Run_Room->active, &Run_Room->deactivated}) {
        for (CLiveInstance* i = chain->first; i != nullptr; i = i->chain_next) {
            if (!i->marked && i->object_index == fwl::object::VoreVevazo) craft = i;
        }
    }
    if (craft == nullptr) return frame;
    frame.present = true;
    frame.y = craft->y;
    frame.vida = fwl::SlotOf(craft->id, fwl::slot::vida).Real();
    frame.viewY = Run_Room->views[0].yview;
    frame.frameActual = fwl::SlotOf(craft->id, fwl::slot::frameActual).Real();
    frame.wallAbove = Run_Room->FindTileInLayerAt(kWallDepth, craft->x, craft->y - kProbe) >= 0;
    frame.wallBelow = Run_Room->FindTileInLayerAt(kWallDepth, craft->x, craft->y + kProbe) >= 0;
    for (int32_t t = 0; t < Run_Room->tileCount; ++t) {
        const CRoomTile& tile = Run_Room->tiles[t];
        if (tile.depth != kWallDepth || craft->x < tile.x || craft->x >= tile.x + tile.width) continue;
        const double bottom = tile.y + tile.height;
        if (bottom <= craft->y) frame.ceiling = std::max(frame.ceiling, bottom);
        if (tile.y >= craft->y) frame.floor = std::min(frame.floor, static_cast<double>(tile.y));
    }
    return frame;
}

int32_t WallTracingFrame() {
    const int32_t speed = SteeredFrame();
    s_wallFrames.push_back(ReadWalls());
    return speed;
}

class CavernsWallsRun : public FrontEndRun {
protected:
    void SetUp() override {
        FrontEndRun::SetUp();
        Runner_SetFrameRoutine(&WallTracingFrame);
        LimitFrames(kRunFrames);
        s_wallFrames.clear();
    }
};

TEST_F(CavernsWallsRun, TheCraftRestsClearOfTheWallsAndMeetsThemInsideTheView) {
    PlaybackScript script;
    script.Hold(kUpKey, 160, 260).Hold(kDownKey, 300, 440);
    const RunResult result = RunFrom(fwl::room::caverns, 0, script);
    if (SkippedForMissingBuiltins()) GTEST_SKIP() << "built-ins the game calls are not registered";
    EXPECT_EQ(result.status, 0) << errors.Text();
    ASSERT_EQ(s_wallFrames.size(), static_cast<size_t>(kRunFrames));
    const auto at = [](int32_t f) { return s_wallFrames[static_cast<size_t>(f)]; };
    int32_t first = 0;
    while (first < kRunFrames && !at(first).present) ++first;
    ASSERT_LT(first, 20) << "the craft is in the caverns from its first frames";

    // At rest: both walls in sight at the view's edges, neither within reach.
    for (int32_t f = first + 2; f < 150; ++f) {
        ASSERT_TRUE(at(f).present) << f;
        EXPECT_FALSE(at(f).wallAbove || at(f).wallBelow) << "no wall contact at rest, frame " << f;
        EXPECT_LT(at(f).ceiling, at(f).y - kProbe) << f;
        EXPECT_GT(at(f).floor, at(f).y + kProbe) << f;
        EXPECT_GT(at(f).ceiling, at(f).viewY) << "the ceiling shows at the view's top, frame " << f;
        EXPECT_LT(at(f).floor, at(f).viewY + 720) << "the floor shows at the view's bottom, frame " << f;
    }

    // Not losing life at rest: the only losses are the bobbing's 2 a step while
    // the rig shows its sinking frame, and the rising frame gives them back, up
    // to full health, in every 32-step cycle of the resting pace.
    double lowest = 1e9;
    int32_t cyclesAtFull = 0;
    for (int32_t f = first + 1; f < 150; ++f) {
        const double change = at(f).vida - at(f - 1).vida;
        lowest = std::min(lowest, at(f).vida);
        if (change < 0) {
            EXPECT_EQ(change, -2) << "frame " << f;
            EXPECT_EQ(at(f - 1).frameActual, 5) << "a loss at rest only in the sinking frame, frame " << f;
        }
        if (change > 0) {
            EXPECT_EQ(at(f - 1).frameActual, 2) << "a gain only in the rising frame, frame " << f;
        }
        if (at(f).frameActual == 3 && at(f - 1).frameActual == 2) {
            EXPECT_EQ(at(f).vida, 150) << "each cycle ends at full health, frame " << f;
            ++cyclesAtFull;
        }
    }
    EXPECT_GE(cyclesAtFull, 4);
    EXPECT_EQ(lowest, 142) << "the sinking frame's four steps take 8 at most";

    // Climbing: the craft reaches the ceiling, inside the view, and is hurt.
    int32_t ceilingHit = -1;
    for (int32_t f = 160; f < 300 && ceilingHit < 0; ++f) {
        if (at(f).wallAbove) ceilingHit = f;
    }
    ASSERT_GE(ceilingHit, 0) << "holding up brings the craft to the ceiling";
    const WallFrame top = at(ceilingHit);
    EXPECT_GE(top.ceiling, top.y - kProbe) << "the contact is at the probe's height";
    EXPECT_GT(top.ceiling, top.viewY) << "the ceiling it meets is in sight";
    EXPECT_LT(top.ceiling, top.viewY + 200);
    EXPECT_EQ(top.vida - at(ceilingHit + 1).vida, 2) << "a wall contact costs 2 in the next step";
    EXPECT_GT(at(ceilingHit + 2).y, at(ceilingHit + 1).y) << "and bounces the craft down";

    // Diving: the floor, inside the view.
    int32_t floorHit = -1;
    for (int32_t f = 310; f < kRunFrames && floorHit < 0; ++f) {
        if (at(f).wallBelow) floorHit = f;
    }
    ASSERT_GE(floorHit, 0) << "holding down brings the craft to the floor";
    const WallFrame bottom = at(floorHit);
    EXPECT_LE(bottom.floor, bottom.y + kProbe) << "the contact is at the probe's height";
    EXPECT_LT(bottom.floor, bottom.viewY + 720) << "the floor it meets is in sight";
    EXPECT_GT(bottom.floor, bottom.viewY + 520);
}

}  // namespace
