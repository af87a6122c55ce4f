// The frame model and the scene contract of the engine core: callback order, starts, removals,
// handles, lookups, messages, time scale and the main-thread queue.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/world.h"
#include "engine/physics/physics.h"

using namespace engine;

namespace {

std::vector<std::string> gEvents;

// Records its callbacks as "what:object" lines in gEvents.
class CoreProbe : public Component {
public:
    ObjectRef target;
    int32_t pings = 0;
    float lastDt = -1;
    void onCreate() override { note("create"); }
    void onStart() override { note("start"); }
    void onUpdate(float dt) override {
        lastDt = dt;
        note("update");
    }
    void onTrigger(Collider&) override { note("trigger"); }
    void Ping() {
        ++pings;
        note("ping");
    }
    void Add(int32_t n) { pings += n; }
    static void describe(Describe<CoreProbe>& d) {
        d.field("target", &CoreProbe::target).field("pings", &CoreProbe::pings);
        d.message("Ping", &CoreProbe::Ping).message("Add", &CoreProbe::Add);
    }
    void note(const char* what) {
        ObjectRef o = object();
        gEvents.push_back(std::string(what) + ":" + (o ? o.name() : std::string("?")));
    }
};
ENGINE_COMPONENT(CoreProbe)

// A handler that uses a none handle: the use fails inside the handler.
class CoreBrokenHandler : public Component {
public:
    void Ping() { ObjectRef().name(); }
    static void describe(Describe<CoreBrokenHandler>& d) { d.message("Ping", &CoreBrokenHandler::Ping); }
};
ENGINE_COMPONENT(CoreBrokenHandler)

// Hears trigger contacts and counts them.
class CoreTriggerCount : public Component {
public:
    int contacts = 0;
    void onTrigger(Collider&) override { ++contacts; }
};
ENGINE_COMPONENT(CoreTriggerCount)

// Counts which of its messages arrived.
constexpr const char* kLongMessage = "AMessageWhoseNameIsLongerThanAnyShortNameTheGameEverSends";
class CoreNames : public Component {
public:
    int left = 0, down = 0, longOne = 0;
    void Left() { ++left; }
    void Down() { ++down; }
    void Long() { ++longOne; }
    static void describe(Describe<CoreNames>& d) {
        d.message("Left", &CoreNames::Left).message("Down", &CoreNames::Down).message(kLongMessage, &CoreNames::Long);
    }
};
ENGINE_COMPONENT(CoreNames)

// Runs a piece of test code in its frame step.
class CoreScript : public Component {
public:
    std::function<void(CoreScript&)> step;
    void onUpdate(float) override {
        if (step) step(*this);
    }
};
ENGINE_COMPONENT(CoreScript)

// Copies its template when it is created.
class CoreCopier : public Component {
public:
    ObjectRef templ;
    ObjectRef made;
    void onCreate() override {
        if (templ) made = world().instantiate(templ, {5, 0, 0}, {});
    }
    static void describe(Describe<CoreCopier>& d) {
        d.field("templ", &CoreCopier::templ).field("made", &CoreCopier::made);
    }
};
ENGINE_COMPONENT(CoreCopier)

// Reports one trigger contact per step to a fixed target and counts its steps.
class FakePhysics : public PhysicsStepper {
public:
    ObjectRef target;
    Collider* other = nullptr;
    int steps = 0;
    void step(World& w, float) override {
        ++steps;
        gEvents.push_back("physics");
        if (target && other) w.deliverTrigger(target, *other);
    }
};

size_t indexOf(const std::string& e) {
    for (size_t i = 0; i < gEvents.size(); ++i)
        if (gEvents[i] == e) return i;
    return SIZE_MAX;
}
size_t countOf(const std::string& e) {
    return size_t(std::count(gEvents.begin(), gEvents.end(), e));
}

class CoreWorld : public ::testing::Test {
protected:
    void SetUp() override { gEvents.clear(); }
    World w{7};
    LogCapture log;
};

}  // namespace

TEST_F(CoreWorld, FrameOrderIsStartThenPhysicsAndTriggerThenUpdate) {
    FakePhysics physics;
    w.setPhysics(&physics);
    ObjectRef a = w.create("a");
    a.addComponent<CoreProbe>();
    ObjectRef wall = w.create("wall");
    physics.other = &wall.addComponent<BoxCollider>();
    physics.target = a;
    EXPECT_EQ(gEvents, (std::vector<std::string>{"create:a"}));
    w.frame(1.f / 60);
    EXPECT_EQ(gEvents, (std::vector<std::string>{"create:a", "start:a", "physics", "trigger:a", "update:a"}));
    w.frame(1.f / 60);
    EXPECT_EQ(countOf("start:a"), 1u);
    EXPECT_EQ(countOf("update:a"), 2u);
}

