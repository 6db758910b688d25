// Paths: the followed polyline (straight, smooth, closed, precision 0), its
// lengths, positions along it, the geometry edits and the path table.
#include "LifecycleTestSupport.h"
#include "support/CapturingConsole.h"
#include "world/Path.h"
#include "world/PathFunctions.h"

#include "core/Console.h"
#include "code/ErrorState.h"
#include "gtest/gtest.h"

#include <cmath>
#include <vector>

namespace {

struct XY {
    float x, y;
};

// Kind, closedness and precision are set before the points are added, and each point has speed
// 100. The default precision of 4 is the one the sizes below are worked out for.
CMotionPath PathOf(int32_t kind, bool closed, std::initializer_list<XY> points, int32_t precision = 4) {
    CMotionPath path;
    path.SetKind(kind);
    path.SetClosed(closed);
    path.SetPrecision(precision);
    for (const XY& p : points) path.AddPoint(p.x, p.y, 100);
    return path;
}

// Reduces the computed polyline to coordinate pairs, which can be compared as a whole and are
// printed when they differ; the speeds are dropped.
std::vector<std::pair<float, float>> ComputedOf(const CMotionPath& path) {
    std::vector<std::pair<float, float>> points;
    for (const PathComputedPoint& p : path.Computed()) points.emplace_back(p.x, p.y);
    return points;
}

using Points = std::vector<std::pair<float, float>>;

TEST(MotionPath, StraightPathsOpenAndClosed) {
    const CMotionPath closed = PathOf(kPathKindStraight, true, {{0, 0}, {100, 0}});
    // A closed path gets its first point again at the end, so the way back counts too: 100 + 100 =
    // 200, against 100 when open.
    EXPECT_EQ(ComputedOf(closed), (Points{{0, 0}, {100, 0}, {0, 0}}));
    EXPECT_EQ(closed.GetLength(), 200.0f);
    const CMotionPath open = PathOf(kPathKindStraight, false, {{0, 0}, {100, 0}});
    EXPECT_EQ(open.GetLength(), 100.0f);
    const PathPosition half = open.GetPosition(0.5f);
    EXPECT_EQ(half.x, 50.0f);
    EXPECT_EQ(half.y, 0.0f);
    EXPECT_EQ(half.speed, 100.0f);
}

TEST(MotionPath, SmoothPathsSubdivideTheirCorners) {
    const CMotionPath two = PathOf(kPathKindSmooth, false, {{0, 0}, {100, 0}});
    EXPECT_EQ(ComputedOf(two), (Points{{0, 0}, {100, 0}})) << "two points: the straight segment";
    const CMotionPath three = PathOf(kPathKindSmooth, false, {{0, 0}, {100, 0}, {100, 100}});
    // Precision 4 halves the corner four times, giving 2^4 - 1 = 15 points, and the two ends make
    // 17.
    ASSERT_EQ(three.Computed().size(), 17u);
    EXPECT_EQ(ComputedOf(three).front(), std::make_pair(0.0f, 0.0f));
    EXPECT_EQ(ComputedOf(three).back(), std::make_pair(100.0f, 100.0f));
    // The curve runs from the middle of one leg, (50, 0), to the middle of the next, (100, 50),
    // pulled towards the corner (100, 0). Its midpoint is a quarter of each end plus half the
    // corner: x = 12.5 + 50 + 25 = 87.5 and y = 12.5.
    EXPECT_EQ(ComputedOf(three)[8], std::make_pair(87.5f, 12.5f));
    const CMotionPath flat = PathOf(kPathKindSmooth, false, {{0, 0}, {100, 0}, {100, 100}}, 0);
    EXPECT_EQ(ComputedOf(flat), (Points{{0, 0}, {100, 100}})) << "precision 0 keeps the ends only";
}

TEST(MotionPath, ClosedSmoothPathsReturnToTheirFirstComputedPoint) {
    // The first computed point belongs to the second corner, (100, 0), because a corner needs a
    // point before it; the corner at (0, 0) comes last.
    const CMotionPath square = PathOf(kPathKindSmooth, true, {{0, 0}, {100, 0}, {100, 100}, {0, 100}}, 1);
    // Precision 1: one midpoint per corner, then the first again.
    EXPECT_EQ(ComputedOf(square), (Points{{87.5f, 12.5f}, {87.5f, 87.5f}, {12.5f, 87.5f}, {12.5f, 12.5f},
                                          {87.5f, 12.5f}}));
    // The four midpoints form a square with sides of 87.5 - 12.5 = 75, and the repeated first
    // point adds the fourth side: 4 * 75 = 300.
    EXPECT_EQ(square.GetLength(), 300.0f);
}

TEST(MotionPath, ShortLegsAreNotSplitFurther) {
    // Legs of 4 pixels or less stop the subdivision: one point per corner.
    const CMotionPath tiny = PathOf(kPathKindSmooth, false, {{0, 0}, {8, 0}, {8, 8}}, 8);
    // The corner's curve runs from (4, 0) to (8, 4) around (8, 0), so its legs are already 4 long.
    // Only the midpoint (7, 1) is added, although precision 8 would allow many more.
    EXPECT_EQ(ComputedOf(tiny), (Points{{0, 0}, {7, 1}, {8, 8}}));
}

TEST(MotionPath, PositionsAtTheEndsAndOfEmptyPaths) {
    // A path without points still has a position: the origin at speed 100, with no division by its
    // zero length.
    const CMotionPath empty;
    const PathPosition none = empty.GetPosition(0.5f);
    EXPECT_EQ(none.x, 0.0f);
    EXPECT_EQ(none.y, 0.0f);
    EXPECT_EQ(none.speed, 100.0f);
    CMotionPath path = PathOf(kPathKindStraight, false, {{10, 0}, {20, 0}, {20, 30}});
    path.ChangePoint(2, 20, 30, 50);
    // Positions outside 0 to 1 are held at the ends, so -1 gives the start and 2 the end; NaN,
    // which fails every comparison, must come out as the start too.
    EXPECT_EQ(path.GetX(-1), 10.0f);
    EXPECT_EQ(path.GetX(std::numeric_limits<float>::quiet_NaN()), 10.0f);
    EXPECT_EQ(path.GetY(2), 30.0f);
    EXPECT_EQ(path.GetY(0.625f), 15.0f);  // 25 of 40 pixels: halfway up the second leg
    // Speed is interpolated like the coordinates: halfway between 100 and the 50 set on the last
    // point.
    EXPECT_EQ(path.GetSpeed(0.625f), 75.0f);
}

TEST(MotionPath, SettingsAreClampedAndEditsIgnoreIndicesOutOfRange) {
    CMotionPath path = PathOf(kPathKindStraight, false, {{0, 0}, {10, 0}});
    path.SetPrecision(12);
    EXPECT_EQ(path.GetPrecision(), 8);
    path.SetPrecision(-1);
    EXPECT_EQ(path.GetPrecision(), 0);
    path.SetKind(5);
    EXPECT_EQ(path.GetKind(), kPathKindStraight);
    // With two points, index 3 leaves a gap, 2 is past the last point and -1 is before the first,
    // so none of these calls changes anything.
    path.InsertPoint(3, 1, 1, 1);
    path.DeletePoint(2);
    path.ChangePoint(-1, 1, 1, 1);
    EXPECT_EQ(path.GetCount(), 2);
    path.InsertPoint(2, 10, 10, 100);  // index == count appends
    EXPECT_EQ(path.GetCount(), 3);
    // The appended point adds a second leg, 10 + 10 = 20, so the computed length follows the edit
    // without a separate call.
    EXPECT_EQ(path.GetLength(), 20.0f);
    // An index past the end gives a default point, recognisable by its speed of 1, rather than a
    // read outside the list.
    const PathPoint& outside = path.GetPoint(9);
    EXPECT_EQ(outside.speed, 1.0f);
}

TEST(MotionPath, GeometryEditsTurnAboutTheCentre) {
    struct Case {
        const char* edit;
        void (*apply)(CMotionPath&);
        std::vector<XY> expected;
    };
    // The centre is that of the bounding box, (5, 10), not the average of the points. Scaling
    // takes (0, 0) to 5 - 5 * 2 = -5 and 10 - 10 * 0.5 = 5. Rotating by 90 turns the offset (-5,
    // -10) into (-10, 5), giving (-5, 15), which is counter-clockwise with y pointing down.
    // Reverse and shift do not use the centre.
    const Case cases[] = {
        {"mirror", [](CMotionPath& p) { p.Mirror(); }, {{10, 0}, {0, 0}, {0, 20}}},
        {"flip", [](CMotionPath& p) { p.Flip(); }, {{0, 20}, {10, 20}, {10, 0}}},
        {"reverse", [](CMotionPath& p) { p.Reverse(); }, {{10, 20}, {10, 0}, {0, 0}}},
        {"shift", [](CMotionPath& p) { p.Shift(1, -1); }, {{1, -1}, {11, -1}, {11, 19}}},
        {"scale", [](CMotionPath& p) { p.Scale(2, 0.5f); }, {{-5, 5}, {15, 5}, {15, 15}}},
        {"rotate 90", [](CMotionPath& p) { p.Rotate(90); }, {{-5, 15}, {-5, 5}, {15, 5}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.edit);
        CMotionPath path = PathOf(kPathKindStraight, false, {{0, 0}, {10, 0}, {10, 20}});
        c.apply(path);
        // Asserted, since the loop below indexes the expected points by the path's own count.
        ASSERT_EQ(path.GetCount(), static_cast<int32_t>(c.expected.size()));
        for (int32_t i = 0; i < path.GetCount(); ++i) {
            EXPECT_NEAR(path.GetPoint(i).x, c.expected[i].x, 1e-5) << i;
            EXPECT_NEAR(path.GetPoint(i).y, c.expected[i].y, 1e-5) << i;
        }
    }
}

// Gives each test an empty path table and captures the error console for the life of the fixture,
// so the reports of a refused call can be searched.
class PathTable : public testing::Test {
protected:
    void SetUp() override { Path_Init(); }
    void TearDown() override {
        Path_FreeAll();
        Code_Error_ResetState();
    }
    CapturingConsole errors{g_ErrorConsole};
};

TEST_F(PathTable, AddDuplicateDeleteAndAssign) {
    for (int i = 0; i < 3; ++i) Path_Add();
    EXPECT_EQ(Path_Add(), 3);
    EXPECT_EQ(Path_GetName(3), "__newpath3");
    EXPECT_EQ(Path_IndexOfName("__newpath3"), 3);
    Path_Get(1)->AddPoint(0, 0, 100);
    Path_Get(1)->AddPoint(0, 50, 100);
    // The copy goes to the end of the table, at index 4, although slot 1 becomes free only later;
    // deleting keeps the other indices as they are.
    const int32_t copy = Path_Duplicate(1);
    EXPECT_EQ(copy, 4);
    EXPECT_EQ(Path_Get(copy)->GetCount(), 2);
    EXPECT_TRUE(Path_Delete(1));
    EXPECT_FALSE(Path_IsValid(1));
    EXPECT_EQ(Path_GetName(1), "<undefined>");
    EXPECT_EQ(Path_Duplicate(1), -1);
    EXPECT_EQ(Path_Count(), 5) << "a deleted slot stays";
    EXPECT_TRUE(Path_Assign(1, copy)) << "an empty slot receives a new path";
    // The copied points are 50 apart, yet the length is 100: a new path is closed, so it runs
    // there and back.
    EXPECT_EQ(Path_Get(1)->GetLength(), 100.0f);
    EXPECT_FALSE(Path_Assign(9, copy));
    EXPECT_FALSE(Path_Delete(9));
}

TEST_F(PathTable, AssigningAPathToItselfIsReported) {
    Path_Add();
    Path_Get(0)->AddPoint(5, 5, 100);
    EXPECT_FALSE(Path_Assign(0, 0));
    EXPECT_NE(errors.text.find("ERROR: Can not assign a path to itself!"), std::string::npos) << errors.text;
    // The refusal has to come before the target is emptied for the copy, or the path would lose
    // its only point.
    EXPECT_EQ(Path_Get(0)->GetCount(), 1);
}

}  // namespace

namespace {

// Adds the path built-ins to the table fixture. The base set-up runs first and its tear-down last,
// so the functions are registered only while a path table exists.
class PathBuiltinsTest : public PathTable {
protected:
    void SetUp() override {
        PathTable::SetUp();
        Code_Function_FreeTable();
        Function_Path_Register();
    }
    void TearDown() override {
        Code_Function_FreeTable();
        PathTable::TearDown();
    }

