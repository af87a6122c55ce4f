// Gives each enemy its own random outfit, and half of them a shield in place of the weapon.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/world.h"

class EnemySprite : public engine::Component {
public:
    engine::ObjectRef hat, head, body, weapon, hand1, hand2, foot1, foot2;
    std::vector<engine::Sprite> HatSprite, HeadSprite, BodySprite, WeaponSprite, HandSprite, FootSprite;
    std::vector<engine::ObjectRef> Shields;  // templates that can replace the weapon

    void onStart() override;

    int32_t shieldYes() const { return shield_yes; }

    static void describe(engine::Describe<EnemySprite>& d) {
        d.field("hat", &EnemySprite::hat)
            .field("head", &EnemySprite::head)
            .field("body", &EnemySprite::body)
            .field("weapon", &EnemySprite::weapon)
            .field("hand1", &EnemySprite::hand1)
            .field("hand2", &EnemySprite::hand2)
            .field("foot1", &EnemySprite::foot1)
            .field("foot2", &EnemySprite::foot2)
            .field("HatSprite", &EnemySprite::HatSprite)
            .field("HeadSprite", &EnemySprite::HeadSprite)
            .field("BodySprite", &EnemySprite::BodySprite)
            .field("WeaponSprite", &EnemySprite::WeaponSprite)
            .field("HandSprite", &EnemySprite::HandSprite)
            .field("FootSprite", &EnemySprite::FootSprite)
            .field("Shields", &EnemySprite::Shields);
    }

private:
    int32_t shield_yes = 0;  // 1 when this enemy carries a shield
};
