// A tutorial hint's pointer (on a screen layer) kept on the thing its hint names: every frame its
// tip, the object's own place (its sprite's pivot sits at the arrow's tip), is put on the named
// object's sprite, `inset` of the way from the sprite's edge to its middle, coming in along the
// pointer's own direction (its rotation: 0 points right, 90 up). So it lands on the button or the
// target at every screen shape, from the side the scene chose (where no other text is).
#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/core/math.h"

class HintPointer : public engine::Component {
public:
    std::string target;  // the name of the object pointed at (its sprite, or its first child's)
    float inset = 0.3f;  // how far into the target the tip goes: 0 its edge, 1 its middle

    void onStart() override { place(); }
    void onUpdate(float) override { place(); }
    // Puts the tip on the target; false (the pointer left where it is) when the target is not
    // there or not on the screen.
    bool place();
    // Where the tip goes for a target rectangle (pixels) and a pointing direction (degrees).
    static engine::Vec2 tipFor(engine::Vec2 lowerLeft, engine::Vec2 upperRight, float degrees, float inset);

    static void describe(engine::Describe<HintPointer>& d) {
        d.field("target", &HintPointer::target).field("inset", &HintPointer::inset);
    }
};
