// EnPantalla360(): 1 while the caller lies inside view 0 enlarged by its
// sprite size (the edges count as inside), else 0.
#include "ViewBounds.h"

using namespace fwl;

CTaggedValue* fwl_Script_EnPantalla360(CLiveInstance* self, CLiveInstance* other, CTaggedValue* result, int argc,
                              CTaggedValue** argv) {
    const Unit me(self, other);
    const EnlargedView view = EnlargedView::Of(me);
    const Value x = me.Get(var::x);
    const Value y = me.Get(var::y);
    const bool outside = x < view.left || x > view.right || y < view.top || y > view.bottom;
    TaggedValue_SetReal(result, outside ? 0 : 1);
    return result;
}
