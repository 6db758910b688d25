// MuereFueraPantallaX(): the caller is destroyed once it has left the
// enlarged view on the left.
#include "ViewBounds.h"
#include "world/InstanceFunctions.h"

using namespace fwl;

CTaggedValue* fwl_Script_MuereFueraPantallaX(CLiveInstance* self, CLiveInstance* other, CTaggedValue* result, int argc,
                              CTaggedValue** argv) {
    const Unit me(self, other);
    if (me.Get(var::x) < EnlargedView::Of(me).left) instance_destroy_direct(self);
    return result;
}
