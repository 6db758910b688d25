// Motion planning: the grid's marking, breadth-first search and path writing,
// its table and its built-ins; the straight-line and potential-field planners
// and their path forms.
#include "LifecycleTestSupport.h"

#include "ds/DsGrid.h"
#include "support/CapturingConsole.h"
#include "support/TestSprites.h"
#include "world/Collision.h"
#include "world/InstanceFunctions.h"
#include "world/internal/MotionCommands.h"
#include "world/MotionGrid.h"
#include "world/internal/MotionPlanning.h"
#include "world/Path.h"

#include <cmath>

using namespace lifecycle;

namespace {

using Points = std::vector<std::pair<float, float>>;

constexpr int32_t kBoxSprite = 3;  // 32 x 32, origin (0, 0)
constexpr int32_t kSmallSprite = 4;  // 4 x 4

// Each test starts with the motion built-ins registered, one solid and one plain object type, one
// empty path and known potential settings. Make places instances with a sprite box, Call runs a
// built-in by name, and PathPoints reads back what a planner wrote. TearDown empties the global
// tables, because a test that expects its first grid at index 0 depends on no earlier grid being
// left.
class MotionPlanningTest : public LifecycleTest {
protected:
    enum Objects : int32_t { kWall, kMover };

    void SetUp() override {
        LifecycleTest::SetUp();
        Code_Function_FreeTable();
        InitMotionFunctions();
        PlaceTestSprites({{kBoxSprite, 1, 32, 32}, {kSmallSprite, 1, 4, 4}});
        LoggingObject(kWall);
        LoggingObject(kMover);
        Object_LinkParents();
        // Only walls are solid. The step and path tests pass 0 as their last argument, which
        // limits the collision check to solid instances, so a wall blocks and another mover does
        // not.
        Object_FindByIndex(kWall)->flags |= kObjectFlagSolid;
        Path_Init();
        path = Path_Add();
        // In order: the largest turn per step, the angle between tries, the look-ahead and turning
        // on the spot. The settings are global and one test lowers them to 1, so they are set
        // again before each test.
        MpPotential_SetSettings(30, 10, 3, true);
    }

    void TearDown() override {
        MPGrid_FreeAll();
        Path_FreeAll();
        DsGrid_ResetForTests();
        Code_Function_FreeTable();
        LifecycleTest::TearDown();
    }

    CLiveInstance* Make(int32_t object, float x, float y, int32_t sprite) {
        CLiveInstance* instance = CreateInstance(object, x, y);
        instance->SetSpriteIndex(sprite);
        return instance;
    }

    // All arguments go in as reals, so grid, path and object indices are cast to double by the
    // callers. A result that is not a real becomes NaN, which equals nothing, so a built-in that
    // returns no number cannot be mistaken for one that returns 0.
    static double Call(const char* name, CLiveInstance* self, std::vector<double> args) {
        std::vector<CTaggedValue> values;
        for (double arg : args) values.push_back(Real(arg));
        const CTaggedValue result = CallBuiltin(name, self, nullptr, values);
        return result.Kind() == KIND_REAL ? result.real : std::nan("");
    }

    Points PathPoints() const {
        Points points;
        const CMotionPath* p = Path_Get(path);
        for (int32_t i = 0; i < p->GetCount(); ++i) points.emplace_back(p->GetPoint(i).x, p->GetPoint(i).y);
        return points;
    }

    // Free cells hold 0 and blocked ones -1, so a step count left behind by a search would be
    // caught here. Cells outside the grid also read as -1, so the sizes passed must be those of
    // the grid.
    static bool OnlyFreeOrBlocked(int32_t grid, int32_t columns, int32_t rows) {
        for (int32_t c = 0; c < columns; ++c)
            for (int32_t r = 0; r < rows; ++r)
                if (int32_t v = MPGrid_GetCell(grid, c, r); v != 0 && v != -1) return false;
        return true;
    }

