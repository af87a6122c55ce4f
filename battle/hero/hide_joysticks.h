// Takes the on-screen joysticks under its object out of sight and out of use while a screen
// drawn over the battle is shown (the death screen): they would cover its buttons and hold the
// fingers meant for them. They come back when the screen is parked again.
#pragma once

#include <string>

#include "engine/core/component.h"

class HideJoysticks : public engine::Component {
public:
    std::string screen = "death_bg";  // the covering screen, found by name
    float shownX = 0.f;               // its local x while it is shown; any other x parks it

    void onUpdate(float dt) override;

    static void describe(engine::Describe<HideJoysticks>& d) {
        d.field("screen", &HideJoysticks::screen).field("shownX", &HideJoysticks::shownX);
    }

private:
    bool hiding_ = false;
};
