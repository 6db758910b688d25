/*
 * Runs the ds_list script functions by name and then checks both their results and the CDS_List
 * behind the handle. A mark in the top byte of an element's kind says that its real names another
 * list or map; clearing and destroying follow such marks, which the nesting and cycle tests depend
 * on. Sorting and searching use the global precision, and shuffling uses the shared random
 * generator. Tests count reports to tell a refused call from a silently ignored one, and pass a
 * preset result that still reads 77 when a function leaves it alone.
 */
#include "ds/DsList.h"

#include "DsContainerTestSupport.h"

#include <algorithm>
#include <cstdio>
#include <numeric>
#include <string>
#include <utility>
#include <vector>

namespace {

class DsListTest : public DsContainerFixture {
protected:
    CDS_List* ListOf(int32_t handle) { return DsList_Get(handle); }

    // The elements as the test reads them: reals as numbers, texts quoted.
    std::string Describe(int32_t handle) {
        // A null list gives the empty text, just as an empty list does, so a test that must tell
        // them apart has to ask DsList_Exists.
        CDS_List* list = ListOf(handle);
        std::string text;
        for (int32_t i = 0; list != nullptr && i < list->Size(); ++i) {
            const CTaggedValue* e = list->At(i);
            // Testing for an empty text works as the separator rule because each element adds at
            // least one character; even an empty string adds its two quotes.
            if (!text.empty()) text += ",";
            if (e->kind == KIND_REAL) {
                char number[32];
                // %g keeps six significant digits, so reals that differ less than that look alike
                // here. The test of nearly equal reals compares the stored doubles for this
                // reason.
                std::snprintf(number, sizeof number, "%g", e->real);
                text += number;
            } else if (e->kind == KIND_STRING) {
                // An empty text may be held as a null pointer, from which a std::string must not
                // be built.
                text += "\"" + std::string(e->str != nullptr ? e->str : "") + "\"";
            } else {
                // Prints the whole kind word. A marked real lands here too, since its mark makes
                // the word differ from KIND_REAL.
                text += "kind" + std::to_string(e->kind);
            }
        }
        return text;
    }