    // The index that Path_Add gave, not the path itself; the tests fetch the path through Path_Get
    // each time.
    int32_t path = -1;
};

TEST_F(MotionPlanningTest, GridSearchesGiveTheShortestCellPaths) {
    struct Case {
        const char* what;
        std::vector<std::pair<int32_t, int32_t>> blocked;
        // Start and goal are in pixels, while the blocked list above holds cells as column and
        // row.
        int32_t xs, ys, goalX, goalY;
        bool diagonal;
        bool found;
        Points points;
    };
    // With cells of 32 pixels, cell n has its centre at 32n + 16. The first and last points are
    // the exact start and goal, as "same cell" shows; those between are cell centres. Without
    // diagonals, cell (1, 1) is equally near through (1, 0) or (0, 1), and looking left first from
    // the goal picks (0, 1). A start of -1 must be refused by its sign, since -1 / 32 is 0 in
    // integer division. A goal of 320 is the first pixel past the last column, 320 / 32 = 10.
    const std::vector<Case> cases = {
        {"straight along a row", {}, 16, 16, 16 + 3 * 32, 16, false, true, {{16, 16}, {48, 16}, {80, 16}, {112, 16}}},
        {"one diagonal step", {}, 16, 16, 48, 48, true, true, {{16, 16}, {48, 48}}},
        {"no corner cutting", {{1, 0}}, 16, 16, 48, 48, true, true, {{16, 16}, {16, 48}, {48, 48}}},
        {"without diagonals, walking back left first", {}, 16, 16, 48, 48, false, true, {{16, 16}, {16, 48}, {48, 48}}},
        {"same cell", {}, 3, 4, 20, 30, false, true, {{3, 4}, {20, 30}}},
        {"around a wall", {{1, 0}, {1, 1}}, 16, 16, 80, 16, false, true,
         {{16, 16}, {16, 48}, {16, 80}, {48, 80}, {80, 80}, {80, 48}, {80, 16}}},
        {"goal blocked", {{3, 0}}, 16, 16, 112, 16, false, false, {}},
        {"start outside", {}, -1, 16, 112, 16, false, false, {}},
        {"goal past the edge", {}, 16, 16, 320, 16, false, false, {}},
        {"walled in", {{1, 0}, {0, 1}, {1, 1}}, 16, 16, 112, 16, true, false, {}},
    };
    for (const Case& c : cases) {
        const int32_t grid = MPGrid_Create(0, 0, 10, 10, 32, 32);
        for (auto [column, row] : c.blocked) MPGrid_AddCell(grid, column, row);
        Path_Get(path)->Clear();
        // A marker point: a search that fails must leave it in place, and one that succeeds must
        // replace it rather than add to it.
        Path_Get(path)->AddPoint(1, 2, 100);
        EXPECT_EQ(MPGrid_Path(grid, Path_Get(path), c.xs, c.ys, c.goalX, c.goalY, c.diagonal), c.found) << c.what;
        const Points unchanged = {{1, 2}};
        EXPECT_EQ(PathPoints(), c.found ? c.points : unchanged) << c.what;
        // Checked after failed searches too, because the same grid can be searched again and may
        // then hold nothing but its marks.
        EXPECT_TRUE(OnlyFreeOrBlocked(grid, 10, 10)) << c.what;
        // A closed path would join the goal back to the start, so a found one must be open. After
        // a failure the flag says nothing about the search.
        if (c.found) {
            EXPECT_FALSE(Path_Get(path)->GetClosed()) << c.what;
        }
        MPGrid_Destroy(grid);
    }
}

TEST_F(MotionPlanningTest, RectanglesMarkTheCellsTheyCoverInEitherCornerOrder) {
    struct Case {
        const char* what;
        int32_t x1, y1, x2, y2;
        std::vector<std::pair<int32_t, int32_t>> cells;
    };
    // Pixels are divided by the cell size, then limited to columns and rows 0 to 3. The swapped
    // corners give columns 33 / 32 = 1 to 70 / 32 = 2 and rows 0 to 40 / 32 = 1. The rectangle at
    // 400 begins in column 12 and must mark nothing; limiting both of its ends to column 3 would
    // wrongly mark that column.
    const std::vector<Case> cases = {
        {"corner cell from outside", -10, -10, 5, 5, {{0, 0}}},
        {"corners swapped", 70, 40, 33, 0, {{1, 0}, {2, 0}, {1, 1}, {2, 1}}},
        {"entirely to the right", 400, 0, 500, 50, {}},
        {"clamped at the far edges", 90, 90, 1000, 1000, {{2, 2}, {3, 2}, {2, 3}, {3, 3}}},
    };
    for (const Case& c : cases) {
        const int32_t grid = MPGrid_Create(0, 0, 4, 4, 32, 32);
        MPGrid_AddRectangle(grid, c.x1, c.y1, c.x2, c.y2);
        std::vector<std::pair<int32_t, int32_t>> blocked;
        // Rows form the outer loop, and the vectors are compared in order, so the expected cells
        // above are listed row by row.
        for (int32_t row = 0; row < 4; ++row)
            for (int32_t column = 0; column < 4; ++column)
                if (MPGrid_GetCell(grid, column, row) == -1) blocked.emplace_back(column, row);
        EXPECT_EQ(blocked, c.cells) << c.what;
        MPGrid_ClearRectangle(grid, c.x1, c.y1, c.x2, c.y2);
        EXPECT_TRUE(OnlyFreeOrBlocked(grid, 4, 4));
        // Only the first case marks cell (0, 0), so there this shows the clearing undo the mark;
        // in the others it shows that the cell was left alone.
        EXPECT_EQ(MPGrid_GetCell(grid, 0, 0), 0) << c.what;
        MPGrid_Destroy(grid);
    }
}

TEST_F(MotionPlanningTest, TheTableRefusesBadSizesAndReusesEmptySlots) {
    FatalErrorWatch errors;
    EXPECT_EQ(MPGrid_Create(0, 0, 0, 5, 32, 32), -1);
    EXPECT_EQ(MPGrid_Create(0, 0, 5, 5, -32, 32), -1);
    EXPECT_TRUE(errors.Reported("the cell counts and the cell size must be above 0"));
    // A refused size is reported but does not stop the game; the caller sees -1 in place of an
    // index.
    EXPECT_FALSE(errors.FatalReported());
    const int32_t a = MPGrid_Create(0, 0, 2, 2, 8, 8);
    const int32_t b = MPGrid_Create(0, 0, 2, 2, 8, 8);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 1);
    MPGrid_Destroy(a);
    EXPECT_EQ(MPGrid_GetCell(a, 0, 0), -1);  // an empty slot reads as blocked
    // Slot 0 was emptied while slot 1 is still in use, so the new grid takes the first empty slot
    // instead of growing the table.
    EXPECT_EQ(MPGrid_Create(0, 0, 2, 2, 8, 8), 0);
    // Column 5 of a grid two columns wide reads as blocked, the same answer an empty slot gives.
    EXPECT_EQ(MPGrid_GetCell(b, 5, 0), -1);
    MPGrid_AddCell(b, 9, 9);  // outside: ignored
    MPGrid_ClearCell(b, -1, 0);
    EXPECT_TRUE(OnlyFreeOrBlocked(b, 2, 2));
    EXPECT_EQ(Call("mp_grid_create", nullptr, {0, 0, 3, 3, 0, 8}), -1);
}

