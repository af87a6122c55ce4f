// The in-battle buttons are world objects under the camera: a tap hits one with a ray from the
// main camera through the pointer.
#pragma once

#include "engine/core/world.h"

namespace buttonTap {

// The rays reach this far from the camera (scene units).
inline constexpr float kRayLength = 100.f;

// The scene object of the nearest collider under the screen point when it is tagged "Button",
// else none.
engine::ObjectRef hitButton(engine::World& world, engine::Vec2 screenPoint);

}  // namespace buttonTap
