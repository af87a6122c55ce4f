#include "battle/enemies/off_collider_enemy.h"

#include "battle/enemies/enemy.h"

using namespace engine;

ENGINE_COMPONENT(OffColliderEnemy)

const Enemy* OffColliderEnemy::enemy() {
    // Components are only ever appended, so the first Enemy stays the first while it lives.
    if (mainEn.id() == enemyOf_)
        if (const Enemy* e = enemy_.get()) return e;
    const Enemy* e = mainEn.getComponent<Enemy>();
    enemyOf_ = mainEn.id();
    enemy_ = e ? engine::CompRef<Enemy>(&world(), e->id()) : engine::CompRef<Enemy>();
    return e;
}

void OffColliderEnemy::onUpdate(float) {
    if (!mainEn) throw MissingObject("no enemy root in mainEn");
    // Enemy leaves at the end of the frame it dies in. Should the killing hit land after this
    // collider's frame step, the next step finds it gone, which means dead just the same.
    const Enemy* e = enemy();
    if (e && e->hp > 0.f) return;
    object().setTag("Player");
    removeSelf();
}
