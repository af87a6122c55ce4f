// Keeps a HUD object (a child of the battle camera) at a fixed place of the camera's view, so
// that buttons and texts stay on screen at every window shape and zoom step.
#pragma once

#include "engine/core/component.h"

class HudAnchor : public engine::Component {
public:
    engine::Vec2 anchor;  // -1..1 across the view: (-1, 1) is the top-left corner
    engine::Vec2 offset;  // scene units added at the HUD's depth (inwards from the anchor)
    float depth = 10.f;   // distance in front of the camera, scene units

    void onStart() override { place(); }
    void onUpdate(float) override { place(); }
    void place();

    static void describe(engine::Describe<HudAnchor>& d) {
        d.field("anchor", &HudAnchor::anchor).field("offset", &HudAnchor::offset).field("depth", &HudAnchor::depth);
    }
};