TEST_F(CoreWorld, ContactsReachEveryListenerAsListenersComeAndGo) {
    FakePhysics physics;
    w.setPhysics(&physics);
    ObjectRef wall = w.create("wall");
    physics.other = &wall.addComponent<BoxCollider>();
    ObjectRef t = w.create("t");
    physics.target = t;
    auto& probe = t.addComponent<CoreProbe>();
    t.addComponent<BoxCollider>();  // no handler of its own
    auto& second = t.addComponent<CoreTriggerCount>();
    CompRef<CoreTriggerCount> secondRef(&w, second.id());
    w.frame(1.f / 60);
    EXPECT_EQ(countOf("trigger:t"), 1u);
    EXPECT_EQ(second.contacts, 1);

    // One listener leaves: in its last frame it still hears, then only the other one does.
    probe.removeSelf();
    w.frame(1.f / 60);
    w.frame(1.f / 60);
    EXPECT_EQ(countOf("trigger:t"), 2u);
    EXPECT_EQ(second.contacts, 3);

    // The last one leaves; a new one hears from its first frame on.
    second.removeSelf();
    w.frame(1.f / 60);
    EXPECT_FALSE(secondRef);
    auto& third = t.addComponent<CoreTriggerCount>();
    w.frame(1.f / 60);
    w.frame(1.f / 60);
    EXPECT_EQ(third.contacts, 2);
    EXPECT_EQ(countOf("trigger:t"), 2u);
}

TEST_F(CoreWorld, ComponentCreatedInAFrameStartsInTheNext) {
    FakePhysics physics;
    w.setPhysics(&physics);
    ObjectRef wall = w.create("wall");
    physics.other = &wall.addComponent<BoxCollider>();
    ObjectRef spawner = w.create("spawner");
    ObjectRef late;
    spawner.addComponent<CoreScript>().step = [&](CoreScript& s) {
        if (late) return;
        late = s.world().create("late");
        late.addComponent<CoreProbe>();
        physics.target = late;
    };
    // Work handed over from another thread runs in step 1 of the frame; what it creates also
    // waits for the next frame.
    w.mainThread().post([&] { w.create("posted").addComponent<CoreProbe>(); });
    w.frame(1.f / 60);
    EXPECT_EQ(countOf("create:late"), 1u);  // creation at once
    EXPECT_EQ(countOf("create:posted"), 1u);
    EXPECT_EQ(countOf("start:late"), 0u);
    EXPECT_EQ(countOf("start:posted"), 0u);
    EXPECT_EQ(countOf("trigger:late"), 0u);
    EXPECT_EQ(countOf("update:late"), 0u);
    w.frame(1.f / 60);
    EXPECT_LT(indexOf("start:late"), indexOf("trigger:late"));
    EXPECT_LT(indexOf("trigger:late"), indexOf("update:late"));
    EXPECT_EQ(countOf("start:posted"), 1u);
}

TEST_F(CoreWorld, InactiveObjectStartsWhenActivated) {
    ObjectRef parent = w.create("parent");
    ObjectRef child = w.create("child", parent);
    parent.setActive(false);
    child.addComponent<CoreProbe>();
    w.frame(1.f / 60);
    EXPECT_TRUE(gEvents.empty());
    parent.setActive(true);
    EXPECT_EQ(countOf("create:child"), 1u);
    w.frame(1.f / 60);
    EXPECT_EQ(countOf("start:child"), 1u);
    EXPECT_EQ(countOf("update:child"), 1u);
    parent.setActive(false);
    w.frame(1.f / 60);
    EXPECT_EQ(countOf("update:child"), 1u);  // no frame steps while switched off
}

TEST_F(CoreWorld, RemovalTakesEffectAtTheEndOfTheFrame) {
    ObjectRef victim = w.create("victim");
    ObjectRef child = w.create("victimChild", victim);
    victim.addComponent<CoreProbe>();
    ObjectRef holder = w.create("holder");
    auto& h = holder.addComponent<CoreProbe>();
    h.target = victim;
    bool aliveInFrame = false;
    holder.addComponent<CoreScript>().step = [&](CoreScript& s) {
        if (!victim) return;
        victim.remove();
        victim.remove();  // asking twice is harmless
        aliveInFrame = victim.alive() && s.world().find("victim") == victim;
    };
    w.frame(1.f / 60);
    EXPECT_TRUE(aliveInFrame);
    EXPECT_FALSE(victim.alive());
    EXPECT_FALSE(child.alive());
    EXPECT_TRUE(h.target.isNone());
    EXPECT_EQ(h.target, ObjectRef());
    EXPECT_FALSE(w.find("victim"));
    // The slot is reused, but the old handle stays none.
    ObjectRef fresh = w.create("fresh");
    EXPECT_TRUE(fresh.alive());
    EXPECT_FALSE(victim.alive());
    EXPECT_THROW(victim.name(), MissingObject);
}

TEST_F(CoreWorld, DelayedRemovalCountsScaledTime) {
    ObjectRef a = w.create("a");
    a.remove(1.f);
    w.setTimeScale(0.f);
    for (int i = 0; i < 200; ++i) w.frame(0.1f);  // a frozen world never gets there
    EXPECT_TRUE(a.alive());
    w.setTimeScale(0.5f);
    for (int i = 0; i < 19; ++i) w.frame(0.1f);  // 0.95 s of scaled time
    EXPECT_TRUE(a.alive());
    w.frame(0.1f);
    w.frame(0.1f);
    EXPECT_FALSE(a.alive());
}

TEST_F(CoreWorld, RemovedComponentTakesNoMoreStepsAndGoesAtEndOfFrame) {
    ObjectRef a = w.create("a");
    auto& p = a.addComponent<CoreProbe>();
    CompRef<CoreProbe> ref(&w, p.id());
    w.frame(1.f / 60);
    p.removeSelf();
    EXPECT_TRUE(ref);
    w.frame(1.f / 60);
    EXPECT_FALSE(ref);
    EXPECT_EQ(countOf("update:a"), 1u);
    EXPECT_EQ(a.getComponent<CoreProbe>(), nullptr);
}

