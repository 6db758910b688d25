// The quality and language screen's room creation code names the stage.
#include "layer/GameLayer.h"

using namespace fwl;

void fwl_Room_calidad_Create(CLiveInstance* self, CLiveInstance* other) {
    Global(global::fase) = "calidad";
}
