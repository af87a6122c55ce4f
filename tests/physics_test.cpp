// The physics world: bodies, trigger contacts, the layer matrix and the queries.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/physics/physics_world.h"
#include "engine/platform/headless/headless_app.h"

using namespace engine;

namespace {

// Every contact heard, as "receiver<-other collider's object".
std::vector<std::string> gHeard;

class TriggerLog : public Component {
public:
    void onTrigger(Collider& other) override { gHeard.push_back(object().name() + "<-" + other.object().name()); }
};

// Behaves like a sticking arrow: on its first contact it removes its body and collider.
class StickOnTouch : public Component {
public:
    int contacts = 0;
    void onTrigger(Collider& other) override {
        ++contacts;
        gHeard.push_back(object().name() + "<-" + other.object().name());
        if (auto* rb = object().getComponent<RigidBody>()) {
            rb->isKinematic = true;
            rb->removeSelf();
        }
        if (auto* c = object().getComponent<BoxCollider>()) c->removeSelf();
    }
};

// Removes the collider it touched (the other side has not heard of the contact yet).
class RemoveOther : public Component {
public:
    void onTrigger(Collider& other) override {
        gHeard.push_back(object().name() + "<-" + other.object().name());
        other.removeSelf();
    }
};

// On its first contact replaces the scene at once and builds two touching listeners (the
// first objects made after the removal take the freed slots).
class ReplaceSceneOnTouch : public Component {
public:
    void onTrigger(Collider& other) override {
        gHeard.push_back(object().name() + "<-" + other.object().name());
        World& w = world();
        w.replaceScene("next");
        for (int i = 0; i < 4; ++i) {
            ObjectRef o = w.create("new" + std::to_string(i));
            if (i >= 2) continue;  // two more, so that the old slots are all taken
            o.setPosition({100 + 0.1f * float(i), 0, 0});
            o.addComponent<BoxCollider>();
            o.addComponent<TriggerLog>();
        }
    }
};

// On its first contact adds another listener to its object and deactivates the object.
class GrowOnTouch : public Component {
public:
    bool grown = false;
    void onTrigger(Collider& other) override {
        gHeard.push_back("grow:" + object().name() + "<-" + other.object().name());
        if (grown) return;
        grown = true;
        object().addComponent<TriggerLog>();
        object().setActive(false);
    }
};
}  // namespace

ENGINE_COMPONENT(GrowOnTouch)
ENGINE_COMPONENT(ReplaceSceneOnTouch)
ENGINE_COMPONENT(TriggerLog)
ENGINE_COMPONENT(StickOnTouch)
ENGINE_COMPONENT(RemoveOther)

namespace {

constexpr float kDt = 1.f / 60;

class Physics : public ::testing::Test {
protected:
    Physics() {
        physics::resetLayerMatrix();
        world.setPhysics(&stepper);
        gHeard.clear();
    }
    ~Physics() override { physics::resetLayerMatrix(); }

    ObjectRef object(const std::string& name, Vec3 pos, int layer = 0, ObjectRef parent = {}) {
        ObjectRef o = world.create(name, parent);
        if (parent)
            o.setLocalPosition(pos);
        else
            o.setPosition(pos);
        o.setLayer(layer);
        return o;
    }
    BoxCollider& box(ObjectRef o, Vec3 size = {1, 1, 1}, bool trigger = true) {
        auto& c = o.addComponent<BoxCollider>();
        c.size = size;
        c.isTrigger = trigger;
        return c;
    }
    SphereCollider& sphere(ObjectRef o, float r) {
        auto& c = o.addComponent<SphereCollider>();
        c.radius = r;
        return c;
    }
    RigidBody& body(ObjectRef o, Vec3 v = {}, bool gravity = false) {
        auto& rb = o.addComponent<RigidBody>();
        rb.velocity = v;
        rb.useGravity = gravity;
        return rb;
    }
    void frames(int n = 1) {
        for (int i = 0; i < n; ++i) world.frame(kDt);
    }
    std::vector<std::string> heard() {
        auto h = gHeard;
        std::sort(h.begin(), h.end());
        return h;
    }

