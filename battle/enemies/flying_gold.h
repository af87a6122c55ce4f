// The flying gold bag: rises to its flight height, bobs while it drifts right across the sky,
// and pays gold when a projectile hits it. Sits on the bag's collider, two levels below the
// bag's root, and moves the root.
#pragma once

#include <cstdint>

#include "engine/core/world.h"

class FlyingGold : public engine::Component {
public:
    engine::ObjectRef gold_effect;  // effect copied where the bag was hit
    int32_t gold = 0;               // paid to the stored "gold" and to the battle gold

    static constexpr float kFlightY = 19.f;    // upper bound of the bobbing, world y
    static constexpr float kBobDepth = 3.f;    // the lower bound is this far below
    static constexpr float kBobSpeed = 4.f;    // units per second, up or down
    static constexpr float kDriftSpeed = 7.f;  // units per second to the right

    void onStart() override;
    void onUpdate(float dt) override;
    void Hitted(float damage);

    static void describe(engine::Describe<FlyingGold>& d) {
        d.field("gold_effect", &FlyingGold::gold_effect)
            .field("gold", &FlyingGold::gold)
            .message("Hitted", &FlyingGold::Hitted);
    }

private:
    engine::ObjectRef main;
    int32_t trigY = 0;  // 0 going down, 1 going up
    float startY = 0;
    float finY = 0;
};