TEST_F(CoreWorld, FrameStepThatReplacesTheSceneSkipsTheComponentsItTookAway) {
    // A step that swaps the scene out from under the running frame steps (and then fails):
    // the components that went with the old scene take no further step, and the next frame
    // steps only what is there.
    ObjectRef a = w.create("a");
    a.addComponent<CoreScript>().step = [](CoreScript& s) {
        s.world().replaceScene("next");
        throw std::runtime_error("after the swap");
    };
    w.create("b").addComponent<CoreProbe>();
    w.frame(1.f / 60);
    EXPECT_EQ(countOf("update:b"), 0u);
    EXPECT_EQ(w.stats().callbackFailures, 1u);
    EXPECT_TRUE(log.contains("after the swap"));
    EXPECT_EQ(w.objectCount(), 0u);
    w.create("c").addComponent<CoreProbe>();
    w.frame(1.f / 60);
    w.frame(1.f / 60);
    EXPECT_EQ(countOf("update:c"), 2u);
}

TEST_F(CoreWorld, SceneReplacedOutsideAFrameTakesItsFrameStepsAlong) {
    // A start that loads a second scene before the next frame (as a program's start does):
    // the next frame steps only the new scene's components.
    w.create("old").addComponent<CoreProbe>();
    w.frame(1.f / 60);
    ASSERT_EQ(countOf("update:old"), 1u);
    w.replaceScene("next");
    w.create("new").addComponent<CoreProbe>();
    w.frame(1.f / 60);
    w.frame(1.f / 60);
    EXPECT_EQ(countOf("update:old"), 1u);
    EXPECT_EQ(countOf("update:new"), 2u);
    EXPECT_EQ(w.stats().callbackFailures, 0u);
}

// Writes its number down in each frame step.
std::vector<int> gSteps;
class CoreNumbered : public Component {
public:
    int number = 0;
    void onUpdate(float) override { gSteps.push_back(number); }
};
ENGINE_COMPONENT(CoreNumbered)

TEST_F(CoreWorld, FrameStepsKeepTheirStartOrderAsComponentsComeAndGo) {
    // Components go one by one, in bursts and all at once, their slots are taken again, and
    // each frame steps exactly those that are left, in the order they started.
    std::vector<CoreNumbered*> live;  // in start order
    ObjectRef holder = w.create("holder");
    uint32_t seed = 99;
    auto pick = [&](size_t n) {
        seed = seed * 1664525u + 1013904223u;
        return size_t(seed >> 8) % n;
    };
    int next = 0;
    for (int frame = 0; frame < 300; ++frame) {
        const size_t removals = live.empty() ? 0 : pick(frame % 37 == 0 ? live.size() + 1 : 4);
        for (size_t k = 0; k < removals && !live.empty(); ++k) {
            const size_t at = pick(live.size());
            live[at]->removeSelf();  // no more steps from now on
            live.erase(live.begin() + std::ptrdiff_t(at));
        }
        // Made before the frame, so they start and step in it.
        const size_t adds = pick(frame % 50 == 0 ? 40 : 6);
        for (size_t k = 0; k < adds; ++k) {
            auto& c = (pick(3) == 0 ? holder : w.create("o")).addComponent<CoreNumbered>();
            c.number = next++;
            live.push_back(&c);
        }
        gSteps.clear();
        w.frame(1.f / 60);
        std::vector<int> expected;
        for (const CoreNumbered* c : live) expected.push_back(c->number);
        ASSERT_EQ(gSteps, expected) << "frame " << frame;
    }
}

TEST_F(CoreWorld, ObjectsOfAClassStayBesideItsComponentsAsTheyComeAndGo) {
    std::vector<ObjectRef> objs;
    for (const char* name : {"a", "b", "c", "d"}) {
        objs.push_back(w.create(name));
        objs.back().addComponent<CoreScript>();
    }
    objs[2].addComponent<CoreProbe>();
    w.removeComponent(*objs[0].getComponent<CoreScript>());  // the last one moves into its place
    w.frame(1.f / 60);
    objs[0].addComponent<CoreScript>();
    w.remove(objs[1]);
    w.frame(1.f / 60);
    w.instantiate(objs[3]);
    const auto& comps = w.componentsOf<CoreScript>();
    const auto& owners = w.objectsOf(ComponentRegistry::typeOf<CoreScript>());
    ASSERT_EQ(comps.size(), 4u);
    ASSERT_EQ(owners.size(), comps.size());
    for (size_t i = 0; i < comps.size(); ++i) EXPECT_EQ(owners[i], comps[i]->object().id().index) << i;
    EXPECT_EQ(w.objectsOf(ComponentRegistry::typeOf<CoreProbe>()), std::vector<uint32_t>{objs[2].id().index});
}

TEST_F(CoreWorld, LookupFindsActiveObjectsAndNotCopies) {
    ObjectRef templ = w.create("DmgText");
    w.create("child", templ);
    ObjectRef copy = w.instantiate(templ, {1, 2, 3}, {});
    EXPECT_NE(copy.name(), "DmgText");
    EXPECT_EQ(w.find("DmgText"), templ);
    ObjectRef copy2 = w.instantiate(w.find("DmgText"), {}, {});
    EXPECT_EQ(w.find("DmgText"), templ);
    EXPECT_EQ(w.find(copy.name()), copy);  // copies are findable under their own name
    templ.setActive(false);
    EXPECT_FALSE(w.find("DmgText"));
    EXPECT_FALSE(w.find("child") == ObjectRef()) << "a copy's child is active";
    templ.setActive(true);
    templ.remove();
    w.frame(1.f / 60);
    EXPECT_FALSE(w.find("DmgText"));
    EXPECT_TRUE(copy2.alive());
    // Renaming moves the object in the index.
    copy2.setName("dead");
    EXPECT_EQ(w.find("dead"), copy2);
    EXPECT_FALSE(w.find(copy.name()) == copy2);
    // Inactive through a parent.
    ObjectRef p = w.create("p");
    w.create("hidden", p);
    p.setActive(false);
    EXPECT_FALSE(w.find("hidden"));
    EXPECT_FALSE(w.find("nobody"));
}

