// On each hit collider of an enemy: once the enemy is dead, retags the collider "Player" so that
// the sinking body neither kills the hero nor takes damage.
#pragma once

#include "engine/core/world.h"

class Enemy;

class OffColliderEnemy : public engine::Component {
public:
    engine::ObjectRef mainEn;  // the enemy's root, carrying Enemy

    void onUpdate(float dt) override;

    static void describe(engine::Describe<OffColliderEnemy>& d) { d.field("mainEn", &OffColliderEnemy::mainEn); }

private:
    // The first Enemy on mainEn, found once and checked on every use (it may go, and mainEn
    // may be pointed elsewhere).
    const Enemy* enemy();
    engine::ObjectId enemyOf_{};
    engine::CompRef<Enemy> enemy_;
};
