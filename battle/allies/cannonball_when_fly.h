// A projectile carrying this turns into an exploding cannonball once it falls below the ground.
#pragma once

#include "engine/core/world.h"

class CannonballWhenFly : public engine::Component {
public:
    void onUpdate(float dt) override;
    void SetDmg(float d) { dmg = d; }

    static void describe(engine::Describe<CannonballWhenFly>& d) { d.message("SetDmg", &CannonballWhenFly::SetDmg); }

private:
    float dmg = 0;
};