TEST_F(CoreWorld, LookupKeepsTheOrderOfANameThroughRemovalsRenamesAndReusedSlots) {
    // The objects of one name in the order they took it; find gives the first active one.
    std::vector<ObjectRef> listed;
    auto expected = [&]() -> ObjectRef {
        for (const ObjectRef& o : listed)
            if (o.alive() && o.activeInHierarchy()) return o;
        return {};
    };
    auto drop = [&](const ObjectRef& o) { listed.erase(std::find(listed.begin(), listed.end(), o)); };
    uint32_t seed = 12345;
    auto pick = [&](size_t n) {
        seed = seed * 1664525u + 1013904223u;
        return size_t(seed >> 8) % n;
    };
    for (int step = 0; step < 600; ++step) {
        size_t action = listed.empty() ? 0 : pick(6);
        if (action <= 1) {
            listed.push_back(w.create("Arrow"));  // reuses the slots of removed objects
        } else if (action == 2) {
            ObjectRef o = listed[pick(listed.size())];
            drop(o);
            w.remove(o);
            w.frame(1.f / 60);
        } else if (action == 3) {
            // Leaving the name and taking it again puts the object last.
            ObjectRef o = listed[pick(listed.size())];
            o.setName("Bolt");
            drop(o);
            o.setName("Arrow");
            listed.push_back(o);
        } else if (action == 4) {
            ObjectRef o = listed[pick(listed.size())];
            o.setActive(!o.activeSelf());
        } else {
            // Removing from the front, as old arrows go first.
            ObjectRef o = listed.front();
            drop(o);
            w.remove(o);
            w.frame(1.f / 60);
        }
        ASSERT_EQ(w.find("Arrow"), expected()) << "step " << step;
        ASSERT_FALSE(w.find("Bolt")) << "step " << step;
    }
    while (!listed.empty()) {
        ObjectRef o = listed.back();
        listed.pop_back();
        w.remove(o);
        w.frame(1.f / 60);
        ASSERT_EQ(w.find("Arrow"), expected());
    }
    EXPECT_FALSE(w.find("Arrow"));
    ObjectRef again = w.create("Arrow");
    EXPECT_EQ(w.find("Arrow"), again);
}

TEST_F(CoreWorld, AReusedSlotStartsEmpty) {
    ObjectRef old = w.create("a rather long name for an old object");
    old.setTag("Enemy");
    w.create("child", old);
    old.addComponent<CoreScript>();
    old.addComponent<CoreTriggerCount>();
    old.setLayer(9);
    old.setLocalPosition({1, 2, 3});
    old.setLocalRotation(Quat::fromEuler({0, 0, 30}));
    old.setLocalScale({-2, 2, 2});
    old.setActive(false);
    w.keepAcrossLoads(old);
    const uint32_t slot = old.id().index;
    old.remove();
    w.frame(1.f / 60);
    w.create("filler");  // takes the child's slot, freed last
    ObjectRef fresh = w.create("n");
    ASSERT_EQ(fresh.id().index, slot) << "the removed object's slot is taken again";
    EXPECT_FALSE(old.alive());
    EXPECT_EQ(fresh.name(), "n");
    EXPECT_EQ(fresh.tag(), "");
    EXPECT_EQ(fresh.childCount(), 0);
    EXPECT_EQ(fresh.getComponent<CoreScript>(), nullptr);
    EXPECT_TRUE(fresh.activeSelf());
    EXPECT_TRUE(fresh.activeInHierarchy());
    EXPECT_EQ(fresh.layer(), 0);
    EXPECT_EQ(fresh.localPosition(), Vec3{});
    EXPECT_EQ(fresh.localRotation(), Quat{});
    EXPECT_EQ(fresh.localScale(), (Vec3{1, 1, 1}));
    const World::ObjectData& d = w.data(fresh.id());
    EXPECT_EQ(d.parent, World::kNone);
    EXPECT_FALSE(d.persistent || d.asset || d.removing);
    EXPECT_TRUE(w.info(fresh.id()).triggerComponents.empty());
    EXPECT_EQ(w.find("n"), fresh);
    EXPECT_FALSE(w.find("a rather long name for an old object"));
}

TEST_F(CoreWorld, TemplateCopyRepointsInnerReferencesAndKeepsOuterOnes) {
    ObjectRef outside = w.create("outside");
    ObjectRef templ = w.create("templ");
    ObjectRef inner = w.create("inner", templ);
    auto& root = templ.addComponent<CoreProbe>();
    root.target = inner;
    root.pings = 5;
    auto& leaf = inner.addComponent<CoreProbe>();
    leaf.target = outside;
    gEvents.clear();
    ObjectRef copy = w.instantiate(templ, {3, 4, 0}, Quat::fromEuler({0, 0, 90}));
    ASSERT_EQ(copy.childCount(), 1);
    ObjectRef innerCopy = copy.child(0);
    auto* rc = copy.getComponent<CoreProbe>();
    auto* lc = innerCopy.getComponent<CoreProbe>();
    ASSERT_TRUE(rc && lc);
    EXPECT_EQ(rc->target, innerCopy);
    EXPECT_EQ(rc->pings, 5);
    EXPECT_EQ(lc->target, outside);
    EXPECT_EQ(copy.position(), (Vec3{3, 4, 0}));
    EXPECT_NEAR(copy.eulerAngles().z, 90.f, 1e-3f);
    // Both copies are created before either creation callback runs; each gets one.
    EXPECT_EQ(gEvents, (std::vector<std::string>{"create:" + copy.name(), "create:inner"}));
}

