#include "world/LiveInstance.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <utility>

namespace {

// Chains shorter than this, or of fewer depth runs, are walked one by one.
constexpr int32_t kOrderByRunsMinimum = 256;
constexpr size_t kRunsSideBySide = 8;

// Below this share of the chain, moved instances are taken out and put back one
// by one; above it one merge of the whole chain is cheaper.
constexpr int32_t kResortMergeShare = 8;

void LinkBefore(InstanceChain& chain, CLiveInstance* instance, CLiveInstance* successor) {
    instance->chain_next = successor;
    instance->chain_prev = successor->chain_prev;
    if (successor->chain_prev != nullptr) {
        successor->chain_prev->chain_next = instance;
    } else {
        chain.first = instance;
    }
    successor->chain_prev = instance;
}

void LinkAfter(InstanceChain& chain, CLiveInstance* instance, CLiveInstance* predecessor) {
    instance->chain_prev = predecessor;
    instance->chain_next = predecessor->chain_next;
    if (predecessor->chain_next != nullptr) {
        predecessor->chain_next->chain_prev = instance;
    } else {
        chain.last = instance;
    }
    predecessor->chain_next = instance;
}

void LinkAtEnd(InstanceChain& chain, CLiveInstance* instance) {
    instance->chain_next = nullptr;
    instance->chain_prev = chain.last;
    if (chain.last != nullptr) {
        chain.last->chain_next = instance;
    } else {
        chain.first = instance;
    }
    chain.last = instance;
}

// The instance leaves the run of its sort depth.
void LeaveRun(InstanceChain& chain, CLiveInstance* instance) {
    auto run = chain.runs.find(instance->sort_depth);
    if (run == chain.runs.end()) return;
    InstanceChain::DepthRun& span = run->second;
    if (span.first == instance && span.last == instance) {
        chain.runs.erase(run);
    } else if (span.first == instance) {
        span.first = instance->chain_next;
    } else if (span.last == instance) {
        span.last = instance->chain_prev;
    }
}

using DepthAndInstance = InstanceChain::Placed;

// Below this many moved instances a comparison sort is quicker than the
// passes of a radix sort.
constexpr size_t kRadixSortMinimum = 2048;
constexpr int kRadixBits = 11;
constexpr int kRadixPasses = 3;  // 33 bits cover the 32 of a key
constexpr uint32_t kRadixBuckets = 1u << kRadixBits;

// A key whose unsigned order is SortDepthLess's: negative depths below
// positive ones, 0 and -0 one key, every NaN the largest.
uint32_t SortKey(float depth) {
    if (depth != depth) return 0xFFFFFFFFu;
    if (depth == 0.0f) depth = 0.0f;
    uint32_t bits;
    std::memcpy(&bits, &depth, sizeof bits);
    return (bits & 0x80000000u) != 0 ? ~bits : bits | 0x80000000u;
}

uint32_t DigitOf(uint32_t key, int pass) { return (key >> (pass * kRadixBits)) & (kRadixBuckets - 1); }

// A stable sort by depth, in time linear in the count: three passes of 11 bits
// from the lowest digit up; a pass whose digit is the same for every entry is
// skipped (depths of one range share their high digits).
void SortByDepth(std::vector<DepthAndInstance>& entries) {
    const SortDepthLess less;
    if (entries.size() < kRadixSortMinimum) {
        std::stable_sort(entries.begin(), entries.end(),
                         [&less](const DepthAndInstance& a, const DepthAndInstance& b) { return less(a.depth, b.depth); });
        return;
    }
    std::vector<uint32_t> counts(kRadixPasses * kRadixBuckets, 0);
    for (const DepthAndInstance& entry : entries) {
        const uint32_t key = SortKey(entry.depth);
        for (int pass = 0; pass < kRadixPasses; ++pass) ++counts[pass * kRadixBuckets + DigitOf(key, pass)];
    }
    std::vector<DepthAndInstance> sorted(entries.size());
    for (int pass = 0; pass < kRadixPasses; ++pass) {
        uint32_t* count = &counts[pass * kRadixBuckets];
        if (count[DigitOf(SortKey(entries.front().depth), pass)] == entries.size()) continue;
        uint32_t start = 0;
        for (uint32_t digit = 0; digit < kRadixBuckets; ++digit) start += std::exchange(count[digit], start);
        for (const DepthAndInstance& entry : entries) sorted[count[DigitOf(SortKey(entry.depth), pass)]++] = entry;
        entries.swap(sorted);
    }
}

// A link change makes the read-ahead order stale, unless the instance goes
// at the end of a chain whose order is known: then it only grows.
void KeepOrAppendReadAhead(InstanceChain& chain, CLiveInstance* instance, bool atEnd = false) {
    const bool known = chain.readAheadVersion == chain.version;
    if (!atEnd) atEnd = chain.last == nullptr || !SortDepthLess{}(instance->depth, chain.last->sort_depth);
    ++chain.version;
    if (known && atEnd) {
        chain.readAhead.push_back(instance);
        chain.readAheadVersion = chain.version;
    }
}

}  // namespace

