/*
 * Takes a code unit's text through tokenizing, resolving, parsing and constant folding, then, when
 * asked, bytecode generation and a check, stopping at the first phase that fails.
 */
#include "code/ScriptCompiler.h"

#include "code/BytecodeChecker.h"
#include "code/Code.h"
#include "code/CompilerPhases.h"
#include "code/VMInterpreter.h"

namespace {

// The token lists of one compilation, freed on every path.
struct CompilationLists {
    ~CompilationLists() {
        Code_FreeTokens(&tokens);
        Code_FreeResolvedTokens(&resolved);
    }
    CodeTokenList tokens;
    ResolvedTokenList resolved;
};

}  // namespace

bool ScriptCompiler_Compile(CCode* code, bool generateBytecode) {
    CompilationLists lists;
    if (!Code_Tokenize(code, &lists.tokens)) return false;
    if (!Code_ResolveTokens(code, lists.tokens, &lists.resolved)) return false;
    const bool expression = code->kind != kCodeProgram;
    const bool parsed = expression ? Code_ParseExpression(code, lists.resolved, &code->root)
                                   : Code_ParseProgram(code, lists.resolved, &code->root);
    if (!parsed) return false;
    // Folding must precede the constant test below, since it may reduce an expression's root to a
    // constant that needs no bytecode.
    if (!Code_FoldConstants(code, &code->root)) return false;
    if (!generateBytecode) return true;
    // A constant expression needs no code: the unit yields its value.
    if (expression && code->root.kind == kCodeNodeConstant) return true;
    const GeneratedCode generated = CodeGen_Generate(code, code->root, expression);
    // The unit owns both objects, so a recompile frees the old pair before overwriting the
    // pointers.
    delete code->bytecode;
    delete code->lineTable;
    code->bytecode = generated.bytecode;
    code->lineTable = generated.lineTable;
    // The check is handed only the unit, so the new bytecode must already be attached.
    return Bytecode_CheckUnit(code, BytecodeRefusal::kCompileError);
}

void ScriptCompiler_Install() { Code_SetCompiler(&ScriptCompiler_Compile); }

void Code_StartInterpreters() {
    ScriptCompiler_Install();
    VM_Init();
}