    World world;
    PhysicsWorld stepper;
};

// ------------------------------------------------------------------ bodies

TEST_F(Physics, BodiesIntegrateGravityDragImpulseAndKinematic) {
    ObjectRef falling = object("falling", {0, 10, 0});
    body(falling, {}, true);
    ObjectRef floating = object("floating", {0, 10, 0});
    body(floating, {1, 0, 0}, false);
    ObjectRef dragged = object("dragged", {});
    body(dragged, {10, 0, 0}, false).drag = 2;
    ObjectRef pushed = object("pushed", {});
    auto& p = body(pushed, {}, false);
    p.mass = 4;
    p.addImpulse({2, 0, 0});
    EXPECT_FLOAT_EQ(p.velocity.x, 0.5f);
    ObjectRef still = object("kinematic", {0, 5, 0});
    auto& k = body(still, {3, 0, 0}, true);
    k.isKinematic = true;
    k.addImpulse({100, 0, 0});

    frames(60);  // one second

    auto& f = *falling.getComponent<RigidBody>();
    EXPECT_NEAR(f.velocity.y, kGravity, 1e-3);
    EXPECT_NEAR(falling.position().y, 10 + 0.5f * kGravity, 0.1f);  // y = y0 + g t^2 / 2
    EXPECT_NEAR(floating.position().x, 1.f, 1e-4);
    EXPECT_FLOAT_EQ(floating.position().y, 10.f);
    // v = 10 / (1 + 2 dt)^60, close to 10 e^-2
    EXPECT_NEAR(dragged.getComponent<RigidBody>()->velocity.x, 10 * std::exp(-2.f), 0.1f);
    EXPECT_NEAR(dragged.position().x, 10 * (1 - std::exp(-2.f)) / 2, 0.1f);
    EXPECT_NEAR(pushed.position().x, 0.5f, 1e-4);
    EXPECT_EQ(still.position(), (Vec3{0, 5, 0}));
    EXPECT_EQ(k.velocity, (Vec3{3, 0, 0}));
}

TEST_F(Physics, ChildrenAndTheirCollidersFollowTheirBody) {
    ObjectRef root = object("root", {0, 0, 0});
    body(root, {6, 0, 0});
    ObjectRef child = object("child", {0, 2, 0}, 0, root);
    box(child, {0.2f, 0.2f, 0.2f});
    child.addComponent<TriggerLog>();
    ObjectRef post = object("post", {3.5f, 2, 0});
    box(post, {0.2f, 0.2f, 0.2f});

    frames(29);  // x = 2.9: not there yet
    EXPECT_NEAR(child.position().x, 2.9f, 1e-3);
    EXPECT_TRUE(gHeard.empty());
    frames(6);
    EXPECT_EQ(heard(), (std::vector<std::string>{"child<-post"}));
}

TEST_F(Physics, NothingMovesOrTouchesAtTimeScaleZero) {
    ObjectRef a = object("a", {0, 0, 0});
    body(a, {60, 0, 0}, true);
    box(a).isTrigger = true;
    a.addComponent<TriggerLog>();
    ObjectRef b = object("b", {5, 0, 0});
    box(b);
    frames();
    world.setTimeScale(0);
    a.setPosition({5, 0, 0});  // overlap made while frozen
    frames(10);
    EXPECT_EQ(a.position(), (Vec3{5, 0, 0}));
    EXPECT_EQ(a.getComponent<RigidBody>()->velocity.y, kGravity * kDt);
    EXPECT_TRUE(gHeard.empty());
    world.setTimeScale(1);
    a.getComponent<RigidBody>()->isKinematic = true;
    frames();
    EXPECT_EQ(heard(), (std::vector<std::string>{"a<-b"}));
}

// ------------------------------------------------------------------ contacts

TEST_F(Physics, ContactBeginsOncePerPairUntilItSeparates) {
    ObjectRef mover = object("mover", {0, 0, 0});
    box(mover);
    mover.addComponent<TriggerLog>();
    ObjectRef wall = object("wall", {0.5f, 0, 0});
    sphere(wall, 0.5f).isTrigger = false;  // one trigger in the pair is enough
    ObjectRef solid = object("solid", {-0.5f, 0, 0});
    box(solid, {1, 1, 1}, false);
    box(mover).isTrigger = false;  // a second, solid collider on the mover: two solids never report

    frames(5);
    // the trigger box touches both, once; the mover's solid box touches the solid ones: nothing
    EXPECT_EQ(heard(), (std::vector<std::string>{"mover<-solid", "mover<-wall"}));
    gHeard.clear();
    mover.setPosition({10, 0, 0});
    frames();
    mover.setPosition({0, 0, 0});
    frames(3);
    EXPECT_EQ(heard(), (std::vector<std::string>{"mover<-solid", "mover<-wall"}));
}

TEST_F(Physics, DisabledCollidersAndInactiveObjectsTakeNoPart) {
    ObjectRef a = object("a", {});
    box(a);
    a.addComponent<TriggerLog>();
    ObjectRef b = object("b", {0.2f, 0, 0});
    auto& bc = box(b);
    bc.enabled = false;
    ObjectRef c = object("c", {-0.2f, 0, 0});
    box(c);
    c.setActive(false);
    frames(2);
    EXPECT_TRUE(gHeard.empty());
    bc.enabled = true;
    c.setActive(true);
    frames(2);
    EXPECT_EQ(heard(), (std::vector<std::string>{"a<-b", "a<-c"}));
    gHeard.clear();
    bc.enabled = false;  // disabling separates the pair: enabling again begins it anew
    frames();
    bc.enabled = true;
    frames();
    EXPECT_EQ(heard(), (std::vector<std::string>{"a<-b"}));
}

TEST_F(Physics, CollidersWhoseBoundsAreNotFiniteTakeNoPart) {
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    ObjectRef a = object("a", {});
    box(a);
    a.addComponent<TriggerLog>();
    struct Case {
        const char* name;
        Vec3 pos, size, scale;
        bool child;    // below a parent at pos
        float radius;  // a sphere of this radius instead of a box, when not 0
        bool takesPart;
        float turn = 0;  // degrees about z of the collider's own object
    };
    const Case cases[] = {
        {"nanX", {nan, 0, 0}, {1, 1, 1}, {1, 1, 1}, false, 0, false},
        {"infWide", {}, {inf, 1, 1}, {1, 1, 1}, false, 0, false},
        {"infDeep", {}, {1, 1, inf}, {1, 1, 1}, false, 0, false},
        {"overflows", {3e38f, 0, 0}, {2e38f, 1, 1}, {1, 1, 1}, false, 0, false},
        {"nanParent", {nan, 0, 0}, {1, 1, 1}, {1, 1, 1}, true, 0, false},
        {"nanRadius", {}, {}, {1, 1, 1}, false, nan, false},
        // only the depth is not finite, below a parent or turned
        {"infFarChild", {0, 0, inf}, {1, 1, 1}, {1, 1, 1}, true, 0, false},
        {"infFarTurned", {0, 0, inf}, {1, 1, 1}, {1, 1, 1}, false, 0, false, 30},
        {"infFarTurnedChild", {0, 0, inf}, {1, 1, 1}, {1, 1, 1}, true, 0, false, 30},
        // as wide as a float goes: the width is no float, but the bounds are finite
        {"huge", {}, {3e38f, 1, 1}, {2, 1, 1}, false, 0, true},
    };
    std::vector<Collider*> colliders;
    for (const Case& c : cases) {
        ObjectRef o = object(c.name, c.pos);
        o.setLocalScale(c.scale);
        if (c.child) o = object(std::string(c.name) + "Child", {}, 0, o);
        if (c.turn != 0) o.setLocalRotation(Quat::fromEuler({0, 0, c.turn}));
        Collider* col = c.radius != 0 ? static_cast<Collider*>(&sphere(o, c.radius)) : &box(o, c.size);
        col->enabled = false;
        colliders.push_back(col);
    }
    // One at a time, so that none of them hides another.
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        gHeard.clear();
        colliders[i]->enabled = true;
        frames();
        colliders[i]->enabled = false;
        EXPECT_EQ(stepper.lastStep().colliders, cases[i].takesPart ? 2u : 1u);
        EXPECT_EQ(gHeard, cases[i].takesPart ? std::vector<std::string>{std::string("a<-") + cases[i].name}
                                             : std::vector<std::string>{});
    }
}