TEST_F(CoreWorld, ACopyMadeWhileACopyIsCreatedRepointsItsOwnReferences) {
    auto makeTemplate = [&](const char* name) {
        ObjectRef root = w.create(name);
        ObjectRef inner = w.create(std::string(name) + " inner", root);
        root.addComponent<CoreProbe>().target = inner;
        return root;
    };
    ObjectRef second = makeTemplate("second");
    ObjectRef first = makeTemplate("first");
    first.addComponent<CoreCopier>().templ = second;
    w.markAsset(first);
    w.markAsset(second);
    ObjectRef copy = w.instantiate(first);
    ObjectRef nested = copy.getComponent<CoreCopier>()->made;
    ASSERT_TRUE(nested.alive());
    EXPECT_EQ(nested.name(), "second (copy)");
    EXPECT_EQ(copy.getComponent<CoreProbe>()->target, copy.child(0));
    EXPECT_EQ(nested.getComponent<CoreProbe>()->target, nested.child(0));
    EXPECT_EQ(nested.child(0).name(), "second inner");
    EXPECT_EQ(copy.getComponent<CoreCopier>()->templ, second);  // outside the copied tree
    // A third copy after the nested one still maps its own tree.
    ObjectRef again = w.instantiate(second);
    EXPECT_EQ(again.getComponent<CoreProbe>()->target, again.child(0));
}

TEST_F(CoreWorld, MessageWithoutHandlerLogsOneLineAndChangesNothing) {
    ObjectRef hub = w.create("_GameSystem");
    auto& p = hub.addComponent<CoreProbe>();
    log.clear();
    EXPECT_FALSE(hub.send("NoSuchMessage"));
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find("NoSuchMessage"), std::string::npos);
    EXPECT_NE(log.lines()[0].find("_GameSystem"), std::string::npos);
    EXPECT_EQ(p.pings, 0);
    log.clear();
    EXPECT_FALSE(hub.broadcast("NoSuchMessage", int32_t(3)));
    EXPECT_EQ(log.lines().size(), 1u);
    // A handler of that name that takes another kind of argument does not run either.
    for (bool broadcast : {false, true}) {
        log.clear();
        EXPECT_FALSE(broadcast ? hub.broadcast("Add", 2.5f) : hub.send("Add", 2.5f));
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_NE(log.lines()[0].find("expects int"), std::string::npos) << log.lines()[0];
    }
    EXPECT_EQ(p.pings, 0);
}

TEST_F(CoreWorld, LookupsOfManyNamesFollowTheirObjectsAsNamesComeAndGo) {
    // More names than the lookups keep at hand, many sharing length and letters, each taken
    // and given up again while it is looked up.
    std::vector<std::string> names;
    for (int i = 0; i < 90; ++i)
        names.push_back((i % 3 ? "Arrow" : "t_") + std::to_string(i % 30) + (i < 45 ? "" : " (copy)"));
    std::vector<ObjectRef> made;
    uint32_t seed = 777;
    auto pick = [&](size_t n) {
        seed = seed * 1664525u + 1013904223u;
        return size_t(seed >> 8) % n;
    };
    for (int step = 0; step < 800; ++step) {
        if (made.empty() || pick(3) != 0) {
            made.push_back(w.create(names[pick(names.size())]));
        } else {
            const size_t k = pick(made.size());
            w.remove(made[k]);
            made.erase(made.begin() + std::ptrdiff_t(k));
            w.frame(1.f / 60);
        }
        const std::string& asked = names[pick(names.size())];
        ObjectRef expected;
        for (const ObjectRef& o : made)
            if (o.name() == asked) {
                expected = o;
                break;
            }
        ASSERT_EQ(w.find(asked), expected) << "step " << step << ", " << asked;
    }
}

TEST_F(CoreWorld, MessageNamesAreTakenFromTheirTextNotWhereItLives) {
    ObjectRef o = w.create("o");
    auto& names = o.addComponent<CoreNames>();
    // The same buffer holds one name, then another of the same length.
    char buf[8] = "Left";
    EXPECT_TRUE(o.send(std::string_view(buf, 4)));
    std::memcpy(buf, "Down", 4);
    EXPECT_TRUE(o.send(std::string_view(buf, 4)));
    std::memcpy(buf, "Lost", 4);
    EXPECT_FALSE(o.send(std::string_view(buf, 4)));
    EXPECT_TRUE(o.send(std::string(kLongMessage)));
    EXPECT_TRUE(o.send(kLongMessage));
    EXPECT_EQ(names.left, 1);
    EXPECT_EQ(names.down, 1);
    EXPECT_EQ(names.longOne, 2);
    EXPECT_TRUE(log.contains("'Lost'"));
}

