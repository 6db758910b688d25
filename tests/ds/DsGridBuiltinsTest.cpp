// The ds_grid_* built-ins called through the function table: registration,
// handles, the checking and quiet cell access, errors, and the argument forms.
#include "DsGridTestSupport.h"
#include "support/RegisteredRows.h"

#include <string>
#include <vector>

namespace {

using DsGridBuiltinsTest = DsGridFixture;

// Lets a check name only the part of a report that matters, since LastError() can hold more text
// around it. An empty part would match any text, so emptiness is checked with EXPECT_EQ against ""
// instead.
bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The counts follow from the argument forms: a region writer takes 6 (handle, two corners, value),
// a disk writer 5 (handle, centre x and y, radius, value), and a grid-region writer 8 (target and
// source handles, two source corners, target position). The reading forms drop the value, which
// gives 5 for ds_grid_get_sum and 4 for ds_grid_get_disk_sum.
TEST_F(DsGridBuiltinsTest, RegistersTheFamilyInOrderWithItsArgumentCounts) {
    const RegisteredRow expected[] = {
        {"ds_grid_create", 2},
        {"ds_grid_destroy", 1},
        {"ds_grid_copy", 2},
        {"ds_grid_resize", 3},
        {"ds_grid_width", 1},
        {"ds_grid_height", 1},
        {"ds_grid_clear", 2},
        {"ds_grid_set", 4},
        {"ds_grid_set_pre", 4},
        {"ds_grid_set_post", 4},
        {"ds_grid_add", 4},
        {"ds_grid_multiply", 4},
        {"ds_grid_set_region", 6},
        {"ds_grid_add_region", 6},
        {"ds_grid_multiply_region", 6},
        {"ds_grid_set_disk", 5},
        {"ds_grid_add_disk", 5},
        {"ds_grid_multiply_disk", 5},
        {"ds_grid_set_grid_region", 8},
        {"ds_grid_add_grid_region", 8},
        {"ds_grid_multiply_grid_region", 8},
        {"ds_grid_get", 3},
        {"ds_grid_get_sum", 5},
        {"ds_grid_get_max", 5},
        {"ds_grid_get_min", 5},
        {"ds_grid_get_mean", 5},
        {"ds_grid_get_disk_sum", 4},
        {"ds_grid_get_disk_max", 4},
        {"ds_grid_get_disk_min", 4},
        {"ds_grid_get_disk_mean", 4},
        {"ds_grid_value_exists", 6},
        {"ds_grid_value_x", 6},
        {"ds_grid_value_y", 6},
        {"ds_grid_value_disk_exists", 5},
        {"ds_grid_value_disk_x", 5},
        {"ds_grid_value_disk_y", 5},
        {"ds_grid_shuffle", 1},
        {"ds_grid_write", 1},
        {"ds_grid_read", 2},
        {"ds_grid_sort", 3},
    };
    ExpectRegisteredRows(expected);
}

// Handles are slot numbers, so a script that keeps a handle after destroying its grid may later
// reach a different grid under the same number.
TEST_F(DsGridBuiltinsTest, CreateTakesFirstFreeSlotAndDestroyFreesIt) {
    EXPECT_EQ(NewGrid(1, 1), 0);
    EXPECT_EQ(NewGrid(2, 1), 1);
    EXPECT_EQ(NewGrid(3, 1), 2);
    Call("ds_grid_destroy", {1.0});
    EXPECT_EQ(DsGrid_Find(1), nullptr);
    EXPECT_EQ(NewGrid(4, 1), 1);
    int32_t count = 0;
    // Four grids were created but the table has three slots, because the fourth reused slot 1. Its
    // width of 4 tells it apart from the destroyed grid, which was 2 wide.
    CDS_Array2D** items = DsGrid_GetTable(&count);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(items[1]->GetWidth(), 4);
    EXPECT_EQ(LastError(), "");

    // The first call frees handle 1; the second finds the slot empty and has to report it rather
    // than free the grid twice.
    Call("ds_grid_destroy", {1.0});
    Call("ds_grid_destroy", {1.0});
    EXPECT_TRUE(Contains(LastError(), kMissing));
}

// The three widths differ, so the width that comes back shows which handle the rounding picked.
TEST_F(DsGridBuiltinsTest, HandlesRoundToNearestWithTiesToEven) {
    NewGrid(10, 1);
    NewGrid(20, 1);
    NewGrid(30, 1);
    struct Case {
        double handle;
        double width;
    };
    // Ties go to the even neighbour: 0.5 gives 0, while 1.5 and 2.5 both give 2. Away from ties
    // the nearest wins, so 1.4 gives 1, and -0.4 gives 0 instead of being refused as negative.
    for (const Case& c : {Case{0.5, 10}, Case{1.5, 30}, Case{2.5, 30}, Case{1.4, 20}, Case{-0.4, 10}}) {
        EXPECT_TRUE(Call("ds_grid_width", {c.handle}).IsReal(c.width)) << c.handle;
    }
    EXPECT_EQ(LastError(), "");
    // 2.6 rounds to 3, one past the last handle, so the query answers 0 and reports the missing
    // grid.
    EXPECT_TRUE(Call("ds_grid_width", {2.6}).IsReal(0));
    EXPECT_TRUE(Contains(LastError(), kMissing));
}

TEST_F(DsGridBuiltinsTest, BadHandleIsReportedNotFatalAndChangesNothing) {
    // Handle 0 is the sole grid, so 7 and -1 name nothing. In the two-handle calls the other
    // handle is 0, which leaves exactly one bad handle per row and covers the target and the
    // source separately.
    NewGrid(2, 2);
    struct Case {
        const char* name;
        std::vector<GridArg> args;
    };
    const std::vector<Case> cases = {
        {"ds_grid_destroy", {7.0}},
        {"ds_grid_copy", {7.0, 0.0}},
        {"ds_grid_copy", {0.0, 7.0}},
        {"ds_grid_resize", {-1.0, 3.0, 3.0}},
        {"ds_grid_width", {7.0}},
        {"ds_grid_height", {"text"}},
        {"ds_grid_clear", {7.0, 1.0}},
        {"ds_grid_set", {7.0, 0.0, 0.0, 1.0}},
        {"ds_grid_set_pre", {7.0, 0.0, 0.0, 1.0}},
        {"ds_grid_set_post", {7.0, 0.0, 0.0, 1.0}},
        {"ds_grid_add", {7.0, 0.0, 0.0, 1.0}},
        {"ds_grid_multiply", {7.0, 0.0, 0.0, 1.0}},
        {"ds_grid_set_region", {7.0, 0.0, 0.0, 1.0, 1.0, 1.0}},
        {"ds_grid_add_disk", {7.0, 0.0, 0.0, 1.0, 1.0}},
        {"ds_grid_set_grid_region", {0.0, 7.0, 0.0, 0.0, 1.0, 1.0, 0.0, 0.0}},
        {"ds_grid_get", {7.0, 0.0, 0.0}},
        {"ds_grid_get_sum", {7.0, 0.0, 0.0, 1.0, 1.0}},
        {"ds_grid_get_disk_max", {7.0, 0.0, 0.0, 1.0}},
        {"ds_grid_value_x", {7.0, 0.0, 0.0, 1.0, 1.0, 0.0}},
        {"ds_grid_value_disk_exists", {7.0, 0.0, 0.0, 1.0, 0.0}},
        {"ds_grid_shuffle", {7.0}},
        {"ds_grid_write", {7.0}},
        {"ds_grid_read", {7.0, "59020000"}},
        {"ds_grid_sort", {7.0, 0.0, 1.0}},
    };
    for (const Case& c : cases) {
        // Without this, the report of the previous row would satisfy the check of a row that
        // reported nothing.
        ForgetReports();
        std::vector<CTaggedValue> args = ArgValues(c.args);
        OwnedValue result = CallWith(c.name, args);
        // The test owns the argument values, texts included, and has to release them itself once
        // the call is over.
        for (CTaggedValue& value : args) TaggedValue_Release(&value);
        EXPECT_TRUE(Contains(LastError(), kMissing)) << c.name;
        EXPECT_FALSE(Contains(LastError(), "FATAL")) << c.name;
        EXPECT_FALSE(Code_Aborting) << c.name;
        // The two size queries answer a real 0 for a missing grid; the other built-ins in the list
        // leave the result undefined.
        const bool sizeQuery = std::string(c.name) == "ds_grid_width" || std::string(c.name) == "ds_grid_height";
        EXPECT_TRUE(sizeQuery ? result.IsReal(0) : result.IsUndefined()) << c.name;
    }
    // Several rows pass the valid handle 0 beside the bad one, so a call that acted before
    // checking both handles would show up here as a changed cell or width.
    EXPECT_TRUE(ValueIsReal(CellOf(0, 0, 0), 0));
    EXPECT_EQ(DsGrid_Find(0)->GetWidth(), 2);
}

TEST_F(DsGridBuiltinsTest, CheckingAndQuietCellAccess) {
    const int32_t grid = NewGrid(5, 3);
    // Checking form (bound at registration).
    Call("ds_grid_set", {double(grid), 5.0, 0.0, 1.0});
    // Column 5 is one past the last column, 4. Index messages are read from the error console,
    // while a missing grid is read through LastError(), so the two kinds are checked separately.
    EXPECT_EQ(ErrorConsoleText(), "Grid 0, index out of bounds writing [5,0] - size is [5,3]\n");
    // A refused read still gives a usable real 0, not an undefined value.
    EXPECT_TRUE(Call("ds_grid_get", {double(grid), -1.0, 0.0}).IsReal(0));
    Call("ds_grid_get", {9.0, 0.0, 0.0});
    EXPECT_TRUE(Contains(LastError(), kMissing));

    DsGrid_SetBoundsChecking(false);
    // Both records are emptied because the checks below expect them to be empty after the quiet
    // calls, and the checking calls above left text in each.
    ClearErrorConsole();
    ForgetReports();
    Call("ds_grid_set", {double(grid), 5.0, 0.0, 1.0});
    // Quiet access also covers a missing grid: the write to handle 9 is dropped and the read below
    // gives 0, neither with a report.
    Call("ds_grid_set", {9.0, 0.0, 0.0, 1.0});
    EXPECT_TRUE(Call("ds_grid_get", {double(grid), -1.0, 0.0}).IsReal(0));
    EXPECT_TRUE(Call("ds_grid_get", {9.0, 0.0, 0.0}).IsReal(0));
    // [4,2] is the last cell of a 5 x 3 grid, which shows that the quiet form still honours the
    // bounds exactly and stores texts as well as reals.
    Call("ds_grid_set", {double(grid), 4.0, 2.0, "q"});
    EXPECT_TRUE(Call("ds_grid_get", {double(grid), 4.0, 2.0}).IsText("q"));
    EXPECT_EQ(ErrorConsoleText(), "");
    EXPECT_EQ(LastError(), "");
    // The other writers keep checking.
    Call("ds_grid_add", {double(grid), 0.0, 3.0, 1.0});
    // The comparison is with the whole console text, so this also proves that the quiet calls
    // before it wrote nothing.
    EXPECT_EQ(ErrorConsoleText(), "Grid 0, index out of bounds writing [0,3] - size is [5,3]\n");

    // The switch can be turned back on at run time, and calls made by name afterwards report
    // again.
    DsGrid_SetBoundsChecking(true);
    ClearErrorConsole();
    Call("ds_grid_set", {double(grid), 5.0, 0.0, 1.0});
    EXPECT_EQ(ErrorConsoleText(), "Grid 0, index out of bounds writing [5,0] - size is [5,3]\n");
}

TEST_F(DsGridBuiltinsTest, CoordinatesRoundToNearestAndFarOnesStayOutside) {
    // On a grid of 4 x 4, index 4 is the first one outside; the cases below depend on that edge.
    const int32_t grid = NewGrid(4, 4);
    Call("ds_grid_set", {double(grid), 2.5, 1.5, 7.0});  // (2, 2)
    EXPECT_TRUE(ValueIsReal(CellOf(grid, 2, 2), 7));
    // The read reaches the same cell from both sides: 1.6 rounds up to 2 and 2.4 rounds down to 2.
    EXPECT_TRUE(Call("ds_grid_get", {double(grid), 1.6, 2.4}).IsReal(7));
    // A coordinate too large for 32 bits is held at 2147483647, as the message shows. Were it to
    // wrap round instead, it could land inside the grid and overwrite a cell.
    Call("ds_grid_set", {double(grid), 1e12, 0.0, 1.0});
    EXPECT_EQ(ErrorConsoleText(), "Grid 0, index out of bounds writing [2147483647,0] - size is [4,4]\n");
    // A region corner far outside clamps to the edge.
    Call("ds_grid_set_region", {double(grid), 1e12, 3.0, 3.0, -1e12, 1.0});
    // The corners span x from 3 to the right edge and y from the top edge to 3, so column 3 gets
    // four ones. The 7 at (2,2) lies outside that region and is added to them.
    EXPECT_TRUE(Call("ds_grid_get_sum", {double(grid), 0.0, 0.0, 3.0, 3.0}).IsReal(4 + 7));
    // Corners of 2.5 and of 1.5 both name column 2 (7 in row 2).
    EXPECT_TRUE(Call("ds_grid_get_sum", {double(grid), 2.5, 0.0, 2.5, 3.0}).IsReal(7));
    EXPECT_TRUE(Call("ds_grid_get_sum", {double(grid), 1.5, 0.0, 1.5, 3.0}).IsReal(7));
    // Both corners past the edge: nothing is left of the region.
    EXPECT_TRUE(Call("ds_grid_get_sum", {double(grid), 3.5, 0.0, 9.0, 3.0}).IsReal(0));
}

// ds_grid_set_pre returns the value just written, ds_grid_set_post the value that was there
// before. The steps share one cell, so each expectation depends on the writes above it.
TEST_F(DsGridBuiltinsTest, SetPreSetPostAddAndMultiplyResults) {
    const int32_t grid = NewGrid(2, 2);
    Call("ds_grid_set", {double(grid), 0.0, 0.0, 5.0});
    OwnedValue pre = Call("ds_grid_set_pre", {double(grid), 0.0, 0.0, 6.0});
    EXPECT_TRUE(pre.IsReal(6));
    // The result is the earlier 6 although the cell now holds a text, so the old value has to be
    // taken before the write.
    OwnedValue post = Call("ds_grid_set_post", {double(grid), 0.0, 0.0, "x"});
    EXPECT_TRUE(post.IsReal(6));
    EXPECT_TRUE(ValueIsText(CellOf(grid, 0, 0), "x"));
    // The old text must outlive its place in the cell: the result still reads "x" after the cell
    // has been overwritten with 1.
    OwnedValue postText = Call("ds_grid_set_post", {double(grid), 0.0, 0.0, 1.0});
    EXPECT_TRUE(postText.IsText("x"));

    // The cell holds 1 from the last ds_grid_set_post, so the result is (1 + 2) * 4 = 12.
    Call("ds_grid_add", {double(grid), 0.0, 0.0, 2.0});
    Call("ds_grid_multiply", {double(grid), 0.0, 0.0, 4.0});
    EXPECT_TRUE(ValueIsReal(CellOf(grid, 0, 0), 12));
    Call("ds_grid_set", {double(grid), 1.0, 1.0, "ab"});
    Call("ds_grid_add", {double(grid), 1.0, 1.0, "cd"});
    EXPECT_TRUE(ValueIsText(CellOf(grid, 1, 1), "abcd"));
    EXPECT_EQ(ErrorConsoleText(), "");

    // Column 2 equals the width. The console was checked to be empty just before, so the message
    // comes from this call alone.
    Call("ds_grid_set_post", {double(grid), 2.0, 0.0, 1.0});
    EXPECT_EQ(ErrorConsoleText(), "Grid 0, index out of bounds writing [2,0] - size is [2,2]\n");
}

TEST_F(DsGridBuiltinsTest, CreateAndResizeRefuseSizesThatCannotBeHeld) {
    // 65536 x 65536 is 4294967296 cells, a product that would wrap to 0 in 32 bits and pass for a
    // tiny grid. The refusal is not fatal, and the call still hands out a handle, naming a grid of
    // 0 x 0.
    const int32_t huge = NewGrid(65536, 65536);
    EXPECT_TRUE(Contains(LastError(), "Error: Can not create a grid of 65536 x 65536 - too many cells"));
    EXPECT_FALSE(Code_Aborting);
    EXPECT_TRUE(Call("ds_grid_width", {double(huge)}).IsReal(0));
    ClearErrorConsole();
    Call("ds_grid_set", {double(huge), 0.0, 0.0, 1.0});
    // In a grid of size [0,0] even the first cell is out of bounds, so the write must be refused
    // there too.
    EXPECT_EQ(ErrorConsoleText(), "Grid 0, index out of bounds writing [0,0] - size is [0,0]\n");

    const int32_t grid = NewGrid(2, 3);
    ForgetReports();
    // The width is held at 2147483647 before the cell count is judged, which is why the message
    // shows that number and not 1e10. A refused resize leaves the old 2 x 3 size in place.
    Call("ds_grid_resize", {double(grid), 1e10, 5.0});
    EXPECT_TRUE(Contains(LastError(), "Error: Can not resize to a grid of 2147483647 x 5 - too many cells"));
    EXPECT_TRUE(Call("ds_grid_width", {double(grid)}).IsReal(2));
    EXPECT_TRUE(Call("ds_grid_height", {double(grid)}).IsReal(3));
}

// Unlike a size refused for too many cells, which reads back as 0, a zero or negative dimension is
// kept as given and raises no error. Code that loops over the reported size must therefore cope
// with -2.
TEST_F(DsGridBuiltinsTest, CreateWithNonPositiveDimensionReportsRequestedSize) {
    const int32_t grid = NewGrid(0, 5);
    EXPECT_TRUE(Call("ds_grid_width", {double(grid)}).IsReal(0));
    EXPECT_TRUE(Call("ds_grid_height", {double(grid)}).IsReal(5));
    const int32_t negative = NewGrid(-2, 3);
    EXPECT_TRUE(Call("ds_grid_width", {double(negative)}).IsReal(-2));
    // No column exists for the corners to be clamped to, so the region is empty and its sum is 0.
    EXPECT_TRUE(Call("ds_grid_get_sum", {double(negative), 0.0, 0.0, 5.0, 5.0}).IsReal(0));
    EXPECT_EQ(LastError(), "");
}

TEST_F(DsGridBuiltinsTest, ResizeKeepsContentsAndRefusesDimensionOfZeroFatally) {
    const int32_t grid = NewGrid(3, 3);
    Call("ds_grid_set", {double(grid), 1.0, 2.0, "kept"});
    Call("ds_grid_set", {double(grid), 2.0, 0.0, "dropped"});
    // Going from 3 x 3 to 2 x 4 keeps (1,2), which lies in both sizes, drops column 2 with its
    // text, and adds row 3, whose new cells read as 0.
    Call("ds_grid_resize", {double(grid), 2.0, 4.0});
    EXPECT_TRUE(Call("ds_grid_get", {double(grid), 1.0, 2.0}).IsText("kept"));
    EXPECT_TRUE(Call("ds_grid_get", {double(grid), 1.0, 3.0}).IsReal(0));
    EXPECT_TRUE(Call("ds_grid_width", {double(grid)}).IsReal(2));
    EXPECT_EQ(LastError(), "");

    // A dimension of 0 is fatal here, although creating a grid with one is accepted. The error
    // comes before the grid is touched, so the text at (1,2) survives.
    Call("ds_grid_resize", {double(grid), 0.0, 4.0});
    EXPECT_TRUE(Contains(LastError(), "FATAL ERROR"));
    EXPECT_TRUE(Contains(LastError(), "Error: Can not resize a grid with a dimension of 0\n"));
    EXPECT_TRUE(Code_Aborting);
    EXPECT_TRUE(ValueIsText(CellOf(grid, 1, 2), "kept"));
}

TEST_F(DsGridBuiltinsTest, CopyAndClear) {
    // The target starts smaller than the source, so the copy has to take over the size as well as
    // the cells.
    const int32_t target = NewGrid(1, 1);
    const int32_t source = NewGrid(2, 2);
    Call("ds_grid_clear", {double(source), "s"});
    Call("ds_grid_copy", {double(target), double(source)});
    EXPECT_TRUE(Call("ds_grid_width", {double(target)}).IsReal(2));
    EXPECT_TRUE(ValueIsText(CellOf(target, 1, 1), "s"));
    // Copying a grid onto itself must keep its contents; clearing the target before reading the
    // source would lose them.
    Call("ds_grid_copy", {double(target), double(target)});
    EXPECT_TRUE(ValueIsText(CellOf(target, 1, 1), "s"));
    EXPECT_EQ(LastError(), "");
}

TEST_F(DsGridBuiltinsTest, RegionDiskAndGridRegionBuiltins) {
    const int32_t grid = NewGrid(5, 5);
    // The corners are given in reverse and still set columns 1 to 3 of rows 1 to 3 to 2. The next
    // two calls raise column 1 to 3 and multiply column 3 to 10.
    Call("ds_grid_set_region", {double(grid), 3.0, 3.0, 1.0, 1.0, 2.0});
    Call("ds_grid_add_region", {double(grid), 1.0, 1.0, 1.0, 3.0, 1.0});
    Call("ds_grid_multiply_region", {double(grid), 3.0, 1.0, 3.0, 3.0, 5.0});
    // Column 1: 3, column 2: 2, column 3: 10, in rows 1..3.
    EXPECT_TRUE(Call("ds_grid_get_sum", {double(grid), 0.0, 0.0, 4.0, 4.0}).IsReal(3 * (3 + 2 + 10)));
    EXPECT_TRUE(Call("ds_grid_get_max", {double(grid), 0.0, 0.0, 4.0, 4.0}).IsReal(10));
    // The minimum is taken over the inner 3 x 3 cells because the untouched border holds 0. The
    // mean over the same cells is 45 / 9 = 5.
    EXPECT_TRUE(Call("ds_grid_get_min", {double(grid), 1.0, 1.0, 3.0, 3.0}).IsReal(2));
    EXPECT_TRUE(Call("ds_grid_get_mean", {double(grid), 1.0, 1.0, 3.0, 3.0}).IsReal(5));

    Call("ds_grid_clear", {double(grid), 0.0});
    Call("ds_grid_set_disk", {double(grid), 2.0, 2.0, 1.0, 1.0});
    // A radius of 0 still covers the centre, raising it from 1 to 3 and leaving its four
    // neighbours at 1.
    Call("ds_grid_add_disk", {double(grid), 2.0, 2.0, 0.0, 2.0});
    // The centre is not rounded: from x = 2.4, column 2 is 0.4 away and inside the radius of 0.5,
    // while column 3 is 0.6 away and outside.
    Call("ds_grid_multiply_disk", {double(grid), 2.4, 2.0, 0.5, 10.0});  // (2,2) only
    EXPECT_TRUE(Call("ds_grid_get", {double(grid), 2.0, 2.0}).IsReal(30));
    // The centre is now 3 * 10 = 30 and its four neighbours hold 1 each, which gives 34 over five
    // cells.
    EXPECT_TRUE(Call("ds_grid_get_disk_sum", {double(grid), 2.0, 2.0, 1.0}).IsReal(34));
    EXPECT_TRUE(Call("ds_grid_get_disk_mean", {double(grid), 2.0, 2.0, 1.0}).IsReal(34 / 5.0));
    EXPECT_TRUE(Call("ds_grid_get_disk_max", {double(grid), 2.0, 2.0, 1.0}).IsReal(30));
    EXPECT_TRUE(Call("ds_grid_get_disk_min", {double(grid), 2.0, 2.0, 1.0}).IsReal(1));

    const int32_t other = NewGrid(2, 2);
    Call("ds_grid_clear", {double(other), 1.0});
    // Row 2 of the source holds 1, 30, 1 in columns 1 to 3. Placed at (0,1) in a grid 2 wide, the
    // first two land in row 1 and the third falls off the right edge.
    Call("ds_grid_set_grid_region", {double(other), double(grid), 1.0, 2.0, 3.0, 2.0, 0.0, 1.0});
    EXPECT_TRUE(ValueIsReal(CellOf(other, 0, 1), 1));
    EXPECT_TRUE(ValueIsReal(CellOf(other, 1, 1), 30));
    // Source and target are the same grid: row 1 (1, 30) is added to row 0 (1, 1), giving 2 and
    // 31. The multiplication by the 30 at (2,2) then turns the 2 into 60 and leaves the 31 alone.
    Call("ds_grid_add_grid_region", {double(other), double(other), 0.0, 1.0, 1.0, 1.0, 0.0, 0.0});
    Call("ds_grid_multiply_grid_region", {double(other), double(grid), 2.0, 2.0, 2.0, 2.0, 0.0, 0.0});
    EXPECT_TRUE(ValueIsReal(CellOf(other, 0, 0), 60));
    EXPECT_TRUE(ValueIsReal(CellOf(other, 1, 0), 31));
    EXPECT_EQ(LastError(), "");
}

// Two cells hold the same text so that the scan order shows: columns are walked from left to
// right, and (1,5) is found before (3,0) although its row is lower down.
TEST_F(DsGridBuiltinsTest, ValueSearchBuiltins) {
    const int32_t grid = NewGrid(4, 6);
    Call("ds_grid_set", {double(grid), 1.0, 5.0, "v"});
    Call("ds_grid_set", {double(grid), 3.0, 0.0, "v"});
    EXPECT_TRUE(Call("ds_grid_value_exists", {double(grid), 0.0, 0.0, 3.0, 5.0, "v"}).IsReal(1));
    EXPECT_TRUE(Call("ds_grid_value_x", {double(grid), 0.0, 0.0, 3.0, 5.0, "v"}).IsReal(1));
    EXPECT_TRUE(Call("ds_grid_value_y", {double(grid), 0.0, 0.0, 3.0, 5.0, "v"}).IsReal(5));
    EXPECT_TRUE(Call("ds_grid_value_x", {double(grid), 0.0, 0.0, 3.0, 5.0, "w"}).IsReal(-1));
    EXPECT_TRUE(Call("ds_grid_value_disk_exists", {double(grid), 3.0, 1.0, 1.0, "v"}).IsReal(1));
    EXPECT_TRUE(Call("ds_grid_value_disk_x", {double(grid), 3.0, 1.0, 1.0, "v"}).IsReal(3));
    EXPECT_TRUE(Call("ds_grid_value_disk_y", {double(grid), 3.0, 1.0, 1.0, "v"}).IsReal(0));
    // From (3,2) a radius of 1 reaches up only to row 1, so the text at (3,0) is missed and the
    // answer is -1.
    EXPECT_TRUE(Call("ds_grid_value_disk_y", {double(grid), 3.0, 2.0, 1.0, "v"}).IsReal(-1));
}

TEST_F(DsGridBuiltinsTest, SortNeedsExactlyThreeRealsAndTruncatesHandleAndColumn) {
    const int32_t grid = NewGrid(2, 3);
    Call("ds_grid_set", {double(grid), 0.0, 0.0, 3.0});
    Call("ds_grid_set", {double(grid), 0.0, 1.0, 1.0});
    Call("ds_grid_set", {double(grid), 0.0, 2.0, 2.0});
    NewGrid(1, 1);  // handle 1: 0.9 must not name it

    // A text in place of a real and a missing argument both make the sort do nothing, without a
    // report. The column starts as 3, 1, 2, so a sort in either direction would have changed it.
    Call("ds_grid_sort", {0.9, 0.0, "1"});
    Call("ds_grid_sort", {0.9, 0.0});
    EXPECT_TRUE(ValueIsReal(CellOf(grid, 0, 0), 3));

    // Truncation matters here: rounding 0.9 as the other built-ins do would name grid 1.
    Call("ds_grid_sort", {0.9, 0.9, 1.0});  // handle 0, column 0, ascending
    EXPECT_TRUE(ValueIsReal(CellOf(grid, 0, 0), 1));
    EXPECT_TRUE(ValueIsReal(CellOf(grid, 0, 2), 3));
    Call("ds_grid_sort", {0.0, 0.0, 0.5});  // not above 0.5: descending
    EXPECT_TRUE(ValueIsReal(CellOf(grid, 0, 0), 3));
    // Valid columns are 0 and 1. Had this ascending sort run, the 1 would be back on top in place
    // of the 3.
    Call("ds_grid_sort", {0.0, 2.0, 1.0});  // column equal to the width
    EXPECT_TRUE(ValueIsReal(CellOf(grid, 0, 0), 3));
    EXPECT_EQ(LastError(), "");
}

TEST_F(DsGridBuiltinsTest, ShuffleBuiltinUsesTheSharedGenerator) {
    const int32_t grid = NewGrid(3, 3);
    // Each cell gets its own number, for example 5 at (2,1), so two different orders cannot look
    // alike.
    for (int32_t i = 0; i < 9; ++i) Call("ds_grid_set", {double(grid), double(i % 3), double(i / 3), double(i)});
    CDS_Array2D model(3, 3);
    // The copy has to be made before either shuffle, since both must start from the same
    // arrangement.
    model.CopyFrom(*DsGrid_Find(grid));
    Random_SetSeed(31);
    model.Shuffle();
    // The model's shuffle has already drawn from the generator. Seeding again gives the built-in
    // the same sequence, so equal results show that it draws from that generator in the same way.
    Random_SetSeed(31);
    Call("ds_grid_shuffle", {double(grid)});
    for (int32_t i = 0; i < 9; ++i) {
        EXPECT_TRUE(ValueIsReal(CellOf(grid, i % 3, i / 3), model.Cell(i % 3, i / 3)->real));
    }
}

TEST_F(DsGridBuiltinsTest, WriteAndReadTheTextForm) {
    const int32_t grid = NewGrid(2, 1);
    Call("ds_grid_set", {double(grid), 0.0, 0.0, 1.0});
    Call("ds_grid_set", {double(grid), 1.0, 0.0, 2.0});
    const char* kText = "59020000" "02000000" "01000000"
                        "00000000" "000000000000F03F"
                        "00000000" "0000000000000040";
    EXPECT_TRUE(Call("ds_grid_write", {double(grid)}).IsText(kText));

    const int32_t other = NewGrid(1, 1);
    // The receiving grid is 1 x 1, so writing back the same text proves that reading replaces the
    // size as well as the cells.
    Call("ds_grid_read", {double(other), kText});
    EXPECT_TRUE(Call("ds_grid_write", {double(other)}).IsText(kText));

    // The handle is read as an integer: 0.9 names 0. Legacy with a third argument above 0.
    const char* kLegacy = "59020000" "01000000" "01000000"
                          "01000000" "0000000000000000" "02000000" "6869";
    Call("ds_grid_read", {0.9, kLegacy, 1.0});
    EXPECT_TRUE(ValueIsText(CellOf(grid, 0, 0), "hi"));
    // Without the flag the same text is plain records: the text length is the first word of the real, 0.
    Call("ds_grid_read", {0.9, kLegacy, 0.0});
    // A cell can be of the string kind and yet hold a null pointer, so code that reads a text cell
    // must check the pointer as well as the kind.
    EXPECT_EQ(CellOf(grid, 0, 0)->Kind(), KIND_STRING);
    EXPECT_EQ(CellOf(grid, 0, 0)->str, nullptr);
    EXPECT_EQ(LastError(), "");

    // A text of another container leaves the grid unchanged, silently.
    Call("ds_grid_read", {double(other), "6500000000000000"});
    // The grid still holds what the first read gave it, so the identical text shows that neither
    // its size nor its cells were touched.
    EXPECT_TRUE(Call("ds_grid_write", {double(other)}).IsText(kText));
    EXPECT_EQ(LastError(), "");

    // A text argument that is not a text is the reader's type error; nothing is read.
    Call("ds_grid_read", {double(other), 5.0});
    EXPECT_TRUE(Contains(LastError(), "argument 2 incorrect type expecting a String"));
    // This 2 also comes from the earlier read; the type error must be raised before the grid is
    // cleared or resized.
    EXPECT_TRUE(ValueIsReal(CellOf(other, 1, 0), 2));
}

TEST_F(DsGridBuiltinsTest, DestroyingGridsReleasesEverything) {
    // The count is taken before the first grid exists. A grid created earlier in this test would
    // already have brought in the table array, and the extra block expected at the end would no
    // longer appear.
    const int64_t blocks = MemoryManager_LiveBlocks();
    const int32_t grid = NewGrid(4, 4);
    Call("ds_grid_clear", {double(grid), "text in every cell"});
    // Shrinking from four rows to two must release the texts of the rows that go, while the two
    // added columns bring new cells without texts.
    Call("ds_grid_resize", {double(grid), 6.0, 2.0});
    // Sorting and shuffling move texts between cells. Each text must end up with one owner, or the
    // block count at the end would not match.
    Call("ds_grid_sort", {double(grid), 0.0, 1.0});
    Call("ds_grid_shuffle", {double(grid)});
    Call("ds_grid_destroy", {double(grid)});
    // The table array stays (count never shrinks); everything else is gone.
    EXPECT_EQ(MemoryManager_LiveBlocks(), blocks + 1);
}

}  // namespace
