// pantallor: the story screen before each level and after the last boss. A
// clock in steps picks the page (title, narration, a character with a line,
// an animated scene, and before the first level the controls); a press jumps
// to the next page, holding for two seconds skips the rest. At the end the
// screen fades to black and goes on to the level (or to the score entry).
#include "layer/GameLayer.h"
#include "world/InstanceFunctions.h"

#include <span>
#include <string>

using namespace fwl;

namespace {

// Plays a timed slide show from a table chosen by the current room. The slot contador is the
// clock: Step advances it, lets presses and holds move it, and then SetPageFor copies the entry
// for that exact value into imagen and texto. Draw looks at imagen to choose between a text page
// and a picture page, and several pictures also compute their motion from the clock. When the
// clock reaches kEndStep, EndScreen starts the fade to the next room and destroys the instance.
// Input therefore has to be handled before the page lookup.
constexpr int kPageSteps = 150;
// Ten pages of 150 steps. It must stay a multiple of kPageSteps, or a press on the last page could
// not jump to it.
constexpr int kEndStep = 1500;
constexpr int kControlsStep = 1350;
constexpr int kHoldToSkipSteps = 60;
constexpr int kPressDelaySteps = 90;
// Negative, so that Draw treats the controls page as a text page, as it does imagen 0.
constexpr int kControlsPage = -1;
constexpr int kEnd = -2;  // a schedule entry that ends the screen

struct Page {
    // Compared for equality with the clock, so an entry takes effect at this one step. Presses
    // land on multiples of 150, so an entry placed elsewhere would be jumped over.
    int at;
    int imagen;  // kEnd: the screen ends
    const char* spanish;
    const char* english;
};

// There is no kEnd entry here: the controls page opens at 1350 and stays until the clock runs to
// 1500 or a press takes it there.
constexpr Page kLevel1[] = {
    {1, 0, "#fase 1:##ataque a la ciudad", "#level 1:##attack on the city"},
    {150, 0, "tras su ultima aventura, nuestros heroes disfrutan de una merecida taza de te...",
     "after their last adventure, our heroes enjoy a well-deserved cup of tea..."},
    {300, 6, "", ""},
    {450, 0, "cuando, de repente...", "when, suddenly..."},
    {600, 7, "", ""},
    {750, 3, "miss lily:##el baron vuelve a atacar la ciudad! mirad esos dirigibles!",
     "miss lily:##the baron is attacking the city again! look at those airships!"},
    {900, 1, "anton:##otra vez? seguro que es el? ese hombre no aprende nunca.",
     "anton:##again? are you sure it's him? that man never learns."},
    {1050, 3, "miss lily:##no hay duda. si no lo paramos, no habra carreras de caballos el domingo.",
     "miss lily:##no doubt about it. if we don't stop him, there will be no horse races on sunday."},
    {1200, 2, "dupont:##pues acabemos con el antes de las carreras. tengo diez libras en juego!",
     "dupont:##then let's beat him before the races. i have ten pounds on the favourite!"},
    {kControlsStep, kControlsPage, "", ""},
};
// The kEnd entry at 750 moves the clock to 1500, and the next Step ends the screen.
constexpr Page kLevel2[] = {
    {1, 0, "#fase 2:##mar adentro", "#level 2:##out at sea"},
    {150, 8, "", ""},
    {300, 1, "anton:##sus barcos salen del puerto. se van mar adentro!",
     "anton:##his ships are leaving the harbour. they're heading out to sea!"},
    {450, 2, "dupont:##espero que el steamobile no se oxide con tanta sal.",
     "dupont:##i do hope the steamobile won't rust in all that salt."},
    {600, 3, "miss lily:##sigamoslos. esta vez el baron no se escapara.",
     "miss lily:##after them. the baron won't get away this time."},
    {750, kEnd, "", ""},
};
constexpr Page kLevel3[] = {
    {1, 0, "#fase 3:##jungla oscura", "#level 3:##dark jungle"},
    {150, 9, "", ""},
    {300, 3, "miss lily:##los barcos venian de aquella isla volcanica.",
     "miss lily:##the ships came from that volcanic island."},
    {450, 2, "dupont:##una jungla? dicen que alli viven bestias prehistoricas.",
     "dupont:##a jungle? they say prehistoric beasts live there."},
    {600, 1, "anton:##bestias prehistoricas? tonterias. lo peor seran los mosquitos.",
     "anton:##prehistoric beasts? nonsense. the mosquitoes will be the worst of it."},
    {750, 3, "miss lily:##pues aqui los mosquitos son del tamano de un caballo.",
     "miss lily:##well, the mosquitoes here are the size of a horse."},
    {900, 2, "dupont:##os he dicho ya que odio la jungla?", "dupont:##have i mentioned that i hate the jungle?"},
    {1050, kEnd, "", ""},
};
// Picture 10 is tied to its start at 900, because DrawPicturePage subtracts that number to begin
// the zoom at 1.1.
constexpr Page kLevel4[] = {
    {1, 0, "#fase 4:##atravesando el volcan", "#level 4:##through the volcano"},
    {150, 4, "baron:##necios! nunca saldreis vivos de mi volcan!",
     "baron:##fools! you will never leave my volcano alive!"},
    {300, 1, "anton:##eso mismo dijo en la ciudad.", "anton:##that's just what he said in the city."},
    {450, 2, "dupont:##y en el mar. deberia cambiar de discurso.", "dupont:##and at sea. he ought to find a new speech."},
    {600, 3, "miss lily:##baron, se esta usted repitiendo.", "miss lily:##baron, you are repeating yourself."},
    {750, 4, "baron:##silencio! ya vereis... nunca saldreis vivos!",
     "baron:##silence! you'll see... you will never leave alive!"},
    {900, 10, "", ""},
    {1050, kEnd, "", ""},
};
// Picture 11 also depends on its start at 900: its two layers are placed by offsets from the
// running clock.
constexpr Page kLevel5[] = {
    {1, 0, "#fase 5:##la fortaleza del baron", "#level 5:##baron's fortress"},
    {150, 3, "miss lily:##por fin fuera del volcan. que frio hace aqui!",
     "miss lily:##out of the volcano at last. how cold it is here!"},
    {300, 1, "anton:##y llueve. ahi esta: la fortaleza del baron.",
     "anton:##and it's raining. there it is: the baron's fortress."},
    {450, 2, "dupont:##de la sarten a la nevera. vamos alla.", "dupont:##out of the oven and into the ice box. here we go."},
    {600, 5, "baron:##bienvenidos a mi fortaleza, queridos amigos.", "baron:##welcome to my fortress, dear friends."},
    {750, 4, "baron:##sera vuestra ultima parada!", "baron:##it will be your last stop!"},
    {900, 11, "", ""},
    {1050, kEnd, "", ""},
};
// Nothing is listed at 1200, so picture 12 stays for 300 steps. A press at 1060 moves the clock to
// 1200 and thereby advances the zoom without changing the page.
constexpr Page kEnding[] = {
    {1, 4, "baron:##esto no ha terminado! volvere!", "baron:##this is not over! i shall return!"},
    {150, 2, "dupont:##siempre dice lo mismo.", "dupont:##he always says that."},
    {300, 1, "anton:##la ciudad esta a salvo. y llegamos a las carreras!",
     "anton:##the city is safe. and we're in time for the races!"},
    {450, 3, "miss lily:##esto merece una buena taza de te.", "miss lily:##this calls for a nice cup of tea."},
    {600, 1, "anton:##con galletas de limon, por favor.", "anton:##with lemon biscuits, please."},
    {750, 2, "dupont:##que sean dos docenas.", "dupont:##make it two dozen."},
    {900, 3, "miss lily:##por los amigos... y por el te!", "miss lily:##to friendship... and to tea!"},
    {1050, 12, "", ""},
    {1350, kEnd, "", ""},
};

// Returns a view of the static tables, so nothing is copied. An unlisted room gives an empty
// schedule: no page is set, and the clock simply runs on to the end.
std::span<const Page> ScheduleOf(int room) {
    switch (room) {
        case room::intermedio1: return kLevel1;
        case room::intermedio2: return kLevel2;
        case room::intermedio3: return kLevel3;
        case room::intermedio4: return kLevel4;
        case room::intermedio5: return kLevel5;
        case room::escenaFinal: return kEnding;
        default: return {};
    }
}

constexpr const char* kSkipHintSpanish = "pulsa para saltar, manten pulsado para omitir todo";
constexpr const char* kSkipHintEnglish = "press to skip, keep pressed to skip all";

// The flyers of the escena02 and escena03 scenes: x = a * t + b.
struct Flyer {
    double a, b, y, scale;
};
// This scene opens at clock 600, hence the negative offsets: the last flyer is at 2 * 600 - 700 =
// 500 then, and at 800 when the page ends at 750.
constexpr Flyer kHarbourFlyers[] = {
    {1, -200, 100, 0.33},   {1, -300, 200, 0.33},   {1, -150, 150, 0.33},  {1, -450, 175, 0.33},
    {1, -110, 100, 0.33},   {1, -900, 200, 0.33},   {1, -250, 150, 0.33},  {1, -350, 175, 0.33},
    {1.33, -350, 120, 0.5}, {1.33, -450, 220, 0.5}, {1.43, -300, 170, 0.5}, {1.43, -550, 190, 0.5},
    {1.5, -550, 120, 1},    {1.7, -650, 250, 1},    {1.8, -500, 190, 1},   {2, -700, 220, 1},
};
// This scene opens at clock 150, so the first flyer starts at x 400. DrawPicturePage draws this
// group before the second scenery layer, which goes over it.
constexpr Flyer kSeaFlyersBehind[] = {
    {1, 250, 100, 0.33}, {1, 150, 200, 0.33}, {1, 300, 150, 0.33},  {1, -50, 175, 0.33},
    {1, 340, 100, 0.33}, {1, -450, 200, 0.33}, {1, 200, 150, 0.33},  {1, 100, 175, 0.33},
    {1.4, 100, 120, 0.5}, {1.6, 0, 220, 0.5},  {1.8, 150, 170, 0.5}, {2, -100, 190, 0.5},
};
// Drawn after both scenery layers. The faster rates carry the last flyer from x 225 at clock 150
// to 750 at clock 300.
constexpr Flyer kSeaFlyersInFront[] = {
    {2.4, -100, 120, 1}, {2.8, -200, 250, 1}, {3.2, -150, 190, 1}, {3.5, -300, 220, 1},
};

// Indexed with imagen - 1, so the order must follow the portrait numbers 1 to 5 used in the
// schedules.
constexpr int kPortraits[] = {sprite::anton_SPR, sprite::dupont_SPR, sprite::lili_SPR, sprite::general1_SPR,
                              sprite::general2_SPR};

bool Spanish() { return Global(global::idioma) == 1; }
const char* InLanguage(const char* spanish, const char* english) { return Spanish() ? spanish : english; }
int CurrentRoom(const Unit& me) { return me.Get(var::room).Int(); }
double ViewX(const Unit& me) { return me.Get(var::view_xview, 0); }
double ViewY(const Unit& me) { return me.Get(var::view_yview, 0); }
double ViewW(const Unit& me) { return me.Get(var::view_wview, 0); }
double ViewH(const Unit& me) { return me.Get(var::view_hview, 0); }

// Returns the new fader's id so that EndScreen can add the room to go to; Create needs no more
// than the "out" fade.
double CreateFader(const Unit& me, double x, double y, const char* fade) {
    const double fader = instance_create_direct(static_cast<float>(x), static_cast<float>(y), object::MaderFader);
    SetSlotOf(fader, slot::fade, fade);
    return fader;
}

// A bound pad's face buttons: a press counts as a press; holding one counts
// towards skipping.
bool PadPress(const Unit& me, double pad) {
    bool pressed = false;
    for (int button : {gp_face1, gp_face2}) {
        if (me.Call(fn::gamepad_button_check_pressed, pad, button) > 0.5) {
            pressed = true;
            // A new press restarts the hold count, so that earlier short presses do not add up to
            // a skip.
            me[slot::contaskip] = 0;
        }
    }
    for (int button : {gp_face1, gp_face2}) {
        if (me.Call(fn::gamepad_button_check, pad, button) > 0.5) {
            me[slot::contaskip] += 1;
            // Leaving the loop counts a step once per pad, even with both face buttons down.
            break;
        }
    }
    return pressed;
}

// PadPress stands on the left of each || because it also updates the hold count and has to run
// whatever was found before. The second pad is read in two-player games alone.
bool AnyPress(const Unit& me) {
    bool pressed = false;
    if (Global(global::joystick1) > 0) pressed = PadPress(me, Global(global::port_num1)) || pressed;
    if (Global(global::joystick2) > 0 && Global(global::jugadores) == 2) {
        pressed = PadPress(me, Global(global::port_num2)) || pressed;
    }
    return me.Call(fn::keyboard_check_pressed, vk_anykey) > 0.5 ||
           me.Call(fn::device_mouse_check_button_pressed, 0, mb_left) > 0.5 || pressed;
}

// A press shows the next page at once: the clock jumps to the next multiple of 150.
void JumpToNextPage(const Unit& me) {
    // The comparison is strict, so the clock moves forward: 310 goes to 450, and 1400 goes to
    // 1500, which ends the screen in the same step.
    const double clock = me[slot::contador];
    for (int at = kPageSteps; at <= kEndStep; at += kPageSteps) {
        if (clock < at) {
            me[slot::contador] = at;
            return;
        }
    }
}

// Covers keys and the pointer button; held pad buttons are counted in PadPress instead.
bool HeldDown(const Unit& me) {
    return me.CallNamed("keyboard_check", vk_anykey) > 0.5 || me.Call(fn::device_mouse_check_button, 0, mb_left) > 0.5;
}

void EndScreen(const Unit& me) {
    const int room = CurrentRoom(me);
    const double fader = CreateFader(me, ViewX(me), ViewY(me), "in");
    if (room == room::escenaFinal) {
        SetSlotOf(fader, slot::nextroom, room::enterScores);
    } else {
        // Relies on the room order: each level must directly follow its story room. The music
        // change below uses the same number.
        SetSlotOf(fader, slot::nextroom, room + 1);
        Global(global::fadeMusicaOUT) = "rapido";
        Global(global::fadeMusicaIN) = "lento";
        me.Script(script::cambiaMusica, room + 1);
    }
    me.Call(fn::audio_sound_gain, me[slot::ruidocinta], 0, 180);
    instance_destroy_direct(me.self);
}

// Turns a bound key code into text for the controls page: code 88 gives "X", while code 32, the
// space key, has no letter and gives an empty string.
std::string KeyLetters(const Unit& me, int keyGlobal) {
    return me.Call(fn::string_letters, me.Call(fn::chr, Global(keyGlobal))).Text();
}

void ShowControlsPage(const Unit& me) {
    // Switches DrawTextPage to the layout with the controls picture. Nothing sets fondo back to 1,
    // so this page has to be the last of its schedule.
    me[slot::fondo] = 0;
    me[slot::imagen] = kControlsPage;
    if (me.Get(var::os_type) == os_android) {
        me[slot::texto] = InLanguage(
            "pilota el steamobile con el joystick, dispara con los botones y pausa el juego con el engranaje superior "
            "derecho.#puedes usar mandos compatibles o redefinir los controles en el menu de opciones.",
            "fly the steamobile with the joystick, shoot with the buttons and pause the game pressing the upper right "
            "gear.#You can use compatible controllers or redefine the controls at the options menu.");
        return;
    }
    const std::string fire = KeyLetters(me, global::teclaDisparo1);
    const std::string bomb = KeyLetters(me, global::teclaBomba1);
    const std::string text =
        Spanish() ? "pilota el steamobile con las teclas de direccion, dispara con la tecla '" + fire +
                        "'#y lanza bombas con la tecla '" + bomb +
                        "'.#puedes usar mandos compatibles o redefinir los controles en el menu de opciones."
                  : "fly the steamobile with the arrows keys, shoot with the '" + fire + "' key#and throw bombs with the '" +
                        bomb + "' key.#You can use compatible controllers or redefine the controls at the options menu.";
    me[slot::texto] = text.c_str();
}

// Between two entries nothing matches, and imagen and texto keep the page set last.
void SetPageFor(const Unit& me, int clock) {
    for (const Page& page : ScheduleOf(CurrentRoom(me))) {
        if (page.at != clock) continue;
        if (page.imagen == kEnd) {
            me[slot::contador] = kEndStep;
        } else if (page.imagen == kControlsPage) {
            ShowControlsPage(me);
        } else {
            me[slot::imagen] = page.imagen;
            me[slot::texto] = InLanguage(page.spanish, page.english);
        }
        return;
    }
}

// Drawing.

void DrawSprite(const Unit& me, int sprite, double x, double y, double scaleX, double scaleY, double alpha = 1) {
    me.CallNamed("draw_sprite_ext", sprite, 0, x, y, scaleX, scaleY, 0, c_white, alpha);
}

// Positions come straight from the clock and are not stored, so a jump of the clock moves the
// flyers along with it.
void DrawFlyers(const Unit& me, std::span<const Flyer> flyers) {
    const double t = me[slot::contador];
    for (const Flyer& flyer : flyers) {
        DrawSprite(me, sprite::escena02_3, flyer.a * t + flyer.b, flyer.y, flyer.scale, flyer.scale);
    }
}

void DrawTextPage(const Unit& me) {
    me.CallNamed("draw_set_halign", 1);
    if (me[slot::fondo] == 1) {
        me.Call(fn::draw_background, background::cine, 0, 0);
        me.Call(fn::draw_text_ext_transformed, 540, 100, me[slot::texto], 100, 900, 1, 1, 0);
        return;
    }
    me.Call(fn::draw_background, background::fondoRojo, ViewX(me), ViewY(me));
    me.Call(fn::draw_text_ext_transformed, 540, 75, me[slot::texto], 100, 1200, 0.8, 0.8, 0);
    if (me.Get(var::os_type) == os_android) {
        me.Call(fn::draw_sprite, sprite::mandos_SPR, 0, 540, 600);
        return;
    }
    // Advances a quarter frame per draw, and the floor below holds each of the frames 0 to 5 for
    // four draws, a cycle of 24.
    me[slot::conta] += 0.25;
    if (me[slot::conta] >= 6) me[slot::conta] = 0;
    me.CallNamed("draw_sprite_ext", sprite::VoreVevazo_SPR, me.Call(fn::floor, me[slot::conta]), 540, 560, 1, 1, 0,
                 c_white, 1);
}

void DrawPicturePage(const Unit& me, int imagen) {
    const double w = ViewW(me);
    const double h = ViewH(me);
    const double t = me[slot::contador];
    switch (imagen) {
        case 1: case 2: case 3: case 4: case 5:
            me.Call(fn::draw_background, background::cine, 0, 0);
            DrawSprite(me, kPortraits[imagen - 1], 240, 360, 1, 1);
            break;
        // The zoom follows the clock: in the first level this picture runs from 300 to 450, and so
        // grows from 1.6 to 1.85.
        case 6: DrawSprite(me, sprite::escena01, w / 2 + 25, h / 2, t / 600 + 1.1, t / 600 + 1.1); break;
        case 7:
            DrawSprite(me, sprite::escena02_1, w / 2, h / 2, 1.2, 1.3);
            DrawFlyers(me, kHarbourFlyers);
            DrawSprite(me, sprite::escena02_2, w / 2, h / 2, 1.2, 1.3);
            break;
        case 8:
            DrawSprite(me, sprite::escena03_1, w / 2, h / 2, 1.2, 1.3);
            DrawFlyers(me, kSeaFlyersBehind);
            DrawSprite(me, sprite::escena03_2, w / 2, h / 2, 1.2, 1.3);
            DrawFlyers(me, kSeaFlyersInFront);
            break;
        case 9: DrawSprite(me, sprite::escena04, w / 2 + 25, h / 2, t / 600 + 1.1, t / 600 + 1.1); break;
        case 10:
            // Counted from the page's start at 900, the scale grows from 1.1 to 1.35 by 1050.
            DrawSprite(me, sprite::escena05, w / 2 + 25, h / 2, (t - 900) / 600 + 1.1, (t - 900) / 600 + 1.1);
            break;
        case 11:
            // Both layers rise at different speeds: from 900 to 1050 the first goes from 50 below
            // the middle to 100 above it, the second from 350 below to 125 below.
            DrawSprite(me, sprite::escena06_1, w / 2, h / 2 + 950 - t, 1, 1);
            DrawSprite(me, sprite::escena06_2, w / 2, h / 2 + 1700 - 1.5 * t, 1, 1);
            break;
        // This picture shrinks instead: the scale is about 1.33 at clock 1050 and 1 at 1350, when
        // the ending closes.
        case 12: DrawSprite(me, sprite::escena07, w / 2 + 5, h / 2 - 50, 2.5 - t / 900, 2.5 - t / 900); break;
        default: break;
    }
    me.CallNamed("draw_set_halign", 0);
    // Drawn for pictures 6 to 12 as well, whose schedule entries have empty text, so no words
    // appear over them.
    me.Call(fn::draw_text_ext_transformed, 430, 140, me[slot::texto], 80, 700, 0.8, 0.8, 0);
}

void DrawSkipHint(const Unit& me) {
    // The hint moves 6 pixels left per draw from 1200, reaching x 0 after 200 draws. It is not
    // sent back, so it crosses the screen once.
    me[slot::contahowto] -= 6;
    me.CallNamed("draw_set_halign", 0);
    me.Call(fn::draw_text_ext_transformed, me[slot::contahowto], 590, InLanguage(kSkipHintSpanish, kSkipHintEnglish),
            100, 1500, 0.7, 0.7, 0);
}

// Size, mirroring and opacity are drawn anew each time, so the overlay jitters. The scale stays
// between 1.5 and 3 in either direction.
void DrawFilmGrain(const Unit& me) {
    const double r = me.CallNamed("random_range", 1.5, 3);
    const double flipX = me.CallNamed("choose", -1, 1);
    const double flipY = me.CallNamed("choose", -1, 1);
    DrawSprite(me, sprite::old_movie, ViewX(me) + ViewW(me) / 2, ViewY(me) + ViewH(me) / 2, flipX * r, flipY * r,
               me.CallNamed("random", 0.8));
}

}  // namespace

