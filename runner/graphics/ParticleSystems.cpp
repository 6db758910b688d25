/*
 * Keeps particle types and particle systems in two handle-indexed tables and advances the
 * particles one update at a time. A type is a recipe that particles refer to by handle, while a
 * system owns its particles and emitters. Direct creation, emitter bursts and the step and death
 * spawns all end in CreateIn, which draws the starting values from the type. ParticleSystem_Update
 * then ages and spawns, moves, refreshes the appearance and runs the streaming emitters, in that
 * order. The type is looked up again on every update, so a changed type also affects particles
 * already alive.
 */
#include "graphics/ParticleSystems.h"

#include <cmath>
#include <memory>

#include "code/Profiler.h"
#include "code/RuntimeError.h"
#include "core/Console.h"
#include "core/HookCensus.h"
#include "core/Random.h"
#include "graphics/Colour.h"

ParticleSpriteHooks g_ParticleSpriteHooks;
HOOK_CENSUS_TABLE(g_ParticleSpriteHooks, "graphics.ParticleSpriteHooks", frameCount, draw);

namespace {

// A handle is an index into its table, and a null entry is a free slot. The unique_ptr keeps each
// object at a fixed address while the table grows, so a pointer from Lookup survives the creation
// of other objects.
std::vector<std::unique_ptr<ParticleType>> g_Types;
std::vector<std::unique_ptr<ParticleSystem>> g_Systems;

// Fills the lowest free slot before growing the table, so handles are reused: with 0, 1 and 2
// taken, destroying 1 makes the next creation return 1 again.
template <typename T>
int32_t TakeSlot(std::vector<std::unique_ptr<T>>& table) {
    for (size_t i = 0; i < table.size(); ++i) {
        if (!table[i]) {
            table[i] = std::make_unique<T>();
            return static_cast<int32_t>(i);
        }
    }
    table.push_back(std::make_unique<T>());
    return static_cast<int32_t>(table.size() - 1);
}

// Gives null for a negative handle, one past the end, or one whose slot has been emptied. The
// setters and WithType or WithSystem rely on this to ignore bad handles.
template <typename T>
T* Lookup(const std::vector<std::unique_ptr<T>>& table, int32_t handle) {
    if (handle < 0 || static_cast<size_t>(handle) >= table.size()) return nullptr;
    return table[handle].get();
}

float Uniform() { return static_cast<float>(Random_Real(1.0)); }

template <typename F>
void WithType(int32_t handle, F&& f) {
    if (ParticleType* type = Lookup(g_Types, handle)) f(*type);
}

template <typename F>
void WithSystem(int32_t handle, F&& f) {
    if (ParticleSystem* system = Lookup(g_Systems, handle)) f(*system);
}

// Picks a whole channel value by truncating a random float. When max is not above min the result
// is min and no random number is used up.
uint32_t ChannelFromRange(uint32_t min, uint32_t max) {
    return static_cast<uint32_t>(static_cast<int64_t>(Particle_RandomRange(static_cast<float>(min), static_cast<float>(max), 0)));
}

uint32_t ColourAtBirth(const ParticleType& type) {
    const uint32_t* c = type.colour;
    switch (type.colourMode) {
        case 3: {
            // The three draws are separate statements because C++ leaves the evaluation order
            // within one expression or argument list open, and the order decides which channel
            // gets which random number.
            const uint32_t r = ChannelFromRange(c[0], c[1]);
            const uint32_t g = ChannelFromRange(c[2], c[3]);
            const uint32_t b = ChannelFromRange(c[4], c[5]);
            // Red sits in the low byte: r 255, g 128, b 0 gives 0x0080FF. The masks stop a range
            // above 255 from spilling into the next channel.
            return (r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16);
        }
        case 4: {
            const uint32_t h = ChannelFromRange(c[0], c[1]);
            const uint32_t s = ChannelFromRange(c[2], c[3]);
            const uint32_t v = ChannelFromRange(c[4], c[5]);
            return ColourHSV_ToColour(ColourHSV_Make(static_cast<uint8_t>(h), static_cast<uint8_t>(s),
                                                     static_cast<uint8_t>(v)));
        }
        case 5:
            return Colour_Lerp(c[0], c[1], Random_Real(1.0));
        // Modes 0, 1 and 2 all start from the first colour; ComputeColour blends modes 1 and 2
        // later.
        default:
            return c[0];
    }
}

// Age 0 picks the birth colour. Afterwards only modes 1 and 2 change it, so the random choices of
// modes 3 to 5 hold for the particle's whole life.
void ComputeColour(const ParticleType& type, Particle& p) {
    if (p.age == 0) {
        p.colour = ColourAtBirth(type);
        return;
    }
    if (p.life <= 0) return;
    const float age = static_cast<float>(p.age), life = static_cast<float>(p.life);
    if (type.colourMode == 1) {
        p.colour = Colour_Lerp(type.colour[0], type.colour[1], std::fmin(age / life, 1.0f));
    } else if (type.colourMode == 2) {
        // Runs from 0 to 2 over the life, one unit per colour pair. With life 100, age 25 gives
        // 0.5, halfway between the first two colours, and age 75 gives 1.5, halfway between the
        // last two.
        const float f = 2.0f * age / life;
        p.colour = f < 1.0f ? Colour_Lerp(type.colour[0], type.colour[1], f)
                            : Colour_Lerp(type.colour[1], type.colour[2], std::fmin(f, 2.0f) - 1.0f);
    }
}

// The order of the draws here is part of what makes a seed reproducible: moving one line changes
// the values all later draws receive. A range with equal ends draws nothing.
void InitParticle(Particle& p, float x, float y, int32_t typeHandle, const ParticleType& type) {
    p.alive = true;
    p.type = typeHandle;
    p.x = p.previousX = x;
    p.y = p.previousY = y;
    p.speed = Particle_RandomRange(type.speedMin, type.speedMax, 0);
    p.direction = Particle_RandomRange(type.directionMin, type.directionMax, 0);
    p.angle = Particle_RandomRange(type.orientationMin, type.orientationMax, 0);
    p.life = static_cast<int32_t>(
        Particle_RandomRange(static_cast<float>(type.lifeMin), static_cast<float>(type.lifeMax), 0));
    // Must come before ComputeColour, which takes age 0 as the sign to choose a birth colour.
    p.age = 0;
    ComputeColour(type, p);
    p.alpha = type.alphaStart;
    p.size = Particle_RandomRange(type.sizeMin, type.sizeMax, 0);
    p.startFrame = type.randomStart ? Random_Int(10000) : 0;
    p.seed = Random_Int(100000);
}

// Appends `number` particles; the array grows by 100 slots when full.
void CreateIn(ParticleSystem& system, float x, float y, int32_t typeHandle, int32_t number, bool recolour,
              uint32_t colour) {
    // The pointer stays good through the loop, since adding particles touches the system's array
    // and not the type table.
    const ParticleType* type = Lookup(g_Types, typeHandle);
    if (type == nullptr) {
        g_NormalConsole->Output("part_particles_create :: particle type does not exist!\n");
        return;
    }
    for (int32_t i = 0; i < number; ++i) {
        if (system.particles.capacity() <= system.particles.size())
            system.particles.reserve(system.particles.size() + 100);
        Particle& p = system.particles.emplace_back();
        InitParticle(p, x, y, typeHandle, *type);
        // Has to follow InitParticle, which sets the colour from the type. With colour modes 1 and
        // 2 the override lasts only until the next update blends the colour again.
        if (recolour) p.colour = colour;
    }
}

void CreateChecked(int32_t systemHandle, float x, float y, int32_t type, int32_t number, bool recolour,
                   uint32_t colour) {
    ParticleSystem* system = Lookup(g_Systems, systemHandle);
    if (system == nullptr) {
        g_NormalConsole->Output("part_particles_create :: particle system does not exist!\n");
        return;
    }
    CreateIn(*system, x, y, type, number, recolour, colour);
}

// A triangle wave in [-1, 1] over `period` steps.
float WiggleFactor(int32_t age, int32_t seed, int32_t seedFactor, int32_t period, float divisor) {
    // The seed shifts the phase so that particles of equal age do not wiggle in step. The divisor
    // must be a quarter of the period: with 24 and 6, p = 0, 6, 12 and 18 give -1, 0, 1 and 0.
    const int64_t p = (static_cast<int64_t>(age) + static_cast<int64_t>(seedFactor) * seed) % period;
    float u = static_cast<float>(p) / divisor;
    if (u > 2.0f) u = 4.0f - u;
    return u - 1.0f;
}

// A positive count spawns that many particles. A negative one is a chance: for -4 the draw is
// scaled by 4 and truncated, so one particle appears when the draw is below 0.25. Zero spawns
// nothing.
void SpawnOnDeath(ParticleSystem& system, const ParticleType& type, float x, float y) {
    const int32_t n = type.deathNumber;
    if (n > 0) {
        CreateIn(system, x, y, type.deathType, n, false, 0);
    } else if (n < 0 && static_cast<int64_t>(Random_Real(1.0) * -static_cast<double>(n)) == 0) {
        CreateIn(system, x, y, type.deathType, 1, false, 0);
    }
}

void SpawnOnStep(ParticleSystem& system, const ParticleType& type, int32_t ownType, float x, float y) {
    int32_t n = type.stepNumber;
    if (n == 0) return;
    // Negative counts are a chance of a single particle, as in SpawnOnDeath. The roll comes before
    // the type check, so an unlucky roll returns without reporting an error.
    if (n < 0) {
        if (static_cast<int64_t>(Random_Real(1.0) * -static_cast<double>(n)) != 0) return;
        n = 1;
    }
    // AgeAndSpawn also visits particles appended during its pass, so a type that spawned itself on
    // every step would keep extending the array being walked.
    if (type.stepType == ownType) {
        Code_Error_Report("Error: a particle cannot spawn another of the same type", false);
        return;
    }
    CreateIn(system, x, y, type.stepType, n, false, 0);
}

// Particles whose type was destroyed die here: nothing can age, move or draw them.
void AgeAndSpawn(ParticleSystem& system) {
    // The size is read again each round, so particles spawned in this pass are aged in it too.
    // Indexing is needed because a spawn may reallocate the array and invalidate iterators.
    for (size_t i = 0; i < system.particles.size(); ++i) {
        Particle& p = system.particles[i];
        const ParticleType* type = Lookup(g_Types, p.type);
        if (type == nullptr) {
            p.alive = false;
            continue;
        }
        p.age += 1;
        // Copied out because the spawn calls below may move the array that p refers to.
        const float x = p.x, y = p.y;
        const int32_t own = p.type;
        if (p.age >= p.life) {
            p.alive = false;
            SpawnOnDeath(system, *type, x, y);  // may move the array: `p` is not used after this
        } else {
            SpawnOnStep(system, *type, own, x, y);
        }
    }
    // Closes the gaps in place and keeps the order, so the array stays oldest first. The write
    // index never passes the read index, so no unread particle is overwritten.
    size_t live = 0;
    for (size_t i = 0; i < system.particles.size(); ++i) {
        if (system.particles[i].alive) system.particles[live++] = system.particles[i];
    }
    system.particles.resize(live);
}

// Adds the gravity vector to the velocity and converts the sum back to speed and direction. Angles
// run anticlockwise in degrees while y grows downwards, hence the negated sines. Speed 3 at
// direction 0 with gravity 4 at 270 gives vx 3 and vy 4, so speed 5 and direction about 306.9.
void ApplyGravity(const ParticleType& type, Particle& p) {
    if (type.gravityAmount == 0.0f) return;
    const double a = p.direction * M_PI / 180.0, g = type.gravityDirection * M_PI / 180.0;
    const double vx = std::cos(a) * p.speed + std::cos(g) * type.gravityAmount;
    const double vy = -std::sin(a) * p.speed - std::sin(g) * type.gravityAmount;
    p.speed = static_cast<float>(std::sqrt(vx * vx + vy * vy));
    if (vx != 0.0) {
        const double d = std::atan2(vy, vx) * 180.0 / M_PI;
        // atan2 measures clockwise here because y points down, so the angle is mirrored: 53.1
        // becomes 306.9 and -90 becomes 90.
        p.direction = static_cast<float>(d > 0.0 ? 360.0 - d : -d);
    } else if (vy > 0.0) {
        p.direction = 270.0f;
    } else if (vy < 0.0) {
        p.direction = 90.0f;
    }
}

// Changes speed and direction first, then applies gravity, and only then steps the position, so a
// particle already moves with this update's values.
void Move(ParticleSystem& system) {
    for (Particle& p : system.particles) {
        const ParticleType* type = Lookup(g_Types, p.type);
        if (type == nullptr) continue;
        p.previousX = p.x;
        p.previousY = p.y;
        p.speed += type->speedIncrease;
        // Stops a negative speedIncrease from turning the particle round once it has slowed to
        // rest.
        if (p.speed < 0.0f) p.speed = 0.0f;
        p.direction += type->directionIncrease;
        p.angle += type->orientationIncrease;
        ApplyGravity(*type, p);
        // Wraps the direction into one turn: -30 becomes 330 and 725 becomes 5.
        p.direction = p.direction - 360.0f * std::floor(p.direction / 360.0f);
        const float directionFactor = WiggleFactor(p.age, p.seed, 3, 24, 6.0f);
        const float speedFactor = WiggleFactor(p.age, p.seed, 4, 20, 5.0f);
        // The wiggle goes into this step's displacement only. The stored speed and direction stay
        // free of it, so it does not build up from update to update.
        const float s = p.speed + type->speedWiggle * speedFactor;
        const float d = (p.direction + type->directionWiggle * directionFactor) * static_cast<float>(M_PI / 180.0);
        p.x += std::cos(d) * s;
        p.y -= std::sin(d) * s;
    }
}

// Runs after AgeAndSpawn, whose survivors have an age below their life, so the fade position f
// stays under 2.
void UpdateAppearance(ParticleSystem& system) {
    for (Particle& p : system.particles) {
        const ParticleType* type = Lookup(g_Types, p.type);
        if (type == nullptr) continue;
        p.size += type->sizeIncrease;
        if (p.size < 0.0f) p.size = 0.0f;
        ComputeColour(*type, p);
        // A life of zero or less uses the midpoint, which avoids dividing by zero. With life 100
        // and alphas 1, 0.5 and 0, age 25 gives f 0.5 and alpha 0.75, and age 75 gives f 1.5 and
        // alpha 0.25.
        const float f = p.life <= 0 ? 1.0f : 2.0f * static_cast<float>(p.age) / static_cast<float>(p.life);
        p.alpha = f < 1.0f ? (1.0f - f) * type->alphaStart + f * type->alphaMiddle
                           : (2.0f - f) * type->alphaMiddle + (f - 1.0f) * type->alphaEnd;
    }
}

// Bursts every emitter that has a nonzero stream count. The emitter is copied and the system
// looked up anew each round, so no pointer is held across a burst.
void RunStreams(int32_t handle) {
    ParticleSystem* system = Lookup(g_Systems, handle);
    for (size_t e = 0; system != nullptr && e < system->emitters.size(); ++e) {
        const ParticleEmitter emitter = system->emitters[e];
        if (emitter.inUse && emitter.number != 0)
            ParticleEmitter_Burst(handle, static_cast<int32_t>(e), emitter.type, emitter.number);
        system = Lookup(g_Systems, handle);
    }
}

// Null for an index out of range or an emitter marked unused. The pointer goes into the emitter
// array, so it must not be kept while emitters are added or removed.
ParticleEmitter* EmitterOf(ParticleSystem& system, int32_t emitter) {
    if (emitter < 0 || static_cast<size_t>(emitter) >= system.emitters.size()) return nullptr;
    ParticleEmitter& record = system.emitters[emitter];
    return record.inUse ? &record : nullptr;
}

// Tests a point of the unit square. Shape 1 keeps the circle of radius 0.5 round the centre, shape
// 2 the diamond touching the four sides, and other shapes keep the whole square. The corner (0, 0)
// fails both tests, with 0.5 against 0.25 and 1 against 0.5.
bool AcceptedInShape(int32_t shape, float fx, float fy) {
    if (shape == 1) return (fx - 0.5f) * (fx - 0.5f) + (fy - 0.5f) * (fy - 0.5f) <= 0.25f;
    if (shape == 2) return std::fabs(fx - 0.5f) + std::fabs(fy - 0.5f) <= 0.5f;
    return true;
}

}  // namespace

