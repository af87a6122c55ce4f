// An enemy's behaviour: walking at the hero, reporting itself, taking hits, dying.
#pragma once

#include <cstdint>

#include "engine/core/world.h"

class Enemy : public engine::Component {
public:
    float hp = 0.f;                   // dies in the first frame step with hp at 0 or less
    float speed = 0.f;                // scene units per second along its own +x
    float timer = 0.f;                // seconds since the last front-most report
    int32_t gold = 0;                 // paid at death to the stored and the battle gold
    engine::ObjectRef gold_particle;  // effect copied where it dies
    bool lord = false;                // a lord dies without animation parameters
    bool stopMove = false;

    void onCreate() override;
    void onStart() override;
    void onUpdate(float dt) override;
    void Hitted(float d);

    engine::ObjectRef characterObject() const { return character; }
    float stunLeft() const { return stanned; }

    static void describe(engine::Describe<Enemy>& d) {
        d.field("hp", &Enemy::hp)
            .field("speed", &Enemy::speed)
            .field("timer", &Enemy::timer)
            .field("gold", &Enemy::gold)
            .field("gold_particle", &Enemy::gold_particle)
            .field("lord", &Enemy::lord)
            .field("stopMove", &Enemy::stopMove)
            .message("Hitted", &Enemy::Hitted);
    }

private:
    void die();

    engine::ObjectRef character;   // direct child "Character" with the animation controller
    engine::ObjectRef systemgame;  // "_GameSystem"
    float stanned = 0.f;           // stun left in seconds; walks only below 0
};
