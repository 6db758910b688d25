/*
 * Prepares the runner for a headless script: it chooses the folder for the script's files and
 * calls the set-up steps in order, starting the interpreters last.
 */
#include "ScriptStart.h"

#include <cstdlib>
#include <string>
#include <unistd.h>

#include "HeadlessFamilies.h"
#include "ScriptWiring.h"
#include "code/Constants.h"
#include "code/GameCode.h"
#include "code/ScriptCompiler.h"
#include "core/SaveArea.h"
#include "world/BuiltinVariables.h"
#include "world/VariableAccess.h"

namespace script_command {

namespace {

// Files and INI live under $XDG_DATA_HOME/trv2-script/, or the working folder.
void UseSaveArea() {
    const char* data = std::getenv("XDG_DATA_HOME");
    // A variable that is set but empty counts as not set.
    if (data != nullptr && *data != '\0') {
        SaveArea_UseFolder(std::string(data) + "/trv2-script/");
        return;
    }
    // With a null buffer getcwd allocates the path, which is freed below. On failure it gives
    // null, "./" is used, and freeing null does nothing.
    char* here = getcwd(nullptr, 0);
    SaveArea_UseFolder(here != nullptr ? std::string(here) + "/" : std::string("./"));
    std::free(here);
}

}  // namespace

void ScriptStart_Runner(bool tree) {
    ScriptWiring_Install();
    UseSaveArea();
    Code_Constant_RegisterAll();
    Variable_BuiltIn_RegisterAll();
    Variable_InitGlobals();
    HeadlessFamilies_Register();
    GameCode_SetLegacyExecution(tree);
    Code_StartInterpreters();
}

}  // namespace script_command
