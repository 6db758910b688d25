// Inicio: the start screen. Its Create event gives every shared global its
// default, takes the player's name from Dedov, and loads the save file over
// the defaults; after 150 steps it fades to the quality screen. Escape quits.
#include "layer/GameLayer.h"
#include "world/InstanceFunctions.h"

using namespace fwl;

namespace {

// Prepares the globals other screens read and shows the logos under a scan-line effect. Create
// runs the default setters group by group and loads the save last, then alarm 0 starts the music
// and fades to the next room. Step advances conta, which drives the logos' fade and growth, while
// Draw End advances move, which drives the shader. The surface in surf is owned by this object: it
// is made on demand in Draw End and released in three closing events.
constexpr int kStartScreenSteps = 150;

// Pairs the index of a global with the key code it starts with, so one loop can fill them all.
struct KeyDefault {
    int global;
    double code;
};
// These are virtual key codes: 37 to 40 are the arrow keys, and a letter is its ASCII capital, so
// 75 is K and 80 is P.
constexpr KeyDefault kDefaultKeys[] = {
    {global::teclaArriba1, 38},    {global::teclaAbajo1, 40},    {global::teclaIzquierda1, 37},
    {global::teclaDerecha1, 39},   {global::teclaDisparo1, 75},  {global::teclaBomba1, 76},
    {global::teclaArriba2, 82},    {global::teclaAbajo2, 70},    {global::teclaIzquierda2, 68},
    {global::teclaDerecha2, 71},   {global::teclaDisparo2, 81},  {global::teclaBomba2, 87},
    {global::teclaPausa, 80},
};

void SetSoundDefaults(const Unit& me) {
    Global(global::volMusica) = 0.8;
    Global(global::volSonido) = 0.5;
    Global(global::musicaActual) = 1;
    // Needs musicaActual from the line above. A time of 0 applies the gain at once, so the track
    // is silent until something raises it.
    me.Call(fn::audio_sound_gain, Global(global::musicaActual), 0, 0);
    Global(global::musicaSiguiente) = 0;
    Global(global::fadeMusicaIN) = "rapido";
    Global(global::fadeMusicaOUT) = "rapido";
    me.Call(fn::audio_channel_num, 32);
}

void SetGameDefaults(const Unit& me) {
    Global(global::pausaSincronizada) = 0;
    Global(global::jefeactivado) = 0;
    Global(global::jefeID) = 0;
    Global(global::jugadores) = 1;
    Global(global::JugadorId) = 0;
    Global(global::JugadorId2) = 0;
    Global(global::continua1P) = 0;
    Global(global::muerte2P) = 0;
    Global(global::powerUp) = 0;
    // Runs after SetSoundDefaults has given the volume globals their values, because Create calls
    // that setter first.
    me.Script(script::SfxVolumen);
    for (const KeyDefault& key : kDefaultKeys) Global(key.global) = key.code;
}

void SetPadDefaults(const Unit& me) {
    // Stays -1 where gamepads are not supported and becomes 0 where they are.
    Global(global::joystick1) = -1;
    if (me.Call(fn::gamepad_is_supported) > 0.5) Global(global::joystick1) = 0;
    Global(global::port_num1) = 0;
    Global(global::joystick2) = 0;
    Global(global::port_num2) = 0;
}

void SetScreenDefaults(const Unit& me) {
    Global(global::escalaX) = 1;
    Global(global::escalaY) = 1;
    Global(global::controles) = 0;
    Global(global::idioma) = 0;
    Global(global::switchControles) = 0;
    Global(global::fase) = "nada";
    // Ten rows, matching the ten HighScores draws; an unset row would leave it nothing to read.
    Cell table = Global(global::puntuaciones);
    for (int row = 0; row < 10; ++row) {
        table.Element(row, 0) = "mr.nobody";
        table.Element(row, 1) = 0;
    }
    // Must follow the plain default of 0 above, which would otherwise overwrite the Android
    // choice.
    if (me.Get(var::os_type) == os_android) Global(global::controles) = 1;
    Global(global::hq) = 0;
    me.Script(script::setHQ);
}

void SetPlayerDefaults(const Unit& me) {
    Global(global::steamapi) = 0;
    Global(global::p_name) = "Mr.Nobody";
    Global(global::u_id) = "";
    // The login is asked about only once Dedov reports itself initialised; if either test fails,
    // the offline defaults above stand.
    if (me.Call(fn::dedov_initialised) > 0.5 && me.Call(fn::dedov_is_user_logged_on) > 0.5) {
        Global(global::steamapi) = 1;
        Global(global::p_name) = me.Call(fn::dedov_get_persona_name);
        Global(global::u_id) = me.Call(fn::dedov_get_user_dedov_id);
    }
    Cell names = Global(global::dedov_name);
    Cell scores = Global(global::dedov_score);
    for (int i = 0; i < 10; ++i) {
        names.Element(i) = "mr.nobody";
        // These scores start as the string "0", unlike the local table, which starts with the
        // number 0.
        scores.Element(i) = "0";
    }
}

// A fader at the instance's position; answers its id.
double CreateFader(const Unit& me, const char* fade) {
    const double fader = instance_create_direct(static_cast<float>(me.Get(var::x).Real()),
                                                static_cast<float>(me.Get(var::y).Real()), object::MaderFader);
    SetSlotOf(fader, slot::fade, fade);
    return fader;
}

void FreeSurface(const Unit& me) {
    // The existence test lets this run with surf still at -1, or again after an earlier call,
    // since the slot keeps its old id.
    if (me.Call(fn::surface_exists, me[slot::surf]) > 0.5) me.Call(fn::surface_free, me[slot::surf]);
}

// The scan-line copy holds the whole application surface, whatever size the
// quality and the display gave it: drawn back at the picture's scale it then
// covers the whole room. A copy of the design size (1080 x 720) covers only
// part of a surface wider or taller than that (a display over 2160 x 1440 at
// half size), and the rest of the window shows without the scan lines. The
// copy is made at the first Draw End: before the first frame the application
// surface has no size yet.
void MakeCopySurface(const Unit& me) {
    const Value application = me.Get(var::application_surface);
    me[slot::surf] = me.Call(fn::surface_create, me.Call(fn::surface_get_width, application),
                             me.Call(fn::surface_get_height, application));
}

bool CopySurfaceFits(const Unit& me) {
    // Tested first because a missing surface has no size to compare; surfaces can also be lost
    // while the game runs, and this gets the copy rebuilt.
    if (!(me.Call(fn::surface_exists, me[slot::surf]) > 0.5)) return false;
    const Value application = me.Get(var::application_surface);
    return me.Call(fn::surface_get_width, me[slot::surf]) == me.Call(fn::surface_get_width, application) &&
           me.Call(fn::surface_get_height, me[slot::surf]) == me.Call(fn::surface_get_height, application);
}

}  // namespace

