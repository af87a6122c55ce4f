// A panel of the menu, as a player reads it: the stored gold on its "t_panel_gold" text (anywhere
// below it), and on
// a shop panel each item's state where its price was ("Owned", "Selected"; the price while it is
// for sale) and the answer to a tap on an item the gold does not pay for (OnShopItem sends
// "NotEnoughGold" with itself): the item shakes, the panel's sound plays and a short note shows
// over the item.
#pragma once

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"

class ShopPanel : public engine::Component {
public:
    engine::Vec2 markOffset{0, -1.15f};  // the mark's place on an item (its price's)
    float markSize = 0.42f;
    int32_t markOrder = 14;
    engine::Color ownedColor{0.3f, 0.18f, 0.08f, 1};
    engine::Color selectedColor{0.1f, 0.45f, 0.12f, 1};
    engine::Color priceUnaffordable{0.75f, 0.16f, 0.1f, 1};
    float noteSize = 0.42f;
    engine::Color noteColor{1, 0.82f, 0.78f, 1};
    engine::Color noteBacking{0.45f, 0.06f, 0.05f, 0.92f};
    float noteWidth = 2.4f;  // the note's lines break within an item's width
    float noteSeconds = 1.4f;
    float shakeSeconds = 0.4f;
    float shakeWidth = 0.18f;  // scene units to each side

    void onStart() override;
    void onUpdate(float dt) override;
    void NotEnoughGold(engine::ObjectRef item);

    static void describe(engine::Describe<ShopPanel>& d) {
        d.field("markOffset", &ShopPanel::markOffset)
            .field("markSize", &ShopPanel::markSize)
            .field("markOrder", &ShopPanel::markOrder)
            .field("ownedColor", &ShopPanel::ownedColor)
            .field("selectedColor", &ShopPanel::selectedColor)
            .field("priceUnaffordable", &ShopPanel::priceUnaffordable)
            .field("noteSize", &ShopPanel::noteSize)
            .field("noteColor", &ShopPanel::noteColor)
            .field("noteBacking", &ShopPanel::noteBacking)
            .field("noteWidth", &ShopPanel::noteWidth)
            .field("noteSeconds", &ShopPanel::noteSeconds)
            .field("shakeSeconds", &ShopPanel::shakeSeconds)
            .field("shakeWidth", &ShopPanel::shakeWidth)
            .message("NotEnoughGold", &ShopPanel::NotEnoughGold);
    }

    // The mark an item of this kind and level shows for the stored values.
    static const char* markFor(bool owned, bool selected);

private:
    struct Item {
        engine::ObjectRef item, mark, price;
        std::string ownedKey, kindKey, currencyKey;
        int32_t level, cost;
        engine::Color priceColor;  // as the scene sets it
    };
    void stopShake();
    std::vector<Item> items_;
    engine::ObjectRef note_, goldText_;
    float noteLeft_ = 0;
    engine::ObjectRef shaking_;
    float shakeBaseX_ = 0, shakeTime_ = 0;
};
