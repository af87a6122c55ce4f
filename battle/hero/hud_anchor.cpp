#include "battle/hero/hud_anchor.h"

#include <cmath>

#include "engine/core/world.h"
#include "engine/render/render_components.h"

using namespace engine;

ENGINE_COMPONENT(HudAnchor)
ENGINE_COMPONENT(ViewScale)

void HudAnchor::place() {
    ObjectRef camObj = world().mainCamera();
    Camera* cam = camObj ? camera_.get(camObj) : nullptr;
    if (!cam) return;
    Vec2 screen = world().screenSize();
    float aspect = screen.y > 0 ? screen.x / screen.y : 1.f;
    float halfH = cam->orthographic ? cam->orthoSize : depth * cam->tanHalfHeight(aspect);
    // A scaled holder between the camera and this object (ViewScale) shrinks or grows its
    // units: the view's corners are worked out in them, with the holder's scale brought up to
    // date first (its own frame step may come after this one).
    ObjectRef o = object();
    for (ObjectRef p = o.parent(); p && p != camObj; p = p.parent()) {
        if (ViewScale* holder = p.getComponent<ViewScale>()) holder->apply();
        const float s = p.localScale().y;
        if (s != 0.f) halfH /= s;
    }
    float halfW = halfH * aspect;
    // The anchors span the part of the view clear of a notch or rounded corners: each edge's
    // inset moves an anchor by its share of it (nothing at all without insets).
    ScreenInsets in = world().safeArea();
    float dx = 0.f, dy = 0.f;
    if (screen.x > 0 && screen.y > 0) {
        const float l = 2.f * halfW * in.left / screen.x, r = 2.f * halfW * in.right / screen.x;
        const float b = 2.f * halfH * in.bottom / screen.y, t = 2.f * halfH * in.top / screen.y;
        dx = (1.f - anchor.x) * 0.5f * l - (1.f + anchor.x) * 0.5f * r;
        dy = (1.f - anchor.y) * 0.5f * b - (1.f + anchor.y) * 0.5f * t;
    }
    Vec3 p = o.localPosition();
    o.setLocalPosition({anchor.x * halfW + offset.x + dx, anchor.y * halfH + offset.y + dy, p.z});
}

void ViewScale::apply() {
    ObjectRef camObj = world().mainCamera();
    Camera* cam = camObj ? camera_.get(camObj) : nullptr;
    if (!cam || cam->orthographic) return;
    const float reference = std::tan(referenceFieldOfView * 0.5f * kDegToRad);
    if (!(reference > 0.f)) return;
    const float s = cam->tanHalfHeight() / reference;
    object().setLocalScale({s, s, s});
}
