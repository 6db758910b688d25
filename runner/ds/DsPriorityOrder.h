// The order index of a priority queue: the pairs' places by priority, beside
// the unsorted arrays, so that the smallest or largest priority is found
// without a scan over every pair.
//
// The queue's answer is what its scan gives: a pair replaces the candidate
// only when its priority compares smaller (or larger) with the ds precision.
// That comparison is an order only while the priorities are plain reals and
// no two distinct ones (in single precision) lie closer than the precision;
// then the scan's answer is the lowest place among the pairs of the extreme
// priority (with a precision of 0, ties compare larger, so the largest goes
// to the highest place). The index answers only in that case and otherwise
// says so, and the queue scans as before.
#pragma once

#include <cstdint>
#include <map>
#include <set>

struct CTaggedValue;

class DsPriorityOrder {
public:
    static constexpr int32_t kAskTheScan = -2;

    void Clear();
    // The pair at `place` now has this priority.
    void Added(int32_t place, const CTaggedValue& priority);
    // The pair at `place`, of this priority, is leaving it.
    void Removed(int32_t place, const CTaggedValue& priority);
    // The pair of this priority moved from one place to another.
    void Moved(int32_t from, int32_t to, const CTaggedValue& priority);
    // The place of the pair the scan would choose in the given direction
    // (-1 smallest, 1 largest) under the given precision, or kAskTheScan.
    int32_t Choose(int32_t winningOrder, double precision) const;

private:
    // Plain reals finite in single precision; 0 and -0 one key.
    static bool KeyOf(const CTaggedValue& priority, float* key);
    static float Gap(float lower, float upper);
    bool Close(float lower, float upper) const { return m_gapPrecision > Gap(lower, upper); }
    void AddGap(float lower, float upper) { m_closeGaps += Close(lower, upper) ? 1 : 0; }
    void RemoveGap(float lower, float upper) { m_closeGaps -= Close(lower, upper) ? 1 : 0; }
    // Counts the close gaps again when the precision is another than they were counted for.
    void CountGapsFor(double precision) const;

    std::map<float, std::set<int32_t>> m_places;
    // How many neighbouring distinct keys lie within m_gapPrecision of each
    // other, as the comparison takes their difference. The precision changes
    // seldom; a change is met by counting again.
    mutable double m_gapPrecision = 0.0;
    mutable int64_t m_closeGaps = 0;
    // Pairs whose priority the index cannot order.
    int32_t m_unordered = 0;
};
