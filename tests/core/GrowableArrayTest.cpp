/*
 * Checks the growable arrays for how they resize, move elements and dispose of what they hold. One
 * set of typed tests runs over the three pointer arrays, with a traits type telling each test
 * which disposal to expect and so which elements it must delete itself. Separate tests cover
 * destructor calls, blocks the memory manager does not know and records stored by value. Many
 * checks compare live block counts, so a baseline must be taken right before the step it measures.
 */
#include "core/GrowableArray.h"

#include "TrackedObject.h"
#include "gtest/gtest.h"

#include <cstdlib>
#include <vector>

namespace {

// What each pointer array does with an element it lets go of. Elements are
// made with `new int`, which is a managed block, so every kind can dispose of them.
struct ClassTraits {
    using Array = cARRAY_CLASS<int>;
    // Remove hands the element back to the caller, who must delete it.
    static constexpr bool kRemoveDisposes = false;
    // Setting the length to 0 deletes the counted elements, and so does destroying the array.
    static constexpr bool kLengthZeroDisposes = true;
};
// This array disposes of nothing, so a test must delete each element itself, including those still
// held when the array is destroyed.
struct NoDeleteTraits {
    using Array = cARRAY_CLASS_NO_DELETE<int>;
    static constexpr bool kRemoveDisposes = false;
    static constexpr bool kLengthZeroDisposes = false;
};
// Remove disposes too, so deleting a removed element afterwards would free it twice.
struct MemoryTraits {
    using Array = cARRAY_MEMORY<int>;
    static constexpr bool kRemoveDisposes = true;
    static constexpr bool kLengthZeroDisposes = true;
};

// The bodies are written once for the three kinds. Where the kinds differ, the expected block
// counts and the clean-up follow the traits.
template <class Traits>
class PointerArrayTest : public testing::Test {
protected:
    using Array = typename Traits::Array;

    // Fills the array with new elements holding 0, 1, 2, ...
    std::vector<int*> Fill(Array& array, int count) {
        std::vector<int*> elements;
        for (int i = 0; i < count; ++i) {
            elements.push_back(new int(i));
            EXPECT_TRUE(array.Add(elements.back()));
        }
        return elements;
    }

    // Returns a copy of the pointers, which can be compared in one go and is still usable after
    // the array is gone.
    static std::vector<int*> Contents(const Array& array) {
        std::vector<int*> contents;
        for (int32_t i = 0; i < array.Count(); ++i) contents.push_back(array.Get(i));
        return contents;
    }

