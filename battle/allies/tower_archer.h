// The stationary allies: the guard archer on its tower and the cannon. At a fixed rhythm they
// lob a copy of their projectile towards the front-most enemy, with or without one.
#pragma once

#include "battle/first_component.h"
#include "engine/core/world.h"

class SystemGame;

class TowerArcher : public engine::Component {
public:
    float dmg = 0;              // damage of a shot (for arrows: at full power)
    float AtkSpeed = 0;         // seconds the shot timer must exceed before a shot
    bool cannon = false;        // false: the shot becomes an arrow; true: a cannonball
    engine::ObjectRef w_arrow;  // projectile template (with a rigid body) copied for each shot

    void onCreate() override;
    void onUpdate(float dt) override;

    static void describe(engine::Describe<TowerArcher>& d) {
        d.field("dmg", &TowerArcher::dmg)
            .field("AtkSpeed", &TowerArcher::AtkSpeed)
            .field("cannon", &TowerArcher::cannon)
            .field("w_arrow", &TowerArcher::w_arrow);
    }

private:
    void shoot(float ex);

    engine::ObjectRef systemgame;
    engine::ObjectRef enemy;
    float timerAtk = 0;
    FirstComponent<SystemGame> hub_;
};

namespace allies {
// The front-most enemy kept by the battle hub on "_GameSystem" (none when it keeps none).
engine::ObjectRef frontMostEnemy(engine::ObjectRef systemgame);
// The same, with the hub's component kept between frames.
engine::ObjectRef frontMostEnemy(engine::ObjectRef systemgame, FirstComponent<SystemGame>& hub);
}  // namespace allies
