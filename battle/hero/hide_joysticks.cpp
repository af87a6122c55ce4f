/*
 * Compares the cover's state with the last one applied and touches the joysticks only on a change.
 */
#include "battle/hero/hide_joysticks.h"

#include "engine/controls/joystick.h"
#include "engine/core/world.h"

ENGINE_COMPONENT(HideJoysticks)

void HideJoysticks::onUpdate(float) {
    engine::ObjectRef cover = world().find(screen);
    // A cover that is not found counts as parked.
    bool shown = cover && cover.localPosition().x == shownX;
    if (shown == hiding_) return;
    hiding_ = shown;
    for (engine::Joystick* j : object().getComponentsInChildren<engine::Joystick>()) j->hidden = shown;
}
