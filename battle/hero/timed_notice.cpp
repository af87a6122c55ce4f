/*
 * The local x is the switch: away from parkedX the timer runs through full view, fade and parking;
 * at parkedX it is held at zero.
 */
#include "battle/hero/timed_notice.h"

#include "engine/core/world.h"
#include "engine/render/render_components.h"
#include "scene/signals.h"

ENGINE_COMPONENT(TimedNotice)

void TimedNotice::onStart() {
    if (auto* t = object().getComponent<engine::Text>()) alpha_ = t->color.a;
}

bool TimedNotice::shown() const {
    return object().localPosition().x != parkedX;
}

void TimedNotice::setAlpha(float share) {
    if (auto* t = object().getComponent<engine::Text>()) t->color.a = alpha_ * share;
}

void TimedNotice::onUpdate(float dt) {
    if (!shown()) {
        shownFor_ = 0.f;
        return;
    }
    shownFor_ += dt;
    if (shownFor_ < seconds) {
        setAlpha(1.f);
    } else if (shownFor_ < seconds + fadeSeconds) {
        // With the defaults, 2.75 s gives 1 - 0.25 / 0.5, half the scene's opacity; a fadeSeconds
        // of 0 skips this branch, so nothing divides by zero.
        setAlpha(1.f - (shownFor_ - seconds) / fadeSeconds);
    } else {
        signals::setLocalX(object(), parkedX);
        setAlpha(1.f);
        shownFor_ = 0.f;
    }
}
