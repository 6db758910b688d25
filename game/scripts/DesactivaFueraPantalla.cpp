// DesactivaFueraPantalla(): an instance outside the enlarged view (its edges
// count as outside) is parked at x = -10000 and deactivated; a parked one is
// left alone.
#include "ViewBounds.h"

using namespace fwl;

CTaggedValue* fwl_Script_DesactivaFueraPantalla(CLiveInstance* self, CLiveInstance* other, CTaggedValue* result, int argc,
                              CTaggedValue** argv) {
    const Unit me(self, other);
    const Value x = me.Get(var::x);
    if (!(x > -10000)) return result;
    const EnlargedView view = EnlargedView::Of(me);
    const Value y = me.Get(var::y);
    if (x > view.left && x < view.right && y > view.top && y < view.bottom) return result;
    me.Set(var::x, -10000);
    me.Call(fn::instance_deactivate_object, me.Get(var::id));
    return result;
}
