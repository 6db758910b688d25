// The level's two particle systems and the 21 particle types every emitter of
// a level uses through the player-1 craft: sparks, plasma, explosions, smoke,
// splashes and fog. One table row per type, set up in the row order.
#include "VoreVevazo.h"

namespace fwl::craft {

namespace {

// The set flag tells a value that was given from one left out, so zeros can still be meant. Only
// the size Triple is tested for it; speed is sent for each type whatever its flag says.
struct Triple {
    bool set;
    double a, b, c;
};
// Depending on the field, the two numbers are a minimum and a maximum (direction, life), an x and
// a y factor (scale), or an amount and an angle (gravity).
struct Pair {
    bool set;
    double a, b;
};
// T and P mark their value as given, so T(0, 0, 0) still sends a speed of zero, while kNoTriple
// and kNoPair stand for a value the row doesn't have.
constexpr Triple T(double a, double b, double c) { return {true, a, b, c}; }
constexpr Pair P(double a, double b) { return {true, a, b}; }
constexpr Triple kNoTriple = {false, 0, 0, 0};
constexpr Pair kNoPair = {false, 0, 0};

// Angles are in degrees and increment is the turn added per step. With relative true, the
// particle's direction of travel is added to the angle.
struct Orientation {
    bool set;
    double min, max, increment;
    bool relative;
};
constexpr Orientation Turning(double min, double max, double increment, bool relative) {
    return {true, min, max, increment, relative};
}
// An angle of 0 added to the direction of travel: the particle points where it flies, which suits
// long shapes such as lines and sparks.
constexpr Orientation kRelative = {true, 0, 0, 0, true};
constexpr Orientation kNoOrientation = {false, 0, 0, 0, false};

// The enumerator picks which part_type_color or part_type_alpha function is called, and so how
// many of the row's numbers count. The rest are placeholders: with Alphas::Two the third alpha is
// never read.
enum class Colours { None, One, Two };
enum class Alphas { None, One, Two, Three };
// Unset makes no blend call at all, while Normal sends an explicit false.
enum class Blend { Unset, Normal, Additive };

// Colours, packed 0xBBGGRR.
constexpr double kWhite = 16777215;
constexpr double kSilver = 12632256;
constexpr double kDarkGrey = 3881787;
constexpr double kPaleCyan = 16777088;
constexpr double kViolet = 16711808;
constexpr double kBlue = 16711680;
// In hexadecimal this is 0x0080FF, so blue is 0, green 128 and red 255. Reading the bytes as red,
// green, blue would turn the orange into a light blue.
constexpr double kOrange = 33023;
constexpr double kLightOrange = 4227327;
constexpr double kRed = 255;
constexpr double kNavy = 8388608;
constexpr double kMaroon = 128;
// The exhaust trail starts white or silver, drawn once when the type is made.
constexpr double kWhiteOrSilver = -1;

// The shape numbers below run from 0 to 12, so -1 can't be mistaken for one of them and the shape
// field doubles as the switch to a sprite.
constexpr int32_t kSpriteLook = -1;
// These must stay equal to GameMaker's own pt_shape numbers, because they go straight to
// part_type_shape.
constexpr double kShapePixel = 0;
constexpr double kShapeLine = 3;
constexpr double kShapeFlare = 8;
constexpr double kShapeSpark = 9;
constexpr double kShapeExplosion = 10;
constexpr double kShapeCloud = 11;
constexpr double kShapeSmoke = 12;

// The table rows fill these fields by position, so a field added, removed or moved here needs the
// same change in every row of kTypes.
struct TypeSetup {
    // Where the new type's index is stored on the craft; emitters read it back from there, for
    // example me[slot::splash].
    int32_t slot;
    double shape;  // kSpriteLook: the sprite below
    int32_t sprite;
    Triple size;
    Triple speed;
    Pair direction;
    Orientation orientation;
    Colours colours;
    double colour1, colour2;
    Alphas alphas;
    // Alphas in order of the particle's life. With Three, the common 1, 1, 0 holds full opacity
    // for the first half and fades over the second; with Two, 1, 0 fades from the start.
    double alpha1, alpha2, alpha3;
    Pair scale;
    Pair gravity;
    Pair life;
    Blend blend;
};

// The amount is 0, so the call is made but nothing is pulled. Types that do fall carry an amount
// of 0.1 or 0.2 with the same angle, 270 degrees being down the screen.
constexpr Pair kDown = P(0, 270);
constexpr Pair kUnitScale = P(1, 1);

// clang-format off
constexpr TypeSetup kTypes[] = {
    {slot::humoTrail, kShapeSmoke, 0, T(0.1, 0.2, 0.005), T(0, 0, 0), P(0, 359), kRelative,
     Colours::Two, kWhiteOrSilver, kDarkGrey, Alphas::Two, 1, 0, 0, kUnitScale, kDown, P(30, 40), Blend::Unset},
    {slot::chispazo, kShapeSpark, 0, T(0.2, 0.3, 0), T(5.5, 5.5, 0), P(-1, 1), kRelative,
     Colours::Two, kPaleCyan, kViolet, Alphas::Two, 1, 0, 0, kUnitScale, kDown, P(40, 50), Blend::Additive},
    {slot::chispa, kShapeLine, 0, T(0.2, 0.3, 0), T(2, 3, 0), P(0, 359), kRelative,
     Colours::Two, kWhite, kBlue, Alphas::Two, 1, 0, 0, kUnitScale, P(0.2, 270), P(20, 30), Blend::Additive},
    {slot::chispa2, kShapeLine, 0, T(0.2, 0.3, 0), T(2, 3, 0), P(0, 359), kRelative,
     Colours::Two, kOrange, kRed, Alphas::Two, 1, 0, 0, kUnitScale, P(0.2, 270), P(20, 30), Blend::Additive},
    {slot::chispa3, kShapePixel, 0, T(2, 2, 0), T(0, 3, 0), P(-20, 20), Turning(0, 0, 0, false),
     Colours::Two, kWhite, kBlue, Alphas::Two, 0.75, 0, 0, kUnitScale, kDown, P(10, 20), Blend::Additive},
    {slot::plasmaDrone, kShapeFlare, 0, T(0.4, 0.4, 0), T(6, 6, 0), P(0, 0), kRelative,
     Colours::Two, kPaleCyan, kViolet, Alphas::Two, 1, 0, 0, kUnitScale, kDown, P(30, 30), Blend::Additive},
    {slot::plasmaLily, kShapeFlare, 0, T(0.4, 0.4, 0), T(6, 6, -0.2), P(0, 0), kRelative,
     Colours::Two, kPaleCyan, kViolet, Alphas::Two, 1, 0, 0, kUnitScale, kDown, P(20, 20), Blend::Additive},
    {slot::mecha, kShapeSpark, 0, T(0.2, 0.3, 0), T(4, 4, 0), P(0, 0), kRelative,
     Colours::Two, kOrange, kRed, Alphas::Two, 1, 0, 0, kUnitScale, kDown, P(30, 30), Blend::Additive},
    {slot::roce, kShapeSpark, 0, T(0.2, 0.3, 0), T(4, 7, 0), P(-20, 20), Turning(0, 360, 0, true),
     Colours::Two, kOrange, kRed, Alphas::Two, 1, 0, 0, P(1, 2), P(0.1, 270), P(30, 30), Blend::Additive},
    {slot::simpleExplo, kSpriteLook, sprite::explo_SPR, T(0.8, 1, 0.01), T(4, 7, 0), P(-10, 10), Turning(0, 359, 0, true),
     Colours::None, 0, 0, Alphas::Three, 1, 1, 0, kNoPair, kNoPair, P(30, 40), Blend::Unset},
    {slot::blendExplo, kSpriteLook, sprite::explo_SPR, T(0.8, 1, 0.01), T(4, 7, 0), P(-10, 10), Turning(0, 359, 0, true),
     Colours::None, 0, 0, Alphas::Three, 1, 1, 0, kNoPair, kNoPair, P(30, 30), Blend::Additive},
    {slot::simpleHumo, kSpriteLook, sprite::humo_SPR, T(0.8, 1, 0.025), T(4, 7, 0), P(-5, 5), Turning(0, 359, 0, true),
     Colours::None, 0, 0, Alphas::Three, 1, 1, 0, kNoPair, kNoPair, P(40, 60), Blend::Unset},
    {slot::humaco, kSpriteLook, sprite::humo_SPR, T(0.8, 1, 0.03), T(4, 4.5, 0), P(90, 95), Turning(0, 359, 0, true),
     Colours::None, 0, 0, Alphas::Three, 1, 1, 0, kNoPair, kNoPair, P(40, 60), Blend::Unset},
    {slot::balazo, kSpriteLook, sprite::balazo_SPR, kNoTriple, T(4, 6, 0), P(0, 0), kNoOrientation,
     Colours::None, 0, 0, Alphas::None, 0, 0, 0, kNoPair, kNoPair, P(30, 30), Blend::Unset},
    {slot::minaLed, kShapeFlare, 0, T(0.25, 0.25, -0.005), T(6, 0, 0), P(0, 0), kRelative,
     Colours::Two, kLightOrange, kRed, Alphas::Two, 1, 0, 0, kUnitScale, kDown, P(60, 60), Blend::Additive},
    {slot::minaLed2, kShapeFlare, 0, T(0.15, 0.15, -0.005), T(6, 0, 0), P(0, 0), kRelative,
     Colours::Two, kPaleCyan, kViolet, Alphas::Two, 1, 0, 0, kUnitScale, kDown, P(60, 60), Blend::Additive},
    {slot::splash, kShapeExplosion, 0, T(0.1, 0.2, -0.01), T(3, 8, 0), P(0, 70), Turning(0, 359, 0, false),
     Colours::Two, kWhite, kNavy, Alphas::Three, 1, 1, 0, kUnitScale, P(0.1, 270), P(60, 100), Blend::Normal},
    {slot::niebla, kShapeCloud, 0, T(8, 16, 0), T(-1, 1, 0), P(0, 0), Turning(0, 359, 0.2, false),
     Colours::None, 0, 0, Alphas::One, 0.2, 0, 0, kNoPair, kNoPair, P(400, 400), Blend::Additive},
    {slot::humaco1, kShapeCloud, 0, T(8, 16, 0), T(-1, 1, 0), P(0, 359), Turning(0, 359, 2, false),
     Colours::One, kMaroon, 0, Alphas::One, 0.4, 0, 0, kNoPair, kNoPair, P(400, 400), Blend::Normal},
    {slot::humaco2, kShapeCloud, 0, T(8, 16, 0), T(-1, 1, 0), P(0, 359), Turning(0, 359, 0.4, false),
     Colours::One, kMaroon, 0, Alphas::One, 0.6, 0, 0, kNoPair, kNoPair, P(400, 400), Blend::Additive},
    {slot::powerup, kShapeFlare, 0, T(0.5, 0.75, -0.05), T(4, 8, -0.1), P(-90, 90), Turning(0, 360, 0, true),
     Colours::Two, kPaleCyan, kViolet, Alphas::Two, 1, 0, 0, kNoPair, kNoPair, P(60, 60), Blend::Unset},
};
// clang-format on

void SetLook(const Unit& me, const Value& type, const TypeSetup& setup) {
    // The flags 1, 1, 0 animate the sprite, stretch the animation over the particle's life and
    // start at its first frame, so an explosion plays through once whether it lives 30 steps or
    // 40.
    if (setup.shape == kSpriteLook) me.Call(fn::part_type_sprite, type, setup.sprite, 1, 1, 0);
    else me.Call(fn::part_type_shape, type, setup.shape);
}

// The third number of size and speed is added on every step: plasmaLily starts at speed 6 and
// loses 0.2 a step, so after its 20 steps it is down to 2. The closing zeros switch wiggle off.
void SetMotion(const Unit& me, const Value& type, const TypeSetup& setup) {
    // Skipped for balazo, which keeps the size a new type starts with.
    if (setup.size.set) me.Call(fn::part_type_size, type, setup.size.a, setup.size.b, setup.size.c, 0);
    me.Call(fn::part_type_speed, type, setup.speed.a, setup.speed.b, setup.speed.c, 0);
    me.Call(fn::part_type_direction, type, setup.direction.a, setup.direction.b, 0, 0);
    const Orientation& turn = setup.orientation;
    if (turn.set) me.Call(fn::part_type_orientation, type, turn.min, turn.max, turn.increment, 0, turn.relative);
}

void SetColours(const Unit& me, const Value& type, const TypeSetup& setup) {
    switch (setup.colours) {
        case Colours::One: me.Call(fn::part_type_color1, type, setup.colour1); break;
        case Colours::Two: {
            // The draw happens here, at set-up, so all particles of the type share one start
            // colour until the types are made again. The marker has to be replaced before the call
            // because -1 is not a packed colour.
            const double start = setup.colour1 == kWhiteOrSilver ? ChooseOf({kWhite, kSilver}) : setup.colour1;
            me.Call(fn::part_type_color2, type, start, setup.colour2);
            break;
        }
        case Colours::None: break;
    }
    switch (setup.alphas) {
        case Alphas::One: me.Call(fn::part_type_alpha1, type, setup.alpha1); break;
        case Alphas::Two: me.Call(fn::part_type_alpha2, type, setup.alpha1, setup.alpha2); break;
        case Alphas::Three: me.Call(fn::part_type_alpha3, type, setup.alpha1, setup.alpha2, setup.alpha3); break;
        case Alphas::None: break;
    }
}

// The sprite rows leave scale and gravity out, so those calls are skipped and the new type's
// defaults stand. Life is sent for every row, in steps, drawn between its two numbers for each
// particle.
void SetLifeAndBlend(const Unit& me, const Value& type, const TypeSetup& setup) {
    if (setup.scale.set) me.Call(fn::part_type_scale, type, setup.scale.a, setup.scale.b);
    if (setup.gravity.set) me.Call(fn::part_type_gravity, type, setup.gravity.a, setup.gravity.b);
    me.Call(fn::part_type_life, type, setup.life.a, setup.life.b);
    if (setup.blend != Blend::Unset) me.Call(fn::part_type_blend, type, setup.blend == Blend::Additive);
}

// The system's index goes into the slot first and is then read back to set the depth, so
// systemSlot must be a slot that nothing else uses.
void CreateSystem(const Unit& me, int32_t systemSlot, double depth) {
    me[systemSlot] = me.Call(fn::part_system_create);
    me.Call(fn::part_system_depth, me[systemSlot], depth);
}

}  // namespace

// Each call makes a fresh set and overwrites the indexes in the slots, so it belongs to the
// craft's set-up. It has to run before anything emits through those slots.
void CreateParticleSystemsAndTypes(const Unit& me) {
    // GameMaker draws lower depths later, so this system appears in front of objects with depths
    // between the two values, and the one at 1000 behind them.
    CreateSystem(me, slot::ParticulasSobre, -1000);
    CreateSystem(me, slot::ParticulasBajo, 1000);
    for (const TypeSetup& setup : kTypes) {
        const Value type = me.Call(fn::part_type_create);
        // The slot and the helpers get the same index. The helpers take it as an argument and
        // never look it up in the slot.
        me[setup.slot] = type;
        SetLook(me, type, setup);
        SetMotion(me, type, setup);
        SetColours(me, type, setup);
        SetLifeAndBlend(me, type, setup);
    }
}

}  // namespace fwl::craft
