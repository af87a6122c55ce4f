// Sinks a dying body steadily into the ground until its removal.
#pragma once

#include "engine/core/world.h"

class ScaleDown : public engine::Component {
public:
    void onUpdate(float dt) override;
};
