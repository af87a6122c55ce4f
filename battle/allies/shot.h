// What the allies' shooters and projectiles share: launching a shot and finding its parts.
#pragma once

#include "engine/core/world.h"
#include "engine/physics/physics.h"

namespace allies {
// Target x when there is no front-most enemy: far to the left.
inline constexpr float kNoTargetX = -999.f;
// The rigid body a projectile template must carry.
engine::RigidBody& bodyOf(engine::ObjectRef obj);
// Plays the sound source on the scene object of that name.
void playSound(engine::World& world, const char* objectName);
// The aims of the lobbed shots: the hunter's and a tower's (guard or cannon), in degrees about z
// (180 points straight left).
inline constexpr float kHunterAim = 175.f;
inline constexpr float kTowerAim = 190.f;
// The turn about z of a lobbed shot from x at a target at ex: (x - ex) x -0.27 + aim, less
// (50 - 50 x strength) for a weaker shot, plus its jitter. A larger distance gives a smaller
// angle, a steeper lob.
float lobAngle(float x, float ex, float aim, float strength, float jitter);
struct Lob {
    float strength;  // 0.6 to 1: the share of a full shot's speed and damage
    float angle;     // degrees about z
};
// Draws a lob's strength and then its jitter (a whole number from -5 to 14 degrees).
Lob drawLob(engine::Random& random, float x, float ex, float aim);
// Creates a shot: a copy of the template at pos, unit scale, turned about z to angle degrees
// (keeping the template's other angles), removed after lifetime seconds.
engine::ObjectRef makeShot(engine::World& world, engine::ObjectRef templ, engine::Vec3 pos, float angle,
                           float lifetime);
}  // namespace allies
