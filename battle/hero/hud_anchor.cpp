#include "battle/hero/hud_anchor.h"

#include <cmath>

#include "engine/core/world.h"
#include "engine/render/render_components.h"

using namespace engine;

ENGINE_COMPONENT(HudAnchor)

void HudAnchor::place() {
    ObjectRef camObj = world().mainCamera();
    Camera* cam = camObj ? camObj.getComponent<Camera>() : nullptr;
    if (!cam) return;
    Vec2 screen = world().screenSize();
    float aspect = screen.y > 0 ? screen.x / screen.y : 1.f;
    float halfH = cam->orthographic ? cam->orthoSize : depth * std::tan(cam->fieldOfView * 0.5f * kDegToRad);
    float halfW = halfH * aspect;
    ObjectRef o = object();
    Vec3 p = o.localPosition();
    o.setLocalPosition({anchor.x * halfW + offset.x, anchor.y * halfH + offset.y, p.z});
}
