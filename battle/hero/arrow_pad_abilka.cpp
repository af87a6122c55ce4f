/*
 * Sets the removal going once at the start, then lifts and fades the object a little each frame.
 */
#include "battle/hero/arrow_pad_abilka.h"

#include <algorithm>

#include "engine/render/render_components.h"

ENGINE_COMPONENT(ArrowPadAbilka)

void ArrowPadAbilka::onStart() {
    object().remove(1.f);
}

void ArrowPadAbilka::onUpdate(float dt) {
    object().translateSelf({0, 5.f * dt, 0});
    if (auto* text = object().getComponent<engine::Text>()) {
        // At one unit per second, alpha 1 reaches 0 as the removal falls due.
        text->color.a -= dt;
        text->outline.a = std::max(0.f, text->outline.a - dt);  // the outline fades with the caption
    }
}
