#include "battle/hero/button_tap.h"

#include <cmath>
#include <optional>

#include "engine/physics/physics.h"
#include "engine/render/render_components.h"

using namespace engine;

namespace buttonTap {

namespace {

// Distance along a unit ray to an enabled box collider, if the ray meets it within maxDist.
std::optional<float> rayBox(World& world, const BoxCollider& box, Vec3 origin, Vec3 dir, float maxDist) {
    ObjectRef o = box.object();
    Affine m = world.worldMatrix(o.id());
    // Into the box's local space: solve m * p = q for p (3x3 inverse by cofactors).
    Vec3 r0 = cross(m.c1, m.c2), r1 = cross(m.c2, m.c0), r2 = cross(m.c0, m.c1);
    float det = dot(m.c0, r0);
    if (std::fabs(det) < 1e-12f) return std::nullopt;
    auto toLocalDir = [&](Vec3 v) { return Vec3{dot(r0, v), dot(r1, v), dot(r2, v)} / det; };
    Vec3 lo = toLocalDir(origin - m.t);
    Vec3 ld = toLocalDir(dir);
    Vec3 half = box.size * 0.5f;
    Vec3 mn = box.center - half, mx = box.center + half;
    float t0 = 0.f, t1 = maxDist;
    const float o3[3] = {lo.x, lo.y, lo.z}, d3[3] = {ld.x, ld.y, ld.z};
    const float a3[3] = {mn.x, mn.y, mn.z}, b3[3] = {mx.x, mx.y, mx.z};
    for (int i = 0; i < 3; ++i) {
        if (std::fabs(d3[i]) < 1e-12f) {
            if (o3[i] < a3[i] || o3[i] > b3[i]) return std::nullopt;
            continue;
        }
        float ta = (a3[i] - o3[i]) / d3[i], tb = (b3[i] - o3[i]) / d3[i];
        if (ta > tb) std::swap(ta, tb);
        t0 = std::max(t0, ta);
        t1 = std::min(t1, tb);
        if (t0 > t1) return std::nullopt;
    }
    return t0;
}

}  // namespace

ObjectRef hitButton(World& world, Vec2 screenPoint) {
    ObjectRef camObj = world.mainCamera();
    Camera* cam = camObj ? camObj.getComponent<Camera>() : nullptr;
    if (!cam) return {};
    Vec3 origin, dir;
    cam->screenPointToRay(screenPoint, origin, dir);
    dir = dir.normalized();
    // The nearest box collider on the ray decides, as a physics ray would; the buttons sit
    // between the camera and the field.
    const BoxCollider* best = nullptr;
    float bestDist = kRayLength;
    for (Component* c : world.componentsOf<BoxCollider>()) {
        auto* box = static_cast<BoxCollider*>(c);
        ObjectRef o = box->object();
        if (!box->enabled || box->removing() || !o.activeInHierarchy() || o.layer() == kIgnoreRaycastLayer) continue;
        if (auto d = rayBox(world, *box, origin, dir, bestDist)) {
            if (*d <= bestDist) {
                bestDist = *d;
                best = box;
            }
        }
    }
    if (!best) return {};
    ObjectRef obj = best->object();
    return obj.tag() == "Button" ? obj : ObjectRef{};
}

}  // namespace buttonTap
