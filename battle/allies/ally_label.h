// The name over a hired ally ("HUNTER", "GUARD", "CANNON"): it tells a player who has just come
// into the field, for a few seconds after the ally arrives, then fades out; the allies' own looks
// tell them apart from then on. Names do not pile up: while shown, a name that another, newer one
// overlaps on the screen goes at once, so allies hired together show one name each place. A name
// drawn at a set size on the screen (ScreenSized) moves sideways as far as it takes to stay whole
// on the screen, over an ally at its edge.
#pragma once

#include "battle/first_component.h"
#include "engine/core/component.h"

namespace engine {
class Camera;
}

class AllyLabel : public engine::Component {
public:
    float showSeconds = 4.f;  // fully shown this long after the ally arrives
    float fadeSeconds = 1.f;  // then fades out over this long, and is put away

    void onStart() override;
    void onUpdate(float dt) override;

    // Seconds since the ally arrived (scaled time: a pause holds it).
    float age() const { return age_; }
    // 0 (gone) to 1 (fully shown).
    float shown() const { return shown_; }

    static void describe(engine::Describe<AllyLabel>& d) {
        d.field("showSeconds", &AllyLabel::showSeconds).field("fadeSeconds", &AllyLabel::fadeSeconds);
    }

private:
    // Where the name covers the screen, in pixels; false when the view has no camera.
    bool screenBox(engine::Vec2& low, engine::Vec2& high);
    void keepInView();
    void apply();
    float age_ = 0.f, shown_ = 1.f;
    engine::Color textColor_, plateColor_;
    FirstComponent<engine::Camera> camera_;
};
