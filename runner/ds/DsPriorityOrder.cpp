/*
 * Keeps pair places grouped by priority key in a sorted map, together with a running count of
 * neighbouring keys that lie closer than the comparison precision. Added, Removed and Moved must
 * mirror each change of the queue's arrays, with the priority the pair has at that moment. Choose
 * then reads the answer off either end of the map, or returns kAskTheScan when a priority has no
 * key or two keys are too close. The gap count belongs to one precision and is rebuilt when Choose
 * is asked with another.
 */
#include "ds/DsPriorityOrder.h"

#include "core/TaggedValue.h"
#include "ds/DsValues.h"

#include <bit>
#include <cmath>
#include <iterator>

// Narrows the priority to single precision, so two doubles that round to the same float share a
// key. A value that is not finite after narrowing is refused, which also keeps NaN out of the map,
// where it would break the ordering.
bool DsPriorityOrder::KeyOf(const CTaggedValue& priority, float* key) {
    if (priority.kind != KIND_REAL) return false;
    const float single = DsValue_SingleOf(priority.real);
    if (!std::isfinite(single)) return false;
    *key = single == 0.0f ? 0.0f : single;
    return true;
}

// The comparison's difference: taken in single precision, then its size.
float DsPriorityOrder::Gap(float lower, float upper) { return std::fabs(lower - upper); }

void DsPriorityOrder::CountGapsFor(double precision) const {
    // The bits are compared, not the values, so a NaN precision matches itself and does not force
    // a recount on every call.
    if (std::bit_cast<uint64_t>(precision) == std::bit_cast<uint64_t>(m_gapPrecision)) return;
    // Set before the loop, because Close measures against this member.
    m_gapPrecision = precision;
    m_closeGaps = 0;
    // Neighbours are enough: if no adjacent keys are close, keys further apart are not close
    // either.
    for (auto at = m_places.begin(); at != m_places.end() && std::next(at) != m_places.end(); ++at) {
        m_closeGaps += Close(at->first, std::next(at)->first) ? 1 : 0;
    }
}

void DsPriorityOrder::Clear() {
    m_places.clear();
    // With no keys left, zero is the right count under whichever precision was last used, so
    // m_gapPrecision can stay.
    m_closeGaps = 0;
    m_unordered = 0;
}

void DsPriorityOrder::Added(int32_t place, const CTaggedValue& priority) {
    float key;
    if (!KeyOf(priority, &key)) {
        ++m_unordered;
        return;
    }
    auto [at, fresh] = m_places.try_emplace(key);
    at->second.insert(place);
    // A key that was already there changes no neighbours, so the gap count stands.
    if (!fresh) return;
    const bool hasLower = at != m_places.begin();
    const auto upper = std::next(at);
    const bool hasUpper = upper != m_places.end();
    // A new key splits the gap it falls into. With keys 1 and 3 and a precision of 1.5, adding 2
    // drops the gap 1-3, which was not close, and adds 1-2 and 2-3, which are, so the count rises
    // by 2.
    if (hasLower && hasUpper) RemoveGap(std::prev(at)->first, upper->first);
    if (hasLower) AddGap(std::prev(at)->first, key);
    if (hasUpper) AddGap(key, upper->first);
}

void DsPriorityOrder::Removed(int32_t place, const CTaggedValue& priority) {
    float key;
    if (!KeyOf(priority, &key)) {
        --m_unordered;
        return;
    }
    const auto at = m_places.find(key);
    if (at == m_places.end()) return;
    at->second.erase(place);
    // Other pairs still hold this priority, so the key and its gaps remain.
    if (!at->second.empty()) return;
    const bool hasLower = at != m_places.begin();
    const auto upper = std::next(at);
    const bool hasUpper = upper != m_places.end();
    // The reverse of Added, done while the key is still in the map because its neighbours are
    // reached through the iterator.
    if (hasLower) RemoveGap(std::prev(at)->first, key);
    if (hasUpper) RemoveGap(key, upper->first);
    if (hasLower && hasUpper) AddGap(std::prev(at)->first, upper->first);
    m_places.erase(at);
}

void DsPriorityOrder::Moved(int32_t from, int32_t to, const CTaggedValue& priority) {
    float key;
    // A pair without a key is only counted, not placed, so moving it changes nothing here.
    if (!KeyOf(priority, &key)) return;
    const auto at = m_places.find(key);
    if (at == m_places.end()) return;
    at->second.erase(from);
    at->second.insert(to);
}

int32_t DsPriorityOrder::Choose(int32_t winningOrder, double precision) const {
    if (m_unordered != 0 || m_places.empty()) return kAskTheScan;
    // Two distinct priorities within the precision compare equal: no order.
    CountGapsFor(precision);
    if (m_closeGaps != 0) return kAskTheScan;
    // An equal priority never compares smaller, so the scan keeps the first pair it met, the
    // lowest place.
    if (winningOrder < 0) return *m_places.begin()->second.begin();
    const std::set<int32_t>& largest = m_places.rbegin()->second;
    // Equal priorities compare equal under a positive precision (the first
    // stays), larger under none (each later one takes over).
    return precision > 0.0 ? *largest.begin() : *largest.rbegin();
}
