/*
 * Holds the callbacks the code area calls, starting with inert fallbacks. An install writes each
 * supplied entry to two tables. Callers read the one that is always callable; the other keeps null
 * where nothing was supplied.
 */
#include "code/CodeHooks.h"

#include "core/HookCensus.h"

namespace {

CodeErrorPlace NoErrorPlace() { return {}; }
const char* NoEventDescription(int32_t, int32_t) { return ""; }
const char* NoName(int32_t) { return "<undefined>"; }
bool NoGameToReturnTo() { return false; }
void NothingToEnd() {}
const CVariableList* NoGlobalVariables() { return nullptr; }
// Leaves the outputs unwritten, so test the result before reading them.
bool NoDebugUnit(int32_t, const char**, uint8_t**, int32_t*) { return false; }

// Constant initialization precedes dynamic initializers, so an install made before main is not
// overwritten.
constinit CodeHooks g_hooks{
    &NoErrorPlace, &NoEventDescription, &NoName, &NoName, &NoGameToReturnTo, &NothingToEnd, &NothingToEnd,
    &NoGlobalVariables, &NoDebugUnit,
};

// What was installed, without the fallbacks (the census reads it).
constinit CodeHooks g_installed{};
HOOK_CENSUS_TABLE(g_installed, "code.CodeHooks", errorPlace, eventDescription, objectName, timeLineName,
                  hasGameToReturnTo, endGameAtFrameEnd, abortGame, globalVariables, debugUnit);

template <typename Fn>
void Take(Fn CodeHooks::*entry, const CodeHooks& from) {
    // Null changes neither table: a later install with only abortGame set keeps an earlier
    // errorPlace.
    if (from.*entry != nullptr) g_hooks.*entry = g_installed.*entry = from.*entry;
}

}  // namespace

// A member without a line here would keep its fallback whatever is passed.
void Code_InstallHooks(const CodeHooks& hooks) {
    Take(&CodeHooks::errorPlace, hooks);
    Take(&CodeHooks::eventDescription, hooks);
    Take(&CodeHooks::objectName, hooks);
    Take(&CodeHooks::timeLineName, hooks);
    Take(&CodeHooks::hasGameToReturnTo, hooks);
    Take(&CodeHooks::endGameAtFrameEnd, hooks);
    Take(&CodeHooks::abortGame, hooks);
    Take(&CodeHooks::globalVariables, hooks);
    Take(&CodeHooks::debugUnit, hooks);
}

const CodeHooks& Code_Hooks() { return g_hooks; }
