// The particle built-ins (part_type_*, part_system_*, part_particles_*,
// part_emitter_*, effect_*) and the twelve ready-made effects in three sizes.
#include "graphics/ParticleFunctions.h"

#include <cmath>

#include "code/ArgReaders.h"
#include "code/BuiltinFunctions.h"
#include "core/HookCensus.h"
#include "core/NumberConversion.h"
#include "core/Random.h"
#include "core/TaggedValue.h"
#include "graphics/ParticleSystems.h"

// Each hook may be null. The readers below then assume 30 for both rates and 0 for the room's
// width and height.
EffectRoomHooks g_EffectRoomHooks;
HOOK_CENSUS_TABLE(g_EffectRoomHooks, "graphics.EffectRoomHooks", roomWidth, roomHeight, roomSpeed, framesPerSecond);

namespace {

// Both systems are made by the first effect, not at start-up, and the handles are -1 until then.
int32_t g_EffectBelow = -1, g_EffectAbove = -1;
// True while g_EffectTypes holds live handles. It must be cleared whenever all types are freed, or
// effects would go on using dead handles.
bool g_EffectTypesCreated = false;
// Explosion A and B per size, then one per size for ring .. cloud, then rain and snow.
int32_t g_EffectTypes[35];

// The values index the three-entry tables below and are added to the first type index of a kind,
// so they must stay 0, 1 and 2.
enum EffectSize { kSmall = 0, kMedium = 1, kLarge = 2 };

int32_t Round(double v) { return DoubleToInt32Round(v); }

// Scales per-step amounts so that effects look alike above 30 steps a second; at 30 or less
// nothing changes. Speeds and growth are multiplied by the factor, and lifetimes are divided by
// it.
float SpeedFactor() {
    const double rs = g_EffectRoomHooks.roomSpeed != nullptr ? g_EffectRoomHooks.roomSpeed() : 30.0;
    const double fps = g_EffectRoomHooks.framesPerSecond != nullptr ? g_EffectRoomHooks.framesPerSecond() : 30.0;
    if (rs <= 30.0 || fps <= 30.0) return 1.0f;
    // The room speed counts while the measured rate is near it, and the measured rate otherwise.
    // 60 against 60 gives 30 / 60 = 0.5; 60 against 40 has a ratio of 1.5 and gives 30 / 40 =
    // 0.75.
    return static_cast<float>(rs / fps < 1.2 ? 30.0 / rs : 30.0 / fps);
}

// Divides where the speeds multiply: with a factor of 0.5 a life of 20 becomes 40 steps at half
// the speed, so the distance covered stays the same.
void Life(int32_t type, double a, double b, float f) { ParticleType_SetLife(type, Round(a / f), Round(b / f)); }

// Works for kinds that keep three types in a row, as in 12 + kLarge = 14. The explosion stores its
// types in pairs per size and does not use it.
int32_t TypeFor(int32_t firstIndex, EffectSize size) { return g_EffectTypes[firstIndex + size]; }

// Combines two types: twenty particles of the first fly outward in the given colour, and a single
// black one of the second grows in the middle without being given a speed. As in the other
// effects, the type's settings are written again at each call, so a changed speed factor takes
// hold with the next effect.
void Explosion(int32_t system, float x, float y, EffectSize size, uint32_t colour, float f) {
    static constexpr float kSize[3] = {0.1f, 0.3f, 0.4f}, kGrowA[3] = {0.05f, 0.1f, 0.2f}, kGrowB[3] = {0.1f, 0.2f, 0.4f};
    static constexpr float kSpeed[3] = {2, 4, 7}, kSlow[3] = {-0.1f, -0.18f, -0.2f};
    static constexpr int kLifeA[3][2] = {{10, 15}, {12, 17}, {15, 20}}, kLifeB[3] = {15, 17, 20};
    // Pairs per size: small uses entries 0 and 1, medium 2 and 3, large 4 and 5.
    const int32_t a = g_EffectTypes[size * 2], b = g_EffectTypes[size * 2 + 1];
    ParticleType_SetShape(a, 10);
    ParticleType_SetSize(a, kSize[size], kSize[size], kGrowA[size] * f, 0);
    ParticleType_SetOrientation(a, 0, 360, 0, 0, false);
    ParticleType_SetDirection(a, 0, 360, 0, 0);
    // The negative increment slows the particles down as they fly. Equal minimum and maximum give
    // all of them the same starting speed, so only direction and life vary.
    ParticleType_SetSpeed(a, kSpeed[size] * f, kSpeed[size] * f, kSlow[size] * f, 0);
    ParticleType_SetAlpha2(a, 0.6f, 0);
    Life(a, kLifeA[size][0], kLifeA[size][1], f);
    ParticleType_SetShape(b, 10);
    ParticleType_SetSize(b, kSize[size], kSize[size], kGrowB[size] * f, 0);
    ParticleType_SetOrientation(b, 0, 360, 0, 0, false);
    ParticleType_SetAlpha2(b, 0.8f, 0);
    Life(b, kLifeB[size], kLifeB[size], f);
    ParticleSystem_CreateParticlesColour(system, x, y, a, colour, 20);
    // Colour 0 is black, whatever colour the caller asked for.
    ParticleSystem_CreateParticlesColour(system, x, y, b, 0, 1);
}

// Only sets up the type; Effect_Create adds the one particle afterwards.
void RingOrEllipse(int32_t type, EffectSize size, bool ellipse, float f) {
    static constexpr float kRing[3] = {0.15f, 0.25f, 0.4f}, kEllipse[3] = {0.2f, 0.35f, 0.6f};
    static constexpr int kLife[3][2] = {{10, 12}, {13, 15}, {18, 20}};
    ParticleType_SetShape(type, 6);
    ParticleType_SetAlpha2(type, 1, 0);
    // The size starts at 0 and is all growth: a small ring gains 0.15 a step and lives 10 to 12
    // steps, so it ends near 1.5 to 1.8 times the 64-pixel shape. A lower factor slows the growth
    // and lengthens the life to match.
    ParticleType_SetSize(type, 0, 0, (ellipse ? kEllipse : kRing)[size] * f, 0);
    // Half the height makes the ellipse out of the same ring shape.
    if (ellipse) ParticleType_SetScale(type, 1, 0.5f);
    Life(type, kLife[size][0], kLife[size][1], f);
}

// Sets up the type only; the number of sparks is chosen in Effect_Create.
void Firework(int32_t type, EffectSize size, float f) {
    static constexpr float kSpeed[3] = {3, 6, 8}, kGravity[3] = {0.1f, 0.15f, 0.17f};
    static constexpr int kLife[3][2] = {{15, 25}, {20, 30}, {30, 40}};
    ParticleType_SetShape(type, 8);
    ParticleType_SetSize(type, 0.1f, 0.2f, 0, 0);
    // The slowest sparks start at the same low speed for every size, so the burst is filled in and
    // not just a shell; the top speed is what grows with the size.
    ParticleType_SetSpeed(type, 0.5f * f, kSpeed[size] * f, 0, 0);
    ParticleType_SetDirection(type, 0, 360, 0, 0);
    // Alpha ends at 0.4 and not 0, so the sparks vanish at the end of their life and do not fade
    // out fully.
    ParticleType_SetAlpha2(type, 1, 0.4f);
    Life(type, kLife[size][0], kLife[size][1], f);
    // Direction 270 pulls downward, opposite to the 90 that rising smoke uses.
    ParticleType_SetGravity(type, kGravity[size] * f, 270);
}

// Adds its own particles, unlike the effects that only set up a type, because each puff needs its
// own place.
void Smoke(int32_t system, int32_t type, float x, float y, EffectSize size, uint32_t colour, bool up, float f) {
    static constexpr float kMin[3] = {0.2f, 0.4f, 0.4f}, kMax[3] = {0.4f, 0.7f, 1.0f};
    static constexpr float kSpeed[3][2] = {{3, 4}, {5, 6}, {6, 7}};
    static constexpr int kLife[3] = {25, 30, 50}, kCount[3] = {6, 11, 16}, kSpread[3] = {10, 30, 60};
    ParticleType_SetShape(type, 10);
    ParticleType_SetSize(type, kMin[size], kMax[size], -0.01f * f, 0);
    ParticleType_SetAlpha2(type, 0.4f, 0);
    Life(type, kLife[size], kLife[size], f);
    // Still smoke gets no speed here. Both forms have their own types (entries 15 to 17 and 18 to
    // 20), so the speed set for rising smoke cannot reach the still one.
    if (up) {
        ParticleType_SetSpeed(type, kSpeed[size][0] * f, kSpeed[size][1] * f, 0, 0);
        ParticleType_SetDirection(type, 90, 90, 0, 0);
    }
    const int32_t k = kSpread[size];
    for (int32_t i = 0; i < kCount[size]; ++i) {
        // Taking away half the spread centres the puffs on the given point. The y offset is drawn
        // before the x offset; swapping the two lines would place the puffs differently for the
        // same random sequence.
        const float dy = static_cast<float>(Random_Int(k) - k / 2);
        const float dx = static_cast<float>(Random_Int(k) - k / 2);
        ParticleSystem_CreateParticlesColour(system, x + dx, y + dy, type, colour, 1);
    }
}

// Shared by the three kinds that show one turned, shrinking shape. The tables belong together:
// start size divided by shrink equals the life, as in 0.4 / 0.02 = 20, 0.75 / 0.03 = 25 and 1.2 /
// 0.04 = 30, so the shape reaches size 0 as it dies. Change one table and the others must follow.
void StarLike(int32_t type, int32_t shape, EffectSize size, float f) {
    static constexpr float kSize[3] = {0.4f, 0.75f, 1.2f}, kShrink[3] = {-0.02f, -0.03f, -0.04f};
    static constexpr int kLife[3] = {20, 25, 30};
    ParticleType_SetShape(type, shape);
    ParticleType_SetSize(type, kSize[size], kSize[size], kShrink[size] * f, 0);
    ParticleType_SetOrientation(type, 0, 360, 0, 0, false);
    // With a factor of 0.5 the small shape shrinks by 0.01 over 40 steps, which again uses up 0.4.
    Life(type, kLife[size], kLife[size], f);
}

void Cloud(int32_t type, EffectSize size, float f) {
    static constexpr float kSize[3] = {2, 4, 8};
    ParticleType_SetShape(type, 10);
    ParticleType_SetSize(type, kSize[size], kSize[size], 0, 0);
    ParticleType_SetScale(type, 1, 0.5f);
    // Fades in from nothing to 0.3 and out again, so the cloud neither pops up nor cuts off. The
    // life is 100 steps for every size before scaling; only the extent differs.
    ParticleType_SetAlpha3(type, 0, 0.3f, 0);
    Life(type, 100, 100, f);
}

double RoomWidth() { return g_EffectRoomHooks.roomWidth != nullptr ? g_EffectRoomHooks.roomWidth() : 0.0; }
double RoomHeight() { return g_EffectRoomHooks.roomHeight != nullptr ? g_EffectRoomHooks.roomHeight() : 0.0; }

// Takes no position: the drops are spread over the width of the room, so the x and y of the effect
// call have no influence on rain or snow. The size selects only how many particles one call adds.
void Weather(int32_t system, int32_t type, EffectSize size, uint32_t colour, bool snow, float f) {
    static constexpr int kRain[3] = {2, 5, 9}, kSnow[3] = {1, 3, 7};
    if (snow) {
        ParticleType_SetShape(type, 13);
        ParticleType_SetSize(type, 0.1f, 0.25f, 0, 0);
        ParticleType_SetAlpha1(type, 0.6f);
        ParticleType_SetOrientation(type, 0, 360, 0, 0, false);
        ParticleType_SetSpeed(type, 2.5f * f, 3 * f, 0, 0);
        // Flakes leave within 30 degrees of straight down and sway by the wiggle in the last
        // argument.
        ParticleType_SetDirection(type, 240, 300, 0, 20);
    } else {
        ParticleType_SetShape(type, 3);
        ParticleType_SetSize(type, 0.2f, 0.3f, 0, 0);
        // Relative orientation adds the direction of travel to the angle, which lays each
        // line-shaped drop along its own path.
        ParticleType_SetOrientation(type, 0, 0, 0, 0, true);
        ParticleType_SetSpeed(type, 7 * f, 7 * f, 0, 0);
        // Ten degrees off straight down, so rain drifts a little to the left.
        ParticleType_SetDirection(type, 260, 260, 0, 0);
        ParticleType_SetAlpha1(type, 0.4f);
    }
    // Long enough to cross the room. With a height of 480 and a factor of 1, rain lives 96 steps
    // and covers 96 * 7 = 672 pixels; snow lives 240 steps and covers at least 600. Without a
    // height hook the life comes out as 0.
    const int32_t life = Round(RoomHeight() * (snow ? 0.5 : 0.2) / f);
    ParticleType_SetLife(type, life, life);
    const int32_t count = (snow ? kSnow : kRain)[size];
    for (int32_t i = 0; i < count; ++i) {
        // The 30 taken away lifts the start above the top edge, so particles fall into view and do
        // not appear in it.
        const float y = static_cast<float>(Random_Real(20.0) - 30.0);
        // The spread is 1.2 times the width, so 768 pixels for a room of 640. For rain the surplus
        // lies past the right edge, from where the drift carries drops in; snow drifts both ways
        // and is shifted 60 pixels to the left.
        const float x = static_cast<float>(Random_Real(1.0) * 1.2 * RoomWidth() - (snow ? 60.0 : 0.0));
        ParticleSystem_CreateParticlesColour(system, x, y, type, colour, 1);
    }
}

// Called before each effect. The systems are checked by handle every time, because a script can
// destroy them with part_system_destroy; a lost one is made anew with its depth.
void EnsureSystems() {
    if (!ParticleSystem_Exists(g_EffectBelow)) {
        g_EffectBelow = ParticleSystem_Create();
        // The far ends of the depth range put one system behind ordinary content and the other, at
        // -100000, in front.
        ParticleSystem_SetDepth(g_EffectBelow, 100000);
    }
    if (!ParticleSystem_Exists(g_EffectAbove)) {
        g_EffectAbove = ParticleSystem_Create();
        ParticleSystem_SetDepth(g_EffectAbove, -100000);
    }
    // Unlike the systems, the types are not checked one by one: the flag alone decides, and all 35
    // are made together.
    if (g_EffectTypesCreated) return;
    g_EffectTypesCreated = true;
    for (int32_t& type : g_EffectTypes) type = ParticleType_Create();
}

}  // namespace