    // Takes numbers only and calls without a self or other instance. The result passes to the
    // caller, who releases it if it is a string.
    static CTaggedValue Call(const char* name, std::vector<double> args) {
        std::vector<CTaggedValue> values;
        for (double arg : args) values.push_back(TaggedValue_Real(arg));
        return lifecycle::CallBuiltin(name, nullptr, nullptr, values);
    }
    static double Real(const char* name, std::vector<double> args) {
        const CTaggedValue result = Call(name, std::move(args));
        // NaN equals nothing, itself included, so a result of another kind fails any equality
        // check instead of passing as a number.
        return result.Kind() == KIND_REAL ? result.real : std::nan("");
    }
};

TEST_F(PathBuiltinsTest, BuildAndReadAPathThroughTheBuiltins) {
    const double path = Real("path_add", {});
    EXPECT_EQ(path, 0.0);
    // New paths are closed; opening this one makes its length 100 rather than 200.
    Real("path_set_closed", {path, 0});
    Real("path_add_point", {path, 0, 0, 100});
    Real("path_add_point", {path, 100, 0, 50});
    // Goes between the two points already there, giving x = 0, 50, 100 with speeds 100, 100, 50.
    // At 0.75 the position is halfway along the second leg, hence the speed 75 below.
    Real("path_insert_point", {path, 1, 50, 0, 100});
    struct Case {
        const char* name;
        std::vector<double> args;
        double result;
    };
    const Case cases[] = {
        {"path_exists", {path}, 1},
        {"path_get_length", {path}, 100},
        {"path_get_kind", {path}, 0},
        {"path_get_closed", {path}, 0},
        {"path_get_precision", {path}, 4},
        {"path_get_number", {path}, 3},
        {"path_get_point_x", {path, 1}, 50},
        {"path_get_point_speed", {path, 2}, 50},
        {"path_get_point_speed", {path, 9}, 1},  // the default point
        {"path_get_x", {path, 0.25}, 25},
        {"path_get_y", {path, 0.25}, 0},
        {"path_get_speed", {path, 0.75}, 75},
        {"path_exists", {7}, 0},
        {"path_get_length", {7}, -1},
        {"path_get_x", {7, 0.5}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.name << " " << testing::PrintToString(c.args));
        EXPECT_EQ(Real(c.name, c.args), c.result);
    }
    CTaggedValue name = Call("path_get_name", {path});
    ASSERT_EQ(name.Kind(), KIND_STRING);
    EXPECT_STREQ(name.str, "__newpath0");
    TaggedValue_Release(&name);
}

TEST_F(PathBuiltinsTest, EditsAndTheirReports) {
    const double path = Real("path_add", {});
    Real("path_add_point", {path, 0, 0, 100});
    Real("path_add_point", {path, 10, 0, 100});
    // The shift gives x = 5 and 15. Rescaling by 2 about the centre 10 then moves them to 0 and
    // 20.
    Real("path_shift", {path, 5, 5});
    Real("path_rescale", {path, 2, 1});
    EXPECT_EQ(Path_Get(0)->GetPoint(0).x, 0.0f);
    EXPECT_EQ(Path_Get(0)->GetPoint(1).x, 20.0f);
    EXPECT_EQ(Real("path_duplicate", {path}), 1.0);
    Real("path_append", {1, 0});
    EXPECT_EQ(Path_Get(1)->GetCount(), 4);
    Real("path_clear_points", {1});
    EXPECT_EQ(Path_Get(1)->GetCount(), 0);
    EXPECT_EQ(Real("path_delete", {1}), 1.0);
    EXPECT_EQ(Real("path_delete", {1}), 0.0);
    // The built-in answers 0 for a missing path, whereas Path_Duplicate returns -1.
    EXPECT_EQ(Real("path_duplicate", {1}), 0.0);
    // Path 1 is gone by now, so it is tried once as the target and once as the source; each case
    // has its own message.
    Real("path_append", {1, 0});
    Real("path_append", {0, 1});
    Real("path_assign", {0, 0});
    for (const char* text : {"Trying to delete non-existing path.", "Trying to duplicate non-existing path.",
                             "Appending to non-existing path.", "Appending a non-existing path.",
                             "ERROR: Can not assign a path to itself!", "Error assigning a path."}) {
        EXPECT_NE(errors.text.find(text), std::string::npos) << text << "\n" << errors.text;
    }
}

}  // namespace
