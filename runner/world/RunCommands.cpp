#include "world/RunCommands.h"

#include "code/RuntimeError.h"
#include "core/MemoryManager.h"
#include "world/ActionServices.h"

#include <cstdio>
#include <utility>

ActionServices g_ActionServices;

namespace {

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
    if (g_ActionServices.readScreen == nullptr || g_ActionServices.writePng == nullptr) return false;
    int32_t width = 0, height = 0;
    uint8_t* pixels = g_ActionServices.readScreen(&width, &height);
    if (pixels == nullptr) return false;
    // Blue-green-red-alpha from the screen, red-green-blue-alpha for the file.
    const int64_t count = int64_t{width} * height;
    for (int64_t i = 0; i < count; ++i) std::swap(pixels[i * 4], pixels[i * 4 + 2]);
    const bool written = g_ActionServices.writePng(fileName, pixels, width, height);
    MemoryManager_FreeBlock(pixels);
    return written;
}
