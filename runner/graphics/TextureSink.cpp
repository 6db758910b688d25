/*
 * Turns image bytes into texture ids, through Texture_CreateFromImageData or, after a reset with a
 * first id, by counting alone, and logs the calls while recording is on.
 */
#include "graphics/TextureSink.h"

#include "graphics/Textures.h"

namespace {

int32_t g_NextId = 0;
bool g_StandInIds = false;
bool g_Recording = false;

std::vector<TextureSinkCall>& Calls() {
    static std::vector<TextureSinkCall> calls;
    return calls;
}

void ForgetCalls() {
    g_Recording = false;
    Calls().clear();
    Calls().shrink_to_fit();
}

}  // namespace

void TextureSink_Reset(int32_t firstId) {
    g_NextId = firstId;
    g_StandInIds = true;
    // This also stops recording, so TextureSink_Record(true) has to come after a reset.
    ForgetCalls();
}

void TextureSink_Reset() {
    g_NextId = 0;
    g_StandInIds = false;
    ForgetCalls();
}

void TextureSink_Record(bool on) { g_Recording = on; }

// The live list, not a copy: a reset empties it and later recorded calls may move its elements.
const std::vector<TextureSinkCall>& TextureSink_Calls() { return Calls(); }

int32_t Texture_CreateFromTXTR(const uint8_t* image, uint32_t sizeBound, int32_t, bool flag) {
    // After TextureSink_Reset(5) the calls return 5, 6, 7 and the image is not read here.
    const int32_t id = g_StandInIds ? g_NextId++ : Texture_CreateFromImageData(image, sizeBound);
    if (g_Recording) Calls().push_back({image, sizeBound, flag, id});
    return id;
}
