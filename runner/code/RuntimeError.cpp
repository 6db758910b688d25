#include "code/RuntimeError.h"

#include "code/internal/VMInstructions.h"

#include "code/Code.h"
#include "code/CodeHooks.h"
#include "code/EventNumbers.h"
#include "code/BytecodeListing.h"
#include "code/InterpreterWorld.h"
#include "code/VMInterpreter.h"
#include "code/VariableList.h"
#include "core/MemoryManager.h"
#include "core/Console.h"
#include "core/ErrStreamConsole.h"
#include "core/FormattedText.h"
#include "core/ProcessExit.h"
#include "core/HookCensus.h"

#include <algorithm>
#include <array>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

// A fatal error of game code ends the process with a failure status.
constexpr int kFatalExitStatus = -1;
constexpr size_t kMessageBufferSize = 1024;
constexpr size_t kHeaderMaxLength = 32767;
constexpr size_t kReportRuleLength = 92;
constexpr size_t kFormRuleLength = 43;
constexpr const char* kFormTabText = "       ";

const ErrorPresentation* g_presentation = nullptr;
HOOK_CENSUS_TABLE(g_presentation, "code.ErrorPresentation", presentation);
// Set while a shader report is built: its header names the shader.
bool g_reportingShader = false;

void PrepareDisplayForDialog() {
    if (g_presentation != nullptr && g_presentation->prepareDisplayForDialog != nullptr)
        g_presentation->prepareDisplayForDialog();
}

void ClearInput() {
    if (g_presentation != nullptr && g_presentation->clearInput != nullptr) g_presentation->clearInput();
}

__attribute__((format(printf, 1, 2))) std::string FormatText(const char* format, ...) {
    char scratch[kMessageBufferSize];
    va_list args;
    va_start(args, format);
    const FormattedText text(scratch, format, args);
    va_end(args);
    return std::string(text.Text(), text.Length());
}

// A line of one character repeated, without its line break.
template <char c, size_t length>
constexpr std::array<char, length + 1> kRule = [] {
    std::array<char, length + 1> rule{};
    for (size_t at = 0; at < length; ++at) rule[at] = c;
    return rule;
}();

constexpr const char* kHashRule = kRule<'#', kReportRuleLength>.data();
constexpr const char* kDashRule = kRule<'-', kReportRuleLength>.data();

// The action number of the report: event_action counts from 0, reports from 1.
int32_t ReportedActionNumber(const CodeErrorPlace& place) {
    return static_cast<int32_t>(static_cast<uint32_t>(place.action) + 1u);
}

// The first part of the report: where the error happened and the message, cut
// to the header's size.
std::string ReportHeader(bool fatal, const CodeErrorPlace& place, const char* message) {
    const char* start = fatal ? "FATAL " : "";
    const int32_t type = place.eventType;
    const int32_t actionNumber = ReportedActionNumber(place);
    std::string header;
    if (type == kShaderEventType) {
        const char* stage = Code_Error_ShaderFragmentStage()
                                ? "FATAL ERROR in Fragment Shader compilation\n\nShaderName: "
                                : "FATAL ERROR in Vertex Shader compilation\n\nShaderName: ";
        header = FormatText("%s%s\n\n\n%s\n", stage, Code_Error_ShaderName(), message);
    } else if (type == kTimeLineEventType) {
        header = FormatText("%sERROR in\naction number %d\nat time step%d\nof time line %s:\n\n\n%s", start,
                            actionNumber, place.eventNumber, Code_Hooks().timeLineName(place.owner), message);
    } else {
        header =
            FormatText("%sERROR in\naction number %d\nof %s\nfor object %s:\n\n\n%s", start, actionNumber,
                       Code_Hooks().eventDescription(type, place.eventNumber), Code_Hooks().objectName(place.owner),
                       message);
    }
    if (header.size() > kHeaderMaxLength) header.resize(kHeaderMaxLength);
    return header;
}

void DumpVariableList(const char* title, const CVariableList* list) {
    if (list == nullptr || list->Count() < 1) return;
    g_ErrorConsole->Output("%s\n", kDashRule);
    g_ErrorConsole->Output("%s", title);
    list->DumpToConsole(g_ErrorConsole);
}

// Interpreted code adds its local and self variables before the globals.
void DumpVariables() {
    if (const VM_Context* context = VM_CurrentContext()) {
        DumpVariableList("Local Variables : \n", VM_RunningLocals(context));
        if (context->self != nullptr)
            DumpVariableList("Self Variables : \n", Interp_World().instanceVariables(context->self));
    }
    DumpVariableList("Global Variables : \n", Code_Hooks().globalVariables());
}

constexpr char kObjectUnitPrefix[] = "fwl_Object";

// Where interpreted code stands: its unit and line (through the line table and
// the source's "#line " markers), and the text of the line.
struct CodePlace {
    std::string unit;
    int32_t line = -1;
    std::string lineText;
    bool hasTable = false;
};

