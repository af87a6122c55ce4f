#include "battle/enemies/enemy_sprite.h"

#include <initializer_list>

#include "engine/render/render_components.h"

using namespace engine;

ENGINE_COMPONENT(EnemySprite)

namespace {

void setSprite(ObjectRef part, Sprite sprite) {
    if (!part) throw MissingObject("an outfit part is missing");
    SpriteRenderer* r = part.getComponent<SpriteRenderer>();
    if (!r) throw MissingObject("outfit part '" + part.name() + "' has no sprite");
    r->sprite = sprite;
}

// One draw from the list dresses every part given; an empty list leaves them as they are.
void dress(Random& rnd, const std::vector<Sprite>& choices, std::initializer_list<ObjectRef> parts) {
    if (choices.empty()) return;
    Sprite s = choices[size_t(rnd.range(0, int32_t(choices.size())))];
    for (ObjectRef p : parts) setSprite(p, s);
}

}  // namespace

void EnemySprite::onStart() {
    Random& rnd = world().random();
    // The shield is decided before any sprite is drawn.
    shield_yes = rnd.range(0, 2);
    dress(rnd, HatSprite, {hat});
    dress(rnd, HeadSprite, {head});
    dress(rnd, BodySprite, {body});
    dress(rnd, WeaponSprite, {weapon});
    dress(rnd, HandSprite, {hand1, hand2});
    dress(rnd, FootSprite, {foot1, foot2});

    // Without shield templates there is nothing to swap in; the enemy keeps its weapon.
    if (shield_yes != 1 || Shields.empty()) return;
    ObjectRef shield = Shields[size_t(rnd.range(0, int32_t(Shields.size())))];
    if (!shield) throw MissingObject("a shield template is missing");
    if (!weapon) throw MissingObject("the weapon part is missing");
    ObjectRef copy = world().instantiate(shield, weapon.position(), weapon.rotation());
    copy.setParent(weapon.parent(), true);
    weapon.remove();
}