TEST_F(Physics, ContactReachesColliderObjectAndBodyObjectOnBothSides) {
    // hero: body on the root, collider on a child; enemy: collider only
    ObjectRef hero = object("hero", {0, 0, 0});
    body(hero);
    hero.addComponent<TriggerLog>();
    ObjectRef feet = object("feet", {0, -1, 0}, 0, hero);
    box(feet);
    feet.addComponent<TriggerLog>();
    ObjectRef other = object("enemy", {0, -1.5f, 0});
    box(other);
    other.addComponent<TriggerLog>();
    // a second collider below the same body does not touch its sibling
    ObjectRef head = object("head", {0, -0.5f, 0}, 0, hero);
    box(head, {0.2f, 0.2f, 0.2f});

    frames();
    EXPECT_EQ(heard(), (std::vector<std::string>{"enemy<-feet", "feet<-enemy", "hero<-enemy"}));
}

TEST_F(Physics, AnObjectHearsContactsWhileAnyOfItsComponentsListens) {
    // The world keeps count of the listeners on each object as components come and go; a copy
    // listens like its template.
    ObjectRef post = object("post", {0, 0, 0});
    box(post);
    ObjectRef a = object("a", {0.6f, 0, 0});
    box(a);
    auto& first = a.addComponent<TriggerLog>();
    auto& second = a.addComponent<TriggerLog>();
    auto& plain = a.addComponent<RigidBody>();
    plain.useGravity = false;
    world.instantiate(a, {-0.6f, 0, 0}, {});
    frames();
    EXPECT_EQ(heard(), (std::vector<std::string>{"a (copy)<-post", "a (copy)<-post", "a<-post", "a<-post"}));

    auto touchAgain = [&] {
        gHeard.clear();
        a.setPosition({10, 0, 0});
        frames();
        a.setPosition({0.6f, 0, 0});
        frames();
        return heard();
    };
    // a component without a handler leaving changes nothing; one listener is enough
    world.removeComponent(plain);
    world.removeComponent(first);
    frames();
    EXPECT_EQ(touchAgain(), (std::vector<std::string>{"a<-post"}));
    world.removeComponent(second);
    frames();
    EXPECT_TRUE(touchAgain().empty());
    a.addComponent<TriggerLog>();
    frames();
    EXPECT_EQ(touchAgain(), (std::vector<std::string>{"a<-post"}));
}

TEST_F(Physics, AHandlerChangingItsObjectLeavesTheContactToTheOthersThatListened) {
    // The first listener adds a listener and deactivates the object: the contact still reaches
    // the listener after it, and the new one only hears the contacts of later steps.
    ObjectRef post = object("post", {0, 0, 0});
    box(post);
    ObjectRef a = object("a", {0.6f, 0, 0});
    box(a);
    a.addComponent<GrowOnTouch>();
    a.addComponent<TriggerLog>();
    frames();
    EXPECT_EQ(gHeard, (std::vector<std::string>{"grow:a<-post", "a<-post"}));
    EXPECT_FALSE(a.activeSelf());
    gHeard.clear();
    frames();
    EXPECT_TRUE(gHeard.empty()) << "an inactive object hears nothing";
    a.setActive(true);
    frames();
    EXPECT_EQ(gHeard, (std::vector<std::string>{"grow:a<-post", "a<-post", "a<-post"}));
}

TEST_F(Physics, LayerMatrixDecidesWhichLayersTouch) {
    const int hero = 8, arrow = 11, enemy = 10;
    ObjectRef h = object("hero", {}, hero);
    box(h);
    h.addComponent<TriggerLog>();
    ObjectRef a = object("arrow", {0.1f, 0, 0}, arrow);
    box(a);
    ObjectRef e = object("enemy", {-0.1f, 0, 0}, enemy);
    box(e);
    ObjectRef e2 = object("enemy2", {-0.1f, 0.1f, 0}, enemy);
    box(e2);
    e2.addComponent<TriggerLog>();
    physics::setLayersCollide(hero, arrow, false);
    physics::setLayersCollide(enemy, enemy, false);
    EXPECT_FALSE(physics::layersCollide(arrow, hero));
    EXPECT_TRUE(physics::layersCollide(enemy, arrow));
    EXPECT_FALSE(physics::layersCollide(-1, 0));
    EXPECT_FALSE(physics::layersCollide(0, kLayerCount));
    frames();
    EXPECT_EQ(heard(), (std::vector<std::string>{"enemy2<-arrow", "enemy2<-hero", "hero<-enemy", "hero<-enemy2"}));
}

