#pragma once

#include <vector>

// The maps, lists and arrays being written, outermost first. A container met
// again inside itself is written empty instead of without end, so both JSON
// writers ask here before going into one.
class JsonOpenContainers {
public:
    bool Enter(const void* container) {
        for (const void* open : m_path) {
            if (open == container) return false;
        }
        m_path.push_back(container);
        return true;
    }
    void Leave() { m_path.pop_back(); }

private:
    std::vector<const void*> m_path;
};
