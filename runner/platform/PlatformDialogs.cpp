/*
 * Answers yes/no questions without waiting: each question goes to the error console together with
 * the stored default answer, which is returned at once.
 */
#include "platform/PlatformDialogs.h"

#include "core/Console.h"

#include <cstdlib>
#include <cstring>

namespace {

bool AnswerFromEnvironment() {
    const char* answer = std::getenv("TRV2_DIALOG_ANSWER");
    return answer != nullptr && std::strcmp(answer, "yes") == 0;
}

// Read once during static initialisation; later environment changes have no effect.
bool g_DefaultAnswer = AnswerFromEnvironment();

}  // namespace

bool ShowQuestion(const char* text) {
    g_ErrorConsole->Output("%s\n(answered %s: no dialog layer)\n", text != nullptr ? text : "", g_DefaultAnswer ? "yes" : "no");
    return g_DefaultAnswer;
}

void Dialog_SetDefaultAnswer(bool confirm) { g_DefaultAnswer = confirm; }
