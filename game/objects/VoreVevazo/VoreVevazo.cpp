// VoreVevazo: player 1's craft and the hub of a level. Its Create event makes
// everything the level shares: the music controller and the opening fade, the
// second craft, the pools of shots, bombs and exhaust puffs, the weapon icons,
// the on-screen controls, the vortex and the drones, and the two particle
// systems with their types. Alarm 1 finishes the set-up that needs the level's
// name, alarm 2 ends the game, alarm 3 ends the hit flash, End Step runs the
// actor rig, and Destroy, Room End and Game End free the particle systems.
#include "VoreVevazo.h"
#include "common/LevelGradients.h"

#include "code/RandomFunctions.h"
#include "world/InstanceFunctions.h"

using namespace fwl;
using namespace fwl::craft;

namespace {

// The actor rig's part offsets from the craft's origin: muzzle, gun layer,
// bomb bay, chimney, tesla coil, tesla-ray muzzle.
constexpr int32_t kPartRows = 6;
constexpr int32_t kPartColumns = 7;
constexpr double kPartOffsets[kPartRows][2] = {{50, -20}, {3, -52}, {-6, -58}, {-60, -40}, {-9, 3}, {44, 10}};
constexpr double kFramePace[] = {8, 5, 4, 8, 5, 4};

constexpr double kParked = -10000;
constexpr double kVortexParked = -5000;
constexpr double kDroneParked = -1000;

// One pool: the object, its last index, and the slots of its table, next index and last index.
struct Pool {
    int32_t object;
    int32_t lastIndex;
    int32_t tableSlot;
    int32_t nextSlot;
    int32_t lastSlot;
    bool deactivated;
};
constexpr Pool kShotPool = {object::Disparo, 29, slot::disparos, slot::contaTabDis, slot::maxDisparos, true};
constexpr Pool kBombPool = {object::Bomba, 5, slot::bombas, slot::contaTabBom, slot::maxBombas, true};
constexpr Pool kSmokePool = {object::Humo, 6, slot::humos, slot::contaTabHum, slot::maxHumo, false};
constexpr double kSmokeImageSpeed = 0.2;

// The icon kinds of the weapons player 1 brings into a level, by the global
// that holds each and whether holding means above 0 or exactly 1.
struct WeaponIcon {
    double kind;
    int32_t global;
    bool flag;
};
constexpr WeaponIcon kWeaponIcons[] = {
    {1, global::superDisparo1, false}, {2, global::triShoot1, false}, {3, global::minas1, false},
    {4, global::vortex1, true},        {5, global::cobete1, false},   {6, global::sbombas1, false},
    {7, global::teslaRay1, false},
};
constexpr double kDroneIcon = 8;
constexpr double kIconX = 10000;
constexpr double kIconY = 30;
constexpr double kIconStart = -4;

// The touch joystick's home and the touch areas, in view pixels.
struct TouchLayout {
    double joyIniX, joy1, joy2, bomba1, bomba2, disparo1, disparo2;
};
constexpr TouchLayout kJoystickLeft = {120, 0, 350, 875, 965, 1005, 1075};
constexpr TouchLayout kJoystickRight = {960, 730, 1080, 115, 205, 5, 75};
constexpr double kJoyHomeY = 630;
constexpr double kJoyMaxDeflection = 75;

// The background layers' base heights of the levels that set them, by level name.
struct LevelBases {
    const char* fase;
    double bases[5];
};
constexpr LevelBases kLevelBases[] = {
    {"city", {534, 340, 336, 100, 2}},
    {"cavernas", {250, 50, 500, 25, 650}},
    {"final", {0, 360, 400, 450, 490}},
};

double CreateAt(double x, double y, int32_t object) {
    return instance_create_direct(static_cast<float>(x), static_cast<float>(y), object);
}

void Deactivate(const Unit& me, const ValueView& instance) { me.Call(fn::instance_deactivate_object, instance); }

void CreateMusicAndFade(double x, double y) {
    CreateAt(x, y, object::ControlMusica);
    SetSlotOf(CreateAt(x, y, object::MaderFader), slot::fade, "out");
}

// Written from the last cell backwards, so the first write sizes the whole table.
void WriteRigTables(const Unit& me) {
    for (int32_t row = kPartRows - 1; row >= 0; --row) {
        for (int32_t column = kPartColumns - 1; column >= 0; --column) {
            me[slot::capa].Element(row, column) = column < 2 ? kPartOffsets[row][column] : 0.0;
        }
    }
    Cell pace = me[slot::animacion];
    pace = 0;
    for (int32_t frame = 0; frame < 6; ++frame) pace.Element(frame) = kFramePace[frame];
}

void FillPool(const Unit& me, const Pool& pool) {
    me[pool.lastSlot] = pool.lastIndex;
    for (int32_t i = pool.lastIndex; i >= 0; --i) {
        const double instance = CreateAt(kParked, kParked, pool.object);
        me[pool.tableSlot].Element(i) = instance;
        if (pool.deactivated) Deactivate(me, Value(instance));
        else SetVarOf(instance, var::image_speed, kSmokeImageSpeed);
    }
    me[pool.nextSlot] = 0;
}

void CreateWeaponIcon(const Unit& me, double kind) {
    const double icon = CreateAt(kIconX, kIconY, object::PowerUps);
    SetSlotOf(icon, slot::tipo, kind);
    SetVarOf(icon, var::mask_index, sprite::explo_SPR);
    SetSlotOf(icon, slot::inicial, kIconStart);
}

void CreateWeaponIcons(const Unit& me) {
    for (const WeaponIcon& icon : kWeaponIcons) {
        const Cell held = Global(icon.global);
        if (icon.flag ? held == 1 : held > 0) CreateWeaponIcon(me, icon.kind);
    }
    if (Global(global::teslaDrone11) == 1 || Global(global::teslaDrone21) == 1) CreateWeaponIcon(me, kDroneIcon);
}

void CreateShieldAndDrones(const Unit& me) {
    me[slot::teslaVortex] = CreateAt(kVortexParked, kVortexParked, object::Vortex);
    Deactivate(me, me[slot::teslaVortex]);
    me[slot::spin] = 0;
    for (int32_t drone : {slot::drone1, slot::drone2}) {
        me[drone] = CreateAt(kDroneParked, kDroneParked, object::TeslaDrone);
        Deactivate(me, me[drone]);
    }
}

void ResetTargetsAndRay(const Unit& me) {
    me[slot::objetivoDrone1] = -1;
    me[slot::objetivoDrone2] = -1;
    me.Set(var::image_speed, 0.5);
    me[slot::objetivoX] = -1;
    me[slot::objetivoY] = 0;
    for (int32_t table : {slot::rayoTabla1, slot::rayoTabla2, slot::rayoTabla3}) me[table].Element(0) = 0;
    me[slot::rayoAlfa] = 1;
    me[slot::contaRayo] = 0;
}

void ResetTouchJoystick(const Unit& me) {
    SetTouchLayout(me);
    me[slot::joyIniY] = kJoyHomeY;
    me[slot::joyX] = me[slot::joyIniX];
    me[slot::joyY] = me[slot::joyIniY];
    me[slot::firstPressX] = me[slot::joyIniX];
    me[slot::firstPressY] = me[slot::joyIniY];
    me[slot::dirJoy] = 0;
    me[slot::distJoy] = 0;
    me[slot::distJoyMax] = kJoyMaxDeflection;
    me[slot::analog] = 0;
}

void FreeParticleSystems(const Unit& me) {
    for (int32_t system : {slot::ParticulasSobre, slot::ParticulasBajo}) {
        if (me.Call(fn::part_system_exists, me[system]) > 0.5) me.Call(fn::part_system_destroy, me[system]);
    }
}

}  // namespace

