/*
 * Asks the main camera's CameraMovement on each update and switches both lists only when the
 * answer changes; without one the answer is no.
 */
#include "battle/hero/revive_offer.h"

#include "battle/hero/camera_movement.h"
#include "engine/core/world.h"

ENGINE_COMPONENT(ReviveOffer)

void ReviveOffer::onUpdate(float) {
    engine::ObjectRef cam = world().mainCamera();
    CameraMovement* movement = cam ? cam.getComponent<CameraMovement>() : nullptr;
    bool can = movement && movement->canRevive();
    // Until known_ is set, even a first answer of false must reach the lists.
    if (known_ && can == offered_) return;
    known_ = true;
    offered_ = can;
    for (engine::ObjectRef o : offer)
        if (o) o.setActive(can);
    for (engine::ObjectRef o : spent)
        if (o) o.setActive(!can);
}