float Particle_RandomRange(float min, float max, int32_t distribution) {
    // An empty or reversed range yields min without using a random number.
    if (max - min <= 0.0f) return min;
    if (distribution != 1 && distribution != 2) return min + Uniform() * (max - min);
    float x;
    // Rejection sampling of a bell curve cut off at -3 and 3: a candidate x is kept with
    // probability exp(-x*x/2). The number of draws therefore varies from call to call.
    for (;;) {
        x = (Uniform() - 0.5f) * 6.0f;
        const float e = std::exp(-0.5f * x * x);
        if (e > Uniform()) break;
    }
    float t;
    // Distribution 1 puts the peak in the middle of the range, with x = 0 giving t = 0.5.
    // Distribution 2 moves the negative half up by 6, so values crowd at both ends: x = 0.6 gives
    // 0.1 and x = -0.6 gives 0.9.
    if (distribution == 1) {
        t = (x + 3.0f) / 6.0f;
    } else {
        if (x < 0.0f) x += 6.0f;
        t = x * 0.16666667f;
    }
    return min + t * (max - min);
}

// Types -------------------------------------------------------------------------------------

int32_t ParticleType_Create() {
    const int32_t handle = TakeSlot(g_Types);
    ParticleType_Clear(handle);
    return handle;
}

