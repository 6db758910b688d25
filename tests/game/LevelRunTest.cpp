// The levels in the running game, on the null platform, steered by input
// playback: the craft flies right and up, fires and drops a bomb, and the run
// ends without a run-time error. Every frame the craft's state is traced.
#include "FrontEndRunSupport.h"
#include "layer/GameLayer.h"

namespace {

using namespace front_end_run;

// Both trace vectors gain one entry a frame, so 420 is also their expected size. It leaves room
// past the last frame the checks read, 360.
constexpr int32_t kLevelFrames = 420;
constexpr int32_t kFireKey = 75;   // the default keys the start screen sets
constexpr int32_t kBombKey = 76;
constexpr int32_t kUpKey = 38;
constexpr int32_t kRightKey = 39;
// Player 2's default keys (the start screen's), set by the two-player run itself.
constexpr int32_t kFireKey2 = 81;
constexpr int32_t kBombKey2 = 87;
constexpr int32_t kUpKey2 = 82;
constexpr int32_t kDownKey2 = 70;
constexpr int32_t kLeftKey2 = 68;
constexpr int32_t kRightKey2 = 71;

// The craft after each frame of the run (index: the frame).
struct CraftFrame {
    // Stays false, with the numbers below at 0, for a frame spent outside the traced room or
    // without the craft.
    bool present = false;
    double x = 0, y = 0, viewX = 0;
    double shotIndex = 0, bombIndex = 0;
    int shotsOut = 0;   // pool shots taken out of their parking place
    int bombsOut = 0;
};
// Held at file scope because the frame routine is a plain function and gets no fixture to write
// to.
std::vector<CraftFrame> s_craftFrames;
// Must name the level before RunFrom starts: frames in another room are traced as empty, and the
// two-player set-up stops once this room is current.
int32_t s_levelRoom = fwl::room::city;
bool s_twoPlayers = false;

// The second craft after each frame of a two-player run.
struct SecondCraftFrame {
    bool present = false;
    double x = 0, y = 0, viewX = 0, shotIndex = 0;
};
std::vector<SecondCraftFrame> s_secondFrames;

// Until the level starts, the game is made a two-player one, player 2 on the keyboard.
void PrepareTwoPlayers() {
    // The globals are written only outside the level, so nothing is forced on the game while the
    // level itself plays.
    if (!s_twoPlayers || Room_CurrentIndex() == s_levelRoom) return;
    fwl::Global(fwl::global::jugadores) = 2;
    fwl::Global(fwl::global::joystick2) = 0;
    fwl::Global(fwl::global::teclaDisparo2) = kFireKey2;
    fwl::Global(fwl::global::teclaBomba2) = kBombKey2;
    fwl::Global(fwl::global::teclaArriba2) = kUpKey2;
    fwl::Global(fwl::global::teclaAbajo2) = kDownKey2;
    fwl::Global(fwl::global::teclaIzquierda2) = kLeftKey2;
    fwl::Global(fwl::global::teclaDerecha2) = kRightKey2;
}

void TraceSecondCraft() {
    SecondCraftFrame frame;
    if (Run_Room != nullptr && Room_CurrentIndex() == s_levelRoom) {
        // Only the active chain is walked, so a deactivated second craft is traced as absent.
        for (CLiveInstance* i = Run_Room->active.first; i != nullptr; i = i->chain_next) {
            if (i->marked || i->object_index != fwl::object::DeduRodi) continue;
            frame.present = true;
            frame.x = i->x;
            frame.y = i->y;
            // Taken in the same frame as x, so x - viewX gives the craft's place on the screen.
            frame.viewX = Run_Room->views[0].xview;
            frame.shotIndex = fwl::SlotOf(i->id, fwl::slot::contaTabDis).Real();
        }
    }
    // An empty entry is pushed too, which keeps the vector's index equal to the frame number.
    s_secondFrames.push_back(frame);
}

// Pool instances wait far to the left of the level: one at x -9000 is parked, one at -8999 counts
// as out.
bool Parked(const CLiveInstance* instance) { return instance->x <= -9000; }

// Replaces the plain frame routine: it runs the steered frame, then samples the result, so entry f
// shows the state after frame f. The speed SteeredFrame returns is passed on unchanged.
int32_t CraftTracingFrame() {
    PrepareTwoPlayers();
    const int32_t speed = SteeredFrame();
    // Repeated because the frame just run may have set the globals again while the level had not
    // yet begun.
    PrepareTwoPlayers();
    TraceSecondCraft();
    CraftFrame frame;
    if (Run_Room != nullptr && Room_CurrentIndex() == s_levelRoom) {
        // Both chains are walked, so player 1's craft and the pool's shots and bombs are found
        // whether active or deactivated.
        for (InstanceChain* chain : {&Run_Room->active, &Run_Room->deactivated}) {
            for (CLiveInstance* i = chain->first; i != nullptr; i = i->chain_next) {
                if (i->marked) continue;
                if (i->object_index == fwl::object::VoreVevazo) {
                    frame.present = true;
                    frame.x = i->x;
                    frame.y = i->y;
                    frame.viewX = Run_Room->views[0].xview;
                    frame.shotIndex = fwl::SlotOf(i->id, fwl::slot::contaTabDis).Real();
                    frame.bombIndex = fwl::SlotOf(i->id, fwl::slot::contaTabBom).Real();
                }
                if (i->object_index == fwl::object::Disparo && !Parked(i)) ++frame.shotsOut;
                if (i->object_index == fwl::object::Bomba && !Parked(i)) ++frame.bombsOut;
            }
        }
    }
    s_craftFrames.push_back(frame);
    return speed;
}

class LevelRun : public FrontEndRun {
protected:
    void SetUp() override {
        FrontEndRun::SetUp();
        // Comes after the base set-up, so that this routine is the one left in place for the run.
        Runner_SetFrameRoutine(&CraftTracingFrame);
        LimitFrames(kLevelFrames);
        s_craftFrames.clear();
        s_secondFrames.clear();
        s_twoPlayers = false;
    }
    void TearDown() override {
        s_twoPlayers = false;
        FrontEndRun::TearDown();
    }
};

TEST_F(LevelRun, TheCraftFliesFiresAndBombsThroughTheCityWithoutARunTimeError) {
    PlaybackScript script;
    // Right is released at 150 and up pressed only at 170, so each movement can be measured on its
    // own, from just before the press to just after the release.
    script.Hold(kRightKey, 60, 150).Hold(kUpKey, 170, 200).Hold(kFireKey, 100, 350).Tap(kBombKey, 220);
    const RunResult result = RunFrom(fwl::room::city, 0, script);
    if (SkippedForMissingBuiltins()) GTEST_SKIP() << "built-ins the game calls are not registered:\n" << errors.Text();
    EXPECT_EQ(result.status, 0) << errors.Text();
    EXPECT_EQ(ErrorLines(), std::vector<std::string>{});
    ASSERT_EQ(From(result.rooms, fwl::room::city), std::vector<int32_t>{fwl::room::city}) << Describe(result);
    ASSERT_EQ(s_craftFrames.size(), static_cast<size_t>(kLevelFrames));
    for (int32_t f = 2; f < kLevelFrames; ++f) ASSERT_TRUE(s_craftFrames[static_cast<size_t>(f)].present) << f;
    ASSERT_EQ(s_secondFrames.size(), static_cast<size_t>(kLevelFrames));
    for (int32_t f = 3; f < kLevelFrames; ++f) {
        EXPECT_FALSE(s_secondFrames[static_cast<size_t>(f)].present) << "one player: no second craft, frame " << f;
    }

    // The index is unchecked; the size assertion above is what makes frames 0 to 419 valid here.
    const auto at = [](int32_t f) { return s_craftFrames[static_cast<size_t>(f)]; };
    // The view scrolls 6 pixels a frame and the craft keeps up with it.
    EXPECT_EQ(at(50).viewX - at(40).viewX, 60);
    // The view's own movement is taken out: if both move 60 pixels in these ten frames, the
    // difference is 0.
    EXPECT_NEAR((at(50).x - at(50).viewX) - (at(40).x - at(40).viewX), 0, 1) << "idle: it rides with the view";
    EXPECT_GT((at(155).x - at(155).viewX) - (at(58).x - at(58).viewX), 100) << "holding right moves it ahead";
    // y grows downwards, so a lifted craft has the smaller y.
    EXPECT_LT(at(205).y, at(168).y - 20) << "holding up lifts it";

    EXPECT_EQ(at(99).shotsOut, 0) << "nothing fired before the fire key";
    int volleys = 0;
    // Counts changes of the index and not its value, so a return to the ring's start still counts.
    // Fire is held for frames 100 to 350, 251 frames; at one shot in six that is about 42, hence
    // the bounds of 40 and 44.
    for (int32_t f = 100; f <= 360; ++f) volleys += at(f).shotIndex != at(f - 1).shotIndex ? 1 : 0;
    EXPECT_GE(volleys, 40) << "a shot every sixth frame of 251";
    EXPECT_LE(volleys, 44);
    EXPECT_GT(at(200).shotsOut, 0);
    EXPECT_EQ(at(219).bombsOut, 0);
    // Pressed at 220, the bomb is due at about 250; frame 260 leaves ten frames to spare.
    EXPECT_EQ(at(260).bombsOut, 1) << "the bomb leaves 30 frames after the press";
    EXPECT_EQ(at(260).bombIndex, 1);
}

// The other levels with the same input: the craft lives through them and fires.
TEST_F(LevelRun, TheOtherLevelsRunWithTheCraftWithoutARunTimeError) {
    PlaybackScript script;
    script.Hold(kRightKey, 60, 150).Hold(kUpKey, 170, 200).Hold(kFireKey, 100, 350).Tap(kBombKey, 220);
    for (int32_t level : {fwl::room::mar, fwl::room::jungle, fwl::room::caverns, fwl::room::final}) {
        // SetUp runs once for the whole test, but each level appends another 420 entries; without
        // this the size check would fail from the second level on.
        s_craftFrames.clear();
        s_levelRoom = level;
        const RunResult result = RunFrom(level, 0, script);
        if (SkippedForMissingBuiltins()) GTEST_SKIP() << "built-ins the game calls are not registered";
        EXPECT_EQ(result.status, 0) << level;
        EXPECT_EQ(ErrorLines(), std::vector<std::string>{}) << level;
        ASSERT_EQ(s_craftFrames.size(), static_cast<size_t>(kLevelFrames));
        const auto at = [](int32_t f) { return s_craftFrames[static_cast<size_t>(f)]; };
        for (int32_t f = 2; f < kLevelFrames; ++f) ASSERT_TRUE(at(f).present) << level << " " << f;
        // 100 frames at 6 pixels each.
        EXPECT_EQ(at(300).viewX - at(200).viewX, 600) << level;
        EXPECT_GT(at(300).shotsOut, 0) << level;
        EXPECT_EQ(at(260).bombIndex, 1) << level;
    }
    // SetUp does not reset the room, and the two-player test traces the city through it.
    s_levelRoom = fwl::room::city;
}

// Two players in the city: both crafts fly and fire, the second steered by its own keys.
TEST_F(LevelRun, TwoCraftsFlyAndFireThroughTheCityWithoutARunTimeError) {
    // Has to be set before RunFrom, since the globals are only written ahead of the level's start.
    s_twoPlayers = true;
    PlaybackScript script;
    script.Hold(kRightKey, 60, 150).Hold(kFireKey, 100, 350).Hold(kRightKey2, 60, 150).Hold(kUpKey2, 170, 200);
    script.Hold(kFireKey2, 100, 350).Tap(kBombKey2, 220);
    const RunResult result = RunFrom(fwl::room::city, 0, script);
    if (SkippedForMissingBuiltins()) GTEST_SKIP() << "built-ins the game calls are not registered";
    EXPECT_EQ(result.status, 0) << errors.Text();
    EXPECT_EQ(ErrorLines(), std::vector<std::string>{});
    ASSERT_EQ(s_secondFrames.size(), static_cast<size_t>(kLevelFrames));
    const auto at = [](int32_t f) { return s_secondFrames[static_cast<size_t>(f)]; };
    for (int32_t f = 3; f < kLevelFrames; ++f) ASSERT_TRUE(at(f).present) << f;
    for (int32_t f = 3; f < kLevelFrames; ++f) {
        // Checked in every frame from 3 on, including those where right is held and the craft is
        // pushed towards the view's right edge, 1080 pixels from its left.
        EXPECT_GE(at(f).x, at(f).viewX) << "kept on screen " << f;
        EXPECT_LE(at(f).x, at(f).viewX + 1080) << "kept on screen " << f;
    }
    const auto ahead = [&](int32_t f) { return at(f).x - at(f).viewX; };
    // Frames 60 to 140 lie within the hold, so the craft must gain more than 300 pixels on the
    // view in 80 frames.
    EXPECT_GT(ahead(140), ahead(60) + 300) << "holding right moves it ahead of the scrolling view";
    EXPECT_LT(at(205).y, at(168).y - 20) << "holding up lifts it";
    EXPECT_EQ(at(99).shotIndex, 0) << "nothing fired before the fire key";
    EXPECT_NE(at(300).shotIndex, 0) << "its gun fires from its own ring";
    // The frame routine pushes to both vectors in each frame, so the size asserted for the second
    // craft's trace covers this index as well.
    EXPECT_GT(s_craftFrames[300].shotIndex, 0) << "player 1 fires too";
}

}  // namespace
