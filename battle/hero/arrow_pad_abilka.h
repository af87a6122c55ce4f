// The volley's caption: rises, fades out and is gone after a second.
#pragma once

#include "engine/core/world.h"

class ArrowPadAbilka : public engine::Component {
public:
    void onStart() override;
    void onUpdate(float dt) override;
};