    // Adds the values in order, one call each, so empty braces give an empty list. A mark already
    // on an argument is kept by the add.
    int32_t NewList(std::initializer_list<DsArg> values) {
        const int32_t handle = Create("ds_list_create");
        for (const DsArg& value : values) Call("ds_list_add", {handle, value});
        return handle;
    }
};

TEST_F(DsListTest, AddAppendsInArgumentOrderAndNeedsAValue) {
    const int32_t l = Create("ds_list_create");
    Call("ds_list_add", {l, 1, "two", 3});
    EXPECT_EQ(Describe(l), "1,\"two\",3");
    EXPECT_TRUE(IsReal(Call("ds_list_size", {l}), 3));
    EXPECT_TRUE(IsReal(Call("ds_list_empty", {l}), 0));
    // With the handle alone there is nothing to append: the call is reported once and the list
    // stays as it was.
    Call("ds_list_add", {l});
    EXPECT_EQ(Reports(), 1);
    EXPECT_EQ(ListOf(l)->Size(), 3);
}

TEST_F(DsListTest, AddGrowsByAnEighthOnceLarge) {
    const int32_t l = Create("ds_list_create");
    std::vector<int32_t> capacities;
    // 183 elements are needed to see the last step, because the 183rd is the first that does not
    // fit in 182.
    for (int i = 0; i < 183; ++i) {
        Call("ds_list_add", {l, i});
        const int32_t capacity = ListOf(l)->Capacity();
        if (capacities.empty() || capacities.back() != capacity) capacities.push_back(capacity);
    }
    // The step is 16 slots until an eighth of the capacity is more than that. 128 / 8 is still 16
    // and gives 144; then 144 + 18 = 162, 162 + 20 = 182 and 182 + 22 = 204, with the eighth
    // rounded down.
    const std::vector<int32_t> expected = {16, 32, 48, 64, 80, 96, 112, 128, 144, 162, 182, 204};
    EXPECT_EQ(capacities, expected);
}

TEST_F(DsListTest, InsertAcceptsIndexesUpToTheCount) {
    const int32_t l = NewList({"a", "c"});
    struct Case {
        double index;
        const char* expected;
    } cases[] = {
        {1, "\"a\",\"x\",\"c\""},
        {3, "\"a\",\"x\",\"c\",\"x\""},  // at the count: appended
        {5, "\"a\",\"x\",\"c\",\"x\""},  // past the count: nothing
        {-1, "\"a\",\"x\",\"c\",\"x\""},
        {0.5, "\"x\",\"a\",\"x\",\"c\",\"x\""},  // rounds to the even 0
    };
    // The cases share one list, so each expected text includes the inserts before it and their
    // order matters.
    for (const Case& c : cases) {
        Call("ds_list_insert", {l, c.index, "x"});
        EXPECT_EQ(Describe(l), c.expected) << c.index;
    }
    // An index outside the list is ignored without a report, unlike a bad handle.
    EXPECT_EQ(Reports(), 0);
}

TEST_F(DsListTest, ReplaceAndDeleteOnlyInsideTheList) {
    const int32_t l = NewList({1, 2, 3});
    Call("ds_list_replace", {l, 1, "b"});
    // Index 3 equals the count. Insert would append there, but replace needs an existing element
    // and does nothing.
    Call("ds_list_replace", {l, 3, "no"});
    Call("ds_list_replace", {l, -1, "no"});
    EXPECT_EQ(Describe(l), "1,\"b\",3");
    Call("ds_list_delete", {l, 3});
    Call("ds_list_delete", {l, -1});
    EXPECT_EQ(Describe(l), "1,\"b\",3");
    Call("ds_list_delete", {l, 0});
    EXPECT_EQ(Describe(l), "\"b\",3");
    // The freed slot at the end is the real 0 again.
    Call("ds_list_set", {l, 3, 9});
    EXPECT_EQ(Describe(l), "\"b\",3,0,9");
}

TEST_F(DsListTest, SetExtendsWithWhatTheSlotsHeld) {
    const int32_t l = Create("ds_list_create");
    Call("ds_list_set", {l, 5, "x"});
    EXPECT_EQ(Describe(l), "0,0,0,0,0,\"x\"");
    // The jump to index 5 needs 6 elements, and 6 + 16 spare slots make 22. Appending the same six
    // one at a time would have stopped at 16.
    EXPECT_EQ(ListOf(l)->Capacity(), 22);

    const int32_t cleared = NewList({1, 2, 3});
    Call("ds_list_clear", {cleared});
    EXPECT_EQ(ListOf(cleared)->Size(), 0);
    Call("ds_list_set", {cleared, 1, 7});
    EXPECT_EQ(Describe(cleared), "kind5,7");  // element 0 is undefined after a clear
    Call("ds_list_set", {cleared, -1, 7});
    EXPECT_EQ(ListOf(cleared)->Size(), 2);
}

TEST_F(DsListTest, SetPostAndSetPreResults) {
    const int32_t l = NewList({"old"});
    EXPECT_TRUE(IsText(Call("ds_list_set_post", {l, 0, "new"}), "old"));
    // Index 1 is one past the end, so the list grows and there is no old value to give back: the
    // result becomes undefined. A negative index, next, leaves the result untouched at 77.
    EXPECT_TRUE(Call("ds_list_set_post", {l, 1, "more"}, Received()).IsUndefined());
    EXPECT_TRUE(IsReal(Call("ds_list_set_post", {l, -1, "no"}, Received()), 77.0));
    EXPECT_EQ(Describe(l), "\"new\",\"more\"");

    EXPECT_TRUE(IsText(Call("ds_list_set_pre", {l, 0, "pre"}), "pre"));
    // The result is the passed value even though index -1 stores nothing, so it does not prove
    // that the list changed.
    EXPECT_TRUE(IsText(Call("ds_list_set_pre", {l, -1, "neg"}), "neg"));
    EXPECT_EQ(Describe(l), "\"pre\",\"more\"");
    // The value is copied before the handle is checked.
    EXPECT_TRUE(IsText(Call("ds_list_set_pre", {l + 1, 0, "v"}, Received()), "v"));
    EXPECT_TRUE(IsReal(Call("ds_list_set_post", {l + 1, 0, "v"}, Received()), 77.0));
    EXPECT_TRUE(IsReal(Call("ds_list_set", {l + 1, 0, "v"}, Received()), 77.0));
    // One report for each of the three calls on the missing handle; the negative indexes above
    // added none.
    EXPECT_EQ(Reports(), 3);
}

TEST_F(DsListTest, SortOrdersRealsBeforeTextsAndDescendingReverses) {
    struct Case {
        double ascending;
        const char* expected;
    } cases[] = {
        {1, "1,3,\"a\",\"b\""},
        {0.5, "1,3,\"a\",\"b\""},
        {0.49, "\"b\",\"a\",3,1"},
        {0, "\"b\",\"a\",3,1"},
    };
    // A fresh list is built for each case because sorting changes it in place. The switch between
    // the two directions lies between 0.49 and 0.5.
    for (const Case& c : cases) {
        const int32_t l = NewList({3, "b", 1, "a"});
        Call("ds_list_sort", {l, c.ascending});
        EXPECT_EQ(Describe(l), c.expected) << c.ascending;
        Call("ds_list_destroy", {l});
    }
}

TEST_F(DsListTest, SortKeepsEqualsAscendingAndSwapsThemDescending) {
    // Equal within the precision, yet told apart by their bits.
    const double first = 1.0;
    // 1e-12 is far above the spacing of doubles near 1, so the two values really differ in
    // storage.
    const double second = 1.0 + 1e-12;
    const int32_t l = NewList({first, second});
    Call("ds_list_sort", {l, 1});
    EXPECT_EQ(ListOf(l)->At(0)->real, first);
    // This starts from the ascending result. Equal elements trading places shows that descending
    // is the ascending order reversed, not a separate stable sort.
    Call("ds_list_sort", {l, 0});
    EXPECT_EQ(ListOf(l)->At(0)->real, second);
    EXPECT_EQ(ListOf(l)->At(1)->real, first);
}

TEST_F(DsListTest, SortMovesOtherKindsPastTexts) {
    // The integer ends in the middle, not last, so the expected text depends on which pairs the
    // sort compares and on which side each one stands.
    const int32_t l = NewList({"t", DsArg::Raw(KIND_INT64, 4), 2});
    Call("ds_list_sort", {l, 1});
    // The integer compares greater than everything when it stands on the left,
    // so the text and the real both pass it; the real then stays first.
    EXPECT_EQ(Describe(l), "2,kind3,\"t\"");
}

TEST_F(DsListTest, ShuffleSwapsEightTimesPerElementWithTheSharedGenerator) {
    constexpr int kCount = 10;
    const int32_t l = Create("ds_list_create");
    for (int i = 0; i < kCount; ++i) Call("ds_list_add", {l, i});
    Random_SetSeed(1234);
    Call("ds_list_shuffle", {l});

    // The algorithm replayed on a plain vector from the same seed.
    std::vector<int> model(kCount);
    std::iota(model.begin(), model.end(), 0);
    Random_SetSeed(1234);
    // Ten elements give 80 swaps and 160 draws. The index i must be drawn before j, since changing
    // the order of draws would change the result for a given seed.
    for (int n = 0; n < kCount * 8; ++n) {
        const int32_t i = Random_Int(kCount);
        const int32_t j = Random_Int(kCount);
        std::swap(model[i], model[j]);
    }
    // Taken straight after the model's last draw, this word marks where the generator stands, for
    // the comparison at the end.
    const uint32_t nextAfterModel = Random_NextWord();

    std::vector<int> shuffled;
    for (int i = 0; i < kCount; ++i) shuffled.push_back(static_cast<int>(ListOf(l)->At(i)->real));
    EXPECT_EQ(shuffled, model);
    // A generator stuck on one number would leave both the model and the list in order and equal,
    // so equality alone would prove little.
    EXPECT_FALSE(std::is_sorted(shuffled.begin(), shuffled.end()));

    // The same number of draws: the generator stands at the same place.
    Random_SetSeed(1234);
    Call("ds_list_shuffle", {Create("ds_list_create")});  // an empty list draws nothing
    const int32_t again = Create("ds_list_create");
    for (int i = 0; i < kCount; ++i) Call("ds_list_add", {again, i});
    Call("ds_list_shuffle", {again});
    // Any extra or missing draw, by the empty list or by the full one, would make this word
    // differ.
    EXPECT_EQ(Random_NextWord(), nextAfterModel);
}

TEST_F(DsListTest, FindIndexComparesWithThePrecision) {
    const int32_t l = NewList({"a", 0.3, "b"});
    // The values differ by 1e-8, which is within the precision; 0.31 below is off by 0.01 and is
    // not.
    EXPECT_TRUE(IsReal(Call("ds_list_find_index", {l, 0.30000001}), 1));
    EXPECT_TRUE(IsReal(Call("ds_list_find_index", {l, "b"}), 2));
    EXPECT_TRUE(IsReal(Call("ds_list_find_index", {l, 0.31}), -1));
    DsPrecision_Set(0);  // no two reals are equal any more, not even 0.3 and 0.3
    EXPECT_TRUE(IsReal(Call("ds_list_find_index", {l, 0.3}), -1));
    // Texts are not compared through the precision, so they are still found when it is 0.
    EXPECT_TRUE(IsReal(Call("ds_list_find_index", {l, "a"}), 0));
}

TEST_F(DsListTest, FindIndexNeverFindsIntegersArraysOrMarks) {
    CTaggedValue array = TaggedValue_Undefined();
    const CTaggedValue cell = TaggedValue_Real(1);
    SharedArray_SetCell(&array, &cell, 0);
    const int32_t l = NewList({DsArg::Raw(KIND_INT64, 5), DsArg::Of(array), 7});
    // Marks the 7, whose kind word then no longer equals that of the plain 7 searched for below.
    Call("ds_list_mark_as_list", {l, 2});
    EXPECT_TRUE(IsReal(Call("ds_list_find_index", {l, DsArg::Raw(KIND_INT64, 5)}), -1));
    EXPECT_TRUE(IsReal(Call("ds_list_find_index", {l, DsArg::Of(array)}), -1));
    EXPECT_TRUE(IsReal(Call("ds_list_find_index", {l, 7}), -1));
    // The test holds its own reference to the array beside the list's and has to drop it.
    TaggedValue_Release(&array);
}

TEST_F(DsListTest, FindIndexTruncatesItsHandleWhereOthersRound) {
    const int32_t first = NewList({"x"});
    NewList({});
    // first + 0.9 truncates to the list holding "x", while the same number rounds up to the next
    // handle, the empty list.
    EXPECT_TRUE(IsReal(Call("ds_list_find_index", {first + 0.9, "x"}), 0));
    EXPECT_TRUE(IsReal(Call("ds_list_size", {first + 0.9}), 0));  // rounds to the empty list
}

TEST_F(DsListTest, FindValueAndMarksKeepOrDropTheTopByte) {
    const int32_t l = NewList({4, 5, "s"});
    HeldValue marked = Call("ds_list_mark_as_map", {l, 0});
    // The marking call returns the element as a plain real; the mark shows up when the stored
    // element is read with ds_list_find_value.
    EXPECT_EQ(marked.v.kind, static_cast<uint32_t>(KIND_REAL));
    EXPECT_EQ(marked.v.real, 4.0);
    HeldValue found = Call("ds_list_find_value", {l, 0});
    EXPECT_EQ(found.v.kind, KIND_REAL | kDsMarkMap);
    EXPECT_EQ(found.v.real, 4.0);
    Call("ds_list_mark_as_list", {l, 1});
    EXPECT_EQ(Call("ds_list_find_value", {l, 1}).v.kind, KIND_REAL | kDsMarkList);

    // Outside the list both functions write undefined over the preset result instead of leaving
    // it.
    EXPECT_TRUE(Call("ds_list_mark_as_list", {l, 3}, Received()).IsUndefined());
    EXPECT_TRUE(Call("ds_list_find_value", {l, 3}, Received()).IsUndefined());
    EXPECT_TRUE(Call("ds_list_find_value", {l, -1}, Received()).IsUndefined());
    EXPECT_TRUE(IsText(Call("ds_list_find_value", {l, 2}), "s"));
    EXPECT_EQ(Reports(), 0);
}

TEST_F(DsListTest, ClearDestroysMarkedContainersAndDeleteDoesNot) {
    const int32_t map = Call("ds_map_create", {}).Handle();
    const int32_t inner = Create("ds_list_create");
    const int32_t l = NewList({map, inner, 99});
    Call("ds_list_mark_as_map", {l, 0});
    Call("ds_list_mark_as_list", {l, 1});
    // Delete drops the element without following its mark, so the map survives and can be inserted
    // again. The clear below follows both marks, while the unmarked 99 is just a number and names
    // nothing.
    Call("ds_list_delete", {l, 0});
    EXPECT_TRUE(DsMap_Exists(map));
    Call("ds_list_insert", {l, 0, map});
    Call("ds_list_mark_as_map", {l, 0});
    Call("ds_list_clear", {l});
    EXPECT_FALSE(DsMap_Exists(map));
    EXPECT_FALSE(DsList_Exists(inner));
    EXPECT_TRUE(DsList_Exists(l));
    EXPECT_EQ(Reports(), 0);
}

TEST_F(DsListTest, DestroyingACopyDestroysTheNestedContainerBothName) {
    const int32_t inner = NewList({1});
    const int32_t source = NewList({inner});
    Call("ds_list_mark_as_list", {source, 0});
    const int32_t copy = Create("ds_list_create");
    Call("ds_list_copy", {copy, source});
    // The copy takes over the mark along with the number but does not duplicate the nested list,
    // so two lists now name the same one.
    EXPECT_EQ(Call("ds_list_find_value", {copy, 0}).v.kind, KIND_REAL | kDsMarkList);
    Call("ds_list_destroy", {copy});
    EXPECT_FALSE(DsList_Exists(inner));
    EXPECT_TRUE(DsList_Exists(source));
    Call("ds_list_destroy", {source});  // its mark now names an empty slot
    EXPECT_EQ(Reports(), 0);
}

TEST_F(DsListTest, SelfAndShrinkingCopies) {
    const int32_t a = NewList({"x", 2});
    // Copying a list onto itself must not empty the target before reading the source, or the
    // elements would be lost.
    Call("ds_list_copy", {a, a});
    EXPECT_EQ(Describe(a), "\"x\",2");
    const int32_t big = Create("ds_list_create");
    for (int i = 0; i < 40; ++i) Call("ds_list_add", {big, "text"});
    Call("ds_list_copy", {big, a});
    EXPECT_EQ(Describe(big), "\"x\",2");
    // Forty elements had needed 48 slots; the copy brings the capacity down to a single step of 16
    // for its two elements.
    EXPECT_EQ(ListOf(big)->Capacity(), 16);
    Call("ds_list_copy", {big, a + 5});
    EXPECT_EQ(Reports(), 1);
}

TEST_F(DsListTest, AListThatNamesItselfIsDestroyedOnce) {
    const int32_t self = NewList({0});
    // The list was filled with the literal 0, which names the list itself only if it got that
    // handle.
    ASSERT_EQ(self, 0);
    Call("ds_list_mark_as_list", {self, 0});
    Call("ds_list_clear", {self});  // its own Clear leaves it alone
    EXPECT_TRUE(DsList_Exists(self));
    // The clear left the list empty, so this element lands at index 0, where the next call marks
    // it.
    Call("ds_list_add", {self, self});
    Call("ds_list_mark_as_list", {self, 0});
    Call("ds_list_destroy", {self});
    EXPECT_FALSE(DsList_Exists(self));
}

TEST_F(DsListTest, CyclesThroughListsAndMapsEndOnce) {
    // a -> map m -> b -> a
    const int32_t a = Create("ds_list_create");
    const int32_t b = Create("ds_list_create");
    const int32_t m = Call("ds_map_create", {}).Handle();
    Call("ds_list_add", {a, m});
    Call("ds_list_mark_as_map", {a, 0});
    EXPECT_TRUE(IsReal(Call("ds_map_add_list", {m, "b", b}), 1));
    Call("ds_list_add", {b, a});
    Call("ds_list_mark_as_list", {b, 0});

    // Clearing a destroys m, which destroys b, whose mark leads back to a. That last step must be
    // skipped, because a is still being cleared and has to survive.
    Call("ds_list_clear", {a});
    EXPECT_TRUE(DsList_Exists(a));
    EXPECT_FALSE(DsMap_Exists(m));
    EXPECT_FALSE(DsList_Exists(b));

    // Two lists naming each other: destroying one ends both.
    const int32_t c = Create("ds_list_create");
    Call("ds_list_add", {a, c});
    Call("ds_list_mark_as_list", {a, 0});
    Call("ds_list_add", {c, a});
    Call("ds_list_mark_as_list", {c, 0});
    // Here the destruction goes from c to a and back to c, which is already on its way out and
    // must not be freed a second time.
    Call("ds_list_destroy", {c});
    EXPECT_FALSE(DsList_Exists(a));
    EXPECT_FALSE(DsList_Exists(c));
    EXPECT_EQ(Reports(), 0);
}

TEST_F(DsListTest, DestroyReportsOnlyOutsideTheTable) {
    const int32_t l = Create("ds_list_create");
    Call("ds_list_destroy", {l});
    Call("ds_list_destroy", {l});  // empty slot inside the table
    EXPECT_EQ(Reports(), 0);
    Call("ds_list_destroy", {l + 1});
    Call("ds_list_destroy", {-1});
    EXPECT_EQ(Reports(), 2);
}

TEST_F(DsListTest, HandlesFollowTheCreationRule) {
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Create("ds_list_create"), i);
    Call("ds_list_destroy", {1});
    EXPECT_EQ(Create("ds_list_create"), 1);
    // NewIndex reserves a slot without filling it; the handle starts to exist once Store puts a
    // list there, and the table then owns that list.
    EXPECT_EQ(DsList_NewIndex(), 3);
    DsList_Table().Store(3, new CDS_List());
    EXPECT_TRUE(DsList_Exists(3));
    EXPECT_EQ(DsList_Table().count, 4);
}

