/*
 * Spawns timed copies of human at this object's position, keeping the template's own rotation.
 */
#include "menu/resp_menu.h"

#include "engine/core/world.h"

ENGINE_COMPONENT(RespMenu)

void RespMenu::onUpdate(float dt) {
    timer += dt;
    if (timer > 2.f) {
        timer = 0.f;
        world().instantiate(human, object().position(), human.rotation()).remove(25.f);
    }
}
