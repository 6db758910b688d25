// The sound, score, lives and health, particle, CD audio, cursor, web and
// drawing actions. Sounds go to the audio engine when it is switched on and to
// the legacy sound path otherwise; the rest call their subsystems directly.
#include "world/ActionFunctions.h"

#include "audio/AudioEngine.h"
#include "audio/CdAudio.h"
#include "audio/LegacySounds.h"
#include "code/EventNumbers.h"
#include "code/RuntimeError.h"
#include "core/MemoryManager.h"
#include "core/NumberConversion.h"
#include "core/TaggedValue.h"
#include "core/TaggedValueToString.h"
#include "files/HighScoreTable.h"
#include "files/ProgramLaunch.h"
#include "graphics/ParticleFunctions.h"
#include "graphics/ParticleSystems.h"
#include "graphics/Primitives.h"
#include "platform/PlatformWindow.h"
#include "resources/Background.h"
#include "resources/BackgroundDraw.h"
#include "resources/Sprite.h"
#include "resources/SpriteDraw.h"
#include "resources/SpriteQueries.h"
#include "resources/TextDraw.h"
#include "resources/TextLayout.h"
#include "world/EventContext.h"
#include "world/EventDispatch.h"
#include "world/GameGlobals.h"
#include "world/HighScoreFunctions.h"
#include "world/LiveInstance.h"
#include "world/Room.h"
#include "world/internal/RunCommands.h"
#include "world/WorldBuiltinArgs.h"

#include <cmath>
#include <cstdio>

