// Keeps a piece of art that turns with the aim (the hero's arm and head) with the body: its x
// scale takes the sign of the body's, so it faces the same way, and when the body falls (its
// animator plays the fall) the piece is hung on the falling part, keeping where it is, and goes
// down with it.
#pragma once

#include "engine/core/component.h"

class FacingMirror : public engine::Component {
public:
    engine::ObjectRef character;  // the body, mirrored by its local scale x; carries the animator
    engine::ObjectRef body;       // the part the fall animation moves; none: the piece stays put

    void onUpdate(float) override;

    static void describe(engine::Describe<FacingMirror>& d) {
        d.field("character", &FacingMirror::character).field("body", &FacingMirror::body);
    }

private:
    bool fallen_ = false;
};
