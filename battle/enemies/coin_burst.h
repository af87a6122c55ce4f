// The short coin burst where an enemy dies: its children fly apart, rise, fade, and the whole
// effect removes itself.
#pragma once

#include "engine/core/world.h"

class CoinBurst : public engine::Component {
public:
    float lifetime = 0.8f;  // seconds until the effect is removed
    float spread = 2.5f;    // units per second each coin moves away from the centre
    float rise = 3.f;       // units per second upwards, slowing under gravity

    void onStart() override;
    void onUpdate(float dt) override;

    static void describe(engine::Describe<CoinBurst>& d) {
        d.field("lifetime", &CoinBurst::lifetime).field("spread", &CoinBurst::spread).field("rise", &CoinBurst::rise);
    }

private:
    float age_ = 0.f;
};
