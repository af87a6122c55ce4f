// The menu's decoration: every 2 seconds a copy of a figure, living 25 seconds.
#pragma once

#include "engine/core/component.h"

class RespMenu : public engine::Component {
public:
    engine::ObjectRef human;  // the decoration template

    void onUpdate(float dt) override;

    static void describe(engine::Describe<RespMenu>& d) { d.field("human", &RespMenu::human); }

private:
    float timer = 0.f;
};
