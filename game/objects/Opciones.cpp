// Opciones: the options panel. It slides down over the screen, offers the two
// volume sliders and six buttons, and applies every change to the globals at
// once; it writes no file (the title menu saves the settings). Two more modes
// share its events: key redefinition (`redefine`) and the credits page
// (`creditos`). "Back" slides it up, tells the menu that opened it, and
// removes it.
#include "common/PointerCog.h"
#include "layer/GameLayer.h"
#include "world/InstanceFunctions.h"
#include "world/LiveInstance.h"

#include <algorithm>
#include <string>

using namespace fwl;

namespace {

// A stick counts as pushed only beyond 0.8 of its travel on either side; NavigateWithPad compares
// both axes with it, so a reading of exactly 0.8 moves nothing.
constexpr double kStickPast = 0.8;
constexpr double kCreditsHeadingColour = c_orange;

// Used twice: as the height where the opening slide starts, and as the fourth entry of the row
// Close writes for the slide back up. Changing it alters both movements.
constexpr double kOpenStartY = -1000;
constexpr double kOpenChange = 1360;
// Length of both slides and also the delay of alarm 0 in Close, so the panel is removed just after
// its closing slide has run out.
constexpr double kSlideSteps = 100;
// Longer than the 100-step slide, so input opens some 20 steps after the panel has come to rest.
constexpr int kInputDelaySteps = 120;
constexpr int kSparks = 12;

// Knob positions: 230 is silence, 830 full volume, 60 one keyboard step.
constexpr double kKnobSilent = 230;
constexpr double kKnobFull = 830;
// Full minus silent, 830 - 230. Volume is (knob - 230) / 600, so a knob at 530 gives 0.5 and one
// keyboard step of 60 changes the volume by 0.1.
constexpr double kKnobSpan = 600;
constexpr double kKnobStep = 60;
// Dragged volumes under this become exactly 0, so the last few pixels near the silent end really
// mute.
constexpr double kSilenceBelow = 0.01;

constexpr int kBackItem = 8;
constexpr int kItemCount = 8;
// Number of keys asked for. `tecla` runs from 1 to 13 while asking; 14 means the confirmation is
// showing.
constexpr int kLastPrompt = 13;
// The on-screen texts promise 10 seconds, which these 600 steps give at 60 steps a second.
constexpr int kRedefineTimeoutSteps = 600;

// Numbering starts at 1 and the order matters: kZones is indexed by item - 1, kButtonPlaces by
// item - kLanguage, and SideAction relies on items 3 to 5 being the left column and 6 to 8 the
// right one, each exactly three apart.
enum Item { kSoundSlider = 1, kMusicSlider, kLanguage, kRedefine, kTouchShown, kTouchHand, kCredits, kBack };

// Hover zones relative to the view; y relative to `posicionY`; open bounds.
struct Zone {
    double left, right, top, bottom;
};
// One zone per Item, in enum order. The zones do not overlap, so at most one matches a pointer
// position.
constexpr Zone kZones[kItemCount] = {
    {200, 860, -240, -170}, {200, 860, -105, -35}, {100, 500, 10, 50},   {100, 500, 110, 150},
    {100, 500, 210, 250},   {550, 1000, 10, 50},   {550, 1000, 110, 150}, {550, 1000, 210, 250},
};

// Takes view-relative pointer coordinates and an item from 1 to 8; 0 would index before the table.
// With the panel at height 360, for example, the language button reacts for y above 370 and below
// 410.
bool InZone(int item, double mx, double my, double panelY) {
    const Zone& zone = kZones[item - 1];
    return mx > zone.left && mx < zone.right && my > panelY + zone.top && my < panelY + zone.bottom;
}

// The player-1 craft's touch layout for each hand.
struct TouchLayout {
    double joyIniX, limiteJoy1, limiteJoy2, limiteBomba1, limiteBomba2, limiteDisparo1, limiteDisparo2;
};
constexpr TouchLayout kRightHanded = {100, 0, 350, 875, 965, 1005, 1075};
// The right-handed layout mirrored in a width of 1080: the stick centre 100 becomes 980. Each pair
// of limits also swaps places so the first stays the lower: 875 and 965 become 115 and 205.
constexpr TouchLayout kLeftHanded = {980, 730, 1080, 115, 205, 5, 75};

// The thirteen keys redefinition asks for, in order, with their defaults.
struct KeyPrompt {
    int global;
    double defaultCode;
    const char* spanish;
    const char* english;
};
// The row order is the order of asking, and row i answers `tecla` i + 1. A new key needs a row
// here and a higher kLastPrompt, which also moves the confirmation to the next number. The # in
// the texts is a line break.
constexpr KeyPrompt kKeyPrompts[kLastPrompt] = {
    {global::teclaArriba1, 38, "Pulsa la tecla deseada para#jugador 1 ARRIBA", "Press desired key for#player 1 UP"},
    {global::teclaAbajo1, 40, "Pulsa la tecla deseada para#jugador 1 ABAJO", "Press desired key for#player 1 DOWN"},
    {global::teclaIzquierda1, 37, "Pulsa la tecla deseada para#jugador 1 IZQUIERDA", "Press desired key for#player 1 LEFT"},
    {global::teclaDerecha1, 39, "Pulsa la tecla deseada para#jugador 1 DERECHA", "Press desired key for#player 1 RIGHT"},
    {global::teclaDisparo1, 75, "Pulsa la tecla deseada para#jugador 1 DISPARO", "Press desired key for#player 1 SHOOT"},
    {global::teclaBomba1, 76, "Pulsa la tecla deseada para#jugador 1 BOMBAS", "Press desired key for#player 1 BOMBS"},
    {global::teclaArriba2, 82, "Pulsa la tecla deseada para#jugador 2 ARRIBA", "Press desired key for#player 2 UP"},
    {global::teclaAbajo2, 70, "Pulsa la tecla deseada para#jugador 2 ABAJO", "Press desired key for#player 2 DOWN"},
    {global::teclaIzquierda2, 68, "Pulsa la tecla deseada para#jugador 2 IZQUIERDA", "Press desired key for#player 2 LEFT"},
    {global::teclaDerecha2, 71, "Pulsa la tecla deseada para#jugador 2 DERECHA", "Press desired key for#player 2 RIGHT"},
    {global::teclaDisparo2, 81, "Pulsa la tecla deseada para#jugador 2 DISPARO", "Press desired key for#player 2 SHOOT"},
    {global::teclaBomba2, 87, "Pulsa la tecla deseada para#jugador 2 BOMBAS", "Press desired key for#player 2 BOMBS"},
    {global::teclaPausa, 80, "Pulsa la tecla deseada para#PAUSA", "Press desired key for#PAUSE"},
};
constexpr const char* kConfirmSpanish =
    "Pulsa cualquier tecla para#usar la nueva configuracion.#No pulses nada en 10 segundos#para volver a los valores#por "
    "defecto";
constexpr const char* kConfirmEnglish =
    "Press any key to use the#new configuration.#Don't press anything in#10 seconds#to return to default keys";
constexpr const char* kHintSpanish = "no pulses nada durante 10 segundos para cancelar y volver a valores por defecto";
constexpr const char* kHintEnglish = "don't press anything for 10 seconds to cancel and reset to default keys";

// The credits page's six lines: heading, name and contact line of each block.
struct CreditLine {
    const char* spanish;
    const char* english;
    double y, shadowDy, shadowScaleX, shadowScaleY, shadowAlpha, colour;
};
// `y` is added to the rolling offset, so these are the final heights once the roll nears 0.
// Despite their names, the two shadow scales size the coloured text as well as its shadow. The
// last line has a negative shadowDy, which puts its shadow above the text.
constexpr CreditLine kCreditLines[] = {
    {"Graficos, programacion y#algunos temas musicales:", "Graphics, program and#some musical themes:", 100, 5, 0.6, 0.6,
     0.2, kCreditsHeadingColour},
    {"El equipo de trv2", "The trv2 team", 230, 5, 0.8, 0.7, 0.3, c_white},
    {"arte, sonidos y musica hechos para este juego#letra DejaVu (licencia libre)",
     "art, sounds and music made for this game#DejaVu font (free license)", 290, 5, 0.5, 0.5, 0.3, c_white},
    {"Musica:", "Music:", 425, 5, 0.6, 0.6, 0.2, kCreditsHeadingColour},
    {"Partituras sintetizadas por trv2-media", "Scores synthesized by trv2-media", 475, 5, 0.8, 0.7, 0.3, c_white},
    {"SDL2, OpenAL Soft, Ogg Vorbis, FreeType, libpng, libjpeg, giflib, libzip, libcurl, Box2D",
     "SDL2, OpenAL Soft, Ogg Vorbis, FreeType, libpng, libjpeg, giflib, libzip, libcurl, Box2D", 545, -5, 0.5, 0.5, 0.3,
     c_white},
};

// Only the value 1 selects Spanish; any other value gives English.
bool Spanish() { return Global(global::idioma) == 1; }
const char* InLanguage(const char* spanish, const char* english) { return Spanish() ? spanish : english; }

double ViewX(const Unit& me) { return me.Get(var::view_xview, 0); }
double ViewY(const Unit& me) { return me.Get(var::view_yview, 0); }
bool OnAndroid(const Unit& me) { return me.Get(var::os_type) == os_android; }

bool Pressed(const Unit& me, double key) { return me.Call(fn::keyboard_check_pressed, key) > 0.5; }
bool PadPressed(const Unit& me, double pad, int button) {
    return me.Call(fn::gamepad_button_check_pressed, pad, button) > 0.5;
}
double PadAxis(const Unit& me, double pad, int axis) { return me.Call(fn::gamepad_axis_value, pad, axis); }
bool ClickPressed(const Unit& me) { return me.Call(fn::device_mouse_check_button_pressed, 0, mb_left) > 0.5; }

// The default position lies outside every hover zone. It stands in for a reading in the steps
// where Step does not call Navigate.
struct Pointer {
    double x = -50;
    double y = -50;
};
// Takes the view's corner off the room coordinates, so the result can be compared with kZones and
// stored directly as a knob position.
Pointer ReadPointer(const Unit& me) {
    return {me.Call(fn::device_mouse_x, 0).Real() - ViewX(me), me.Call(fn::device_mouse_y, 0).Real() - ViewY(me)};
}

void Sparks(const Unit& me, const Pointer& at) {
    me.Call(fn::part_particles_create, me[slot::ParticulasSobre], at.x, at.y, me[slot::plasmaDrone], kSparks);
}

// The gamepads bound to players 1 and 2, in that order.
template <class Body>
void ForEachBoundPad(Body&& body) {
    if (Global(global::joystick1) > 0) body(Global(global::port_num1).Real());
    if (Global(global::joystick2) > 0) body(Global(global::port_num2).Real());
}

// Wraps at both ends: up from 1 gives 0 and becomes 8, down from 8 gives 9 and becomes 1.
void MoveSelection(const Unit& me, int by) {
    int item = me[slot::opcionActual].Int() + by;
    if (item < 1) item = kItemCount;
    if (item > kItemCount) item = 1;
    me[slot::opcionActual] = item;
}

double Round(const Unit& me, double value) { return me.Call(fn::round, value); }

// Keeps the drawn knob and the global volume in step; callers pass a knob already clamped to
// 230..830.
void SetSoundKnob(const Unit& me, double knob) {
    me[slot::volumenSonido] = knob;
    Global(global::volSonido) = (knob - kKnobSilent) / kKnobSpan;
}
void SetMusicKnob(const Unit& me, double knob) {
    me[slot::volumenMusica] = knob;
    Global(global::volMusica) = (knob - kKnobSilent) / kKnobSpan;
    // Writing the global does not change music that is already playing, so its gain is set too,
    // with a time of 0 for an immediate change.
    me.Call(fn::audio_sound_gain, Global(global::musicaActual), Global(global::volMusica), 0);
}

// Right (+1) or left (-1): a slider moves one step, a button swaps columns.
void SideAction(const Unit& me, int direction) {
    const int item = me[slot::opcionActual].Int();
    // Stops a step at the ends of the track: from 800, one step right would be 860 and is held at
    // 830.
    const auto clamp = [](double knob) { return std::clamp(knob, kKnobSilent, kKnobFull); };
    if (item == kSoundSlider) {
        SetSoundKnob(me, clamp(me[slot::volumenSonido].Real() + direction * kKnobStep));
    } else if (item == kMusicSlider) {
        SetMusicKnob(me, clamp(me[slot::volumenMusica].Real() + direction * kKnobStep));
    } else if (item >= kLanguage && item <= kBack) {
        // The direction is ignored here because there are only two columns: left and right both
        // jump to the button in the same row. Language (3) goes to 6, Back (8) goes to 5.
        me[slot::opcionActual] = item < kTouchHand ? item + 3 : item - 3;
    }
}

// The else-if chain allows one move per pad and step, vertical before horizontal. The selection
// may already have changed when the face buttons are tested below, so they act on the new item.
void NavigateWithPad(const Unit& me, double pad) {
    if (PadPressed(me, pad, gp_padu) || PadAxis(me, pad, gp_axislv) < -kStickPast) {
        MoveSelection(me, -1);
    } else if (PadPressed(me, pad, gp_padd) || PadAxis(me, pad, gp_axislv) > kStickPast) {
        MoveSelection(me, 1);
    } else if (PadPressed(me, pad, gp_padr) || PadAxis(me, pad, gp_axislh) > kStickPast) {
        SideAction(me, 1);
    } else if (PadPressed(me, pad, gp_padl) || PadAxis(me, pad, gp_axislh) < -kStickPast) {
        SideAction(me, -1);
    }
    // A face button leaves a request in `intro`, which ClickAndActivate consumes later in the same
    // step. The redefine item is left out: its prompts are answered from the keyboard only.
    if ((PadPressed(me, pad, gp_face1) || PadPressed(me, pad, gp_face2)) && me[slot::opcionActual] != kRedefine) {
        me[slot::intro] = 1;
    }
}

// The arrow keys work beside the player 1 keys, so the menu stays usable whatever those were
// redefined to. Vertical and horizontal are separate tests: down and right together from item 3 go
// to 4 and then to 7.
void NavigateWithKeys(const Unit& me) {
    if (Pressed(me, Global(global::teclaArriba1)) || Pressed(me, vk_up)) {
        MoveSelection(me, -1);
    } else if (Pressed(me, Global(global::teclaAbajo1)) || Pressed(me, vk_down)) {
        MoveSelection(me, 1);
    }
    if (Pressed(me, Global(global::teclaDerecha1)) || Pressed(me, vk_right)) {
        SideAction(me, 1);
    } else if (Pressed(me, Global(global::teclaIzquierda1)) || Pressed(me, vk_left)) {
        SideAction(me, -1);
    }
}

// Hovering is applied first, so a pad or key pressed in the same step moves on from the hovered
// item. The pointer reading is returned so that the click handling uses the same position.
Pointer Navigate(const Unit& me) {
    const Pointer pointer = ReadPointer(me);
    for (int item = 1; item <= kItemCount; ++item) {
        if (InZone(item, pointer.x, pointer.y, me[slot::posicionY])) me[slot::opcionActual] = item;
    }
    ForEachBoundPad([&](double pad) { NavigateWithPad(me, pad); });
    NavigateWithKeys(me);
    return pointer;
}

// Runs in place of Navigate, so `intro` stays untouched and the press that closes the credits is
// not also taken as an activation that would open them again. The loop relies on the four face
// button constants being consecutive.
void CloseCreditsWithPad(const Unit& me) {
    ForEachBoundPad([&](double pad) {
        for (int button = gp_face1; button <= gp_face4; ++button) {
            if (PadPressed(me, pad, button) && me[slot::creditos] == 1) me[slot::creditos] = 0;
        }
    });
}

// Forgets the key that activated the button. Step runs RedefineStep straight after this, and
// without the clearing that same press, Enter for instance, would be stored as the answer to the
// first prompt.
void StartRedefinition(const Unit& me) {
    me[slot::redefine] = 1;
    me[slot::tecla] = 1;
    me.Set(var::keyboard_lastkey, -1);
    me.Call(fn::io_clear);
    me[slot::cuentatecla] = 0;
}

void ApplyTouchLayout(const Unit& me) {
    const double craft = Global(global::JugadorId);
    // The panel can be open with no craft in play. The choice then stays in the global alone and
    // no layout is written.
    if (!(craft > 0)) return;
    const TouchLayout& layout = Global(global::switchControles) == 0 ? kRightHanded : kLeftHanded;
    SetSlotOf(craft, slot::joyIniX, layout.joyIniX);
    SetSlotOf(craft, slot::limiteJoy1, layout.limiteJoy1);
    SetSlotOf(craft, slot::limiteJoy2, layout.limiteJoy2);
    SetSlotOf(craft, slot::limiteBomba1, layout.limiteBomba1);
    SetSlotOf(craft, slot::limiteBomba2, layout.limiteBomba2);
    SetSlotOf(craft, slot::limiteDisparo1, layout.limiteDisparo1);
    SetSlotOf(craft, slot::limiteDisparo2, layout.limiteDisparo2);
}

// 1 becomes 0 and anything else becomes 1, so a global holding an odd value is back to 0 or 1
// after one use.
void Toggle(int globalSlot) { Global(globalSlot) = Global(globalSlot) == 1 ? 0 : 1; }

// What the menu that opened the panel keeps in `opciones` while it owns the
// input again: the level controller listens at 4, the title menu (where the
// value is also its number of entries) at 5.
constexpr double kLevelControllerListens = 4;
constexpr double kTitleMenuListens = 5;

// An id that finds no instance gets the title menu's value, as does any instance that is not a
// Control.
double InputOwnedValueOf(double parent) {
    const CLiveInstance* instance = Instance_FindById(static_cast<int32_t>(parent));
    return instance != nullptr && instance->object_index == object::Control ? kLevelControllerListens
                                                                             : kTitleMenuListens;
}

// The settings are kept at once: a player who leaves the program from the
// title menu, or from the level the panel was opened over, finds them again.
void Close(const Unit& me) {
    me.Script(script::PlindoEncrypt_save);
    // A positive counter in entry 0 restarts Slide from the current height. It also shuts the
    // input test in Step while the panel moves, so `permisoPulsar` need not be cleared.
    me[slot::tweens].SetRow(0, {1, 24, me[slot::posicionY].Real(), kOpenStartY, kSlideSteps, 0});
    // Alarm 0 removes the instance once the slide has had its 100 steps.
    me.Set(var::alarm, kSlideSteps, 0);
    Global(global::pausaSincronizada) = 0;
    // Only an instance id names the parent: a `padre` never written (0) would
    // otherwise name every instance of object 0.
    const double parent = me[slot::padre];
    if (parent > 0 && instance_exists_direct(me.self, me.other, static_cast<int32_t>(parent))) {
        // The parent gets the input back at once, while the panel is still sliding away, not when
        // it is destroyed.
        SetSlotOf(parent, slot::opciones, InputOwnedValueOf(parent));
        SetSlotOf(parent, slot::seleccionado, 0);
    }
}

// Reached only through ClickAndActivate. The two sliders fall to the default case: a click on them
// has already grabbed the knob, and a key has nothing to activate.
void Activate(const Unit& me) {
    switch (me[slot::opcionActual].Int()) {
        case kLanguage: Toggle(global::idioma); break;
        case kRedefine:
            // On Android the prompts start only if player 1 has a gamepad bound; elsewhere they
            // start unconditionally.
            if (!OnAndroid(me) || Global(global::joystick1) > 0) StartRedefinition(me);
            break;
        case kTouchShown: Toggle(global::controles); break;
        case kTouchHand:
            Toggle(global::switchControles);
            // The toggle must come first, since the layout is chosen from the new value of
            // `switchControles`.
            ApplyTouchLayout(me);
            break;
        case kCredits:
            // Navigate does not run while the credits show, so the selection stays on this item
            // and any activation lands here again and closes the page.
            if (me[slot::creditos] != 1) {
                me[slot::creditos] = 1;
                // Start offset and start speed of the roll that DrawCredits carries out; setting
                // both here makes the page roll in afresh on each opening.
                me[slot::rollcredit] = 700;
                me[slot::avanzacredit] = 6;
            } else {
                me[slot::creditos] = 0;
            }
            break;
        case kBack: Close(me); break;
        default: break;
    }
}

// Clicks grab a slider; the left button, the fire key, space, enter or a pad's
// face button activate the selected item.
void ClickAndActivate(const Unit& me, const Pointer& pointer) {
    const bool clicked = ClickPressed(me);
    if (clicked) {
        if (me[slot::opcionActual] > 0) Sparks(me, pointer);
        // Only marks the slider as grabbed; FollowGrabbedSlider, called later in the same step,
        // moves the knob to the pointer.
        if (me[slot::opcionActual] == kSoundSlider) me[slot::sonidopulsado] = 1;
        if (me[slot::opcionActual] == kMusicSlider) me[slot::musicapulsado] = 1;
    }
    const bool activated = clicked || Pressed(me, Global(global::teclaDisparo1)) || Pressed(me, vk_space) ||
                           Pressed(me, vk_enter) || me[slot::intro] == 1;
    // While keys are being redefined a press is an answer, not an activation, so nothing may pass
    // this line.
    if (!activated || me[slot::redefine] != 0) return;
    // Uses up the pad's request; left at 1, it would activate the selected item again in every
    // following step.
    me[slot::intro] = 0;
    if (me[slot::opcionActual] > 0) Sparks(me, pointer);
    Activate(me);
}

// A grabbed slider follows the pointer along its row, button held or not;
// leaving the row lets it go.
void FollowGrabbedSlider(const Unit& me) {
    // `grabbed`, `knob` and `volume` are slot and global indexes, so one body serves both sliders.
    // It returns whether the slider is still held.
    const auto follow = [&](int item, int grabbed, int knob, int volume) {
        const Pointer pointer = ReadPointer(me);
        if (!InZone(item, pointer.x, pointer.y, me[slot::posicionY])) {
            me[grabbed] = 0;
            return false;
        }
        me[knob] = pointer.x;
        const double level = (pointer.x - kKnobSilent) / kKnobSpan;
        // Handles the stretch of the row left of the track too: a pointer at 235 gives 0.008 and
        // one at 210 gives -0.03, and both are stored as 0.
        Global(volume) = level < kSilenceBelow ? 0.0 : level;
        return true;
    };
    if (me[slot::sonidopulsado] == 1) {
        follow(kSoundSlider, slot::sonidopulsado, slot::volumenSonido, global::volSonido);
    } else if (me[slot::musicapulsado] == 1) {
        if (follow(kMusicSlider, slot::musicapulsado, slot::volumenMusica, global::volMusica)) {
            me.Call(fn::audio_sound_gain, Global(global::musicaActual), Global(global::volMusica), 0);
        }
    }
}

// Resets all thirteen keys, including any the player has answered in the current run.
void RestoreDefaultKeys() {
    for (const KeyPrompt& prompt : kKeyPrompts) Global(prompt.global) = prompt.defaultCode;
}

// One step of key redefinition: answers are written at once; a key pressed on
// the confirmation keeps them; 600 steps of silence bring back every default.
void RedefineStep(const Unit& me) {
    // Counts steps since the last accepted answer, since each one sets it back to 0. The time
    // limit thus applies to each prompt, and to the confirmation, separately.
    me[slot::cuentatecla] += 1;
    if (me[slot::cuentatecla] > 0) {
        // The confirmation is a key that goes down after the last answer: the
        // last answer's key, still held, is not taken as a second press.
        if (me[slot::tecla] > kLastPrompt && Pressed(me, vk_anykey)) me[slot::redefine] = 0;
        if (me[slot::cuentatecla] >= kRedefineTimeoutSteps) {
            RestoreDefaultKeys();
            me[slot::redefine] = 0;
        }
    }
    if (!Pressed(me, vk_anykey)) return;
    const int prompt = me[slot::tecla].Int();
    const double key = me.Get(var::keyboard_lastkey);
    // A press that left no key code behind is not an answer: storing it would
    // leave that action without a usable key.
    if (prompt >= 1 && prompt <= kLastPrompt && key > 0) {
        // Stored before `tecla` advances, because the row is found from the current prompt.
        // Pressing a key with code 65 at prompt 1 sets `teclaArriba1` to 65 and moves on to prompt
        // 2.
        Global(kKeyPrompts[prompt - 1].global) = key;
        me[slot::tecla] += 1;
        me[slot::cuentatecla] = 0;
    }
    // Runs for rejected presses as well. With the last key back at -1, a later press that brings
    // no code fails the `key > 0` test instead of repeating the previous answer.
    me.Call(fn::io_clear);
    me.Set(var::keyboard_lastkey, -1);
}

// Row 0 of `tweens` holds the counter, the curve number, the start, the change, the length in
// steps and a spare 0. The counter starts at 1 and rises once per step; on reaching 100 it becomes
// -1, the resting mark Step looks for. The last height is therefore the one computed for 99, and
// it stays in `posicionY`.
void Slide(const Unit& me) {
    Cell tweens = me[slot::tweens];
    if (!(tweens.At(0) > 0)) return;
    tweens.Element(0) += 1;
    if (tweens.At(0) < tweens.At(4).Real()) {
        // The stored curve number is one higher than the one passed on: the 23 of the opening row
        // reaches the script as 22.
        me[slot::posicionY] = me.Script(script::Tween, tweens.At(1).Real() - 1, tweens.At(0), tweens.At(2),
                                        tweens.At(3), tweens.At(4));
    } else {
        tweens.Element(0) = -1;
    }
}

// Builds a particle system and one type for the sparks of clicks and activations. The very low
// depth draws them over the panel. Sparks fly in all directions, live 10 to 20 steps, and grow
// while they fade: one starting at size 0.2 and living 10 steps ends near 0.7.
void CreateSparkType(const Unit& me) {
    me[slot::ParticulasSobre] = me.Call(fn::part_system_create);
    me.Call(fn::part_system_depth, me[slot::ParticulasSobre], -20000);
    me[slot::plasmaDrone] = me.Call(fn::part_type_create);
    const Cell type = me[slot::plasmaDrone];
    me.Call(fn::part_type_shape, type, 8);
    me.Call(fn::part_type_size, type, 0.2, 0.3, 0.05, 0);
    me.Call(fn::part_type_speed, type, 4, 6, -0.01, 0);
    me.Call(fn::part_type_direction, type, 0, 360, 0, 0);
    me.Call(fn::part_type_orientation, type, 0, 360, 0, 0, true);
    me.Call(fn::part_type_color2, type, 16777088, 16711808);
    me.Call(fn::part_type_alpha2, type, 1, 0);
    me.Call(fn::part_type_scale, type, 1, 1);
    me.Call(fn::part_type_gravity, type, 0, 270);
    me.Call(fn::part_type_life, type, 10, 20);
    me.Call(fn::part_type_blend, type, true);
}

// Called at room end and at game end, which can both happen to one panel; the existence test makes
// the second call do nothing.
void DestroySparks(const Unit& me) {
    if (me.Call(fn::part_system_exists, me[slot::ParticulasSobre]) > 0.5) {
        me.Call(fn::part_system_destroy, me[slot::ParticulasSobre]);
    }
}

// Drawing.

void DrawText(const Unit& me, double x, double y, const ValueView& text, double separation, double width,
              double scaleX, double scaleY, double colour, double alpha) {
    me.Call(fn::draw_text_ext_transformed_colour, x, y, text, separation, width, scaleX, scaleY, 0, colour, colour,
            colour, colour, alpha);
}
void DrawText(const Unit& me, double x, double y, const char* text, double separation, double width, double scaleX,
              double scaleY, double colour, double alpha) {
    // The explicit Value selects the other overload; passing the bare pointer would call this one
    // again without end.
    DrawText(me, x, y, Value(text), separation, width, scaleX, scaleY, colour, alpha);
}

void DrawSprite(const Unit& me, int sprite, double frame, double x, double y, double scale, double colour,
                double alpha) {
    me.CallNamed("draw_sprite_ext", sprite, frame, x, y, scale, scale, 0, colour, alpha);
}

// 600 pixels over 100 percent makes 6 pixels per percent, so 530 shows 50. The clamp matters while
// dragging, as the slider rows are wider than the track: a knob at 850 would otherwise show 103.
std::string Percent(const Unit& me, double knob) {
    const double n = std::clamp(Round(me, (knob - kKnobSilent) / 6), 0.0, 100.0);
    return std::to_string(static_cast<int>(n));
}

void DrawSlider(const Unit& me, int item, const char* spanish, const char* english, double textDy, double barDy,
                double knobDy, double knob) {
    const double x = ViewX(me);
    const double py = me[slot::posicionY];
    const double colour = me[slot::opcionActual] == item ? c_white : c_black;
    const std::string text = std::string(InLanguage(spanish, english)) + Percent(me, knob) + "%";
    DrawText(me, x + 540, py + textDy, text.c_str(), 0, 600, 0.75, 0.5, colour, 1);
    DrawSprite(me, sprite::slider_SPR, 0, x + 540, py + barDy, 1, c_white, 1);
    // The knob value is itself the x offset from the view's edge, which is why a grabbed slider
    // can take the pointer's x unchanged.
    DrawSprite(me, sprite::slideror_SPR, 0, x + knob, py + knobDy, 1, c_white, 1);
}

struct ButtonPlace {
    double buttonX, buttonDy, textX, textDy, separation, scaleX, scaleY;
};
// In Item order from kLanguage to kBack, three for the left column and then three for the right.
// The button sprite and its label have separate positions.
constexpr ButtonPlace kButtonPlaces[] = {
    {440, 30, 230, 0, 0, 0.45, 0.75},   {440, 130, 230, 100, 0, 0.45, 0.65}, {440, 230, 230, 190, 60, 0.45, 0.45},
    {880, 30, 670, -10, 60, 0.45, 0.5}, {880, 130, 670, 100, 0, 0.45, 0.75}, {880, 230, 670, 200, 0, 0.45, 0.75},
};

// The labels follow two conventions: the touch controls entry names what pressing will do, so it
// says Hide while they are shown, whereas the hand entry names the layout now in use.
const char* ButtonText(int item) {
    switch (item) {
        case kLanguage: return InLanguage("Idioma: Espanol", "Language: English");
        case kRedefine: return InLanguage("Redefinir Controles", "Redefine Controls");
        case kTouchShown:
            if (Global(global::controles) == 1) {
                return InLanguage("Ocultar Controles Virtuales#(Dispositivos tactiles)",
                                  "Hide Virtual Controls#(For touch devices)");
            }
            return InLanguage("Mostrar Controles Virtuales#(Dispositivos tactiles)",
                              "Show Virtual Controls#(For touch devices)");
        case kTouchHand:
            if (Global(global::switchControles) != 0) {
                return InLanguage("Cambiar Controles Virtuales#(Zurdo)", "Switch Virtual Controls#(Left-handed)");
            }
            return InLanguage("Cambiar Controles Virtuales#(Diestro)", "Switch Virtual Controls#(Right-handed)");
        case kCredits: return InLanguage("Creditos", "Credits");
        default: return InLanguage("Volver", "Back");
    }
}

void DrawButton(const Unit& me, int item) {
    const ButtonPlace& place = kButtonPlaces[item - kLanguage];
    const double x = ViewX(me);
    const double py = me[slot::posicionY];
    const bool selected = me[slot::opcionActual] == item;
    const bool unavailable = item == kRedefine && OnAndroid(me);
    DrawSprite(me, sprite::switch_SPR, 0, x + place.buttonX, py + place.buttonDy, 1, c_white, 1);
    if (selected && !unavailable) {
        // A fresh random alpha between 0.5 and 1 on each draw makes the selected button's glow
        // flicker.
        const double flicker = 0.5 + me.CallNamed("random", 0.5).Real();
        DrawSprite(me, sprite::switcher_SPR, 0, x + place.buttonX, py + place.buttonDy, 1, c_white, flicker);
    }
    // The selected redefine button turns gray on Android and gets no glow; unselected, it is black
    // like the others.
    const double colour = !selected ? c_black : unavailable ? c_gray : c_white;
    DrawText(me, x + place.textX, py + place.textDy, ButtonText(item), place.separation, 600, place.scaleX,
             place.scaleY, colour, 1);
}

void DrawMenuPage(const Unit& me) {
    DrawSlider(me, kSoundSlider, "Volumen Sonido ", "Sound Volume ", -288, -205, -210, me[slot::volumenSonido]);
    DrawSlider(me, kMusicSlider, "Volumen Musica ", "Music Volume ", -155, -70, -73, me[slot::volumenMusica]);
    for (int item = kLanguage; item <= kBack; ++item) DrawButton(me, item);
}

// The heights here are fixed and not offsets from `posicionY`, unlike those of the menu page. Each
// text is drawn twice, the half-transparent black shadow first so the white copy lies on top.
void DrawRedefinition(const Unit& me) {
    const int prompt = me[slot::tecla].Int();
    if (prompt >= 1 && prompt <= kLastPrompt) {
        me[slot::texto] = InLanguage(kKeyPrompts[prompt - 1].spanish, kKeyPrompts[prompt - 1].english);
    } else if (prompt == kLastPrompt + 1) {
        me[slot::texto] = InLanguage(kConfirmSpanish, kConfirmEnglish);
    }
    const double x = ViewX(me);
    const Cell text = me[slot::texto];
    if (prompt > kLastPrompt) {
        DrawText(me, x + 525, 220, text, 80, 800, 0.8, 0.8, c_black, 0.5);
        DrawText(me, x + 530, 215, text, 80, 800, 0.8, 0.8, c_white, 1);
        return;
    }
    DrawText(me, x + 545, 180, text, 70, 800, 1, 1, c_black, 0.5);
    DrawText(me, x + 550, 175, text, 70, 800, 1, 1, c_white, 1);
    const char* hint = InLanguage(kHintSpanish, kHintEnglish);
    DrawText(me, x + 525, 440, hint, 80, 800, 0.8, 0.8, c_black, 0.5);
    DrawText(me, x + 530, 435, hint, 80, 800, 0.8, 0.8, c_white, 1);
}

// The page rolls up from 700 pixels low, slowing down frame by frame.
void DrawCredits(const Unit& me) {
    // The roll advances in the draw event: 6 pixels, then 5.975 and so on. After 198 draws it has
    // covered about 700.4 of the 700 pixels, so the offset ends just below 0 and this test stops
    // it.
    if (me[slot::rollcredit] > 0) {
        me[slot::rollcredit] -= me[slot::avanzacredit].Real();
        // The floor of 0.1 keeps the speed positive, so the roll cannot stall or turn back before
        // reaching 0 if its start values are changed.
        me[slot::avanzacredit] = std::max(0.1, me[slot::avanzacredit].Real() - 0.025);
    }
    const double x = ViewX(me);
    const double roll = me[slot::rollcredit];
    for (const CreditLine& line : kCreditLines) {
        me[slot::texto] = InLanguage(line.spanish, line.english);
        me[slot::colorFuente] = line.colour;
        const Cell text = me[slot::texto];
        DrawText(me, x + 545, roll + line.y + line.shadowDy, text, 60, 900, line.shadowScaleX, line.shadowScaleY,
                 c_black, line.shadowAlpha);
        DrawText(me, x + 550, roll + line.y, text, 60, 900, line.shadowScaleX, line.shadowScaleY,
                 me[slot::colorFuente], 1);
    }
}


}  // namespace