void fwl_Object_pantallor_Create_0(CLiveInstance* self, CLiveInstance* other) {
    const Unit me(self, other);
    me.Call(fn::draw_texture_flush);
    CreateFader(me, me.Get(var::x), me.Get(var::y), "out");
    // Starting at 0 matters: the first Step raises the clock to 1, the value at which each
    // schedule has its first entry.
    me[slot::contador] = 0;
    me[slot::texto] = "";
    me[slot::imagen] = 0;
    me[slot::contaskip] = 0;
    me[slot::contahowto] = 1200;
    me[slot::ruidocinta] = me.Call(fn::audio_play_sound, sound::oldfilm_SFX, 10, true);
    // The looping sound is silenced at once and then raised over 60 milliseconds, so it does not
    // start at full volume.
    me.Call(fn::audio_sound_gain, me[slot::ruidocinta], 0, 0);
    me.Call(fn::audio_sound_gain, me[slot::ruidocinta], Global(global::volSonido).Real() - 0.2, 60);
    instance_create_direct(1, 1, object::ControlMusica);
    // Presses are ignored until Alarm 0 sets this to 1 after 90 steps. Held pad buttons are not
    // counted before then either, because Step does not call AnyPress.
    me[slot::permisoPulsar] = 0;
    me.Set(var::alarm, kPressDelaySteps, 0);
    me[slot::fondo] = 1;
    me[slot::conta] = 0;
}

