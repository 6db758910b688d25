// The interpreters' with-statement: which instances its body runs for, in
// which order, and with which self and other. The bytecode takes the
// instances of `all` or of an object when the statement starts and visits
// them first to last when there are exactly two and last to first otherwise,
// counting the instances changing into the object or waiting for activation
// as the object's; what the body creates is not visited. The tree interpreter
// walks the room's chain or the object's own list as it stands, in list
// order, taking each next instance before the body runs: an instance the body
// creates further on in the list has its turn, one it destroys or deactivates
// before its turn is passed over.
#pragma once

#include <cstdint>

#include "code/InterpreterWorld.h"

// Targets from here on are instance ids; below it (down to 0) object indices.
inline constexpr int32_t kWithInstanceIdBase = 100000;

// The bytecode's statement: the number of instances the body runs for (the
// first is already self, other is the self before the statement), 0 for none,
// -1 for a target that never names instances. With_Stop must follow in every
// case.
int32_t With_Start(WithCursor* cursor, CLiveInstance** self, CLiveInstance** other, int32_t target);
// Makes the next instance self; false when every instance has had its turn.
bool With_Step(WithCursor* cursor, CLiveInstance** self);
// Frees the cursor's instances and restores the self and other of before.
void With_Stop(WithCursor* cursor, CLiveInstance** self, CLiveInstance** other);

// The tree's statement. Over `all` or an object the walk keeps the link of
// the next instance; any other target runs through the cursor.
struct WithWalk {
    WithCursor cursor;
    int32_t target;
    bool walking;
    void* link;
};
// As With_Start: above 0 when the body runs (the first instance is already
// self), 0 for none, -1 for a target that never names instances. Over `all` or
// an object the answer is 1 whatever the number of instances.
int32_t With_WalkStart(WithWalk* walk, CLiveInstance** self, CLiveInstance** other, int32_t target);
bool With_WalkStep(WithWalk* walk, CLiveInstance** self);
void With_WalkStop(WithWalk* walk, CLiveInstance** self, CLiveInstance** other);