void fwl_Object_Opciones_Create_0(CLiveInstance* self, CLiveInstance* other) {
    const Unit me(self, other);
    // Drops the press that opened the panel.
    me.Call(fn::io_clear);
    me[slot::tweens].SetRow(0, {1, 23, kOpenStartY, kOpenChange, kSlideSteps, 0});
    me[slot::permisoPulsar] = 0;
    me[slot::rotamouse] = 0;
    me[slot::intro] = 0;
    // Stays 0 unless the opener writes its own id afterwards; Close hands the input back only to
    // an id above 0.
    me[slot::padre] = 0;
    me[slot::posicionY] = kOpenStartY;
    // The inverse of SetMusicKnob: volume 0.5 gives 530. Rounding puts the knob on a whole pixel.
    me[slot::volumenMusica] = Round(me, Global(global::volMusica).Real() * kKnobSpan + kKnobSilent);
    me[slot::volumenSonido] = Round(me, Global(global::volSonido).Real() * kKnobSpan + kKnobSilent);
    me[slot::sonidopulsado] = 0;
    me[slot::musicapulsado] = 0;
    me[slot::opcionActual] = kBackItem;
    me[slot::colorFuente] = c_white;
    me[slot::texto] = "";
    me[slot::creditos] = 0;
    me[slot::rollcredit] = 0;
    me[slot::avanzacredit] = 0;
    me[slot::redefine] = 0;
    me[slot::tecla] = 0;
    me[slot::cuentatecla] = 0;
    // Alarm 1 sets `permisoPulsar`; until then the panel only slides.
    me.Set(var::alarm, kInputDelaySteps, 1);
    CreateSparkType(me);
    me.Script(script::SfxVolumen);
}

