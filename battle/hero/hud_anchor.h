// Keeps a HUD object (a child of the battle camera) at a fixed place of the camera's view, so
// that buttons and texts stay on screen at every window shape and zoom step, clear of the
// screen's notch (World::safeArea).
#pragma once

#include "battle/first_component.h"
#include "engine/core/component.h"

namespace engine {
class Camera;
}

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

private:
    // The view's half height at the HUD's depth, worked out again only when the field of view
    // or the depth changes (the camera zooms in steps).
    float halfHeightFor(float fieldOfView);
    float tanFov_ = 0.f, tanDepth_ = 0.f, tanHalfH_ = 0.f;
    bool tanValid_ = false;
    FirstComponent<engine::Camera> camera_;
};
