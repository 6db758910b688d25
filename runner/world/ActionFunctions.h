// The action built-ins: the function forms of the drag-and-drop actions, on
// self, the room and the game, and the questions that answer 1 or 0. Positions
// and values marked relative add to self's fields while the action-relative
// flag (g_ActionRelative) is set.
#pragma once

#include <cstdint>

#include "code/BuiltinFunctions.h"

struct CLiveInstance;

// Registers all 136 action names in their fixed order and resets the action
// particle state.
void InitActionFunctions();

// The action particle state: one system and 16 type and 16 emitter slots.
inline constexpr int32_t kActionParticleSlots = 16;
struct ActionParticleState {
    int32_t system = -1;
    int32_t types[kActionParticleSlots] = {};
    int32_t emitters[kActionParticleSlots] = {};
};
ActionParticleState& ActionParticles();
void ActionParticles_Reset();

// Native-argument entries for compiled game code.
void action_create_object_direct(CLiveInstance* self, int32_t object, float x, float y);
void action_set_alarm_direct(CLiveInstance* self, int32_t steps, int32_t alarm);
void action_kill_object_direct(CLiveInstance* self);
void action_end_game_direct();
void action_set_relative_direct(uint8_t flag);

// The routines of the sound, score, particle, CD, cursor, web and drawing
// actions (ActionDisplayFunctions.cpp), for the registration table.
#define TRV2_ACTION_ROUTINE(name) void name(CTaggedValue&, CLiveInstance*, CLiveInstance*, int32_t, CTaggedValue*)
TRV2_ACTION_ROUTINE(F_ActionSound);
TRV2_ACTION_ROUTINE(F_ActionEndSound);
TRV2_ACTION_ROUTINE(F_ActionIfSound);
TRV2_ACTION_ROUTINE(F_ActionDrawVariable);
TRV2_ACTION_ROUTINE(F_ActionSetScore);
TRV2_ACTION_ROUTINE(F_ActionIfScore);
TRV2_ACTION_ROUTINE(F_ActionDrawScore);
TRV2_ACTION_ROUTINE(F_ActionHighscoreShow);
TRV2_ACTION_ROUTINE(F_ActionHighscoreClear);
TRV2_ACTION_ROUTINE(F_ActionSetLife);
TRV2_ACTION_ROUTINE(F_ActionIfLife);
TRV2_ACTION_ROUTINE(F_ActionDrawLife);
TRV2_ACTION_ROUTINE(F_ActionDrawLifeImages);
TRV2_ACTION_ROUTINE(F_ActionSetHealth);
TRV2_ACTION_ROUTINE(F_ActionIfHealth);
TRV2_ACTION_ROUTINE(F_ActionDrawHealth);
TRV2_ACTION_ROUTINE(F_ActionSetCaption);
TRV2_ACTION_ROUTINE(F_ActionPartsystCreate);
TRV2_ACTION_ROUTINE(F_ActionPartsystDestroy);
TRV2_ACTION_ROUTINE(F_ActionPartsystClear);
TRV2_ACTION_ROUTINE(F_ActionParttypeCreateOld);
TRV2_ACTION_ROUTINE(F_ActionParttypeCreate);
TRV2_ACTION_ROUTINE(F_ActionParttypeColour);
TRV2_ACTION_ROUTINE(F_ActionParttypeLife);
TRV2_ACTION_ROUTINE(F_ActionParttypeSpeed);
TRV2_ACTION_ROUTINE(F_ActionParttypeGravity);
TRV2_ACTION_ROUTINE(F_ActionParttypeSecondary);
TRV2_ACTION_ROUTINE(F_ActionPartemitCreate);
TRV2_ACTION_ROUTINE(F_ActionPartemitDestroy);
TRV2_ACTION_ROUTINE(F_ActionPartemitBurst);
TRV2_ACTION_ROUTINE(F_ActionPartemitStream);
TRV2_ACTION_ROUTINE(F_ActionCdPlay);
TRV2_ACTION_ROUTINE(F_ActionCdStop);
TRV2_ACTION_ROUTINE(F_ActionCdPause);
TRV2_ACTION_ROUTINE(F_ActionCdResume);
TRV2_ACTION_ROUTINE(F_ActionCdPresent);
TRV2_ACTION_ROUTINE(F_ActionCdPlaying);
TRV2_ACTION_ROUTINE(F_ActionSetCursor);
TRV2_ACTION_ROUTINE(F_ActionWebpage);
TRV2_ACTION_ROUTINE(F_ActionDrawSprite);
TRV2_ACTION_ROUTINE(F_ActionDrawBackground);
TRV2_ACTION_ROUTINE(F_ActionDrawText);
TRV2_ACTION_ROUTINE(F_ActionDrawTextTransformed);
TRV2_ACTION_ROUTINE(F_ActionDrawRectangle);
TRV2_ACTION_ROUTINE(F_ActionDrawGradientHor);
TRV2_ACTION_ROUTINE(F_ActionDrawGradientVert);
TRV2_ACTION_ROUTINE(F_ActionDrawEllipse);
TRV2_ACTION_ROUTINE(F_ActionDrawEllipseGradient);
TRV2_ACTION_ROUTINE(F_ActionDrawLine);
TRV2_ACTION_ROUTINE(F_ActionDrawArrow);
TRV2_ACTION_ROUTINE(F_ActionColour);
TRV2_ACTION_ROUTINE(F_ActionFont);
TRV2_ACTION_ROUTINE(F_ActionFullscreen);
TRV2_ACTION_ROUTINE(F_ActionSnapshot);
TRV2_ACTION_ROUTINE(F_ActionEffect);
#undef TRV2_ACTION_ROUTINE
