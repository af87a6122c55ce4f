// Physics components and queries. The game needs no collision response: every contact it
// uses is a trigger. Bodies fly ballistically; colliders report begin-overlap once per pair.
#pragma once

#include <optional>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

class World;

// Gravity in scene units per second squared (the battle's y is up).
inline constexpr float kGravity = -9.81f;

class RigidBody : public Component {
public:
    float mass = 1.f;
    float drag = 0.f;  // linear damping per second
    bool useGravity = true;
    bool isKinematic = false;
    Vec3 velocity;

    // Changes the velocity at once by impulse / mass (scene units, mass units).
    void addImpulse(Vec3 impulse) {
        if (!isKinematic) velocity += impulse * (1.f / (mass > 0 ? mass : 1.f));
    }
    static void describe(Describe<RigidBody>& d) {
        d.field("mass", &RigidBody::mass)
            .field("drag", &RigidBody::drag)
            .field("useGravity", &RigidBody::useGravity)
            .field("isKinematic", &RigidBody::isKinematic)
            .field("velocity", &RigidBody::velocity);
    }
};

// Base of every collider. Colliders follow their object; a collider on a child of an object
// with a rigid body moves with that body, and its contacts reach both objects' components.
class Collider : public Component {
public:
    bool enabled = true;
    bool isTrigger = true;
    Vec3 center;  // offset in the object's local space
};

class BoxCollider : public Collider {
public:
    Vec3 size{1, 1, 1};  // full extents in local space, scaled by the object's scale
    static void describe(Describe<BoxCollider>& d) {
        d.field("enabled", &BoxCollider::enabled)
            .field("isTrigger", &BoxCollider::isTrigger)
            .field("center", &BoxCollider::center)
            .field("size", &BoxCollider::size);
    }
};

class SphereCollider : public Collider {
public:
    float radius = 0.5f;
    static void describe(Describe<SphereCollider>& d) {
        d.field("enabled", &SphereCollider::enabled)
            .field("isTrigger", &SphereCollider::isTrigger)
            .field("center", &SphereCollider::center)
            .field("radius", &SphereCollider::radius);
    }
};

// 2D shapes, used only by point queries (the menu's buttons).
class BoxCollider2D : public Collider {
public:
    Vec2 size{1, 1};
    Vec2 offset;
    static void describe(Describe<BoxCollider2D>& d) {
        d.field("enabled", &BoxCollider2D::enabled)
            .field("size", &BoxCollider2D::size)
            .field("offset", &BoxCollider2D::offset);
    }
};

class CircleCollider2D : public Collider {
public:
    float radius = 0.5f;
    Vec2 offset;
    static void describe(Describe<CircleCollider2D>& d) {
        d.field("enabled", &CircleCollider2D::enabled)
            .field("radius", &CircleCollider2D::radius)
            .field("offset", &CircleCollider2D::offset);
    }
};

struct RayHit {
    Collider* collider = nullptr;
    Vec3 point;
    float distance = 0.f;
};

// The layer that ray casts and point queries ignore.
inline constexpr int kIgnoreRaycastLayer = 2;
inline constexpr int kLayerCount = 32;

namespace physics {
// The nearest enabled collider hit by the ray within maxDistance (3D colliders only).
std::optional<RayHit> raycast(World& world, Vec3 origin, Vec3 direction, float maxDistance);
// The first enabled 2D collider containing the point (x, y), on every layer but the ignored one.
Collider* overlapPoint2D(World& world, Vec2 point);
// Which layers touch: the project's layer matrix (symmetric). All pairs touch by default.
// Layers outside 0..31 touch nothing. The matrix is the calling thread's own (each thread that
// sets up and steps a world has one).
void setLayersCollide(int a, int b, bool collide);
bool layersCollide(int a, int b);
// Every pair of layers touches again.
void resetLayerMatrix();
}  // namespace physics

}  // namespace engine
