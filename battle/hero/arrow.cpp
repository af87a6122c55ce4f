#include "battle/hero/arrow.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "battle/battle_tally.h"
#include "engine/audio/audio.h"
#include "engine/physics/physics.h"
#include "engine/render/render_components.h"

using namespace engine;

ENGINE_COMPONENT(Arrow)
ENGINE_COMPONENT(TextDmg)

namespace {

constexpr float kArrowLifetime = 15.f;  // seconds after launch, stuck or not
constexpr float kFlightLimit = 6.f;     // an arrow that hits nothing goes after this
constexpr float kTurnRate = 993.f;      // slerp factor per second towards the velocity
constexpr float kStuckShrink = 0.93f;
constexpr int32_t kStuckOrder = -2;  // drawn behind what it sticks into
constexpr float kVolleyDamage = 100.f;
constexpr float kVolleyImpulse = 20.f;
constexpr float kNumberLifetime = 1.f;
constexpr float kNumberRise = 5.f;  // units per second

// A component the object must carry: its absence ends the callback like any missing object.
template <class T>
T& need(ObjectRef obj, const char* what) {
    T* c = obj.getComponent<T>();
    if (!c) throw MissingObject(std::string("'") + obj.name() + "' has no " + what);
    return *c;
}

ObjectRef need(ObjectRef obj, const char* what) {
    if (!obj) throw MissingObject(std::string("no object ") + what);
    return obj;
}

ObjectRef ancestor(ObjectRef obj, int levels) {
    for (int i = 0; i < levels; ++i) obj = need(obj, "above the hit collider").parent();
    return need(obj, "as the enemy's root");
}

}  // namespace

DamageZone damageZoneOf(const std::string& name) {
    constexpr Color kYellow{1, 1, 0, 1};
    constexpr Color kCyan{0, 1, 1, 1};
    if (name == "face" || name == "Target3") return {1.f, 3, true, kYellow};
    if (name == "head") return {0.6f, 2, true, kCyan};
    return {0.3f, 2, false, {}};
}

float zoneDamage(float damage, float factor) {
    // Kept in float on purpose: 100 x 0.6f lands a hair above 60, so a volley head shot is 61.
    const float scaled = damage * factor;
    return std::ceil(scaled) + 0.f;  // + 0 turns a -0 into 0
}

Arrow& releaseArrow(ObjectRef arrow, float damage, float impulse) {
    RigidBody& rb = need<RigidBody>(arrow, "rigid body");
    rb.useGravity = true;
    Arrow& a = arrow.addComponent<Arrow>();
    arrow.broadcast("SetDmg", MessageArg(damage));
    rb.addImpulse(arrow.right() * impulse);
    return a;
}

ObjectRef launchArrow(World& world, ObjectRef templ, Vec3 pos, Quat rot, float damage, float impulse) {
    ObjectRef copy = world.instantiate(templ, pos, rot);
    releaseArrow(copy, damage, impulse);
    return copy;
}

void Arrow::SetDmg(float d) {
    dmg = d;
}

void Arrow::onStart() {
    ObjectRef self = object();
    for (int i = 0, n = self.childCount(); i < n; ++i) arspr = self.child(i);
    self.remove(kArrowLifetime);
    if (ArrowPad) {
        tally::countShot(world(), self, tally::Shooter::Rain);
        RigidBody& rb = need<RigidBody>(self, "rigid body");
        rb.useGravity = true;
        SetDmg(kVolleyDamage);
        rb.addImpulse(self.right() * kVolleyImpulse);
    }
}

RigidBody& Arrow::body() {
    ObjectRef self = object();
    RigidBody* rb = body_.get(self);
    if (!rb) throw MissingObject(std::string("'") + self.name() + "' has no rigid body");
    return *rb;
}

namespace {
// A full turn towards the flight direction: the same figures as slerpDirection(from, to, 1),
// with from's length la measured once for this and the turn below.
Vec3 turnedFully(Vec3 from, float la, Vec3 to) {
    const float lb = to.length();
    if (la < 1e-12f) return to;
    if (lb < 1e-12f) return from * 0.f;
    const Vec3 b = to / lb;
    return b * (la + (lb - la));
}
}  // namespace

void Arrow::onUpdate(float dt) {
    ObjectRef self = object();
    const Vec3 s = self.localScale();
    if (s.x != 1.f) self.setLocalScale({1.f, s.y, s.z});

    const Vec3 v = body().velocity;
    if (v.lengthSquared() > 0.f) {
        const Quat rotation = self.rotation();
        const Vec3 from = rotation.rotate({1, 0, 0});  // the arrow's right
        const float t = std::fmin(kTurnRate * dt, 1.f);
        const Vec3 dir = v.normalized();
        const float la = from.length();
        const Vec3 to = t >= 1.f ? turnedFully(from, la, dir) : slerpDirection(from, dir, t);
        self.setRotation((Quat::fromTo(from, la, to) * rotation).normalized());
    }

    timer += dt;
    if (timer > kFlightLimit) self.remove();
}

void Arrow::onTrigger(Collider& other) {
    ObjectRef self = object();
    need<AudioSource>(need(world().find("arrow_hit"), "'arrow_hit'"), "sound source").play();

    // Contacts later in this frame still see the body and collider: their removal waits for
    // the end of the frame.
    if (RigidBody* rb = self.getComponent<RigidBody>()) {
        rb->isKinematic = true;
        world().removeComponent(*rb);
    }
    if (BoxCollider* box = self.getComponent<BoxCollider>()) world().removeComponent(*box);

    self.setLocalScale(self.localScale() * kStuckShrink);
    need<SpriteRenderer>(need(arspr, "as the arrow's sprite"), "sprite").order = kStuckOrder;

    ObjectRef touched = other.object();
    self.setParent(touched, true);

    if (touched.tag() == "Enemy" && hitted == 0) {
        hitted = 1;
        DamageZone zone = damageZoneOf(touched.name());
        float n = zoneDamage(dmg, zone.factor);
        tally::hitted(world(), self, ArrowPad ? tally::Shooter::Rain : tally::Shooter::Hero,
                      ancestor(touched, zone.levelsUp), n);

        ObjectRef templ = need(world().find("DmgText"), "'DmgText'");
        ObjectRef number = world().instantiate(templ, self.position(), templ.rotation());
        Text& text = need<Text>(number, "text");
        if (zone.recolour) text.color = zone.colour;
        number.addComponent<TextDmg>();
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.0f", double(n));
        text.text = buf;
    }

    removeSelf();
}

void TextDmg::onStart() {
    object().remove(kNumberLifetime);
}

void TextDmg::onUpdate(float dt) {
    ObjectRef self = object();
    self.setPosition(self.position() + self.up() * (kNumberRise * dt));
    Text* text = text_.get(self);
    if (!text) throw MissingObject(std::string("'") + self.name() + "' has no text");
    text->color.a -= dt;
    text->outline.a = std::max(0.f, text->outline.a - dt);  // the outline fades with the number
}