// After the last instance of equal depth, else before the first deeper one, so
// equal depths keep the order in which they came.
void InstanceChain::Insert(CLiveInstance* instance) {
    KeepOrAppendReadAhead(*this, instance);
    ++count;
    instance->sort_depth = instance->depth;
    instance->chain_kind = kChainOrdered;
    if (instance->marked != 0) mayHoldMarked = true;
    auto equal = runs.find(instance->sort_depth);
    if (equal != runs.end()) {
        LinkAfter(*this, instance, equal->second.last);
        equal->second.last = instance;
        return;
    }
    auto deeper = runs.upper_bound(instance->sort_depth);
    if (deeper != runs.end()) {
        LinkBefore(*this, instance, deeper->second.first);
    } else {
        LinkAtEnd(*this, instance);
    }
    runs.emplace_hint(deeper, instance->sort_depth, DepthRun{instance, instance});
}

void InstanceChain::Append(CLiveInstance* instance) {
    KeepOrAppendReadAhead(*this, instance, true);
    ++count;
    instance->sort_depth = instance->depth;
    instance->chain_kind = kChainAppended;
    LinkAtEnd(*this, instance);
}

// An instance that is in no chain (already removed) is left alone, so a second
// removal does not break the links or the count.
void InstanceChain::Remove(CLiveInstance* instance) {
    const bool linked = instance->chain_prev != nullptr ? instance->chain_prev->chain_next == instance
                                                        : first == instance;
    if (!linked) return;
    if (instance->chain_kind == kChainOrdered) LeaveRun(*this, instance);
    (instance->chain_prev != nullptr ? instance->chain_prev->chain_next : first) = instance->chain_next;
    (instance->chain_next != nullptr ? instance->chain_next->chain_prev : last) = instance->chain_prev;
    instance->chain_next = nullptr;
    instance->chain_prev = nullptr;
    instance->chain_kind = kChainNone;
    --count;
    Changed();
    // An empty chain keeps no order (nor its memory) and knows it.
    if (count == 0) {
        std::vector<CLiveInstance*>().swap(readAhead);
        readAheadVersion = version;
    }
}