// Leaves an empty slot so that other handles keep their meaning. Particles of this type die at
// their next update, unless a new type has taken the handle by then.
void ParticleType_Destroy(int32_t type) {
    if (ParticleType_Exists(type)) g_Types[type].reset();
}

bool ParticleType_Exists(int32_t type) { return Lookup(g_Types, type) != nullptr; }
ParticleType* ParticleType_Get(int32_t type) { return Lookup(g_Types, type); }

// Resets the type in place, so its handle stays valid. The last three colour entries and the blend
// flag are carried over; everything else returns to its default.
void ParticleType_Clear(int32_t handle) {
    WithType(handle, [](ParticleType& type) {
        ParticleType cleared;
        for (int i = 3; i < 6; ++i) cleared.colour[i] = type.colour[i];
        cleared.additive = type.additive;
        type = cleared;
    });
}

// ParticleType_DestroyAll lives with the effects, which it marks as not created.

void ParticleType_SetShape(int32_t h, int32_t shape) {
    // Undoes an earlier SetSprite by returning the sprite to -1, but leaves animate, stretch and
    // randomStart as they were.
    WithType(h, [&](ParticleType& t) { t.shape = shape, t.sprite = -1; });
}
void ParticleType_SetSprite(int32_t h, int32_t sprite, bool animate, bool stretch, bool randomStart) {
    WithType(h, [&](ParticleType& t) { t.sprite = sprite, t.animate = animate, t.stretch = stretch, t.randomStart = randomStart; });
}
void ParticleType_SetSize(int32_t h, float min, float max, float increase, float wiggle) {
    WithType(h, [&](ParticleType& t) { t.sizeMin = min, t.sizeMax = max, t.sizeIncrease = increase, t.sizeWiggle = wiggle; });
}
void ParticleType_SetScale(int32_t h, float xScale, float yScale) {
    WithType(h, [&](ParticleType& t) { t.xScale = xScale, t.yScale = yScale; });
}
void ParticleType_SetLife(int32_t h, int32_t min, int32_t max) {
    WithType(h, [&](ParticleType& t) { t.lifeMin = min, t.lifeMax = max; });
}
void ParticleType_SetStep(int32_t h, int32_t number, int32_t stepType) {
    WithType(h, [&](ParticleType& t) { t.stepNumber = number, t.stepType = stepType; });
}
void ParticleType_SetDeath(int32_t h, int32_t number, int32_t deathType) {
    WithType(h, [&](ParticleType& t) { t.deathNumber = number, t.deathType = deathType; });
}
void ParticleType_SetSpeed(int32_t h, float min, float max, float increase, float wiggle) {
    WithType(h, [&](ParticleType& t) { t.speedMin = min, t.speedMax = max, t.speedIncrease = increase, t.speedWiggle = wiggle; });
}
void ParticleType_SetDirection(int32_t h, float min, float max, float increase, float wiggle) {
    WithType(h, [&](ParticleType& t) {
        t.directionMin = min, t.directionMax = max, t.directionIncrease = increase, t.directionWiggle = wiggle;
    });
}
void ParticleType_SetOrientation(int32_t h, float min, float max, float increase, float wiggle, bool relative) {
    WithType(h, [&](ParticleType& t) {
        t.orientationMin = min, t.orientationMax = max, t.orientationIncrease = increase, t.orientationWiggle = wiggle;
        t.orientationRelative = relative;
    });
}
void ParticleType_SetGravity(int32_t h, float amount, float direction) {
    WithType(h, [&](ParticleType& t) { t.gravityAmount = amount, t.gravityDirection = direction; });
}

