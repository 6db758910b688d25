// The bunnymark's compiled units and its descriptor routine.
#include "BunnymarkUnits.h"

#include "code/CompiledGameBinding.h"
#include "core/TaggedValue.h"
#include "world/InstanceLifecycle.h"
#include "world/LiveInstance.h"

namespace {

// The own variables of a Bunny.
constexpr int32_t kSpeedX = 0;
constexpr int32_t kSpeedY = 1;
constexpr int32_t kSlotCount = 2;

constexpr int32_t kBunnyObject = 0;
constexpr float kGravity = 0.5f;
constexpr float kBounce = 0.85f;
// The room less the sprite's size: the sprite stays inside.
constexpr float kRight = 1080 - 32;
constexpr float kBottom = 720 - 32;

int32_t g_Count = 1000;
uint32_t g_Seed = 1;

// 0 <= value < 1 from a fixed linear congruential sequence, so that every run
// moves the same bunnies.
float NextRandom() {
    g_Seed = g_Seed * 1664525u + 1013904223u;
    return static_cast<float>(g_Seed >> 8) / 16777216.0f;
}

VarRefEntry* g_VariableReferences[] = {nullptr};
FuncRefEntry* g_FunctionReferences[] = {nullptr};

}  // namespace

void fwl_Object_Bunny_Create_0(CLiveInstance* self, CLiveInstance*) {
    if (self->slots == nullptr) return;
    TaggedValue_SetReal(&self->slots[kSpeedX], NextRandom() * 10 - 5);
    TaggedValue_SetReal(&self->slots[kSpeedY], NextRandom() * 10 - 5);
}

void fwl_Object_Bunny_Step_0(CLiveInstance* self, CLiveInstance*) {
    if (self->slots == nullptr) return;
    CTaggedValue& speedX = self->slots[kSpeedX];
    CTaggedValue& speedY = self->slots[kSpeedY];
    float vx = static_cast<float>(speedX.real);
    float vy = static_cast<float>(speedY.real) + kGravity;
    float x = self->x + vx;
    float y = self->y + vy;
    if (x < 0) {
        x = 0;
        vx = -vx;
    } else if (x > kRight) {
        x = kRight;
        vx = -vx;
    }
    if (y > kBottom) {
        y = kBottom;
        vy = -vy * kBounce;
    } else if (y < 0) {
        y = 0;
        vy = 0;
    }
    TaggedValue_SetReal(&speedX, vx);
    TaggedValue_SetReal(&speedY, vy);
    self->SetPosition(x, y);
}

void fwl_Room_field_Create(CLiveInstance*, CLiveInstance*) {
    g_Seed = 1;
    for (int32_t i = 0; i < g_Count; ++i) {
        const float x = NextRandom() * kRight;
        const float y = NextRandom() * 300;
        CreateInstance(kBunnyObject, x, y);
    }
}

void Bunnymark_SetCount(int32_t count) { g_Count = count; }

void Bunnymark_FillCompiledGameInfo(CompiledGameInfo* out) {
    out->container = nullptr;
    out->containerSize = 0;
    out->globalSlotCount = 1;
    out->instanceSlotCount = kSlotCount;
    out->unitCount = g_BunnymarkUnitTableCount;
    out->variableReferences = g_VariableReferences;
    out->functionReferences = g_FunctionReferences;
    out->unitTable = g_BunnymarkUnitTable;
}
