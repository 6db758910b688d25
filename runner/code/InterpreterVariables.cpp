/*
 * Carries out the interpreter's variable reads and writes: a target picks self, other, the
 * globals, the run's locals or a set of instances, and the outcome comes back as a VarAccess.
 * Access to instances and user globals goes through the routine table g_InterpWorld, which starts
 * out with fallbacks that fail or do nothing and is overwritten entry by entry by
 * Interp_InstallWorld. Some routines report failure only through the shared flags
 * ArrayIndexError.failed and Variable_InstanceNotFound, so these are cleared before an access and
 * read right after it.
 */
#include "code/internal/InterpreterVariables.h"

#include "code/BuiltinVariableTable.h"
#include "code/CodeHooks.h"
#include "code/internal/CodeTokens.h"
#include "code/InterpreterWorld.h"
#include "code/VMInterpreter.h"
#include "code/internal/VMLocalsPool.h"
#include "code/VariableList.h"
#include "code/VariableNames.h"
#include "core/TaggedValue.h"
#include "core/HookCensus.h"

namespace {

bool NoRead(CLiveInstance*, int32_t, int32_t, CTaggedValue*) { return false; }
bool NoWrite(CLiveInstance*, int32_t, int32_t, const CTaggedValue*) { return false; }
bool NoTargetRead(int32_t, int32_t, int32_t, CTaggedValue*) { return false; }
bool NoTargetWrite(int32_t, int32_t, int32_t, const CTaggedValue*) { return false; }
bool NoGlobalRead(int32_t, int32_t, CTaggedValue*) { return false; }
void NoGlobalWrite(int32_t, int32_t, const CTaggedValue*) {}
bool NoFlag(int32_t) { return false; }
void NoDeclaration(int32_t) {}
// Saves self and other although nothing will be visited, because NoWithEnd restores both from the
// cursor and would otherwise write back garbage.
int NoWithBegin(WithCursor* cursor, CLiveInstance** self, CLiveInstance** other, int) {
    *cursor = WithCursor{*self, *other, nullptr, nullptr};
    return 0;
}
const CVariableList* NoVariables(CLiveInstance*) { return nullptr; }
void NoPump() {}
bool NoWithNext(WithCursor*, CLiveInstance**) { return false; }
void* NoWithWalkStart(int32_t) { return nullptr; }
CLiveInstance* NoWithWalkTake(int32_t, void**) { return nullptr; }
int32_t NoWithCollect(int32_t, bool, CLiveInstance*** out) {
    *out = nullptr;
    return 0;
}
void NoWithEnd(WithCursor* cursor, CLiveInstance** self, CLiveInstance** other) {
    *self = cursor->saved_self;
    *other = cursor->saved_other;
}

}  // namespace

// The entries are positional and must follow the member order of InterpreterWorld. Several members
// share a signature, such as isDeclaredGlobal and isGlobalBuiltin, so a swapped pair would still
// compile.
InterpreterWorld g_InterpWorld{&NoRead,       &NoWrite,      &NoTargetRead,  &NoTargetWrite,
                               &NoGlobalRead, &NoGlobalWrite, &NoFlag,       &NoDeclaration,
                               &NoFlag,       &NoVariables,  &NoWithBegin,   &NoWithNext,
                               &NoWithEnd,     &NoWithCollect, &NoWithWalkStart, &NoWithWalkTake,
                               &NoPump};

