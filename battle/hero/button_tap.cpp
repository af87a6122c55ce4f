/*
 * Turns a screen point into a world ray through the main camera and answers with the tagged object
 * it meets.
 */
#include "battle/hero/button_tap.h"

#include "engine/physics/physics.h"
#include "engine/render/render_components.h"

namespace buttonTap {

engine::ObjectRef hitButton(engine::World& world, engine::Vec2 screenPoint) {
    engine::ObjectRef camObj = world.mainCamera();
    engine::Camera* cam = camObj ? camObj.getComponent<engine::Camera>() : nullptr;
    if (!cam) return {};
    engine::Vec3 origin, dir;
    cam->screenPointToRay(screenPoint, origin, dir);
    auto hit = engine::physics::raycast(world, origin, dir, kRayLength);
    // Only the nearest collider counts, so an untagged one in front of a button keeps the tap from
    // it.
    if (!hit || !hit->collider) return {};
    engine::ObjectRef obj = hit->collider->object();
    return obj.tag() == "Button" ? obj : engine::ObjectRef{};
}

}  // namespace buttonTap
