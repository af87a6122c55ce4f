/*
 * Drives a hired hunter that strolls at random, jumps now and then and lobs arrows at the front
 * enemy. The stroll is drawn first and the distance rule comes later in the same update, so
 * keeping between kMinDistance and kMaxDistance overrides it; movement, facing and the Run
 * animation then follow from the final Move. Shooting waits on its own timer and a living target,
 * not on walking or jumping.
 */
#include "battle/allies/bot_friend.h"

#include <cmath>

#include "battle/allies/shot.h"
#include "battle/allies/tower_archer.h"
#include "battle/battle_tally.h"
#include "engine/anim/animator.h"
#include "engine/physics/physics.h"
#include "scene/signals.h"

ENGINE_COMPONENT(BotFriend)

using engine::ObjectRef;
using engine::Vec3;

void BotFriend::onCreate() {
    systemgame = world().find("_GameSystem");
}

void BotFriend::onStart() {
    // The label keeps its place on screen but no longer inherits the hunter's flips.
    HeroName.setParent({}, true);
    timerJump = float(world().random().range(0, 24 + 1));
}

void BotFriend::onUpdate(float dt) {
    engine::Random& rnd = world().random();
    ObjectRef self = object();

    HeroName.setPosition(self.position() + Vec3{0, 5, 0});

    enemy = allies::frontMostEnemy(systemgame, hub_);
    // A target named "dead" still gives its position for keeping the distance.
    const float ex = enemy ? enemy.position().x : allies::kNoTargetX;

    timerMove -= dt;
    timerMoveDist -= dt;
    if (timerMove < 0) {
        // The hunter walks for timerMoveDist, then stands until timerMove runs out; a new draw may
        // cut the walk short.
        timerMove = rnd.range(0.f, 4.5f);
        Move = rnd.range(-1, 1 + 1);
        timerMoveDist = rnd.range(0.05f, 2.f);
    }
    if (timerMoveDist < 0) Move = 0;

    engine::RigidBody* found = body_.get(self);
    engine::RigidBody& body = found ? *found : allies::bodyOf(self);
    timerJump -= dt;
    if (timerJump < 0) {
        // A jump that falls due in the air is skipped; the timer is redrawn either way.
        if (!jumped) {
            signals::setWorldY(self, 0.1f);
            // Leftover speed is cleared so that it does not add to the jump.
            body.velocity = {};
            body.useGravity = true;
            body.addImpulse(self.up() * 12.f);
            jumped = true;
        }
        timerJump = float(rnd.range(0, 29 + 1));
    }
    // Landing needs a height below zero, so a hunter standing at exactly 0 is left alone.
    if (self.position().y < 0) {
        jumped = false;
        signals::setWorldY(self, 0.f);
        body.useGravity = false;
        body.velocity = {};
    }

    timerAtk += dt;
    // AtkSpeed is a wait in seconds, so a smaller value shoots faster.
    if (timerAtk > AtkSpeed && enemy && enemy.name() != "dead") shoot(ex);

    // Positive when the enemy is at a smaller x: too small a gap sends the hunter towards +x, too
    // large a one towards -x.
    const float d = self.position().x - ex;
    if (d < kMinDistance) {
        Move = 1;
        timerMoveDist = rnd.range(0.5f, 2.f);
    }
    if (d > kMaxDistance) {
        Move = -1;
        timerMoveDist = rnd.range(0.5f, 2.f);
    }

    if (Move != 0) self.translateSelf({float(Move) * Speed * dt, 0, 0});
    signals::setLocalScaleX(self, Move == 1 ? 1.f : -1.f);

    if (character) {
        // The figure carries its animator itself; one found further down is looked up each time.
        engine::Animator* anim = anim_.get(character);
        if (!anim) anim = character.getComponentInChildren<engine::Animator>();
        if (anim) anim->setBool("Run", Move != 0);
    }
}

void BotFriend::shoot(float ex) {
    engine::Random& rnd = world().random();
    ObjectRef self = object();
    const Vec3 pos = self.position();
    const allies::Lob lob = allies::drawLob(rnd, pos.x, ex, allies::kHunterAim);
    const float r = lob.strength;
    ObjectRef shot = allies::makeShot(world(), w_arrow, pos + Vec3{0, 1.2f, 0}, lob.angle, 8.f);
    engine::RigidBody& body = allies::bodyOf(shot);
    body.useGravity = true;
    shot.addComponent("Arrow");
    // The 21s cancel, so damage is strength times dmg: 0.8 and 10 give 8, while the impulse below
    // is 21 * 0.8 = 16.8.
    shot.broadcast("SetDmg", std::fabs(21.f * r * (dmg / 21.f)));
    tally::countShot(world(), shot, tally::Shooter::Hunter);
    allies::playSound(world(), "arrow_fly");
    body.addImpulse(shot.right() * (21.f * r));
    // Restarting off zero makes the next shot due after AtkSpeed give or take half a second.
    timerAtk = rnd.range(-0.5f, 0.5f);
}