    // Deletes the elements that the array no longer holds and did not dispose of.
    static void DeleteReleased(std::vector<int*> released) {
        for (int* element : released) delete element;
    }
};

using PointerArrayKinds = testing::Types<ClassTraits, NoDeleteTraits, MemoryTraits>;
// A typed test is a template, so it reaches the fixture's members through this-> and its types
// through TestFixture.
TYPED_TEST_SUITE(PointerArrayTest, PointerArrayKinds);

TYPED_TEST(PointerArrayTest, GrowingAddsNullSlotsAndGetOutsideTheCountIsNull) {
    typename TestFixture::Array array;
    EXPECT_EQ(array.Count(), 0);
    EXPECT_EQ(array.Items(), nullptr);
    EXPECT_TRUE(array.SetLength(4));
    EXPECT_EQ(array.Count(), 4);
    EXPECT_TRUE(MemoryManager_IsManaged(array.Items()));
    // At least, not exactly: a pointer array may keep room for more elements than it counts.
    EXPECT_GE(MemoryManager_BlockSize(array.Items()), 4 * sizeof(int*));
    for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(array.Get(i), nullptr);
    // One index below the range, the first one past it and one far beyond.
    for (int32_t i : {-1, 4, 100}) EXPECT_EQ(array.Get(i), nullptr);
    EXPECT_FALSE(array.Set(4, nullptr));
    // A refused length leaves the count as it was.
    EXPECT_FALSE(array.SetLength(-1));
    EXPECT_EQ(array.Count(), 4);
}

TYPED_TEST(PointerArrayTest, RemoveMovesLaterElementsDown) {
    std::vector<int*> kept;
    int* removed = nullptr;
    {
        // The array lives in its own scope so that its destructor runs before the test deletes
        // what is left over.
        typename TestFixture::Array array;
        std::vector<int*> pqrs = this->Fill(array, 4);
        removed = pqrs[1];
        // Taken after the filling, so that only the effect of Remove is measured.
        const int64_t blocksBefore = MemoryManager_LiveBlocks();

        EXPECT_TRUE(array.Remove(1));

        EXPECT_EQ(array.Count(), 3);
        EXPECT_EQ(this->Contents(array), (std::vector<int*>{pqrs[0], pqrs[2], pqrs[3]}));
        EXPECT_EQ(array.Get(3), nullptr);
        // The array's own block stays; one block fewer means that the removed element was disposed
        // of.
        EXPECT_EQ(MemoryManager_LiveBlocks(), blocksBefore - (TypeParam::kRemoveDisposes ? 1 : 0));
        EXPECT_FALSE(array.Remove(3));
        EXPECT_FALSE(array.Remove(-1));
        // Copied while the array still exists: the kind that deletes nothing would otherwise lose
        // these elements when it is destroyed.
        if (!TypeParam::kLengthZeroDisposes) kept = this->Contents(array);
    }
    if (!TypeParam::kRemoveDisposes) delete removed;
    this->DeleteReleased(kept);
}

TYPED_TEST(PointerArrayTest, InsertShiftsUpAndRefusesIndicesPastTheEnd) {
    int a = 0, b = 0, c = 0, d = 0;
    typename TestFixture::Array array;
    EXPECT_TRUE(array.Insert(0, &b));
    EXPECT_TRUE(array.Insert(0, &a));
    // An index equal to the count is allowed and appends. The next insertion at 2 then pushes d up
    // to 3.
    EXPECT_TRUE(array.Insert(2, &d));
    EXPECT_TRUE(array.Insert(2, &c));
    // The count is 4, so 4 would still append and 5 is the first index refused.
    EXPECT_FALSE(array.Insert(5, &a));
    EXPECT_FALSE(array.Insert(-1, &a));
    EXPECT_EQ(this->Contents(array), (std::vector<int*>{&a, &b, &c, &d}));
    // The elements live on the stack: let go of them without disposal.
    for (int32_t i = 0; i < array.Count(); ++i) array.Set(i, nullptr);
}

TYPED_TEST(PointerArrayTest, RemovingTheLastElementFreesTheBlock) {
    typename TestFixture::Array array;
    std::vector<int*> elements = this->Fill(array, 2);
    const int64_t blocksBefore = MemoryManager_LiveBlocks();

    EXPECT_TRUE(array.Remove(0));
    EXPECT_TRUE(array.Remove(0));

    EXPECT_EQ(array.Count(), 0);
    EXPECT_EQ(array.Items(), nullptr);
    // One block for the array itself, plus the two elements where Remove disposes: one or three
    // blocks fewer.
    EXPECT_EQ(MemoryManager_LiveBlocks(), blocksBefore - 1 - (TypeParam::kRemoveDisposes ? 2 : 0));
    if (!TypeParam::kRemoveDisposes) this->DeleteReleased(elements);
}

TYPED_TEST(PointerArrayTest, BlockNeverShrinksAndRegrownSlotsAreNull) {
    typename TestFixture::Array array;
    std::vector<int*> elements = this->Fill(array, 6);
    // Kept to show that neither shrinking nor growing back moves the elements to another block.
    int* const* const block = array.Items();
    const uint32_t blockSize = MemoryManager_BlockSize(block);

    EXPECT_TRUE(array.SetLength(2));
    EXPECT_EQ(array.Items(), block);
    EXPECT_EQ(MemoryManager_BlockSize(block), blockSize);
    EXPECT_TRUE(array.SetLength(6));
    EXPECT_EQ(array.Items(), block);
    EXPECT_EQ(array.Get(0), elements[0]);
    EXPECT_EQ(array.Get(1), elements[1]);
    // The block is the same and once held pointers in these slots. Left in place, they would come
    // back as elements that the caller has already taken over.
    for (int32_t i = 2; i < 6; ++i) EXPECT_EQ(array.Get(i), nullptr) << "slot " << i;

    // Shrinking disposes of nothing: the dropped elements are still the caller's.
    this->DeleteReleased({elements.begin() + 2, elements.end()});
    // The other kinds delete elements 0 and 1 in their destructor; for this one the test has to.
    if (!TypeParam::kLengthZeroDisposes) {
        array.SetLength(0);
        this->DeleteReleased({elements[0], elements[1]});
    }
}

TYPED_TEST(PointerArrayTest, LengthZeroFreesTheBlockAndDisposesByKind) {
    typename TestFixture::Array array;
    std::vector<int*> elements = this->Fill(array, 3);
    // Set does not dispose of the element it overwrites, so element 1 belongs to the test from
    // here on for every kind. The null slot also checks that disposal copes with null.
    array.Set(1, nullptr);
    const int64_t blocksBefore = MemoryManager_LiveBlocks();

    EXPECT_TRUE(array.SetLength(0));

    EXPECT_EQ(array.Count(), 0);
    EXPECT_EQ(array.Items(), nullptr);
    // The array's block always goes; elements 0 and 2 go with it where the kind disposes. That
    // makes three blocks fewer, or one.
    EXPECT_EQ(MemoryManager_LiveBlocks(), blocksBefore - 1 - (TypeParam::kLengthZeroDisposes ? 2 : 0));
    if (!TypeParam::kLengthZeroDisposes) this->DeleteReleased({elements[0], elements[2]});
    delete elements[1];

    // Length 0 without a block only sets the count.
    EXPECT_TRUE(array.SetLength(0));
    EXPECT_EQ(array.Count(), 0);
}

// Uses objects that note their id when destroyed, which shows which ones were deleted and in what
// order, not just how many.
class ClassArrayTest : public testing::Test {
protected:
    // The list of ids is static and shared by all tests, so it must start empty.
    void SetUp() override { TrackedObject::DestroyedIds().clear(); }