TEST_F(MotionPlanningTest, InstancesMarkTheirBoxOrOnlyTheCellsTheyTouch) {
    // A 4 x 4 sprite scaled to 40 x 4 spans two cells of 32.
    CLiveInstance* bar = Make(kWall, 20, 10, kSmallSprite);
    // The box runs from x 20 to 60 and y 10 to 14, which gives columns 20 / 32 = 0 to 60 / 32 = 1
    // in row 0.
    bar->SetImageXScale(10);
    const int32_t grid = MPGrid_Create(0, 0, 4, 4, 32, 32);
    Call("mp_grid_add_instances", nullptr, {double(grid), double(kWall), 0});
    EXPECT_EQ(MPGrid_GetCell(grid, 0, 0), -1);
    EXPECT_EQ(MPGrid_GetCell(grid, 1, 0), -1);
    EXPECT_EQ(MPGrid_GetCell(grid, 2, 0), 0);
    // Without this the marks of the first call would satisfy the checks on the second.
    MPGrid_ClearAll(grid);
    // The object -1 stands for the calling instance, so the bar itself is passed as self. The last
    // argument of 1 asks for a collision test per cell instead of marking the whole box.
    Call("mp_grid_add_instances", bar, {double(grid), -1, 1});
    EXPECT_EQ(MPGrid_GetCell(grid, 0, 0), -1);
    EXPECT_EQ(MPGrid_GetCell(grid, 1, 0), -1);
    EXPECT_EQ(MPGrid_GetCell(grid, 0, 1), 0);
}