namespace {

using Args = CTaggedValue*;

// These readers fetch an action's argument by position and hand argc on with it, so a WorldArg
// helper knows how many arguments the action received. Num keeps the full double, Arg narrows to
// float and Near rounds to a whole number.
double Num(int32_t argc, const CTaggedValue* args, int32_t index) { return WorldArg_Number(argc, args, index); }
float Arg(int32_t argc, const CTaggedValue* args, int32_t index) { return WorldArg_Float(argc, args, index); }
int32_t Near(int32_t argc, const CTaggedValue* args, int32_t index) { return WorldArg_Rounded(argc, args, index); }
// The number is rounded as a signed value before the cast, so a negative one wraps: -1 becomes
// 0xFFFFFFFF.
uint32_t Colour(int32_t argc, const CTaggedValue* args, int32_t index) { return static_cast<uint32_t>(Near(argc, args, index)); }
// A flag argument is a real number, and 0.5 is the dividing line: 0.4 and all negative numbers
// count as false, 0.5 and 1 as true.
bool Flag(int32_t argc, const CTaggedValue* args, int32_t index) { return Num(argc, args, index) >= 0.5; }
void Answer(CTaggedValue& result, bool yes) { TaggedValue_SetReal(&result, yes ? 1.0 : 0.0); }

// Turns a horizontal argument into a room position. With g_ActionRelative set, an argument of 20
// for an instance at x 100 gives 120; without it, or without an instance, the argument stands as
// 20. The sum is made in double and narrowed once at the end.
float PosX(const CLiveInstance* self, int32_t argc, const CTaggedValue* args, int32_t index) {
    const float value = Arg(argc, args, index);
    return g_ActionRelative && self != nullptr ? static_cast<float>(static_cast<double>(self->x) + value) : value;
}
// The vertical counterpart of PosX, working from the instance's y. Actions with two corners send
// both through this pair, so a relative shape moves as a whole and keeps its size.
float PosY(const CLiveInstance* self, int32_t argc, const CTaggedValue* args, int32_t index) {
    const float value = Arg(argc, args, index);
    return g_ActionRelative && self != nullptr ? static_cast<float>(static_cast<double>(self->y) + value) : value;
}
// The relative rule for score, lives and health, which need no instance: from 50, an argument of
// -10 gives 40 when relative and -10 when not.
double Rel(double current, double value) { return g_ActionRelative ? current + value : value; }

// op 1: less, op 2: greater, any other: equal.
bool Compare(double current, double value, int32_t op) {
    // Score and lives arrive as whole numbers converted to double, so the equality below is exact
    // for them. Health is a real number and must match to the last bit, which a value built up
    // from fractions may not do.
    if (op == 1) return current < value;
    if (op == 2) return current > value;
    return current == value;
}

// A null text is drawn as an empty string, so callers can pass on a conversion result unchecked.
void DrawText(float x, float y, const char* text) { Text_Draw(x, y, text != nullptr ? text : "", -1, -1); }

// "%s%d": the caption (empty for none) and the number, at most 1023 characters.
void DrawCaptionAndNumber(CLiveInstance* self, int32_t argc, Args args, int32_t number) {
    // The caption is argument 2 because the position takes arguments 0 and 1. Score and lives
    // share this layout.
    const char* caption = WorldArg_Text(argc, args, 2);
    char text[1024];
    // The caption goes in as data for %s and not as the format, so percent signs in it are drawn
    // as they stand. The number comes last, so a caption that fills the buffer pushes it out of
    // the text.
    std::snprintf(text, sizeof text, "%s%d", caption != nullptr ? caption : "", number);
    DrawText(PosX(self, argc, args, 0), PosY(self, argc, args, 1), text);
}

// The health bar's colours (blue-green-red).
constexpr uint32_t kBlack = 0x000000, kGray = 0x808080, kWhite = 0xFFFFFF;
constexpr uint32_t kRed = 0x0000FF, kYellow = 0x00FFFF, kLime = 0x00FF00;
// The order of this table is part of the actions' numbering: BackColour and BarColoursOf both
// index it, each with its own offset. Moving an entry changes the colours that existing action
// arguments select.
constexpr uint32_t kNamedColours[16] = {kBlack,   kGray,    0xC0C0C0, kWhite, 0x000080, 0x008000, 0x008080, 0x800000,
                                        0x800080, 0x808000, kRed,     kLime,  kYellow,  0xFF0000, 0xFF00FF, 0xFFFF00};

// Maps the background argument to the table, counting from 1: 2 gives entry 1 (gray) and 16 gives
// entry 15. Everything outside 2 to 16 is black, including 0, for which F_ActionDrawHealth also
// passes a false flag.
uint32_t BackColour(int32_t index) {
    if (index <= 1 || index > 16) return kBlack;
    return kNamedColours[index - 1];
}

// The three colours passed to Draw_Healthbar in this order. A bar of a single colour repeats it in
// all three.
struct BarColours {
    uint32_t low, middle, high;
};

// Indexes 0 and 1 pick the two three-colour sets; 2 to 17 pick one named colour, shifted by two
// because of those sets. So 2 is entry 0 (black), 12 is entry 10 (red) and 17 is entry 15, the
// last. Any other index gives black.
BarColours BarColoursOf(int32_t index) {
    if (index == 0) return {kRed, kYellow, kLime};
    if (index == 1) return {kBlack, kGray, kWhite};
    const uint32_t colour = index >= 2 && index <= 17 ? kNamedColours[index - 2] : kBlack;
    return {colour, colour, colour};
}

// Particles -----------------------------------------------------------------------

// The action system, made on first need.
int32_t ActionSystem() {
    // The state is taken by reference, so the new id is kept for later calls. A negative id means
    // there is no system, which is also what F_ActionPartsystDestroy leaves behind; the next
    // particle action then makes a new one here.
    ActionParticleState& state = ActionParticles();
    if (state.system < 0) state.system = ParticleSystem_Create();
    return state.system;
}

// The slot indexes the fixed types and emitters arrays, so each slot number taken from an argument
// has to pass this test before it is used.
bool ValidSlot(int32_t slot) { return slot >= 0 && slot < kActionParticleSlots; }

// The type of a slot, created when the slot has none yet; -1 for a bad slot.
int32_t TypeOfSlot(int32_t slot) {
    if (!ValidSlot(slot)) return -1;
    // Called for its side effect only: the action system exists by the time a slot receives a
    // type.
    ActionSystem();
    // This must stay a reference, since the id created below is stored in the slot through it.
    // With a copy, each call would create another type.
    int32_t& type = ActionParticles().types[slot];
    if (type < 0) type = ParticleType_Create();
    return type;
}

// Runs the call with the slot's type, or does nothing when the slot is out of range or no type
// could be created, so those actions pass silently. The call finishes before this returns, which
// lets the lambdas capture argc and args by reference.
template <class Call>
void WithType(int32_t slot, Call call) {
    const int32_t type = TypeOfSlot(slot);
    if (type >= 0) call(type);
}

float Single(double value) { return static_cast<float>(value); }

// action_fullscreen: 1 windowed, 2 full screen, anything else toggles.
void SetFullScreenByAction(int32_t mode) {
    constexpr int32_t kWindowed = 1, kFullScreen = 2;
    // Mode 2 gives true and mode 1 gives false whatever the current state is; only other modes
    // look at it. Mode 0 in full screen, for example, goes back to a window.
    Window_SetFullscreen(mode == kFullScreen || (mode != kWindowed && !Window_GetFullscreen()));
}

// action_set_cursor: the default system cursor, or none.
void ShowSystemCursor(bool show) {
    constexpr int32_t kCursorDefault = 0, kCursorNone = -1;
    Window_SetCursor(show ? kCursorDefault : kCursorNone);
}

// A frame of a sprite, unscaled, white and opaque; an invalid sprite draws nothing.
void DrawSpriteFrame(int32_t sprite, int32_t frame, float x, float y) {
    if (Sprite_IsValid(sprite)) SpriteDrawSimple(Sprite_Get(sprite), frame, x, y);
}

// A background once at (x, y), or tiled over the room from there.
void DrawBackground(int32_t background, float x, float y, bool tiled) {
    if (!Background_IsValid(background)) return;
    CBackdrop* backdrop = Background_Get(background);
    if (!tiled) {
        Backdrop_Draw(backdrop, x, y);
        return;
    }
    // Without a current room the tiled area is passed as 0 by 0, since there is no size to read.
    const auto roomWidth = static_cast<float>(Run_Room != nullptr ? Run_Room->width : 0);
    const auto roomHeight = static_cast<float>(Run_Room != nullptr ? Run_Room->height : 0);
    // Tiling takes the current drawing alpha explicitly, so a tiled background follows the alpha
    // set by earlier drawing code.
    Backdrop_DrawTiled(backdrop, x, y, 1, 1, true, true, 0, 0, roomWidth, roomHeight, kWhite, Draw_GetAlpha());
}

}  // namespace