void InstanceChain::Resort(const std::vector<CLiveInstance*>& moving) {
    if (moving.empty()) return;
    if (static_cast<int64_t>(moving.size()) * kResortMergeShare < count) {
        for (CLiveInstance* instance : moving) Remove(instance);
        for (CLiveInstance* instance : moving) Insert(instance);
        return;
    }
    // The staying instances are in order already; the moving ones are sorted
    // stably (their list order breaks ties) and merged in after equal depths.
    // Sorting and merging work on copies of the depths, so they read no records.
    std::vector<DepthAndInstance> moved;
    moved.reserve(moving.size());
    for (size_t index = 0; index < moving.size(); ++index) {
        if (index + kChainReadAhead < moving.size()) PrefetchOrderLine(moving[index + kChainReadAhead]);
        CLiveInstance* instance = moving[index];
        instance->chain_kind = kChainNone;
        instance->sort_depth = instance->depth;
        moved.push_back({instance->sort_depth, instance});
    }
    // When every instance moves, none stays: the chain need not be walked.
    std::vector<DepthAndInstance> staying;
    if (moving.size() != static_cast<size_t>(count)) {
        staying.reserve(static_cast<size_t>(count));
        ForEach([&staying](CLiveInstance* instance) {
            if (instance->chain_kind == kChainOrdered) staying.push_back({instance->sort_depth, instance});
        });
    }
    const SortDepthLess less;
    auto byDepth = [&less](const DepthAndInstance& a, const DepthAndInstance& b) { return less(a.depth, b.depth); };
    SortByDepth(moved);
    std::vector<DepthAndInstance> merged;
    merged.reserve(staying.size() + moved.size());
    std::merge(staying.begin(), staying.end(), moved.begin(), moved.end(), std::back_inserter(merged), byDepth);
    Relink(merged);
}

// The depths come with the order, so the records are only written.
void InstanceChain::Relink(const std::vector<Placed>& order) {
    first = nullptr;
    last = nullptr;
    runs.clear();
    std::vector<CLiveInstance*> walkOrder;
    walkOrder.reserve(order.size());
    for (size_t index = 0; index < order.size(); ++index) {
        if (index + kChainReadAhead < order.size()) PrefetchOrderLine(order[index + kChainReadAhead].instance);
        CLiveInstance* instance = order[index].instance;
        const float depth = order[index].depth;
        instance->chain_kind = kChainOrdered;
        LinkAtEnd(*this, instance);
        walkOrder.push_back(instance);
        auto run = runs.empty() ? runs.end() : std::prev(runs.end());
        if (run != runs.end() && !SortDepthLess{}(run->first, depth)) {
            run->second.last = instance;
        } else {
            runs.emplace_hint(runs.end(), depth, DepthRun{instance, instance});
        }
    }
    count = static_cast<int32_t>(order.size());
    Changed();
    readAhead.swap(walkOrder);
    readAheadVersion = version;
}

bool InstanceChain::RecordOrderByRuns() {
    if (count < kOrderByRunsMinimum || runs.size() < 2 || first == nullptr || first->chain_kind != kChainOrdered) {
        return false;
    }
    readAhead.clear();
    readAhead.reserve(static_cast<size_t>(count));
    std::vector<CLiveInstance*> gathered[kRunsSideBySide];
    CLiveInstance* at[kRunsSideBySide];
    const CLiveInstance* end[kRunsSideBySide];
    // Runs that did not cover the chain exactly would gather more than it holds.
    int32_t taken = 0;
    for (auto run = runs.begin(); run != runs.end() && taken <= count;) {
        size_t width = 0;
        for (; width < kRunsSideBySide && run != runs.end(); ++width, ++run) {
            at[width] = run->second.first;
            end[width] = run->second.last;
            gathered[width].clear();
        }
        for (size_t walking = width; walking > 0;) {
            walking = 0;
            for (size_t lane = 0; lane < width; ++lane) {
                CLiveInstance* instance = at[lane];
                if (instance == nullptr) continue;
                gathered[lane].push_back(instance);
                ++taken;
                at[lane] = instance == end[lane] || taken > count ? nullptr : instance->chain_next;
                if (at[lane] != nullptr) ++walking;
            }
        }
        for (size_t lane = 0; lane < width; ++lane) {
            readAhead.insert(readAhead.end(), gathered[lane].begin(), gathered[lane].end());
        }
    }
    // The runs always cover the chain; should they not, the walk goes link by link.
    if (taken != count || readAhead.size() != static_cast<size_t>(count)) {
        readAhead.clear();
        return false;
    }
    readAheadVersion = version;
    return true;
}
