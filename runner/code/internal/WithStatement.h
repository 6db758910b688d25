// The interpreters' with-statement: which instances its body runs for, in
// which order, and with which self and other. The bytecode visits the
// instances of `all` or of an object first to last when there are exactly
// two and last to first otherwise, and counts the instances changing into
// the object or waiting for activation as the object's; the tree interpreter
// visits the room's chain or the object's own list in list order.
#pragma once

#include <cstdint>

#include "code/InterpreterWorld.h"

enum class WithRules : uint8_t { Bytecode, Tree };

// Targets from here on are instance ids; below it (down to 0) object indices.
inline constexpr int32_t kWithInstanceIdBase = 100000;

// Starts the statement: the number of instances the body runs for (the first
// is already self, other is the self before the statement), 0 for none, -1 for
// a target that never names instances. With_Stop must follow in every case.
int32_t With_Start(WithCursor* cursor, CLiveInstance** self, CLiveInstance** other, int32_t target,
                   WithRules rules);
// Makes the next instance self; false when every instance has had its turn.
// The tree passes over instances the body destroyed or deactivated meanwhile.
bool With_Step(WithCursor* cursor, CLiveInstance** self, WithRules rules);
// Frees the cursor's instances and restores the self and other of before.
void With_Stop(WithCursor* cursor, CLiveInstance** self, CLiveInstance** other);