// Frees every type, those of scripts and effects alike, and clears the flag so that the next
// effect makes 35 new ones.
void ParticleType_DestroyAll() {
    ParticleTypes_FreeAll();
    g_EffectTypesCreated = false;
}

// Particles refer to types and types to shape textures, so the teardown goes from the users to
// what they use.
void ParticleModule_Shutdown() {
    ParticleSystem_DestroyAll();
    ParticleType_DestroyAll();
    Particle_FreeShapeTextures();
    // Forgetting the handles makes a later effect create its own systems, even if the old numbers
    // have been given to others by then.
    g_EffectBelow = g_EffectAbove = -1;
}

void Effect_Create(bool below, int32_t kind, float x, float y, int32_t sizeArg, uint32_t colour) {
    // An unknown kind returns before anything is created, so it leaves no empty systems behind.
    if (kind < 0 || kind > 11) return;
    EnsureSystems();
    const int32_t system = below ? g_EffectBelow : g_EffectAbove;
    // Anything other than 0 or 2 counts as medium: 1 does, but so do 7 and -3.
    const EffectSize size = sizeArg == 0 ? kSmall : (sizeArg == 2 ? kLarge : kMedium);
    const float f = SpeedFactor();
    // Per-size type indices of the kinds after the explosion (ring at 6, ellipse at 9, ...).
    const auto sized = [&](int32_t first) { return TypeFor(first, size); };
    switch (kind) {
        case 0: Explosion(system, x, y, size, colour, f); return;
        case 1: RingOrEllipse(sized(6), size, false, f); ParticleSystem_CreateParticlesColour(system, x, y, sized(6), colour, 1); return;
        case 2: RingOrEllipse(sized(9), size, true, f); ParticleSystem_CreateParticlesColour(system, x, y, sized(9), colour, 1); return;
        case 3: {
            static constexpr int kCount[3] = {75, 150, 250};
            Firework(sized(12), size, f);
            ParticleSystem_CreateParticlesColour(system, x, y, sized(12), colour, kCount[size]);
            return;
        }
        case 4: Smoke(system, sized(15), x, y, size, colour, false, f); return;
        case 5: Smoke(system, sized(18), x, y, size, colour, true, f); return;
        case 6: case 7: case 8: {
            static constexpr int kShape[3] = {4, 9, 8};
            // Three types per kind from entry 21 on: kind 7 in large size uses 21 + 3 + 2 = 26,
            // with shape 9. The ranges do not overlap, so one kind cannot disturb the settings of
            // another.
            const int32_t type = sized(21 + (kind - 6) * 3);
            StarLike(type, kShape[kind - 6], size, f);
            ParticleSystem_CreateParticlesColour(system, x, y, type, colour, 1);
            return;
        }
        case 9: Cloud(sized(30), size, f); ParticleSystem_CreateParticlesColour(system, x, y, sized(30), colour, 1); return;
        // Rain and snow have one type each for all sizes, so these entries are used directly and
        // not through the size offset.
        case 10: Weather(system, g_EffectTypes[33], size, colour, false, f); return;
        default: Weather(system, g_EffectTypes[34], size, colour, true, f); return;
    }
}

