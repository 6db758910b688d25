/*
 * Exercises the bucketed map through its public calls and by reading its buckets directly. Values
 * go in by address, entries hang in doubly linked chains, and a key picks its chain by its low
 * bits. Two helpers turn a map into a list of keys, one by walking with the iterator and one by
 * following a single chain, and most order checks compare their results. The tests that watch
 * storage take a snapshot of the manager's live totals first and compare against it, since those
 * totals cover the whole process.
 */
#include "core/Hash.h"

#include "TrackedObject.h"
#include "gtest/gtest.h"

#include <array>
#include <utility>
#include <vector>

namespace {

// The keys of a whole walk, checking on the way that each returned value is the
// current entry's value.
template <class T>
std::vector<int32_t> WalkKeys(const Hash<T>& map) {
    std::vector<int32_t> keys;
    HashIterator<T> iterator(&map);
    // The loop ends on the iterator's current entry, not on the returned value, so an entry
    // holding a null value would not cut the walk short.
    for (T* value = HashIterator_First(&iterator); iterator.current != nullptr; value = HashIterator_Next(&iterator)) {
        EXPECT_EQ(value, iterator.current->value);
        keys.push_back(iterator.current->key);
    }
    EXPECT_TRUE(iterator.AtEnd());
    return keys;
}

// Collects the keys of one chain from first to last by following the links directly, without the
// iterator. Each entry's back link is compared with the entry just visited, so a relinking mistake
// shows even when the forward order is right.
std::vector<int32_t> BucketKeys(const Hash<int>& map, uint32_t bucketIndex) {
    std::vector<int32_t> keys;
    const HashBucket<int>& bucket = map.Bucket(bucketIndex);
    const HashEntry<int>* previous = nullptr;
    for (const HashEntry<int>* entry = bucket.first; entry != nullptr; entry = entry->next) {
        EXPECT_EQ(entry->prev, previous) << "back link of key " << entry->key;
        keys.push_back(entry->key);
        previous = entry;
    }
    // For an empty bucket the loop never runs and previous is still null, so this also requires
    // the last pointer of an empty bucket to be null.
    EXPECT_EQ(bucket.last, previous);
    return keys;
}

// Inserts the keys in order, the i-th key with the i-th value.
template <size_t N>
void InsertKeys(Hash<int>& map, const std::array<int32_t, N>& keys, std::array<int, N>& values) {
    // The map keeps the address of each value, so a lookup can later be checked by comparing it
    // with the address of the array slot.
    for (size_t i = 0; i < N; ++i) map.Insert(keys[i], &values[i]);
}

// With 512 buckets the mask is 511, so 1024 & 511 = 0 and 515 & 511 = 3. Key 1024 therefore shares
// bucket 0 with key 0 and comes first, having been inserted earlier. The walk orders by bucket,
// then by age within the bucket, and not by key value.
TEST(HashTest, WalkRunsBucketByBucketInInsertionOrder) {
    Hash<int> map(512);
    std::array<int, 8> values{};
    InsertKeys<8>(map, {3, 2, 1024, 515, 1, 0, 511, -1}, values);

    EXPECT_EQ(map.Count(), 8);
    EXPECT_EQ(map.Mask(), 511u);
    EXPECT_EQ(BucketKeys(map, 3), (std::vector<int32_t>{3, 515}));
    EXPECT_EQ(BucketKeys(map, 0), (std::vector<int32_t>{1024, 0}));
    // -1 has every bit set and lands in the last bucket, after 511.
    EXPECT_EQ(BucketKeys(map, 511), (std::vector<int32_t>{511, -1}));
    EXPECT_EQ(WalkKeys(map), (std::vector<int32_t>{1024, 0, 1, 2, 3, 515, 511, -1}));
}

// Keys 3 and 515 share bucket 3 while 1 sits alone in bucket 1, so the walk visits the value
// inserted last before the other two.
TEST(HashTest, WalkReturnsTheValuesInOrder) {
    Hash<int> map(512);
    std::array<int, 3> values{};
    InsertKeys<3>(map, {3, 515, 1}, values);
    const int* three = &values[0];
    const int* fiveFifteen = &values[1];
    const int* one = &values[2];

    HashIterator<int> iterator(&map);
    EXPECT_EQ(HashIterator_First(&iterator), one);
    EXPECT_EQ(iterator.bucketIndex, 1);
    EXPECT_EQ(HashIterator_Next(&iterator), three);
    EXPECT_EQ(iterator.bucketIndex, 3);
    // This step follows the chain inside bucket 3; the next one finds no further entry in any
    // later bucket and reaches the end.
    EXPECT_EQ(HashIterator_Next(&iterator), fiveFifteen);
    EXPECT_EQ(HashIterator_Next(&iterator), nullptr);
    EXPECT_TRUE(iterator.AtEnd());
    // Stepping on after the end must keep returning null instead of starting the walk again.
    EXPECT_EQ(HashIterator_Next(&iterator), nullptr);
}

TEST(HashTest, WalkOfEmptyMapEndsAtOnce) {
    Hash<int> map(16);
    HashIterator<int> iterator(&map);
    EXPECT_EQ(HashIterator_First(&iterator), nullptr);
    // A bucket index of -1 is the end mark, which is also what a walk that found nothing leaves
    // behind.
    EXPECT_EQ(iterator.bucketIndex, -1);
    EXPECT_EQ(iterator.current, nullptr);
    EXPECT_EQ(HashIterator_Next(&iterator), nullptr);
    EXPECT_TRUE(iterator.AtEnd());
}

TEST(HashTest, WalkCanStartAtAGivenBucket) {
    Hash<int> map(16);
    std::array<int, 3> values{};
    InsertKeys<3>(map, {1, 5, 9}, values);

    HashIterator<int> iterator(&map);
    // Setting the index before the first call makes the search begin there. Key 1 lies in bucket 1
    // and is skipped, and the walk gives the values of keys 5 and 9.
    iterator.bucketIndex = 2;
    EXPECT_EQ(HashIterator_First(&iterator), &values[1]);
    EXPECT_EQ(HashIterator_Next(&iterator), &values[2]);
    EXPECT_EQ(HashIterator_Next(&iterator), nullptr);

    // An iterator at its end mark stays there.
    EXPECT_EQ(HashIterator_First(&iterator), nullptr);
    EXPECT_TRUE(iterator.AtEnd());
}

// Insert does not look for an existing key: it adds a second entry behind the first. Find and
// Delete both take the oldest match, so deleting key 7 once uncovers the newer value, and a third
// delete finds nothing and returns false.
TEST(HashTest, DuplicateKeysKeepBothEntriesOldestFirst) {
    Hash<int> map(128);
    int older = 1, newer = 2;
    map.Insert(7, &older);
    map.Insert(7, &newer);
    EXPECT_EQ(map.Count(), 2);
    EXPECT_EQ(map.Find(7), &older);

    EXPECT_TRUE(map.Delete(7));
    EXPECT_EQ(map.Count(), 1);
    EXPECT_EQ(map.Find(7), &newer);

    EXPECT_TRUE(map.Delete(7));
    EXPECT_EQ(map.Count(), 0);
    EXPECT_EQ(map.Find(7), nullptr);
    EXPECT_FALSE(map.Delete(7));
}

TEST(HashTest, FindLooksOnlyAtTheKeysBucketAndComparesWholeKeys) {
    Hash<int> map(16);
    int value = 0;
    map.Insert(3, &value);
    EXPECT_EQ(map.Find(3), &value);
    // 19 & 15 = 3, so the search meets the entry for key 3 and has to reject it by comparing the
    // full key.
    EXPECT_EQ(map.Find(19), nullptr);  // same bucket, other key
    EXPECT_EQ(map.Find(4), nullptr);
}

TEST(HashTest, DeleteOfAbsentKeyChangesNothing) {
    Hash<int> map(16);
    int a = 0, b = 0;
    map.Insert(2, &a);
    map.Insert(18, &b);

    // 34 & 15 = 2, so this delete searches past both entries of a filled bucket, while key 5 leads
    // to an empty one.
    EXPECT_FALSE(map.Delete(34));
    EXPECT_FALSE(map.Delete(5));
    EXPECT_EQ(map.Count(), 2);
    EXPECT_EQ(WalkKeys(map), (std::vector<int32_t>{2, 18}));
}

// Deleting the first, a middle or the last entry of a bucket relinks the rest.
class HashDeletePositionTest : public testing::TestWithParam<std::pair<int32_t, std::vector<int32_t>>> {};

// 4, 20 and 36 all give 4 when masked with 15, so the three entries form a single chain, and the
// deleted key decides whether its head, middle or tail goes. The chain is read directly, with its
// back links and last pointer, and then again through the iterator.
TEST_P(HashDeletePositionTest, DeleteRelinksTheBucket) {
    Hash<int> map(16);
    std::array<int, 3> values{};
    InsertKeys<3>(map, {4, 20, 36}, values);

    EXPECT_TRUE(map.Delete(GetParam().first));
    EXPECT_EQ(map.Count(), 2);
    EXPECT_EQ(BucketKeys(map, 4), GetParam().second);
    EXPECT_EQ(WalkKeys(map), GetParam().second);
}

INSTANTIATE_TEST_SUITE_P(Positions, HashDeletePositionTest,
                         testing::Values(std::make_pair(4, std::vector<int32_t>{20, 36}),
                                         std::make_pair(20, std::vector<int32_t>{4, 36}),
                                         std::make_pair(36, std::vector<int32_t>{4, 20})));

// 40 keys in 16 buckets put two or three entries in each chain, so the count has to follow entries
// and not occupied buckets. Removing the even keys leaves 20 odd ones, each still found with its
// own value.
TEST(HashTest, CountFollowsInsertsAndDeletes) {
    Hash<int> map(16);
    std::array<int, 40> values{};
    for (int32_t key = 0; key < 40; ++key) {
        map.Insert(key, &values[key]);
        EXPECT_EQ(map.Count(), key + 1);
    }
    for (int32_t key = 0; key < 40; key += 2) EXPECT_TRUE(map.Delete(key));
    EXPECT_EQ(map.Count(), 20);
    for (int32_t key = 1; key < 40; key += 2) EXPECT_EQ(map.Find(key), &values[key]);
    EXPECT_EQ(WalkKeys(map).size(), 20u);
}

// One disposal mode with its two visible effects, kept apart because a value's memory can be
// released without its destructor running.
struct DisposalCase {
    ContainerDisposal mode;
    bool destructorRuns;
    bool valueBlockFreed;
};

class HashDisposalTest : public testing::TestWithParam<DisposalCase> {
protected:
    // The list of destroyed ids is shared by the tests and also grows when a test deletes its own
    // objects, so it has to start empty each time.
    void SetUp() override { TrackedObject::DestroyedIds().clear(); }
};

TEST_P(HashDisposalTest, DeleteDisposesOfTheValueByMode) {
    const DisposalCase c = GetParam();
    Hash<TrackedObject> map(16);
    auto* object = new TrackedObject(42);
    map.Insert(1, object);
    // Taken after the insert, so the snapshot already includes both the object and its map entry.
    const int64_t blocksBefore = MemoryManager_LiveBlocks();

    EXPECT_TRUE(map.Delete(1, c.mode));

    EXPECT_EQ(TrackedObject::DestroyedIds(), c.destructorRuns ? std::vector<int>{42} : std::vector<int>{});
    // The entry always goes; the value's block only when disposed of.
    EXPECT_EQ(MemoryManager_LiveBlocks(), blocksBefore - 1 - (c.valueBlockFreed ? 1 : 0));
    // In the mode that keeps values, the object still belongs to the test, which must free it
    // here.
    if (!c.valueBlockFreed) delete object;
}

// Buckets are emptied from the highest index down, but each chain is emptied oldest first. Keys 0,
// 2, 1, 17, 15 lie in buckets 0, 2, 1, 1, 15, which gives the order 15, 2, 1, 17, 0.
TEST_P(HashDisposalTest, ClearDisposesOfEveryValueFromTheLastBucketDown) {
    const DisposalCase c = GetParam();
    Hash<TrackedObject> map(16);
    std::vector<TrackedObject*> objects;
    for (int32_t key : {0, 2, 1, 17, 15}) {
        objects.push_back(new TrackedObject(key));
        map.Insert(key, objects.back());
    }
    const int64_t blocksBefore = MemoryManager_LiveBlocks();

    map.Clear(c.mode);

    EXPECT_EQ(map.Count(), 0);
    EXPECT_TRUE(WalkKeys(map).empty());
    EXPECT_EQ(TrackedObject::DestroyedIds(),
              c.destructorRuns ? (std::vector<int>{15, 2, 1, 17, 0}) : std::vector<int>{});
    // Five entries always go; the five objects go as well in the modes that free blocks, which
    // makes ten.
    EXPECT_EQ(MemoryManager_LiveBlocks(), blocksBefore - 5 - (c.valueBlockFreed ? 5 : 0));
    if (!c.valueBlockFreed) {
        for (TrackedObject* object : objects) delete object;
    }

    // The map stays usable after a clear.
    TrackedObject again(99);
    // The object lives on the stack, which works because destroying the map leaves its values
    // alone.
    map.Insert(3, &again);
    EXPECT_EQ(map.Find(3), &again);
}

INSTANTIATE_TEST_SUITE_P(Modes, HashDisposalTest,
                         testing::Values(DisposalCase{ContainerDisposal::Keep, false, false},
                                         DisposalCase{ContainerDisposal::DeleteObject, true, true},
                                         DisposalCase{ContainerDisposal::FreeBlock, false, true}));

// A void value has no destructor to run, so the deleting mode can only release the block. One
// value goes through Delete and the other through Clear, and the total must return to its start
// once the map is gone.
TEST(HashTest, UntypedValuesAreFreedAsBlocksByBothDisposingModes) {
    const int64_t blocksBefore = MemoryManager_LiveBlocks();
    {
        Hash<void> map(16);
        map.Insert(1, MM_ALLOC(10, false));
        map.Insert(2, MM_ALLOC(10, false));
        EXPECT_TRUE(map.Delete(1, ContainerDisposal::DeleteObject));
        map.Clear(ContainerDisposal::FreeBlock);
    }
    EXPECT_EQ(MemoryManager_LiveBlocks(), blocksBefore);
}

TEST(HashTest, StorageComesFromTheManagerAndGoesBackOnDestruction) {
    const int64_t bytesBefore = MemoryManager_BytesInUse();
    const int64_t blocksBefore = MemoryManager_LiveBlocks();
    std::array<int, 3> values{};
    {
        Hash<int> map(1024);
        // The whole bucket array is one block; each insert then adds one block for its entry, so
        // three inserts bring the total to four.
        EXPECT_EQ(MemoryManager_LiveBlocks(), blocksBefore + 1);
        EXPECT_EQ(MemoryManager_BytesInUse(), bytesBefore + 1024 * int64_t{sizeof(HashBucket<int>)});
        for (int32_t key = 0; key < 3; ++key) map.Insert(key, &values[key]);
        EXPECT_EQ(MemoryManager_LiveBlocks(), blocksBefore + 4);
        EXPECT_EQ(map.FindEntry(2)->value, &values[2]);
        EXPECT_TRUE(MemoryManager_IsManaged(map.FindEntry(2)));
    }
    // Destroying the map frees its entries and buckets but not the values.
    EXPECT_EQ(MemoryManager_LiveBlocks(), blocksBefore);
    EXPECT_EQ(MemoryManager_BytesInUse(), bytesBefore);
}

// Counts that are not powers of two still keep every key in range.
class HashBucketCountTest : public testing::TestWithParam<std::pair<uint32_t, uint32_t>> {};

// A request for 0 buckets is raised to 1, whose mask 0 sends all 64 keys into one chain. For 6
// buckets the mask is 5, and masking a key with it gives only 0, 1, 4 or 5, so some buckets stay
// unused but no index goes out of range.
TEST_P(HashBucketCountTest, MaskIsCountMinusOneAndEveryKeyIsReachable) {
    const auto [requested, expectedBuckets] = GetParam();
    Hash<int> map(requested);
    EXPECT_EQ(map.BucketCount(), expectedBuckets);
    EXPECT_EQ(map.Mask(), expectedBuckets - 1);

    std::array<int, 64> values{};
    // Keys run from -32 to 31 and are shifted by 32 to index the array, so key -32 uses slot 0 and
    // key 31 uses slot 63.
    for (int32_t key = -32; key < 32; ++key) map.Insert(key, &values[key + 32]);
    for (int32_t key = -32; key < 32; ++key) EXPECT_EQ(map.Find(key), &values[key + 32]) << "key " << key;
    EXPECT_EQ(WalkKeys(map).size(), 64u);
}

INSTANTIATE_TEST_SUITE_P(Counts, HashBucketCountTest,
                         testing::Values(std::make_pair(1u, 1u), std::make_pair(0u, 1u), std::make_pair(6u, 6u),
                                         std::make_pair(4096u, 4096u)));

}  // namespace
