#include "code/CodeRun.h"

#include "code/Code.h"
#include "code/CompiledGame.h"
#include "code/GameCode.h"
#include "code/Profiler.h"
#include "code/RuntimeError.h"
#include "code/internal/TreeInterpreter.h"
#include "code/VMInterpreter.h"
#include "core/TaggedValue.h"

namespace {

bool RunConstant(const CCode* code, CTaggedValue* result) {
    TaggedValue_Copy(result, &code->constant);
    return true;
}

// Errors inside the bytecode interpreter are reported by the interpreter.
bool RunBytecode(CLiveInstance* self, CLiveInstance* other, CCode* code, CTaggedValue* result) {
    VM_ExecuteCode(code->name, self, other, code->bytecode, result, code->lineTable, code->bytecodeSource);
    return true;
}

bool RunDefault(CLiveInstance* self, CLiveInstance* other, CCode* code, CTaggedValue* result) {
    switch (code->kind) {
        case kCodeProgram:
        case kCodeExpression:
            if (code->compiledEntry != nullptr && code->compiledEntry->function.event != nullptr) {
                code->compiledEntry->function.event(self, other);
                return true;
            }
            if (code->HasBytecode()) return RunBytecode(self, other, code, result);
            return true;
        case kCodeConstant:
            return RunConstant(code, result);
        default:
            return true;  // below 1: nothing to run
    }
}

bool RunLegacy(CLiveInstance* self, CLiveInstance* other, CCode* code, CTaggedValue* result) {
    if (code->compiled != 1) {
        Code_Error_FormatCompile(code, 0, "Internal Error: Executing non-compiled code->");
        return false;
    }
    if (code->kind == kCodeConstant) return RunConstant(code, result);
    if (self == nullptr || other == nullptr) {
        Code_Error_FormatCompile(code, 0, "Internal Error: Executing code for nil instance.");
        return false;
    }
    TaggedValue_Release(result);
    return Code_ExecTree(self, other, code, result);
}

}  // namespace

void Code_RecordRunError(const char* text) {
    Code_Error_SetErrorText(text != nullptr ? text : "");
    Code_ErrorFlag = true;
}

namespace {

// A run under the profiler or through the tree (out of line: event code runs
// once per instance and step, and the section's closing on every way out
// would cost each run a frame of its own).
[[gnu::noinline]] bool RunWatchedOrLegacy(CLiveInstance* self, CLiveInstance* other, CCode* code,
                                          CTaggedValue* result) {
    const ProfiledSection section(kProfileCode, code->index);
    if (GameCode_LegacyExecution()) return RunLegacy(self, other, code, result);
    return RunDefault(self, other, code, result);
}

}  // namespace

bool Code_Run(CLiveInstance* self, CLiveInstance* other, CCode* code, CTaggedValue* result) {
    Code_ErrorFlag = false;
    if (code == nullptr) return true;
    // (A section opened while the profiler is off does nothing, then or at its close.)
    if (g_ProfilingNow || GameCode_LegacyExecution()) [[unlikely]]
        return RunWatchedOrLegacy(self, other, code, result);
    return RunDefault(self, other, code, result);
}

bool Code_RunReportingErrors(CLiveInstance* self, CLiveInstance* other, CCode* code, CTaggedValue* result) {
    bool ok = Code_Run(self, other, code, result);
    if (!ok) {
        Code_Error_Report(Code_ErrorText, false);
        Code_ErrorFlag = false;
    }
    return ok;
}

bool Code_RunWithErrorText(CLiveInstance* self, CLiveInstance* other, CCode* code, CTaggedValue* result) {
    bool ok = Code_Run(self, other, code, result);
    if (!ok) TaggedValue_SetString(result, "ERROR");
    return ok;
}
