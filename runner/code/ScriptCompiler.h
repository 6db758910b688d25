// The script compiler: source text of a code unit into a parse tree (for the
// tree interpreter) and bytecode (for the bytecode interpreter).
#pragma once

class CCode;

// Compiles the unit's text by its kind; the compiler hand-off of code units.
bool ScriptCompiler_Compile(CCode* code, bool generateBytecode);
// Makes code units compile through this compiler.
void ScriptCompiler_Install();
// Installs the compiler and resets the bytecode interpreter (start-up).
void Code_StartInterpreters();
