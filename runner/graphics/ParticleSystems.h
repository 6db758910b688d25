// Particle types, particle systems and emitters, addressed by integer handles.
// Every random number comes from the runner's one generator in a fixed order,
// so a seed reproduces every burst. Invalid handles make operations do nothing.
#pragma once

#include <cstdint>
#include <vector>

// The recipe for a kind of particle. Min and max pairs are drawn once at birth, while the increase
// and wiggle values and the gravity act during updates. The defaults describe a white, opaque,
// motionless particle that lives 100 updates.
struct ParticleType {
    // -1 means no sprite is set.
    int32_t sprite = -1;
    bool animate = true, stretch = false, randomStart = false;
    int32_t shape = 0;
    float sizeMin = 1, sizeMax = 1, sizeIncrease = 0, sizeWiggle = 0;
    float xScale = 1, yScale = 1;
    // Counted in updates of the owning system, not in seconds.
    int32_t lifeMin = 100, lifeMax = 100;
    // A positive number spawns that many particles, a negative one gives a one in -number chance
    // of a single particle, and 0 spawns none. A stepType equal to the type itself is refused with
    // an error.
    int32_t deathType = 0, deathNumber = 0, stepType = 0, stepNumber = 0;
    float speedMin = 0, speedMax = 0, speedIncrease = 0, speedWiggle = 0;
    float directionMin = 0, directionMax = 0, directionIncrease = 0, directionWiggle = 0;
    // Degrees, anticlockwise from the right, so 270 pulls down the screen. The amount is added to
    // the velocity on every update.
    float gravityAmount = 0, gravityDirection = 270;
    float orientationMin = 0, orientationMax = 0, orientationIncrease = 0, orientationWiggle = 0;
    bool orientationRelative = false;
    // 0 is one colour, 1 and 2 blend through two or three over the life, 3 and 4 pick each RGB or
    // HSV channel from a range at birth, and 5 picks a random mix of two.
    int32_t colourMode = 0;
    // The meaning depends on colourMode: plain colours in modes 0, 1, 2 and 5, but min and max
    // pairs per channel in modes 3 and 4.
    uint32_t colour[6] = {0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0, 0, 0};
    // Alpha at birth, at half the life and at its end, with straight fades in between.
    float alphaStart = 1, alphaMiddle = 1, alphaEnd = 1;
    bool additive = false;
};

// One particle's current state. It holds its type as a handle, so the type may be destroyed first;
// the particle is then dropped at the next update.
struct Particle {
    bool alive = false;
    int32_t type = 0, age = 0, life = 0;
    float x = 0, y = 0, previousX = 0, previousY = 0;
    float speed = 0, direction = 0, angle = 0;
    uint32_t colour = 0;
    float alpha = 0, size = 0;
    // The seed offsets the wiggle phase. The start frame is random only if the type asks for it,
    // otherwise 0.
    int32_t startFrame = 0, seed = 0;
};

// A region from which particles are emitted. The record is reused once inUse is false, so an
// emitter's index stays fixed while it exists.
struct ParticleEmitter {
    bool inUse = false;
    // Particles streamed per update: 0 for none, negative for a chance of one.
    int32_t number = 0;
    float xMin = 0, xMax = 0, yMin = 0, yMax = 0;
    // Shape 1 is an ellipse, 2 a diamond, 3 a line, and other values fill the rectangle.
    // Distribution 1 favours the middle, 2 the ends, and other values are even.
    int32_t distribution = 0, shape = 0, type = 0;
};

struct ParticleSystem {
    std::vector<Particle> particles;  // live particles, oldest first
    std::vector<ParticleEmitter> emitters;
    bool oldestFirst = true;
    float depth = 0, x = 0, y = 0;
    bool autoUpdate = true, autoDraw = true;
};

inline constexpr int32_t kParticleShapeCount = 14;
// Returned when no depth is left to visit, so a system at or below this depth is not found by the
// depth walk.
inline constexpr float kNoParticleDepth = -1e9f;

