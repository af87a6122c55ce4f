/*
 * At start copies SortingOrder to the object's Text, or to its SpriteRenderer only when it has no
 * Text.
 */
#include "menu/on_text_layer.h"

#include "engine/core/world.h"
#include "engine/render/render_components.h"

ENGINE_COMPONENT(OnTextLayer)

void OnTextLayer::onStart() {
    if (SortingOrder == 0) SortingOrder = 10;
    engine::ObjectRef o = object();
    if (auto* text = o.getComponent<engine::Text>())
        text->order = SortingOrder;
    else if (auto* sprite = o.getComponent<engine::SpriteRenderer>())
        sprite->order = SortingOrder;
}