TEST_F(DsListTest, WritesItsTextByteForByte) {
    const int32_t l = NewList({1.0, "ab"});
    EXPECT_EQ(Call("ds_list_write", {l}).Text(), "2D0100000200000000000000000000000000F03F01000000020000006162");
    // The integer's 12345 does not appear in the expected text, so writing such a value loses it;
    // the read test below gets 0 back.
    const int32_t other =
        NewList({DsArg::Raw(KIND_INT64, 12345), DsArg::Marked(2, kDsMarkMap), DsArg::Raw(KIND_UNDEFINED)});
    // Other kinds and marked values: the whole kind word alone.
    EXPECT_EQ(Call("ds_list_write", {other}).Text(), "2D010000" "03000000" "03000000" "00000080" "05000000");
    EXPECT_EQ(Call("ds_list_write", {Create("ds_list_create")}).Text(), "2D01000000000000");
}

TEST_F(DsListTest, ReadsTextsWithoutMarks) {
    // The marked reals in the text read back as 0. This list is created first so that it has that
    // handle and would be destroyed with l if reading kept the marks.
    const int32_t victim = Create("ds_list_create");
    const int32_t l = NewList({"old"});
    // An int64, a list-marked real and a map-marked real, kind words alone.
    Call("ds_list_read", {l, "2D010000" "03000000" "03000000" "00000040" "00000080"});
    ASSERT_EQ(ListOf(l)->Size(), 3);
    EXPECT_EQ(ListOf(l)->At(0)->kind, static_cast<uint32_t>(KIND_INT64));
    EXPECT_EQ(ListOf(l)->At(0)->i64, 0);
    EXPECT_TRUE(IsReal(ListOf(l)->At(1), 0));
    EXPECT_TRUE(IsReal(ListOf(l)->At(2), 0));
    // Reading sizes the block to the three records exactly, with no spare slots.
    EXPECT_EQ(ListOf(l)->Capacity(), 3);
    Call("ds_list_destroy", {l});
    EXPECT_TRUE(DsList_Exists(victim)) << "a text must not name a container";
}

