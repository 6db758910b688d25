// An object that records its destruction, for checking which objects a
// container deletes and in which order.
#pragma once

#include <vector>

struct TrackedObject {
    explicit TrackedObject(int objectId) : id(objectId) {}
    ~TrackedObject() { DestroyedIds().push_back(id); }

    // The record is allocated before any test runs, so recording a destruction
    // never moves the memory manager's block count inside a test.
    static std::vector<int>& DestroyedIds() {
        static std::vector<int> ids = [] {
            std::vector<int> reserved;
            reserved.reserve(4096);
            return reserved;
        }();
        return ids;
    }

    int id;
};

inline const bool kTrackedObjectRecordReady = (TrackedObject::DestroyedIds(), true);
