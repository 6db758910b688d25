// What the enemies and their shots share: the tag and life of an enemy body,
// the vertical parallax against the player-1 craft, death with points and an
// explosion, the one-frame hit tint, the actor rig's part positions, sound
// effects at the effects volume, particles into the craft's systems, and the
// cave-wall test of the shots.
#pragma once

#include <optional>

#include "layer/GameLayer.h"

namespace fwl::enemy {

inline constexpr double kWhite = 16777215;
inline constexpr double kEffectPriority = 10;
// The tile layer that holds the cave walls of level "cavernas".
inline constexpr double kCaveWallDepth = 1000000;

// The player-1 craft's y, when the global JugadorId names a live instance.
std::optional<double> PlayerOneY();

// Create: the parallax base is the player-1 craft's y (undefined without a craft).
void TakeParallaxBase(const Unit& me);
// Step: moves against the craft's vertical movement since the last call. With
// no craft nothing moves; a base missing at creation is taken now, without a jump.
void FollowParallax(const Unit& me);

// Create of an enemy body: parallax base, life and the tag "enemigo".
void StartEnemyBody(const Unit& me, double life);
// Create of a body drawn with the hit tint: not hit, white, its hit tint, the
// tag "enemigo" and its life (no parallax base).
void StartTintedBody(const Unit& me, double life);
bool LifeUsedUp(const Unit& me);
// Points to the score, an Explosion at the instance's position, then gone.
void DieWithPoints(const Unit& me, double points);
// Gone without points once left of the view.
void LeaveAtLeftEdge(const Unit& me);
void AddScore(const Unit& me, double points);

// Draw: the tint of this frame (the hit tint after a contact, else white),
// kept in `color`; the contact flag is cleared.
double TakeHitTint(const Unit& me);

// Draw of an actor rig: its body and parts share this frame's tint (taken
// once, as by TakeHitTint), one scale, the instance's alpha and the rig's
// angle in degrees.
struct RigPen {
    const Unit& me;
    double colour;
    Value xscale, yscale, alpha;

    // At the instance's own scale.
    static RigPen Scaled(const Unit& me);
    // At scale 1, whatever the instance's own.
    static RigPen Unscaled(const Unit& me);

    // The instance's sprite at its position.
    void Body(const Value& frame) const;
    // A part's sprite at the room position of rig row `row`.
    void Part(int32_t sprite, const Value& frame, int row) const;
};

// The room position of an actor-rig part, as the last End Step placed it.
double PartX(const Unit& me, int row);
double PartY(const Unit& me, int row);
// Sets a part's offset in the unrotated body; the other columns start at 0.
void SetPartOffset(const Unit& me, int row, double offsetX, double offsetY);

// A sound effect at priority 10, not looping, at the effects volume.
void PlayEffect(const Unit& me, int32_t sound);

// Bursts `count` particles of the player-1 craft's type (an instance slot of
// the craft) into its front system; nothing without a craft.
void Burst(const Unit& me, double x, double y, int32_t particleTypeSlot, double count);

// Shots of level "cavernas" (the level kept in `fase`): a point inside a
// wall tile ends the shot's life and moves it 32 pixels back to the left.
void StopAtCaveWall(const Unit& me);

}  // namespace fwl::enemy
