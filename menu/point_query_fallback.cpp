// A plain point test over the 2D colliders, linked only while the physics module has none of its
// own: the physics module's definition replaces this weak one.
#include "engine/core/world.h"
#include "engine/physics/physics.h"

namespace engine::physics {

[[gnu::weak]] Collider* overlapPoint2D(World& world, Vec2 point) {
    for (Component* c : world.componentsOf<BoxCollider2D>()) {
        auto* b = static_cast<BoxCollider2D*>(c);
        ObjectRef o = b->object();
        if (!b->enabled || c->removing() || !o.activeInHierarchy() || o.layer() == kIgnoreRaycastLayer) continue;
        Vec3 p = o.position();
        Vec3 s = o.lossyScale();
        float cx = p.x + b->offset.x * s.x, cy = p.y + b->offset.y * s.y;
        float hx = 0.5f * b->size.x * (s.x < 0 ? -s.x : s.x), hy = 0.5f * b->size.y * (s.y < 0 ? -s.y : s.y);
        if (point.x >= cx - hx && point.x <= cx + hx && point.y >= cy - hy && point.y <= cy + hy) return b;
    }
    return nullptr;
}

}  // namespace engine::physics
