// What the interpreters need of the world above them: variables by instance
// and target, the global list with its declared-global flags, and the
// with-statement over instances. The world installs the routines from its
// wiring file; until then reads and writes fail and with-statements visit
// nothing.
#pragma once

#include <cstdint>

class CVariableList;
struct CLiveInstance;
struct CTaggedValue;

// The state of one with-statement, kept by its runner. `instances` holds the
// instances still to visit after the current one, with a null end mark in
// slot 0; `next` is one past the next slot to visit.
struct WithCursor {
    CLiveInstance* saved_self;
    CLiveInstance* saved_other;
    CLiveInstance** instances;
    CLiveInstance** next;
};

struct InterpreterWorld {
    bool (*getOnInstance)(CLiveInstance* instance, int32_t id, int32_t flatIndex, CTaggedValue* out);
    bool (*setOnInstance)(CLiveInstance* instance, int32_t id, int32_t flatIndex, const CTaggedValue* value);
    bool (*getOnTarget)(int32_t target, int32_t id, int32_t flatIndex, CTaggedValue* out);
    bool (*setOnTarget)(int32_t target, int32_t id, int32_t flatIndex, const CTaggedValue* value);
    bool (*getGlobal)(int32_t id, int32_t flatIndex, CTaggedValue* out);
    void (*setGlobal)(int32_t id, int32_t flatIndex, const CTaggedValue* value);
    bool (*isDeclaredGlobal)(int32_t id);
    void (*declareGlobal)(int32_t id);
    // Built-in variables of the runner as a whole (not of one instance).
    bool (*isGlobalBuiltin)(int32_t id);
    // The instance's own variable list (null when it keeps compiled slots).
    const CVariableList* (*instanceVariables)(CLiveInstance* instance);
    int (*withBegin)(WithCursor* cursor, CLiveInstance** self, CLiveInstance** other, int target);
    bool (*withNext)(WithCursor* cursor, CLiveInstance** self);
    void (*withEnd)(WithCursor* cursor, CLiveInstance** self, CLiveInstance** other);
    // The usable instances of `all` (-3) or of an object index, in collection
    // order, into a new memory-manager block at *out (null when none); answers
    // their number. For an object, `pending` adds the instances changing into
    // it and those waiting for activation, each instance once.
    int32_t (*withCollect)(int32_t target, bool pending, CLiveInstance*** out);
    // A walk over the room's chain (`all`, -3) or an object's own-and-descendants
    // list as it stands: the first link (null when there is none), then the
    // usable instance at *link or after it, with *link moved past it at once
    // (null at the end). The links stay valid while code runs: instances are
    // only marked when destroyed, and new ones are linked in.
    void* (*withWalkStart)(int32_t target);
    CLiveInstance* (*withWalkTake)(int32_t target, void** link);
    // Empties the window's message queue (long loops call it now and then).
    void (*pumpMessages)();
};

// Counts the changes of which names are declared global (1 at the start): the
// world calls Interp_GlobalDeclarationsChanged whenever a declaration is made
// or the declarations are replaced or emptied, and what the interpreter found
// of a name holds while the count stays the same.
extern uint32_t g_InterpGlobalDeclarations;
inline void Interp_GlobalDeclarationsChanged() { ++g_InterpGlobalDeclarations; }

// Installs the routines (a copy is kept); members left null keep their fallback.
void Interp_InstallWorld(const InterpreterWorld& world);
// The installed routines; every member is callable.
// Inline: the interpreter's fast paths ask it on every access of an
// instance's own variable.
extern InterpreterWorld g_InterpWorld;
inline const InterpreterWorld& Interp_World() { return g_InterpWorld; }
