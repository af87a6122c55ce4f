// A gentle pulse around the object's size, after a random start delay.
#pragma once

#include <cstdint>

#include "engine/core/component.h"

class ScaleZButton : public engine::Component {
public:
    float size = 0.f;   // amplitude in percent of the start scale; 0 means 5
    float speed = 0.f;  // change of the scale per second; 0 means 0.2

    void onCreate() override;
    void onUpdate(float dt) override;

    static void describe(engine::Describe<ScaleZButton>& d) {
        d.field("size", &ScaleZButton::size).field("speed", &ScaleZButton::speed);
    }

private:
    float xs = 1.f;
    float timer = 0.f;
    int32_t side = 0;  // 0 growing, 1 shrinking
};
