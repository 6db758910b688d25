// The quality and language screen's room creation code names the stage.
#include "GameLayer.h"

using namespace fwl;

FWL_EVENT(fwl_Room_calidad_Create) {
    Global(global::fase) = "calidad";
}
