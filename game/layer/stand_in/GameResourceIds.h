// Stand-in for the generated header of resource indices, until the content
// index generates it: the indices the game's design fixes, and placeholders.
#pragma once

#include <cstdint>

namespace fwl::sprite {
// Indices are per kind: 0 is logo1_SPR here, mainMenu_SND among the sounds and pantallaInicial
// among the rooms. All are plain int32_t, so the compiler accepts an index of the wrong kind; keep
// the namespace at the point of use.
inline constexpr int32_t logo1_SPR = 0;
inline constexpr int32_t logo2_SPR = 1;
}  // namespace fwl::sprite

namespace fwl::background {
// This order differs from the rooms': degJungle (25) precedes degMar (26), while room::mar (5)
// precedes room::jungle (7). A background therefore cannot be computed from a room index by a
// fixed step; choose it by name.
inline constexpr int32_t degCity = 24;
inline constexpr int32_t degJungle = 25;
inline constexpr int32_t degMar = 26;
inline constexpr int32_t degFin = 27;
inline constexpr int32_t degCave = 28;
}  // namespace fwl::background

namespace fwl::sound {
inline constexpr int32_t mainMenu_SND = 0;
inline constexpr int32_t city_SND = 1;
inline constexpr int32_t sea_SND = 2;
inline constexpr int32_t selva_SND = 3;
inline constexpr int32_t cuevas_SND = 4;
inline constexpr int32_t final_SND = 5;
// The values jump from 5 to 10 and from 13 to 42, so a loop from the first to the last would pass
// through indices that have no name here.
inline constexpr int32_t victoria_SND = 10;
inline constexpr int32_t derrota_SND = 11;
inline constexpr int32_t biggun_SFX = 13;
inline constexpr int32_t wilhem3 = 42;
inline constexpr int32_t buzz = 43;
}  // namespace fwl::sound

namespace fwl::shader {
inline constexpr int32_t scanlines = 0;
}  // namespace fwl::shader

namespace fwl::object {
inline constexpr int32_t Dummie = 0;
inline constexpr int32_t MaderFader = 7;
inline constexpr int32_t Inicio = 8;
inline constexpr int32_t ControlMusica = 9;
inline constexpr int32_t degradado = 40;
}  // namespace fwl::object

namespace fwl::room {
inline constexpr int32_t pantallaInicial = 0;
inline constexpr int32_t city = 3;
inline constexpr int32_t mar = 5;
inline constexpr int32_t jungle = 7;
inline constexpr int32_t caverns = 9;
// C++ treats final as special only in certain positions, such as after a class name, so it is a
// legal constant name.
inline constexpr int32_t final = 11;
inline constexpr int32_t calidad = 14;
inline constexpr int32_t enterScores = 15;
}  // namespace fwl::room

namespace fwl::script {
inline constexpr int32_t Tween = 0;
inline constexpr int32_t EnPantalla360 = 1;
inline constexpr int32_t MuereFueraPantallaX = 2;
inline constexpr int32_t MantenerEnPantalla = 3;
inline constexpr int32_t RebotaAltura = 4;
inline constexpr int32_t DesactivaFueraPantalla = 5;
inline constexpr int32_t DesfaseY = 6;
inline constexpr int32_t SfxVolumen = 7;
inline constexpr int32_t cambiaMusica = 8;
inline constexpr int32_t setHQ = 9;
inline constexpr int32_t PlindoEncrypt_save = 10;
inline constexpr int32_t PlindoEncrypt_load = 11;
inline constexpr int32_t joyset = 12;
inline constexpr int32_t IniciaActor = 13;
inline constexpr int32_t UpdateActor = 14;
inline constexpr int32_t DrawActor = 15;
}  // namespace fwl::script