// Sound -----------------------------------------------------------------------------

// With the audio engine switched on the engine plays the sound (no emitter,
// priority 1); otherwise the legacy sound path does.
void F_ActionSound(CTaggedValue&, CLiveInstance*, CLiveInstance*, int32_t argc, Args args) {
    // The sound number goes to the engine as it is; only the legacy path checks here that the
    // sound exists, and reports an error instead of playing. The flag in argument 1 reaches the
    // engine as 1 or 0 and the legacy path as a bool.
    const int32_t sound = Near(argc, args, 0);
    if (Audio_EngineSwitch()) {
        Audio_PlaySimpleSound(sound, 1.0, Flag(argc, args, 1) ? 1 : 0);
        return;
    }
    if (!LegacySound_Exists(sound)) {
        Code_Error_Report("Trying to play non-existing sound.", false);
        return;
    }
    LegacySound_Play(sound, Flag(argc, args, 1));
}

// Chooses the path by the same switch as F_ActionSound, so a sound is stopped by the system that
// started it as long as the switch has not changed in between.
void F_ActionEndSound(CTaggedValue&, CLiveInstance*, CLiveInstance*, int32_t argc, Args args) {
    const int32_t sound = Near(argc, args, 0);
    if (Audio_EngineSwitch()) {
        Audio_StopSound(sound);
        return;
    }
    if (!LegacySound_Exists(sound)) {
        Code_Error_Report("Trying to stop non-existing sound.", false);
        return;
    }
    LegacySound_Stop(sound);
}

void F_ActionIfSound(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, Args args) {
    const int32_t sound = Near(argc, args, 0);
    if (Audio_EngineSwitch()) {
        Answer(result, Audio_IsPlaying(sound));
        return;
    }
    // The existence test comes first, so the legacy path is asked about playing only for a sound
    // it has. A missing sound answers 0 here, where starting or stopping it reports an error.
    Answer(result, LegacySound_Exists(sound) && LegacySound_IsPlaying(sound));
}

// Score, lives and health -----------------------------------------------------------

void F_ActionDrawVariable(CTaggedValue&, CLiveInstance* self, CLiveInstance*, int32_t argc, Args args) {
    // args[0] is read directly below and not through a WorldArg reader, so an empty argument list
    // has to be turned away first.
    if (argc < 1) return;
    char* text = TaggedValue_ToNewString(&args[0]);
    DrawText(PosX(self, argc, args, 1), PosY(self, argc, args, 2), text);
    // The converted string belongs to this function and is released only once it has been drawn.
    // An early return added between the conversion and this line would leak it.
    MemoryManager_FreeBlock(text);
}

void F_ActionSetScore(CTaggedValue&, CLiveInstance*, CLiveInstance*, int32_t argc, Args args) {
    // Rounding comes after the relative sum, so a score of 10 with a relative 2.6 becomes 12.6 and
    // is stored as 13.
    g_Score = DoubleToInt32Round(Rel(g_Score, Num(argc, args, 0)));
}