namespace {
// Overwrites only as many entries as are given and leaves the rest. The colour array holds six, so
// a longer list must not be passed.
void SetColours(int32_t h, int32_t mode, std::initializer_list<uint32_t> colours) {
    WithType(h, [&](ParticleType& t) {
        t.colourMode = mode;
        int i = 0;
        for (uint32_t c : colours) t.colour[i++] = c;
    });
}
}  // namespace

void ParticleType_SetColour1(int32_t h, uint32_t c) { SetColours(h, 0, {c}); }
void ParticleType_SetColour2(int32_t h, uint32_t c1, uint32_t c2) { SetColours(h, 1, {c1, c2}); }
void ParticleType_SetColour3(int32_t h, uint32_t c1, uint32_t c2, uint32_t c3) { SetColours(h, 2, {c1, c2, c3}); }
void ParticleType_SetColourRGB(int32_t h, uint32_t rmin, uint32_t rmax, uint32_t gmin, uint32_t gmax, uint32_t bmin,
                               uint32_t bmax) {
    SetColours(h, 3, {rmin, rmax, gmin, gmax, bmin, bmax});
}
void ParticleType_SetColourHSV(int32_t h, uint32_t hmin, uint32_t hmax, uint32_t smin, uint32_t smax, uint32_t vmin,
                               uint32_t vmax) {
    SetColours(h, 4, {hmin, hmax, smin, smax, vmin, vmax});
}
void ParticleType_SetColourMix(int32_t h, uint32_t c1, uint32_t c2) { SetColours(h, 5, {c1, c2}); }
void ParticleType_SetAlpha1(int32_t h, float a) { ParticleType_SetAlpha3(h, a, a, a); }
// The midpoint makes the three-point fade a straight line: 1 and 0 are stored as 1, 0.5 and 0.
void ParticleType_SetAlpha2(int32_t h, float a1, float a2) { ParticleType_SetAlpha3(h, a1, (a1 + a2) / 2.0f, a2); }
void ParticleType_SetAlpha3(int32_t h, float a1, float a2, float a3) {
    WithType(h, [&](ParticleType& t) { t.alphaStart = a1, t.alphaMiddle = a2, t.alphaEnd = a3; });
}
void ParticleType_SetBlend(int32_t h, bool additive) {
    WithType(h, [&](ParticleType& t) { t.additive = additive; });
}

