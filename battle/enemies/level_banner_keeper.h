// Keeps a level banner (text_newlevel on the same object) out of the player's way: hidden while
// the battle is frozen (paused, or the death screen), so that no banner hangs still over it, and
// removed once it has slid out, so that no spent banner stays at the side of a wide view.
#pragma once

#include <vector>

#include "engine/core/component.h"

class LevelBannerKeeper : public engine::Component {
public:
    void onStart() override;
    void onUpdate(float dt) override;

    static void describe(engine::Describe<LevelBannerKeeper>&) {}

private:
    void show(bool visible);
    std::vector<float> alphas_;  // the texts' opacities as the template sets them
    bool hidden_ = false;
};