void F_ActionIfScore(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, Args args) {
    // Argument 0 is the value to compare with and argument 1 the operator; the lives and health
    // tests use the same order.
    Answer(result, Compare(g_Score, Num(argc, args, 0), Near(argc, args, 1)));
}

void F_ActionDrawScore(CTaggedValue&, CLiveInstance* self, CLiveInstance*, int32_t argc, Args args) {
    DrawCaptionAndNumber(self, argc, args, g_Score);
}

void F_ActionHighscoreShow(CTaggedValue&, CLiveInstance*, CLiveInstance*, int32_t, Args) {
    const int32_t width = Run_Room != nullptr ? Run_Room->width : 0;
    const int32_t height = Run_Room != nullptr ? Run_Room->height : 0;
    // Centres a box of 200 by 200 in the room: 640 by 480 gives left 220 and top 140, so the box
    // ends at 420 and 340. Without a room the box is centred on (0, 0), and a room smaller than
    // the box makes the left or top negative.
    const int32_t left = width / 2 - 100, top = height / 2 - 100;
    HighScore_Draw(left, top, left + 200, top + 200);
}

void F_ActionHighscoreClear(CTaggedValue&, CLiveInstance*, CLiveInstance*, int32_t, Args) {
    HighScore_Clear();
}

// The event runs only when the count crosses from at least 1 to below 1: going from 1 to 0 runs
// it, going from 0 to -1 does not. The new count is stored before the event, so its handlers see
// it and may change it again.
void F_ActionSetLife(CTaggedValue&, CLiveInstance*, CLiveInstance*, int32_t argc, Args args) {
    const int32_t old = g_Lives;
    g_Lives = DoubleToInt32Round(Rel(g_Lives, Num(argc, args, 0)));
    if (old >= 1 && g_Lives < 1) Event_RunOnAll(ev_other, kOtherNoMoreLives);
}

void F_ActionIfLife(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, Args args) {
    Answer(result, Compare(g_Lives, Num(argc, args, 0), Near(argc, args, 1)));
}

void F_ActionDrawLife(CTaggedValue&, CLiveInstance* self, CLiveInstance*, int32_t argc, Args args) {
    DrawCaptionAndNumber(self, argc, args, g_Lives);
}

// Draws one image per life from left to right, each a sprite width further on: with x 10, width 32
// and three lives they stand at 10, 42 and 74. Zero or negative lives draw nothing, and a missing
// sprite returns before its width is read.
void F_ActionDrawLifeImages(CTaggedValue&, CLiveInstance* self, CLiveInstance*, int32_t argc, Args args) {
    const int32_t sprite = Near(argc, args, 2);
    if (!Sprite_Exists(sprite)) return;
    const float x = PosX(self, argc, args, 0), y = PosY(self, argc, args, 1);
    const int32_t width = Sprite_Get(sprite)->width;
    for (int32_t i = 0; i < g_Lives; ++i) DrawSpriteFrame(sprite, 0, x + static_cast<float>(i * width), y);
}

void F_ActionSetHealth(CTaggedValue&, CLiveInstance*, CLiveInstance*, int32_t argc, Args args) {
    const double old = g_Health;
    g_Health = Rel(g_Health, Num(argc, args, 0));
    if (old > 0 && g_Health <= 0) Event_RunOnAll(ev_other, kOtherNoMoreHealth);
}

void F_ActionIfHealth(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, Args args) {
    Answer(result, Compare(g_Health, Num(argc, args, 0), Near(argc, args, 1)));
}

// Arguments 0 to 3 are the two corners, 4 the background index and 5 the bar index. The raw
// background index is kept because index 0 and index 1 both map to black, and only the test
// against 0 tells them apart.
void F_ActionDrawHealth(CTaggedValue&, CLiveInstance* self, CLiveInstance*, int32_t argc, Args args) {
    const int32_t back = Near(argc, args, 4);
    const BarColours bar = BarColoursOf(Near(argc, args, 5));
    Draw_Healthbar(PosX(self, argc, args, 0), PosY(self, argc, args, 1), PosX(self, argc, args, 2),
                   PosY(self, argc, args, 3), Single(g_Health), BackColour(back), bar.low, bar.middle, bar.high, 0,
                   back != 0, true);
}