namespace {

// What was installed, without the fallbacks (the census reads it).
InterpreterWorld g_installed{};
HOOK_CENSUS_TABLE(g_installed, "code.InterpreterWorld", getOnInstance, setOnInstance, getOnTarget, setOnTarget,
                  getGlobal, setGlobal, isDeclaredGlobal, declareGlobal, isGlobalBuiltin, instanceVariables,
                  withBegin, withNext, withEnd, withCollect, withWalkStart, withWalkTake, pumpMessages);

// Copies one routine into both the live table and the census copy. A null entry is skipped, which
// keeps what is there already, be it the fallback or a routine from an earlier install.
template <class Fn>
void Take(Fn InterpreterWorld::*entry, const InterpreterWorld& from) {
    if (from.*entry != nullptr) g_InterpWorld.*entry = g_installed.*entry = from.*entry;
}

// Ids below the user range are rows of the built-in variable table.
bool IsBuiltin(int32_t id) { return id < kFirstUserVariableId; }
bool IsGlobalBuiltin(int32_t id) { return IsBuiltin(id) && g_InterpWorld.isGlobalBuiltin(id); }

// Global built-ins ignore the instance; they are read through the row.
bool GetBuiltin(CLiveInstance* instance, int32_t id, int32_t flatIndex, CTaggedValue* out) {
    const CBuiltinVariable* row = Variable_BuiltInRow(id);
    if (row == nullptr || row->getter == nullptr) return false;
    return row->getter(instance, flatIndex, out);
}

// A row without a setter answers false, so writing such a variable ends as kFailed.
bool SetBuiltin(CLiveInstance* instance, int32_t id, int32_t flatIndex, const CTaggedValue* value) {
    const CBuiltinVariable* row = Variable_BuiltInRow(id);
    if (row == nullptr || row->setter == nullptr) return false;
    return row->setter(instance, flatIndex, value);
}

VarAccess Outcome(bool ok) { return ok ? VarAccess::kDone : VarAccess::kFailed; }

// Unqualified names: global built-ins and declared globals are global.
bool ReadsGlobally(int32_t id) {
    return IsGlobalBuiltin(id) || (id >= kFirstUserVariableId && g_InterpWorld.isDeclaredGlobal(id));
}

// A missing instance is told apart from a failed read, and the installed routine is never handed a
// null instance from here.
VarAccess GetOn(CLiveInstance* instance, int32_t id, int32_t flatIndex, CTaggedValue* out) {
    if (instance == nullptr) return VarAccess::kNoInstance;
    return Outcome(g_InterpWorld.getOnInstance(instance, id, flatIndex, out));
}

// With the global target, every id below the user range goes to its table row with scope.self as
// the instance; isGlobalBuiltin is not asked again.
VarAccess GetGlobal(const VariableScope& scope, int32_t id, int32_t flatIndex, CTaggedValue* out) {
    if (IsBuiltin(id)) return Outcome(GetBuiltin(scope.self, id, flatIndex, out));
    return Outcome(g_InterpWorld.getGlobal(id, flatIndex, out));
}

VarAccess SetOn(CLiveInstance* instance, int32_t id, int32_t flatIndex, const CTaggedValue* value) {
    if (instance == nullptr) return VarAccess::kNoInstance;
    return Outcome(g_InterpWorld.setOnInstance(instance, id, flatIndex, value));
}

VarAccess SetGlobal(const VariableScope& scope, int32_t id, int32_t flatIndex, const CTaggedValue* value) {
    if (IsBuiltin(id)) return Outcome(SetBuiltin(scope.self, id, flatIndex, value));
    // setGlobal returns nothing, so the index error flag is the only sign of failure. It is
    // cleared first so that an older error is not taken for this one.
    ArrayIndexError.failed = 0;
    g_InterpWorld.setGlobal(id, flatIndex, value);
    return Outcome(ArrayIndexError.failed == 0);
}

VarAccess SetLocal(VariableScope& scope, int32_t id, int32_t flatIndex, const CTaggedValue* value) {
    // The list is acquired at the first store, so a run that never writes a local goes without
    // one. This is why the scope is passed as mutable for writes but const for reads.
    if (scope.locals == nullptr) scope.locals = VM_AcquireLocals();
    ArrayIndexError.failed = 0;
    scope.locals->Set(id, flatIndex, value);
    return Outcome(ArrayIndexError.failed == 0);
}

}  // namespace

bool Interp_ReadsGlobally(int32_t id) { return ReadsGlobally(id); }

// Raised on each install, so anything remembered from the routine table can be recognised as
// outdated by comparing counts.
uint32_t g_InterpWorldGeneration = 0;
uint32_t g_InterpGlobalDeclarations = 1;