// Handles start from 0 again afterwards, so an old handle may later name a different type.
void ParticleTypes_FreeAll() { g_Types.clear(); g_Types.shrink_to_fit(); }

// Systems -----------------------------------------------------------------------------------

int32_t ParticleSystem_Create() { return TakeSlot(g_Systems); }

void ParticleSystem_Destroy(int32_t system) {
    if (ParticleSystem_Exists(system)) g_Systems[system].reset();
}

bool ParticleSystem_Exists(int32_t system) { return Lookup(g_Systems, system) != nullptr; }
ParticleSystem* ParticleSystem_Get(int32_t system) { return Lookup(g_Systems, system); }

void ParticleSystem_DestroyAll() { g_Systems.clear(); g_Systems.shrink_to_fit(); }

// Replaces the system with a fresh one under the same handle: particles, emitters, depth, position
// and the automatic flags are all reset.
void ParticleSystem_Clear(int32_t h) {
    WithSystem(h, [](ParticleSystem& s) { s = ParticleSystem{}; });
}
void ParticleSystem_SetDrawOrder(int32_t h, bool oldestFirst) {
    WithSystem(h, [&](ParticleSystem& s) { s.oldestFirst = oldestFirst; });
}
void ParticleSystem_SetDepth(int32_t h, float depth) {
    WithSystem(h, [&](ParticleSystem& s) { s.depth = depth; });
}
void ParticleSystem_SetPosition(int32_t h, float x, float y) {
    WithSystem(h, [&](ParticleSystem& s) { s.x = x, s.y = y; });
}
void ParticleSystem_SetAutoUpdate(int32_t h, bool on) {
    WithSystem(h, [&](ParticleSystem& s) { s.autoUpdate = on; });
}
void ParticleSystem_SetAutoDraw(int32_t h, bool on) {
    WithSystem(h, [&](ParticleSystem& s) { s.autoDraw = on; });
}

