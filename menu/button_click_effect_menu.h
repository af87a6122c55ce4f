// ButtonClickEffectMenu: the menu's press effect. Shrinks the pressed object to 85 percent, lets
// it grow back at 2 per second, and only then delivers the press: "ButtonAction" to the menu
// for a button, "ItemAction" to a shop item. Then it removes itself.
#pragma once

#include "engine/core/component.h"

class ButtonClickEffectMenu : public engine::Component {
public:
    float speed = 0;
    float start_x = 0;

    void onStart() override;
    void onUpdate(float dt) override;
};