    static std::vector<TrackedObject*> Fill(cARRAY_CLASS<TrackedObject>& array, int count) {
        std::vector<TrackedObject*> objects;
        // Makes the null slots first and then sets them, so object i sits at index i.
        array.SetLength(count);
        for (int i = 0; i < count; ++i) {
            objects.push_back(new TrackedObject(i));
            array.Set(i, objects.back());
        }
        return objects;
    }
};

TEST_F(ClassArrayTest, ShrinkingDeletesNothingAndLengthZeroDeletesOnlyTheCountedObjects) {
    cARRAY_CLASS<TrackedObject> array;
    std::vector<TrackedObject*> objects = Fill(array, 5);

    EXPECT_TRUE(array.SetLength(2));
    EXPECT_EQ(array.Count(), 2);
    EXPECT_TRUE(TrackedObject::DestroyedIds().empty());

    EXPECT_TRUE(array.SetLength(0));
    // Only the two objects still counted are deleted. Objects 2 to 4 dropped out at the shrink and
    // stay with the test, which deletes them at the end.
    EXPECT_EQ(TrackedObject::DestroyedIds(), (std::vector<int>{0, 1}));
    EXPECT_EQ(array.Items(), nullptr);

    for (int i = 2; i < 5; ++i) delete objects[static_cast<size_t>(i)];
}

TEST_F(ClassArrayTest, SettingTheSameLengthChangesNothing) {
    cARRAY_CLASS<TrackedObject> array;
    Fill(array, 3);
    TrackedObject* const* block = array.Items();
    EXPECT_TRUE(array.SetLength(3));
    EXPECT_EQ(array.Items(), block);
    EXPECT_EQ(array.Count(), 3);
    EXPECT_TRUE(TrackedObject::DestroyedIds().empty());
}

TEST_F(ClassArrayTest, DestroyingTheArrayDeletesItsObjects) {
    const int64_t blocksBefore = MemoryManager_LiveBlocks();
    TrackedObject* removed = nullptr;
    {
        cARRAY_CLASS<TrackedObject> array;
        // The pointer is copied out of the temporary vector, since Remove only gives the object up
        // and does not return it.
        removed = Fill(array, 4)[3];
        EXPECT_TRUE(array.Remove(3));
    }
    EXPECT_EQ(TrackedObject::DestroyedIds(), (std::vector<int>{0, 1, 2}));
    // The removed object went back to the caller: its block is the one left over.
    EXPECT_EQ(MemoryManager_LiveBlocks(), blocksBefore + 1);
    delete removed;
}

// The array may hold pointers from malloc beside managed blocks. It must ask the manager about
// each one before freeing it.
TEST(MemoryArrayTest, OnlyBlocksTheManagerRecognisesAreFreed) {
    const int64_t blocksBefore = MemoryManager_LiveBlocks();
    void* foreignA = std::malloc(16);
    void* foreignB = std::malloc(16);
    {
        cARRAY_MEMORY<> array;
        array.Add(MM_ALLOC(8, false));
        array.Add(foreignA);
        array.Add(MM_ALLOC(8, false));
        array.Add(foreignB);

        // The last index goes first, so that the other elements keep their places.
        EXPECT_TRUE(array.Remove(3));  // foreign: left alone
        EXPECT_TRUE(array.Remove(0));  // managed: freed
        // Left are the array's own block and the second managed element; the malloc blocks are not
        // counted.
        EXPECT_EQ(MemoryManager_LiveBlocks(), blocksBefore + 2);

        EXPECT_TRUE(array.SetLength(0));
        EXPECT_EQ(MemoryManager_LiveBlocks(), blocksBefore);
    }
    // Had the array freed them, these would be double frees.
    std::free(foreignA);
    std::free(foreignB);
}

// Twenty bytes is no power of two, so a mistake in the step from one record to the next shows up
// in the values.
struct Record20 {
    int32_t words[5];
};
static_assert(sizeof(Record20) == 20);

// Consecutive words make each value tell its record and place: 404 is word 4 of the record made
// from 400.
Record20 MakeRecord(int32_t seed) { return {{seed, seed + 1, seed + 2, seed + 3, seed + 4}}; }

bool IsZero(const Record20& record) {
    for (int32_t word : record.words) {
        if (word != 0) return false;
    }
    return true;
}

TEST(StructureArrayTest, RecordsAreStoredByValueInABlockOfCountTimesRecordSize) {
    cARRAY_STRUCTURE<Record20> array;
    EXPECT_TRUE(array.SetLength(3));
    // Exactly 3 records of 20 bytes, without the spare room that the pointer arrays are allowed.
    EXPECT_EQ(MemoryManager_BlockSize(array.Items()), 60u);
    for (int32_t i = 0; i < 3; ++i) EXPECT_TRUE(IsZero(*array.Get(i)));
    EXPECT_EQ(array.Get(3), nullptr);
    EXPECT_EQ(array.Get(-1), nullptr);

    EXPECT_TRUE(array.Set(1, MakeRecord(10)));
    // Get returns a pointer into the array's block, so writing through it changes the stored
    // record.
    array.Get(2)->words[4] = 7;
    EXPECT_EQ(array.Get(1)->words[0], 10);
    EXPECT_EQ(array.Get(1)->words[4], 14);
    EXPECT_EQ(array.Get(2)->words[4], 7);
}

TEST(StructureArrayTest, RemoveAndInsertMoveWholeRecords) {
    cARRAY_STRUCTURE<Record20> array;
    for (int32_t seed : {100, 200, 300, 400}) array.Add(MakeRecord(seed));

    EXPECT_TRUE(array.Remove(1));
    ASSERT_EQ(array.Count(), 3);
    EXPECT_EQ(array.Get(0)->words[0], 100);
    EXPECT_EQ(array.Get(1)->words[0], 300);
    // The last word of the last record, which is right only if all 20 bytes were moved down.
    EXPECT_EQ(array.Get(2)->words[4], 404);

    EXPECT_TRUE(array.Insert(0, MakeRecord(50)));
    EXPECT_EQ(array.Count(), 4);
    EXPECT_EQ(array.Get(0)->words[0], 50);
    EXPECT_EQ(array.Get(1)->words[0], 100);
    EXPECT_EQ(array.Get(3)->words[1], 401);
}

TEST(StructureArrayTest, RegrownRecordsAreZeroAndLengthZeroFreesTheBlock) {
    const int64_t blocksBefore = MemoryManager_LiveBlocks();
    cARRAY_STRUCTURE<Record20> array;
    for (int32_t seed : {1, 2, 3}) array.Add(MakeRecord(seed));
    EXPECT_TRUE(array.SetLength(1));
    // The block still has the bytes of records 2 and 3 from before the shrink; growing back must
    // clear them.
    EXPECT_TRUE(array.SetLength(3));
    EXPECT_EQ(array.Get(0)->words[0], 1);
    EXPECT_TRUE(IsZero(*array.Get(1)));
    EXPECT_TRUE(IsZero(*array.Get(2)));

    EXPECT_TRUE(array.SetLength(0));
    EXPECT_EQ(array.Items(), nullptr);
    EXPECT_EQ(MemoryManager_LiveBlocks(), blocksBefore);
}

TEST(StructureArrayTest, ByteFlagsStartCleared) {
    cARRAY_STRUCTURE<uint8_t> flags;
    EXPECT_TRUE(flags.SetLength(10000));
    EXPECT_EQ(MemoryManager_BlockSize(flags.Items()), 10000u);
    int setFlags = 0;
    for (int32_t i = 0; i < 10000; ++i) setFlags += *flags.Get(i);
    // The flags are unsigned, so nothing cancels out and a sum of 0 means that each one is 0.
    EXPECT_EQ(setFlags, 0);
}

}  // namespace