TEST_F(CoreWorld, MessagesReachActiveObjectsOnly) {
    ObjectRef root = w.create("root");
    ObjectRef a = w.create("a", root);
    ObjectRef b = w.create("b", a);
    ObjectRef off = w.create("off", root);
    ObjectRef offChild = w.create("offChild", off);
    for (ObjectRef o : {root, a, b, off, offChild}) o.addComponent<CoreProbe>();
    off.setActive(false);
    EXPECT_TRUE(root.broadcast("Add", int32_t(2)));
    EXPECT_EQ(root.getComponent<CoreProbe>()->pings, 2);
    EXPECT_EQ(b.getComponent<CoreProbe>()->pings, 2);
    EXPECT_EQ(off.getComponent<CoreProbe>()->pings, 0);
    EXPECT_EQ(offChild.getComponent<CoreProbe>()->pings, 0);
    EXPECT_TRUE(a.send("Add", int32_t(1)));
    EXPECT_EQ(a.getComponent<CoreProbe>()->pings, 3);
    EXPECT_EQ(b.getComponent<CoreProbe>()->pings, 2);  // send is one object only
    log.clear();
    EXPECT_FALSE(off.send("Add", int32_t(1)));
    EXPECT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(off.getComponent<CoreProbe>()->pings, 0);
    // A message to none fails like any other use of none.
    EXPECT_THROW(ObjectRef().send("Ping"), MissingObject);
}

TEST_F(CoreWorld, FailingHandlerEndsOnlyItselfAndTheSenderGoesOn) {
    ObjectRef target = w.create("target");
    target.addComponent<CoreBrokenHandler>();
    auto& probe = target.addComponent<CoreProbe>();
    ObjectRef sender = w.create("sender");
    bool after = false;
    sender.addComponent<CoreScript>().step = [&](CoreScript&) {
        target.send("Ping");
        after = true;
    };
    w.frame(1.f / 60);
    EXPECT_TRUE(after);
    EXPECT_EQ(probe.pings, 1);
    EXPECT_TRUE(log.contains("CoreBrokenHandler"));
}

TEST_F(CoreWorld, UseOfNoneEndsTheCallbackAndTheFrameGoesOn) {
    ObjectRef a = w.create("a");
    int reached = 0;
    a.addComponent<CoreScript>().step = [&](CoreScript& s) {
        s.world().find("missing").position();  // throws
        ++reached;
    };
    ObjectRef b = w.create("b");
    b.addComponent<CoreProbe>();
    for (int i = 0; i < 3; ++i) w.frame(1.f / 60);
    EXPECT_EQ(reached, 0);
    EXPECT_EQ(countOf("update:b"), 3u);
    EXPECT_EQ(w.stats().callbackFailures, 3u);
}

TEST_F(CoreWorld, TimeScaleZeroStopsPhysicsButNotFrameSteps) {
    FakePhysics physics;
    w.setPhysics(&physics);
    ObjectRef a = w.create("a");
    auto& p = a.addComponent<CoreProbe>();
    w.frame(0.02f);
    EXPECT_EQ(physics.steps, 1);
    w.setTimeScale(0.f);
    w.frame(0.02f);
    EXPECT_EQ(physics.steps, 1);
    EXPECT_EQ(p.lastDt, 0.f);
    EXPECT_EQ(countOf("update:a"), 2u);
    // Messages still work in a frozen world.
    EXPECT_TRUE(a.send("Ping"));
    w.setTimeScale(1.f);
    w.frame(0.02f);
    EXPECT_EQ(physics.steps, 2);
    EXPECT_FLOAT_EQ(p.lastDt, 0.02f);
}

TEST_F(CoreWorld, RealFrameTimeIsCappedAtAThirdOfASecond) {
    ObjectRef a = w.create("a");
    auto& p = a.addComponent<CoreProbe>();
    struct Case {
        float real, scale, expected;
    } cases[] = {{5.f, 1.f, 1.f / 3.f}, {5.f, 0.5f, 1.f / 6.f}, {0.1f, 2.f, 0.2f}, {-1.f, 1.f, 0.f}, {0.f, 1.f, 0.f}};
    for (const Case& c : cases) {
        w.setTimeScale(c.scale);
        w.frame(c.real);
        EXPECT_FLOAT_EQ(p.lastDt, c.expected) << c.real << " x " << c.scale;
        EXPECT_FLOAT_EQ(w.deltaTime(), c.expected);
    }
}

TEST_F(CoreWorld, MainThreadQueueRunsPostsFromOtherThreadsAtTheStartOfTheNextFrame) {
    ObjectRef a = w.create("a");
    a.addComponent<CoreProbe>();
    w.frame(1.f / 60);
    gEvents.clear();
    std::thread t([&] {
        for (int i = 0; i < 100; ++i) w.mainThread().post([] { gEvents.push_back("posted"); });
        w.mainThread().post([] { throw std::runtime_error("reward handler broke"); });
        w.mainThread().post([] { gEvents.push_back("last"); });
    });
    t.join();
    EXPECT_TRUE(gEvents.empty());
    w.frame(1.f / 60);
    ASSERT_EQ(gEvents.size(), 102u);
    EXPECT_EQ(gEvents[100], "last");  // a failing piece does not stop the rest
    EXPECT_EQ(gEvents[101], "update:a");
    EXPECT_TRUE(log.contains("reward handler broke"));
}