TEST_F(Physics, LayerMatrixFileNamesOnlyTheTouchingPairs) {
    EXPECT_TRUE(
        loadLayerMatrix(R"({"layers": {"A": 3, "B": 4, "C": 6}, "touch": [["A", "B"], ["C", "C"]]})", "t.json"));
    EXPECT_TRUE(physics::layersCollide(3, 4));
    EXPECT_TRUE(physics::layersCollide(4, 3));
    EXPECT_TRUE(physics::layersCollide(6, 6));
    EXPECT_FALSE(physics::layersCollide(3, 3));
    EXPECT_FALSE(physics::layersCollide(3, 6));
    EXPECT_TRUE(physics::layersCollide(3, 7));  // an unnamed layer touches everything

    const char* bad[] = {
        "not json",
        R"({"layers": {"A": 32}, "touch": []})",
        R"({"layers": {"A": 1, "B": 1}, "touch": []})",
        R"({"layers": {"A": 1}, "touch": [["A", "Z"]]})",
        R"({"layers": {"A": 1}, "touch": [["A"]]})",
        R"({"layers": {"A": 1}})",
    };
    for (const char* text : bad) {
        LogCapture log;
        EXPECT_FALSE(loadLayerMatrix(text, "bad.json")) << text;
        EXPECT_TRUE(log.contains("bad.json")) << text;
        EXPECT_FALSE(physics::layersCollide(3, 3)) << "a bad file changed the matrix: " << text;
    }
}

TEST(PhysicsApp, HeadlessAppStepsPhysicsWithTheProjectMatrix) {
    physics::resetLayerMatrix();
    HeadlessApp app(AppOptions::inMemory());
    EXPECT_EQ(app.world().physics(), &app.physics());
    struct Pair {
        int a, b;
        bool touch;
    };
    for (Pair p : {Pair{11, 10, true}, Pair{8, 10, true}, Pair{8, 11, false}, Pair{10, 10, false}, Pair{11, 11, false},
                   Pair{11, 12, true}, Pair{9, 8, false}, Pair{9, 11, false}, Pair{14, 11, false}, Pair{5, 0, false}})
        EXPECT_EQ(physics::layersCollide(p.a, p.b), p.touch) << p.a << " " << p.b;

    World& w = app.world();
    ObjectRef arrow = w.create("arrow");
    arrow.setLayer(11);
    arrow.addComponent<RigidBody>().useGravity = true;
    arrow.addComponent<BoxCollider>();
    arrow.addComponent<TriggerLog>();
    arrow.setPosition({0, 2, 0});
    ObjectRef ground = w.create("ground");
    ground.setLayer(12);
    ground.addComponent<BoxCollider>().size = {100, 1, 1};
    ground.setPosition({0, -0.5f, 0});
    gHeard.clear();
    for (int i = 0; i < 60 && gHeard.empty(); ++i) app.step(kDt);
    EXPECT_EQ(gHeard, (std::vector<std::string>{"arrow<-ground"}));
    EXPECT_LT(arrow.position().y, 1.5f);
    physics::resetLayerMatrix();
}

// Worlds run at once on threads of their own (the balance report): one that starts up, and so
// loads the matrix afresh, leaves the matrix of a world already stepping on another thread alone.
TEST(PhysicsApp, AWorldStartingOnAnotherThreadLeavesThisThreadsMatrixAlone) {
    physics::resetLayerMatrix();
    ASSERT_TRUE(loadLayerMatrix(R"({"layers": {"arrow": 11, "ground": 12}, "touch": []})", "t.json"));
    bool otherTouches = false;
    std::thread other([&] {
        HeadlessApp app(AppOptions::inMemory());
        otherTouches = physics::layersCollide(11, 12);  // the project's matrix: arrows hit the ground
    });
    other.join();
    EXPECT_TRUE(otherTouches);
    EXPECT_FALSE(physics::layersCollide(11, 12)) << "the other thread's world loaded its matrix over this one";
    physics::resetLayerMatrix();
}

TEST_F(Physics, RemovalsInAHandlerWaitForTheEndOfTheFrame) {
    ObjectRef arrow = object("arrow", {0, 0, 0});
    body(arrow, {0, 0, 0});
    box(arrow, {2, 2, 2});
    auto& stick = arrow.addComponent<StickOnTouch>();
    for (int i = 0; i < 3; ++i) {
        ObjectRef e = object("enemy" + std::to_string(i), {0.6f * float(i - 1), 0, 0});
        box(e, {0.5f, 0.5f, 0.5f});
        e.addComponent<TriggerLog>();
    }
    frames();
    // all three contacts of the step reach the arrow and the enemies, though the first one
    // already removed the arrow's collider and body
    EXPECT_EQ(stick.contacts, 3);
    EXPECT_EQ(heard(), (std::vector<std::string>{"arrow<-enemy0", "arrow<-enemy1", "arrow<-enemy2", "enemy0<-arrow",
                                                 "enemy1<-arrow", "enemy2<-arrow"}));
    EXPECT_EQ(arrow.getComponent<BoxCollider>(), nullptr);
    EXPECT_EQ(arrow.getComponent<RigidBody>(), nullptr);
    gHeard.clear();
    frames(2);
    EXPECT_TRUE(gHeard.empty());
}

