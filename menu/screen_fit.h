// Fits a part of a menu panel to the screen's shape. Panels are laid out for one shape
// (designAspect, 16:9) under the menu's orthographic camera, which keeps the height: on a wider
// or narrower screen a part at a side keeps its distance to that edge of the view, and a
// background widens or grows to cover it, so that nothing is cut off at 4:3 and nothing but the
// panel shows at 21:9.
#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/core/math.h"

class ScreenFit : public engine::Component {
public:
    // -1 keeps the object's distance to the view's left edge, 1 to its right edge, 0 leaves its
    // place alone (fractions move it by that share).
    float side = 0.f;
    // "width": its sprite widens (or narrows) with the view; "cover": its sprite grows, keeping
    // its proportions, until it covers the view (never below its set size); empty: neither.
    std::string fill;
    float designAspect = 16.f / 9.f;  // width / height of the screen the panel is laid out for

    // Fitted when made, so that what reads its place when it starts (a shop item's marker)
    // finds it fitted.
    void onCreate() override { apply(); }
    void onStart() override { apply(); }
    void onUpdate(float) override;

    static void describe(engine::Describe<ScreenFit>& d) {
        d.field("side", &ScreenFit::side)
            .field("fill", &ScreenFit::fill)
            .field("designAspect", &ScreenFit::designAspect);
    }

private:
    void apply();
    bool captured_ = false;
    engine::Vec3 placed_;  // the local position set in the scene
    engine::Vec2 sized_;   // the sprite's set size
    engine::Vec2 fitFor_;  // the screen it was last fitted to
};