// Removes the particles but keeps the handles of the systems and types, so the next effect can
// reuse them.
void Effect_Clear() {
    ParticleSystem_ClearParticles(g_EffectBelow);
    ParticleSystem_ClearParticles(g_EffectAbove);
}

// Gives -1 before the first effect and after the module's shutdown, since the systems are made on
// demand.
int32_t Effect_SystemBelow() { return g_EffectBelow; }
int32_t Effect_SystemAbove() { return g_EffectAbove; }
// Indices outside 0..34 give -1 instead of reading past the table.
int32_t Effect_TypeHandle(int32_t index) { return index >= 0 && index < 35 ? g_EffectTypes[index] : -1; }

// Built-ins ---------------------------------------------------------------------------------

namespace {

// Script numbers arrive as reals, so handles, counts and enumerated values are rounded to whole
// numbers here.
int32_t H(const CTaggedValue* args, int32_t i) { return DoubleToInt32Round(Arg_ReadReal(args, i)); }
// Goes through the signed conversion first, so -1 becomes 0xFFFFFFFF.
uint32_t C(const CTaggedValue* args, int32_t i) { return static_cast<uint32_t>(H(args, i)); }
float F(const CTaggedValue* args, int32_t i) { return static_cast<float>(Arg_ReadReal(args, i)); }
// The threshold is a half, not zero: 0.4 and all negative numbers, -1 included, read as false.
bool B(const CTaggedValue* args, int32_t i) { return Arg_ReadReal(args, i) >= 0.5; }
void SetReal(CTaggedValue& result, double v) { TaggedValue_SetReal(&result, v); }

// The parameters args and result come from the macro. The casts to void mark the one a function
// leaves alone; where that is result, it stays as the caller prepared it.
RUNNER_BUILTIN(F_PartTypeCreate) { (void)args; SetReal(result, ParticleType_Create()); }
RUNNER_BUILTIN(F_PartTypeDestroy) { (void)result; ParticleType_Destroy(H(args, 0)); }
// Truth values go back to scripts as the reals 1 and 0, here and in the other exists functions.
RUNNER_BUILTIN(F_PartTypeExists) { SetReal(result, ParticleType_Exists(H(args, 0)) ? 1 : 0); }
RUNNER_BUILTIN(F_PartTypeClear) { (void)result; ParticleType_Clear(H(args, 0)); }
RUNNER_BUILTIN(F_PartTypeShape) { (void)result; ParticleType_SetShape(H(args, 0), H(args, 1)); }
RUNNER_BUILTIN(F_PartTypeSprite) { (void)result; ParticleType_SetSprite(H(args, 0), H(args, 1), B(args, 2), B(args, 3), B(args, 4)); }
RUNNER_BUILTIN(F_PartTypeSize) { (void)result; ParticleType_SetSize(H(args, 0), F(args, 1), F(args, 2), F(args, 3), F(args, 4)); }
RUNNER_BUILTIN(F_PartTypeScale) { (void)result; ParticleType_SetScale(H(args, 0), F(args, 1), F(args, 2)); }
RUNNER_BUILTIN(F_PartTypeLife) { (void)result; ParticleType_SetLife(H(args, 0), H(args, 1), H(args, 2)); }
RUNNER_BUILTIN(F_PartTypeStep) { (void)result; ParticleType_SetStep(H(args, 0), H(args, 1), H(args, 2)); }
RUNNER_BUILTIN(F_PartTypeDeath) { (void)result; ParticleType_SetDeath(H(args, 0), H(args, 1), H(args, 2)); }
RUNNER_BUILTIN(F_PartTypeSpeed) { (void)result; ParticleType_SetSpeed(H(args, 0), F(args, 1), F(args, 2), F(args, 3), F(args, 4)); }
RUNNER_BUILTIN(F_PartTypeDirection) { (void)result; ParticleType_SetDirection(H(args, 0), F(args, 1), F(args, 2), F(args, 3), F(args, 4)); }
RUNNER_BUILTIN(F_PartTypeOrientation) {
    (void)result;
    ParticleType_SetOrientation(H(args, 0), F(args, 1), F(args, 2), F(args, 3), F(args, 4), B(args, 5));
}
RUNNER_BUILTIN(F_PartTypeGravity) { (void)result; ParticleType_SetGravity(H(args, 0), F(args, 1), F(args, 2)); }
RUNNER_BUILTIN(F_PartTypeColourMix) { (void)result; ParticleType_SetColourMix(H(args, 0), C(args, 1), C(args, 2)); }
RUNNER_BUILTIN(F_PartTypeColourRGB) {
    (void)result;
    // Three pairs follow the type handle, and all six go through the whole-number conversion, so
    // fractions are rounded and not kept. The HSV form below reads its arguments in the same way.
    ParticleType_SetColourRGB(H(args, 0), C(args, 1), C(args, 2), C(args, 3), C(args, 4), C(args, 5), C(args, 6));
}
RUNNER_BUILTIN(F_PartTypeColourHSV) {
    (void)result;
    ParticleType_SetColourHSV(H(args, 0), C(args, 1), C(args, 2), C(args, 3), C(args, 4), C(args, 5), C(args, 6));
}
RUNNER_BUILTIN(F_PartTypeColour1) { (void)result; ParticleType_SetColour1(H(args, 0), C(args, 1)); }
RUNNER_BUILTIN(F_PartTypeColour2) { (void)result; ParticleType_SetColour2(H(args, 0), C(args, 1), C(args, 2)); }
RUNNER_BUILTIN(F_PartTypeColour3) { (void)result; ParticleType_SetColour3(H(args, 0), C(args, 1), C(args, 2), C(args, 3)); }
RUNNER_BUILTIN(F_PartTypeAlpha1) { (void)result; ParticleType_SetAlpha1(H(args, 0), F(args, 1)); }
RUNNER_BUILTIN(F_PartTypeAlpha2) { (void)result; ParticleType_SetAlpha2(H(args, 0), F(args, 1), F(args, 2)); }
RUNNER_BUILTIN(F_PartTypeAlpha3) { (void)result; ParticleType_SetAlpha3(H(args, 0), F(args, 1), F(args, 2), F(args, 3)); }
RUNNER_BUILTIN(F_PartTypeBlend) { (void)result; ParticleType_SetBlend(H(args, 0), B(args, 1)); }
RUNNER_BUILTIN(F_PartSystemCreate) { (void)args; SetReal(result, ParticleSystem_Create()); }
RUNNER_BUILTIN(F_PartSystemDestroy) { (void)result; ParticleSystem_Destroy(H(args, 0)); }
RUNNER_BUILTIN(F_PartSystemExists) { SetReal(result, ParticleSystem_Exists(H(args, 0)) ? 1 : 0); }
RUNNER_BUILTIN(F_PartSystemClear) { (void)result; ParticleSystem_Clear(H(args, 0)); }
RUNNER_BUILTIN(F_PartSystemDrawOrder) { (void)result; ParticleSystem_SetDrawOrder(H(args, 0), B(args, 1)); }
RUNNER_BUILTIN(F_PartSystemDepth) { (void)result; ParticleSystem_SetDepth(H(args, 0), F(args, 1)); }
RUNNER_BUILTIN(F_PartSystemPosition) { (void)result; ParticleSystem_SetPosition(H(args, 0), F(args, 1), F(args, 2)); }
RUNNER_BUILTIN(F_PartSystemAutoUpdate) { (void)result; ParticleSystem_SetAutoUpdate(H(args, 0), B(args, 1)); }
RUNNER_BUILTIN(F_PartSystemAutoDraw) { (void)result; ParticleSystem_SetAutoDraw(H(args, 0), B(args, 1)); }
RUNNER_BUILTIN(F_PartSystemUpdate) { (void)result; ParticleSystem_Update(H(args, 0)); }
// Draws at once: ParticleSystem_Draw does not look at the automatic drawing switch, so a script
// may call this for a system with that switch off.
RUNNER_BUILTIN(F_PartSystemDrawIt) { (void)result; ParticleSystem_Draw(H(args, 0)); }
RUNNER_BUILTIN(F_PartParticlesCreate) {
    (void)result;
    ParticleSystem_CreateParticles(H(args, 0), F(args, 1), F(args, 2), H(args, 3), H(args, 4));
}
RUNNER_BUILTIN(F_PartParticlesCreateColour) {
    (void)result;
    // The colour comes before the number, so the count is argument 5 here but argument 4 in the
    // plain form above.
    ParticleSystem_CreateParticlesColour(H(args, 0), F(args, 1), F(args, 2), H(args, 3), C(args, 4), H(args, 5));
}
RUNNER_BUILTIN(F_PartParticlesClear) { (void)result; ParticleSystem_ClearParticles(H(args, 0)); }
RUNNER_BUILTIN(F_PartParticlesCount) { SetReal(result, ParticleSystem_Count(H(args, 0))); }
RUNNER_BUILTIN(F_PartEmitterCreate) { SetReal(result, ParticleEmitter_Create(H(args, 0))); }
RUNNER_BUILTIN(F_PartEmitterDestroy) { (void)result; ParticleEmitter_Destroy(H(args, 0), H(args, 1)); }
RUNNER_BUILTIN(F_PartEmitterDestroyAll) { (void)result; ParticleEmitter_DestroyAll(H(args, 0)); }
RUNNER_BUILTIN(F_PartEmitterExists) { SetReal(result, ParticleEmitter_Exists(H(args, 0), H(args, 1)) ? 1 : 0); }
RUNNER_BUILTIN(F_PartEmitterClear) { (void)result; ParticleEmitter_Clear(H(args, 0), H(args, 1)); }
RUNNER_BUILTIN(F_PartEmitterRegion) {
    (void)result;
    // The four bounds keep their fractions; the last two arguments are selectors and are rounded.
    ParticleEmitter_SetRegion(H(args, 0), H(args, 1), F(args, 2), F(args, 3), F(args, 4), F(args, 5), H(args, 6), H(args, 7));
}
RUNNER_BUILTIN(F_PartEmitterBurst) { (void)result; ParticleEmitter_Burst(H(args, 0), H(args, 1), H(args, 2), H(args, 3)); }
RUNNER_BUILTIN(F_PartEmitterStream) { (void)result; ParticleEmitter_Stream(H(args, 0), H(args, 1), H(args, 2), H(args, 3)); }
// This and the next function differ only in the first argument, which picks the system behind or
// in front.
RUNNER_BUILTIN(F_EffectCreateBelow) { (void)result; Effect_Create(true, H(args, 0), F(args, 1), F(args, 2), H(args, 3), C(args, 4)); }
RUNNER_BUILTIN(F_EffectCreateAbove) { (void)result; Effect_Create(false, H(args, 0), F(args, 1), F(args, 2), H(args, 3), C(args, 4)); }
RUNNER_BUILTIN(F_EffectClear) { (void)result; (void)args; Effect_Clear(); }

}  // namespace