// The arguments come in pairs of switch and caption, for score, lives and health in turn. A switch
// counts only when it is exactly 1, unlike Flag: 0.9 and 2 both turn the item off. The captions
// are set even for items that are switched off.
void F_ActionSetCaption(CTaggedValue&, CLiveInstance*, CLiveInstance*, int32_t argc, Args args) {
    g_CaptionShowsGameInfo = true;
    g_ShowScore = Num(argc, args, 0) == 1;
    GameGlobals_SetCaption(&g_CaptionScore, WorldArg_Text(argc, args, 1));
    g_ShowLives = Num(argc, args, 2) == 1;
    GameGlobals_SetCaption(&g_CaptionLives, WorldArg_Text(argc, args, 3));
    g_ShowHealth = Num(argc, args, 4) == 1;
    GameGlobals_SetCaption(&g_CaptionHealth, WorldArg_Text(argc, args, 5));
}

// Particles ----------------------------------------------------------------------------

void F_ActionPartsystCreate(CTaggedValue&, CLiveInstance*, CLiveInstance*, int32_t argc, Args args) {
    // An existing action system is reused: it is cleared and given the new depth instead of being
    // replaced.
    const int32_t system = ActionSystem();
    ParticleSystem_Clear(system);
    ParticleSystem_SetDepth(system, Arg(argc, args, 0));
    ActionParticleState& state = ActionParticles();
    // With -1 in both tables, each slot counts as unused, and the next action that creates a type
    // or an emitter there makes a new one.
    for (int32_t slot = 0; slot < kActionParticleSlots; ++slot) state.types[slot] = state.emitters[slot] = -1;
}

void F_ActionPartsystDestroy(CTaggedValue&, CLiveInstance*, CLiveInstance*, int32_t, Args) {
    ActionParticleState& state = ActionParticles();
    if (state.system >= 0) ParticleSystem_Destroy(state.system);
    // The negative id makes a second destroy do nothing and lets ActionSystem create a new system
    // on the next need.
    state.system = -1;
}

// Leaves the slot tables alone, so types and emitters keep their ids, unlike in
// F_ActionPartsystCreate. If there is no system yet, this action makes one.
void F_ActionPartsystClear(CTaggedValue&, CLiveInstance*, CLiveInstance*, int32_t, Args) {
    const int32_t system = ActionSystem();
    ParticleSystem_ClearParticles(system);
}

// The form without a sprite: it sets two colours itself and passes 0 for the size value that
// F_ActionParttypeCreate takes from argument 5. On a slot in use it changes the existing type.
void F_ActionParttypeCreateOld(CTaggedValue&, CLiveInstance*, CLiveInstance*, int32_t argc, Args args) {
    WithType(Near(argc, args, 0), [&](int32_t type) {
        ParticleType_SetShape(type, Near(argc, args, 1));
        ParticleType_SetSize(type, Arg(argc, args, 2), Arg(argc, args, 3), 0, 0);
        ParticleType_SetColour2(type, Colour(argc, args, 4), Colour(argc, args, 5));
    });
}

void F_ActionParttypeCreate(CTaggedValue&, CLiveInstance*, CLiveInstance*, int32_t argc, Args args) {
    WithType(Near(argc, args, 0), [&](int32_t type) {
        ParticleType_SetShape(type, Near(argc, args, 1));
        ParticleType_SetSprite(type, Near(argc, args, 2), true, false, false);
        ParticleType_SetSize(type, Arg(argc, args, 3), Arg(argc, args, 4), Arg(argc, args, 5), 0);
    });
}

void F_ActionParttypeColour(CTaggedValue&, CLiveInstance*, CLiveInstance*, int32_t argc, Args args) {
    WithType(Near(argc, args, 0), [&](int32_t type) {
        // Mode 0 picks the mix setter and any other mode the two-colour setter. Both must keep the
        // same signature, because one function pointer holds either of them.
        const auto set = Near(argc, args, 1) == 0 ? &ParticleType_SetColourMix : &ParticleType_SetColour2;
        set(type, Colour(argc, args, 2), Colour(argc, args, 3));
        ParticleType_SetAlpha2(type, Arg(argc, args, 4), Arg(argc, args, 5));
    });
}

void F_ActionParttypeLife(CTaggedValue&, CLiveInstance*, CLiveInstance*, int32_t argc, Args args) {
    WithType(Near(argc, args, 0), [&](int32_t type) {
        ParticleType_SetLife(type, Near(argc, args, 1), Near(argc, args, 2));
    });
}

