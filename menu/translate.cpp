/*
 * Picks the text once, at start; a later change of language leaves it as it is.
 */
#include "menu/translate.h"

#include "engine/core/world.h"
#include "engine/render/render_components.h"

ENGINE_COMPONENT(Translate)

void Translate::onStart() {
    if (auto* text = object().getComponent<engine::Text>())
        text->text = world().systemLanguage() == "Russian" ? Rus : Eng;
}
