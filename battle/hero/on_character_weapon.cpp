/*
 * Runs once at start: a stored level from 1 to bows.size() shows bows[level - 1]; any other leaves
 * the sprite unchanged.
 */
#include "battle/hero/on_character_weapon.h"

#include "engine/core/world.h"
#include "engine/render/render_components.h"
#include "engine/store/store.h"

ENGINE_COMPONENT(OnCharacterWeapon)

void OnCharacterWeapon::onStart() {
    int32_t level = world().store().get("bow");
    if (level < 1 || level > int32_t(bows.size())) return;
    if (auto* sr = object().getComponent<engine::SpriteRenderer>()) sr->sprite = bows[size_t(level - 1)];
}
