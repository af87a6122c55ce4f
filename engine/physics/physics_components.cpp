/*
 * Passes the rigid body and the four collider types through ENGINE_COMPONENT.
 */
#include "engine/physics/physics.h"

namespace engine {

ENGINE_COMPONENT(RigidBody)
ENGINE_COMPONENT(BoxCollider)
ENGINE_COMPONENT(SphereCollider)
ENGINE_COMPONENT(BoxCollider2D)
ENGINE_COMPONENT(CircleCollider2D)

}  // namespace engine
