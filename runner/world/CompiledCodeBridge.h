// The entry points through which compiled game code calls the runner: built-in
// functions by table row, scripts by index, and the with-statement.
#pragma once

#include <cstdint>

#include "code/InterpreterWorld.h"

struct CTaggedValue;
struct CLiveInstance;

// Calls a built-in function on copies of the arguments (the caller's cells are
// never handed over). The result is released to undefined before the call.
CTaggedValue* Builtin_CallByIndex(CLiveInstance* self, CLiveInstance* other, CTaggedValue* result, int argc,
                                  int index, CTaggedValue** argv);
// Calls a script's compiled unit with the arguments and result as given.
CTaggedValue* Script_CallByIndex(CLiveInstance* self, CLiveInstance* other, CTaggedValue* result, int argc,
                                 int index, CTaggedValue** argv);

// Targets of a with-statement besides object indices (0..99999) and instance
// ids (100000 and up).
inline constexpr int kWithTargetSelf = -1;
inline constexpr int kWithTargetOther = -2;
inline constexpr int kWithTargetAll = -3;
inline constexpr int kWithTargetNoone = -4;
inline constexpr int kWithTargetGlobal = -5;
inline constexpr int kWithTargetSelfAlias = -6;
inline constexpr int kWithTargetLocal = -7;
inline constexpr int kWithFirstInstanceId = 100000;

// Starts a with-statement: answers how many instances the body runs for (the
// first is already current), 0 for none, -1 for a target that never names
// instances. With_End must follow in every case.
int With_Begin(WithCursor* cursor, CLiveInstance** self, CLiveInstance** other, int target);
// Makes the next instance current; false when all have been visited.
bool With_Next(WithCursor* cursor, CLiveInstance** self);
// Frees the cursor's instances and restores the caller's self and other.
void With_End(WithCursor* cursor, CLiveInstance** self, CLiveInstance** other);

// The instances the interpreters' with-statements visit over `all` (-3) or an
// object index, in collection order, into a new memory-manager block (null
// when none): the room's active chain, or the object's own-and-descendants
// list followed, with `pending`, by the instances of the object-change and
// activation lists whose object is the target. No instance comes twice.
int32_t With_Collect(int32_t target, bool pending, CLiveInstance*** out);
// The tree interpreter's walk over `all` (-3) or an object index: the first
// link of the room's active chain or of the object's own-and-descendants list
// (null when there is none), and the next usable instance from *link on, with
// *link moved past it before the caller runs anything (null at the end).
void* With_WalkStart(int32_t target);
CLiveInstance* With_WalkTake(int32_t target, void** link);
