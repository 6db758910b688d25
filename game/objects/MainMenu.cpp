// MainMenu: the title menu. The machine slides and bounces in, then five
// entries in a wrapping list are moved through with keys, pads, mouse or touch
// and chosen: one or two players, options, the score tables, exit. Entering
// the menu resets a new run's globals, starts the menu music, fades in, saves
// the settings and asks Dedov for the global leaderboard. The Draw event draws
// the machine (cogs, pistons, panels, neon, light) and feeds its particles.
#include "common/LeaderboardReply.h"
#include "common/PointerCog.h"
#include "layer/GameLayer.h"
#include "world/InstanceFunctions.h"

using namespace fwl;

namespace {

// The idle counter has no named slot; the slot map leaves the one after
// puntIni free for it.
constexpr int32_t kContaMarcadorSlot = slot::puntIni + 1;

// Entries are numbered from 1. `menu` leaves the range 1..5 only during a wrapping scroll, when it
// is 0 or 6.
constexpr int kEntries = 5;
constexpr int kEntryOptions = 3;
constexpr int kEntryScores = 4;
constexpr int kEntryExit = 5;
// Counts up by one a step, so the score room is due after 3000 steps, not counting those spent on
// the options entry.
constexpr double kIdleStart = -3000;
constexpr double kScrollSpeed = 6;
// The scroll ends once posicion has gone past this. At 6 pixels a step, 18 steps give 108 and the
// 19th gives 114, so one move takes 19 steps.
constexpr double kScrollLength = 110;
constexpr double kStickThreshold = 0.8;
constexpr int kPadRescanSteps = 120;
constexpr int kExitSteps = 30;

// Music track numbers of the music controller.
constexpr int kMenuTrack = 0;
constexpr int kStoryTrack = 7;

// Entry texts: Spanish at 0..7, English at 8..15; 0 and 6 (8 and 14) are the
// neighbours across the wrap.
constexpr const char* kEntryTexts[16] = {
    "Salir", "Inicio 1 Jugador", "Inicio 2 Jugadores", "Opciones", "Puntuaciones", "Salir", "Inicio 1 Jugador",
    "Inicio 2 Jugadores", "Exit", "Start 1 Player", "Start 2 PLayers", "Options", "Scoreboard", "Exit",
    "Start 1 Player", "Start 2 PLayers"};

// Rows of the animation table: counter, easing kind + 1, start, change,
// duration, target.
enum TweenTarget { kTargetY = 1, kTargetYMenu, kTargetPiston1, kTargetPiston2, kTargetButtons, kTargetOk };
// Row numbers count from 0 in the order of kOpeningRows; reordering that table means changing
// these too.
constexpr int kRowPiston1 = 2;
constexpr int kRowPiston2 = 3;
constexpr int kRowOk = 5;
// Start plus change is the resting place: y ends near -300 + 575 = 275 and y_menu near 580. The
// last two rows run longest, and row 5 also holds back the input until it has ended.
constexpr double kOpeningRows[6][6] = {
    {1, 29, -300, 575, 100, kTargetY},       {1, 29, -300, 880, 120, kTargetYMenu},
    {1, 12, 230, 50, 20, kTargetPiston1},    {1, 12, 280, -50, 20, kTargetPiston2},
    {1, 18, 280, -150, 280, kTargetButtons}, {1, 18, 780, 180, 280, kTargetOk},
};

// Create sets each of these to 0; a weapon global left out of the list would carry its value from
// one run into the next.
constexpr const int kWeaponGlobals[] = {
    global::superDisparo1, global::triShoot1, global::minas1,        global::vortex1,       global::cobete1,
    global::sbombas1,      global::teslaRay1, global::teslaDrone11,  global::teslaDrone21,  global::superDisparo2,
    global::triShoot2,     global::minas2,    global::vortex2,       global::cobete2,       global::sbombas2,
    global::teslaRay2,     global::teslaDrone12, global::teslaDrone22,
};

double ViewX(const Unit& me) { return me.Get(var::view_xview, 0); }
double ViewY(const Unit& me) { return me.Get(var::view_yview, 0); }

// The fader's Create event has already run when `fade` is set, which is why the fader reads it in
// its first Step. The id is returned so that callers can add nextroom or velocidad; without them
// it goes to no room and runs at 0.01 a step.
double CreateFader(const Unit& me, double x, double y, const char* fade) {
    const double fader = instance_create_direct(static_cast<float>(x), static_cast<float>(y), object::MaderFader);
    SetSlotOf(fader, slot::fade, fade);
    return fader;
}

// The gain belongs to this one voice and is set at once (0 ms), so the sound follows the player's
// volume setting from its start.
void PlayMenuSound(const Unit& me, int sound) {
    const Value voice = me.Call(fn::audio_play_sound, sound, 10, false);
    me.Call(fn::audio_sound_gain, voice, Global(global::volSonido), 0);
}

void ResetRunGlobals(const Unit& me) {
    Global(global::musicaSiguiente) = kMenuTrack;
    Global(global::fadeMusicaIN) = "rapido";
    Global(global::fadeMusicaOUT) = "rapido";
    Global(global::fase) = "mainmenu";
    Global(global::JugadorId) = 0;
    // The no-damage flag of a new run.
    Global(global::puntIni) = 666;
    me.Script(script::SfxVolumen);
}

void SetMenuState(const Unit& me) {
    me[slot::y_menu] = 0;
    me[slot::rotacion] = 0;
    me[slot::rotacion2] = 0;
    me[slot::menu] = 1;
    // At rest both are equal. During a scroll `menu` is already the entry coming in, while
    // ultimoMenu is still the one going out.
    me[slot::ultimoMenu] = me[slot::menu];
    me[slot::menuarriba] = 0;
    me[slot::menuabajo] = 0;
    me[slot::intro] = 0;
    me[slot::seleccionado] = 0;
    me[slot::contador] = 0;
    me[slot::posicion] = 0;
    Cell texts = me[slot::opcion];
    for (int i = 0; i < 16; ++i) texts.Element(i) = kEntryTexts[i];
    me[slot::opciones] = kEntries;
    me[slot::puntIni] = kIdleStart;
    me[kContaMarcadorSlot] = me[slot::puntIni];
    Cell tweens = me[slot::tweens];
    for (int row = 0; row < 6; ++row) {
        const double* r = kOpeningRows[row];
        tweens.SetRow(row, {r[0], r[1], r[2], r[3], r[4], r[5]});
    }
    // These zeros last only until the first Step, where RunTweens gives y_menu, both pistons, the
    // buttons and the ok sprite their first values.
    me[slot::piston1X] = 0;
    me[slot::piston2X] = 0;
    // Has to agree with the opening rows, where piston 1 goes from 230 to 280; CyclePistons flips
    // it before each new stroke.
    me[slot::dirPiston] = 1;
    me[slot::botonesX] = 0;
    me[slot::okX] = 0;
}

// Lower depths are drawn in front, so the system at -1000 covers the one at 1000.
double MakeParticleSystem(const Unit& me, double depth) {
    const Value system = me.Call(fn::part_system_create);
    me.Call(fn::part_system_depth, system, depth);
    return system;
}

// Defines the four particle types and keeps their ids in slots: humo, chispa and niebla are
// emitted by FeedParticles, plasmaDrone by ReadPointer. It must run before the first Step or Draw
// uses them.
void SetUpParticles(const Unit& me) {
    me[slot::sombra] = MakeColourRgb(20, 5, 80);
    me[slot::ParticulasSobre] = MakeParticleSystem(me, -1000);
    me[slot::ParticulasBajo] = MakeParticleSystem(me, 1000);

    const Value smoke = me.Call(fn::part_type_create);
    me[slot::humo] = smoke;
    me.Call(fn::part_type_shape, smoke, pt_shape_smoke);
    me.Call(fn::part_type_size, smoke, 0.1, 0.2, 0.03, 0);
    me.Call(fn::part_type_speed, smoke, 3, 4, 0, 0);
    me.Call(fn::part_type_direction, smoke, 170, 190, 0, 0);
    me.Call(fn::part_type_orientation, smoke, 0, 360, 0, 0, 1);
    // The choice is made once here, not per particle, so all smoke of one visit to the menu starts
    // in the same colour.
    me.Call(fn::part_type_color2, smoke, me.CallNamed("choose", 4210752, 12632256), 0);
    me.Call(fn::part_type_alpha2, smoke, 1, 0);
    me.Call(fn::part_type_scale, smoke, 1, 1);
    // Direction 90 is up: the smoke leaves to the left and then rises. The sparks below use 270
    // and fall.
    me.Call(fn::part_type_gravity, smoke, 0.1, 90);
    me.Call(fn::part_type_life, smoke, 40, 80);

    const Value spark = me.Call(fn::part_type_create);
    me[slot::chispa] = spark;
    me.Call(fn::part_type_shape, spark, pt_shape_line);
    me.Call(fn::part_type_size, spark, 0.2, 0.3, 0, 0);
    me.Call(fn::part_type_speed, spark, 2, 3, 0, 0);
    me.Call(fn::part_type_direction, spark, 0, 359, 0, 0);
    // The last argument makes the angle relative to the movement, so each line-shaped spark points
    // the way it flies.
    me.Call(fn::part_type_orientation, spark, 0, 0, 0, 0, 1);
    me.Call(fn::part_type_color3, spark, 16777088, 16711680, 8388672);
    me.Call(fn::part_type_alpha2, spark, 1, 0);
    me.Call(fn::part_type_scale, spark, 1, 1);
    me.Call(fn::part_type_gravity, spark, 0.2, 270);
    me.Call(fn::part_type_life, spark, 30, 60);
    me.Call(fn::part_type_blend, spark, 1);

    const Value flare = me.Call(fn::part_type_create);
    me[slot::plasmaDrone] = flare;
    me.Call(fn::part_type_shape, flare, pt_shape_flare);
    me.Call(fn::part_type_size, flare, 0.2, 0.3, 0.05, 0);
    me.Call(fn::part_type_speed, flare, 4, 6, -0.01, 0);
    me.Call(fn::part_type_direction, flare, 0, 360, 0, 0);
    me.Call(fn::part_type_orientation, flare, 0, 360, 0, 0, 1);
    me.Call(fn::part_type_color2, flare, 16777088, 16711808);
    me.Call(fn::part_type_alpha2, flare, 1, 0);
    me.Call(fn::part_type_scale, flare, 1, 1);
    me.Call(fn::part_type_gravity, flare, 0, 270);
    me.Call(fn::part_type_life, flare, 10, 20);
    me.Call(fn::part_type_blend, flare, 1);

    const Value fog = me.Call(fn::part_type_create);
    me[slot::niebla] = fog;
    me.Call(fn::part_type_shape, fog, pt_shape_cloud);
    me.Call(fn::part_type_size, fog, 8, 16, 0, 0);
    // The direction is fixed at 0, so the sign of the speed decides whether a cloud drifts right
    // or left.
    me.Call(fn::part_type_speed, fog, -2, 2, 0, 0);
    me.Call(fn::part_type_direction, fog, 0, 0, 0, 0);
    me.Call(fn::part_type_orientation, fog, 0, 359, 0.2, 0, 0);
    // Alpha goes from 0 up to 0.2 and back to 0, so clouds neither pop in nor vanish abruptly.
    me.Call(fn::part_type_alpha3, fog, 0, 0.2, 0);
    me.Call(fn::part_type_life, fog, 100, 200);
    me.Call(fn::part_type_blend, fog, 1);

    me[slot::rotamouse] = 0;
}

// Called from three events, more than one of which can run for the same menu; the existence test
// keeps a system from being destroyed twice.
void FreeParticleSystems(const Unit& me) {
    for (const int32_t system : {slot::ParticulasSobre, slot::ParticulasBajo}) {
        if (me.Call(fn::part_system_exists, me[system]) > 0.5) me.Call(fn::part_system_destroy, me[system]);
    }
}

// Step 1: every running row of the animation table advances; a row that
// reaches its duration ends (without applying that step's value) and clears
// the input state.
void RunTweens(const Unit& me) {
    Cell tweens = me[slot::tweens];
    const int rows = me.Call(fn::array_height_2d, tweens).Int();
    for (int row = 0; row < rows; ++row) {
        Cell counter = tweens.Element(row, 0);
        // An ended row holds -1 and is passed over until someone refills it, as CyclePistons does
        // for the pistons.
        if (!(counter > 0)) continue;
        // Counting comes before the test. A row of duration 20 starts at 1, applies values for
        // counters 2 to 19 and ends at 20, so it takes 19 steps and the exact end value is not
        // set.
        counter += 1;
        const double duration = tweens.At(row, 4);
        if (RealLess(counter.Real(), duration)) {
            // The table stores the easing kind plus one, so the 12 of the pistons is passed as
            // kind 11.
            const Value value = me.Run(fwl_Script_Tween, tweens.At(row, 1).Real() - 1, counter, tweens.At(row, 2),
                                       tweens.At(row, 3), duration);
            // Indexed by TweenTarget, so the order must match the enum. Index 0 is no target, and
            // index 1 is y, a built-in variable rather than a slot, which is written separately.
            static constexpr int32_t kTargets[] = {0, -1, slot::y_menu, slot::piston1X, slot::piston2X,
                                                   slot::botonesX, slot::okX};
            const int target = tweens.At(row, 5).Int();
            if (target == kTargetY) me.Set(var::y, value);
            else if (target > kTargetY && target <= kTargetOk) me[kTargets[target]] = value;
        } else {
            counter = -1;
            // Nothing pressed during the animation counts, while the menu owns
            // the input: once an entry is chosen the options panel may be open
            // on top, and its answers are not the pistons' to clear.
            if (me[slot::seleccionado] == 0) me.Call(fn::io_clear);
        }
    }
}

// Step 2: the pistons pump between x 230 and 280 in opposite directions.
void CyclePistons(const Unit& me) {
    Cell tweens = me[slot::tweens];
    // Both piston rows start together and last equally long, so testing the first is enough.
    // RunTweens has run just before, so a finished stroke is followed by a new one in the same
    // step.
    if (!(tweens.At(kRowPiston1, 0) == -1)) return;
    me[slot::dirPiston] *= -1;
    if (me[slot::dirPiston] >= 0) {
        tweens.SetRow(kRowPiston1, {1, 12, 230, 50, 20, kTargetPiston1});
        tweens.SetRow(kRowPiston2, {1, 12, 280, -50, 20, kTargetPiston2});
    } else {
        // Each piston starts where its last stroke was heading, 280 or 230, so the reversal shows
        // no jump.
        tweens.SetRow(kRowPiston1, {1, 12, 280, -50, 20, kTargetPiston1});
        tweens.SetRow(kRowPiston2, {1, 12, 230, 50, 20, kTargetPiston2});
    }
}

// Only raises the shared flags, so two pads and the pointer can be read one after another without
// cancelling each other; Step lowers them again.
void ReadPad(const Unit& me, const ValueView& device) {
    const double stick = me.Call(fn::gamepad_axis_value, device, gp_axislv);
    // A negative axis value is up. The buttons count once per press, but a stick held past the
    // threshold raises the flag every step, so the list moves on again as soon as a scroll ends.
    if (me.Call(fn::gamepad_button_check_pressed, device, gp_padu) > 0.5 || RealLess(stick, -kStickThreshold)) {
        me[slot::menuarriba] = 1;
    } else if (me.Call(fn::gamepad_button_check_pressed, device, gp_padd) > 0.5 ||
               RealGreater(stick, kStickThreshold)) {
        me[slot::menuabajo] = 1;
    }
    if (me.Call(fn::gamepad_button_check_pressed, device, gp_face1) > 0.5 ||
        me.Call(fn::gamepad_button_check_pressed, device, gp_face2) > 0.5) {
        me[slot::intro] = 1;
    }
}

void ReadPointer(const Unit& me) {
    if (!(me.Call(fn::device_mouse_check_button_pressed, 0, mb_left) > 0.5)) return;
    // Mouse positions are in room coordinates; the hit areas below are measured from the view's
    // corner.
    const double mx = me.Call(fn::device_mouse_x, 0).Real() - ViewX(me);
    const double my = me.Call(fn::device_mouse_y, 0).Real() - ViewY(me);
    // The bounds are exclusive and leave a gap: a tap at (100, 520) moves up, one at (100, 600)
    // moves down, and one at (100, 575) does nothing.
    if (mx > 65 && mx < 165) {
        if (my > 470 && my < 570) me[slot::menuarriba] = 1;
        else if (my > 580 && my < 680) me[slot::menuabajo] = 1;
    } else if (mx > 360 && mx < 1000 && my > 500 && my < 650) {
        me[slot::intro] = 1;
    }
    if (me[slot::menuarriba] == 1 || me[slot::menuabajo] == 1 || me[slot::intro] == 1) {
        me.Call(fn::part_particles_create, me[slot::ParticulasSobre], mx, my, me[slot::plasmaDrone], 6);
    }
}

// A result counts as true above 0.5, the engine's own rule for numbers used as truth values.
bool Pressed(const Unit& me, const ValueView& key) { return me.Call(fn::keyboard_check_pressed, key) > 0.5; }
bool Pressed(const Unit& me, int key) { return me.Call(fn::keyboard_check_pressed, key) > 0.5; }

// The fader gets no velocidad and so keeps its 0.01 a step: the room changes after about 100
// steps, while the music change is already requested here.
void StartGame(const Unit& me, int players) {
    Global(global::jugadores) = players;
    const double fader = CreateFader(me, ViewX(me), ViewY(me), "in");
    SetSlotOf(fader, slot::nextroom, room::intermedio1);
    Global(global::musicaSiguiente) = kStoryTrack;
    Global(global::fadeMusicaIN) = "rapido";
    Global(global::fadeMusicaOUT) = "rapido";
    me.Script(script::SfxVolumen);
}

void Choose(const Unit& me) {
    PlayMenuSound(me, sound::select_SFX);
    // Locks the menu: ReadKeysAndActions returns while this is set, so a second press cannot
    // create another fader or panel.
    me[slot::seleccionado] = 1;
    switch (me[slot::menu].Int()) {
        case 1: StartGame(me, 1); break;
        case 2: StartGame(me, 2); break;
        case kEntryOptions: {
            const double options = instance_create_direct(540, -1000, object::Opciones);
            // Gives the panel the id of this menu, so that it can reach the instance that opened
            // it.
            SetSlotOf(options, slot::padre, me.Id());
            break;
        }
        // Zero is the value CountIdle waits for. It runs later in the same step, makes the fader
        // to the score room and moves the counter on to 1, so this happens once.
        case kEntryScores: me[kContaMarcadorSlot] = 0; break;
        case kEntryExit: {
            const double fader = CreateFader(me, ViewX(me), ViewY(me), "in");
            SetSlotOf(fader, slot::velocidad, "rapido");
            // At 0.05 a step the picture is black after about 20 steps, before Alarm 1 ends the
            // game at 30. The fader has no nextroom and just stays black.
            me.Set(var::alarm, kExitSteps, 1);
            break;
        }
        default: break;
    }
}

void ReadKeysAndActions(const Unit& me) {
    // A nonzero contador means a scroll is running. Presses made during it are dropped, not
    // queued, because Step clears the flags anyway.
    if (!(me[slot::contador] == 0 && me[slot::seleccionado] == 0)) return;
    if (Pressed(me, vk_up) || Pressed(me, Global(global::teclaArriba1)) || me[slot::menuarriba] == 1) {
        PlayMenuSound(me, sound::button_SFX);
        // May give 0, and the move down may give 6. Scroll wraps the number only when the movement
        // is over; until then the text table covers both values.
        me[slot::menu] -= 1;
        // The sign is the direction and the size the pixels per step; being nonzero, it also
        // blocks input until Scroll resets it.
        me[slot::contador] = -kScrollSpeed;
    } else if (Pressed(me, vk_down) || Pressed(me, Global(global::teclaAbajo1)) || me[slot::menuabajo] == 1) {
        PlayMenuSound(me, sound::button_SFX);
        me[slot::menu] += 1;
        me[slot::contador] = kScrollSpeed;
    } else if (Pressed(me, vk_enter) || Pressed(me, Global(global::teclaDisparo1)) || Pressed(me, vk_space) ||
               me[slot::intro] == 1) {
        Choose(me);
    }
}

void ReadInput(const Unit& me) {
    // Input opens when the ok row has ended. Its duration of 280 and its start at 1 make that the
    // 279th step.
    if (!(me[slot::tweens].At(kRowOk, 0) == -1)) return;
    if (Global(global::joystick1) > 0) ReadPad(me, Global(global::port_num1));
    if (Global(global::joystick2) > 0) ReadPad(me, Global(global::port_num2));
    ReadPointer(me);
    // Must come last, since it acts on the flags raised by the pads and the pointer in this same
    // step.
    ReadKeysAndActions(me);
}

// Runs every step; at rest contador is 0 and nothing moves.
void Scroll(const Unit& me) {
    me[slot::posicion] += me[slot::contador].Real();
    if (!(me[slot::posicion] > kScrollLength || me[slot::posicion] < -kScrollLength)) return;
    me[slot::posicion] = 0;
    me[slot::contador] = 0;
    // From entry 1 upwards `menu` is 0 here and becomes 5; from entry 5 downwards it is 6 and
    // becomes 1. The texts at both numbers are the same, so the change is not seen.
    if (me[slot::menu] < 1) me[slot::menu] = me[slot::opciones];
    else if (me[slot::menu] > me[slot::opciones]) me[slot::menu] = 1;
    me[slot::ultimoMenu] = me[slot::menu];
}

// Whole frame counters for DrawCogs: rotacion repeats every 13 steps (0..12), rotacion2 every 25
// (0..24).
void TurnCogs(const Unit& me) {
    me[slot::rotacion] += 1;
    if (me[slot::rotacion] > 12) me[slot::rotacion] = 0;
    me[slot::rotacion2] += 1;
    if (me[slot::rotacion2] > 24) me[slot::rotacion2] = 0;
}

void CountIdle(const Unit& me) {
    // True for one step, whether the count ran out or Choose set it to 0; the increment below then
    // takes it past 0.
    if (me[kContaMarcadorSlot] == 0) {
        const double fader = CreateFader(me, ViewX(me), ViewY(me), "in");
        SetSlotOf(fader, slot::nextroom, room::scorex);
        SetSlotOf(fader, slot::velocidad, "rapido");
    }
    // Time stands still while the options entry is the current one, so the menu does not leave for
    // the scores with the panel open.
    if (me[slot::menu] != kEntryOptions) me[kContaMarcadorSlot] += 1;
}

// Drawing.

void DrawSprite(const Unit& me, int sprite, double frame, double x, double y, double xscale, double yscale,
                double colour, double alpha) {
    me.CallNamed("draw_sprite_ext", sprite, frame, x, y, xscale, yscale, 0, colour, alpha);
}

// A sprite with its drop shadow 10 pixels left and down.
void DrawShadowed(const Unit& me, int sprite, double frame, double x, double y, double xscale = 1,
                  double yscale = 1) {
    // The shadow goes first so that the sprite covers it: same frame and scale, tinted with sombra
    // at half alpha.
    DrawSprite(me, sprite, frame, x - 10, y + 10, xscale, yscale, me[slot::sombra], 0.5);
    DrawSprite(me, sprite, frame, x, y, xscale, yscale, c_white, 1);
}

void FeedParticles(const Unit& me, double x, double y) {
    // True in about one draw out of 100, so sparks come in rare bursts of 10 to 20, from one of
    // four fixed points.
    if (me.CallNamed("random", 1) > 0.99) {
        const Value count = me.Call(fn::round, me.CallNamed("random_range", 10, 20));
        me.Call(fn::part_particles_create, me[slot::ParticulasSobre], me.CallNamed("choose", x, x + 40),
                me.CallNamed("choose", y - 60, y + 50), me[slot::chispa], count);
    }
    // dirPiston flips with each stroke, so smoke comes out during every second stroke only.
    if (me[slot::dirPiston] > 0) {
        me.Call(fn::part_particles_create, me[slot::ParticulasBajo], x - 305, y + 5, me[slot::humo], 1);
    }
    const double fogX = me.CallNamed("random_range", -350, ViewX(me) + me.Get(var::view_wview, 0).Real() + 350);
    // Clouds start 350 pixels above or below the view's height, with their large size reaching
    // into the picture.
    const double fogY = me.CallNamed("choose", -350, me.Get(var::view_hview, 0).Real() + 350);
    me.Call(fn::part_particles_create, me[slot::ParticulasSobre], fogX, fogY, me[slot::niebla], 1);
}

void DrawCogs(const Unit& me, double x, double y) {
    const double turn = me[slot::rotacion];
    const double turnLarge = me[slot::rotacion2];
    struct CogPlace {
        double dx, dy, frame, scale;
    };
    // The frame sets the speed and sense of each cog. Subtracting the counter, as in 13 - turn,
    // plays the frames backwards; doubling it turns twice as fast. The array order is the drawing
    // order.
    const CogPlace cogs[] = {
        {200, -120, static_cast<double>(static_cast<int64_t>(turnLarge * 0.5)), 1},
        {250, 45, 13 - turn, 1},
        {280, 50, 26 - 2 * turn, 0.5},
        {230, 150, 2 * turn, 0.5},
        {275, -80, turn, 0.75},
        {230, 90, turn, 0.5},
    };
    for (const CogPlace& cog : cogs) {
        // The cut to a whole frame matters for the halved counter: rotacion2 at 5 gives 2.5 and
        // shows frame 2, so that cog changes every second step.
        DrawShadowed(me, sprite::cog_SPR, static_cast<double>(static_cast<int64_t>(cog.frame)), x + cog.dx,
                     y + cog.dy, cog.scale, cog.scale);
    }
}

void DrawPistons(const Unit& me, double x, double y) {
    DrawShadowed(me, sprite::piston2_SPR, -1, x - 260, y, 1, 0.6);
    // piston1X and piston2X are room positions written by RunTweens, not offsets from x. The
    // piston2_SPR parts are drawn afterwards and cover the moving ends where they overlap. Frame
    // -1 means the instance's current image_index.
    DrawShadowed(me, sprite::piston1_SPR, -1, me[slot::piston1X], y + 140);
    DrawShadowed(me, sprite::piston2_SPR, -1, x - 220, y + 140);
    DrawShadowed(me, sprite::piston1_SPR, -1, me[slot::piston2X], y + 90);
    DrawShadowed(me, sprite::piston2_SPR, -1, x - 220, y + 90);
}

void DrawEntryText(const Unit& me, double x, double yMenu) {
    // Added to the entry number: with idioma 0, entry 2 reads index 10, the English text; with
    // other values it reads index 2.
    const int language = Global(global::idioma) == 0 ? 8 : 0;
    const Value shown = me[slot::opcion].At(me[slot::ultimoMenu].Int() + language);
    const Value next = me[slot::opcion].At(me[slot::menu].Int() + language);
    const double offset = me[slot::posicion];
    me.Call(fn::draw_text, x + 8, yMenu - me.Call(fn::string_height, shown).Real() * 0.5 + offset, shown);
    const double nextY = yMenu - me.Call(fn::string_height, next).Real() * 0.5 + offset;
    // The entry coming in starts 100 pixels away, on the side opposite to the movement. Moving
    // down the list, posicion reaches 108 at most, which puts it 8 pixels past its place; the
    // reset to 0 then sets it exactly, now as ultimoMenu.
    if (me[slot::contador] > 0) me.Call(fn::draw_text, x + 8, nextY - 100, next);
    else if (me[slot::contador] < 0) me.Call(fn::draw_text, x + 8, nextY + 100, next);
}

void DrawLight(const Unit& me) {
    me.CallNamed("draw_set_blend_mode", bm_add);
    // Colour and strength are drawn anew each time, which makes the light flicker; alpha stays
    // below 0.2.
    const double colour = me.CallNamed("choose", c_white, 65535, 255, 16711680);
    const double alpha = me.CallNamed("random", 0.2);
    DrawSprite(me, sprite::light_SPR, 0, me.Call(fn::round, me.Get(var::room_width).Real() * 0.5),
               me.Call(fn::round, me.Get(var::room_height).Real() * 0.5), 4, 4, colour, alpha);
    // The blend mode is shared drawing state; left additive, it would brighten everything drawn
    // after this.
    me.CallNamed("draw_set_blend_mode", bm_normal);
}

}  // namespace

