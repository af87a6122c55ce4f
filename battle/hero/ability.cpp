#include "battle/hero/ability.h"

#include <cmath>

#include "engine/render/render_components.h"
#include "scene/signals.h"

ENGINE_COMPONENT(Ability)

namespace {
constexpr float kVolleyLifetime = 5.f;  // seconds
constexpr float kCounterShownY = 0.f;
constexpr float kCounterParkedY = 100.f;
constexpr const char* kReadyName = "b_ability";
constexpr const char* kCoolingName = "b_ability_off";
}  // namespace

std::string Ability::counterText(float secondsLeft) {
    float n = std::floor(secondsLeft);
    const float frac = secondsLeft - n;
    if (frac > 0.5f || (frac == 0.5f && std::fmod(n, 2.f) != 0.f)) n += 1.f;
    return std::to_string(static_cast<long long>(n));
}

void Ability::onCreate() {
    t_ability_cd = world().find("t_ability_cd");
    auto* text = t_ability_cd ? t_ability_cd.getComponent<engine::Text>() : nullptr;
    if (text) counterAlpha_ = text->color.a;
}

void Ability::onStart() {
    currentAbil = abilities.at(0);
    currentAbilCd = abilitiesCooldown.at(0);
}

void Ability::StartAbility() {
    engine::ObjectRef cam = world().mainCamera();
    engine::ObjectRef volley = world().instantiate(currentAbil, cam.position(), currentAbil.rotation());
    // In the field's plane, straight in front of the camera whatever the zoom.
    signals::setWorldZ(volley, 0.f);
    volley.remove(kVolleyLifetime);
    signals::setLocalY(t_ability_cd, kCounterShownY);
    timer = currentAbilCd;
    t_ability_cd.parent().setName(kCoolingName);
}

void Ability::onUpdate(float dt) {
    if (timer <= 0) {
        signals::setLocalY(t_ability_cd, kCounterParkedY);
        t_ability_cd.parent().setName(kReadyName);
        return;
    }
    timer -= dt;
    if (auto* text = t_ability_cd.getComponent<engine::Text>()) {
        text->text = counterText(timer);
        // The last half second reads 0 while the button is still out of service: the shade
        // shows alone then, not a 0 over it.
        text->color.a = text->text == "0" ? 0.f : counterAlpha_;
    }
}
