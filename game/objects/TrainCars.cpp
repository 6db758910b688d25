// The cars of the caverns trains: the cargo car Carga, the wagon Vagon and the
// tail car Cola. Each is only a hit body with a tag and a damage account; its
// locomotive places, steers and draws it and takes its damage.
#include "layer/GameLayer.h"

using namespace fwl;

namespace {

void StartCar(const Unit& me) {
    me[slot::nombre] = "enemigo";
    me[slot::vida] = 0;
}

}  // namespace

void fwl_Object_Carga_Create_0(CLiveInstance* self, CLiveInstance* other) { StartCar(Unit(self, other)); }
void fwl_Object_Carga_Draw_0(CLiveInstance*, CLiveInstance*) {}
void fwl_Object_Vagon_Create_0(CLiveInstance* self, CLiveInstance* other) { StartCar(Unit(self, other)); }
void fwl_Object_Vagon_Draw_0(CLiveInstance*, CLiveInstance*) {}
void fwl_Object_Cola_Create_0(CLiveInstance* self, CLiveInstance* other) { StartCar(Unit(self, other)); }
void fwl_Object_Cola_Draw_0(CLiveInstance*, CLiveInstance*) {}
