#include "battle/hero/facing_mirror.h"

#include <cmath>

#include "scene/signals.h"

ENGINE_COMPONENT(FacingMirror)

void FacingMirror::onUpdate(float) {
    if (!character) return;
    engine::ObjectRef o = object();
    float x = std::fabs(o.localScale().x);
    signals::setLocalScaleX(o, character.localScale().x < 0.f ? -x : x);
}
