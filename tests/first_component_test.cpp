// A component kept between frames answers as a fresh lookup would.
#include "battle/first_component.h"

#include <gtest/gtest.h>

#include "engine/physics/physics.h"

using namespace engine;

TEST(FirstComponent, AnswersAsAFreshLookupWould) {
    World w;
    ObjectRef a = w.create("a"), b = w.create("b"), bare = w.create("bare");
    RigidBody& bodyA = w.addComponent<RigidBody>(a);
    RigidBody& bodyB = w.addComponent<RigidBody>(b);
    FirstComponent<RigidBody> cache;

    EXPECT_EQ(cache.get(a), &bodyA);
    EXPECT_EQ(cache.get(a), &bodyA) << "kept";
    EXPECT_EQ(cache.get(b), &bodyB) << "another object is looked up again";
    EXPECT_EQ(cache.get(bare), nullptr);
    RigidBody& late = w.addComponent<RigidBody>(bare);
    EXPECT_EQ(cache.get(bare), &late) << "none found is not kept";

    // The first body goes: the object's next one answers.
    RigidBody& second = w.addComponent<RigidBody>(a);
    EXPECT_EQ(cache.get(a), &bodyA);
    w.removeComponent(bodyA);
    w.frame(0.01f);
    EXPECT_EQ(cache.get(a), &second);

    // A copy of the object has its own body.
    ObjectRef copy = w.instantiate(a);
    RigidBody* own = copy.getComponent<RigidBody>();
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(cache.get(copy), own);

    // A removed object throws as the lookup does.
    EXPECT_EQ(cache.get(a), &second);
    a.remove();
    w.frame(0.01f);
    EXPECT_THROW(cache.get(a), MissingObject);
}
