#include "code/RuntimeError.h"

#include "code/Code.h"
#include "code/CodeHooks.h"
#include "code/EventNumbers.h"
#include "code/VariableList.h"
#include "core/Console.h"
#include "core/ErrStreamConsole.h"
#include "core/FormattedText.h"
#include "core/ProcessExit.h"

#include <algorithm>
#include <array>
#include <cstdarg>
#include <cstdio>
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
VMContextStopFn g_contextStopper = nullptr;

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

// Interpreted code would add its local and self variables before the globals.
void DumpVariables() { DumpVariableList("Global Variables : \n", Code_Hooks().globalVariables()); }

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
void LeaveAfterFatalError(const char* message) {
    Code_Error_Report(message, true);
    if (Code_Hooks().hasGameToReturnTo()) {
        Code_Hooks().endGameAtFrameEnd();
        return;
    }
    Process_Exit(kFatalExitStatus);
}

// While errors are caught only the context (when there is one) is stopped and
// the flag set; otherwise the error is fatal.
void RaiseVMError(VM_Context* context, const char* format, va_list args) {
    if (VM_CatchErrors) {
        if (context != nullptr && g_contextStopper != nullptr) g_contextStopper(context);
        Code_ErrorFlag = true;
        return;
    }
    const ErrorMessage message(format, args);
    LeaveAfterFatalError(message.text);
}

}  // namespace

void Code_Error_SetPresentation(const ErrorPresentation* presentation) { g_presentation = presentation; }

void VM_SetContextStopper(VMContextStopFn stopper) { g_contextStopper = stopper; }

void Code_Error_Report(const char* message, bool fatal) {
    // Once an abort is under way every later report is dropped.
    if (Code_Aborting) return;
    const std::string header = ReportHeader(fatal, Code_Hooks().errorPlace(), message != nullptr ? message : "");

    // Reports of interpreted code will add the failing source line after the
    // header and the call stack after the closing rule.
    TErrStreamConsole report;
    report.Output("%s\n", kHashRule);
    report.Output("%s\n", header.c_str());
    report.Output("%s\n", kHashRule);
    Code_Error_Display(report.Text(), fatal);
    if (Code_ShowErrorDialogs) DumpVariables();
}

void Code_Error_Display(const char* text, bool fatal) {
    if (Code_Aborting) return;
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
