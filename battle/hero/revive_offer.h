// The death screen's revive offer: shown while a spare hero waits to be brought in, and shown
// as spent once none is left, so that no video is offered for a revive that cannot happen.
#pragma once

#include <vector>

#include "engine/core/component.h"

class ReviveOffer : public engine::Component {
public:
    std::vector<engine::ObjectRef> offer;  // shown while a revive can happen (the video button)
    std::vector<engine::ObjectRef> spent;  // shown instead once it cannot

    void onUpdate(float dt) override;

    static void describe(engine::Describe<ReviveOffer>& d) {
        d.field("offer", &ReviveOffer::offer).field("spent", &ReviveOffer::spent);
    }

private:
    bool known_ = false;
    bool offered_ = false;
};
