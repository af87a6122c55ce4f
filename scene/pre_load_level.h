// The boot scene's component: seeds the store on the very first start, then opens the first
// playable scene.
#pragma once

#include "engine/core/world.h"

class PreLoadLevel : public engine::Component {
public:
    void onStart() override;
};