void fwl_Object_MainMenu_Create_0(CLiveInstance* self, CLiveInstance* other) {
    const Unit me(self, other);
    // Drops presses left over from before the menu, so that they do not count here.
    me.Call(fn::io_clear);
    me.Call(fn::draw_texture_flush);
    // Created before ResetRunGlobals, so the track and fade values set there are the ones that
    // remain after its Create event.
    instance_create_direct(1, 1, object::ControlMusica);
    ResetRunGlobals(me);
    me.Set(var::alarm, kPadRescanSteps, 0);
    me.Set(var::score, 0);
    CreateFader(me, me.Get(var::x), me.Get(var::y), "out");
    SetMenuState(me);
    SetUpParticles(me);
    for (const int weapon : kWeaponGlobals) Global(weapon) = 0;
    RequestGlobalScores(me);
    me.Script(script::PlindoEncrypt_save);
}

void fwl_Object_MainMenu_Step_0(CLiveInstance* self, CLiveInstance* other) {
    const Unit me(self, other);
    // The animation goes first: CyclePistons and ReadInput both look for the -1 that RunTweens
    // writes, and react in the same step.
    RunTweens(me);
    CyclePistons(me);
    ReadInput(me);
    // Lowered every step, used or not; otherwise a tap during a scroll would act once the scroll
    // had ended.
    me[slot::menuarriba] = 0;
    me[slot::menuabajo] = 0;
    me[slot::intro] = 0;
    // Follows the input, so a move chosen in this step already shows its first 6 pixels.
    Scroll(me);
    TurnCogs(me);
    CountIdle(me);
}

