/*
 * Builds the marks and the note once in onStart, then refreshes marks and price colours from the
 * store on each update, so a purchase or selection by OnShopItem shows here without a message.
 * Each child with an OnShopItem and a valid level gets an entry in items_, with its store keys
 * already joined. NotEnoughGold starts the shake and the note, and onUpdate runs each down on its
 * own timer.
 */
#include "menu/shop_panel.h"

#include <cmath>

#include "engine/audio/audio.h"
#include "engine/core/world.h"
#include "engine/render/render_components.h"
#include "engine/store/store.h"
#include "menu/on_shop_item.h"
#include "scene/signals.h"

ENGINE_COMPONENT(ShopPanel)

namespace {
constexpr float kShakesPerSecond = 9.f;
engine::Text& addText(engine::ObjectRef o, float size, int32_t order, engine::Color color) {
    auto& t = o.addComponent<engine::Text>();
    t.size = size;
    t.order = order;
    t.color = color;
    return t;
}
}  // namespace

// Selected wins over owned; an item that is neither gets an empty mark, which leaves the place to
// its price.
const char* ShopPanel::markFor(bool owned, bool selected) {
    return selected ? "Selected" : owned ? "Owned" : "";
}

void ShopPanel::onStart() {
    for (engine::ObjectRef c : object().children()) {
        auto* shop = c.getComponent<OnShopItem>();
        if (!shop) continue;
        std::optional<int32_t> level = OnShopItem::levelOf(c.name());
        if (!level) continue;
        engine::ObjectRef mark = world().create("mark", c);
        mark.setLocalPosition({markOffset.x, markOffset.y, 0});
        addText(mark, markSize, markOrder, ownedColor);
        engine::ObjectRef price = c.findChild("cost");
        auto* priceText = price ? price.getComponent<engine::Text>() : nullptr;
        // An empty GoldNameStore is read as "gold" here too, so the entry does not depend on
        // whether the item's own onStart has already filled it in.
        items_.push_back({c, mark, price, shop->StorePrefix + c.name(), shop->StorePrefix,
                          shop->GoldNameStore.empty() ? std::string("gold") : shop->GoldNameStore, *level, shop->cost,
                          priceText ? priceText->color : engine::Color{}});
    }
    if (!items_.empty()) {
        note_ = world().create("t_refused", object());
        engine::Text& t = addText(note_, noteSize, markOrder + 10, noteColor);
        t.backing = noteBacking;
        t.wrapWidth = noteWidth;
        t.text = "Not enough gold";
        note_.setActive(false);
    }
}

void ShopPanel::onUpdate(float dt) {
    const engine::Store& store = world().store();
    // The search runs only until the text is found; after that the reference is kept.
    if (!goldText_)
        for (engine::Text* t : object().getComponentsInChildren<engine::Text>())
            if (t->object().name() == "t_panel_gold") goldText_ = t->object();
    if (auto* t = goldText_ ? goldText_.getComponent<engine::Text>() : nullptr)
        t->text = std::to_string(store.get("gold"));
    for (Item& it : items_) {
        auto* t = it.mark ? it.mark.getComponent<engine::Text>() : nullptr;
        if (!t) continue;
        bool selected = store.get(it.kindKey) == it.level;
        t->text = markFor(store.get(it.ownedKey) == 1, selected);
        t->color = selected ? selectedColor : ownedColor;
        // The price goes once the item is owned (OnShopItem removes it).
        if (auto* price = it.price ? it.price.getComponent<engine::Text>() : nullptr)
            price->color = store.get(it.currencyKey) >= it.cost ? it.priceColor : priceUnaffordable;
    }
    if (shaking_) {
        shakeTime_ += dt;
        // Tested before the division below, so a shakeSeconds of 0 ends the shake instead of
        // dividing by zero.
        if (shakeTime_ >= shakeSeconds) {
            stopShake();
        } else {
            // Falls evenly from 1 to 0: 0.2 s into a 0.4 s shake it is 0.5, so a width of 0.18
            // swings at most 0.09.
            float fade = 1.f - shakeTime_ / shakeSeconds;
            float swing = std::sin(shakeTime_ * kShakesPerSecond * 6.2831853f) * shakeWidth * fade;
            signals::setLocalX(shaking_, shakeBaseX_ + swing);
        }
    }
    if (note_ && note_.activeSelf()) {
        noteLeft_ -= dt;
        if (noteLeft_ <= 0) note_.setActive(false);
    }
}

void ShopPanel::stopShake() {
    // Restores the resting x, since the last swing may have left the item to one side.
    if (shaking_) signals::setLocalX(shaking_, shakeBaseX_);
    shaking_ = {};
}

void ShopPanel::NotEnoughGold(engine::ObjectRef item) {
    if (!item) return;
    // A repeated tap on the shaking item keeps the base x and only restarts the time; reading x
    // again in mid-swing would make a shifted place the resting one.
    if (item != shaking_) {
        stopShake();
        shaking_ = item;
        shakeBaseX_ = item.localPosition().x;
    }
    shakeTime_ = 0;
    if (auto* sound = object().getComponent<engine::AudioSource>()) sound->play();
    if (note_) {
        engine::Vec3 at = item.localPosition();
        // Uses the resting x, not at.x, which may be in mid-swing.
        note_.setLocalPosition({shakeBaseX_, at.y, -0.5f});
        note_.setActive(true);
        noteLeft_ = noteSeconds;
    }
}