TEST_F(Physics, AHandlerThatReplacesTheSceneEndsTheContactsOfItsGoneColliders) {
    // The first contact's handler swaps the scene out at once and builds new objects in the
    // freed slots. The listeners kept across loads still hear each other; no contact with the
    // collider that went reaches them (nor anything of the new scene).
    ObjectRef first = object("first", {});
    box(first);
    first.addComponent<ReplaceSceneOnTouch>();
    for (int i = 0; i < 3; ++i) {
        ObjectRef o = object("kept" + std::to_string(i), {0.1f * float(i + 1), 0, 0});
        box(o);
        o.addComponent<TriggerLog>();
        world.keepAcrossLoads(o);
    }
    frames();
    EXPECT_EQ(heard(), (std::vector<std::string>{"first<-kept0", "kept0<-kept1", "kept0<-kept2", "kept1<-kept0",
                                                 "kept1<-kept2", "kept2<-kept0", "kept2<-kept1"}));
    EXPECT_EQ(world.stats().callbackFailures, 0u);
    gHeard.clear();
    frames();
    EXPECT_EQ(heard(), (std::vector<std::string>{"new0<-new1", "new1<-new0"}));
}

TEST_F(Physics, AContactStillReachesTheSideWhoseColliderWasRemovedFirst) {
    ObjectRef a = object("a", {});
    box(a);
    a.addComponent<RemoveOther>();
    ObjectRef b = object("b", {0.1f, 0, 0});
    box(b);
    b.addComponent<RemoveOther>();
    frames();
    EXPECT_EQ(heard(), (std::vector<std::string>{"a<-b", "b<-a"}));
    EXPECT_EQ(a.getComponent<BoxCollider>(), nullptr);
    EXPECT_EQ(b.getComponent<BoxCollider>(), nullptr);
}

TEST_F(Physics, ShapesFollowRotationScaleAndDepth) {
    ObjectRef probe = object("probe", {});
    sphere(probe, 0.1f);
    probe.addComponent<TriggerLog>();
    struct Case {
        const char* name;
        Vec3 pos, euler, scale, size;
        bool touches;
    };
    // the probe sits at the origin
    const Case cases[] = {
        {"far", {1.0f, 0, 0}, {}, {1, 1, 1}, {1, 1, 1}, false},
        {"scaled", {1.0f, 0, 0}, {}, {2, 1, 1}, {1, 1, 1}, true},
        {"mirrored", {1.0f, 0, 0}, {}, {-2, 1, 1}, {1, 1, 1}, true},
        // a box turned 45 degrees whose bounding box holds the probe but whose corner does not
        {"diamond", {0.8f, 0.8f, 0}, {0, 0, 45}, {1, 1, 1}, {1, 1, 1}, false},
        {"diamondNear", {0.6f, 0, 0}, {0, 0, 45}, {1, 1, 1}, {1, 1, 1}, true},
        {"behind", {0, 0, 1.0f}, {}, {1, 1, 1}, {1, 1, 1}, false},
        {"deep", {0, 0, 1.0f}, {}, {1, 1, 1}, {1, 1, 2}, true},
        {"flat", {0, 0, 1.2f}, {}, {1, 1, 1}, {3, 0.1f, 0.1f}, false},
        {"upright", {0, 0, 1.2f}, {0, 90, 0}, {1, 1, 1}, {3, 0.1f, 0.1f}, true},
    };
    for (const Case& c : cases) {
        ObjectRef o = object(c.name, c.pos);
        o.setEulerAngles(c.euler);
        o.setLocalScale(c.scale);
        box(o, c.size);
    }
    // two rotated boxes whose bounding boxes overlap but which do not
    ObjectRef r1 = object("r1", {10, 0, 0});
    r1.setEulerAngles({0, 0, 45});
    box(r1);
    r1.addComponent<TriggerLog>();
    ObjectRef r2 = object("r2", {11.3f, 0.35f, 0});
    r2.setEulerAngles({0, 0, 45});
    box(r2);
    frames();
    std::vector<std::string> expected;
    for (const Case& c : cases)
        if (c.touches) expected.push_back(std::string("probe<-") + c.name);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(heard(), expected);
}

