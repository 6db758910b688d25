/*
 * Exercises the handle layer under the ds containers: reading a handle out of a tagged value, the
 * slot table that hands out and reuses handles, the comparison precision, the existence query by
 * kind, and the registration of the script functions. The slot tests work on a local table of
 * objects that count their destruction, so ownership can be checked by arithmetic. The precision,
 * existence and registration tests go through global state instead, which is why the fixture
 * resets container tables after a test and why some checks rely on the first handle being 0.
 */
#include "DsMapTestSupport.h"
#include "code/BuiltinFunctions.h"
#include "ds/DsFunctions.h"
#include "ds/DsGrid.h"
#include "ds/DsHandles.h"
#include "ds/DsPriority.h"
#include "ds/DsStackQueue.h"
#include "ds/DsValues.h"
#include "support/RegisteredRows.h"

#include "gtest/gtest.h"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

using dstest::IsReal;
using dstest::Call;
using dstest::Value;

class DsHandlesTest : public dstest::DsFixture {
protected:
    // The existence test expects a new stack and a new grid to get handle 0, so containers left by
    // an earlier test in the same process would break it.
    void TearDown() override {
        DsStack_ResetForTests();
        DsQueue_ResetForTests();
        DsPriority_ResetForTests();
        DsGrid_ResetForTests();
        DsFixture::TearDown();
    }
};

// A container that counts its destructions.
struct Counted {
    // The counter is borrowed, so the int must outlive the object. Tests declare it before the
    // table for that reason.
    explicit Counted(int* destroyed) : destroyed(destroyed) {}
    ~Counted() { ++*destroyed; }
    int* destroyed;
};

