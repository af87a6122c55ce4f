/*
 * Moves the child coins outwards and upwards and fades them by age, while the parent's removal is
 * scheduled at the start.
 */
#include "battle/enemies/coin_burst.h"

#include "engine/physics/physics.h"
#include "engine/render/render_components.h"

using namespace engine;

ENGINE_COMPONENT(CoinBurst)

void CoinBurst::onStart() {
    object().remove(lifetime);
}

void CoinBurst::onUpdate(float dt) {
    age_ += dt;
    const float up = rise + kGravity * age_;
    for (ObjectRef coin : object().children()) {
        Vec3 p = coin.localPosition();
        // Only the sign of x counts: coins go left or right, and one at x 0 just rises.
        Vec3 out = Vec3{p.x, 0.f, 0.f}.normalized();
        coin.setLocalPosition(p + out * (spread * dt) + Vec3{0.f, up * dt, 0.f});
        if (SpriteRenderer* r = coin.getComponent<SpriteRenderer>())
            r->color.a = lifetime > 0.f ? 1.f - age_ / lifetime : 0.f;
    }
}
