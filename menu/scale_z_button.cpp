/*
 * Waits out a random delay of up to a second, then changes the scale steadily, turning round past
 * either limit.
 */
#include "menu/scale_z_button.h"

#include "engine/core/world.h"
#include "scene/signals.h"

ENGINE_COMPONENT(ScaleZButton)

void ScaleZButton::onCreate() {
    xs = object().localScale().x;
    if (size == 0.f) size = 5.f;
    if (speed == 0.f) speed = 0.2f;
    // Percent becomes a fraction: 5 gives 0.05, so a start scale of 1 swings between about 0.95
    // and 1.05.
    size = size / 100.f;
    timer = world().random().range(0.f, 1.f);
}

void ScaleZButton::onUpdate(float dt) {
    if (timer >= 0.f) {
        timer -= dt;
        return;
    }
    engine::ObjectRef o = object();
    float x = o.localScale().x;
    if (x > xs * (1.f + size)) side = 1 - side;
    if (x < xs * (1.f - size)) side = 1 - side;
    signals::setUniformScale(o, side == 0 ? x + speed * dt : x - speed * dt);
}