TEST_F(Physics, BroadphaseFindsExactlyThePairsThatOverlap) {
    // Random spheres and boxes of mixed sizes on three layers (layer 1 does not touch itself),
    // a huge ground box and a few long bars; the pairs reported must be exactly those found by
    // testing every pair. The fields: a wide strip, a tall column (the colliders spread along y),
    // a strip far out on the negative side, colliders on a lattice that meet only edge to edge,
    // and a crowd all at one spot; in each, a layer of only three colliders.
    struct Field {
        const char* name;
        Vec2 lo, hi;     // where the centres lie
        float lattice;   // > 0: centres on a lattice of this step, unit boxes (edges meet)
        size_t atLeast;  // pairs expected at least (the field is crowded enough to matter)
    };
    const Field fields[] = {
        {"strip", {-50, -5}, {50, 5}, 0, 100},
        {"column", {-3, -60}, {3, 60}, 0, 100},
        {"far", {-90050, -4005}, {-89950, -3995}, 0, 100},
        {"lattice", {-10, -10}, {10, 10}, 1, 300},
        {"spot", {7, 7}, {7, 7}, 0, 1000},
    };
    for (const Field& f : fields) {
        SCOPED_TRACE(f.name);
        physics::resetLayerMatrix();
        physics::setLayersCollide(1, 1, false);
        World w;
        PhysicsWorld p;
        w.setPhysics(&p);
        gHeard.clear();
        std::mt19937 rng(7);
        std::uniform_real_distribution<float> x(f.lo.x, f.hi.x), y(f.lo.y, f.hi.y), small(0.1f, 1.5f), big(2, 8);
        struct Item {
            ObjectRef o;
            int layer;
            bool isBox;
            Vec3 size;
            float r;
        };
        std::vector<Item> items;
        auto add = [&](const std::string& name, Vec3 at, int layer, bool isBox, Vec3 size, float r) {
            ObjectRef o = w.create(name);
            o.setLayer(layer);
            o.setPosition(at);
            o.addComponent<TriggerLog>();
            if (isBox)
                o.addComponent<BoxCollider>().size = size;
            else
                o.addComponent<SphereCollider>().radius = r;
            items.push_back({o, layer, isBox, size, r});
        };
        for (int i = 0; i < 400; ++i) {
            const int layer = i % 3;
            if (f.lattice > 0) {
                const float at[2] = {f.lo.x + f.lattice * float(i % 21), f.lo.y + f.lattice * float(i / 21)};
                add("o" + std::to_string(i), {at[0], at[1], 0}, layer, true, {f.lattice, f.lattice, 1}, 0);
                continue;
            }
            const float s = i % 17 == 0 ? big(rng) : small(rng);
            const Vec3 at{x(rng), y(rng), 0};
            if (i % 2 == 0)
                add("o" + std::to_string(i), at, layer, true, {s, small(rng), 1}, 0);
            else
                add("o" + std::to_string(i), at, layer, false, {}, s * 0.5f);
        }
        const Vec2 mid = (f.lo + f.hi) * 0.5f;
        add("ground", {mid.x, f.lo.y + 1, 0}, 2, true, {400, 1, 1}, 0);
        add("pole", {mid.x, mid.y, 0}, 1, true, {1, 300, 1}, 0);
        add("bar", {mid.x + 3, mid.y + 1, 0}, 0, true, {60, 0.5f, 1}, 0);
        // A layer of three (the hero's kind) meets the others one collider at a time.
        for (int i = 0; i < 3; ++i) add("few" + std::to_string(i), {x(rng), y(rng), 0}, 3, i != 1, {4, 4, 1}, 2);
        w.frame(kDt);

        auto overlaps = [](const Item& a, const Item& b) {
            Vec3 pa = a.o.position(), pb = b.o.position();
            if (a.isBox && b.isBox)
                return std::fabs(pa.x - pb.x) <= (a.size.x + b.size.x) / 2 &&
                       std::fabs(pa.y - pb.y) <= (a.size.y + b.size.y) / 2;
            if (!a.isBox && !b.isBox) return (pa - pb).length() <= a.r + b.r;
            const Item& bx = a.isBox ? a : b;
            const Item& sp = a.isBox ? b : a;
            Vec3 c = bx.o.position(), q = sp.o.position();
            float dx = std::max(0.f, std::fabs(q.x - c.x) - bx.size.x / 2);
            float dy = std::max(0.f, std::fabs(q.y - c.y) - bx.size.y / 2);
            return dx * dx + dy * dy <= sp.r * sp.r;
        };
        std::vector<std::string> expected;
        for (size_t i = 0; i < items.size(); ++i)
            for (size_t j = 0; j < items.size(); ++j) {
                if (i == j || (items[i].layer == 1 && items[j].layer == 1)) continue;
                if (overlaps(items[i], items[j])) expected.push_back(items[i].o.name() + "<-" + items[j].o.name());
            }
        std::sort(expected.begin(), expected.end());
        EXPECT_GT(expected.size(), f.atLeast);
        std::vector<std::string> got = gHeard;
        std::sort(got.begin(), got.end());
        EXPECT_EQ(got, expected);
        gHeard.clear();
        w.frame(kDt);
        w.frame(kDt);
        EXPECT_TRUE(gHeard.empty());  // nothing moved: nothing begins again
    }
}

TEST_F(Physics, CollidersBelowTurnedScaledParentsSitWhereTheWorldPutsThemEveryStep) {
    // Two hit boxes below one turned, scaled parent chain; tiny probes at the world positions
    // the world gives them. After the chain moves, only probes at the new places touch.
    ObjectRef top = object("top", {10, 0, 0});
    top.setEulerAngles({0, 0, 90});
    top.setLocalScale({2, 2, 2});
    ObjectRef mid = object("mid", {1, 0, 0}, 0, top);
    mid.setEulerAngles({0, 0, 30});
    ObjectRef leafA = object("leafA", {0.5f, 0.2f, 0}, 0, mid);
    ObjectRef leafB = object("leafB", {-0.5f, 0, 0.1f}, 0, mid);
    for (ObjectRef leaf : {leafA, leafB}) {
        box(leaf, {0.05f, 0.05f, 0.05f});
        leaf.addComponent<TriggerLog>();
    }
    // An unturned leaf with a scale of its own below an unturned, scaled arm: a long bar,
    // reached just inside its end only.
    ObjectRef arm = object("arm", {0, 0.6f, 0}, 0, mid);
    arm.setLocalScale({2, 1, 1});
    ObjectRef leafC = object("leafC", {0.1f, 0, 0}, 0, arm);
    leafC.setLocalScale({2, 1, 1});
    box(leafC, {0.5f, 0.1f, 0.1f});
    leafC.addComponent<TriggerLog>();
    auto probeAt = [&](const char* name, Vec3 at) { sphere(object(name, at), 0.01f); };
    probeAt("pA", leafA.position());
    probeAt("pB", leafB.position());
    probeAt("between", (leafA.position() + leafB.position()) * 0.5f);
    probeAt("cIn", leafC.transformPoint({0.22f, 0, 0}));
    probeAt("cOut", leafC.transformPoint({0.3f, 0, 0}));
    frames();
    EXPECT_EQ(heard(), (std::vector<std::string>{"leafA<-pA", "leafB<-pB", "leafC<-cIn"}));
    gHeard.clear();

    top.setPosition({20, 5, 0});
    mid.setEulerAngles({0, 0, -60});
    probeAt("pA2", leafA.position());
    probeAt("pB2", leafB.position());
    probeAt("cIn2", leafC.transformPoint({-0.22f, 0, 0}));
    probeAt("cOut2", leafC.transformPoint({-0.3f, 0, 0}));
    frames();
    EXPECT_EQ(heard(), (std::vector<std::string>{"leafA<-pA2", "leafB<-pB2", "leafC<-cIn2"}));
}

