#include "menu/button_click_effect_menu.h"

#include "engine/core/world.h"

ENGINE_COMPONENT(ButtonClickEffectMenu)

void ButtonClickEffectMenu::onStart() {
    engine::ObjectRef o = object();
    engine::Vec3 s = o.localScale();
    start_x = s.x;
    o.setLocalScale({s.x * 0.85f, s.y * 0.85f, s.z * 0.85f});
    speed = 2;
}

void ButtonClickEffectMenu::onUpdate(float dt) {
    if (removing()) return;
    engine::ObjectRef o = object();
    float s = o.localScale().x + dt * speed;
    o.setLocalScale({s, s, s});
    if (o.localScale().x > start_x) {
        o.setLocalScale({start_x, start_x, start_x});
        // Gone at the end of this frame whatever the action does, so a press acts once.
        removeSelf();
        if (o.tag() == "button") world().find("MainMenu").send("ButtonAction", engine::MessageArg(o));
        if (o.tag() == "button_item") o.send("ItemAction");
    }
}
