#include "battle/hero/facing_mirror.h"

#include <cmath>

#include "engine/anim/animator.h"
#include "scene/signals.h"

ENGINE_COMPONENT(FacingMirror)

namespace {
// The hero's fall: the trigger that starts it and the state that plays it.
constexpr const char* kDeathTrigger = "death";
constexpr const char* kFallState = "Dead";
}  // namespace

void FacingMirror::onUpdate(float) {
    if (fallen_ || !character) return;
    engine::ObjectRef o = object();
    if (body) {
        auto* anim = character.getComponent<engine::Animator>();
        if (anim && (anim->triggerPending(kDeathTrigger) || anim->state == kFallState)) {
            // From now on the body's parent mirrors the piece; it keeps the pose it fell in.
            o.setParent(body, true);
            fallen_ = true;
            return;
        }
    }
    float x = std::fabs(o.localScale().x);
    signals::setLocalScaleX(o, character.localScale().x < 0.f ? -x : x);
}
