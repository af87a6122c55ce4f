/*
 * Helpers that turn a projectile template into a shot: drawLob picks strength and angle, makeShot
 * creates the turned copy, and bodyOf finds the body that the caller then pushes.
 */
#include "battle/allies/shot.h"

#include <string>

#include "engine/audio/audio.h"

using engine::ObjectRef;
using engine::Vec3;

namespace allies {

float lobAngle(float x, float ex, float aim, float strength, float jitter) {
    return (x - ex) * -0.27f + aim - (50.f - 50.f * strength) + jitter;
}

Lob drawLob(engine::Random& random, float x, float ex, float aim) {
    const float strength = random.range(0.6f, 1.f);
    // The whole-number range leaves out its upper bound, so 14 + 1 lets 14 be drawn.
    const float jitter = float(random.range(-5, 14 + 1));
    return {strength, lobAngle(x, ex, aim, strength, jitter)};
}

engine::RigidBody& bodyOf(ObjectRef obj) {
    auto* body = obj.getComponent<engine::RigidBody>();
    if (!body) throw engine::MissingObject("'" + obj.name() + "' has no rigid body");
    return *body;
}

void playSound(engine::World& world, const char* objectName) {
    ObjectRef holder = world.find(objectName);
    auto* source = holder.getComponent<engine::AudioSource>();
    if (!source) throw engine::MissingObject(std::string("'") + objectName + "' has no sound source");
    source->play();
}

ObjectRef makeShot(engine::World& world, ObjectRef templ, Vec3 pos, float angle, float lifetime) {
    ObjectRef shot = world.instantiate(templ, pos, templ.rotation());
    // Set at creation, so a shot that touches nothing still goes away.
    shot.remove(lifetime);
    shot.setLocalScale({1, 1, 1});
    const Vec3 e = shot.eulerAngles();
    shot.setEulerAngles({e.x, e.y, angle});
    return shot;
}

}  // namespace allies