TEST_F(MotionPlanningTest, CopyingToADsGridNeedsBothAndTheSameSize) {
    FatalErrorWatch errors;
    const int32_t grid = MPGrid_Create(0, 0, 3, 2, 8, 8);
    MPGrid_AddCell(grid, 2, 1);
    const int32_t other = DsGrid_Create(2, 2);
    // A marker value: a refused copy must not write even the cells that both grids have.
    DsGrid_Find(other)->SetCell(0, 0, Real(7));
    Call("mp_grid_to_ds_grid", nullptr, {double(grid), double(other)});
    EXPECT_TRUE(errors.Reported("Error, grid sizes do not match (mp_grid_to_ds_grid) "));
    EXPECT_EQ(DsGrid_Find(other)->Cell(0, 0)->real, 7);
    Call("mp_grid_to_ds_grid", nullptr, {double(grid), 99});
    EXPECT_TRUE(errors.Reported("Invalid source or destination grid"));
    const int32_t same = DsGrid_Create(3, 2);
    Call("mp_grid_to_ds_grid", nullptr, {double(grid), double(same)});
    // The free and blocked values are copied as they are, and column and row keep their places:
    // the mark made at (2, 1) is found at (2, 1).
    EXPECT_EQ(DsGrid_Find(same)->Cell(2, 1)->real, -1);
    EXPECT_EQ(DsGrid_Find(same)->Cell(0, 1)->real, 0);
    EXPECT_FALSE(errors.FatalReported());
}

TEST_F(MotionPlanningTest, TheGridPathBuiltInReportsAMissingPath) {
    FatalErrorWatch errors;
    const int32_t grid = MPGrid_Create(0, 0, 10, 10, 32, 32);
    // Path 42 does not exist, so the built-in returns no number at all, which Call turns into NaN.
    // A search that merely finds no way can thus be told apart from a missing path.
    EXPECT_TRUE(std::isnan(Call("mp_grid_path", nullptr, {double(grid), 42, 16, 16, 48, 16, 0})));
    EXPECT_TRUE(errors.Reported("Trying to assign to a non-existing path."));
    EXPECT_EQ(Call("mp_grid_path", nullptr, {double(grid), double(path), 16, 16, 48, 16, 0}), 1);
}

TEST_F(MotionPlanningTest, LinearStepsReachAGoalWithinOneStepEvenWhenItIsBlocked) {
    CLiveInstance* mover = Make(kMover, 100, 100, kSmallSprite);
    // The goal is 1 pixel away and the step is 5, so the mover lands exactly on the goal and does
    // not run past it.
    EXPECT_EQ(Call("mp_linear_step", mover, {101, 100, 5, 0}), 1);
    EXPECT_EQ(mover->x, 101);
    EXPECT_EQ(Call("mp_linear_step", mover, {101, 100, 5, 0}), 1);  // at the goal

    // The wall covers x 103 to 107 and y 100 to 104. A mover at 102 would overlap it, yet the goal
    // is within one step and the answer is still 1, without a move.
    Make(kWall, 103, 100, kSmallSprite);
    EXPECT_EQ(Call("mp_linear_step", mover, {102, 100, 5, 0}), 1);
    EXPECT_EQ(mover->x, 101);  // blocked: no move
    // This goal is 10 pixels away, more than one step, so the blocked step to x 106 counts as not
    // arrived.
    EXPECT_EQ(Call("mp_linear_step", mover, {111, 100, 5, 0}), 0);
    EXPECT_EQ(mover->x, 101);
    // One step down puts the mover at y 105, just below the wall, so it moves; 15 pixels remain
    // and the result is 0.
    EXPECT_EQ(Call("mp_linear_step", mover, {101, 120, 5, 0}), 0);
    EXPECT_EQ(mover->y, 105);
    EXPECT_EQ(mover->direction, 270);
}

TEST_F(MotionPlanningTest, PotentialSettingsAreRaisedToOne) {
    // Zeros for the three numbers become 1, while the last one is a plain switch and stays off. A
    // turning step of 0 would keep a search through the angles from ever advancing.
    Call("mp_potential_settings", nullptr, {0, 0, 0, 0});
    EXPECT_EQ(MpPotential_Settings().maxRotation, 1);
    EXPECT_EQ(MpPotential_Settings().rotationStep, 1);
    EXPECT_EQ(MpPotential_Settings().lookAhead, 1);
    EXPECT_FALSE(MpPotential_Settings().rotateOnSpot);
}