void F_ActionParttypeSpeed(CTaggedValue&, CLiveInstance*, CLiveInstance*, int32_t argc, Args args) {
    WithType(Near(argc, args, 0), [&](int32_t type) {
        // Argument 5 is passed on with its sign reversed, so 0.25 arrives as -0.25.
        ParticleType_SetSpeed(type, Arg(argc, args, 1), Arg(argc, args, 2), Single(-Num(argc, args, 5)), 0);
        ParticleType_SetDirection(type, Arg(argc, args, 3), Arg(argc, args, 4), 0, 0);
    });
}

void F_ActionParttypeGravity(CTaggedValue&, CLiveInstance*, CLiveInstance*, int32_t argc, Args args) {
    WithType(Near(argc, args, 0), [&](int32_t type) {
        ParticleType_SetGravity(type, Arg(argc, args, 1), Arg(argc, args, 2));
    });
}

// The types for step and death are only looked up, never created: a bad slot and a slot still
// empty both give -1. They must therefore be created by an earlier action. The slot being changed
// has its type before the lambda runs, so it can name itself as its own secondary type.
void F_ActionParttypeSecondary(CTaggedValue&, CLiveInstance*, CLiveInstance*, int32_t argc, Args args) {
    WithType(Near(argc, args, 0), [&](int32_t type) {
        const int32_t stepSlot = Near(argc, args, 1), deathSlot = Near(argc, args, 3);
        const int32_t stepType = ValidSlot(stepSlot) ? ActionParticles().types[stepSlot] : -1;
        const int32_t deathType = ValidSlot(deathSlot) ? ActionParticles().types[deathSlot] : -1;
        // In the arguments each slot comes before its number, 1 with 2 and 3 with 4, while the
        // setters take the number first.
        ParticleType_SetStep(type, Near(argc, args, 2), stepType);
        ParticleType_SetDeath(type, Near(argc, args, 4), deathType);
    });
}

void F_ActionPartemitCreate(CTaggedValue&, CLiveInstance*, CLiveInstance*, int32_t argc, Args args) {
    const int32_t slot = Near(argc, args, 0);
    if (!ValidSlot(slot)) return;
    const int32_t system = ActionSystem();
    // Held by reference so that a new emitter's id stays in the slot. Repeating the action on a
    // slot in use keeps its emitter and only sets the region again.
    int32_t& emitter = ActionParticles().emitters[slot];
    if (emitter < 0) emitter = ParticleEmitter_Create(system);
    // The region bounds in arguments 2 to 5 are read with Arg, so g_ActionRelative does not shift
    // them. Argument 1 comes before the bounds in the action but after them in this call.
    if (emitter >= 0)
        ParticleEmitter_SetRegion(system, emitter, Arg(argc, args, 2), Arg(argc, args, 3), Arg(argc, args, 4),
                                  Arg(argc, args, 5), Near(argc, args, 1), 0);
}

void F_ActionPartemitDestroy(CTaggedValue&, CLiveInstance*, CLiveInstance*, int32_t argc, Args args) {
    const int32_t slot = Near(argc, args, 0);
    if (!ValidSlot(slot)) return;
    const int32_t system = ActionSystem();
    ParticleEmitter_Destroy(system, ActionParticles().emitters[slot]);
}

// Shared body of the burst and stream actions, chosen at compile time. Only a burst reports a slot
// without an emitter; a stream returns without a word.
template <bool Burst>
void EmitFromSlot(int32_t argc, Args args) {
    const int32_t slot = Near(argc, args, 0);
    if (!ValidSlot(slot)) return;
    const int32_t system = ActionSystem();
    const int32_t emitter = ActionParticles().emitters[slot];
    if (emitter < 0) {
        if (Burst) Code_Error_Report("The particle emitter must first be created.", false);
        return;
    }
    const int32_t typeSlot = Near(argc, args, 1);
    // The type is looked up without creating it, so a bad or empty type slot passes -1 to the
    // emitter call.
    const int32_t type = ValidSlot(typeSlot) ? ActionParticles().types[typeSlot] : -1;
    const auto emit = Burst ? &ParticleEmitter_Burst : &ParticleEmitter_Stream;
    emit(system, emitter, type, Near(argc, args, 2));
}

void F_ActionPartemitBurst(CTaggedValue&, CLiveInstance*, CLiveInstance*, int32_t argc, Args args) { EmitFromSlot<true>(argc, args); }

void F_ActionPartemitStream(CTaggedValue&, CLiveInstance*, CLiveInstance*, int32_t argc, Args args) { EmitFromSlot<false>(argc, args); }

// CD audio, cursor, web ------------------------------------------------------------------

void F_ActionCdPlay(CTaggedValue&, CLiveInstance*, CLiveInstance*, int32_t argc, Args args) {
    Cd_Play(Near(argc, args, 0), Near(argc, args, 1));
}

