// The object events and creation code the tests call directly.
#pragma once

// Lets a test call object events and room creation code directly on instances it chose, every
// routine taking the same self and other pair. A forward declaration is enough because only
// pointers are passed.
struct CLiveInstance;

// Each use supplies its own semicolon. A name must match its definition exactly, or the test fails
// at link time.
#define GAME_EVENT_UNIT(name) void name(CLiveInstance* self, CLiveInstance* other)
GAME_EVENT_UNIT(fwl_Object_MaderFader_Create_0);
GAME_EVENT_UNIT(fwl_Object_MaderFader_Step_0);
GAME_EVENT_UNIT(fwl_Object_MaderFader_Draw_75);
GAME_EVENT_UNIT(fwl_Object_ControlMusica_Create_0);
GAME_EVENT_UNIT(fwl_Object_ControlMusica_Step_0);
GAME_EVENT_UNIT(fwl_Object_Inicio_Create_0);
GAME_EVENT_UNIT(fwl_Object_Inicio_Alarm_0);
GAME_EVENT_UNIT(fwl_Object_Inicio_Step_0);
GAME_EVENT_UNIT(fwl_Object_degradado_Create_0);
GAME_EVENT_UNIT(fwl_Object_degradado_Step_0);
GAME_EVENT_UNIT(fwl_Object_degradado_Draw_0);
GAME_EVENT_UNIT(fwl_Room_city_Create);
GAME_EVENT_UNIT(fwl_Room_mar_Create);
GAME_EVENT_UNIT(fwl_Room_jungle_Create);
GAME_EVENT_UNIT(fwl_Room_caverns_Create);
GAME_EVENT_UNIT(fwl_Room_final_Create);
GAME_EVENT_UNIT(fwl_Room_calidad_Create);
GAME_EVENT_UNIT(fwl_RoomCC_mar_328_Create);
#undef GAME_EVENT_UNIT
