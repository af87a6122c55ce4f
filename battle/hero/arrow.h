// Arrows in flight and the floating damage numbers they leave on a hit.
#pragma once

#include <cstdint>

#include "battle/first_component.h"
#include "engine/core/world.h"

namespace engine {
class RigidBody;
class Text;
}  // namespace engine

// A flying arrow: keeps its point along its path, sticks into the first thing it touches and,
// when that is an enemy's hit collider, deals its damage once, scaled by the zone.
class Arrow : public engine::Component {
public:
    engine::ObjectRef arspr;  // the sprite child (the last direct child of the arrow)
    int32_t hitted = 0;       // 1 once the damage has been dealt
    bool ArrowPad = false;    // a volley arrow: launches itself with damage 100

    void onStart() override;
    void onUpdate(float dt) override;
    void onTrigger(engine::Collider& other) override;
    void SetDmg(float d);

    float damage() const { return dmg; }

    static void describe(engine::Describe<Arrow>& d) {
        d.field("arspr", &Arrow::arspr)
            .field("hitted", &Arrow::hitted)
            .field("ArrowPad", &Arrow::ArrowPad)
            .message("SetDmg", &Arrow::SetDmg);
    }

private:
    float timer = 0.f;  // seconds of flight
    float dmg = 0.f;    // damage before the zone factor
    // The arrow's own rigid body, found once and checked on every use (a copy of the arrow
    // finds its own).
    engine::RigidBody& body();
    FirstComponent<engine::RigidBody> body_;
};

// The floating damage number: rises and fades, gone after a second.
class TextDmg : public engine::Component {
public:
    void onStart() override;
    void onUpdate(float dt) override;

private:
    FirstComponent<engine::Text> text_;
};

// The damage zone of a hit collider, chosen by the collider object's name.
struct DamageZone {
    float factor;   // multiplies the arrow's damage
    int levelsUp;   // how far up the parent chain the enemy's root is
    bool recolour;  // whether the number takes `colour` instead of the template's
    engine::Color colour;
};
DamageZone damageZoneOf(const std::string& colliderName);
// The whole damage that reaches the enemy: the ceiling of damage x factor in 32-bit float.
float zoneDamage(float damage, float factor);

// The steps every shooter takes with a fresh copy of an arrow (or cannonball) template: gravity
// on, an Arrow component, "SetDmg" with the damage, then an impulse along the copy's own right
// direction. Returns the added Arrow.
Arrow& releaseArrow(engine::ObjectRef arrow, float damage, float impulse);
// Copies the template at the pose, then releases the copy as above.
engine::ObjectRef launchArrow(engine::World& world, engine::ObjectRef templ, engine::Vec3 pos, engine::Quat rot,
                              float damage, float impulse);