TEST_F(MotionPlanningTest, PotentialStepsTurnAtMostTheMaximumAndRotateOnTheSpotWhenStuck) {
    CLiveInstance* mover = Make(kMover, 100, 100, kSmallSprite);
    mover->SetDirection(0);
    // The goal is straight up: the first step may turn only 30 degrees.
    EXPECT_EQ(Call("mp_potential_step", mover, {100, 20, 4, 0}), 0);
    EXPECT_EQ(mover->direction, 30);
    // A step of 4 at 30 degrees adds about 3.5 to x, although the goal lies straight above.
    EXPECT_NE(mover->x, 100);

    // In a cell of walls just its size: it turns on the spot and stays.
    CLiveInstance* stuck = Make(kMover, 300, 300, kSmallSprite);
    stuck->SetDirection(0);
    // The walls end at x 300 and begin again at x 304, and do the same in y, leaving a gap of
    // exactly 4 x 4. Edges that only touch do not collide, so the instance fits, but a step of 4
    // in any direction hits a wall.
    for (auto [x, y] : {std::pair{268, 284}, {304, 284}, {284, 268}, {284, 304}})
        Make(kWall, static_cast<float>(x), static_cast<float>(y), kBoxSprite);
    EXPECT_EQ(Call("mp_potential_step", stuck, {300, 200, 4, 0}), 0);
    EXPECT_EQ(stuck->x, 300);
    EXPECT_EQ(stuck->y, 300);
    EXPECT_EQ(stuck->direction, 30);
}

TEST_F(MotionPlanningTest, PathPlannersRecordTheWayAndLeaveTheInstanceWhereItWas) {
    CLiveInstance* mover = Make(kMover, 0, 0, kSmallSprite);
    // An angle the planner has to leave to reach its goal, so that the check below shows it being
    // put back.
    mover->SetDirection(45);
    EXPECT_EQ(Call("mp_linear_path", mover, {double(path), 10, 0, 4, 0}), 1);
    // Two full steps of 4 reach x 8; the remaining 2 pixels are less than a step, so the last
    // point is the goal itself.
    EXPECT_EQ(PathPoints(), (Points{{0, 0}, {4, 0}, {8, 0}, {10, 0}}));
    EXPECT_EQ(mover->x, 0);
    EXPECT_EQ(mover->direction, 45);

    // Blocked at once in the goal's direction: only the first point.
    Make(kWall, 6, 0, kSmallSprite);
    // The wall begins at x 6 and the first step would cover x 4 to 8. The four points of the
    // earlier call are gone, since each planning starts the path anew.
    EXPECT_EQ(Call("mp_linear_path", mover, {double(path), 40, 0, 4, 0}), 0);
    EXPECT_EQ(PathPoints(), (Points{{0, 0}}));

    // The factor limits the path to that many times the straight distance: 0.5 x 40 allows 20
    // pixels, too few to arrive. The next call may use 4 x 20 = 80.
    EXPECT_EQ(Call("mp_potential_path", mover, {double(path), 40, 0, 4, 0.5, 0}), 0);
    EXPECT_EQ(Call("mp_potential_path", mover, {double(path), 0, 20, 4, 4, 0}), 1);
    // The instance starts at 45 degrees and must turn round to 270 in limited steps, so the way is
    // a curve and only its two ends are compared.
    const Points points = PathPoints();
    EXPECT_EQ(points.front(), std::make_pair(0.0f, 0.0f));
    EXPECT_EQ(points.back(), std::make_pair(0.0f, 20.0f));
    EXPECT_EQ(mover->x, 0);
    EXPECT_EQ(mover->y, 0);
}

TEST_F(MotionPlanningTest, PathBuiltInsReportAMissingPath) {
    FatalErrorWatch errors;
    CLiveInstance* mover = Make(kMover, 0, 0, kSmallSprite);
    EXPECT_TRUE(std::isnan(Call("mp_linear_path_object", mover, {99, 10, 0, 4, double(kWall)})));
    EXPECT_TRUE(errors.Reported("Trying to assign to a non-existing path."));
    EXPECT_FALSE(errors.FatalReported());
}

TEST_F(MotionPlanningTest, DirectionsAndDifferencesFollowTheSinglePrecisionRules) {
    // The y axis points down the screen, so a target with a larger y lies at 270 degrees and one
    // with a smaller y at 90.
    EXPECT_EQ(PointDirection(0, 0, 0, 5), 270);
    EXPECT_EQ(PointDirection(0, 0, 0, -5), 90);
    EXPECT_EQ(PointDirection(0, 0, 0, 0), 0);
    EXPECT_EQ(PointDirection(0, 0, -5, 0), 180);
    EXPECT_EQ(PointDirection(0, 0, 5, -5), 45);
    // The short way across 0 is taken, 20 and not 340. Whole turns drop out, so 720 to 30 is 30.
    EXPECT_EQ(AngleDifference(350, 10), 20);
    EXPECT_EQ(AngleDifference(-90, 90), 180);
    EXPECT_EQ(AngleDifference(720, 30), 30);
}

}  // namespace