void fwl_Object_MainMenu_Alarm_0(CLiveInstance* self, CLiveInstance* other) {
    const Unit me(self, other);
    me.Script(script::joyset);
    // An alarm fires once, so it has to be set again to keep the pads being looked for every 120
    // steps.
    me.Set(var::alarm, kPadRescanSteps, 0);
}

void fwl_Object_MainMenu_Alarm_1(CLiveInstance*, CLiveInstance*) { game_end_direct(); }

void fwl_Object_MainMenu_Destroy_0(CLiveInstance* self, CLiveInstance* other) {
    FreeParticleSystems(Unit(self, other));
}

void fwl_Object_MainMenu_Other_5(CLiveInstance* self, CLiveInstance* other) {
    FreeParticleSystems(Unit(self, other));
}

// Frees the systems when the game ends; Other_5 does so at the end of the room and Destroy when
// the menu instance goes.
void fwl_Object_MainMenu_Other_3(CLiveInstance* self, CLiveInstance* other) {
    FreeParticleSystems(Unit(self, other));
}

void fwl_Object_MainMenu_Other_69(CLiveInstance* self, CLiveInstance* other) { TakeGlobalScores(Unit(self, other)); }

void fwl_Object_MainMenu_Draw_0(CLiveInstance* self, CLiveInstance* other) {
    const Unit me(self, other);
    const double x = me.Get(var::x);
    const double y = me.Get(var::y);
    const double yMenu = me[slot::y_menu];
    // Centres text on its x, which DrawEntryText relies on; the vertical centring is worked out
    // there from the text height.
    me.CallNamed("draw_set_halign", 1);
    me.CallNamed("draw_set_font", font::menu_FNT);
    FeedParticles(me, x, y);
    DrawCogs(me, x, y);
    // For draw_text in DrawEntryText; the sprites are given their colour with each call.
    me.CallNamed("draw_set_colour", c_black);
    me.CallNamed("draw_set_font", font::menu_FNT);
    DrawPistons(me, x, y);
    DrawShadowed(me, sprite::botonesMenu_SPR, 0, me[slot::botonesX], yMenu);
    DrawSprite(me, sprite::okMenu_SPR, 0, me[slot::okX], yMenu, 1, 1, c_white, 1);
    DrawSprite(me, sprite::fondoMenu_SPR, 0, x + 9, yMenu - 1, 1, 1, c_white, 1);
    DrawEntryText(me, x, yMenu);
    // Drawn after the texts, so these two sprites cover whatever part of a scrolling entry lies
    // beneath them.
    DrawShadowed(me, sprite::menuAbajo_SPR, 0, x, yMenu);
    DrawShadowed(me, sprite::menuArriba_SPR, 0, x, y);
    // Left out in about one draw out of ten, which makes the neon flicker.
    if (me.CallNamed("random", 1) < 0.9) DrawSprite(me, sprite::neonON_SPR, 0, x + 18, y, 1, 1, c_white, 1);
    DrawLight(me);
    // Comes last so that the pointer lies over the whole menu, the light included.
    DrawPointerCog(me);
}
