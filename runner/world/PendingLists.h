// The instance changes that game code makes during a stage and the step applies
// after it: object changes, depth changes, (de)activations. Each list holds an
// instance at most once.
#pragma once

#include "core/PtrList.h"

#include <vector>

struct CLiveInstance;

extern List<CLiveInstance> ObjectChangeList;
extern List<CLiveInstance> DepthChangeList;
extern List<CLiveInstance> ActivationList;

// Drops the instances `keep` refuses, keeping the order of the others.
template <class Keep>
void PendingList_Compact(List<CLiveInstance>& list, Keep keep) {
    std::vector<CLiveInstance*> survivors;
    for (int32_t index = 0; index < list.Count(); ++index) {
        CLiveInstance* instance = list.Get(index);
        if (keep(instance)) survivors.push_back(instance);
    }
    if (static_cast<int32_t>(survivors.size()) == list.Count()) return;
    list.Reset();
    for (CLiveInstance* instance : survivors) PtrArray_AddUnique(&list, instance);
}
