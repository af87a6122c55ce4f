/*
 * Turns the named object's sprite rectangle into a spot for the pointer. place finds the sprite
 * and its screen rectangle, passes them with the object's z rotation to tipFor, which is pure
 * geometry, and stores the result through the UiRect if there is one, otherwise as the object's
 * position.
 */
#include "tutorial/hint_pointer.h"

#include <algorithm>
#include <cmath>

#include "engine/core/world.h"
#include "engine/render/render_components.h"

using namespace engine;

ENGINE_COMPONENT(HintPointer)

Vec2 HintPointer::tipFor(Vec2 lowerLeft, Vec2 upperRight, float degrees, float inset) {
    Vec2 centre{(lowerLeft.x + upperRight.x) * 0.5f, (lowerLeft.y + upperRight.y) * 0.5f};
    Vec2 half{(upperRight.x - lowerLeft.x) * 0.5f, (upperRight.y - lowerLeft.y) * 0.5f};
    float rad = degrees * kDegToRad;
    Vec2 dir{std::cos(rad), std::sin(rad)};
    // From the middle back against the pointing direction to the rectangle's edge.
    float tx = std::fabs(dir.x) > 1e-6f ? half.x / std::fabs(dir.x) : 1e30f;
    float ty = std::fabs(dir.y) > 1e-6f ? half.y / std::fabs(dir.y) : 1e30f;
    // The nearer edge along the direction wins. For a 100 by 40 rectangle at 90 degrees, tx is
    // 1e30 and ty 20, so inset 0.3 puts the tip 14 below the centre.
    float toEdge = std::min(tx, ty) * (1.f - std::clamp(inset, 0.f, 1.f));
    return {centre.x - dir.x * toEdge, centre.y - dir.y * toEdge};
}

bool HintPointer::place() {
    ObjectRef t = world().find(target);
    if (!t) return false;
    const SpriteRenderer* sprite = t.getComponent<SpriteRenderer>();
    if (!sprite) sprite = t.getComponentInChildren<SpriteRenderer>();
    Vec2 lo, hi;
    if (!sprite || !screenRectOf(world(), *sprite, lo, hi)) return false;
    Vec2 tip = tipFor(lo, hi, object().eulerAngles().z, inset);
    ObjectRef self = object();
    if (auto* rect = self.getComponent<UiRect>()) {
        // Kept in the rectangle's terms, so that a new layout (a new screen size) keeps it there.
        float u = screenLayerUnit(self);
        rect->anchor = {0, 0};
        rect->safeArea = false;
        rect->anchoredPosition = {tip.x / u, tip.y / u};
        rect->layout();
    } else {
        Vec3 p = self.position();
        // z is kept, so only the place on the plane changes.
        self.setPosition({tip.x, tip.y, p.z});
    }
    return true;
}
