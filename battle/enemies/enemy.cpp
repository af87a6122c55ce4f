/*
 * Walks an enemy, reports it to the battle hub as a candidate for front-most and runs its death.
 * Damage arrives through Hitted, which only lowers hp and starts the stun; the next onUpdate finds
 * hp at 0 or below and calls die. Death pays the same gold twice, into the store and into the
 * battle balance.
 */
#include "battle/enemies/enemy.h"

#include "battle/enemies/scale_down.h"
#include "engine/anim/animator.h"
#include "engine/audio/audio.h"
#include "engine/store/store.h"
#include "scene/gold.h"

using namespace engine;

ENGINE_COMPONENT(Enemy)

namespace {

constexpr float kReportInterval = 0.5f;  // seconds between front-most reports
constexpr float kStun = 0.3f;            // seconds a hit stops the enemy
constexpr int kDyingLayer = 9;
constexpr float kCorpseLifetime = 3.f;
constexpr float kDeathPitchLow = 0.921f;
constexpr float kDeathPitchHigh = 1.081f;

// Turns missing scene data into an exception that names what is missing, instead of letting an
// empty reference travel on.
ObjectRef need(ObjectRef obj, const char* what) {
    if (!obj) throw MissingObject(std::string("no object ") + what);
    return obj;
}

template <class T>
T& need(ObjectRef obj, const char* what) {
    T* c = need(obj, what).getComponent<T>();
    if (!c) throw MissingObject(std::string("'") + obj.name() + "' has no " + what);
    return *c;
}

}  // namespace

void Enemy::onCreate() {
    systemgame = world().find("_GameSystem");
}

void Enemy::onStart() {
    for (ObjectRef child : object().children())
        if (child.name() == "Character") character = child;
}

void Enemy::onUpdate(float dt) {
    ObjectRef self = object();
    // Runs on below zero without a floor; a negative value means the enemy is free to walk.
    stanned -= dt;
    timer += dt;
    if (timer > kReportInterval) {
        timer = 0.f;
        // The report repeats because positions change and the hub compares them only when someone
        // reports.
        need(systemgame, "'_GameSystem'").broadcast("CheckFirst", MessageArg(self));
    }
    if (stanned < 0.f && !stopMove) self.translateSelf({speed * dt, 0.f, 0.f});
    if (hp > 0.f) return;
    die();
}

void Enemy::die() {
    // Leave first: should a step below fail on missing scene data, the enemy still dies only
    // once instead of paying again in every later frame step.
    removeSelf();

    ObjectRef self = object();
    if (!lord) {
        Animator& anim = need<Animator>(character, "animation controller on 'Character'");
        anim.setBool("Death", true);
        anim.setTrigger("DeathTr");
    }
    self.addComponent<ScaleDown>();
    self.setLayer(kDyingLayer);
    // removeSelf took off only this component; the object stays as a corpse for 3 seconds while it
    // shrinks.
    self.remove(kCorpseLifetime);

    Store& store = world().store();
    // The stored gold and the hub's battle gold are separate balances, so each is credited on its
    // own.
    store.set("gold", addGoldSaturated(store.get("gold"), gold));
    need(world().find("_GameSystem"), "'_GameSystem'").broadcast("ReceiveGold", MessageArg(gold));

    ObjectRef effect = need(gold_particle, "as the gold effect");
    world().instantiate(effect, self.position(), effect.rotation());

    need(systemgame, "'_GameSystem'").broadcast("CheckFirst", MessageArg(ObjectRef()));
    // CheckFirst lets a holder of this name be replaced whatever its x, so a corpse far ahead does
    // not keep the front-most place.
    self.setName("dead");

    AudioSource& sound = need<AudioSource>(world().find("enemy_death"), "sound source on 'enemy_death'");
    sound.setPitch(world().random().range(kDeathPitchLow, kDeathPitchHigh));
    sound.play();
}

// Death is left to onUpdate, so hp may fall below 0 here. A new hit restarts the stun rather than
// adding to it: two hits 0.1 seconds apart stop the enemy for about 0.4 seconds, not 0.6.
void Enemy::Hitted(float d) {
    hp -= d;
    need<Animator>(character, "animation controller on 'Character'").setTrigger("GetHit1");
    stanned = kStun;
}