void ParticleSystem_CreateParticles(int32_t system, float x, float y, int32_t type, int32_t number) {
    CreateChecked(system, x, y, type, number, false, 0);
}

void ParticleSystem_CreateParticlesColour(int32_t system, float x, float y, int32_t type, uint32_t colour,
                                          int32_t number) {
    CreateChecked(system, x, y, type, number, true, colour);
}

void ParticleSystem_ClearParticles(int32_t h) {
    // Swapping with an empty vector gives the memory back, where clear() would keep the capacity.
    WithSystem(h, [](ParticleSystem& s) { std::vector<Particle>().swap(s.particles); });
}

int32_t ParticleSystem_Count(int32_t h) {
    const ParticleSystem* s = Lookup(g_Systems, h);
    return s == nullptr ? 0 : static_cast<int32_t>(s->particles.size());
}

void ParticleSystem_Update(int32_t h) {
    ParticleSystem* system = Lookup(g_Systems, h);
    if (system == nullptr) return;
    // Ageing comes first so that dead particles are not moved. Streams come last, so their new
    // particles keep age 0 and their birth position until the next update.
    AgeAndSpawn(*system);
    Move(*system);
    UpdateAppearance(*system);
    RunStreams(h);
}

void ParticleSystem_UpdateAll() {
    const ProfiledSection profiled(kProfileMarker, kMarkerParticleSystemUpdateAll);
    for (size_t i = 0; i < g_Systems.size(); ++i) {
        if (g_Systems[i] && g_Systems[i]->autoUpdate) ParticleSystem_Update(static_cast<int32_t>(i));
    }
}

