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
// Creates a shot: a copy of the template at pos, unit scale, turned about z to angle degrees
// (keeping the template's other angles), removed after lifetime seconds.
engine::ObjectRef makeShot(engine::World& world, engine::ObjectRef templ, engine::Vec3 pos, float angle,
                           float lifetime);
}  // namespace allies