TEST_F(DsListTest, ReadClearsNestedContainersOnlyOnSuccess) {
    const int32_t inner = Create("ds_list_create");
    const int32_t l = NewList({inner});
    Call("ds_list_mark_as_list", {l, 0});
    // Writing the list gives a snapshot that includes the mark, which Describe would show less
    // exactly.
    const std::string before = Call("ds_list_write", {l}).Text();
    const char* refused[] = {
        "6500000000000000",                       // a stack text
        "2D010000" "02000000" "00000000",         // two records announced, one word left
        "2D010000" "01000000" "01000000" "09000000" "6162",  // text length past the end
        "",
    };
    for (const char* text : refused) {
        Call("ds_list_read", {l, text});
        // A refused text must leave the old elements and the nested list intact, so the text has
        // to be checked to its end before anything is cleared.
        EXPECT_EQ(Call("ds_list_write", {l}).Text(), before) << text;
        EXPECT_TRUE(DsList_Exists(inner)) << text;
    }
    Call("ds_list_read", {l, "2D01000001000000" "01000000" "01000000" "7A"});
    EXPECT_EQ(Describe(l), "\"z\"");
    EXPECT_FALSE(DsList_Exists(inner));
}

TEST_F(DsListTest, ReadsLegacyRecords) {
    const int32_t l = Create("ds_list_create");
    const char* legacy = "2D010000" "02000000"
                         "00000000" "0000000000000840" "00000000"     // 3.0
                         "01000000" "0000000000000000" "02000000" "6869";  // "hi"
    // The third argument selects the older layout, where each record carries both eight bytes for
    // a real and a text length, and the part its kind does not use is zero.
    Call("ds_list_read", {l, legacy, 1});
    EXPECT_EQ(Describe(l), "3,\"hi\"");
    // A real in place of the text is a fatal error, not a refused text. The list must still keep
    // its elements.
    Call("ds_list_read", {l, 5});
    EXPECT_NE(ErrorConsoleText().find("ds_list_read argument 2 incorrect type expecting a String"), std::string::npos);
    ForgetFatalError();
    EXPECT_EQ(Describe(l), "3,\"hi\"");
}

