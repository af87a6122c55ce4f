#include "battle/enemies/off_collider_enemy.h"

#include "battle/enemies/enemy.h"

using namespace engine;

ENGINE_COMPONENT(OffColliderEnemy)

void OffColliderEnemy::onUpdate(float) {
    if (!mainEn) throw MissingObject("no enemy root in mainEn");
    // Enemy leaves at the end of the frame it dies in. Should the killing hit land after this
    // collider's frame step, the next step finds it gone, which means dead just the same.
    const Enemy* enemy = mainEn.getComponent<Enemy>();
    if (enemy && enemy->hp > 0.f) return;
    object().setTag("Player");
    removeSelf();
}