CodePlace PlaceOf(const char* name, const VMBuffer* lineTable, const char* source, int32_t position) {
    CodePlace place;
    place.unit = name != nullptr ? name : "";
    if (lineTable == nullptr || lineTable->size <= 0) return place;
    place.hasTable = true;
    const LineEntry* entry = DebugInfo_FindLineEntry(lineTable, position);
    char* unit = nullptr;
    place.line = DebugInfo_LineFromMarkers(entry, source, &unit);
    if (unit != nullptr) {
        place.unit = unit;
        MemoryManager_FreeBlock(unit);
    }
    place.lineText = DebugInfo_GetSourceLine(entry, source);
    return place;
}

// An object's unit name ends with its action number.
void TakeActionNumber(const std::string& unit, int32_t* actionNumber) {
    if (unit.rfind(kObjectUnitPrefix, 0) != 0) return;
    size_t digits = unit.size();
    while (digits > 0 && unit[digits - 1] >= '0' && unit[digits - 1] <= '9') --digits;
    if (digits < unit.size()) *actionNumber = static_cast<int32_t>(std::strtol(unit.c_str() + digits, nullptr, 10));
}

// The call stack of interpreted code inside scripts.
std::string CallStackText(const VM_Context* context, const CodePlace& here, int32_t* actionNumber) {
    if (context == nullptr || context->depth <= 0) return "";
    std::string text = std::string(kDashRule) + "\n";
    text += FormatText("stack frame is\n%s (line %d)\n", here.unit.c_str(), here.line);
    for (const VMCallerFrame& frame : VM_CallerFrames(context)) {
        if (!frame.hasCode) break;
        const CodePlace caller = PlaceOf(frame.name, frame.lineTable, frame.source, frame.callPosition);
        if (caller.hasTable) {
            text += FormatText("called from - %s (line %d) - %s\n", caller.unit.c_str(), caller.line,
                               caller.lineText.c_str());
            TakeActionNumber(caller.unit, actionNumber);
        } else {
            text += caller.unit + "\n";
        }
    }
    return text;
}

// The form's text: a rule first, every line break as CR LF (a CR LF or LF CR pair
// is one break), a tab as seven spaces.
std::string FormTextOf(const char* text) {
    std::string form = std::string("\r\n") + kRule<'_', kFormRuleLength>.data() + "\r\n";
    for (const char* at = text; *at != '\0'; ++at) {
        if (*at == '\r' || *at == '\n') {
            form += "\r\n";
            if (at[1] == '\r' || at[1] == '\n') ++at;
        } else if (*at == '\t') {
            form += kFormTabText;
        } else {
            form += *at;
        }
    }
    return form;
}

// Where a compile error lies: 1-based line, 0-based column (carriage returns do
// not count) and the text of its line up to the next line feed.
struct SourcePlace {
    int32_t line = 1;
    int32_t column = 0;
    std::string_view lineText;
};

SourcePlace SourcePlaceOf(std::string_view source, int32_t position) {
    const size_t end = position < 0 ? 0 : std::min(static_cast<size_t>(position), source.size());
    SourcePlace place;
    size_t lineStart = 0;
    for (size_t at = 0; at < end; ++at) {
        if (source[at] == '\n') {
            ++place.line;
            place.column = 0;
            lineStart = at + 1;
        } else if (source[at] != '\r') {
            ++place.column;
        }
    }
    const size_t lineEnd = source.find('\n', lineStart);
    const size_t lineLength = lineEnd == std::string_view::npos ? std::string_view::npos : lineEnd - lineStart;
    place.lineText = source.substr(lineStart, lineLength);
    return place;
}

// The message of VM_Error, cut to its buffer.
struct ErrorMessage {
    ErrorMessage(const char* format, va_list args) { std::vsnprintf(text, sizeof text, format, args); }
    char text[kMessageBufferSize];
};

// The end of a fatal error of game code: the game ends at the end of the frame
// when there is a game to return to, else the process ends.
// Set when a connected debugger took the last displayed error.
bool g_debuggerTookError = false;

// False when a connected debugger took the error: the game goes on.
bool LeaveAfterFatalError(const char* message) {
    g_debuggerTookError = false;
    Code_Error_Report(message, true);
    if (g_debuggerTookError) return false;
    if (Code_Hooks().hasGameToReturnTo()) {
        Code_Hooks().endGameAtFrameEnd();
        return true;
    }
    Process_Exit(kFatalExitStatus);
    return true;
}

// While errors are caught only the context (when there is one) is stopped and
// the flag set; otherwise the error is fatal.
void RaiseVMError(VM_Context* context, const char* format, va_list args) {
    if (VM_CatchErrors) {
        if (context != nullptr) VM_StopContext(context);
        Code_ErrorFlag = true;
        return;
    }
    const ErrorMessage message(format, args);
    // Code that failed does not go on, also when the debugger let the game go on.
    if (!LeaveAfterFatalError(message.text) && context != nullptr) {
        VM_StopContext(context);
    }
}

}  // namespace

