// The battle camera: follows the hero after a settling time, keeps the zoom step, shows the
// death screen (freezing the battle but still taking button taps) and carries out a revive.
#pragma once

#include "engine/core/component.h"

class CameraMovement : public engine::Component {
public:
    engine::ObjectRef newhero;  // the spare hero, inactive until a revive

    void onCreate() override;
    void onStart() override;
    void onUpdate(float dt) override;

    void ReviveHero();
    void CameraZoom();
    void SetZoom();

    engine::ObjectRef followed() const { return hero; }
    // Whether a revive can still bring a hero back: the spare hero waits, unused and alive.
    bool canRevive() const { return newhero && newhero != hero; }

    static void describe(engine::Describe<CameraMovement>& d) {
        d.field("newhero", &CameraMovement::newhero)
            .message("SetZoom", &CameraMovement::SetZoom)
            .message("ReviveHero", &CameraMovement::ReviveHero)
            .message("CameraZoom", &CameraMovement::CameraZoom);
    }

private:
    engine::ObjectRef hero;
    float timer = 0.f;
};
