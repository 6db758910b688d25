/*
 * Puts a text and a number together into one message, and saves the whole screen to an image file.
 */
#include "world/internal/RunCommands.h"

#include "code/RuntimeError.h"

#include <cstdio>

namespace {

// Shared by all calls: a returned message lasts until the next call, and is cut at 511 characters.
char g_NumberedMessage[512];

}  // namespace

const char* InstanceMessage_WithNumber(const char* prefix, int32_t n) {
    std::snprintf(g_NumberedMessage, sizeof g_NumberedMessage, "%s%d", prefix != nullptr ? prefix : "", n);
    return g_NumberedMessage;
}

bool SaveScreenshot(const char* fileName) {
    if (fileName == nullptr || fileName[0] == '\0') {
        Code_Error_Report("Trying to save screen to empty image file name.", false);
        return false;
    }
    constexpr int32_t kWholeScreen = 1 << 30;
    return SaveScreenRegion(fileName, 0, 0, kWholeScreen, kWholeScreen);
}
