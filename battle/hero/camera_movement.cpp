#include "battle/hero/camera_movement.h"

#include "battle/hero/button_tap.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/render/render_components.h"
#include "engine/store/store.h"
#include "scene/signals.h"

using namespace engine;

ENGINE_COMPONENT(CameraMovement)

namespace {

struct ZoomStep {
    float z;
    const char* label;
};
// Stored "zoom" 1, 2, 3: the closest view first.
constexpr ZoomStep kZoom[3] = {{-18.f, "X3"}, {-23.f, "X2"}, {-26.f, "X1"}};

constexpr float kSettleSeconds = 3.f;
constexpr float kMaxX = 20.f, kMinX = -90.f, kMinY = 6.f;
constexpr float kDeathScreenParked = 990.f;

}  // namespace

void CameraMovement::onCreate() {
    hero = world().find("Hero");
}

void CameraMovement::onStart() {
    newhero.setActive(false);
    // An absent step starts at 2; so does a stored value that is no step at all (from a damaged
    // or edited store), which the zoom button could otherwise take billions of presses to leave.
    int32_t zoom = world().store().get("zoom");
    if (zoom < 1 || zoom > 3) world().store().set("zoom", 2);
    CameraZoom();
}

void CameraMovement::CameraZoom() {
    int32_t step = world().store().get("zoom");
    if (step < 1 || step > 3) return;
    signals::setWorldZ(object(), kZoom[step - 1].z);
    world().find("t_cam").getComponent<Text>()->text = kZoom[step - 1].label;
}

void CameraMovement::SetZoom() {
    int32_t level = world().store().get("zoom");
    // The steps cycle 1, 2, 3, 1; anything that is no step goes back to 1 (without overflowing).
    level = level >= 3 || level < 1 ? 1 : level + 1;
    world().store().set("zoom", level);
    CameraZoom();
}

void CameraMovement::ReviveHero() {
    if (!newhero) return;
    newhero.setActive(true);
    hero = newhero;
}

void CameraMovement::onUpdate(float dt) {
    timer += dt;
    World& w = world();
    ObjectRef self = object();

    if (!hero) {
        signals::setLocalX(w.find("death_bg"), 0.f);
        w.setTimeScale(0.f);
        if (w.input().pointerPressed()) {
            if (ObjectRef button = buttonTap::hitButton(w, w.input().pointerPosition()))
                w.find("_GameSystem").broadcast("ButtonPress", button);
        }
    } else if (timer > kSettleSeconds) {
        // Fractions per frame step, not per second: the glide goes on during a pause.
        Vec3 p = self.position();
        Vec3 h = hero.position();
        float x = p.x - 0.02f * (p.x - h.x + 1.f);
        float y = p.y - 0.01f * (p.y - h.y - 9.f);
        if (x > kMaxX) x = kMaxX;
        if (x < kMinX) x = kMinX;
        if (y < kMinY) y = kMinY;
        self.setPosition({x, y, p.z});
    }

    ObjectRef revive = w.find("Revive");
    if (revive && signals::code(revive) == 1.f) {
        w.setTimeScale(1.f);
        w.find("MainGameRespawn").broadcast("RestartLevel");
        signals::setLocalX(w.find("death_bg"), kDeathScreenParked);
        signals::setWorldY(revive, 0.f);
        signals::setLocalX(w.find("text_afterdead"), 0.f);
        ReviveHero();
    }
}
