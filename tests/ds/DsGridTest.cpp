// The grid container: sizes, cells, resizing, copying and the text form.
#include "DsGridTestSupport.h"

#include "ds/DsValues.h"

namespace {

using DsGridContainerTest = DsGridFixture;

// Every cell (x, y) holds 10x + y.
void FillCoordinates(CDS_Array2D& grid) {
    // The tags stay distinct only while the height is at most 10: (0, 10) and (1, 0) would both
    // hold 10. The grids filled here are at most three cells high.
    for (int32_t x = 0; x < grid.GetWidth(); ++x) {
        for (int32_t y = 0; y < grid.GetHeight(); ++y) grid.SetCell(x, y, TaggedValue_Real(10.0 * x + y));
    }
}

TEST_F(DsGridContainerTest, NewGridHoldsRealZeroEverywhereAndReportsItsSize) {
    CDS_Array2D grid(3, 2);
    EXPECT_EQ(grid.GetWidth(), 3);
    EXPECT_EQ(grid.GetHeight(), 2);
    for (int32_t x = 0; x < 3; ++x) {
        for (int32_t y = 0; y < 2; ++y) EXPECT_TRUE(ValueIsReal(grid.Cell(x, y), 0.0)) << x << "," << y;
    }
    // One step past each upper edge and one before the left edge. Cell answers null there instead
    // of computing an address, so a caller can test the pointer rather than the coordinates.
    EXPECT_EQ(grid.Cell(3, 0), nullptr);
    EXPECT_EQ(grid.Cell(0, 2), nullptr);
    EXPECT_EQ(grid.Cell(-1, 0), nullptr);
}

// With width 3 the two cells compared are elements 2 and 3, so stepping a cell pointer past the
// end of a row reaches the next row. The text form runs the other way, column by column.
TEST_F(DsGridContainerTest, CellsAreStoredRowByRow) {
    CDS_Array2D grid(3, 2);
    FillCoordinates(grid);
    // Cell (x, y) is element width * y + x: (2, 0) and (0, 1) are neighbours in memory.
    EXPECT_EQ(grid.Cell(2, 0) + 1, grid.Cell(0, 1));
    EXPECT_TRUE(ValueIsReal(grid.Cell(2, 1), 21.0));
}

TEST_F(DsGridContainerTest, NonPositiveDimensionGivesGridWithoutCellsThatKeepsRequestedSize) {
    struct Case {
        int32_t width, height;
    };
    // The cases cover a zero on either side, one negative side, and two negative sides. The last
    // kind matters most: -3 x -5 is 15, so a check of the product alone would take it for a grid
    // of fifteen cells.
    for (const Case& c : {Case{0, 5}, Case{5, 0}, Case{-3, 4}, Case{-3, -5}, Case{INT32_MIN, INT32_MIN}}) {
        CDS_Array2D grid(c.width, c.height);
        EXPECT_EQ(grid.GetWidth(), c.width);
        EXPECT_EQ(grid.GetHeight(), c.height);
        EXPECT_FALSE(grid.HasCells());
        EXPECT_FALSE(grid.SetCell(0, 0, TaggedValue_Real(1.0)));
        EXPECT_EQ(grid.Cell(0, 0), nullptr);
        // Nothing is visited, even where width x height would be positive (-3 x -5).
        OwnedValue sum;
        // The sum starts undefined, so finding a real 0 shows that RegionSum stores a result even
        // when the region covers no cell.
        grid.RegionSum(sum.v, 0, 0, 100, 100);
        EXPECT_TRUE(sum.IsReal(0.0));
        // These calls have no result to check. They pass by returning without touching a cell,
        // whatever the stored width and height say.
        grid.Shuffle();
        grid.SortByColumn(0, 1);
        grid.CombineDisk(eDsCombine_Assign, 0, 0, 1000, TaggedValue_Real(1.0));
    }
}

TEST_F(DsGridContainerTest, SizeIsComputedWithoutOverflowAndRefusedBeyondOneBlock) {
    EXPECT_TRUE(CDS_Array2D::SizeFits(1, 1));
    // The limit is inclusive: exactly kGridMaxCells cells fit, one more does not.
    EXPECT_TRUE(CDS_Array2D::SizeFits(1, static_cast<int32_t>(kGridMaxCells)));
    EXPECT_FALSE(CDS_Array2D::SizeFits(1, static_cast<int32_t>(kGridMaxCells) + 1));
    // 65536 x 65536 is 0 in 32-bit arithmetic.
    EXPECT_FALSE(CDS_Array2D::SizeFits(65536, 65536));
    // The product is about 4.6e18, which 64 bits can hold, but its low 32 bits are 1. A 32-bit
    // product would therefore pass as a single cell.
    EXPECT_FALSE(CDS_Array2D::SizeFits(INT32_MAX, INT32_MAX));
    // False here means only that there are no cells to hold. A grid may still be constructed with
    // a zero side, and then it keeps the size it was asked for.
    EXPECT_FALSE(CDS_Array2D::SizeFits(0, 7));

    // A size that is too large is recorded as 0 x 0, unlike a non-positive one, which keeps its
    // numbers. Loops over GetWidth and GetHeight therefore visit nothing.
    CDS_Array2D huge(65536, 65536);
    EXPECT_FALSE(huge.HasCells());
    EXPECT_EQ(huge.GetWidth(), 0);
    EXPECT_EQ(huge.GetHeight(), 0);
    EXPECT_FALSE(huge.SetCell(0, 0, TaggedValue_Real(1.0)));
}

TEST_F(DsGridContainerTest, SetCellCopiesTextsAndReleasesWhatWasThere) {
    CDS_Array2D grid(2, 2);
    {
        // The owner releases its string at the end of this inner scope, so the text read
        // afterwards has to be the grid's own copy.
        OwnedValue text("abc");
        grid.SetCell(1, 1, text.v);
    }
    EXPECT_TRUE(ValueIsText(grid.Cell(1, 1), "abc"));
    // Counted while the cell still owns its text. A real needs no block, so overwriting the text
    // must lower the count by exactly one.
    const int64_t blocks = MemoryManager_LiveBlocks();
    grid.SetCell(1, 1, TaggedValue_Real(4.0));
    EXPECT_EQ(MemoryManager_LiveBlocks(), blocks - 1);
    EXPECT_TRUE(ValueIsReal(grid.Cell(1, 1), 4.0));
}

TEST_F(DsGridContainerTest, ArrayCellHoldsOneReferenceThatFollowsItsCell) {
    CDS_Array2D grid(2, 2);
    CTaggedValue array = TaggedValue_Undefined();
    CTaggedValue five = TaggedValue_Real(5.0);
    // Turns the undefined value into an array with one reference, held by this test. Storing it in
    // the grid adds the second.
    SharedArray_SetCell(&array, &five, 0);
    ASSERT_EQ(array.Kind(), KIND_ARRAY);
    grid.SetCell(0, 0, array);
    EXPECT_EQ(array.arr->refCount, 2);
    // Resizing, sorting and shuffling may move the array to another cell but must leave the count
    // at 2. A count of 3 would leak the array, and 1 would let it be freed while a cell still
    // points to it.
    grid.Resize(3, 3);
    grid.SortByColumn(0, 1);
    grid.Shuffle();
    EXPECT_EQ(array.arr->refCount, 2);
    // Dropping all cells gives up the grid's reference and leaves the test's own, which is
    // released by hand because a bare CTaggedValue is not released at scope end.
    grid.SetSize(0, 0);
    EXPECT_EQ(array.arr->refCount, 1);
    TaggedValue_Release(&array);
}

TEST_F(DsGridContainerTest, ResizeKeepsCellsInsideNewSizeAndReleasesDroppedOnes) {
    CDS_Array2D grid(3, 3);
    FillCoordinates(grid);
    // Gives each cell of the column about to be cut off a block of its own, so that a cell dropped
    // without a release shows in the block count.
    for (int32_t y = 0; y < 3; ++y) {
        OwnedValue text("dropped");
        grid.SetCell(2, y, text.v);
    }
    const int64_t blocks = MemoryManager_LiveBlocks();
    // One side shrinks while the other grows, so cells must be carried over by coordinate. Cell
    // (1, 1) is element 3 * 1 + 1 = 4 before and 2 * 1 + 1 = 3 after, and copying by element would
    // scramble the rows.
    ASSERT_TRUE(grid.Resize(2, 4));
    // The three texts of column 2 are gone; the cell block was replaced by one of the same count.
    EXPECT_EQ(MemoryManager_LiveBlocks(), blocks - 3);
    EXPECT_EQ(grid.GetWidth(), 2);
    EXPECT_EQ(grid.GetHeight(), 4);
    for (int32_t x = 0; x < 2; ++x) {
        for (int32_t y = 0; y < 3; ++y) EXPECT_TRUE(ValueIsReal(grid.Cell(x, y), 10.0 * x + y)) << x << "," << y;
        EXPECT_TRUE(ValueIsReal(grid.Cell(x, 3), 0.0));
    }
}

TEST_F(DsGridContainerTest, ResizeRefusesSizeItCannotHoldAndKeepsGrid) {
    CDS_Array2D grid(2, 2);
    FillCoordinates(grid);
    // Ten thousand million cells are too many for one block. The refusal has to come before any
    // cell is released or the size changed, because the grid must stay usable.
    EXPECT_FALSE(grid.Resize(100000, 100000));
    EXPECT_EQ(grid.GetWidth(), 2);
    EXPECT_TRUE(ValueIsReal(grid.Cell(1, 1), 11.0));
}

TEST_F(DsGridContainerTest, ResizeOfGridWithoutCellsGivesZeroCells) {
    CDS_Array2D grid(0, 4);
    ASSERT_TRUE(grid.Resize(2, 2));
    EXPECT_TRUE(ValueIsReal(grid.Cell(1, 1), 0.0));
}

TEST_F(DsGridContainerTest, CopyFromTakesSizeAndDuplicatesTexts) {
    CDS_Array2D source(2, 1);
    OwnedValue text("xy");
    source.SetCell(0, 0, text.v);
    source.SetCell(1, 0, TaggedValue_Real(7.0));
    // Starts larger than the source, so the copy must shrink to the source's size and not merely
    // overwrite the cells both have.
    CDS_Array2D copy(5, 5);
    copy.CopyFrom(source);
    EXPECT_EQ(copy.GetWidth(), 2);
    EXPECT_EQ(copy.GetHeight(), 1);
    EXPECT_TRUE(ValueIsText(copy.Cell(0, 0), "xy"));
    // Different pointers show that each grid owns its string. A shared one would be freed twice
    // when both grids are destroyed.
    EXPECT_NE(copy.Cell(0, 0)->str, source.Cell(0, 0)->str);
    EXPECT_TRUE(ValueIsReal(copy.Cell(1, 0), 7.0));

    // Onto itself nothing changes (and nothing is freed that is still read).
    copy.CopyFrom(copy);
    EXPECT_TRUE(ValueIsText(copy.Cell(0, 0), "xy"));
}

TEST_F(DsGridContainerTest, ClearFillsEveryCellWithItsOwnCopy) {
    CDS_Array2D grid(2, 2);
    OwnedValue text("z");
    grid.Clear(text.v);
    EXPECT_TRUE(ValueIsText(grid.Cell(0, 0), "z"));
    EXPECT_TRUE(ValueIsText(grid.Cell(1, 1), "z"));
    EXPECT_NE(grid.Cell(0, 0)->str, grid.Cell(1, 1)->str);
    // A cell of the grid itself as the value.
    grid.SetCell(0, 0, TaggedValue_Real(3.0));
    // The argument refers to storage that Clear itself overwrites, so its value must outlast the
    // filling of the cell it came from.
    grid.Clear(*grid.Cell(0, 0));
    EXPECT_TRUE(ValueIsReal(grid.Cell(1, 1), 3.0));
}

TEST_F(DsGridContainerTest, SetCellCheckedCombinesInsideAndPrintsLineOutside) {
    CDS_Array2D grid(5, 3);
    grid.SetCell(1, 1, TaggedValue_Real(2.0));
    // The operation combines the old cell with the new value: 2 + 3 = 5, then 5 * 4 = 20. Neither
    // call may print anything, because the cell lies inside the grid.
    grid.SetCellChecked(7, eDsCombine_Add, 1, 1, TaggedValue_Real(3.0));
    EXPECT_TRUE(ValueIsReal(grid.Cell(1, 1), 5.0));
    grid.SetCellChecked(7, eDsCombine_Multiply, 1, 1, TaggedValue_Real(4.0));
    EXPECT_TRUE(ValueIsReal(grid.Cell(1, 1), 20.0));
    EXPECT_EQ(ErrorConsoleText(), "");
    // x = 5 equals the width, so it is the first column outside. The leading 7 is the grid number
    // that the message names.
    grid.SetCellChecked(7, eDsCombine_Assign, 5, 0, TaggedValue_Real(1.0));
    EXPECT_EQ(ErrorConsoleText(), "Grid 7, index out of bounds writing [5,0] - size is [5,3]\n");
}

// Texts written by hand from the format: u32 601, u32 width, u32 height, then
// the records column by column (x outside, y inside).
constexpr char kId[] = "59020000";
// Each constant is a kind word of 0 for a real, then the eight bytes of the double with the lowest
// first. 1.0 is 3FF0000000000000 in hexadecimal, so its bytes end in F03F.
constexpr char kRealOne[] = "00000000000000000000F03F";
constexpr char kRealTwo[] = "000000000000000000000040";
constexpr char kRealThree[] = "000000000000000000000840";
constexpr char kRealFour[] = "000000000000000000001040";

// WriteText hands over a block that the caller must free. The helper copies it into a std::string
// first, and a null result becomes a visible marker that no hexadecimal text can equal.
std::string Written(const CDS_Array2D& grid) {
    char* text = nullptr;
    grid.WriteText(&text);
    std::string written = text != nullptr ? text : "<null>";
    MemoryManager_FreeBlock(text);
    return written;
}

TEST_F(DsGridContainerTest, WriteTextMatchesLiteralTexts) {
    CDS_Array2D twoByOne(2, 1);
    twoByOne.SetCell(0, 0, TaggedValue_Real(1.0));
    twoByOne.SetCell(1, 0, TaggedValue_Real(2.0));
    EXPECT_EQ(Written(twoByOne), std::string(kId) + "02000000" + "01000000" + kRealOne + kRealTwo);

    // Column order: (0,0)=1, (0,1)=3, then (1,0)=2, (1,1)=4.
    CDS_Array2D twoByTwo(2, 2);
    twoByTwo.SetCell(0, 0, TaggedValue_Real(1.0));
    twoByTwo.SetCell(1, 0, TaggedValue_Real(2.0));
    twoByTwo.SetCell(0, 1, TaggedValue_Real(3.0));
    twoByTwo.SetCell(1, 1, TaggedValue_Real(4.0));
    EXPECT_EQ(Written(twoByTwo),
              std::string(kId) + "02000000" + "02000000" + kRealOne + kRealThree + kRealTwo + kRealFour);

    // A text record is kind 1, a byte count and the bytes, so "ab" gives 1, 2, 61 62. A null
    // string is written with a count of 0 and no bytes.
    CDS_Array2D texts(1, 2);
    OwnedValue ab("ab");
    texts.SetCell(0, 0, ab.v);
    CTaggedValue absent{};
    absent.kind = KIND_STRING;
    absent.str = nullptr;
    texts.SetCell(0, 1, absent);
    EXPECT_EQ(Written(texts), std::string(kId) + "01000000" + "02000000" + "01000000" + "02000000" + "6162" +
                                  "01000000" + "00000000");

    // A marked real and a 64-bit integer are their kind words alone.
    CDS_Array2D others(2, 1);
    // The mark is a bit in the kind word beside the kind itself, so the word written is no longer
    // 0 and the 3.0 is left out. The integer's 99 is left out as well, so neither value survives
    // being written and read back.
    CTaggedValue marked = TaggedValue_Real(3.0);
    marked.kind |= kDsMarkList;
    others.SetCell(0, 0, marked);
    CTaggedValue integer{};
    integer.kind = KIND_INT64;
    integer.i64 = 99;
    others.SetCell(1, 0, integer);
    EXPECT_EQ(Written(others), std::string(kId) + "02000000" + "01000000" + "00000040" + "03000000");

    EXPECT_EQ(Written(CDS_Array2D(0, 0)), std::string(kId) + "00000000" + "00000000");
    // The size words hold the requested numbers even without cells: -3 is FFFFFFFD in two's
    // complement, written lowest byte first.
    EXPECT_EQ(Written(CDS_Array2D(-3, 2)), std::string(kId) + "FDFFFFFF" + "02000000");
}

TEST_F(DsGridContainerTest, ReadTextOfLiteralTextsGivesGrids) {
    CDS_Array2D grid(1, 1);
    ASSERT_TRUE(grid.ReadText(
        (std::string(kId) + "02000000" + "02000000" + kRealOne + kRealThree + kRealTwo + kRealFour).c_str(), false));
    EXPECT_EQ(grid.GetWidth(), 2);
    EXPECT_EQ(grid.GetHeight(), 2);
    EXPECT_TRUE(ValueIsReal(grid.Cell(0, 0), 1.0));
    EXPECT_TRUE(ValueIsReal(grid.Cell(1, 0), 2.0));
    EXPECT_TRUE(ValueIsReal(grid.Cell(0, 1), 3.0));
    EXPECT_TRUE(ValueIsReal(grid.Cell(1, 1), 4.0));

    // Lower-case digits read the same.
    ASSERT_TRUE(grid.ReadText("5902000001000000010000000100000002000000" "5a7a", false));
    // The record is kind 1, length 2, then the bytes 5a and 7a, which are "Z" and "z".
    EXPECT_TRUE(ValueIsText(grid.Cell(0, 0), "Zz"));

    // Legacy records: kind word, real and text for every value.
    const std::string legacy = std::string(kId) + "02000000" + "01000000" +
                               "00000000" + "0000000000001440" + "00000000" +  // 5.0
                               "01000000" + "0000000000000000" + "01000000" + "7A";  // "z"
    // A legacy record has all its fields whatever its kind, and the kind decides which one counts.
    // The first takes its real 5.0 and ignores the empty text, the second takes "z" and ignores
    // the real.
    ASSERT_TRUE(grid.ReadText(legacy.c_str(), true));
    EXPECT_TRUE(ValueIsReal(grid.Cell(0, 0), 5.0));
    EXPECT_TRUE(ValueIsText(grid.Cell(1, 0), "z"));

    // A marked value comes back as a plain real without its mark.
    ASSERT_TRUE(grid.ReadText((std::string(kId) + "01000000" + "01000000" + "00000040").c_str(), false));
    EXPECT_TRUE(ValueIsReal(grid.Cell(0, 0), 0.0));

    // A dimension of 0 or less reads as an empty grid.
    ASSERT_TRUE(grid.ReadText((std::string(kId) + "FDFFFFFF" + "02000000").c_str(), false));
    EXPECT_FALSE(grid.HasCells());
    // Reading normalises the size to 0, whereas the constructor keeps -3. Such a grid therefore
    // does not write the same text again after being read back.
    EXPECT_EQ(grid.GetWidth(), 0);

    // A text that ends after its id reads the missing size words as 0.
    CDS_Array2D other(2, 2);
    // A short header is accepted and empties the 2 x 2 grid. Missing cell records are treated
    // differently: they make the read fail and leave the grid alone.
    ASSERT_TRUE(other.ReadText(kId, false));
    EXPECT_FALSE(other.HasCells());
}

TEST_F(DsGridContainerTest, WrittenTextReadsBackToSameGrid) {
    CDS_Array2D grid(3, 2);
    FillCoordinates(grid);
    OwnedValue text("hello");
    grid.SetCell(2, 1, text.v);
    const std::string written = Written(grid);
    CDS_Array2D back(1, 1);
    ASSERT_TRUE(back.ReadText(written.c_str(), false));
    // Comparing the texts covers every cell at once. The direct cell checks that follow would
    // catch a mistake made alike in writing and reading, such as swapped coordinates, which this
    // comparison could miss.
    EXPECT_EQ(Written(back), written);
    EXPECT_TRUE(ValueIsText(back.Cell(2, 1), "hello"));
    EXPECT_TRUE(ValueIsReal(back.Cell(1, 1), 11.0));
}

TEST_F(DsGridContainerTest, ReadTextLeavesGridUnchangedForOtherIdsAndMalformedTexts) {
    struct Case {
        const char* what;
        std::string text;
    };
    const Case cases[] = {
        {"list text", "2D01000000000000"},
        {"empty text", ""},
        // 65536 x 65536: 0 in 32-bit arithmetic, far beyond what the text holds.
        {"overflowing size", std::string(kId) + "00000100" + "00000100"},
        {"size beyond one block", std::string(kId) + "FFFFFF7F" + "FFFFFF7F"},
        {"four cells, one record", std::string(kId) + "02000000" + "02000000" + kRealOne},
        {"text longer than its bytes", std::string(kId) + "01000000" + "01000000" + "01000000" + "FF000000" + "61"},
    };
    // Each case starts from a grid that owns a text, so a reader that released or resized anything
    // before finding the fault would change what is written afterwards.
    for (const Case& c : cases) {
        CDS_Array2D grid(2, 1);
        OwnedValue keep("keep");
        grid.SetCell(0, 0, keep.v);
        grid.SetCell(1, 0, TaggedValue_Real(9.0));
        const std::string before = Written(grid);
        EXPECT_FALSE(grid.ReadText(c.text.c_str(), false)) << c.what;
        EXPECT_EQ(Written(grid), before) << c.what;
    }
    CDS_Array2D grid(1, 1);
    EXPECT_FALSE(grid.ReadText(nullptr, false));
    EXPECT_TRUE(grid.HasCells());
}

// Eight bytes follow the size words. Two plain records need at least 2 * 4 = 8 and fit, while two
// legacy ones need 2 * 16 = 32, so the same text must be refused.
TEST_F(DsGridContainerTest, ReadTextCountsLegacyRecordsAtTheirMinimumSize) {
    // Two cells of four bytes each fit as plain records but not as legacy ones (16 bytes each).
    const std::string text = std::string(kId) + "02000000" + "01000000" + "05000000" + "05000000";
    CDS_Array2D plain(1, 1);
    EXPECT_TRUE(plain.ReadText(text.c_str(), false));
    EXPECT_EQ(plain.Cell(1, 0)->Kind(), KIND_UNDEFINED);
    CDS_Array2D legacy(1, 1);
    legacy.SetCell(0, 0, TaggedValue_Real(8.0));
    EXPECT_FALSE(legacy.ReadText(text.c_str(), true));
    EXPECT_TRUE(ValueIsReal(legacy.Cell(0, 0), 8.0));
}

}  // namespace
