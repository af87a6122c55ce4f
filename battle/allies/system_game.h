// The battle hub: the battle gold, the front-most enemy and the in-battle buttons.
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/core/component.h"
#include "scene/gold.h"

class SystemGame : public engine::Component {
public:
    engine::ObjectRef FirstGo;  // the front-most enemy; may be none or named "dead"
    engine::ObjectRef hunter;
    engine::ObjectRef guard;
    engine::ObjectRef cannon;

    void onStart() override;

    void ButtonPress(engine::ObjectRef button);
    void ReceiveGold(int32_t amount);
    void CheckFirst(engine::ObjectRef enemy);

    int32_t battleGold() const { return gold; }
    // The battle gold a hire button's ally costs ("b_hunter" 100, "b_guard" 150, "b_cannon"
    // 250); 0 for any other name.
    static int32_t hirePrice(std::string_view button);

    static void describe(engine::Describe<SystemGame>& d) {
        d.field("FirstGo", &SystemGame::FirstGo)
            .field("hunter", &SystemGame::hunter)
            .field("guard", &SystemGame::guard)
            .field("cannon", &SystemGame::cannon)
            .message("ButtonPress", &SystemGame::ButtonPress)
            .message("ReceiveGold", &SystemGame::ReceiveGold)
            .message("CheckFirst", &SystemGame::CheckFirst);
    }

private:
    void showGold();
    int32_t gold = 0;
};
