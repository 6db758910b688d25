// Reordering grids: shuffling with the shared generator, sorting rows by a column.
#include "DsGridTestSupport.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace {

using DsGridOrderTest = DsGridFixture;

// Cell (x, y) holds the real 100y + x: every cell distinct and traceable.
void Number(CDS_Array2D& grid) {
    for (int32_t y = 0; y < grid.GetHeight(); ++y) {
        for (int32_t x = 0; x < grid.GetWidth(); ++x) grid.SetCell(x, y, TaggedValue_Real(100.0 * y + x));
    }
}

std::vector<double> Reals(const CDS_Array2D& grid) {
    std::vector<double> reals;
    for (int32_t y = 0; y < grid.GetHeight(); ++y) {
        for (int32_t x = 0; x < grid.GetWidth(); ++x) reals.push_back(grid.Cell(x, y)->real);
    }
    return reals;
}

TEST_F(DsGridOrderTest, ShuffleExchangesPairsDrawnFromTheSharedGeneratorInOrder) {
    constexpr int32_t kWidth = 4;
    constexpr int32_t kHeight = 3;
    constexpr uint32_t kSeed = 777;

    // The arrangement the shuffle must give, from the same draws on a plain array.
    CDS_Array2D unshuffled(kWidth, kHeight);
    Number(unshuffled);
    std::vector<double> expected = Reals(unshuffled);
    Random_SetSeed(kSeed);
    for (int32_t i = 0; i < kWidth * kHeight * 8; ++i) {
        const int32_t x1 = Random_Int(kWidth);
        const int32_t x2 = Random_Int(kWidth);
        const int32_t y1 = Random_Int(kHeight);
        const int32_t y2 = Random_Int(kHeight);
        std::swap(expected[y1 * kWidth + x1], expected[y2 * kWidth + x2]);
    }
    const uint32_t wordAfter = Random_NextWord();

    CDS_Array2D grid(kWidth, kHeight);
    Number(grid);
    Random_SetSeed(kSeed);
    grid.Shuffle();
    EXPECT_EQ(Reals(grid), expected);
    // Exactly width x height x 8 x 4 words were drawn.
    EXPECT_EQ(Random_NextWord(), wordAfter);

    std::vector<double> sortedBack = Reals(grid);
    std::sort(sortedBack.begin(), sortedBack.end());
    EXPECT_EQ(sortedBack, Reals(unshuffled));
    EXPECT_NE(Reals(grid), Reals(unshuffled));
}

TEST_F(DsGridOrderTest, ShuffleOfGridWithoutCellsDrawsNothing) {
    Random_SetSeed(5);
    const uint32_t first = Random_NextWord();
    Random_SetSeed(5);
    CDS_Array2D empty(0, 9);
    empty.Shuffle();
    CDS_Array2D negative(-3, -4);
    negative.Shuffle();
    EXPECT_EQ(Random_NextWord(), first);
}

// A two-column grid: the keys in column 0, the original row number in column 1.
CDS_Array2D* KeyedGrid(const std::vector<GridArg>& keys) {
    auto* grid = new CDS_Array2D(2, static_cast<int32_t>(keys.size()));
    for (int32_t row = 0; row < grid->GetHeight(); ++row) {
        const GridArg& key = keys[static_cast<size_t>(row)];
        if (std::holds_alternative<double>(key)) {
            grid->SetCell(0, row, TaggedValue_Real(std::get<double>(key)));
        } else {
            OwnedValue text(std::get<const char*>(key));
            grid->SetCell(0, row, text.v);
        }
        grid->SetCell(1, row, TaggedValue_Real(row));
    }
    return grid;
}

std::vector<double> RowTags(const CDS_Array2D& grid) {
    std::vector<double> tags;
    for (int32_t row = 0; row < grid.GetHeight(); ++row) tags.push_back(grid.Cell(1, row)->real);
    return tags;
}

TEST_F(DsGridOrderTest, SortPutsTextsBeforeRealsAndMovesWholeRows) {
    const std::vector<GridArg> keys = {3.0, "b", 1.0, "a"};
    std::unique_ptr<CDS_Array2D> grid(KeyedGrid(keys));
    grid->SortByColumn(0, 1);
    EXPECT_EQ(RowTags(*grid), (std::vector<double>{3, 1, 2, 0}));
    EXPECT_TRUE(ValueIsText(grid->Cell(0, 0), "a"));
    EXPECT_TRUE(ValueIsText(grid->Cell(0, 1), "b"));
    EXPECT_TRUE(ValueIsReal(grid->Cell(0, 2), 1));
    EXPECT_TRUE(ValueIsReal(grid->Cell(0, 3), 3));

    grid->SortByColumn(0, -1);
    EXPECT_EQ(RowTags(*grid), (std::vector<double>{0, 2, 1, 3}));
}

