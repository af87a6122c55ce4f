// Keeps a text in the field (an ally's name, a damage number) the same share of the screen's
// height tall at every zoom step and on every screen: its local scale follows how many pixels a
// scene unit covers where it stands, so a wide view does not shrink it to specks and a close one
// does not blow it up. Its children (a name's plate) scale with it; a mirrored scale stays
// mirrored. With lift set it stands that many of its own units above its set place, so that a
// name keeps its lower edge over an ally's head however large it is drawn. The line height of
// 0.05 of the screen's height gives capitals of about 3 % of it.
#pragma once

#include "battle/first_component.h"
#include "engine/core/component.h"

namespace engine {
class Camera;
}

class ScreenSized : public engine::Component {
public:
    float lineShare = 0.05f;  // the text's line height, as a share of the screen's height
    float lift = 0.f;         // its own (unscaled) units above its set place; 0: left where it is
    // Moved this far from its set place (the parent's units) by whoever keeps it in view (a name
    // at the screen's edge); its place is set from then on.
    engine::Vec3 shift;

    void onStart() override;
    void onUpdate(float) override { apply(); }
    void apply();

    static void describe(engine::Describe<ScreenSized>& d) {
        d.field("lineShare", &ScreenSized::lineShare).field("lift", &ScreenSized::lift);
    }

private:
    engine::Vec3 place_;  // the set local place, that lift is measured from
    FirstComponent<engine::Camera> camera_;
};
