// SfxVolumen(): every sound effect (sounds 13 to 42) gets the effect volume
// as its gain, at once. The music pieces and "buzz" keep theirs.
#include "layer/GameLayer.h"

using namespace fwl;

namespace {
constexpr int kFirstEffect = 13;
constexpr int kLastEffect = 42;
}  // namespace

CTaggedValue* fwl_Script_SfxVolumen(CLiveInstance* self, CLiveInstance* other, CTaggedValue* result, int argc,
                              CTaggedValue** argv) {
    const Unit me(self, other);
    for (int sound = kFirstEffect; sound <= kLastEffect; ++sound) {
        me.Call(fn::audio_sound_gain, sound, Global(global::volSonido), 0);
    }
    return result;
}
