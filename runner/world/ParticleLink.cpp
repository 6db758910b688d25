#include "world/ParticleLink.h"

#include <algorithm>

#include "graphics/DrawState.h"
#include "graphics/ParticleFunctions.h"
#include "graphics/ParticleSystems.h"
#include "resources/Sprite.h"
#include "world/ActionServices.h"
#include "world/BuiltinVariableServices.h"
#include "world/Room.h"
#include "resources/SpriteDraw.h"

namespace {

constexpr float kLargestContentDepth = 11000.0f;
constexpr float kLastSystemDepth = -1e8f;

int32_t SpriteFrames(int32_t sprite) {
    const CSprite* found = Sprite_Get(sprite);
    return found == nullptr ? -1 : found->frameCount;
}

void DrawSpriteFrame(int32_t sprite, int32_t frame, float x, float y, float xScale, float yScale, float angle,
                     uint32_t colour, float alpha) {
    if (CSprite* found = Sprite_Get(sprite)) SpriteDraw(found, frame, x, y, xScale, yScale, angle, colour, alpha);
}

double RoomWidth() { return Run_Room != nullptr ? Run_Room->width : 0.0; }
double RoomHeight() { return Run_Room != nullptr ? Run_Room->height : 0.0; }
double RoomSpeed() { return Run_Room != nullptr ? Run_Room->speed : 30.0; }
double FramesPerSecond() { return g_FrameStatistics.fps; }

void InstallActionServices() {
    ActionServices& a = g_ActionServices;
    a.systemCreate = &ParticleSystem_Create;
    a.systemDestroy = &ParticleSystem_Destroy;
    a.systemClear = &ParticleSystem_Clear;
    a.systemClearParticles = &ParticleSystem_ClearParticles;
    a.systemSetDepth = [](int32_t s, double depth) { ParticleSystem_SetDepth(s, static_cast<float>(depth)); };
    a.typeCreate = &ParticleType_Create;
    a.typeShape = &ParticleType_SetShape;
    a.typeSprite = &ParticleType_SetSprite;
    a.typeSize = [](int32_t t, double min, double max, double inc, double wig) {
        ParticleType_SetSize(t, static_cast<float>(min), static_cast<float>(max), static_cast<float>(inc), static_cast<float>(wig));
    };
    a.typeLife = &ParticleType_SetLife;
    a.typeSpeed = [](int32_t t, double min, double max, double inc, double wig) {
        ParticleType_SetSpeed(t, static_cast<float>(min), static_cast<float>(max), static_cast<float>(inc), static_cast<float>(wig));
    };
    a.typeDirection = [](int32_t t, double min, double max, double inc, double wig) {
        ParticleType_SetDirection(t, static_cast<float>(min), static_cast<float>(max), static_cast<float>(inc),
                                  static_cast<float>(wig));
    };
    a.typeGravity = [](int32_t t, double amount, double direction) {
        ParticleType_SetGravity(t, static_cast<float>(amount), static_cast<float>(direction));
    };
    a.typeColourFade = &ParticleType_SetColour2;
    a.typeColourMix = &ParticleType_SetColourMix;
    a.typeAlpha = [](int32_t t, double a1, double a2) {
        ParticleType_SetAlpha2(t, static_cast<float>(a1), static_cast<float>(a2));
    };
    a.typeStep = &ParticleType_SetStep;
    a.typeDeath = &ParticleType_SetDeath;
    a.emitterCreate = &ParticleEmitter_Create;
    a.emitterDestroy = &ParticleEmitter_Destroy;
    a.emitterRegion = [](int32_t s, int32_t e, double x1, double x2, double y1, double y2, int32_t shape, int32_t dist) {
        ParticleEmitter_SetRegion(s, e, static_cast<float>(x1), static_cast<float>(x2), static_cast<float>(y1),
                                  static_cast<float>(y2), shape, dist);
    };
    a.emitterBurst = &ParticleEmitter_Burst;
    a.emitterStream = &ParticleEmitter_Stream;
}

}  // namespace

void ParticleLink_Install() {
    ParticleModule_Init();
    g_ParticleSpriteHooks = {.frameCount = &SpriteFrames, .draw = &DrawSpriteFrame};
    g_EffectRoomHooks = {.roomWidth = &RoomWidth, .roomHeight = &RoomHeight, .roomSpeed = &RoomSpeed,
                         .framesPerSecond = &FramesPerSecond};
    InstallActionServices();
}

void ParticleLink_DrawSystemsDownTo(float* nextDepth, float itemDepth) {
    const float limit = std::max(itemDepth, kLastSystemDepth);
    while (*nextDepth > limit) {
        Graphics_SetDepth(std::min(*nextDepth, kLargestContentDepth));
        ParticleSystem_DrawAtDepth(*nextDepth);
        *nextDepth = ParticleSystem_NextDepthBelow(*nextDepth);
    }
}
