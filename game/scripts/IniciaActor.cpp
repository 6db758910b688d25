// IniciaActor(): resets the actor rig of the caller: no rotation (with the
// previous angle 1, so the first update places the parts), white tint, the
// hit tint, the first frame, and one idle tween row. `animacion` and `capa`
// are the owner's and stay as they are.
#include "layer/GameLayer.h"
#include "TweenRow.h"

using namespace fwl;

CTaggedValue* fwl_Script_IniciaActor(CLiveInstance* self, CLiveInstance* other, CTaggedValue* result, int argc,
                              CTaggedValue** argv) {
    const Unit me(self, other);
    me[slot::angulo] = 0;
    me[slot::anguloAnterior] = 1;
    me[slot::anguloDeg] = 0;
    me[slot::colR] = 255;
    me[slot::colG] = 255;
    me[slot::colB] = 255;
    me[slot::color] = MakeColourRgb(me[slot::colR], me[slot::colG], me[slot::colB]);
    me[slot::color_tocado] = MakeColourRgb(255, 100, 100);
    me[slot::contaFrame] = 0;
    me[slot::frameActual] = 0;
    me[slot::tocado] = 0;
    Cell tweens = me[slot::tweens];
    tweens = 0;
    tween::SetIdleRow(me, 0);
    return result;
}