void fwl_Object_Opciones_Alarm_1(CLiveInstance* self, CLiveInstance* other) {
    Unit(self, other)[slot::permisoPulsar] = 1;
}

// Fired by the delay Close sets. The particle system goes first, while the slot holding its id
// still belongs to a living instance.
void fwl_Object_Opciones_Alarm_0(CLiveInstance* self, CLiveInstance* other) {
    const Unit me(self, other);
    me.Script(script::SfxVolumen);
    me.Call(fn::part_system_destroy, me[slot::ParticulasSobre]);
    instance_destroy_direct(self);
}

// Slide comes before the input test so the step that ends the slide is seen at once. Input needs
// both the resting mark -1 and the permission from alarm 1. Following a grabbed slider and
// redefinition lie outside that test and run on their own flags.
void fwl_Object_Opciones_Step_0(CLiveInstance* self, CLiveInstance* other) {
    const Unit me(self, other);
    me.Script(script::SfxVolumen);
    Slide(me);
    Pointer pointer;
    if (me[slot::tweens].At(0) == -1 && me[slot::permisoPulsar] == 1) {
        if (me[slot::creditos] == 0 && me[slot::redefine] == 0) {
            pointer = Navigate(me);
        } else {
            CloseCreditsWithPad(me);
        }
        // Must come before RedefineStep: the key that confirms the new keys still finds `redefine`
        // at 1 here, so it cannot also activate the selected button.
        ClickAndActivate(me, pointer);
    }
    // Runs during slides too: as the closing panel moves up, its row leaves the pointer and a
    // grabbed slider is let go.
    FollowGrabbedSlider(me);
    if (me[slot::redefine] == 1) RedefineStep(me);
}

void fwl_Object_Opciones_Other_5(CLiveInstance* self, CLiveInstance* other) { DestroySparks(Unit(self, other)); }

void fwl_Object_Opciones_Other_3(CLiveInstance* self, CLiveInstance* other) { DestroySparks(Unit(self, other)); }

void fwl_Object_Opciones_Draw_0(CLiveInstance* self, CLiveInstance* other) {
    const Unit me(self, other);
    // 1 is centred alignment, on which the x positions of all the texts on these pages depend.
    me.CallNamed("draw_set_halign", 1);
    me.CallNamed("draw_set_font", font::menu_FNT);
    DrawSprite(me, sprite::fondoOpciones_SPR, me.Get(var::image_index), ViewX(me) + 540, me[slot::posicionY], 1, c_white,
               1);
    // The credits take precedence, then redefinition, then the menu; the background is drawn under
    // all three and moves with `posicionY`.
    if (me[slot::creditos] != 0) {
        DrawCredits(me);
    } else if (me[slot::redefine] != 0) {
        DrawRedefinition(me);
    } else {
        DrawMenuPage(me);
    }
    // Comes last so that no page is drawn over it.
    DrawPointerCog(me);
}
