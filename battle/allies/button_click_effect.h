// A button's press: it shrinks to 85 percent and grows back, then the effect removes itself.
#pragma once

#include "engine/core/component.h"

class ButtonClickEffect : public engine::Component {
public:
    void onStart() override;
    void onUpdate(float dt) override;

private:
    float speed = 0.f;    // growth of the scale per second
    float start_x = 0.f;  // the x scale before the press
};
