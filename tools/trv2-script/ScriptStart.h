// The runner started for a headless script.
#pragma once

namespace script_command {

// The wiring, the save area, constants, built-in variables and globals, the
// headless families and the interpreters (the tree interpreter when tree is
// set).
void ScriptStart_Runner(bool tree);

}  // namespace script_command
