// OnShopItem: a bow or arrow item of the shop. Its object's name is its level; pressing it buys
// it when the gold suffices, or selects it when it is owned.
#pragma once

#include <optional>
#include <string>

#include "engine/core/component.h"

class OnShopItem : public engine::Component {
public:
    std::string names;
    int32_t cost = 0;
    std::string StorePrefix;
    std::string SelectSpriteName;
    std::string GoldNameStore;
    engine::ObjectRef g_cost;
    engine::ObjectRef bow_ico;

    void onStart() override;
    void ItemAction();

    static void describe(engine::Describe<OnShopItem>& d) {
        d.field("names", &OnShopItem::names)
            .field("cost", &OnShopItem::cost)
            .field("StorePrefix", &OnShopItem::StorePrefix)
            .field("SelectSpriteName", &OnShopItem::SelectSpriteName)
            .field("GoldNameStore", &OnShopItem::GoldNameStore)
            .message("ItemAction", &OnShopItem::ItemAction);
    }

    // The level an item's name gives, or nothing when the name is not a decimal integer.
    static std::optional<int32_t> levelOf(const std::string& name);

private:
    bool owned() const;
    void select(int32_t level);
    void showIcon();
};