TEST_F(Physics, ContactsOfAStepArriveInSlotOrderWhereverTheyLieAndHoweverTheyAreFound) {
    // Three wide probes over a crowd of overlapping boxes. With two more probes far away the
    // probes' layer is large enough to query the crowd through the broadphase; without them the
    // probes test the crowd directly. The crowd, laid out mirrored, meets the probes in the
    // opposite order along x. Every run hears its contacts by the crowd member's slot (the
    // crowd is made first, so its slots are the lower), then by the probe's.
    auto run = [](bool withFarProbes, bool mirrored) {
        physics::resetLayerMatrix();
        physics::setLayersCollide(3, 3, false);
        physics::setLayersCollide(4, 4, false);
        World w;
        PhysicsWorld p;
        w.setPhysics(&p);
        gHeard.clear();
        std::mt19937 rng(11);
        std::uniform_real_distribution<float> x(0, 40), y(0, 4), size(0.5f, 3);
        for (int i = 0; i < 300; ++i) {
            ObjectRef o = w.create("c" + std::to_string(i));
            o.setLayer(3);
            const float at = x(rng);
            o.setPosition({mirrored ? 40 - at : at, y(rng), 0});
            o.addComponent<BoxCollider>().size = {size(rng), size(rng), 1};
        }
        auto probe = [&](const std::string& name, Vec3 at, Vec3 extent) {
            ObjectRef o = w.create(name);
            o.setLayer(4);
            o.setPosition(at);
            o.addComponent<BoxCollider>().size = extent;
            o.addComponent<TriggerLog>();
        };
        probe("wide", {20, 2, 0}, {12, 1, 1});
        probe("tall", {7, 2, 0}, {0.5f, 6, 1});
        probe("small", {31, 1, 0}, {2, 2, 1});
        if (withFarProbes) {
            probe("far1", {500, 500, 0}, {1, 1, 1});
            probe("far2", {-500, 500, 0}, {1, 1, 1});
        }
        w.frame(kDt);
        return gHeard;
    };
    // "probe<-cN" as (N, the probe's place in the order they were made)
    auto order = [](const std::string& heard) {
        const size_t at = heard.find("<-c");
        const std::string probe = heard.substr(0, at);
        const int rank = probe == "wide" ? 0 : probe == "tall" ? 1 : 2;
        return std::pair<int, int>(std::stoi(heard.substr(at + 3)), rank);
    };
    auto inSlotOrder = [&](const std::vector<std::string>& heard) {
        return std::is_sorted(heard.begin(), heard.end(),
                              [&](const std::string& a, const std::string& b) { return order(a) < order(b); });
    };
    const std::vector<std::string> direct = run(false, false), found = run(true, false);
    EXPECT_GT(direct.size(), 30u);
    EXPECT_EQ(direct, found);
    EXPECT_TRUE(inSlotOrder(direct));
    const std::vector<std::string> mirroredDirect = run(false, true), mirroredFound = run(true, true);
    EXPECT_GT(mirroredDirect.size(), 30u);
    EXPECT_EQ(mirroredDirect, mirroredFound);
    EXPECT_TRUE(inSlotOrder(mirroredDirect));
    EXPECT_NE(direct, mirroredDirect);
}

