// The arrow-rain ability: drops a volley over the part of the field the camera shows, then
// cools down with a counter on its button, which is out of service until the cooldown ends.
#pragma once

#include <string>
#include <vector>

#include "engine/core/world.h"

class Ability : public engine::Component {
public:
    std::vector<engine::ObjectRef> abilities;  // volley templates; only the first is used
    std::vector<float> abilitiesCooldown;      // cooldowns in seconds, parallel to abilities

    void onCreate() override;
    void onStart() override;
    void onUpdate(float dt) override;
    void StartAbility();

    float cooldownLeft() const { return timer; }

    // The counter's text for a number of seconds left: the nearest whole number, a value exactly
    // halfway going to the even neighbour.
    static std::string counterText(float secondsLeft);

    static void describe(engine::Describe<Ability>& d) {
        d.field("abilities", &Ability::abilities)
            .field("abilitiesCooldown", &Ability::abilitiesCooldown)
            .message("StartAbility", &Ability::StartAbility);
    }

private:
    engine::ObjectRef currentAbil;
    float currentAbilCd = 0;
    engine::ObjectRef t_ability_cd;
    float timer = 0;
    float counterAlpha_ = 1.f;  // the counter's opacity as the scene sets it
};