// Ties each script name to its function and argument count. The functions read their arguments by
// index without checking how many there are, so a count must be at least the highest index read
// plus one: orientation reads index 5 and therefore has 6. Both spellings of colour share a
// function, and the names without a digit mean the three-value form. The size comes from a
// constant, so a new row means changing that constant too: with too few rows, empty ones would
// fill the end.
const BuiltinRow kParticleFunctionRows[kParticleFunctionRowCount] = {
    {"part_type_create", F_PartTypeCreate, 0},
    {"part_type_destroy", F_PartTypeDestroy, 1},
    {"part_type_exists", F_PartTypeExists, 1},
    {"part_type_clear", F_PartTypeClear, 1},
    {"part_type_shape", F_PartTypeShape, 2},
    {"part_type_sprite", F_PartTypeSprite, 5},
    {"part_type_size", F_PartTypeSize, 5},
    {"part_type_scale", F_PartTypeScale, 3},
    {"part_type_life", F_PartTypeLife, 3},
    {"part_type_step", F_PartTypeStep, 3},
    {"part_type_death", F_PartTypeDeath, 3},
    {"part_type_speed", F_PartTypeSpeed, 5},
    {"part_type_direction", F_PartTypeDirection, 5},
    {"part_type_orientation", F_PartTypeOrientation, 6},
    {"part_type_gravity", F_PartTypeGravity, 3},
    {"part_type_color_mix", F_PartTypeColourMix, 3},
    {"part_type_colour_mix", F_PartTypeColourMix, 3},
    {"part_type_color_rgb", F_PartTypeColourRGB, 7},
    {"part_type_colour_rgb", F_PartTypeColourRGB, 7},
    {"part_type_color_hsv", F_PartTypeColourHSV, 7},
    {"part_type_colour_hsv", F_PartTypeColourHSV, 7},
    {"part_type_color1", F_PartTypeColour1, 2},
    {"part_type_colour1", F_PartTypeColour1, 2},
    {"part_type_color2", F_PartTypeColour2, 3},
    {"part_type_colour2", F_PartTypeColour2, 3},
    {"part_type_color3", F_PartTypeColour3, 4},
    {"part_type_color", F_PartTypeColour3, 4},
    {"part_type_colour3", F_PartTypeColour3, 4},
    {"part_type_colour", F_PartTypeColour3, 4},
    {"part_type_alpha1", F_PartTypeAlpha1, 2},
    {"part_type_alpha2", F_PartTypeAlpha2, 3},
    {"part_type_alpha3", F_PartTypeAlpha3, 4},
    {"part_type_alpha", F_PartTypeAlpha3, 4},
    {"part_type_blend", F_PartTypeBlend, 2},
    {"part_system_create", F_PartSystemCreate, 0},
    {"part_system_destroy", F_PartSystemDestroy, 1},
    {"part_system_exists", F_PartSystemExists, 1},
    {"part_system_clear", F_PartSystemClear, 1},
    {"part_system_draw_order", F_PartSystemDrawOrder, 2},
    {"part_system_depth", F_PartSystemDepth, 2},
    {"part_system_position", F_PartSystemPosition, 3},
    {"part_system_automatic_update", F_PartSystemAutoUpdate, 2},
    {"part_system_automatic_draw", F_PartSystemAutoDraw, 2},
    {"part_system_update", F_PartSystemUpdate, 1},
    {"part_system_drawit", F_PartSystemDrawIt, 1},
    {"part_particles_create", F_PartParticlesCreate, 5},
    {"part_particles_create_color", F_PartParticlesCreateColour, 6},
    {"part_particles_create_colour", F_PartParticlesCreateColour, 6},
    {"part_particles_clear", F_PartParticlesClear, 1},
    {"part_particles_count", F_PartParticlesCount, 1},
    {"part_emitter_create", F_PartEmitterCreate, 1},
    {"part_emitter_destroy", F_PartEmitterDestroy, 2},
    {"part_emitter_destroy_all", F_PartEmitterDestroyAll, 1},
    {"part_emitter_exists", F_PartEmitterExists, 2},
    {"part_emitter_clear", F_PartEmitterClear, 2},
    {"part_emitter_region", F_PartEmitterRegion, 8},
    {"part_emitter_burst", F_PartEmitterBurst, 4},
    {"part_emitter_stream", F_PartEmitterStream, 4},
    {"effect_create_below", F_EffectCreateBelow, 5},
    {"effect_create_above", F_EffectCreateAbove, 5},
    {"effect_clear", F_EffectClear, 0},
};

// The names in the table are registered only here, so this has to run before scripts look any of
// them up.
void InitParticleFunctions() {
    Code_Function_RegisterRows(kParticleFunctionRows);
}
