// Keeps a piece of art that turns with the aim (the hero's arm and head) facing the same way as
// the body: its x scale takes the sign of the body's.
#pragma once

#include "engine/core/component.h"

class FacingMirror : public engine::Component {
public:
    engine::ObjectRef character;  // the body, mirrored by its local scale x

    void onUpdate(float) override;

    static void describe(engine::Describe<FacingMirror>& d) { d.field("character", &FacingMirror::character); }
};
