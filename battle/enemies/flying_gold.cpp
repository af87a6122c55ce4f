#include "battle/enemies/flying_gold.h"

#include "engine/store/store.h"
#include "scene/gold.h"
#include "scene/signals.h"

ENGINE_COMPONENT(FlyingGold)

void FlyingGold::onStart() {
    main = object().parent().parent();
    signals::setWorldY(main, kFlightY);
    startY = main.position().y;
    finY = startY - kBobDepth;
}

void FlyingGold::onUpdate(float dt) {
    // Moves are in the root's own frame; the bounds are tested and set in world y, so a long
    // step that overshoots a bound lands exactly on it before the bag turns.
    if (trigY != 0) {
        main.translateSelf({0, kBobSpeed * dt, 0});
        if (main.position().y > startY) {
            trigY = 0;
            signals::setWorldY(main, startY);
        }
    } else {
        main.translateSelf({0, -kBobSpeed * dt, 0});
        if (main.position().y < finY) {
            trigY = 1;
            signals::setWorldY(main, finY);
        }
    }
    main.translateSelf({kDriftSpeed * dt, 0, 0});
}

void FlyingGold::Hitted(float) {
    // The removal takes effect at the end of the frame step: every hit until then pays.
    world().instantiate(gold_effect, object().position(), gold_effect.rotation());
    main.remove();
    engine::Store& store = world().store();
    store.set("gold", addGoldSaturated(store.get("gold"), gold));
    world().find("_GameSystem").broadcast("ReceiveGold", gold);
}
