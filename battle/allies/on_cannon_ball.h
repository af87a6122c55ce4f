// A cannonball: turns along its flight, bursts once it falls below the ground (opening its
// blast zone) and damages the enemy whose body part it touches.
#pragma once

#include <cstdint>

#include "engine/core/world.h"

class OnCannonBall : public engine::Component {
public:
    bool ArrowPad = false;  // a ball that launches itself when it first becomes active

    void onStart() override;
    void onUpdate(float dt) override;
    void onTrigger(engine::Collider& other) override;
    void SetDmg(float d) { dmg = d; }

    float damage() const { return dmg; }
    bool exploded() const { return boom != 0; }

    static void describe(engine::Describe<OnCannonBall>& d) {
        d.field("ArrowPad", &OnCannonBall::ArrowPad).message("SetDmg", &OnCannonBall::SetDmg);
    }

private:
    float timer = 0;
    float dmg = 0;
    int32_t boom = 0;
};