namespace fwl::craft {

// Only an instance id names the second craft (-1 would be the craft itself).
bool HasPlayerTwo(const Unit& me) {
    const double player2 = me[slot::deduRodi];
    return player2 >= kWithFirstInstanceId && Exists(me, player2);
}

double PartX(const Unit& me, int32_t part) { return me[slot::capa].At(part, kPartRoomX); }
double PartY(const Unit& me, int32_t part) { return me[slot::capa].At(part, kPartRoomY); }

void SetTouchButtons(const Unit& me) {
    const TouchLayout& layout = Global(global::switchControles) == 0 ? kJoystickLeft : kJoystickRight;
    me[slot::joyIniX] = layout.joyIniX;
    me[slot::limiteBomba1] = layout.bomba1;
    me[slot::limiteBomba2] = layout.bomba2;
    me[slot::limiteDisparo1] = layout.disparo1;
    me[slot::limiteDisparo2] = layout.disparo2;
}

void SetTouchLayout(const Unit& me) {
    SetTouchButtons(me);
    const TouchLayout& layout = Global(global::switchControles) == 0 ? kJoystickLeft : kJoystickRight;
    me[slot::limiteJoy1] = layout.joy1;
    me[slot::limiteJoy2] = layout.joy2;
}

}  // namespace fwl::craft