float ParticleSystem_HighestDepth() { return ParticleSystem_NextDepthBelow(INFINITY); }

// Finds the highest depth strictly below the given one among systems with autoDraw on. Starting
// from the highest and repeating visits depths 10, 5 and 5 as 10, then 5, then kNoParticleDepth,
// which ends the walk.
float ParticleSystem_NextDepthBelow(float depth) {
    float best = kNoParticleDepth;
    for (const auto& s : g_Systems) {
        if (s && s->autoDraw && s->depth < depth && s->depth > best) best = s->depth;
    }
    return best;
}

void ParticleSystem_DrawAtDepth(float depth) {
    for (size_t i = 0; i < g_Systems.size(); ++i) {
        // Depths are floats, so they match within 0.01. Systems that share a depth are drawn in
        // handle order.
        if (g_Systems[i] && g_Systems[i]->autoDraw && std::fabs(g_Systems[i]->depth - depth) < 0.01f)
            ParticleSystem_Draw(static_cast<int32_t>(i));
    }
}

// Emitters ----------------------------------------------------------------------------------

int32_t ParticleEmitter_Create(int32_t h) {
    ParticleSystem* system = Lookup(g_Systems, h);
    if (system == nullptr) return -1;
    size_t slot = 0;
    while (slot < system->emitters.size() && system->emitters[slot].inUse) ++slot;
    // Grows the array only when no unused record was found. The assignment below wipes what a
    // former emitter left in a reused one.
    if (slot == system->emitters.size()) system->emitters.emplace_back();
    system->emitters[slot] = ParticleEmitter{};
    system->emitters[slot].inUse = true;
    return static_cast<int32_t>(slot);
}