// Types.
int32_t ParticleType_Create();
void ParticleType_Destroy(int32_t type);
bool ParticleType_Exists(int32_t type);
// The pointer is valid only until the type is destroyed, so keep the handle rather than the
// pointer.
ParticleType* ParticleType_Get(int32_t type);  // null for an invalid handle
void ParticleType_Clear(int32_t type);
void ParticleType_DestroyAll();
void ParticleType_SetShape(int32_t type, int32_t shape);
void ParticleType_SetSprite(int32_t type, int32_t sprite, bool animate, bool stretch, bool randomStart);
void ParticleType_SetSize(int32_t type, float min, float max, float increase, float wiggle);
void ParticleType_SetScale(int32_t type, float xScale, float yScale);
void ParticleType_SetLife(int32_t type, int32_t min, int32_t max);
void ParticleType_SetStep(int32_t type, int32_t number, int32_t stepType);
void ParticleType_SetDeath(int32_t type, int32_t number, int32_t deathType);
void ParticleType_SetSpeed(int32_t type, float min, float max, float increase, float wiggle);
void ParticleType_SetDirection(int32_t type, float min, float max, float increase, float wiggle);
void ParticleType_SetOrientation(int32_t type, float min, float max, float increase, float wiggle, bool relative);
void ParticleType_SetGravity(int32_t type, float amount, float direction);
void ParticleType_SetColour1(int32_t type, uint32_t colour);
void ParticleType_SetColour2(int32_t type, uint32_t colour1, uint32_t colour2);
void ParticleType_SetColour3(int32_t type, uint32_t colour1, uint32_t colour2, uint32_t colour3);
void ParticleType_SetColourRGB(int32_t type, uint32_t rmin, uint32_t rmax, uint32_t gmin, uint32_t gmax, uint32_t bmin,
                               uint32_t bmax);
void ParticleType_SetColourHSV(int32_t type, uint32_t hmin, uint32_t hmax, uint32_t smin, uint32_t smax, uint32_t vmin,
                               uint32_t vmax);
void ParticleType_SetColourMix(int32_t type, uint32_t colour1, uint32_t colour2);
void ParticleType_SetAlpha1(int32_t type, float alpha);
void ParticleType_SetAlpha2(int32_t type, float alpha1, float alpha2);
void ParticleType_SetAlpha3(int32_t type, float alpha1, float alpha2, float alpha3);
void ParticleType_SetBlend(int32_t type, bool additive);

// Systems.
int32_t ParticleSystem_Create();
// Takes the system's particles and emitters with it. The handle may be given out again by a later
// creation.
void ParticleSystem_Destroy(int32_t system);
bool ParticleSystem_Exists(int32_t system);
ParticleSystem* ParticleSystem_Get(int32_t system);  // null for an invalid handle
void ParticleSystem_DestroyAll();
void ParticleSystem_Clear(int32_t system);
void ParticleSystem_SetDrawOrder(int32_t system, bool oldestFirst);
void ParticleSystem_SetDepth(int32_t system, float depth);
void ParticleSystem_SetPosition(int32_t system, float x, float y);
void ParticleSystem_SetAutoUpdate(int32_t system, bool on);
void ParticleSystem_SetAutoDraw(int32_t system, bool on);
void ParticleSystem_CreateParticles(int32_t system, float x, float y, int32_t type, int32_t number);
void ParticleSystem_CreateParticlesColour(int32_t system, float x, float y, int32_t type, uint32_t colour,
                                          int32_t number);
void ParticleSystem_ClearParticles(int32_t system);
int32_t ParticleSystem_Count(int32_t system);
void ParticleSystem_Update(int32_t system);
void ParticleSystem_UpdateAll();
void ParticleSystem_Draw(int32_t system);
float ParticleSystem_HighestDepth();
// Pass the previous result to step down to the next occupied depth.
float ParticleSystem_NextDepthBelow(float depth);
void ParticleSystem_DrawAtDepth(float depth);

// Emitters.
int32_t ParticleEmitter_Create(int32_t system);
void ParticleEmitter_Destroy(int32_t system, int32_t emitter);
void ParticleEmitter_DestroyAll(int32_t system);
bool ParticleEmitter_Exists(int32_t system, int32_t emitter);
void ParticleEmitter_Clear(int32_t system, int32_t emitter);
void ParticleEmitter_SetRegion(int32_t system, int32_t emitter, float xMin, float xMax, float yMin, float yMax,
                               int32_t shape, int32_t distribution);
// Emits at once, and does nothing if the system or emitter does not exist.
void ParticleEmitter_Burst(int32_t system, int32_t emitter, int32_t type, int32_t number);
void ParticleEmitter_Stream(int32_t system, int32_t emitter, int32_t type, int32_t number);

// Module.
void ParticleModule_Init();
void Particle_CreateShapeTextures();
void ParticleModule_Shutdown();
// Distribution 1 clusters round the middle of the range, 2 near both ends, and any other value is
// even. Returns min when max is not greater.
float Particle_RandomRange(float min, float max, int32_t distribution);

// What the particle drawing asks of the sprites (installed by the world).
struct ParticleSpriteHooks {
    // Frame count of an existing sprite, -1 when it does not exist.
    int32_t (*frameCount)(int32_t sprite) = nullptr;
    void (*draw)(int32_t sprite, int32_t frame, float x, float y, float xScale, float yScale, float angle,
                 uint32_t colour, float alpha) = nullptr;
};
extern ParticleSpriteHooks g_ParticleSpriteHooks;

// Frees the 14 shape textures (shutdown; tests that free every texture).
void Particle_FreeShapeTextures();
// Frees the type table only (ParticleType_DestroyAll also forgets the effect types).
void ParticleTypes_FreeAll();
