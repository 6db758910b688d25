// The collision walks' copy of a chain's boxes. A walk over every instance
// (collision_*, position_*, place_*, instance_place and instance_position over
// all) rejects most instances by their box alone; reading each one's record for
// it made the walk's cost per instance grow with the room, as the records stop
// fitting the caches. The copy holds each member's box in chain order, packed,
// so the walk reads the record only of an instance whose box it cannot reject.
//
// A copy entry is known only while it equals the record's box and that box is
// up to date. Every change of a box (a dirty mark, a computation, a copy, a
// load) notes the instance; the next walk forgets the noted entries, and the
// record is read again for them. A change of the chain (instances made,
// removed or re-sorted) makes the copy again from the records. What a walk
// finds, and in which order it tries the candidates, are those of the plain
// walk over the links.
#pragma once

#include "code/Profiler.h"
#include "world/LiveInstance.h"

// Made or brought up to date for the walk about to start; false when the
// walk should go link by link (the profiler is timing the tests one by one).
bool CollisionBoxes_Prepare(InstanceChain& chain);
// After the plain tests read the record of the entry's instance: the entry
// takes its box when that is up to date.
void CollisionBoxes_Refresh(ChainBox& entry);
// An instance about to be deleted: its notes can no longer be kept.
void CollisionBoxes_Forget(CLiveInstance* instance);

// The first instance of the chain, in chain order, for which `visit` is true,
// skipping those whose known box `rejects`. `visit` must not change the chain;
// if it does, the walk goes on along the links.
template <class Rejects, class Visit>
CLiveInstance* CollisionBoxes_FirstInChain(InstanceChain& chain, Rejects rejects, Visit visit) {
    if (!CollisionBoxes_Prepare(chain)) {
        for (CLiveInstance* instance = chain.first; instance != nullptr; instance = instance->chain_next) {
            if (visit(instance)) return instance;
        }
        return nullptr;
    }
    const uint64_t version = chain.version;
    for (size_t slot = 0; slot < chain.boxes.size(); ++slot) {
        ChainBox& entry = chain.boxes[slot];
        if (entry.known != 0 && rejects(entry)) continue;
        CLiveInstance* instance = entry.instance;
        if (visit(instance)) return instance;
        if (chain.version != version) {
            for (CLiveInstance* rest = instance->chain_next; rest != nullptr; rest = rest->chain_next) {
                if (visit(rest)) return rest;
            }
            return nullptr;
        }
        CollisionBoxes_Refresh(entry);
    }
    return nullptr;
}