TEST_F(CoreWorld, LoadAskedFromACallbackWaitsForTheEndOfTheFrame) {
    // No scene provider: a deferred load fails with a message, but nothing is pulled away
    // under the running callback.
    ObjectRef a = w.create("a");
    bool stillThere = false;
    a.addComponent<CoreScript>().step = [&](CoreScript& s) {
        s.world().loadSceneNow("Elsewhere");
        stillThere = a.alive();
    };
    w.frame(1.f / 60);
    w.frame(1.f / 60);
    EXPECT_TRUE(stillThere);
    EXPECT_TRUE(log.contains("Elsewhere"));
}

// ---------------------------------------------------------------- transforms

TEST(CoreTransform, EulerAnglesReadBackInZeroTo360) {
    struct Case {
        Vec3 in, out;
    } cases[] = {
        {{0, 0, 0}, {0, 0, 0}},       {{0, 0, 90}, {0, 0, 90}},
        {{0, 0, 180}, {0, 0, 180}},   {{0, 0, -90}, {0, 0, 270}},
        {{0, 0, 450}, {0, 0, 90}},    {{0, 0, -0.0001f}, {0, 0, 359.9999f}},
        {{30, 0, 0}, {30, 0, 0}},     {{0, 45, 0}, {0, 45, 0}},
        {{10, 20, 30}, {10, 20, 30}}, {{-10, 200, 300}, {350, 200, 300}},
    };
    for (const Case& c : cases) {
        Vec3 e = Quat::fromEuler(c.in).euler();
        for (int k = 0; k < 3; ++k) {
            float got = (&e.x)[k], want = (&c.out.x)[k];
            float diff = std::fabs(got - want);
            diff = std::min(diff, 360.f - diff);
            EXPECT_LT(diff, 2e-3f) << "axis " << k << " of (" << c.in.x << ", " << c.in.y << ", " << c.in.z << ")";
            EXPECT_GE(got, 0.f);
            EXPECT_LT(got, 360.f);
        }
    }
    // Looking straight up: the read-back angles give the same rotation.
    Quat q = Quat::fromEuler({90, 30, 10});
    Quat back = Quat::fromEuler(q.euler());
    Vec3 v{0.3f, -0.5f, 0.8f};
    EXPECT_LT((q.rotate(v) - back.rotate(v)).length(), 1e-3f);
}

// A parent at x 10, mirrored and stretched on x (scale -2) and turned 90 degrees about z, with
// a child one unit along the parent's own x.
struct MirroredParent {
    World w;
    ObjectRef parent = w.create("parent");
    ObjectRef child;
    MirroredParent() {
        parent.setPosition({10, 0, 0});
        parent.setLocalScale({-2, 1, 1});
        parent.setEulerAngles({0, 0, 90});
        child = w.create("child", parent);
        child.setLocalPosition({1, 0, 0});
    }
};

TEST(CoreTransform, MirroredParentMapsPositionsBothWays) {
    MirroredParent m;
    ObjectRef parent = m.parent, child = m.child;
    // local x 1 -> scaled to -2 -> rotated 90 about z -> (0, -2) -> offset by the parent.
    Vec3 p = child.position();
    EXPECT_NEAR(p.x, 10.f, 1e-4f);
    EXPECT_NEAR(p.y, -2.f, 1e-4f);
    child.setPosition({12, 3, 5});
    Vec3 back = child.position();
    EXPECT_NEAR(back.x, 12.f, 1e-4f);
    EXPECT_NEAR(back.y, 3.f, 1e-4f);
    EXPECT_NEAR(back.z, 5.f, 1e-4f);
    EXPECT_NEAR(child.lossyScale().x, -2.f, 1e-6f);
    EXPECT_NEAR(parent.transformPoint({1, 0, 0}).y, -2.f, 1e-4f);
    // Under a parent scaled to nothing the child cannot be placed and stays where it was.
    parent.setLocalScale({0, 0, 0});
    Vec3 before = child.localPosition();
    child.setPosition({1, 1, 1});
    EXPECT_EQ(child.localPosition(), before);
}

TEST(CoreTransform, TranslateSelfMovesAlongTheObjectsOwnAxesInWorldUnits) {
    MirroredParent m;
    World& w = m.w;
    ObjectRef parent = m.parent, child = m.child;
    child.setLocalEulerAngles({0, 0, 90});
    // The child's own x points along world -x (two quarter turns); the parent's scale does
    // not stretch the step.
    child.translateSelf({3, 0, 0});
    EXPECT_NEAR(child.position().x, 7.f, 1e-4f);
    EXPECT_NEAR(child.position().y, -2.f, 1e-4f);
    ObjectRef root = w.create("root");
    root.setPosition({1, 2, 3});
    root.setEulerAngles({0, 0, 90});
    root.translateSelf({2, 0, 0});
    EXPECT_NEAR(root.position().x, 1.f, 1e-5f);
    EXPECT_NEAR(root.position().y, 4.f, 1e-5f);
    EXPECT_NEAR(root.position().z, 3.f, 1e-5f);
    // Under a parent scaled to nothing the child cannot move and stays where it was.
    parent.setLocalScale({0, 0, 0});
    Vec3 before = child.localPosition();
    child.translateSelf({1, 0, 0});
    EXPECT_EQ(child.localPosition(), before);
}

