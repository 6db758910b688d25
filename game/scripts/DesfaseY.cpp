// DesfaseY(): vertical parallax against the player-1 craft: the caller moves
// by 0.4 of the craft's vertical movement since the last call, the other way.
#include <cmath>

#include "layer/GameLayer.h"
#include "code/RuntimeError.h"

using namespace fwl;

CTaggedValue* fwl_Script_DesfaseY(CLiveInstance* self, CLiveInstance* other, CTaggedValue* result, int argc,
                              CTaggedValue** argv) {
    const Unit me(self, other);
    const double py = std::trunc(VarOf(Global(global::JugadorId).Real(), var::y).Real());
    Cell desfase = me[slot::desfaseY];
    if (!desfase.IsNumber()) {
        VM_Error("invalid type for *=");
        return result;
    }
    me.Set(var::y, me.Get(var::y).Real() + (desfase.Real() - py) * 0.4);
    desfase = py;
    return result;
}