TEST_F(DsGridOrderTest, SortByTheOtherColumnAndByUnsignedBytes) {
    // Sorting by column 1 (the row tags) descending reverses the rows.
    const std::vector<GridArg> keys = {"\xC3\xA9", "z", "Z", "za"};
    std::unique_ptr<CDS_Array2D> grid(KeyedGrid(keys));
    grid->SortByColumn(1, -1);
    EXPECT_EQ(RowTags(*grid), (std::vector<double>{3, 2, 1, 0}));
    // 0xC3 sorts after every ASCII byte; a prefix sorts first.
    grid->SortByColumn(0, 1);
    EXPECT_EQ(RowTags(*grid), (std::vector<double>{2, 1, 3, 0}));
}

TEST_F(DsGridOrderTest, SortWithColumnOutsideGridDoesNothing) {
    const std::vector<GridArg> keys = {3.0, 1.0, 2.0};
    std::unique_ptr<CDS_Array2D> grid(KeyedGrid(keys));
    grid->SortByColumn(2, 1);
    grid->SortByColumn(-1, 1);
    grid->SortByColumn(INT32_MIN, 1);
    EXPECT_EQ(RowTags(*grid), (std::vector<double>{0, 1, 2}));
}

// Keys of every sort, including the pairs the row comparison gives no
// consistent order for: reals that are not numbers, absent texts, integers and
// undefined values. The sort must still end with every row present once and
// with texts and reals each in order.
TEST_F(DsGridOrderTest, SortOfMixedKeysKeepsEveryRowAndOrdersTextsAndReals) {
    constexpr int32_t kRows = 300;
    CDS_Array2D grid(2, kRows);
    Random_SetSeed(99);
    const char* texts[] = {"a", "b", "ab", "", "zz", "B"};
    for (int32_t row = 0; row < kRows; ++row) {
        CTaggedValue key = TaggedValue_Undefined();
        switch (Random_Int(7)) {
            case 0: key = TaggedValue_Real(std::nan("")); break;
            case 1: key = TaggedValue_Real(Random_Int(5) - 2.0); break;
            case 2: key = TaggedValue_Real(Random_Int(2) ? INFINITY : -INFINITY); break;
            case 3: TaggedValue_SetString(&key, texts[Random_Int(6)]); break;
            case 4: key.kind = KIND_STRING; key.str = nullptr; break;
            case 5: key.kind = KIND_INT64; key.i64 = Random_Int(3); break;
            default: break;
        }
        grid.SetCell(0, row, key);
        TaggedValue_Release(&key);
        grid.SetCell(1, row, TaggedValue_Real(row));
    }
    for (int32_t direction : {1, -1}) {
        grid.SortByColumn(0, direction);
        std::vector<double> tags = RowTags(grid);
        std::sort(tags.begin(), tags.end());
        for (int32_t row = 0; row < kRows; ++row) ASSERT_EQ(tags[static_cast<size_t>(row)], row);

        // Read in ascending order, texts come before reals, both in order.
        std::vector<const CTaggedValue*> keys;
        for (int32_t row = 0; row < kRows; ++row) keys.push_back(grid.Cell(0, row));
        if (direction < 0) std::reverse(keys.begin(), keys.end());
        const CTaggedValue* lastText = nullptr;
        const CTaggedValue* lastReal = nullptr;
        for (const CTaggedValue* key : keys) {
            if (key->Kind() == KIND_STRING && key->str != nullptr) {
                EXPECT_EQ(lastReal, nullptr) << "a text after a real";
                if (lastText != nullptr) {
                    EXPECT_LE(std::strcmp(lastText->str, key->str), 0);
                }
                lastText = key;
            } else if (key->Kind() == KIND_REAL && !std::isnan(key->real)) {
                if (lastReal != nullptr) {
                    EXPECT_LE(lastReal->real, key->real);
                }
                lastReal = key;
            }
        }
        EXPECT_NE(lastText, nullptr);
        EXPECT_NE(lastReal, nullptr);
    }
}

}  // namespace