TEST(CoreTransform, ReparentingKeepsTheWorldPose) {
    World w;
    ObjectRef a = w.create("a");
    a.setPosition({5, 1, 0});
    a.setEulerAngles({0, 0, 30});
    a.setLocalScale({-1, 2, 1});
    ObjectRef b = w.create("b");
    b.setPosition({-3, 4, 0});
    b.setEulerAngles({0, 0, 200});
    b.setLocalScale({1.5f, 1.5f, 1});
    for (bool toA : {true, false}) {
        ObjectRef newParent = toA ? a : ObjectRef();
        ObjectRef c = w.create("c", toA ? b : a);
        c.setPosition({2, 2, 0});
        c.setEulerAngles({0, 0, 45});
        Vec3 pos = c.position();
        Vec3 scale = c.lossyScale();
        c.setParent(newParent, true);
        EXPECT_EQ(c.parent(), newParent);
        EXPECT_LT((c.position() - pos).length(), 1e-4f);
        EXPECT_NEAR(c.eulerAngles().z, 45.f, 1e-3f);
        EXPECT_LT((c.lossyScale() - scale).length(), 1e-5f);
    }
    // Without keepWorld the local pose stays instead.
    ObjectRef d = w.create("d");
    d.setLocalPosition({1, 0, 0});
    d.setParent(a, false);
    EXPECT_EQ(d.localPosition(), (Vec3{1, 0, 0}));
    EXPECT_THROW(a.setParent(d), std::logic_error);  // no cycles
}

// The world matrix computed afresh from the local values along the parent chain.
Affine chainMatrix(ObjectRef o) {
    Affine local = Affine::trs(o.localPosition(), o.localRotation(), o.localScale());
    return o.parent() ? chainMatrix(o.parent()) * local : local;
}

bool sameMatrix(const Affine& a, const Affine& b) {
    return a.c0 == b.c0 && a.c1 == b.c1 && a.c2 == b.c2 && a.t == b.t;
}

TEST(CoreTransform, WorldValuesFollowEveryChangeAlongTheChain) {
    World w;
    ObjectRef root = w.create("root");
    ObjectRef mid = w.create("mid", root);
    ObjectRef leaf = w.create("leaf", mid);
    ObjectRef other = w.create("other");
    root.setPosition({3, 1, 0});
    mid.setLocalPosition({1, 2, 0});
    leaf.setLocalPosition({0.5f, 0, 0});
    other.setPosition({-4, 0, 0});
    other.setEulerAngles({0, 0, 30});
    struct Step {
        const char* what;
        std::function<void()> change;
    } steps[] = {
        {"root moved",
         [&] {
             root.setPosition({7, -2, 0});
         }},
        {"root turned",
         [&] {
             root.setEulerAngles({0, 0, 90});
         }},
        {"mid scaled",
         [&] {
             mid.setLocalScale({-2, 1, 1});
         }},
        {"leaf moved",
         [&] {
             leaf.setLocalPosition({1, 1, 1});
         }},
        // The physics writes local values straight into the object's data.
        {"mid written directly",
         [&] {
             w.data(mid.id()).localPosition = {0, 5, 0};
         }},
        {"root turned directly",
         [&] {
             w.data(root.id()).localRotation = Quat::fromEuler({0, 0, 45});
         }},
        {"same values again",
         [&] {
             mid.setLocalScale({-2, 1, 1});
         }},
        {"zero turned negative",
         [&] {
             leaf.setLocalPosition({1, -0.f, 1});
         }},
        {"leaf moved to another parent", [&] { leaf.setParent(other, false); }},
        {"leaf back under mid", [&] { leaf.setParent(mid, false); }},
        {"mid made a root", [&] { mid.setParent({}, false); }},
        {"mid scaled to nothing",
         [&] {
             mid.setLocalScale({0, 0, 0});
         }},
    };
    for (const Step& s : steps) {
        s.change();
        for (ObjectRef o : {root, mid, leaf, other}) {
            SCOPED_TRACE(std::string(s.what) + ", " + o.name());
            EXPECT_TRUE(sameMatrix(w.worldMatrix(o.id()), chainMatrix(o)));
            EXPECT_EQ(o.position(), chainMatrix(o).t);
        }
    }
    // An object in a reused slot, with the same local values under another parent, gets its own
    // matrix rather than the one of the object that was there.
    Vec3 oldLeaf = leaf.position();
    leaf.remove();
    w.frame(1.f / 60);
    ObjectRef again = w.create("again", other);
    ASSERT_EQ(again.id().index, leaf.id().index);
    again.setLocalPosition({1, -0.f, 1});
    EXPECT_TRUE(sameMatrix(w.worldMatrix(again.id()), chainMatrix(again)));
    EXPECT_NE(again.position(), oldLeaf);
}

TEST(CoreComponents, LookupByClassFindsTheFirstOfThatClassOrABaseOfIt) {
    World w;
    ObjectRef a = w.create("a");
    ObjectRef b = w.create("b", a);
    auto& probe = a.addComponent<CoreProbe>();
    auto& box = a.addComponent<BoxCollider>();
    auto& sphere = b.addComponent<SphereCollider>();
    // Asked twice: the second answer comes from what the first one learnt about each class.
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(a.getComponent<CoreProbe>(), &probe);
        EXPECT_EQ(a.getComponent<Collider>(), &box);
        EXPECT_EQ(a.getComponent<Component>(), &probe);
        EXPECT_EQ(a.getComponent<SphereCollider>(), nullptr);
        EXPECT_EQ(b.getComponent<Collider>(), &sphere);
        EXPECT_EQ(b.getComponent<BoxCollider>(), nullptr);
        EXPECT_EQ(a.getComponentInChildren<SphereCollider>(), &sphere);
        EXPECT_EQ(a.getComponentsInChildren<Collider>(), (std::vector<Collider*>{&box, &sphere}));
    }
}
