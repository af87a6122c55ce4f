/*
 * Enlarges the object by a fifth on its first hit and schedules its removal.
 */
#include "tutorial/tutorial_target.h"

#include "engine/core/world.h"

ENGINE_COMPONENT(TutorialTarget)

void TutorialTarget::Hitted(float) {
    if (hit_) return;
    hit_ = true;
    engine::ObjectRef self = object();
    self.setLocalScale(self.localScale() * 1.2f);
    self.remove(vanishAfter);
}
