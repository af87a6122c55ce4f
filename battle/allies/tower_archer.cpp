/*
 * Fires a lobbed projectile each time a timer passes AtkSpeed. Every frame step reads the
 * front-most enemy from the battle hub; shoot then draws the lob, creates the copy, makes it an
 * arrow or a cannonball, hands it its damage and pushes it. The hub lookup is also offered as a
 * free function.
 */
#include "battle/allies/tower_archer.h"

#include <cmath>

#include "battle/allies/on_cannon_ball.h"
#include "battle/allies/shot.h"
#include "battle/allies/system_game.h"
#include "battle/battle_tally.h"
#include "scene/signals.h"

ENGINE_COMPONENT(TowerArcher)

using engine::ObjectRef;
using engine::Vec3;

namespace allies {

// A hub object without SystemGame throws, but a hub that keeps no enemy returns an empty
// reference, which the caller must test before use.
ObjectRef frontMostEnemy(ObjectRef systemgame, FirstComponent<SystemGame>& hub) {
    auto* game = hub.get(systemgame);
    if (!game) throw engine::MissingObject("'" + systemgame.name() + "' has no SystemGame");
    return game->FirstGo;
}

ObjectRef frontMostEnemy(ObjectRef systemgame) {
    FirstComponent<SystemGame> hub;
    return frontMostEnemy(systemgame, hub);
}

}  // namespace allies

void TowerArcher::onCreate() {
    systemgame = world().find("_GameSystem");
}

void TowerArcher::onUpdate(float dt) {
    enemy = allies::frontMostEnemy(systemgame, hub_);
    // Unlike the hunter, the tower does not look at the name: a "dead" target is fired at.
    const float ex = enemy ? enemy.position().x : allies::kNoTargetX;
    timerAtk += dt;
    if (timerAtk > AtkSpeed) shoot(ex);
}

void TowerArcher::shoot(float ex) {
    engine::Random& rnd = world().random();
    ObjectRef self = object();
    signals::setLocalScaleX(self, -1.f);
    const Vec3 pos = self.position();
    const allies::Lob lob = allies::drawLob(rnd, pos.x, ex, allies::kTowerAim);
    const float r = lob.strength;
    ObjectRef shot = allies::makeShot(world(), w_arrow, pos + Vec3{0, 1.2f, 0}, lob.angle, 8.f);
    engine::RigidBody& body = allies::bodyOf(shot);
    body.useGravity = true;
    float damage;
    if (cannon) {
        // A cannonball always carries the full damage; only its launch speed varies.
        shot.addComponent<OnCannonBall>();
        damage = dmg;
    } else {
        shot.addComponent("Arrow");
        // The two 21s cancel out: dmg 50 at strength 0.8 gives 40.
        damage = std::fabs(21.f * r * (dmg / 21.f));
    }
    // Must come after the component is added, or nothing on the shot would take the damage.
    shot.broadcast("SetDmg", damage);
    tally::countShot(world(), shot, cannon ? tally::Shooter::Cannon : tally::Shooter::Guard);
    allies::playSound(world(), "cannon_shot");
    // An impulse of 12.6 to 21 along the shot's own right axis, which makeShot has turned to the
    // lob angle.
    body.addImpulse(shot.right() * (21.f * r));
    // A start between -0.1 and 0.1 varies the rhythm: with AtkSpeed 2 the next shot comes after
    // roughly 1.9 to 2.1 seconds.
    timerAtk = rnd.range(-0.1f, 0.1f);
}
