/*
 * Remembers the x scale, shrinks the object and regrows it uniformly at a fixed rate.
 */
#include "battle/allies/button_click_effect.h"

#include "scene/signals.h"

ENGINE_COMPONENT(ButtonClickEffect)

void ButtonClickEffect::onStart() {
    engine::ObjectRef o = object();
    start_x = o.localScale().x;
    o.setLocalScale(o.localScale() * 0.85f);
    // From 0.85 back to 1 takes about 0.15 seconds.
    speed = 1.f;
}

void ButtonClickEffect::onUpdate(float dt) {
    engine::ObjectRef o = object();
    float x = o.localScale().x + speed * dt;
    signals::setUniformScale(o, x);
    if (x > start_x) {
        signals::setUniformScale(o, start_x);
        removeSelf();
    }
}