VarAccess Interp_GetVariable(const VariableScope& scope, int32_t target, int32_t id, int32_t flatIndex,
                             CTaggedValue* out) {
    ArrayIndexError.failed = 0;
    // Cleared here because the default case below reads it to tell a target without instances from
    // a read that failed for another reason.
    Variable_InstanceNotFound = 0;
    switch (target) {
        case kTargetSelf: return GetOn(scope.self, id, flatIndex, out);
        case kTargetOther: return GetOn(scope.other, id, flatIndex, out);
        case kTargetGlobal: return GetGlobal(scope, id, flatIndex, out);
        case kTargetUnqualified:
            return ReadsGlobally(id) ? GetGlobal(scope, id, flatIndex, out) : GetOn(scope.self, id, flatIndex, out);
        case kTargetLocal: {
            // Before its first store a run has no list: it reads as an empty one.
            static CVariableList* const s_empty = new CVariableList();
            // The empty list is created once and shared by all runs, so it must only ever be read;
            // a value stored in it would show up in every run without locals.
            return Outcome((scope.locals != nullptr ? scope.locals : s_empty)->Get(id, flatIndex, out));
        }
        case kTargetLocalOrSelf:
            // A local counts only once it has been stored. Until then the name is read from self,
            // and declared globals are not considered for this target.
            if (scope.locals != nullptr && scope.locals->Contains(id)) return Outcome(scope.locals->Get(id, flatIndex, out));
            return GetOn(scope.self, id, flatIndex, out);
        case kTargetNoone: return VarAccess::kNoInstance;
        default:
            // Targets of 0 and above, and kTargetAll, go on to the installed routine; any other
            // negative value not handled by a case above is refused.
            if (target < 0 && target != kTargetAll) return VarAccess::kBadTarget;
            if (g_InterpWorld.getOnTarget(target, id, flatIndex, out)) return VarAccess::kDone;
            return Variable_InstanceNotFound ? VarAccess::kNoInstance : VarAccess::kFailed;
    }
}

VarAccess Interp_SetVariable(VariableScope& scope, int32_t target, int32_t id, int32_t flatIndex,
                             const CTaggedValue* value) {
    ArrayIndexError.failed = 0;
    switch (target) {
        case kTargetSelf: return SetOn(scope.self, id, flatIndex, value);
        case kTargetOther: return SetOn(scope.other, id, flatIndex, value);
        case kTargetGlobal: return SetGlobal(scope, id, flatIndex, value);
        case kTargetUnqualified:
            return ReadsGlobally(id) ? SetGlobal(scope, id, flatIndex, value) : SetOn(scope.self, id, flatIndex, value);
        case kTargetLocal: return SetLocal(scope, id, flatIndex, value);
        case kTargetLocalOrSelf:
            // Writes follow the same rule as reads: an id not yet among the locals is stored on
            // self, and no new local is made. Only kTargetLocal creates one.
            if (scope.locals != nullptr && scope.locals->Contains(id)) return SetLocal(scope, id, flatIndex, value);
            return SetOn(scope.self, id, flatIndex, value);
        case kTargetNoone: return VarAccess::kNoInstance;
        default:
            if (target < 0 && target != kTargetAll) return VarAccess::kBadTarget;
            // Unlike a read, a failed write to a target always gives kFailed, even if no instance
            // was found.
            return Outcome(g_InterpWorld.setOnTarget(target, id, flatIndex, value));
    }
}

// Never returns null, so callers can put the result straight into a text.
const char* Interp_ObjectName(int32_t objectIndex) {
    const char* name = Code_Hooks().objectName(objectIndex);
    return name != nullptr ? name : "<undefined>";
}

// Each member needs its own line here: a member added to InterpreterWorld but not listed would
// keep its fallback whatever the world passes in. Installing again with only some members set
// replaces just those.
void Interp_InstallWorld(const InterpreterWorld& world) {
    ++g_InterpWorldGeneration;
    Take(&InterpreterWorld::getOnInstance, world);
    Take(&InterpreterWorld::setOnInstance, world);
    Take(&InterpreterWorld::getOnTarget, world);
    Take(&InterpreterWorld::setOnTarget, world);
    Take(&InterpreterWorld::getGlobal, world);
    Take(&InterpreterWorld::setGlobal, world);
    Take(&InterpreterWorld::isDeclaredGlobal, world);
    Take(&InterpreterWorld::declareGlobal, world);
    Take(&InterpreterWorld::isGlobalBuiltin, world);
    Take(&InterpreterWorld::instanceVariables, world);
    Take(&InterpreterWorld::withBegin, world);
    Take(&InterpreterWorld::withNext, world);
    Take(&InterpreterWorld::withEnd, world);
    Take(&InterpreterWorld::withCollect, world);
    Take(&InterpreterWorld::withWalkStart, world);
    Take(&InterpreterWorld::withWalkTake, world);
    Take(&InterpreterWorld::pumpMessages, world);
}