void Code_Error_SetPresentation(const ErrorPresentation* presentation) { g_presentation = presentation; }


void Code_Error_Report(const char* message, bool fatal) {
    // Once an abort is under way every later report is dropped.
    if (Code_Aborting) return;
    CodeErrorPlace errorPlace = Code_Hooks().errorPlace();
    if (g_reportingShader) errorPlace.eventType = kShaderEventType;
    const VM_Context* context = VM_CurrentContext();
    CodePlace here;
    int32_t actionNumber = ReportedActionNumber(errorPlace);
    if (context != nullptr) {
        here = PlaceOf(VM_RunningName(context), VM_RunningLineTable(context), VM_RunningSource(context),
                       context->instructionPosition);
        TakeActionNumber(here.unit, &actionNumber);
    }
    const std::string callStack = CallStackText(context, here, &actionNumber);
    errorPlace.action = actionNumber - 1;
    const std::string header = ReportHeader(fatal, errorPlace, message != nullptr ? message : "");

    // Interpreted code adds where it stands after the header and its call stack
    // after the closing rule.
    TErrStreamConsole report;
    report.Output("%s\n", kHashRule);
    report.Output("%s\n", header.c_str());
    if (context != nullptr) {
        if (here.hasTable)
            report.Output(" at %s (line %d) - %s\n", here.unit.c_str(), here.line, here.lineText.c_str());
        else
            report.Output("at %s\n", here.unit.c_str());
    }
    report.Output("%s\n", kHashRule);
    if (!callStack.empty()) report.Output("%s", callStack.c_str());
    Code_Error_Display(report.Text(), fatal);
    if (Code_ShowErrorDialogs) DumpVariables();
}

void Code_Error_ReportShader(const char* message) {
    g_reportingShader = true;
    Code_Error_Report(message, true);
    g_reportingShader = false;
}

namespace {
DebuggerErrorTakeover g_debuggerTakeover = nullptr;
HOOK_CENSUS_TABLE(g_debuggerTakeover, "code.DebuggerErrorTakeover", takeover);
}  // namespace

void Code_Error_SetDebuggerTakeover(DebuggerErrorTakeover takeover) { g_debuggerTakeover = takeover; }

void Code_Error_Display(const char* text, bool fatal) {
    if (Code_Aborting) return;
    if (!VM_CatchErrors && g_debuggerTakeover != nullptr && g_debuggerTakeover(text != nullptr ? text : "")) {
        g_debuggerTookError = true;
        Code_Error_SetLastText(text);
        Code_Error_SetOccurred(true);
        return;
    }
    bool aborts = Code_EveryErrorFatal || fatal;
    PrepareDisplayForDialog();
    if (Code_ShowErrorDialogs) {
        if (aborts)
            Code_Error_ShowForm(text, false);
        else
            aborts = Code_Error_ShowForm(text, true);
    }
    ClearInput();
    Code_Error_SetLastText(text);
    if (!VM_CatchErrors) g_ErrorConsole->Output("ERROR!!! :: %s\n", text != nullptr ? text : "");
    Code_Error_SetOccurred(true);
    if (aborts) {
        Code_Aborting = true;
        Code_Hooks().abortGame();
    }
}

bool Code_Error_ShowForm(const char* text, bool mayContinue) {
    PrepareDisplayForDialog();
    const std::string form = FormTextOf(text != nullptr ? text : "");
    if (g_presentation == nullptr || g_presentation->showErrorForm == nullptr) return !mayContinue;
    return g_presentation->showErrorForm(form.c_str(), mayContinue) == 1;
}

void Code_Error_FormatCompile(const CCode* code, int32_t position, const char* message) {
    PrepareDisplayForDialog();
    if (Code_ErrorFlag) return;
    Code_ErrorFlag = true;
    Code_Error_SetErrorText(nullptr);

    const std::string_view source = (code != nullptr && code->text != nullptr) ? code->text : "";
    const SourcePlace place = SourcePlaceOf(source, position);
    const char* why = message != nullptr ? message : "";
    const bool expression = code != nullptr && code->kind == kCodeExpression;
    const std::string text = expression
                                 ? FormatText("Error in expression: %s\n position %d: %s", std::string(source).c_str(),
                                              place.column + 1, why)
                                 : FormatText("Error in code at line %d:\n   %s\n\nat position %d: %s", place.line,
                                              std::string(place.lineText).c_str(), place.column + 1, why);
    Code_Error_SetErrorText(text.c_str());
}

void VM_ErrorInContext(VM_Context* context, const char* format, ...) {
    va_list args;
    va_start(args, format);
    RaiseVMError(context, format, args);
    va_end(args);
}

void VM_Error(const char* format, ...) {
    va_list args;
    va_start(args, format);
    RaiseVMError(nullptr, format, args);
    va_end(args);
}
