/*
 * Works from the position and sprite size captured at the first apply, so fitting again never adds
 * to an earlier fit. onUpdate refits only when the screen size differs from the last one fitted.
 */
#include "menu/screen_fit.h"

#include <algorithm>

#include "engine/core/world.h"
#include "engine/render/render_components.h"

ENGINE_COMPONENT(ScreenFit)

void ScreenFit::onUpdate(float) {
    if (!(world().screenSize() == fitFor_)) apply();
}

void ScreenFit::apply() {
    engine::World& w = world();
    engine::ObjectRef self = object();
    auto* sprite = self.getComponent<engine::SpriteRenderer>();
    if (!captured_) {
        captured_ = true;
        placed_ = self.localPosition();
        if (sprite) sized_ = sprite->size;
    }
    fitFor_ = w.screenSize();
    engine::ObjectRef camObj = w.mainCamera();
    const auto* cam = camObj ? camObj.getComponent<engine::Camera>() : nullptr;
    if (!cam || !cam->orthographic || fitFor_.y <= 0) return;
    const float halfH = cam->orthoSize, halfW = halfH * fitFor_.x / fitFor_.y;
    // With orthoSize 5 and a 16:9 design, a 2:1 screen gives halfW 10 against 8.89, so a part with
    // side 1 moves right by about 1.11.
    const float extra = halfW - halfH * designAspect;  // how much further each edge is than designed
    engine::Vec3 p = placed_;
    self.setLocalPosition({p.x + side * extra, p.y, p.z});
    if (!sprite) return;
    if (fill == "width") {
        sprite->size = {std::max(sized_.x + 2.f * extra, 0.f), sized_.y};
    } else if (fill == "cover" && sized_.x > 0 && sized_.y > 0) {
        float s = std::max({2.f * halfW / sized_.x, 2.f * halfH / sized_.y, 1.f});
        sprite->size = {sized_.x * s, sized_.y * s};
    }
}
