/*
 * Runs the loop of a with statement, switching self and other for its instances and restoring both
 * at the end. The cursor form collects the instances up front into a block it holds until
 * With_Stop; the walk form takes them one at a time through a link. Other targets go to the
 * world's withBegin. Start sets the first instance, each step the next, and stop puts the saved
 * pair back.
 */
#include "code/internal/WithStatement.h"

#include <algorithm>

#include "code/internal/CodeTokens.h"
#include "core/MemoryManager.h"

namespace {

bool IteratesInstances(int32_t target) {
    return target == kTargetAll || (target >= 0 && target < kWithInstanceIdBase);
}

}  // namespace

int32_t With_Start(WithCursor* cursor, CLiveInstance** self, CLiveInstance** other, int32_t target) {
    if (!IteratesInstances(target)) return Interp_World().withBegin(cursor, self, other, target);
    *cursor = WithCursor{*self, *other, nullptr, nullptr};
    CLiveInstance** found = nullptr;
    const int32_t count = Interp_World().withCollect(target, true, &found);
    if (count <= 0 || found == nullptr) {
        MemoryManager_FreeBlock(found);
        return 0;
    }
    // The block becomes the cursor: slot 0 the end mark, the instances still to
    // come after the first in slots 1.., the next one last (stepping runs down).
    CLiveInstance* first = nullptr;
    // Found A, B, C: C comes first and the block becomes null, A, B, so steps give B, then A.
    // Found A, B: A comes first, then B.
    if (count != 2) {
        first = found[count - 1];
        std::copy_backward(found, found + count - 1, found + count);
    } else {
        first = found[0];
        std::reverse(found + 1, found + count);
    }
    found[0] = nullptr;
    cursor->instances = found;
    cursor->next = found + count;
    *self = first;
    *other = cursor->saved_self;
    return count;
}

bool With_Step(WithCursor* cursor, CLiveInstance** self) {
    if (cursor->instances == nullptr || cursor->next <= cursor->instances) return false;
    --cursor->next;
    CLiveInstance* instance = *cursor->next;
    // The end mark leaves next at slot 0, so further steps also answer false.
    if (instance == nullptr) return false;
    *self = instance;
    return true;
}

void With_Stop(WithCursor* cursor, CLiveInstance** self, CLiveInstance** other) {
    MemoryManager_FreeBlock(cursor->instances);
    cursor->instances = nullptr;
    cursor->next = nullptr;
    *self = cursor->saved_self;
    *other = cursor->saved_other;
}

int32_t With_WalkStart(WithWalk* walk, CLiveInstance** self, CLiveInstance** other, int32_t target) {
    walk->target = target;
    walk->walking = IteratesInstances(target);
    walk->link = nullptr;
    if (!walk->walking) return Interp_World().withBegin(&walk->cursor, self, other, target);
    walk->cursor = WithCursor{*self, *other, nullptr, nullptr};
    walk->link = Interp_World().withWalkStart(target);
    CLiveInstance* first = Interp_World().withWalkTake(target, &walk->link);
    if (first == nullptr) return 0;
    *self = first;
    *other = walk->cursor.saved_self;
    // 1 says only that a first instance exists; the walk does not count the rest.
    return 1;
}

bool With_WalkStep(WithWalk* walk, CLiveInstance** self) {
    // A target handed to withBegin gets no further instance from a step.
    if (!walk->walking) return false;
    CLiveInstance* next = Interp_World().withWalkTake(walk->target, &walk->link);
    if (next == nullptr) return false;
    *self = next;
    return true;
}

void With_WalkStop(WithWalk* walk, CLiveInstance** self, CLiveInstance** other) {
    if (!walk->walking) {
        Interp_World().withEnd(&walk->cursor, self, other);
        return;
    }
    walk->link = nullptr;
    *self = walk->cursor.saved_self;
    *other = walk->cursor.saved_other;
}