void fwl_Object_VoreVevazo_Create_0(CLiveInstance* self, CLiveInstance* other) {
    const Unit me(self, other);
    const double x = me.Get(var::x);
    const double y = me.Get(var::y);
    CreateMusicAndFade(x, y);
    WriteRigTables(me);
    FillPool(me, kShotPool);
    me[slot::contaDisparo] = 0;
    FillPool(me, kBombPool);
    FillPool(me, kSmokePool);
    // The second craft, the icons and the on-screen controls read this at their creation.
    Global(global::JugadorId) = me.Id();
    me[slot::deduRodi] = CreateAt(x, y + 100, object::DeduRodi);
    CreateWeaponIcons(me);
    for (int32_t counter : {slot::disparando, slot::bombeando, slot::contAnimBomb, slot::contaMinas, slot::contaCobete}) {
        me[counter] = 0;
    }
    me[slot::tilesX] = 15000;
    me[slot::tilesY] = y;
    me.Call(fn::tile_layer_shift, kMainTiles, 0, 142);
    me[slot::nombre] = "VoreVevazo";
    me[slot::vida] = kStartHealth;
    me[slot::rotaOpcion] = 0;
    Global(global::Velocidad) = 6;
    me[slot::velocidad] = Global(global::Velocidad);
    me[slot::enllamas] = 0;
    me[slot::pulsabombas] = 0;
    me[slot::puntIni] = Global(global::puntIni);
    CreateAt(x, y, object::ShowControls);
    CreateShieldAndDrones(me);
    ResetTargetsAndRay(me);
    ResetTouchJoystick(me);
    CreateParticleSystemsAndTypes(me);
    Cell bases = me[slot::bkg_y];
    bases = 0;
    for (int32_t layer = 0; layer < 5; ++layer) bases.Element(layer) = 0;
    me[slot::fase] = "";
    me.Set(var::alarm, 1, 1);
    me.Run(fwl_Script_IniciaActor);
}

// The level's name is known from the first frame on: the gradient and the background bases.
void fwl_Object_VoreVevazo_Alarm_1(CLiveInstance* self, CLiveInstance* other) {
    const Unit me(self, other);
    me[slot::fase] = Global(global::fase);
    const int32_t gradient = GradientOfLevel(me[slot::fase]);
    if (gradient < 0) return;
    SetSlotOf(CreateAt(me.Get(var::x), me.Get(var::y), object::degradado), slot::deg, gradient);
    for (const LevelBases& level : kLevelBases) {
        if (me[slot::fase] != level.fase) continue;
        for (int32_t layer = 0; layer < 5; ++layer) me[slot::bkg_y].Element(layer) = level.bases[layer];
        break;
    }
}

// Game over: the level controller shows its game-over menu.
void fwl_Object_VoreVevazo_Alarm_2(CLiveInstance* self, CLiveInstance* other) {
    const Unit me(self, other);
    const double control = Global(global::Kontrol);
    if (control < kWithFirstInstanceId || !Exists(me, control)) return;
    SetSlotOf(control, slot::gameover, 1);
    SetSlotOf(control, slot::pausa, 1);
}

void fwl_Object_VoreVevazo_Alarm_3(CLiveInstance* self, CLiveInstance* other) { Unit(self, other)[slot::tocado] = 0; }

void fwl_Object_VoreVevazo_Step_2(CLiveInstance* self, CLiveInstance* other) {
    Unit(self, other).Run(fwl_Script_UpdateActor);
}

void fwl_Object_VoreVevazo_Destroy_0(CLiveInstance* self, CLiveInstance* other) { FreeParticleSystems(Unit(self, other)); }

void fwl_Object_VoreVevazo_Other_5(CLiveInstance* self, CLiveInstance* other) { FreeParticleSystems(Unit(self, other)); }

void fwl_Object_VoreVevazo_Other_3(CLiveInstance* self, CLiveInstance* other) { FreeParticleSystems(Unit(self, other)); }
