// ControlMusica: plays the game's music. A request in global.musicaSiguiente
// fades the playing track out, stops it, and starts the new one (looped, but
// for the two tracks that play once) fading in to the music volume.
#include "layer/GameLayer.h"
#include "world/InstanceFunctions.h"

using namespace fwl;

namespace {


// A speed word's fade-out length in steps and gain ramp in milliseconds.
struct FadeSpeed {
    const char* word;
    double steps;
    double milliseconds;
};
constexpr FadeSpeed kFadeSpeeds[] = {{"lento", 360, 5000}, {"normal", 150, 1500}, {"rapido", 60, 500}};

const FadeSpeed* SpeedOf(const ValueView& word) {
    for (const FadeSpeed& speed : kFadeSpeeds) {
        if (word == speed.word) return &speed;
    }
    return nullptr;
}

bool PlaysOnce(const ValueView& track) { return track == sound::victoria_SND || track == sound::derrota_SND; }

void StartNextTrack(const Unit& me) {
    if (const FadeSpeed* speed = SpeedOf(Global(global::fadeMusicaIN))) me[slot::tiempoFade] = speed->milliseconds;
    me[slot::contador] = 0;
    me.Call(fn::audio_stop_sound, Global(global::musicaActual));
    Global(global::musicaActual) = Global(global::musicaSiguiente);
    const Cell track = Global(global::musicaActual);
    me.Call(fn::audio_play_sound, track, 0, !PlaysOnce(track));
    me.Call(fn::audio_sound_gain, track, 0, 0);
    me.Call(fn::audio_sound_gain, track, Global(global::volMusica), me[slot::tiempoFade]);
}

}  // namespace

void fwl_Object_ControlMusica_Create_0(CLiveInstance* self, CLiveInstance* other) {
    const Unit me(self, other);
    me[slot::contador] = 0;
    me[slot::maxContador] = 0;
    me[slot::tiempoFade] = 0;
    Global(global::KontrolMusica) = me.Id();
}

void fwl_Object_ControlMusica_Step_0(CLiveInstance* self, CLiveInstance* other) {
    const Unit me(self, other);
    if (me.Call(fn::keyboard_check_pressed, vk_escape) > 0.5) game_end_direct();
    me.Set(var::x, me.Get(var::view_xview, 0).Real() + 1);
    me.Set(var::y, me.Get(var::view_yview, 0).Real() + 1);
    if (Global(global::musicaSiguiente) == Global(global::musicaActual)) return;
    if (me[slot::contador] < 2) {
        if (const FadeSpeed* speed = SpeedOf(Global(global::fadeMusicaOUT))) {
            me[slot::maxContador] = speed->steps;
            me[slot::tiempoFade] = speed->milliseconds;
        }
        me.Call(fn::audio_sound_gain, Global(global::musicaActual), 0, me[slot::tiempoFade]);
    } else if (me[slot::contador] > me[slot::maxContador].Real()) {
        StartNextTrack(me);
    }
    me[slot::contador] += 1;
}
