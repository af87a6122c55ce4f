/*
 * Slides the banner across the camera's view: SetText fills the texts, onStart places it at the
 * left end, and onUpdate moves it on until it reaches b.
 */
#include "battle/enemies/text_newlevel.h"

#include "engine/render/render_components.h"
#include "scene/signals.h"

ENGINE_COMPONENT(text_newlevel)

void text_newlevel::onCreate() {
    for (engine::ObjectRef c : object().children())
        if (c.name() == "bg_text_level") textBack = c;
}

void text_newlevel::SetText(const std::string& text) {
    if (auto* own = object().getComponent<engine::Text>()) own->text = text;
    if (auto* back = textBack.getComponent<engine::Text>()) back->text = text;
}

void text_newlevel::onStart() {
    object().setParent(world().mainCamera(), false);
    object().setLocalPosition({0, 1.5f, 6.f});
    a = kStartX;
    b = kStopX;
    signals::setLocalX(object(), kStartX);
}

void text_newlevel::onUpdate(float dt) {
    if (object().localPosition().x >= b) return;
    Move(dt);
}

void text_newlevel::Refresh() {
    signals::setLocalX(object(), a);
    // With trig left at 1 the banner would slide through the middle without pausing.
    trig = 0;
    paus = 0;
}

void text_newlevel::Move(float dt) {
    paus -= dt;
    const float x = object().localPosition().x;
    // Creeping for 2 seconds at 0.5 covers about 1 unit, from x -1 to about 0, before the slide
    // speed returns.
    const float step = paus > 0 ? kCreepSpeed * dt : speed * dt;
    signals::setLocalX(object(), x + step);
    // A step that jumps past the middle is put back exactly there before the pause starts.
    if (x + step > kPauseX && trig == 0) {
        trig = 1;
        signals::setLocalX(object(), kPauseX);
        paus = kPauseTime;
    }
}