TEST_F(Physics, ManyContactsBeginAgainOnlyAfterSeparatingOrANewCollider) {
    // A hundred touching pairs: those that part and meet again, and those whose box is replaced
    // by a new one (in the same component slot, between two steps), begin again; no other does.
    std::vector<ObjectRef> boxes, spheres;
    for (int i = 0; i < 100; ++i) {
        boxes.push_back(object("b" + std::to_string(i), {float(i) * 3, 0, 0}));
        box(boxes.back());
        spheres.push_back(object("s" + std::to_string(i), {float(i) * 3 + 0.5f, 0, 0}));
        sphere(spheres.back(), 0.4f);
        spheres.back().addComponent<TriggerLog>();
    }
    auto names = [](int from, int every, int to = 100) {
        std::vector<std::string> out;
        for (int i = from; i < to; i += every) out.push_back("s" + std::to_string(i) + "<-b" + std::to_string(i));
        std::sort(out.begin(), out.end());
        return out;
    };
    frames();
    EXPECT_EQ(heard(), names(0, 1));
    gHeard.clear();
    frames(2);
    EXPECT_TRUE(gHeard.empty());

    for (int i = 0; i < 100; i += 2) spheres[i].setPosition({float(i) * 3, 50, 0});
    frames();
    EXPECT_TRUE(gHeard.empty());
    for (int i = 0; i < 100; i += 2) spheres[i].setPosition({float(i) * 3 + 0.5f, 0, 0});
    frames();
    EXPECT_EQ(heard(), names(0, 2));
    gHeard.clear();

    // A long run of pairs parts at once (the pairs made first, and some in the middle) while
    // the rest go on touching: only the run begins again, once it is back.
    auto moveRuns = [&](float dy) {
        for (int i = 0; i < 100; ++i)
            if (i < 60 || (i >= 70 && i < 80)) spheres[i].setPosition({float(i) * 3 + 0.5f, dy, 0});
    };
    moveRuns(50);
    frames();
    EXPECT_TRUE(gHeard.empty());
    moveRuns(0);
    frames();
    std::vector<std::string> runs = names(0, 1, 60), middle = names(70, 1, 80);
    runs.insert(runs.end(), middle.begin(), middle.end());
    std::sort(runs.begin(), runs.end());
    EXPECT_EQ(heard(), runs);
    gHeard.clear();

    std::vector<ComponentId> old;
    for (int i = 1; i < 100; i += 3) {
        auto* c = boxes[i].getComponent<BoxCollider>();
        old.push_back(c->id());
        world.removeComponent(*c);
    }
    frames();  // still there in this frame's step, gone at its end
    EXPECT_TRUE(gHeard.empty());
    size_t reused = 0;
    for (int i = 1; i < 100; i += 3) {
        ComponentId now = box(boxes[i]).id();
        for (ComponentId o : old) reused += o.index == now.index && o.gen != now.gen;
    }
    EXPECT_GT(reused, 0u);  // some new boxes took the slots of removed ones
    frames();
    EXPECT_EQ(heard(), names(1, 3));
}

// ------------------------------------------------------------------ queries

TEST_F(Physics, RaycastFindsTheNearestHitWithinTheDistance) {
    // a camera at z -10 looking along +z at buttons at different depths
    ObjectRef nearBtn = object("near", {0, 0, -2});
    box(nearBtn, {1, 1, 0.2f});
    ObjectRef farBtn = object("far", {0, 0, 3});
    box(farBtn, {4, 4, 0.2f});
    ObjectRef hidden = object("hidden", {0, 0, -5}, kIgnoreRaycastLayer);
    box(hidden, {4, 4, 1});
    ObjectRef off = object("off", {0, 0, -6});
    box(off, {4, 4, 1}).enabled = false;
    ObjectRef ball = object("ball", {3, 0, 0});
    sphere(ball, 1);
    ObjectRef turned = object("turned", {-3, 0, 0});
    turned.setEulerAngles({0, 45, 0});
    box(turned, {1, 1, 1});

    const Vec3 cam{0, 0, -10};
    auto hit = physics::raycast(world, cam, {0, 0, 1}, 100);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider->object().name(), "near");
    EXPECT_NEAR(hit->distance, 7.9f, 1e-4);
    EXPECT_NEAR(hit->point.z, -2.1f, 1e-4);
    EXPECT_FALSE(physics::raycast(world, cam, {0, 0, 1}, 7.5f));

    auto side = physics::raycast(world, cam, {0.5f, 0, 3.5f}, 100);  // passes beside "near"
    ASSERT_TRUE(side);
    EXPECT_EQ(side->collider->object().name(), "far");

    auto b = physics::raycast(world, {3, 0, -10}, {0, 0, 2}, 100);  // the direction need not be unit
    ASSERT_TRUE(b);
    EXPECT_EQ(b->collider->object().name(), "ball");
    EXPECT_NEAR(b->distance, 9.f, 1e-4);

    auto t = physics::raycast(world, {-3, 0, -10}, {0, 0, 1}, 100);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->collider->object().name(), "turned");
    EXPECT_NEAR(t->distance, 10 - std::sqrt(0.5f), 1e-3);  // the turned cube's edge

    EXPECT_FALSE(physics::raycast(world, cam, {0, 1, 0}, 100));
    EXPECT_FALSE(physics::raycast(world, cam, {0, 0, 0}, 100));
}

TEST_F(Physics, PointQueryFindsTwoDimensionalShapes) {
    ObjectRef button = object("button", {2, 1, 0});
    button.setLocalScale({2, 1, 1});
    auto& b = button.addComponent<BoxCollider2D>();
    b.size = {1, 1};
    ObjectRef coin = object("coin", {-2, 0, 5});
    auto& c = coin.addComponent<CircleCollider2D>();
    c.radius = 0.5f;
    c.offset = {0, 1};
    ObjectRef hidden = object("hidden", {0, 0, 0}, kIgnoreRaycastLayer);
    hidden.addComponent<BoxCollider2D>().size = {100, 100};
    ObjectRef box3d = object("box3d", {6, 0, 0});
    box(box3d, {3, 3, 3});

    struct Case {
        Vec2 p;
        const char* hit;
    };
    for (Case k : {Case{{2.9f, 1.4f}, "button"}, Case{{3.1f, 1}, nullptr}, Case{{-2, 1.4f}, "coin"},
                   Case{{-2, 0.4f}, nullptr}, Case{{6, 0}, nullptr}, Case{{0, 0}, nullptr}}) {
        Collider* got = physics::overlapPoint2D(world, k.p);
        if (!k.hit) {
            EXPECT_EQ(got, nullptr) << k.p.x << "," << k.p.y;
        } else {
            ASSERT_NE(got, nullptr) << k.hit;
            EXPECT_EQ(got->object().name(), k.hit);
        }
    }
    b.enabled = false;
    EXPECT_EQ(physics::overlapPoint2D(world, {2.9f, 1.4f}), nullptr);
}

}  // namespace
