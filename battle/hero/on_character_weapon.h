// Shows the bow the player has selected: picks the sprite by the stored bow level.
#pragma once

#include <vector>

#include "engine/core/component.h"

class OnCharacterWeapon : public engine::Component {
public:
    std::vector<engine::Sprite> bows;  // one per bow level, level 1 first

    void onStart() override;

    static void describe(engine::Describe<OnCharacterWeapon>& d) { d.field("bows", &OnCharacterWeapon::bows); }
};