void fwl_Object_pantallor_Destroy_0(CLiveInstance* self, CLiveInstance* other) {
    const Unit me(self, other);
    // The sound was started as a loop and would play on after the instance is gone.
    me.Call(fn::audio_stop_sound, me[slot::ruidocinta]);
}

void fwl_Object_pantallor_Alarm_0(CLiveInstance* self, CLiveInstance* other) {
    Unit(self, other)[slot::permisoPulsar] = 1;
}

void fwl_Object_pantallor_Step_0(CLiveInstance* self, CLiveInstance* other) {
    const Unit me(self, other);
    me[slot::contador] += 1;
    // A press is handled before the hold test and the page lookup, so the new page is already set
    // in this step.
    if (me[slot::permisoPulsar] == 1 && AnyPress(me)) {
        me[slot::contaskip] = 0;
        JumpToNextPage(me);
    }
    if (HeldDown(me)) me[slot::contaskip] += 1;
    if (me[slot::contaskip] > kHoldToSkipSteps) {
        // In the first level a long hold leads to the controls page. The hold count stays above
        // the limit after release, so the clock is put back to 1350 in each step and the page
        // waits for a fresh press, which clears the count and jumps to 1500.
        me[slot::contador] = CurrentRoom(me) == room::intermedio1 ? kControlsStep : kEndStep;
    }
    if (me[slot::contador] >= kEndStep) {
        EndScreen(me);
        // The instance has just been destroyed, so the page lookup must not run on it.
        return;
    }
    SetPageFor(me, me[slot::contador].Int());
    // Also lowers the capitals of the controls text, such as the key letters inserted by
    // ShowControlsPage.
    me[slot::texto] = me.Call(fn::string_lower, me[slot::texto]);
}

void fwl_Object_pantallor_Draw_0(CLiveInstance* self, CLiveInstance* other) {
    const Unit me(self, other);
    me.CallNamed("draw_set_alpha", 1);
    me.CallNamed("draw_set_colour", c_white);
    me.CallNamed("draw_set_font", font::menu_FNT);
    const int imagen = me[slot::imagen].Int();
    // Zero is a narration page and -1 the controls; the positive numbers 1 to 12 are portraits and
    // scenes.
    if (imagen <= 0) {
        DrawTextPage(me);
    } else {
        DrawPicturePage(me, imagen);
    }
    if (CurrentRoom(me) == room::intermedio1) DrawSkipHint(me);
    // Drawn last so that the grain lies over the page and the skip hint alike.
    DrawFilmGrain(me);
}
