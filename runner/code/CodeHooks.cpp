#include "code/CodeHooks.h"

namespace {

CodeErrorPlace NoErrorPlace() { return {}; }
const char* NoEventDescription(int32_t, int32_t) { return ""; }
const char* NoName(int32_t) { return "<undefined>"; }
bool NoGameToReturnTo() { return false; }
void NothingToEnd() {}
const CVariableList* NoGlobalVariables() { return nullptr; }

constinit CodeHooks g_hooks{
    &NoErrorPlace, &NoEventDescription, &NoName, &NoName, &NoGameToReturnTo, &NothingToEnd, &NothingToEnd,
    &NoGlobalVariables,
};

template <typename Fn>
void Take(Fn& slot, Fn installed) {
    if (installed != nullptr) slot = installed;
}

}  // namespace

void Code_InstallHooks(const CodeHooks& hooks) {
    Take(g_hooks.errorPlace, hooks.errorPlace);
    Take(g_hooks.eventDescription, hooks.eventDescription);
    Take(g_hooks.objectName, hooks.objectName);
    Take(g_hooks.timeLineName, hooks.timeLineName);
    Take(g_hooks.hasGameToReturnTo, hooks.hasGameToReturnTo);
    Take(g_hooks.endGameAtFrameEnd, hooks.endGameAtFrameEnd);
    Take(g_hooks.abortGame, hooks.abortGame);
    Take(g_hooks.globalVariables, hooks.globalVariables);
}

const CodeHooks& Code_Hooks() { return g_hooks; }
