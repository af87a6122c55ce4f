/*
 * Remembers the set local place at start, then on each update measures the camera's pixels per
 * scene unit at the object and derives its local scale, and from that its lifted place.
 */
#include "battle/screen_sized.h"

#include <cmath>

#include "engine/core/world.h"
#include "engine/render/render_components.h"

using namespace engine;

ENGINE_COMPONENT(ScreenSized)

void ScreenSized::onStart() {
    place_ = object().localPosition();
    apply();
}

void ScreenSized::apply() {
    ObjectRef camObj = world().mainCamera();
    Camera* cam = camObj ? camera_.get(camObj) : nullptr;
    const float screenHeight = world().screenSize().y;
    if (!cam || !(screenHeight > 0.f) || !(lineShare > 0.f)) return;
    ObjectRef o = object();
    // Pixels per scene unit where the text stands (upright: the battle's camera does not roll).
    const Vec3 at = o.position();
    const float perUnit =
        std::fabs(cam->worldToScreenPoint(at + Vec3{0, 0.5f, 0}).y - cam->worldToScreenPoint(at - Vec3{0, 0.5f, 0}).y);
    const Text* text = o.getComponent<Text>();
    const float line = text ? text->size : 1.f;
    if (!(perUnit > 0.f) || !(line > 0.f)) return;
    // On a 1080-pixel-high screen the line should be 54 pixels; at 27 pixels per unit and text
    // size 2 the scale is 1.
    float scale = lineShare * screenHeight / (perUnit * line);
    if (ObjectRef p = o.parent()) {
        const float parent = std::fabs(p.lossyScale().y);
        if (!(parent > 0.f)) return;
        // The parent's scale multiplies the local one, so it is divided out.
        scale /= parent;
    }
    const Vec3 now = o.localScale();
    o.setLocalScale({std::copysign(scale, now.x), std::copysign(scale, now.y), now.z});
    // Starts from place_, not the current position, so the lift does not add up over frames.
    if (lift != 0.f || shift != Vec3{}) o.setLocalPosition(place_ + Vec3{0, lift * scale, 0} + shift);
}