void F_ActionCdStop(CTaggedValue&, CLiveInstance*, CLiveInstance*, int32_t, Args) {
    Cd_Stop();
}

void F_ActionCdPause(CTaggedValue&, CLiveInstance*, CLiveInstance*, int32_t, Args) {
    Cd_Pause();
}

void F_ActionCdResume(CTaggedValue&, CLiveInstance*, CLiveInstance*, int32_t, Args) {
    Cd_Resume();
}

// Without a CD device there is no disc.
void F_ActionCdPresent(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t, Args) {
    Answer(result, Cd_Present());
}

void F_ActionCdPlaying(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t, Args) {
    Answer(result, Cd_Playing());
}

void F_ActionSetCursor(CTaggedValue&, CLiveInstance*, CLiveInstance*, int32_t argc, Args args) {
    // The sprite cursor and the system cursor are set independently, so both can be on, or
    // neither.
    g_CursorSprite = Near(argc, args, 0);
    ShowSystemCursor(Flag(argc, args, 1));
}

// The address goes to the desktop's opener as one argument, never through a
// shell; an address starting with '-' is refused there.
void F_ActionWebpage(CTaggedValue&, CLiveInstance*, CLiveInstance*, int32_t argc, Args args) {
    const char* address = WorldArg_Text(argc, args, 0);
    // The null test comes first, so a missing address never reaches the opener. It ends in the
    // same error as an address the opener could not open.
    if (address == nullptr || !ShellOpen(address, "", nullptr)) Code_Error_Report("Failed to open the webpage.", false);
}

// Drawing and display ----------------------------------------------------------------------

void F_ActionDrawSprite(CTaggedValue&, CLiveInstance* self, CLiveInstance*, int32_t argc, Args args) {
    const int32_t sprite = Near(argc, args, 0);
    if (!Sprite_Exists(sprite)) {
        Code_Error_Report("Trying to draw a non-existing sprite.", false);
        return;
    }
    double subimage = Num(argc, args, 3);
    // A negative subimage means the instance's own current frame. Without an instance there is
    // none to take, and the negative number goes on to the draw call.
    if (subimage < 0 && self != nullptr) subimage = self->image_index;
    // Rounding down keeps a frame on screen until the next whole number is reached: an image_index
    // of 2.7 still draws frame 2.
    DrawSpriteFrame(sprite, DoubleToInt32(std::floor(subimage)), PosX(self, argc, args, 1), PosY(self, argc, args, 2));
}

void F_ActionDrawBackground(CTaggedValue&, CLiveInstance* self, CLiveInstance*, int32_t argc, Args args) {
    const int32_t background = Near(argc, args, 0);
    // This test reports a missing background; the check inside DrawBackground would only skip the
    // drawing in silence.
    if (Background_Get(background) == nullptr) {
        Code_Error_Report("Trying to draw a non-existing background.", false);
        return;
    }
    DrawBackground(background, PosX(self, argc, args, 1), PosY(self, argc, args, 2), Flag(argc, args, 3));
}

void F_ActionDrawText(CTaggedValue&, CLiveInstance* self, CLiveInstance*, int32_t argc, Args args) {
    if (argc < 1) return;
    char* text = TaggedValue_ToNewString(&args[0]);
    DrawText(PosX(self, argc, args, 1), PosY(self, argc, args, 2), text);
    MemoryManager_FreeBlock(text);
}

void F_ActionDrawTextTransformed(CTaggedValue&, CLiveInstance* self, CLiveInstance*, int32_t argc, Args args) {
    if (argc < 1) return;
    char* text = TaggedValue_ToNewString(&args[0]);
    // This call does not pass through DrawText, so it replaces a null text itself. Only the
    // position follows g_ActionRelative; arguments 3 to 5 are used as given.
    Text_DrawTransformed(PosX(self, argc, args, 1), PosY(self, argc, args, 2), text != nullptr ? text : "", -1, -1,
                         Arg(argc, args, 3), Arg(argc, args, 4), Arg(argc, args, 5));
    MemoryManager_FreeBlock(text);
}

// The shape function is a template argument, so rectangle and ellipse share one reading of the
// arguments: two corners, then the flag. A shape passed here must have exactly this signature.
template <void (*Shape)(float, float, float, float, bool)>
void F_ActionDrawOutlineShape(CTaggedValue&, CLiveInstance* self, CLiveInstance*, int32_t argc, Args args) {
    Shape(PosX(self, argc, args, 0), PosY(self, argc, args, 1), PosX(self, argc, args, 2), PosY(self, argc, args, 3),
          Flag(argc, args, 4));
}

