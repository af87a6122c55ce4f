/*
 * Answers the DoBoom message with a copy of the effect at the object's position, removed after 3
 * seconds.
 */
#include "battle/allies/on_cannon_boom.h"

#include "battle/allies/shot.h"

ENGINE_COMPONENT(OnCannonBoom)

void OnCannonBoom::DoBoom() {
    engine::ObjectRef effect = world().instantiate(boomEffect, object().position(), boomEffect.rotation());
    allies::playSound(world(), "explosing");
    effect.remove(3.f);
}
