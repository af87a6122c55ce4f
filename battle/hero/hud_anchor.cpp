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
    // The anchors span the part of the view clear of a notch or rounded corners.
    ScreenInsets in = world().safeArea();
    float left = -halfW, right = halfW, bottom = -halfH, top = halfH;
    if (screen.x > 0 && screen.y > 0) {
        left += 2.f * halfW * in.left / screen.x;
        right -= 2.f * halfW * in.right / screen.x;
        bottom += 2.f * halfH * in.bottom / screen.y;
        top -= 2.f * halfH * in.top / screen.y;
    }
    ObjectRef o = object();
    Vec3 p = o.localPosition();
    o.setLocalPosition({left + (anchor.x + 1.f) * 0.5f * (right - left) + offset.x,
                        bottom + (anchor.y + 1.f) * 0.5f * (top - bottom) + offset.y, p.z});
}
