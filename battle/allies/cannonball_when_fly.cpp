#include "battle/allies/cannonball_when_fly.h"

#include "battle/allies/on_cannon_ball.h"

ENGINE_COMPONENT(CannonballWhenFly)

void CannonballWhenFly::onUpdate(float) {
    if (object().position().y >= 0) return;
    // The new ball is already below the ground, so it bursts in its first frame step.
    object().addComponent<OnCannonBall>();
    object().broadcast("SetDmg", dmg);
    removeSelf();
}
