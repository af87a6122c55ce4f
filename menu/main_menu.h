// MainMenu: the menu root. Shows the stored gold and record, slides the root to show a panel,
// starts a battle, offers the two videos, and turns presses on menu buttons into press effects
// that deliver the action when they end.
#pragma once

#include "engine/core/component.h"

class MainMenu : public engine::Component {
public:
    void onCreate() override;
    void onStart() override;
    void onUpdate(float dt) override;
    void ButtonAction(engine::ObjectRef button);
    void UpdateMoneyText();

    static void describe(engine::Describe<MainMenu>& d) {
        d.message("ButtonAction", &MainMenu::ButtonAction).message("UpdateMoneyText", &MainMenu::UpdateMoneyText);
    }

private:
    void press();
};
