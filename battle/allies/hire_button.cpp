/*
 * Asks SystemGame for the price once at the start, by the button's object name, then recolours the
 * button and its price tag in every frame step from the current battle gold.
 */
#include "battle/allies/hire_button.h"

#include <string>

#include "engine/core/world.h"
#include "engine/render/render_components.h"

ENGINE_COMPONENT(HireButton)

void HireButton::onStart() {
    price_ = SystemGame::hirePrice(object().name());
    priceText_ = object().findChild("price");
    if (auto* t = priceText_ ? priceText_.getComponent<engine::Text>() : nullptr) t->text = std::to_string(price_);
    show();
}

bool HireButton::affordableNow() {
    engine::ObjectRef hub = world().find("_GameSystem");
    SystemGame* system = hub ? system_.get(hub) : nullptr;
    // Without a hub the answer is no. Equality pays, as in ButtonPress: exactly 100 gold buys the
    // hunter.
    return system && system->battleGold() >= price_;
}

void HireButton::show() {
    bool pays = affordableNow();
    if (auto* s = object().getComponent<engine::SpriteRenderer>()) s->color = pays ? affordable : unaffordable;
    if (auto* t = priceText_ ? priceText_.getComponent<engine::Text>() : nullptr)
        t->color = pays ? priceAffordable : priceUnaffordable;
}