void F_ActionDrawRectangle(CTaggedValue& r, CLiveInstance* s, CLiveInstance* o, int32_t argc, Args args) {
    F_ActionDrawOutlineShape<&Draw_Rectangle>(r, s, o, argc, args);
}

void F_ActionDrawEllipse(CTaggedValue& r, CLiveInstance* s, CLiveInstance* o, int32_t argc, Args args) {
    F_ActionDrawOutlineShape<&Draw_Ellipse>(r, s, o, argc, args);
}

// The first colour fills the left edge when horizontal and the top edge when vertical, and the
// second colour fills the opposite edge. The top-left corner is therefore the first colour and the
// bottom-right the second in both cases; only the other two corners change.
template <bool Horizontal>
void DrawGradient(CLiveInstance* self, int32_t argc, Args args) {
    const uint32_t first = Colour(argc, args, 4), second = Colour(argc, args, 5);
    // Corners: top-left, top-right, bottom-right, bottom-left.
    const uint32_t topRight = Horizontal ? second : first;
    const uint32_t bottomLeft = Horizontal ? first : second;
    Draw_RectangleColour(PosX(self, argc, args, 0), PosY(self, argc, args, 1), PosX(self, argc, args, 2),
                         PosY(self, argc, args, 3), first, topRight, second, bottomLeft, false);
}

void F_ActionDrawGradientHor(CTaggedValue&, CLiveInstance* self, CLiveInstance*, int32_t argc, Args args) { DrawGradient<true>(self, argc, args); }

void F_ActionDrawGradientVert(CTaggedValue&, CLiveInstance* self, CLiveInstance*, int32_t argc, Args args) { DrawGradient<false>(self, argc, args); }

void F_ActionDrawEllipseGradient(CTaggedValue&, CLiveInstance* self, CLiveInstance*, int32_t argc, Args args) {
    Draw_EllipseColour(PosX(self, argc, args, 0), PosY(self, argc, args, 1), PosX(self, argc, args, 2),
                       PosY(self, argc, args, 3), Colour(argc, args, 4), Colour(argc, args, 5), false);
}

void F_ActionDrawLine(CTaggedValue&, CLiveInstance* self, CLiveInstance*, int32_t argc, Args args) {
    Draw_Line(PosX(self, argc, args, 0), PosY(self, argc, args, 1), PosX(self, argc, args, 2), PosY(self, argc, args, 3));
}

// Both ends move with the instance in relative mode, while argument 4 is read as a plain number
// and stays the same.
void F_ActionDrawArrow(CTaggedValue&, CLiveInstance* self, CLiveInstance*, int32_t argc, Args args) {
    Draw_Arrow(PosX(self, argc, args, 0), PosY(self, argc, args, 1), PosX(self, argc, args, 2), PosY(self, argc, args, 3),
               Arg(argc, args, 4));
}

void F_ActionColour(CTaggedValue&, CLiveInstance*, CLiveInstance*, int32_t argc, Args args) {
    Draw_SetColour(Colour(argc, args, 0));
}

void F_ActionFont(CTaggedValue&, CLiveInstance*, CLiveInstance*, int32_t argc, Args args) {
    Text_SetFont(Near(argc, args, 0));
    const int32_t align = Near(argc, args, 1);
    // Only 0, 1 and 2 are passed on as alignments; any other number, such as 3 or -1, falls back
    // to 0.
    Text_SetHAlign(align >= 0 && align <= 2 ? align : 0);
}

void F_ActionFullscreen(CTaggedValue&, CLiveInstance*, CLiveInstance*, int32_t argc, Args args) {
    SetFullScreenByAction(Near(argc, args, 0));
}

void F_ActionSnapshot(CTaggedValue&, CLiveInstance*, CLiveInstance*, int32_t argc, Args args) {
    SaveScreenshot(WorldArg_Text(argc, args, 0));
}

// The first parameter is the reverse of Flag: an argument 5 of 0 passes true and 1 passes false.
// Only the position follows g_ActionRelative.
void F_ActionEffect(CTaggedValue&, CLiveInstance* self, CLiveInstance*, int32_t argc, Args args) {
    Effect_Create(Num(argc, args, 5) < 0.5, Near(argc, args, 0), PosX(self, argc, args, 1), PosY(self, argc, args, 2),
                  Near(argc, args, 3), Colour(argc, args, 4));
}
