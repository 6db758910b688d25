// The six geometric built-ins, from a table of cases.
#include "LifecycleTestSupport.h"

#include "world/InstanceFunctions.h"

namespace {

// The built-ins are looked up by name in a table shared by the whole process, so the fixture
// empties it on both sides of a test and fills it with the rows needed here.
class GeometricFunctionsTest : public testing::Test {
protected:
    void SetUp() override {
        Code_Function_FreeTable();  // rows another test left behind
        InitMotionFunctions();
    }
    void TearDown() override { Code_Function_FreeTable(); }
};

// The arguments stand in the order a script would pass them: the tested point or rectangle first,
// then the shape it is tested against.
struct Case {
    const char* name;
    std::vector<double> args;
    double result;
};

// The point tests answer 0 or 1. The rectangle tests answer 0 for apart, 1 for the first shape
// wholly inside and 2 for a partial overlap. The circle's rim counts as inside: (3, 4) lies
// exactly 5 from the centre, while (3, 4.01) is just beyond. For a rectangle and a circle, the
// corner (4, 4) is about 5.66 away, so that pair is apart. A rectangle that encloses the other
// rectangle or the circle answers 2, but one that encloses the triangle answers 0.
TEST_F(GeometricFunctionsTest, Cases) {
    const Case cases[] = {
        {"point_in_rectangle", {5, 5, 0, 0, 10, 10}, 1},
        {"point_in_rectangle", {10, 10, 0, 0, 10, 10}, 1},
        {"point_in_rectangle", {5, 5, 10, 10, 0, 0}, 0},  // not normalised
        {"point_in_rectangle", {10.000001, 5, 0, 0, 10, 10}, 0},
        {"point_in_triangle", {0, 0, 0, 0, 10, 0, 0, 10}, 1},  // the first vertex
        {"point_in_triangle", {2, 2, 0, 0, 10, 0, 0, 10}, 1},
        {"point_in_triangle", {5, 5, 0, 0, 10, 0, 0, 10}, 0},  // on the far edge: strict
        {"point_in_triangle", {6, 6, 0, 0, 10, 0, 0, 10}, 0},
        {"point_in_triangle", {5, 0, 0, 0, 10, 0, 0, 10}, 1},  // on the first edge
        {"point_in_circle", {3, 4, 0, 0, 5}, 1},
        {"point_in_circle", {3, 4.01, 0, 0, 5}, 0},
        {"rectangle_in_rectangle", {2, 2, 4, 4, 0, 0, 10, 10}, 1},
        {"rectangle_in_rectangle", {4, 4, 2, 2, 10, 10, 0, 0}, 1},  // both normalised
        {"rectangle_in_rectangle", {5, 5, 15, 15, 0, 0, 10, 10}, 2},
        {"rectangle_in_rectangle", {10, 0, 20, 10, 0, 0, 10, 10}, 2},  // only an edge shared
        {"rectangle_in_rectangle", {-5, -5, 15, 15, 0, 0, 10, 10}, 2},  // the source encloses
        {"rectangle_in_rectangle", {-5, 4, 15, 6, 4, -5, 6, 15}, 2},    // a cross without corners
        {"rectangle_in_rectangle", {11, 0, 20, 10, 0, 0, 10, 10}, 0},
        {"rectangle_in_triangle", {1, 1, 2, 2, 0, 0, 10, 0, 0, 10}, 1},
        {"rectangle_in_triangle", {1, 1, 8, 8, 0, 0, 10, 0, 0, 10}, 2},
        {"rectangle_in_triangle", {-10, -10, 20, 20, 0, 0, 1, 0, 0, 1}, 0},  // a small triangle inside
        {"rectangle_in_circle", {-1, -1, 1, 1, 0, 0, 5}, 1},
        {"rectangle_in_circle", {-10, -10, 10, 10, 0, 0, 5}, 2},  // encloses the circle
        {"rectangle_in_circle", {4, 4, 10, 10, 0, 0, 5}, 0},
        {"rectangle_in_circle", {3, 0, 10, 10, 0, 0, 5}, 2},
    };
    for (const Case& c : cases) {
        // Names repeat in the table, so the arguments are needed to tell which row failed.
        SCOPED_TRACE(testing::Message() << c.name << " " << testing::PrintToString(c.args));
        std::vector<CTaggedValue> args;
        for (double arg : c.args) args.push_back(TaggedValue_Real(arg));
        // No calling instances are passed, as these functions work from their arguments alone.
        const CTaggedValue result = lifecycle::CallBuiltin(c.name, nullptr, nullptr, args);
        // The kind is checked before the number is read, because the real field means something
        // only for a real value.
        ASSERT_EQ(result.Kind(), KIND_REAL);
        // An exact comparison is right here, since the answers are the small whole numbers 0, 1
        // and 2.
        EXPECT_EQ(result.real, c.result);
    }
}

}  // namespace