TEST_F(DsHandlesTest, HandlesRoundHalvesToEvenOrTruncate) {
    struct Case {
        Value argument;
        int32_t rounded;
        int32_t truncated;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Near the upper end, 2147483645.5 is a tie that rounds to 2147483646 and truncates to
    // 2147483645, and 2147483648.0 is one past INT32_MAX and gives -1. Note that -0.6 rounds to -1
    // as well, the same number as a refusal, while truncation makes it the usable handle 0.
    Case cases[] = {
        {1.5, 2, 1},
        {2.5, 2, 2},
        {2.6, 3, 2},
        {3.5, 4, 3},
        {2.9, 3, 2},
        {-0.4, 0, 0},
        {-0.6, -1, 0},
        {-1.0, -1, -1},
        {1e10, -1, -1},
        {nan, -1, -1},
        {"3", -1, -1},
        {Value(), -1, -1},
        {Value::Int64(7), 7, 7},
        {Value::Int64(int64_t{1} << 40), -1, -1},
        {Value::Marked(3.0, kDsMarkList), 3, 3},
        // Whole reals at and beyond the ends of the handles' range.
        {0.0, 0, 0},
        {-0.0, 0, 0},
        {7.0, 7, 7},
        {2147483647.0, 2147483647, 2147483647},
        {2147483645.5, 2147483646, 2147483645},
        {2147483648.0, -1, -1},
        {std::numeric_limits<double>::infinity(), -1, -1},
    };
    int index = 0;
    for (const Case& c : cases) {
        EXPECT_EQ(DsHandle_Read(c.argument.v), c.rounded) << "case " << index;
        EXPECT_EQ(DsHandle_ReadTruncated(c.argument.v), c.truncated) << "case " << index;
        ++index;
    }
}

TEST_F(DsHandlesTest, CreationReusesTheFirstEmptySlot) {
    int destroyed = 0;
    DsHandleTable<Counted> table;
    EXPECT_EQ(table.Add(new Counted(&destroyed)), 0);
    EXPECT_EQ(table.Add(new Counted(&destroyed)), 1);
    EXPECT_EQ(table.Add(new Counted(&destroyed)), 2);
    // Take empties the slot and hands the object to the caller, who has to delete it.
    delete table.Take(1);
    EXPECT_FALSE(table.IsValid(1));
    EXPECT_EQ(table.Add(new Counted(&destroyed)), 1);
    delete table.Take(2);
    EXPECT_EQ(table.Add(new Counted(&destroyed)), 2);
    EXPECT_EQ(table.count, 3);
    EXPECT_EQ(destroyed, 2);

    // NewIndex hands out the same free slot until something is stored there.
    delete table.Take(0);
    EXPECT_EQ(table.NewIndex(), 0);
    EXPECT_EQ(table.NewIndex(), 0);
    table.Store(0, new Counted(&destroyed));
    // Slots 0 to 2 are full, so a fourth slot is opened. count rises to 4 with three objects
    // stored: it measures the slots in use or reserved, not the live objects.
    EXPECT_EQ(table.NewIndex(), 3);
    EXPECT_EQ(table.count, 4);
    EXPECT_FALSE(table.IsValid(3)) << "a reserved slot stays empty until stored";

    table.DestroyAll();
    // Six objects were made in total: three at first, two as refills of slots 1 and 2, and one
    // stored in slot 0. Three were deleted after Take, and DestroyAll ends the other three.
    EXPECT_EQ(destroyed, 6);
    EXPECT_EQ(table.items, nullptr);
    EXPECT_EQ(table.count, 0);
    EXPECT_EQ(table.capacity, 0);
}

TEST_F(DsHandlesTest, TableGrowsSixteenSlotsAtATime) {
    int destroyed = 0;
    DsHandleTable<Counted> table;
    // Sixteen objects fill the first block exactly, so the next Add is the one that has to grow
    // the table.
    for (int i = 0; i < 16; ++i) table.Add(new Counted(&destroyed));
    EXPECT_EQ(table.capacity, 16);
    EXPECT_EQ(table.Add(new Counted(&destroyed)), 16);
    EXPECT_EQ(table.capacity, 32);
    // A null pointer is what marks a slot as empty, so the slots gained by growing must be
    // cleared, not left with whatever the memory held.
    for (int32_t slot = 17; slot < 32; ++slot) EXPECT_EQ(table.items[slot], nullptr);

    // Starts at -1 to show that GetTable writes it. The 17 is the number of slots in use, not the
    // capacity of 32, and the returned array is the table's own, not a copy.
    int32_t count = -1;
    Counted** items = table.GetTable(&count);
    EXPECT_EQ(count, 17);
    EXPECT_EQ(items, table.items);
    table.DestroyAll();
    EXPECT_EQ(destroyed, 17);
}

TEST_F(DsHandlesTest, ValidityCoversRangeAndEmptySlots) {
    int destroyed = 0;
    DsHandleTable<Counted> table;
    table.Add(new Counted(&destroyed));
    table.Add(new Counted(&destroyed));
    delete table.Take(1);
    // The handles cover each way to miss: -1 and INT32_MIN lie below the range, 1 was emptied, 2
    // is past count though still inside the first block, and 16 and INT32_MAX lie beyond the
    // block.
    for (int32_t handle : {-1, 1, 2, 16, INT32_MAX, INT32_MIN}) {
        EXPECT_FALSE(table.IsValid(handle)) << handle;
        EXPECT_EQ(table.Take(handle), nullptr) << handle;
    }
    // IsValid and Take miss silently, while FindOrReport adds one error per miss, for an emptied
    // slot as well as for a number out of range. The successful lookup of 0 leaves the tally at 2.
    EXPECT_TRUE(NoErrors());
    EXPECT_EQ(table.FindOrReport(1), nullptr);
    EXPECT_EQ(table.FindOrReport(-3), nullptr);
    EXPECT_EQ(ErrorCount(kMissing), 2);
    EXPECT_NE(table.FindOrReport(0), nullptr);
    EXPECT_EQ(ErrorCount(kMissing), 2);
    table.DestroyAll();
}

TEST_F(DsHandlesTest, SetPrecisionTakesTheMagnitude) {
    // The last argument is the result value the routine starts with. Finding "kept" in it
    // afterwards shows that setting the precision writes no result.
    Value untouched = Call(F_DsSetPrecision, Args(-0.001), Value("kept"));
    EXPECT_EQ(g_DsPrecision, 0.001);
    EXPECT_EQ(untouched.Text(), "kept");
    Call(F_DsSetPrecision, Args(-0.5));
    EXPECT_EQ(g_DsPrecision, 0.5);
    Call(F_DsSetPrecision, Args(0.25));
    EXPECT_EQ(g_DsPrecision, 0.25);
    EXPECT_TRUE(NoErrors());
}

TEST_F(DsHandlesTest, ExistsAsksTheTableOfTheKind) {
    EXPECT_TRUE(IsReal(Call(F_DsExists, Args(0.0, 1.0)).v, 0.0));
    const int32_t map = NewMap();
    // The checks below spell the handle as 0.0, so they mean nothing unless the first map got that
    // handle.
    ASSERT_EQ(map, 0);
    EXPECT_TRUE(IsReal(Call(F_DsExists, Args(0.0, 1.0)).v, 1.0));
    EXPECT_TRUE(IsReal(Call(F_DsExists, Args(0.0, 2.0)).v, 0.0)) << "handles are per kind";
    const int32_t list = NewList();
    ASSERT_EQ(list, 0);
    EXPECT_TRUE(IsReal(Call(F_DsExists, Args(0.0, 2.0)).v, 1.0));
    // 0.4 rounds to handle 0 and 1.4 to kind 1, so this asks for the map made above.
    EXPECT_TRUE(IsReal(Call(F_DsExists, Args(0.4, 1.4)).v, 1.0)) << "handle and kind rounded";

    EXPECT_EQ(DsStack_Create(), 0);
    EXPECT_TRUE(IsReal(Call(F_DsExists, Args(0.0, 3.0)).v, 1.0));
    EXPECT_TRUE(IsReal(Call(F_DsExists, Args(0.0, 4.0)).v, 0.0));
    EXPECT_EQ(DsGrid_Create(2, 2), 0);
    EXPECT_TRUE(IsReal(Call(F_DsExists, Args(0.0, 5.0)).v, 1.0));
    EXPECT_TRUE(IsReal(Call(F_DsExists, Args(0.0, 6.0)).v, 0.0));

    // Kind numbers outside 1 to 6 answer 0 just as a missing handle does, without an error.
    for (double kind : {0.0, 7.0, -1.0}) EXPECT_TRUE(IsReal(Call(F_DsExists, Args(0.0, kind)).v, 0.0)) << kind;
    EXPECT_TRUE(IsReal(Call(F_DsExists, Args(-1.0, 1.0)).v, 0.0));
    EXPECT_TRUE(IsReal(Call(F_DsExists, Args(1.0, 1.0)).v, 0.0));
    EXPECT_TRUE(NoErrors()) << ErrorText();
}

// The family in registration order with the counts it is registered with.
const RegisteredRow kDsRegistrations[] = {
    {"ds_set_precision", 1}, {"ds_exists", 2},
    {"ds_stack_create", 0}, {"ds_stack_destroy", 1}, {"ds_stack_clear", 1}, {"ds_stack_copy", 2},
    {"ds_stack_size", 1}, {"ds_stack_empty", 1}, {"ds_stack_push", -1}, {"ds_stack_pop", 1}, {"ds_stack_top", 1},
    {"ds_stack_write", 1}, {"ds_stack_read", 2},
    {"ds_queue_create", 0}, {"ds_queue_destroy", 1}, {"ds_queue_clear", 1}, {"ds_queue_copy", 2},
    {"ds_queue_size", 1}, {"ds_queue_empty", 1}, {"ds_queue_enqueue", -1}, {"ds_queue_dequeue", 1},
    {"ds_queue_head", 1}, {"ds_queue_tail", 1}, {"ds_queue_write", 1}, {"ds_queue_read", 2},
    {"ds_list_create", 0}, {"ds_list_destroy", 1}, {"ds_list_clear", 1}, {"ds_list_copy", 2}, {"ds_list_size", 1},
    {"ds_list_empty", 1}, {"ds_list_add", -1}, {"ds_list_insert", 3}, {"ds_list_replace", 3}, {"ds_list_delete", 2},
    {"ds_list_find_index", 2}, {"ds_list_find_value", 2}, {"ds_list_mark_as_list", 2}, {"ds_list_mark_as_map", 2},
    {"ds_list_sort", 2}, {"ds_list_shuffle", 1}, {"ds_list_write", 1}, {"ds_list_read", 2}, {"ds_list_set", 3},
    {"ds_list_set_post", 3}, {"ds_list_set_pre", 3},
    {"ds_map_create", 0}, {"ds_map_destroy", 1}, {"ds_map_clear", 1}, {"ds_map_copy", 2}, {"ds_map_size", 1},
    {"ds_map_empty", 1}, {"ds_map_add", 3}, {"ds_map_set", 3}, {"ds_map_set_pre", 3}, {"ds_map_set_post", 3},
    {"ds_map_add_list", 3}, {"ds_map_add_map", 3}, {"ds_map_replace", 3}, {"ds_map_replace_list", 3},
    {"ds_map_replace_map", 3}, {"ds_map_delete", 2}, {"ds_map_exists", 2}, {"ds_map_find_value", 2},
    {"ds_map_find_previous", 2}, {"ds_map_find_next", 2}, {"ds_map_find_first", 1}, {"ds_map_find_last", 1},
    {"ds_map_write", 1}, {"ds_map_read", 2}, {"ds_map_secure_save", 2}, {"ds_map_secure_load", 1},
    {"ds_priority_create", 0}, {"ds_priority_destroy", 1}, {"ds_priority_clear", 1}, {"ds_priority_copy", 2},
    {"ds_priority_size", 1}, {"ds_priority_empty", 1}, {"ds_priority_add", 3}, {"ds_priority_change_priority", 3},
    {"ds_priority_find_priority", 2}, {"ds_priority_delete_value", 2}, {"ds_priority_delete_min", 1},
    {"ds_priority_find_min", 1}, {"ds_priority_delete_max", 1}, {"ds_priority_find_max", 1},
    {"ds_priority_write", 1}, {"ds_priority_read", 2},
    {"ds_grid_create", 2}, {"ds_grid_destroy", 1}, {"ds_grid_copy", 2}, {"ds_grid_resize", 3}, {"ds_grid_width", 1},
    {"ds_grid_height", 1}, {"ds_grid_clear", 2}, {"ds_grid_set", 4}, {"ds_grid_set_pre", 4}, {"ds_grid_set_post", 4},
    {"ds_grid_add", 4}, {"ds_grid_multiply", 4}, {"ds_grid_set_region", 6}, {"ds_grid_add_region", 6},
    {"ds_grid_multiply_region", 6}, {"ds_grid_set_disk", 5}, {"ds_grid_add_disk", 5}, {"ds_grid_multiply_disk", 5},
    {"ds_grid_set_grid_region", 8}, {"ds_grid_add_grid_region", 8}, {"ds_grid_multiply_grid_region", 8},
    {"ds_grid_get", 3}, {"ds_grid_get_sum", 5}, {"ds_grid_get_max", 5}, {"ds_grid_get_min", 5},
    {"ds_grid_get_mean", 5}, {"ds_grid_get_disk_sum", 4}, {"ds_grid_get_disk_max", 4}, {"ds_grid_get_disk_min", 4},
    {"ds_grid_get_disk_mean", 4}, {"ds_grid_value_exists", 6}, {"ds_grid_value_x", 6}, {"ds_grid_value_y", 6},
    {"ds_grid_value_disk_exists", 5}, {"ds_grid_value_disk_x", 5}, {"ds_grid_value_disk_y", 5},
    {"ds_grid_shuffle", 1}, {"ds_grid_write", 1}, {"ds_grid_read", 2}, {"ds_grid_sort", 3},
};

TEST_F(DsHandlesTest, RegistrationListsTheWholeFamilyInOrder) {
    // Stops the build when a row is added to or dropped from the list without this count being
    // changed too.
    static_assert(std::size(kDsRegistrations) == 128);
    // Starts from an empty function table, so rows registered earlier cannot shift the order being
    // compared.
    Code_Function_FreeTable();
    RegisterDsFunctions();
    ExpectRegisteredRows(kDsRegistrations);
    int32_t id = -1;
    ASSERT_TRUE(Code_Function_Lookup("ds_map_add", &id));
    // The rows hold names and argument counts, which cannot show that a name leads to the right
    // routine. Two routines are therefore compared by address.
    EXPECT_EQ(Code_Function_Row(id)->routine, &F_DsMapAdd);
    ASSERT_TRUE(Code_Function_Lookup("ds_exists", &id));
    EXPECT_EQ(Code_Function_Row(id)->routine, &F_DsExists);
}

}  // namespace
