// Feeds arbitrary text to the script compiler as a program and as an
// expression, with bytecode generation and its listing. Nothing is run (text
// may loop forever); the compiler must neither crash, hang nor leak, and the
// bytecode checker must accept all the code it makes.
#include "code/BuiltinVariableTable.h"
#include "code/BytecodeListing.h"
#include "code/Code.h"
#include "code/Constants.h"
#include "code/ErrorState.h"
#include "code/MathFunctions.h"
#include "code/ScriptCompiler.h"
#include "code/VMStrings.h"
#include "core/Console.h"
#include "world/BuiltinVariables.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Whether the compile error is the checker's refusal. The error's last line
// is its message; the lines before it echo the text, which may hold anything.
bool RefusedByTheChecker() {
    if (Code_ErrorText == nullptr) return false;
    const char* newline = std::strrchr(Code_ErrorText, '\n');
    const char* message = newline != nullptr ? newline + 1 : Code_ErrorText;
    return std::strstr(message, "is damaged and will not run") != nullptr;
}

class SilentConsole : public tagIConsole {
public:
    void Output(const char*, ...) override {}
};

bool StartOnce() {
    Code_Constant_RegisterAll();
    Variable_BuiltIn_RegisterAll();
    InitMathFunctions();
    ScriptCompiler_Install();
    return true;
}

void CompileAs(const std::string& text, uint8_t expression) {
    CCode code(text.c_str(), expression);
    if (code.Compile("Fuzz")) {
        SilentConsole console;
        VM_DumpCodeBlock(code.bytecode, &console);
    } else if (RefusedByTheChecker()) {
        std::abort();  // the compiler made code the bytecode checker refuses
    }
    Code_Error_SetErrorText(nullptr);
    Code_ErrorFlag = false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool started = StartOnce();
    (void)started;
    const std::string text(reinterpret_cast<const char*>(data), size);
    CompileAs(text, 0);
    CompileAs(text, 1);
    // Interned strings would pile up across inputs.
    VMStrings_Reset();
    return 0;
}
