// A hire button that shows whether the battle gold pays for its ally: in full colour with its
// price in gold when it does, greyed with its price in red when it does not. Its price tag (the
// child "price") shows the price the battle system asks.
#pragma once

#include <cstdint>

#include "battle/allies/system_game.h"
#include "battle/first_component.h"
#include "engine/core/component.h"
#include "engine/core/math.h"

class HireButton : public engine::Component {
public:
    engine::Color affordable{1, 1, 1, 1};  // the button's colour when the gold pays
    engine::Color unaffordable{0.45f, 0.45f, 0.45f, 1};
    engine::Color priceAffordable{1, 0.88f, 0.3f, 1};
    engine::Color priceUnaffordable{1, 0.42f, 0.36f, 1};

    void onStart() override;
    void onUpdate(float) override { show(); }
    // Whether the battle gold pays for the ally now.
    bool affordableNow();

    static void describe(engine::Describe<HireButton>& d) {
        d.field("affordable", &HireButton::affordable)
            .field("unaffordable", &HireButton::unaffordable)
            .field("priceAffordable", &HireButton::priceAffordable)
            .field("priceUnaffordable", &HireButton::priceUnaffordable);
    }

private:
    void show();
    int32_t price_ = 0;
    engine::ObjectRef priceText_;
    FirstComponent<SystemGame> system_;
};
