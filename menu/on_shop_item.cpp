/*
 * Sells and selects one shop item, keeping what is owned and chosen in the store. The key
 * StorePrefix + name holds 1 for an owned item and the key StorePrefix alone holds the selected
 * level, so item "3" of "bow" uses "bow3" and "bow". onStart fills the child texts and restores
 * the marker and icon of a stored selection. ItemAction, sent when the press effect ends, buys and
 * selects an item not yet owned, or just selects an owned one.
 */
#include "menu/on_shop_item.h"

#include <charconv>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/render/render_components.h"
#include "engine/store/store.h"
#include "scene/gold.h"

ENGINE_COMPONENT(OnShopItem)

std::optional<int32_t> OnShopItem::levelOf(const std::string& name) {
    int32_t v = 0;
    const char* b = name.data();
    const char* e = b + name.size();
    if (b != e && *b == '+') return std::nullopt;
    auto [p, ec] = std::from_chars(b, e, v);
    // The whole name must be used up: "12" gives 12, while "12a" stops at the "a" and gives
    // nothing, as does a number beyond 32 bits.
    if (ec != std::errc() || p != e || name.empty()) return std::nullopt;
    return v;
}

bool OnShopItem::owned() const {
    return world().store().get(StorePrefix + object().name()) == 1;
}

// Stores the choice and moves the one shared marker here, so the item selected before needs no
// update.
void OnShopItem::select(int32_t level) {
    world().store().set(StorePrefix, level);
    world().find(SelectSpriteName).setPosition(object().position());
}

void OnShopItem::showIcon() {
    // Only the "bow" and "arrow" kinds have a menu button that shows the chosen icon; for another
    // prefix this does nothing.
    const char* target = StorePrefix == "bow" ? "button_bow" : StorePrefix == "arrow" ? "button_arrow" : nullptr;
    if (!target) return;
    auto* icon = bow_ico ? bow_ico.getComponent<engine::SpriteRenderer>() : nullptr;
    engine::ObjectRef button = world().find(target);
    auto* shown = button ? button.getComponent<engine::SpriteRenderer>() : nullptr;
    if (!icon || !shown) throw engine::MissingObject(std::string("no sprite to show the icon on '") + target + "'");
    shown->sprite = icon->sprite;
}

void OnShopItem::onStart() {
    if (GoldNameStore.empty()) GoldNameStore = "gold";
    engine::ObjectRef self = object();
    for (engine::ObjectRef c : self.children()) {
        if (c.name() == "cost") {
            if (auto* t = c.getComponent<engine::Text>()) t->text = std::to_string(cost);
            g_cost = c;
        } else if (c.name() == "name") {
            if (auto* t = c.getComponent<engine::Text>()) t->text = names;
        } else if (c.name() == "bow_ico") {
            bow_ico = c;
        }
    }
    std::optional<int32_t> level = levelOf(self.name());
    if (!level) {
        engine::logError("shop item '" + self.name() + "' has no level for a name; it sells nothing");
        return;
    }
    if (owned()) g_cost.remove();
    if (world().store().get(StorePrefix) == *level) {
        world().find(SelectSpriteName).setPosition(self.position());
        showIcon();
    }
}

void OnShopItem::ItemAction() {
    std::optional<int32_t> level = levelOf(object().name());
    if (!level) return;  // never takes gold for an item it cannot select
    engine::Store& st = world().store();
    if (!owned()) {
        if (st.get(GoldNameStore) < cost) {
            // Nothing changes; the panel tells the player why.
            if (engine::ObjectRef panel = object().parent()) panel.send("NotEnoughGold", object());
            return;
        }
        // The price is added as a negative: 250 gold and a cost of 100 give 150. INT32_MIN has no
        // positive counterpart in 32 bits, so INT32_MAX stands in for its negation.
        st.set(GoldNameStore, addGoldSaturated(st.get(GoldNameStore), cost == INT32_MIN ? INT32_MAX : -cost));
        world().find("MainMenu").send("UpdateMoneyText");
        select(*level);
        showIcon();
        // From here owned() is true, so the next press selects without paying again.
        st.set(StorePrefix + object().name(), 1);
        g_cost.remove();
        return;
    }
    select(*level);
    if (StorePrefix == "bow") {
        showIcon();
        world().find("AppMetrica").setPosition({0, 8, 0});
    }
    if (StorePrefix == "arrow") {
        showIcon();
        world().find("AppMetrica").setPosition({0, 9, 0});
    }
}