void ParticleEmitter_Destroy(int32_t h, int32_t emitter) {
    WithSystem(h, [&](ParticleSystem& s) {
        // Only marks the record as free; removing it would shift the indices that other emitters
        // are known by.
        if (ParticleEmitter* e = EmitterOf(s, emitter)) e->inUse = false;
    });
}

void ParticleEmitter_DestroyAll(int32_t h) {
    WithSystem(h, [](ParticleSystem& s) { std::vector<ParticleEmitter>().swap(s.emitters); });
}

bool ParticleEmitter_Exists(int32_t h, int32_t emitter) {
    ParticleSystem* s = Lookup(g_Systems, h);
    return s != nullptr && EmitterOf(*s, emitter) != nullptr;
}

void ParticleEmitter_Clear(int32_t h, int32_t emitter) {
    WithSystem(h, [&](ParticleSystem& s) {
        // Region and stream return to their defaults, but inUse stays set so the emitter keeps
        // existing.
        if (ParticleEmitter* e = EmitterOf(s, emitter)) *e = ParticleEmitter{.inUse = true};
    });
}

void ParticleEmitter_SetRegion(int32_t h, int32_t emitter, float xMin, float xMax, float yMin, float yMax,
                               int32_t shape, int32_t distribution) {
    WithSystem(h, [&](ParticleSystem& s) {
        if (ParticleEmitter* e = EmitterOf(s, emitter)) {
            e->xMin = xMin, e->xMax = xMax, e->yMin = yMin, e->yMax = yMax;
            e->shape = shape, e->distribution = distribution;
        }
    });
}

// Places each particle by drawing a point in the unit square, redrawing until the shape accepts
// it, then scaling it to the region.
void ParticleEmitter_Burst(int32_t h, int32_t emitter, int32_t type, int32_t number) {
    ParticleSystem* system = Lookup(g_Systems, h);
    if (system == nullptr) return;
    const ParticleEmitter* found = EmitterOf(*system, emitter);
    if (found == nullptr) return;
    const ParticleEmitter e = *found;
    // A negative number is a chance, not a count: one particle appears only if the draw comes up
    // 0.
    if (number < 0) {
        if (Random_Int(-number) != 0) return;
        number = 1;
    }
    const size_t needed = system->particles.size() + static_cast<size_t>(number);
    if (system->particles.capacity() <= needed) system->particles.reserve(needed);
    for (int32_t i = 0; i < number; ++i) {
        float fx, fy;
        do {
            fx = Particle_RandomRange(0.0f, 1.0f, e.distribution);
            fy = Particle_RandomRange(0.0f, 1.0f, e.distribution);
            // Distribution 2 favours both ends of each axis, which would gather points at the
            // corners. Making one axis, chosen at random, even again spreads them along the sides
            // instead.
            if (e.distribution == 2 && e.shape != 3) {
                if (Random_Real(1.0) < 0.5) {
                    fx = Uniform();
                } else {
                    fy = Uniform();
                }
            }
        } while (!AcceptedInShape(e.shape, fx, fy));
        const float x = e.xMin + (e.xMax - e.xMin) * fx;
        // Shape 3 is a line: using fx for both axes keeps the point on the diagonal from (xMin,
        // yMin) to (xMax, yMax). With x 0 to 100, y 0 to 50 and fx 0.25 it lands at (25, 12.5).
        const float y = e.yMin + (e.yMax - e.yMin) * (e.shape == 3 ? fx : fy);
        CreateIn(*system, x, y, type, 1, false, 0);
    }
}

// Only records the request; RunStreams carries it out on each update of the system. A number of 0
// stops the stream.
void ParticleEmitter_Stream(int32_t h, int32_t emitter, int32_t type, int32_t number) {
    WithSystem(h, [&](ParticleSystem& s) {
        if (ParticleEmitter* e = EmitterOf(s, emitter)) e->type = type, e->number = number;
    });
}

// Module ------------------------------------------------------------------------------------

void ParticleModule_Init() {
    ParticleType_DestroyAll();
    ParticleSystem_DestroyAll();
}
