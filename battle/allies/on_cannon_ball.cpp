#include "battle/allies/on_cannon_ball.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "battle/allies/shot.h"
#include "battle/battle_tally.h"
#include "engine/physics/physics.h"
#include "engine/render/render_components.h"

ENGINE_COMPONENT(OnCannonBall)

using engine::ObjectRef;
using engine::Vec3;

namespace {
constexpr float kMaxFlight = 6.f;   // seconds before a ball that never burst is removed
constexpr float kLifetime = 15.f;   // seconds from its first activation
constexpr float kTurnRate = 993.f;  // slerp factor per second towards the flight direction
constexpr float kSelfLaunchDmg = 100.f;
constexpr float kSelfLaunchImpulse = 20.f;
}  // namespace

void OnCannonBall::onStart() {
    object().remove(kLifetime);
    if (ArrowPad) {
        engine::RigidBody& body = allies::bodyOf(object());
        body.useGravity = true;
        dmg = kSelfLaunchDmg;
        body.addImpulse(object().right() * kSelfLaunchImpulse);
    }
}

void OnCannonBall::onUpdate(float dt) {
    ObjectRef self = object();
    timer += dt;
    if (timer > kMaxFlight) self.remove();

    if (self.position().y >= 0) {
        auto* body = self.getComponent<engine::RigidBody>();
        const Vec3 dir = body ? body->velocity.normalized() : Vec3{};
        // A ball at rest keeps its heading.
        if (dir.lengthSquared() > 0) {
            const Vec3 right = self.right();
            const Vec3 to = engine::slerpDirection(right, dir, std::min(kTurnRate * dt, 1.f));
            self.setRotation((engine::Quat::fromTo(right, to) * self.rotation()).normalized());
        }
    } else if (boom == 0) {
        engine::RigidBody& body = allies::bodyOf(self);
        body.isKinematic = true;
        body.velocity = {};
        if (auto* blast = self.getComponent<engine::SphereCollider>()) blast->enabled = true;
        self.broadcast("DoBoom");
        boom = 1;
    }
}

void OnCannonBall::onTrigger(engine::Collider& other) {
    ObjectRef hit = other.object();
    const std::string& part = hit.name();
    // Faces and heads take no cannon damage; the body parts do. There is deliberately no
    // once-only guard: every contact reported before the ball is gone deals its damage, so an
    // opening blast zone can hurt several body parts or enemies at once.
    if (hit.tag() == "Enemy" && part != "face" && part != "head") {
        const bool yellow = part == "Target3";
        ObjectRef target = yellow ? hit.parent().parent().parent() : hit.parent().parent();
        const float v = std::ceil(dmg);
        tally::hitted(world(), object(), ArrowPad ? tally::Shooter::Rain : tally::Shooter::Cannon, target, v);

        ObjectRef numberTemplate = world().find("DmgText");
        ObjectRef number = world().instantiate(numberTemplate, target.position(), numberTemplate.rotation());
        auto* text = number.getComponentInChildren<engine::Text>();
        if (yellow && text) text->color = {1, 1, 0, 1};
        number.addComponent("TextDmg");
        if (text) text->text = std::to_string(static_cast<long long>(v));
    }
    if (auto* body = object().getComponent<engine::RigidBody>()) body->removeSelf();
    object().remove();
}