TEST_F(DsListTest, TextRoundTripKeepsEveryPlainValue) {
    CTaggedValue array = TaggedValue_Undefined();
    const CTaggedValue cell = TaggedValue_Real(2.5);
    SharedArray_SetCell(&array, &cell, kArrayRowStride + 1);  // row 1, column 1
    const int32_t l = NewList({-0.5, "", "text", DsArg::Of(array)});
    // The list keeps the array alive from here on, so the write below can still read it.
    TaggedValue_Release(&array);
    const std::string text = Call("ds_list_write", {l}).Text();
    const int32_t copy = Create("ds_list_create");
    Call("ds_list_read", {copy, text.c_str()});
    EXPECT_EQ(Call("ds_list_write", {copy}).Text(), text);
    EXPECT_TRUE(IsReal(ListOf(copy)->At(0), -0.5));
    EXPECT_EQ(ListOf(copy)->At(1)->kind, static_cast<uint32_t>(KIND_STRING));
    EXPECT_EQ(ListOf(copy)->At(1)->str, nullptr);  // an empty text reads back absent
    EXPECT_TRUE(IsText(ListOf(copy)->At(2), "text"));
    ASSERT_EQ(ListOf(copy)->At(3)->kind, static_cast<uint32_t>(KIND_ARRAY));
    // Setting a cell in row 1 also brings row 0 into being, hence two rows.
    EXPECT_EQ(ListOf(copy)->At(3)->arr->rowCount, 2);
}

using DsListDeathTest = DsListTest;

TEST_F(DsListDeathTest, SetFarBeyondAnyBlockIsOutOfMemory) {
    SkipLeakCheck();
    const int32_t l = Create("ds_list_create");
    // Index 2147483647 would need 2147483648 elements, one more than int32_t can count. The call
    // runs in a child process, so its exit does not end the test run.
    EXPECT_EXIT(Call("ds_list_set", {l, 2147483647.0, 1}), ::testing::ExitedWithCode(255), "Out of Memory");
}

}  // namespace
