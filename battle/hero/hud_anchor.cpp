#include "battle/hero/hud_anchor.h"

#include <cmath>

#include "engine/core/world.h"
#include "engine/render/render_components.h"

using namespace engine;

ENGINE_COMPONENT(HudAnchor)

float HudAnchor::halfHeightFor(float fieldOfView) {
    if (!tanValid_ || tanFov_ != fieldOfView || tanDepth_ != depth) {
        tanHalfH_ = depth * std::tan(fieldOfView * 0.5f * kDegToRad);
        tanFov_ = fieldOfView;
        tanDepth_ = depth;
        tanValid_ = true;
    }
    return tanHalfH_;
}

void HudAnchor::place() {
    ObjectRef camObj = world().mainCamera();
    Camera* cam = camObj ? camera_.get(camObj) : nullptr;
    if (!cam) return;
    Vec2 screen = world().screenSize();
    float aspect = screen.y > 0 ? screen.x / screen.y : 1.f;
    float halfH = cam->orthographic ? cam->orthoSize : halfHeightFor(cam->fieldOfView);
    float halfW = halfH * aspect;
    ObjectRef o = object();
    Vec3 p = o.localPosition();
    o.setLocalPosition({anchor.x * halfW + offset.x, anchor.y * halfH + offset.y, p.z});
}