void fwl_Object_Inicio_Create_0(CLiveInstance* self, CLiveInstance* other) {
    const Unit me(self, other);
    me.Call(fn::window_set_cursor, -1);
    SetSoundDefaults(me);
    SetGameDefaults(me);
    SetPadDefaults(me);
    SetScreenDefaults(me);
    SetPlayerDefaults(me);
    CreateFader(me, "out");
    me.Set(var::alarm, kStartScreenSteps, 0);
    me[slot::conta] = 0;
    me[slot::move] = 0;
    // Marks that no copy exists yet, so the first Draw End makes one.
    me[slot::surf] = -1;
    me.Call(fn::audio_play_sound, sound::buzz, 1, false);
    // Loading comes last: any default set after it would overwrite a saved value.
    me.Script(script::PlindoEncrypt_load);
}

void fwl_Object_Inicio_Destroy_0(CLiveInstance* self, CLiveInstance* other) { FreeSurface(Unit(self, other)); }

void fwl_Object_Inicio_Alarm_0(CLiveInstance* self, CLiveInstance* other) {
    const Unit me(self, other);
    // Loops the track chosen in SetSoundDefaults, or whatever has replaced it since.
    me.Call(fn::audio_play_sound, Global(global::musicaActual), 0, true);
    const double fader = CreateFader(me, "in");
    SetSlotOf(fader, slot::nextroom, room::calidad);
}

void fwl_Object_Inicio_Step_0(CLiveInstance* self, CLiveInstance* other) {
    const Unit me(self, other);
    if (me.Call(fn::keyboard_check_pressed, vk_escape) > 0.5) game_end_direct();
    me[slot::conta] += 0.001;
}

// Room end and game end release the copy as well as Destroy, because surfaces are not freed along
// with the instance.
void fwl_Object_Inicio_Other_5(CLiveInstance* self, CLiveInstance* other) { FreeSurface(Unit(self, other)); }

void fwl_Object_Inicio_Other_3(CLiveInstance* self, CLiveInstance* other) { FreeSurface(Unit(self, other)); }

void fwl_Object_Inicio_Draw_73(CLiveInstance* self, CLiveInstance* other) {
    const Unit me(self, other);
    me[slot::move] += 0.04;
    const Value time = me.Call(fn::shader_get_uniform, shader::scanlines, "time");
    const Value time2 = me.Call(fn::shader_get_uniform, shader::scanlines, "time2");
    if (!CopySurfaceFits(me)) {
        // Frees the old copy before its id is overwritten; otherwise a surface of the wrong size
        // would stay allocated with nothing pointing to it.
        FreeSurface(me);
        MakeCopySurface(me);
    }
    // The shader reads from a copy because the application surface is itself being drawn to and
    // cannot be its own source.
    me.Call(fn::surface_copy, me[slot::surf], 0, 0, me.Get(var::application_surface));
    me.Call(fn::shader_set, shader::scanlines);
    me.Call(fn::shader_set_uniform_f, time, me[slot::move]);
    // Runs 35 times as fast as the first clock: 0.04 per draw becomes 1.4.
    me.Call(fn::shader_set_uniform_f, time2, me[slot::move].Real() * 35);
    me.Call(fn::draw_surface_ext, me[slot::surf], 0, 0, Global(global::escalaX), Global(global::escalaY), 0, c_white,
            0.01);
    // Without the reset, later drawing would also go through the scan-line shader.
    me.Call(fn::shader_reset);
}

void fwl_Object_Inicio_Draw_0(CLiveInstance* self, CLiveInstance* other) {
    const Unit me(self, other);
    const double viewX = me.Get(var::view_xview, 0);
    const double viewY = me.Get(var::view_yview, 0);
    const double conta = me[slot::conta];
    me.Call(fn::draw_background_ext, background::degCity, viewX - 10, viewY, 110, 1, 0, c_white, 1);
    // Opacity is conta * 5 capped at 1: after 150 steps conta is 0.15, giving 0.75, while the
    // second logo has grown from 0.8 to 0.95.
    me.CallNamed("draw_sprite_ext", sprite::logo1_SPR, -1, 540, 510, 1, 1, 0, c_white,
                 me.Call(fn::min, 1, conta * 5));
    me.CallNamed("draw_sprite_ext", sprite::logo2_SPR, -1, 540, 260, conta + 0.8, conta + 0.8, 0, c_white, 1);
}
