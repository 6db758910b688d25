/*
 * Turns the size text from the environment into a width and height, keeping both defaults unless
 * both sides parse.
 */
#include "platform/HeadlessDisplay.h"

#include <cstdlib>

#include "core/Env.h"
#include "core/MemoryManager.h"

namespace {

constexpr long kLargestSide = 16384;

// Demanding a leading digit shuts out the spaces and signs strtol would accept; zero and values
// above 16384 fail.
bool ParseSide(const char* text, char** end, int32_t* side) {
    if (*text < '0' || *text > '9') return false;
    const long value = std::strtol(text, end, 10);
    if (value <= 0 || value > kLargestSide) return false;
    *side = static_cast<int32_t>(value);
    return true;
}

}  // namespace

void HeadlessDisplay_ParseSize(const char* text, int32_t* width, int32_t* height) {
    *width = kHeadlessDefaultWidth;
    *height = kHeadlessDefaultHeight;
    if (text == nullptr) return;
    char* end = nullptr;
    int32_t w = 0;
    int32_t h = 0;
    if (!ParseSide(text, &end, &w) || (*end != 'x' && *end != 'X')) return;
    // Nothing may follow the height: 1280x720 passes, while 1280x720p leaves both defaults.
    if (!ParseSide(end + 1, &end, &h) || *end != '\0') return;
    *width = w;
    *height = h;
}

void HeadlessDisplay_Size(int32_t* width, int32_t* height) {
    char* text = Env_GetUtf8(kHeadlessDisplaySizeVariable);
    HeadlessDisplay_ParseSize(text, width, height);
    if (text != nullptr) MemoryManager_FreeBlock(text);
}
