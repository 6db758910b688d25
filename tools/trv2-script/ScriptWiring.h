// What trv2-script installs into the runner: its consoles and hooks.
#pragma once

namespace script_command {

// The runner's log lines silenced and its errors on standard error; a fatal
// run-time error ends the command; a network event runs the script.
void ScriptWiring_Install();

}  // namespace script_command
