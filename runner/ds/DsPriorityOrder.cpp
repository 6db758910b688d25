#include "ds/DsPriorityOrder.h"

#include "core/TaggedValue.h"
#include "ds/DsValues.h"

#include <cmath>
#include <iterator>

bool DsPriorityOrder::KeyOf(const CTaggedValue& priority, float* key) {
    if (priority.kind != KIND_REAL) return false;
    const float single = DsValue_SingleOf(priority.real);
    if (!std::isfinite(single)) return false;
    *key = single == 0.0f ? 0.0f : single;
    return true;
}

// The comparison's difference: taken in single precision, then its size.
float DsPriorityOrder::Gap(float lower, float upper) { return std::fabs(lower - upper); }

void DsPriorityOrder::RemoveGap(float lower, float upper) { m_gaps.erase(m_gaps.find(Gap(lower, upper))); }

void DsPriorityOrder::Clear() {
    m_places.clear();
    m_gaps.clear();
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
    if (!fresh) return;
    const bool hasLower = at != m_places.begin();
    const auto upper = std::next(at);
    const bool hasUpper = upper != m_places.end();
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
    if (!at->second.empty()) return;
    const bool hasLower = at != m_places.begin();
    const auto upper = std::next(at);
    const bool hasUpper = upper != m_places.end();
    if (hasLower) RemoveGap(std::prev(at)->first, key);
    if (hasUpper) RemoveGap(key, upper->first);
    if (hasLower && hasUpper) AddGap(std::prev(at)->first, upper->first);
    m_places.erase(at);
}

void DsPriorityOrder::Moved(int32_t from, int32_t to, const CTaggedValue& priority) {
    float key;
    if (!KeyOf(priority, &key)) return;
    const auto at = m_places.find(key);
    if (at == m_places.end()) return;
    at->second.erase(from);
    at->second.insert(to);
}

int32_t DsPriorityOrder::Choose(int32_t winningOrder, double precision) const {
    if (m_unordered != 0 || m_places.empty()) return kAskTheScan;
    // Two distinct priorities within the precision compare equal: no order.
    if (!m_gaps.empty() && precision > *m_gaps.begin()) return kAskTheScan;
    if (winningOrder < 0) return *m_places.begin()->second.begin();
    const std::set<int32_t>& largest = m_places.rbegin()->second;
    // Equal priorities compare equal under a positive precision (the first
    // stays), larger under none (each later one takes over).
    return precision > 0.0 ? *largest.begin() : *largest.rbegin();
}
