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
    engine::Vec2 offset;  // scene units added at the HUD's depth (inwards from the anchor), in the parent's units
    float depth = 10.f;   // distance in front of the camera, scene units

    void onStart() override { place(); }
    void onUpdate(float) override { place(); }
    void place();

    static void describe(engine::Describe<HudAnchor>& d) {
        d.field("anchor", &HudAnchor::anchor).field("offset", &HudAnchor::offset).field("depth", &HudAnchor::depth);
    }

private:
    FirstComponent<engine::Camera> camera_;
};

// Keeps a camera-attached object (the HUD, a banner) the size on screen it has under a view of
// referenceFieldOfView degrees, whatever the camera's view on this screen: its local scale is
// the ratio of the two views' heights. Anchored objects under it place themselves in its units.
class ViewScale : public engine::Component {
public:
    float referenceFieldOfView = 60.f;  // vertical, degrees

    void onStart() override { apply(); }
    void onUpdate(float) override { apply(); }
    void apply();

    static void describe(engine::Describe<ViewScale>& d) {
        d.field("referenceFieldOfView", &ViewScale::referenceFieldOfView);
    }

private:
    FirstComponent<engine::Camera> camera_;
};
